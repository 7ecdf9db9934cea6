// What the tape decks' and the loop station's faces do beyond their tables, in a running instrument: a transport
// press reaches the deck and the switches follow what the deck does; the file buttons run the file dialog (here
// answered by a widget hook), and a file that cannot be read is reported and leaves the tape or the loops as they
// were; the loop window follows the loop's length and position, and the record button's picture its state.

#include "components/framework/Parameter.h"
#include "components/recorders/loopstation/LoopStation.h"
#include "components/recorders/tapedeck/TapeDeck1.h"
#include "components/recorders/tapedeck/TapeDeck2.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/system/UserMessages.h"
#include "gui/controls/faders/TavZone.h"
#include "gui/editor/app/ClassRegistration.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/model/Rack.h"
#include "resources/Resources.h"
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/dialogs/FileDialog.h"
#include "uia/dialogs/WidgetHook.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace MV::TAV {
namespace {

// The WAV files are written at the rate the instrument runs at, so a second of file is a second of
// playing and lengths can be compared directly.
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

// Answers every file dialog with the next path (or cancels when there is none) and notes what it was asked.
class DialogAnswers final : public UIA::WidgetHook {
public:
    // Title and mode are noted before the answer is looked up, so a cancelled dialog leaves its
    // trace too. With no answer left the result is false, which the callers take as a cancel.
    std::optional<bool> RunFileDialog(UIA::FileDialog& dialog, int mode, UIA::WindowBase*) override {
        titles.push_back(dialog.GetTitle());
        modes.push_back(mode);
        if (answers.empty()) return false;
        // The path is handed over before it is erased, because front() refers to the element that
        // erase destroys.
        dialog.Accept(mode, answers.front(), -1);
        answers.erase(answers.begin());
        return true;
    }
    // Used up from the front, one per dialog. The two logs below are not cleared between dialogs,
    // so their indexes count from the start of the test.
    std::vector<std::u16string> answers;
    std::vector<std::u16string> titles;
    std::vector<int> modes;
};

// Widens each char on its own, which is right for ASCII only. The temporary folder and the file
// names used here keep to that.
std::u16string Wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// A stereo 16-bit WAV of a quiet sine, the given seconds long.
void WriteWav(const std::string& path, double seconds) {
    // Two seconds give 96000 frames, and each frame takes four bytes: two channels of 16 bits.
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // An ASSERT macro returns from the function it stands in, so this helper has to return void,
    // and a failure here ends the helper but not the test that called it.
    ASSERT_NE(f, nullptr);
    // Both writers put out the bytes in the machine's own order. WAV fields are little-endian, so
    // this counts on a little-endian machine.
    const auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    const auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own eight bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36, plus the samples. One second gives 36 + 192000 = 192036.
    u32(36 + frames * 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    // Format 1 is plain PCM. Next come two channels, the rate, the bytes per second (48000 * 4 =
    // 192000), the bytes per frame and the bits per sample; these have to agree with each other
    // and with the loop that writes the samples.
    u16(1);
    u16(2);
    u32(static_cast<std::uint32_t>(kRate));
    u32(static_cast<std::uint32_t>(kRate) * 4);
    u16(4);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(frames * 4);
    for (std::uint32_t n = 0; n < frames; ++n) {
        // A 220 Hz sine peaking at 8000 of 32767, about a quarter of full scale.
        const auto v = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * 220.0 * n / kRate));
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v));
    }
    std::fclose(f);
}

// The callers give this text a .wav or .ls name, so the name looks right and the refusal has to
// come from reading the contents.
void WriteGarbage(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is no audio and no loop", f);
    std::fclose(f);
}

struct RecorderViews : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        GUI::RegisterCustomControls(); // the loop band and the markers' arbiter are the editor's own classes
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        auto model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        // The plain pointer is taken before the move, since the instrument owns the model from the
        // next line on.
        rack = model.get();
        instrument->SetRackModel(std::move(model));
        ASSERT_TRUE(instrument->Initialize(nullptr, {2, 2}));
        instrument->SetSampleRate(kRate);
        // The hook is a plain pointer to a member of this fixture, so TearDown has to take it out
        // before the fixture goes.
        UIA::SetWidgetHook(&dialogs);
        // mkdtemp writes the real name over the X's, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/tolvar-recorders-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::u16string drained;
        // Messages still waiting from start-up would be taken for the test's own, and some tests
        // check that no message came.
        while (GP::TakeUserMessage(drained)) {
        }
    }
    // The instrument is destroyed here by hand because members outlive TearDown: left to the
    // destructor, it would go only after the resources were released and the libraries stopped.
    // Its components hold faces that were given the resource manager, so it goes before that too.
    void TearDown() override {
        UIA::SetWidgetHook(nullptr);
        instrument.reset();
        resources.Release();
        MGL::ExitMGL();
        HOST::StopLibraries();
        std::filesystem::remove_all(folder);
    }
    COMP::ComponentUI& OpenMidView(COMP::Component& c) {
        return TEST::OpenView(resources, c.GetMidView(), c.GetMidFormNumber());
    }
    static void Tick(COMP::ComponentUI& view) { TEST::TimerTick(view); }
    static void Click(COMP::ComponentUI& view, std::int32_t id) { TEST::ClickControl(view, id); }
    // A control that is missing, or is no switch, reads as off.
    static bool SwitchOn(COMP::ComponentUI& view, std::int32_t id) {
        auto* sw = dynamic_cast<MGL::SwitchControl*>(view.GetControl(id));
        return sw != nullptr && sw->GetValue() != 0;
    }
    // The question mark stands for a missing label and equals none of the texts the tests expect.
    static std::u16string Text(COMP::ComponentUI& view, std::int32_t id) {
        auto* label = dynamic_cast<MGL::LabelControl*>(view.GetControl(id));
        return label != nullptr ? label->GetText() : u"?";
    }
    // Each test that renders calls this once before its first Play. The chain is rebuilt and has
    // to settle before the instrument is activated. Tests that only load or hand over files do
    // without it.
    void Start() {
        instrument->RebuildChain();
        ASSERT_TRUE(instrument->WaitUntilSettled(5000));
        instrument->Activate();
    }
    // A tone (or silence) on both inputs, in blocks of 128 frames at the pace a sound card asks for them (the decks'
    // worker threads get the time they have in a host, however busy the machine), the view ticking now and then.
    void Play(float amplitude, double seconds, COMP::ComponentUI* view = nullptr) {
        std::vector<float> inL(kBlock), inR(kBlock), left(kBlock), right(kBlock);
        DSP::TransportInfo transport;
        const auto start = std::chrono::steady_clock::now();
        // Only whole blocks are rendered, so the time is rounded up: 0.01 s is 480 frames and runs
        // four blocks, 512 frames.
        for (int done = 0; done < static_cast<int>(seconds * kRate); done += kBlock) {
            // Each block waits for its time counted from the start, not from the block before, so
            // delays do not add up. A late block does not sleep at all, and the loop catches up.
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(done / kRate)));
            // The phase runs on from block to block through done + n, so the tone has no clicks at
            // block edges. It starts again from zero with each call.
            for (int n = 0; n < kBlock; ++n)
                inL[static_cast<std::size_t>(n)] = inR[static_cast<std::size_t>(n)] =
                    amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * (done + n) / kRate));
            const float* ins[2] = {inL.data(), inR.data()};
            float* outs[2] = {left.data(), right.data()};
            instrument->Render(ins, outs, kBlock, {}, transport);
            // A tick every 16 blocks is one in 2048 frames, about 43 ms, beginning with the first
            // block. The blocks after the last tick are not yet on the face, which is why tests
            // tick once more before they look at it.
            if (view != nullptr && done % (kBlock * 16) == 0) Tick(*view);
        }
    }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    std::unique_ptr<AUDIO::TolvarAudioClassTV> instrument = std::make_unique<AUDIO::TolvarAudioClassTV>();
    // Owned by the instrument; it dangles once TearDown has reset the instrument.
    AUDIO::DatabaseRackModel* rack = nullptr;
    DialogAnswers dialogs;
    std::string folder;
};

namespace Deck = COMP::TapeDeckControl;

TEST_F(RecorderViews, TheDeckLoadsThroughTheDialogAndKeepsItsTapeWhenAFileCannotBeRead) {
    // Both decks are already in the rack after Initialize, so they are looked up here, while the
    // loop station has to be inserted.
    COMP::Component* deckComponent = rack->GetRack().GetComponentOfType(COMP::kTapeDeck1Type.typeId);
    ASSERT_NE(deckComponent, nullptr);
    COMP::ComponentUI& view = OpenMidView(*deckComponent);
    const auto& deck = static_cast<COMP::TapeDeck1AU*>(deckComponent->GetAudio())->GetData();
    EXPECT_EQ(Text(view, Deck::kFileName), u"no file loaded");

    // Cancelled: nothing happens.
    Click(view, Deck::kLoad);
    // An ASSERT, because the lines below index the logs.
    ASSERT_EQ(dialogs.titles.size(), 1u);
    EXPECT_EQ(dialogs.titles[0], u"Choose File");
    EXPECT_EQ(dialogs.modes[0], UIA::FileDialog::Open);
    EXPECT_TRUE(deck.GetFilePath().IsEmpty());

    const std::string good = folder + "/riff.wav", bad = folder + "/broken.wav";
    WriteWav(good, 2.0);
    WriteGarbage(bad);
    // The next click takes the good file and the one after it the broken one.
    dialogs.answers = {Wide(good), Wide(bad)};
    Click(view, Deck::kLoad);
    EXPECT_EQ(deck.GetFilePath().GetFullPath(), Wide(good));
    EXPECT_EQ(Text(view, Deck::kFileName), u"riff.wav");
    EXPECT_NE(Text(view, Deck::kLength), u"--:--.-");
    std::u16string message;
    EXPECT_FALSE(GP::TakeUserMessage(message)) << "a good file brings no message";

    Click(view, Deck::kLoad);
    // Path, open player and caption are checked together: a load that closed the old tape before
    // reading the new file would fail here even if the name stayed.
    EXPECT_EQ(deck.GetFilePath().GetFullPath(), Wide(good)) << "a file that cannot be read leaves the tape";
    EXPECT_TRUE(deck.IsPlayerOpen());
    EXPECT_EQ(Text(view, Deck::kFileName), u"riff.wav");
    ASSERT_TRUE(GP::TakeUserMessage(message)) << "the user hears of the bad file";
    EXPECT_NE(message.find(u"couldn't be loaded"), std::u16string::npos);

    // A file dragged onto the deck is taken as a copy; the drop loads it.
    const std::string dropped = folder + "/dropped.wav";
    WriteWav(dropped, 1.0);
    UIA::FileListClipBoardFormat files;
    files.paths = {GP::FilePath(Wide(dropped))};
    UIA::BlockDataSource source;
    ASSERT_TRUE(source.AddFormat(files));
    UIA::DragDropRequestEventData drag;
    drag.data = UIA::DataObjectRef(&source);
    drag.allowedEffects = UIA::DropEffect::Copy;
    // The same event data serves for hovering and dropping. The hover has to answer with Copy, the
    // one effect the source allows, before the drop is sent.
    EXPECT_TRUE(view.HandleEvent(UIA::Event::DragOver, &drag));
    EXPECT_EQ(drag.effect, UIA::DropEffect::Copy);
    EXPECT_TRUE(view.HandleEvent(UIA::Event::Drop, &drag));
    EXPECT_EQ(deck.GetFilePath().GetFullPath(), Wide(dropped));
    EXPECT_EQ(Text(view, Deck::kFileName), u"dropped.wav");
}

TEST_F(RecorderViews, APressOnTheTransportReachesTheDeckAndItsSwitchesFollowTheDeck) {
    COMP::Component* deckComponent = rack->GetRack().GetComponentOfType(COMP::kTapeDeck1Type.typeId);
    ASSERT_NE(deckComponent, nullptr);
    COMP::ComponentUI& view = OpenMidView(*deckComponent);
    auto& deck = static_cast<COMP::TapeDeck1AU*>(deckComponent->GetAudio())->GetData();
    const std::string file = folder + "/tune.wav";
    WriteWav(file, 3.0);
    // Loaded straight into the deck, without the dialog, since this test is about the transport.
    ASSERT_TRUE(deck.LoadFile(GP::FilePath(Wide(file)), true));
    Start();

    Click(view, Deck::kPlay);
    // The press is followed by rendered blocks before the deck is asked, and then by a tick,
    // because the face catches up with the deck only on its timer.
    Play(0.0f, 0.5, &view);
    Tick(view);
    EXPECT_TRUE(deck.getPlay()) << "play reaches the deck";
    EXPECT_TRUE(SwitchOn(view, Deck::kPlay));
    EXPECT_GT(deck.getPlayPosition(), 0.1f);
    EXPECT_NE(Text(view, Deck::kTime), u"0:00.00");

    // Stop is one press: the deck pauses, the play switch goes dark and stop springs back.
    Click(view, Deck::kStop);
    Play(0.0f, 0.1, &view);
    Tick(view);
    Tick(view);
    EXPECT_FALSE(deck.getPlay());
    EXPECT_FALSE(SwitchOn(view, Deck::kPlay)) << "the play switch follows the deck";
    EXPECT_FALSE(SwitchOn(view, Deck::kStop));
    // Stop has to keep the place: a stop that also went back to the start would leave 0 here.
    const float paused = deck.getPlayPosition();
    EXPECT_GT(paused, 0.1f) << "the first stop pauses";

    // Wind and rewind move the tape by five seconds, within the tape.
    Click(view, Deck::kRewind);
    Play(0.0f, 0.05);
    // Only about half a second of the three-second tape has played, so five seconds back would lie
    // before its start and the position stops at 0.
    EXPECT_NEAR(deck.getPlayPosition(), 0.0f, 0.02f);

    // A loaded tape loops over its whole length; the band shows the loop between the markers while it is on.
    auto* band = dynamic_cast<GUI::TavZone*>(view.GetControl(Deck::kLoopDisplay));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->IsRangeShown());
    EXPECT_TRUE(SwitchOn(view, Deck::kLoop));
    deckComponent->GetAudio()->FindParameterByName(u"Loop Start")->SetNormalized(0.25f);
    deckComponent->GetAudio()->FindParameterByName(u"Loop End")->SetNormalized(0.75f);
    Play(0.0f, 0.05, &view);
    Tick(view);
    // The markers are set as fractions of the tape, and the band shows those same fractions: 0.25
    // to 0.75 is the middle half.
    EXPECT_NEAR(band->GetRangeStart(), 0.25f, 1e-6f);
    EXPECT_NEAR(band->GetRangeEnd(), 0.75f, 1e-6f);
    Click(view, Deck::kLoop);
    Play(0.0f, 0.05, &view);
    Tick(view);
    EXPECT_FALSE(deck.getLoop()) << "the loop switch reaches the deck";
    EXPECT_FALSE(band->IsRangeShown());

    // Hidden by the strip's button, the deck pauses once its face goes; a face that only changes size does not.
    Click(view, Deck::kPlay);
    Play(0.0f, 0.1, &view);
    ASSERT_TRUE(deck.getPlay());
    COMP::ComponentUI* strip = deckComponent->GetSmallView();
    ASSERT_NE(strip, nullptr);
    strip->SetResourceManager(&resources);
    ASSERT_TRUE(strip->LoadFromResource(deckComponent->GetSmallFormNumber()));
    strip->SetViewSize(strip->GetDefaultSize());
    // The strip is loaded and dropped while the deck is still visible, and the deck must play on.
    // This is the counterpart of the hiding below, where the same Reset comes after the hide
    // button.
    strip->Reset();
    EXPECT_TRUE(deck.getPlay());
    // Reset let the strip's controls go, so the form is loaded again before its button can be
    // clicked.
    ASSERT_TRUE(strip->LoadFromResource(deckComponent->GetSmallFormNumber()));
    strip->SetViewSize(strip->GetDefaultSize());
    strip->SetShown(true);
    view.SetShown(false);
    deckComponent->SetViewMode(COMP::ViewMode::Small);
    Click(*strip, Deck::kHide);
    EXPECT_FALSE(deckComponent->IsVisible());
    strip->Reset();
    view.Reset();
    // Both faces are gone by now; a few blocks are rendered before the deck is asked whether it
    // stopped.
    Play(0.0f, 0.05);
    EXPECT_FALSE(deck.getPlay()) << "a hidden deck stops playing";
}

TEST_F(RecorderViews, TheSecondDeckHandsItsTapeToTheFirst) {
    COMP::Component* first = rack->GetRack().GetComponentOfType(COMP::kTapeDeck1Type.typeId);
    COMP::Component* second = rack->GetRack().GetComponentOfType(COMP::kTapeDeck2Type.typeId);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    COMP::ComponentUI& view = OpenMidView(*second);
    auto& firstDeck = static_cast<COMP::TapeDeck1AU*>(first->GetAudio())->GetData();
    auto& secondDeck = static_cast<COMP::TapeDeck2AU*>(second->GetAudio())->GetData();
    const std::string file = folder + "/take.wav";
    WriteWav(file, 1.0);
    // Pressed once with the second deck empty, to show that this leaves the first deck alone, and
    // again below with a tape loaded.
    Click(view, Deck::kHandOver);
    EXPECT_TRUE(firstDeck.GetFilePath().IsEmpty()) << "no tape, nothing to hand over";
    ASSERT_TRUE(secondDeck.LoadFile(GP::FilePath(Wide(file)), true));
    Click(view, Deck::kHandOver);
    EXPECT_EQ(firstDeck.GetFilePath().GetFullPath(), Wide(file));
    EXPECT_TRUE(firstDeck.IsPlayerOpen());
}

namespace Looper = COMP::LoopStationControl;
constexpr const COMP::LoopStationPictures& Picture = COMP::kLoopStationPictures;

// Gives -1 when the control is missing or is no switch.
std::int32_t PictureOf(COMP::ComponentUI& view, std::int32_t id) {
    auto* sw = dynamic_cast<MGL::SwitchControl*>(view.GetControl(id));
    return sw != nullptr ? sw->GetPicture() : -1;
}

TEST_F(RecorderViews, TheLoopWindowFollowsTheLoopAndTheButtonsShowTheState) {
    COMP::Component* c = rack->InsertComponent(COMP::kLoopStationType.typeId);
    ASSERT_NE(c, nullptr);
    COMP::ComponentUI& view = OpenMidView(*c);
    const auto& station = *static_cast<COMP::LoopStation*>(c)->GetStationData();
    auto* bar = dynamic_cast<GUI::TavZone*>(view.GetControl(Looper::kLoopDisplay));
    ASSERT_NE(bar, nullptr);
    Start();
    Tick(view);
    EXPECT_EQ(PictureOf(view, Looper::kRecordPlayDub), Picture.stoppedEmpty);
    EXPECT_FALSE(bar->IsRangeShown()) << "an empty loop shows no bar";
    EXPECT_EQ(Text(view, Looper::kLength), u"0.000 s");

    Click(view, Looper::kRecordPlayDub);
    // One second is exactly 375 blocks, 48000 frames. The tone gives the loop something to hold.
    Play(0.5f, 1.0, &view);
    Tick(view);
    EXPECT_EQ(PictureOf(view, Looper::kRecordPlayDub), Picture.recording);
    // The same button ends the recording and starts the loop playing. The quarter second that
    // follows brings the position to about 12000 of 48000 frames, well above the 0.1 asked for
    // below.
    Click(view, Looper::kRecordPlayDub);
    Play(0.5f, 0.25, &view);
    Tick(view);
    ASSERT_EQ(station.GetState(), COMP::LoopStationAudioData::State::Playing);
    EXPECT_EQ(PictureOf(view, Looper::kRecordPlayDub), Picture.playing);
    const int length = station.LoopLength();
    // The tolerance is 960 frames, seven and a half blocks, as the presses need not fall exactly
    // on the ends of the recording.
    EXPECT_NEAR(length, kRate, kRate * 0.02) << "a second recorded";
    // The expected text is made from the measured length and not written out, because that length
    // may differ by some frames from run to run.
    EXPECT_EQ(Text(view, Looper::kLength), COMP::FormatLoopTime(length, static_cast<float>(kRate)));
    EXPECT_TRUE(bar->IsRangeShown());
    EXPECT_EQ(bar->GetRangeStart(), 0.0f);
    // Nothing has been rendered since the last tick, so the bar and the station can be compared at
    // the same moment.
    EXPECT_NEAR(bar->GetRangeEnd(), static_cast<float>(station.Position()) / static_cast<float>(length), 0.01f);
    EXPECT_GT(bar->GetRangeEnd(), 0.1f);
    EXPECT_EQ(Text(view, Looper::kMidTakes), u"1");

    // The live face shows the same state with its own pictures; its switch 18 is the reverse, no file command.
    COMP::ComponentUI* live = c->GetLiveView();
    ASSERT_NE(live, nullptr);
    live->SetResourceManager(&resources);
    ASSERT_TRUE(live->LoadFromResource(c->GetLiveFormNumber()));
    live->SetViewSize(live->GetDefaultSize());
    live->SetShown(true);
    // Each binding the live face declares has to have been made when its form was loaded.
    EXPECT_EQ(static_cast<std::int32_t>(live->GetBindingCount()), live->GetDeclaredBindingCount());
    Tick(*live);
    EXPECT_EQ(PictureOf(*live, Looper::kRecordPlayDub), COMP::kLiveLoopStationPictures.playing);
    Click(*live, COMP::LoopStationLiveControl::kReverse);
    EXPECT_GE(c->GetAudio()->FindParameterByName(u"Reverse")->GetNormalized(), 0.5f);
    // No dialog has opened in this test, so the press went to the reverse and not to a file
    // command. The second press turns the reverse off again for the checks that follow.
    EXPECT_TRUE(dialogs.titles.empty());
    Click(*live, COMP::LoopStationLiveControl::kReverse);
    // While the live page is shown it takes the station's control events; back to the rack.
    live->SetShown(false);

    // One stop: a second press would clear the loop, and the stop button says so.
    Click(view, Looper::kStopNew);
    // Four blocks are enough for the stop to reach the station; the tick then changes the buttons'
    // pictures.
    Play(0.0f, 0.01);
    Tick(view);
    EXPECT_EQ(station.GetState(), COMP::LoopStationAudioData::State::Stopped);
    EXPECT_EQ(PictureOf(view, Looper::kStopNew), Picture.clear);
    EXPECT_EQ(PictureOf(view, Looper::kRecordPlayDub), Picture.stopped);
}

// Taken out of the rack, the station's faces let their controls go and its take goes with its data; undo brings
// back an empty station whose face loads again.
TEST_F(RecorderViews, ARemovedStationLetsGoOfItsFacesAndItsTake) {
    COMP::Component* c = rack->InsertComponent(COMP::kLoopStationType.typeId);
    ASSERT_NE(c, nullptr);
    COMP::ComponentUI& view = OpenMidView(*c);
    COMP::ComponentUI& live = TEST::OpenView(resources, c->GetLiveView(), c->GetLiveFormNumber());
    const auto& station = *static_cast<COMP::LoopStation*>(c)->GetStationData();
    Start();
    Click(view, Looper::kRecordPlayDub);
    Play(0.5f, 0.5);
    Click(view, Looper::kRecordPlayDub);
    Play(0.5f, 0.1);
    // Without a recorded take, the zero length after undo would prove nothing.
    ASSERT_GT(station.LoopLength(), 0);

    (void)rack->GetRack().RemoveComponent(*c);
    // Blocks are rendered after the removal, and the chain must settle, before the station's data
    // is looked at. The test goes on using c and station from here, so it relies on the removed
    // component being kept for undo and not destroyed.
    Play(0.0f, 0.05);
    ASSERT_TRUE(instrument->WaitUntilSettled(5000));
    EXPECT_FALSE(view.IsLoaded());
    EXPECT_FALSE(live.IsLoaded());
    // The removal has to release the audio data itself, not only unload the faces.
    EXPECT_EQ(station.GetLifecycle(), DSP::Lifecycle::None);

    ASSERT_TRUE(rack->GetUndoBuffer()->Undo());
    Play(0.0f, 0.05);
    ASSERT_TRUE(instrument->WaitUntilSettled(5000));
    EXPECT_EQ(station.GetLifecycle(), DSP::Lifecycle::Prepared);
    EXPECT_EQ(station.LoopLength(), 0);
    // Removal unloaded the face, so it has to be opened again on the same component.
    COMP::ComponentUI& again = OpenMidView(*c);
    EXPECT_TRUE(again.IsLoaded());
    Tick(again);
    EXPECT_EQ(PictureOf(again, Looper::kRecordPlayDub), Picture.stoppedEmpty);
}

TEST_F(RecorderViews, TheStationRefusesAFileThatIsNoLoopAndSavesOneThatLoadsBack) {
    COMP::Component* c = rack->InsertComponent(COMP::kLoopStationType.typeId);
    ASSERT_NE(c, nullptr);
    COMP::ComponentUI& view = OpenMidView(*c);
    const auto& station = *static_cast<COMP::LoopStation*>(c)->GetStationData();
    Start();
    Click(view, Looper::kRecordPlayDub);
    Play(0.5f, 0.5, &view);
    Click(view, Looper::kRecordPlayDub);
    Play(0.5f, 0.1, &view);
    const int length = station.LoopLength();
    // About 24000 frames are expected; a clear length above zero makes the later check for
    // unchanged loops mean something.
    ASSERT_GT(length, 1000);

    const std::string saved = folder + "/take.ls", bad = folder + "/broken.ls";
    WriteGarbage(bad);
    // Save is clicked first and takes the first path; load then gets the broken file.
    dialogs.answers = {Wide(saved), Wide(bad)};
    Click(view, Looper::kSave);
    EXPECT_TRUE(GP::FileExists(GP::FilePath(Wide(saved))));
    Click(view, Looper::kLoad);
    std::u16string message;
    ASSERT_TRUE(GP::TakeUserMessage(message)) << "the user hears of the bad file";
    EXPECT_NE(message.find(u"couldn't be loaded"), std::u16string::npos);
    // Compared with the length taken before the refused load: a load that cleared the station
    // first would show up here.
    EXPECT_EQ(station.LoopLength(), length) << "the loops stay as they were";
    ASSERT_GE(dialogs.titles.size(), 2u);
    EXPECT_EQ(dialogs.titles[0], u"Choose File");
    EXPECT_EQ(dialogs.modes[0], UIA::FileDialog::Save);
    EXPECT_EQ(dialogs.modes[1], UIA::FileDialog::Open);

    // The loop file saved a moment ago loads back.
    dialogs.answers = {Wide(saved)};
    Click(view, Looper::kLoad);
    EXPECT_FALSE(GP::TakeUserMessage(message));
    // One frame of difference is allowed between the loop as recorded and as read back.
    EXPECT_NEAR(station.LoopLength(), length, 1);
}

} // namespace
} // namespace MV::TAV
