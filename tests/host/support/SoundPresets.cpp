/*
 * Turns a sound saved by the command line program into LV2 presets that a host can discover. The
 * program first writes a phrase and then renders it through a pedal, saving the sound; the saved
 * bytes become Base64 text, which is placed as plug-in state in a small bundle of Turtle files.
 * The caller gets the paths and names through the out structure, which is filled in before the
 * first step that can fail.
 */
#include "tests/host/support/SoundPresets.h"

#include "gp/text/Base64.h"
#include "host/lv2/PluginKinds.h"
#include "tests/host/support/HostTools.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace MV::TEST {

bool MakeSoundPresets(const std::string& folder, SoundPresets& out, std::string& error) {
    out.phrase = folder + "/phrase.wav";
    out.lv2Folder = folder + "/lv2";
    out.label = "Demon";
    out.uriPrefix = "urn:morvane:tolvar4:test-demon-";
    const std::string sound = folder + "/demon.vsd";
    const std::string command = std::string(TOLVAR_COMMAND);
    // The order matters, as the render reads the phrase that the first command writes; if the
    // first fails, the second is not run. Both send their output to .log files in the folder,
    // where ReadLogs collects them for the error message.
    if (RunShell(command + " phrase " + out.phrase + " >" + folder + "/phrase.log 2>&1") != 0 ||
        RunShell(command + " render --add Demon --set Demon/Gain=0.8 --set Demon/Volume=0.5 --save " + sound + " " +
                 out.phrase + " " + folder + "/demon.wav >" + folder + "/sound.log 2>&1") != 0) {
        error = "the tolvar command made no sound\n" + ReadLogs(folder);
        return false;
    }
    std::ifstream in(sound, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string base64;
    // Base64 text is plain ASCII, so narrowing each character loses nothing.
    for (char16_t c : GP::EncodeBase64(bytes))
        base64 += static_cast<char>(c);

    const std::string bundle = out.lv2Folder + "/tolvar-test-presets.lv2";
    std::filesystem::create_directories(bundle);
    const char* prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                           "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                           "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";
    std::ofstream manifest(bundle + "/manifest.ttl");
    std::ofstream presets(bundle + "/presets.ttl");
    manifest << prefixes;
    presets << prefixes;
    // Each kind gets two entries under one subject: the manifest says which plug-in the preset
    // applies to and where to read on, and the second file holds the label and the state. The
    // state is the same for every kind.
    for (const auto& kind : HOST::kPluginKinds) {
        const std::string subject = "<" + out.uriPrefix + kind.symbol + ">";
        manifest << subject << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << kind.uri
                 << "> ;\n\trdfs:seeAlso <presets.ttl> .\n\n";
        presets << subject << "\n\ta pset:Preset ;\n\tlv2:appliesTo <" << kind.uri << "> ;\n\trdfs:label \""
                << out.label << "\" ;\n\tstate:state [\n\t\t<" << HOST::kStateKey << "> \"" << base64
                << "\"^^xsd:base64Binary\n\t] .\n\n";
    }
    // Flushing here brings out write errors while they can still be reported. A file that could
    // not be opened fails this test too.
    if (!manifest.flush() || !presets.flush()) {
        error = "the preset bundle could not be written in " + bundle;
        return false;
    }
    return true;
}

} // namespace MV::TEST
