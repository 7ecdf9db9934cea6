// The tolvar command: the catalogue's component types and their parameters, files rendered through a rack, the
// generated guitar phrase to render, and the editor in a window of its own.

#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/FactorySounds.h"
#include "host/command/AudioFiles.h"
#include "host/command/Banks.h"
#include "host/command/CommandBundle.h"
#include "host/command/EditCommand.h"
#include "host/command/Library.h"
#include "host/command/LibraryUpkeep.h"
#include "host/command/Listing.h"
#include "host/command/OfflineRender.h"
#include "host/command/RackRecipe.h"
#include "host/command/SoundFiles.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace {

// Starts the libraries for the command's life.
class Libraries {
public:
    // The settings and file types are set up only once the libraries have started; the caller
    // learns of a failure through Started.
    Libraries()
        : started(MV::HOST::StartLibraries()) {
        if (!started) return;
        (void)MV::HOST::OpenApplicationSettings(); // the editor's preferences
        MV::HOST::RegisterCommandFileTypes();
    }
    // Stops only what was started, so a failed start is not followed by a stop.
    ~Libraries() {
        if (started) MV::HOST::StopLibraries();
    }
    // A copy would stop the libraries a second time.
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;
    [[nodiscard]] bool Started() const { return started; }

private:
    bool started;
};

struct RenderArguments {
    MV::HOST::RackRecipe recipe;
    // The defaults are read from the renderer's own options, so leaving out --block or --tempo
    // gives just what the renderer would use by itself.
    int block = MV::HOST::OfflineRenderOptions{}.blockSize;
    float tempo = MV::HOST::OfflineRenderOptions{}.tempo;
    std::string sound, save;
    std::string input, output;
};

constexpr double kPhraseRate = 48000.0;
// The tempi --tempo takes, in beats per minute.
constexpr float kSlowestTempo = 10.0f;
// Both ends are accepted: 10 and 999 pass, 9.9 is refused while the command line is parsed.
constexpr float kFastestTempo = 999.0f;

// Gives back the exit code 1, so callers can report and leave in one return statement.
int Fail(const std::string& message) {
    std::cerr << "tolvar: " << message << '\n';
    return 1;
}

// The order matters: the sound is loaded first, the recipe changes it, the result is saved if
// asked, and only then does audio run through the rack. The output file is written last, so a
// failure on the way leaves it untouched.
int Render(const RenderArguments& a) {
    MV::HOST::AudioData in;
    std::string error;
    if (!MV::HOST::ReadAudioFile(a.input, in, error)) return Fail(error);

    MV::TAV::AUDIO::TolvarAudioClassTV instrument;
    auto model = std::make_unique<MV::TAV::AUDIO::DatabaseRackModel>(MV::HOST::MakeCatalogue());
    // The instrument takes over the model below, but the object itself does not move, so this
    // reference still serves for the recipe and the channel check.
    MV::TAV::AUDIO::DatabaseRackModel& rack = *model;
    instrument.SetRackModel(std::move(model));
    // As many inputs as the file has channels, and two outputs: a mono file starts the engine as
    // {1, 2}.
    if (!instrument.Initialize(nullptr, {static_cast<int>(in.channels.size()), 2}))
        return Fail("the audio engine did not start");
    instrument.SetSampleRate(in.sampleRate);
    if (!a.sound.empty() && !MV::HOST::LoadSound(instrument, a.sound, error)) return Fail(error);
    if (!MV::HOST::ApplyRecipe(rack, a.recipe, error)) return Fail(error);
    // The rack starts as its sound loads: values set on the command line are in place from the first frame instead
    // of gliding there, and a render with --save sounds as that file does.
    if (!a.recipe.set.empty()) {
        // Writes the whole state out and reads it straight back, which puts the rack through the
        // same path as loading a sound. Without --set there are no such values and the step is
        // left out.
        MV::GP::XmlDocument state;
        std::u16string message;
        if (!instrument.WriteStateChunk(state) || !instrument.ReadStateChunk(state, message))
            return Fail("the rack could not be set up: " + MV::GP::WStringToUtf8(message));
    }
    // Saved before rendering, so the file holds the rack as set up, and it remains even if the
    // render then fails.
    if (!a.save.empty() && !MV::HOST::SaveSound(instrument, a.save, error)) return Fail(error);
    // Two equal channels lose nothing when only the left one is played, so the note appears only
    // where they differ.
    if (in.channels.size() == 2 && in.channels[0] != in.channels[1] && !MV::HOST::InputTakesRightChannel(rack))
        std::fprintf(stderr,
                     "note: the rack plays the left channel of %s; --set 'Audio In/Right Channel=1' takes "
                     "the right one too\n",
                     a.input.c_str());

    MV::HOST::OfflineRenderOptions options;
    options.blockSize = a.block;
    options.tempo = a.tempo;
    // Progress is drawn only on a terminal; redirected into a file, the carriage returns would
    // pile up as clutter.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    if (terminal)
        options.progress = [](double share) {
            // Adding 0.5 before the cut rounds to the nearest percent: 0.426 becomes 43.1 and
            // shows as 43. The carriage return redraws the same line.
            std::fprintf(stderr, "\rRendering %3d%%", static_cast<int>(share * 100.0 + 0.5));
            std::fflush(stderr);
        };
    MV::HOST::AudioData out;
    // The rate is passed through unchanged, so the output plays at the speed of the input.
    out.sampleRate = in.sampleRate;
    std::u16string renderError;
    const bool rendered =
        MV::HOST::RenderOffline(instrument, in.channels, in.sampleRate, options, out.channels, renderError);
    // Ends the progress line first, so that an error message does not land on it.
    if (terminal) std::fprintf(stderr, "\n");
    if (!rendered) return Fail(MV::GP::WStringToUtf8(renderError));
    if (!MV::HOST::WriteFloatWav(a.output, out, error)) return Fail(error);
    return 0;
}

int WritePhrase(const std::string& path) {
    MV::HOST::AudioData phrase;
    phrase.sampleRate = kPhraseRate;
    phrase.channels.push_back(MV::DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kPhraseRate)}));
    // The phrase is mono, so the same samples fill both channels. The standard lets push_back take
    // an element of its own vector, even when the vector has to grow.
    phrase.channels.push_back(phrase.channels[0]);
    std::string error;
    return MV::HOST::WriteFloatWav(path, phrase, error) ? 0 : Fail(error);
}

} // namespace

// Options are bound to the local variables below, which the parser fills in place; they have to
// live until the chosen command has run.
int main(int argc, char** argv) {
    CLI::App app{"Tolvar 4: the guitar rack's component types, and audio files rendered through a rack.", "tolvar"};
    // Exactly one subcommand must be given, so at most one of the parsed() tests below holds.
    app.require_subcommand(1);

    std::string typeName;
    CLI::App* list = app.add_subcommand("list", "List the component types, or the parameters of one type");
    // Left optional on purpose of the two uses: without a name the types are listed, with one its
    // parameters.
    list->add_option("NAME", typeName, "A type's display name, as the component box shows it");

    RenderArguments render;
    CLI::App* renderCommand = app.add_subcommand("render", "Render an audio file through a rack into a stereo WAV");
    renderCommand->add_option("--sound", render.sound, "Start from this sound file (.vsd)");
    renderCommand->add_option("--add", render.recipe.add, "Add a component type by its display name (repeatable)");
    renderCommand->add_option("--set", render.recipe.set,
                              "Set a parameter: 'Type name/Long name=value', value 0..1 (repeatable)");
    // Out-of-range sizes are refused while parsing, so Render gets at least one frame and no more
    // than the instrument's largest block.
    renderCommand->add_option("--block", render.block, "Host block size in frames")
        ->check(CLI::Range(1, MV::AB::IInstrument::kMaxBlockFrames));
    renderCommand->add_option("--tempo", render.tempo, "The transport's tempo in beats per minute (120)")
        ->check(CLI::Range(kSlowestTempo, kFastestTempo));
    renderCommand->add_option("--save", render.save, "Save the rack as a sound file (.vsd) before rendering");
    renderCommand->add_option("IN", render.input, "The audio file to play through the rack")->required();
    renderCommand->add_option("OUT", render.output, "The WAV file to write (32-bit float, stereo)")->required();
    MV::HOST::LibraryArguments library;
    CLI::App* libraryCommand = app.add_subcommand(
        "library", "List the sound library's presets; import sound files, store, rename or play one");
    libraryCommand->add_option("--find", library.find, "Only presets holding this text in a value or tag");
    libraryCommand->add_option("--author", library.author, "Only presets whose author holds this text");
    libraryCommand->add_option("--tag", library.tag,
                               "A tag path, levels joined by '/' ('Amps/Clean'): list it, or file what is added");
    libraryCommand->add_flag("--order", library.byOrder, "List the tag's presets in the user's order, not by name");
    libraryCommand->add_option("--import", library.importFrom,
                               "Take every sound file (.vsd) of this folder the library lacks into it");
    libraryCommand->add_option("--store", library.storeAs, "Store the rack (of --sound) as a new preset of this name");
    libraryCommand->add_option("--sound", library.sound, "The sound file (.vsd) --store stores");
    libraryCommand->add_flag("--replace", library.replace,
                             "--store may name a preset of the library: its file takes the rack");
    libraryCommand->add_flag("--sync", library.sync,
                             "Drop the presets whose files are gone, take in what the sounds folder holds");
    libraryCommand->add_option("--rename", library.renameFrom, "Rename this preset to --to");
    libraryCommand->add_option("--to", library.renameTo, "The new name for --rename");
    libraryCommand->add_option("--load", library.load, "Load this preset into a rack and render IN through it");
    // Neither this nor OUT is marked as required, since listing, importing and storing do without
    // them.
    libraryCommand->add_option("IN", library.input, "With --load: the audio file to play through the preset");
    libraryCommand->add_option("OUT", library.output, "With --load: the WAV file to write (32-bit float, stereo)");
    std::string phrasePath;
    MV::HOST::EditArguments edit;
    CLI::App* editCommand =
        app.add_subcommand("edit", "Open the editor in a window, playing IN round through the rack; save on closing");
    editCommand->add_option("--sound", edit.sound, "Start from this sound file (.vsd)");
    editCommand->add_option("--add", edit.recipe.add, "Add a component type by its display name (repeatable)");
    editCommand->add_option("--set", edit.recipe.set,
                            "Set a parameter: 'Type name/Long name=value', value 0..1 (repeatable)");
    editCommand->add_option("--save", edit.save, "Save the sound (.vsd) when the window closes");
    editCommand->add_option("IN", edit.input, "The audio file to play round (the generated guitar phrase without one)");
    CLI::App* phrase = app.add_subcommand("phrase", "Write the generated dry guitar phrase (48 kHz) as a WAV file");
    phrase->add_option("OUT", phrasePath, "The WAV file to write")->required();
    MV::HOST::BankArguments banks;
    CLI::App* banksCommand =
        app.add_subcommand("banks", "List the preset banks of a folder; with --store, first store a sound in one");
    banksCommand->add_option("--store", banks.sound, "A sound file (.vsd) to store as the next preset of the bank");
    banksCommand->add_option("--bank", banks.bank,
                             "The bank to store into, made when the folder has none ('New Bank')");
    banksCommand->add_option("--delete", banks.remove, "Delete this bank and its file first");
    banksCommand->add_option("--find", banks.find, "List the presets holding this text instead of the banks");
    // The one argument that must be there: with no other option the command lists this folder's
    // banks.
    banksCommand->add_option("FOLDER", banks.folder, "The folder of bank files (.bnk)")->required();
    MV::HOST::ImportOldArguments importOld;
    CLI::App* importCommand = app.add_subcommand(
        "import-old", "Bring the previous version's preset banks and component presets into the sound library");
    importCommand->add_option("--components", importOld.components,
                              "The previous version's component presets folder (a folder per component type)");
    // Not required, since RunImportOld looks up the folders itself when neither is given.
    importCommand->add_option("FOLDER", importOld.folder,
                              "The folder of the previous version's bank files (.bnk); with neither, the previous "
                              "version's content folder and its component templates");
    CLI::App* syncCommand = app.add_subcommand(
        "sync-library", "Bring the sound library in line with the sounds folder and the expansion folder");
    MV::HOST::TagArguments tags;
    CLI::App* tagsCommand =
        app.add_subcommand("tags", "List the sound library's tags; remove, rename or empty one, or clean unused ones");
    tagsCommand->add_flag("--components", tags.components, "The component presets' tags, not the rack presets'");
    tagsCommand->add_option("--remove", tags.remove, "Remove a tag ('Amps/Clean') with its subtags, from every preset");
    // Takes exactly two values, so the vector holds none or two, which is what RunTags tests
    // before it reads them.
    tagsCommand->add_option("--rename", tags.rename, "Rename a tag's last level: TAG NEW ('Amps/Clean' 'Crisp')")
        ->expected(2);
    // Two values here as well, in the order source, then target.
    tagsCommand->add_option("--move", tags.move, "Move every preset of a tag to the end of another: FROM TO")
        ->expected(2);
    tagsCommand->add_flag("--clean", tags.clean, "Remove the rack presets' tags that no preset carries");
    // Returns from main on a bad command line or a request for help, before any library is
    // started.
    CLI11_PARSE(app, argc, argv);

    // Declared outside the try block, so the libraries are still up when an exception unwinds a
    // command's objects, and stop only as main returns.
    const Libraries libraries;
    if (!libraries.Started()) return Fail("the libraries did not start");
    try {
        // Each branch returns the command's exit code itself: 0 when it succeeded, 1 through Fail
        // with the message.
        if (list->parsed()) {
            if (typeName.empty()) {
                MV::HOST::ListTypes(std::cout);
                return 0;
            }
            if (!MV::HOST::ListParameters(MV::GP::Utf8ToWString(typeName), std::cout))
                return Fail("no component type is called \"" + typeName + "\" (see tolvar list)");
            return 0;
        }
        if (renderCommand->parsed()) return Render(render);
        if (phrase->parsed()) return WritePhrase(phrasePath);
        if (banksCommand->parsed()) {
            std::string error;
            return MV::HOST::RunBanks(banks, std::cout, error) ? 0 : Fail(error);
        }
        if (importCommand->parsed()) {
            std::string error;
            return MV::HOST::RunImportOld(importOld, std::cout, error) ? 0 : Fail(error);
        }
        if (tagsCommand->parsed()) {
            std::string error;
            return MV::HOST::RunTags(tags, std::cout, error) ? 0 : Fail(error);
        }
        if (syncCommand->parsed()) {
            std::string error;
            return MV::HOST::RunSyncLibrary(std::cout, error) ? 0 : Fail(error);
        }
        // A new user's library starts with the factory sounds, as the plug-in's first instance gives them.
        const auto takeFactorySounds = [] {
            // Without a bundle there is nothing to take and the command goes on. The result is
            // dropped for the same reason: missing factory sounds do not keep the library or the
            // editor from opening.
            if (const std::string bundle = MV::HOST::FindCommandBundle(); !bundle.empty())
                (void)MV::HOST::TakeFactorySounds(bundle);
        };
        if (libraryCommand->parsed()) {
            // Has to come before RunLibrary, so that the factory sounds can already appear in its
            // listing.
            takeFactorySounds();
            std::string error;
            return MV::HOST::RunLibrary(library, std::cout, error) ? 0 : Fail(error);
        }
        if (editCommand->parsed()) {
            takeFactorySounds();
            std::string error;
            return MV::HOST::RunEditor(edit, error) ? 0 : Fail(error);
        }
    } catch (const std::exception& e) {
        // Turns an exception from any command into the usual message and exit code instead of
        // ending the program abruptly.
        return Fail(e.what());
    }
    return 0;
}
