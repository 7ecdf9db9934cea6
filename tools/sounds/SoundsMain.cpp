// tolvar_sounds TABLE FOLDER: renders the factory sounds' table into one sound file per sound, named after it, in
// the folder, and then writes the folder's stamp. A mistake in the table stops the build with its file and line.
// With --chains, each sound's chain as it was built is printed too, for the person who keeps the table.

#include "gp/files/FilePath.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/SoundFiles.h"
#include "presets/sound/SoundFile.h"
#include "tools/sounds/SoundBuilder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

constexpr double kRate = 48000.0;

int Fail(const std::string& message) {
    std::fprintf(stderr, "tolvar_sounds: %s\n", message.c_str());
    return 1;
}

// Prints the user's components one per line and goes down into inner chains, four spaces deeper at
// each level. A component that is not the user's is skipped together with its inner chains.
void PrintChain(const MV::TAV::DB::ComponentsDatabase& types, const MV::TAV::DB::ComponentContainer& chain,
                const std::string& indent) {
    for (MV::TAV::COMP::Component* c = chain.GetFirst(); c != nullptr; c = c->next) {
        if (!c->IsUserComponent()) continue;
        const MV::TAV::COMP::ComponentDescriptor* type = types.GetDescriptor(c->GetTypeId());
        std::printf("%s%s\n", indent.c_str(), type ? MV::GP::WStringToUtf8(type->displayName).c_str() : "?");
        for (int i = 0; i < c->GetInnerChainCount(); ++i)
            if (const MV::TAV::DB::ComponentContainer* inner = c->GetInnerChain(i))
                PrintChain(types, *inner, indent + "    ");
    }
}

int Run(const std::string& tablePath, const std::filesystem::path& folder, bool chains) {
    std::vector<MV::TOOLS::FactorySound> sounds;
    std::string error;
    // The table is read in full before the folder is touched, so a mistake in its form leaves the
    // earlier sound files alone. A record the rack refuses comes to light later, after they have
    // been removed.
    if (!MV::TOOLS::ReadSoundTable(tablePath, sounds, error)) return Fail(error);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return Fail(folder.string() + ": " + ec.message());
    // Sounds the table no longer holds leave the folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".vsd") std::filesystem::remove(entry.path(), ec);

    // Worked out over the whole table up front, because a sound's numbers depend on the sounds
    // before it.
    const std::vector<MV::TOOLS::SoundOrder> orders = MV::TOOLS::OrderSounds(sounds);
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        // Each sound gets a new instrument, since BuildSound expects a rack that holds only its
        // fixed components.
        MV::TOOLS::SoundInstrument instrument(kRate);
        if (!instrument.ready) return Fail("the audio engine did not start");
        if (!MV::TOOLS::BuildSound(instrument.audio, *instrument.rack, sounds[i], orders[i], tablePath, error))
            return Fail(error);
        if (chains) {
            std::printf("%s\n", sounds[i].name.c_str());
            PrintChain(instrument.rack->GetRegistry(), instrument.rack->GetRack(), "    ");
        }
        MV::PM::PRS::PresetFormatVSD sound;
        if (!MV::TOOLS::MakeSoundDocument(instrument.audio, sounds[i], sound))
            return Fail(sounds[i].name + ": the sound document could not be made");
        // The name can be used as a file name because the parser refuses '/', "." and "..".
        MV::GP::FilePath file(MV::GP::Utf8ToWString((folder / (sounds[i].name + ".vsd")).string()));
        file.SetFileType(MV::SND::GetSoundFileType());
        if (sound.SaveToFile(file) != MV::SND::SoundResult::Ok) return Fail(sounds[i].name + ": could not be saved");
    }
    // Reached only when every sound has been saved; an earlier return writes no new stamp.
    std::ofstream stamp(folder / "sounds.stamp");
    stamp << sounds.size() << " sounds\n";
    return stamp ? 0 : Fail("the stamp could not be written");
}

} // namespace

int main(int argc, char** argv) {
    const bool chains = argc == 4 && std::string(argv[1]) == "--chains";
    if (argc != 3 && !chains) return Fail("usage: tolvar_sounds [--chains] TABLE FOLDER");
    if (!MV::HOST::StartLibraries()) return Fail("the libraries did not start");
    MV::HOST::RegisterCommandFileTypes();
    int result = 1;
    try {
        // Counting from the end finds the table and folder in both forms: arguments 1 and 2
        // without the option, 2 and 3 with it.
        result = Run(argv[argc - 2], argv[argc - 1], chains);
    } catch (const std::exception& e) {
        result = Fail(e.what());
    }
    // By now Run has returned or thrown, so its instruments are gone before the libraries stop.
    MV::HOST::StopLibraries();
    return result;
}
