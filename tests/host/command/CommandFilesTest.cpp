// The command's files: WAV out and back, and a sound saved and loaded into another instrument.

#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/AudioFiles.h"
#include "host/command/SoundFiles.h"
#include "presets/components/LocalPresetsDB.h"
#include "presets/sound/SoundFile.h"

#include "gp/filetypes/FileTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace MV;

namespace {

// The fixture starts the libraries, registers the command's file types and makes a scratch folder,
// which TearDown removes before it stops the libraries. The tests write files there and read them
// back: audio through WriteFloatWav and ReadAudioFile, sounds through SaveSound and LoadSound
// between two Player instruments. Failing calls are checked for an error that names the path
// concerned.
class CommandFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        HOST::RegisterCommandFileTypes();
        char pattern[] = "/tmp/tolvar-command-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        HOST::StopLibraries();
    }
    std::string folder;
};

// An instrument with its rack model, kept together so that a test can edit the rack and save or
// load through the instrument. The instrument owns the model; rack is a plain pointer to it,
// usable while the instrument holds that model.
struct Player {
    TAV::AUDIO::TolvarAudioClassTV instrument;
    TAV::AUDIO::DatabaseRackModel* rack;
    Player() {
        auto r = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        // Taken before the move, which leaves r null.
        rack = r.get();
        instrument.SetRackModel(std::move(r));
        // A constructor cannot use ASSERT_TRUE, so a failure here is recorded and the test goes
        // on.
        EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
    }
};

} // namespace

// The command's file types: the sounds and the component presets, each found by its extension, and registered
// again when the libraries start again.
TEST_F(CommandFiles, SoundsAndComponentPresetsHaveTheirTypesAfterEveryStart) {
    // The first pass checks SetUp's registration, the second the one made after a restart. The
    // type pointers are asked for afresh in each pass, not kept across the stop. The last pass
    // leaves the libraries running, so TearDown has a start to match its stop.
    for (int start = 0; start < 2; ++start) {
        const GP::FileType* presets = TAV::DB::GetLocalPresetsFileType();
        ASSERT_NE(presets, nullptr);
        EXPECT_EQ(GP::FindFileTypeByExtension(u"lpd"), presets);
        EXPECT_EQ(GP::FileTypeDefaultExtension(presets), u"lpd");
        const GP::FileType* sounds = SND::GetSoundFileType();
        ASSERT_NE(sounds, nullptr);
        EXPECT_EQ(GP::FindFileTypeByExtension(u"vsd"), sounds);
        EXPECT_EQ(GP::FileTypeDefaultExtension(sounds), u"vsd");
        HOST::StopLibraries();
        ASSERT_TRUE(HOST::StartLibraries());
        HOST::RegisterCommandFileTypes();
    }
}

TEST_F(CommandFiles, AStereoFloatWavComesBackSampleForSample) {
    HOST::AudioData data;
    data.sampleRate = 44100.0;
    // The two channels differ, so swapped or wrongly interleaved samples would show. 1e-7 is far
    // below a 16-bit step of about 0.00003 and would come back as zero from such a file; the exact
    // comparison below holds only if the floats are stored as they are.
    data.channels = {{0.5f, -0.25f, 1e-7f, 0.0f, -1.0f}, {0.125f, 0.0f, 0.75f, -0.5f, 0.999f}};
    std::string error;
    ASSERT_TRUE(HOST::WriteFloatWav(folder + "/out.wav", data, error)) << error;
    HOST::AudioData back;
    ASSERT_TRUE(HOST::ReadAudioFile(folder + "/out.wav", back, error)) << error;
    EXPECT_EQ(back.sampleRate, 44100.0);
    EXPECT_EQ(back.channels, data.channels);

    EXPECT_FALSE(HOST::WriteFloatWav(folder + "/no/such/folder/out.wav", data, error));
    EXPECT_NE(error.find("no/such/folder"), std::string::npos);
    EXPECT_FALSE(HOST::ReadAudioFile(folder + "/missing.wav", back, error));
    EXPECT_NE(error.find("missing.wav"), std::string::npos);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // read.
    std::ofstream(folder + "/text.wav") << "not a wave file";
    EXPECT_FALSE(HOST::ReadAudioFile(folder + "/text.wav", back, error));
    EXPECT_NE(error.find("text.wav"), std::string::npos);
}

TEST_F(CommandFiles, ASavedSoundLoadsIntoAnotherInstrumentAndADamagedOneIsRefused) {
    Player a;
    ASSERT_NE(a.rack->InsertComponent(a.rack->GetRegistry().FindTypeByName(u"Demon")), nullptr);
    a.rack->GetUserComponent(0)->GetAudio()->FindParameterByName(u"Bass")->SetNormalized(0.3f);
    std::string error;
    ASSERT_TRUE(HOST::SaveSound(a.instrument, folder + "/crunch.vsd", error)) << error;

    Player b;
    ASSERT_TRUE(HOST::LoadSound(b.instrument, folder + "/crunch.vsd", error)) << error;
    // Fatal on a mismatch, because the next line uses component 0 without a null check.
    ASSERT_EQ(b.rack->GetRack().CountUserComponents(), 1);
    EXPECT_NEAR(b.rack->GetUserComponent(0)->GetAudio()->FindParameterByName(u"Bass")->GetNormalized(), 0.3f, 1e-6f);

    std::ofstream(folder + "/broken.vsd") << "-vm-broken";
    EXPECT_FALSE(HOST::LoadSound(b.instrument, folder + "/broken.vsd", error));
    EXPECT_NE(error.find("broken.vsd"), std::string::npos);
    // The refused file leaves the count at the one component loaded from crunch.vsd: the rack is
    // neither emptied nor added to.
    EXPECT_EQ(b.rack->GetRack().CountUserComponents(), 1);
}
