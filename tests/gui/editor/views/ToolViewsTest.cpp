// What the tools' faces do beyond their tables: the metronome's big face loads a sound of one's own through the
// editor's file dialog, and keeps the sound it had when the file will not load; its beat lamp flashes for the beats
// that sound, the accented ones apart; the metronome's and the tuner's menus hide them; the faces of the components
// that carry chains show their chains' faces below their own.

#include "components/framework/ContainerComponent.h"
#include "components/framework/ui/NestedViews.h"
#include "components/modulators/tools/Container.h"
#include "components/modulators/tools/Metronom.h"
#include "components/modulators/tools/MetronomViews.h"
#include "components/modulators/tools/TrackMixer.h"
#include "components/modulators/tools/Tuner.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/UserMessages.h"
#include "gp/text/Convert.h"
#include "gp/xml/XmlDocument.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "rack/databases/UIDatabase.h"
#include "uia/dialogs/FileDialog.h"
#include "uia/dialogs/WidgetHook.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/rack/RackTestSupport.h"
#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

namespace MV::TAV {
namespace {

using COMP::Component;

// The file dialog as the user answers it: the path chosen, or a cancel; it notes where the dialog started.
class AnsweringDialog final : public UIA::WidgetHook {
public:
    std::optional<bool> RunFileDialog(UIA::FileDialog& dialog, int mode, UIA::WindowBase*) override {
        ++runs;
        startedIn = dialog.StartFolder();
        if (answer.empty()) return false;
        dialog.Accept(mode, answer, 0);
        return true;
    }
    std::u16string answer;
    std::u16string startedIn;
    int runs = 0;
};

struct ToolViewsFixture : TEST::ViewsRig {
    void SetUp() override {
        TEST::ViewsRig::SetUp();
        folder = std::filesystem::temp_directory_path() /
                 ("tolvar-toolviews-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder);
        model->GetDatabase().GetUIDatabase()->SetUserInterface(&ui);
        UIA::SetWidgetHook(&dialog);
        std::u16string ignored;
        while (GP::TakeUserMessage(ignored)) {
        }
    }
    void TearDown() override {
        UIA::SetWidgetHook(nullptr);
        model->GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
        std::filesystem::remove_all(folder);
        TEST::ViewsRig::TearDown();
    }
    // A mono 16-bit WAV of a short decaying tone.
    std::u16string WriteClick(const char* name) const {
        const std::filesystem::path path = folder / name;
        constexpr std::uint32_t kRate = 44100, kFrames = 2000;
        std::vector<std::int16_t> samples(kFrames);
        for (std::uint32_t i = 0; i < kFrames; ++i)
            samples[i] = static_cast<std::int16_t>(((i / 20) % 2 ? 12000 : -12000) * (kFrames - i) / kFrames);
        std::ofstream out(path, std::ios::binary);
        const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        u32(36 + kFrames * 2);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);
        u16(1);
        u32(kRate);
        u32(kRate * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(kFrames * 2);
        out.write(reinterpret_cast<const char*>(samples.data()), kFrames * 2);
        return GP::Utf8ToWString(path.string());
    }
    std::u16string WriteGarbage(const char* name) const {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << "this is no sound at all, only words in a file named like one";
        return GP::Utf8ToWString(path.string());
    }
    std::u16string LabelText(COMP::ComponentUI& view, std::int32_t id) {
        const auto* label = dynamic_cast<const MGL::LabelControl*>(view.GetControl(id));
        return label != nullptr ? label->GetText() : u"(none)";
    }

    std::filesystem::path folder;
    GUI::TEST::FakeUserInterface ui;
    AnsweringDialog dialog;
};

TEST_F(ToolViewsFixture, TheMetronomeLoadsASoundThroughTheDialogAndKeepsItsSoundWhenAFileWillNotLoad) {
    Component* metronome = ComponentOf(12000);
    ASSERT_NE(metronome, nullptr);
    auto* unit = dynamic_cast<COMP::MetronomAU*>(metronome->GetAudio());
    ASSERT_NE(unit, nullptr);
    auto& view = dynamic_cast<COMP::MetronomBigUI&>(Open(metronome->GetBigView(), metronome->GetBigFormNumber()));
    TimerTick(view);
    EXPECT_EQ(LabelText(view, COMP::MetronomControl::kClickFile), u"no file");

    // Cancelled: nothing changes.
    EXPECT_FALSE(view.LoadSound(true));
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_TRUE(unit->GetClickFile().empty());

    // A sound of one's own for the accented beats, by the button; its name shows on the face.
    const std::u16string click = WriteClick("wood block.wav");
    dialog.answer = click;
    ASSERT_NE(view.GetControl(COMP::MetronomControl::kLoadClick), nullptr);
    EXPECT_TRUE(view.HandleControlEvent(COMP::MetronomControl::kLoadClick, COMP::ViewEvent::kValueChanged, nullptr));
    EXPECT_EQ(dialog.runs, 2);
    EXPECT_EQ(unit->GetClickFile(), click);
    EXPECT_TRUE(unit->GetClackFile().empty());
    TimerTick(view);
    EXPECT_EQ(LabelText(view, COMP::MetronomControl::kClickFile), u"wood block.wav");
    EXPECT_EQ(LabelText(view, COMP::MetronomControl::kClackFile), u"no file");
    std::u16string message;
    EXPECT_FALSE(GP::TakeUserMessage(message));

    // The next dialog starts where that sound is. A file that is no sound leaves the sound in use, and says so.
    dialog.answer = WriteGarbage("broken.wav");
    EXPECT_FALSE(view.LoadSound(false));
    EXPECT_EQ(dialog.startedIn, GP::Utf8ToWString(folder.string()) + u"/");
    EXPECT_TRUE(unit->GetClackFile().empty());
    dialog.answer = WriteGarbage("broken too.wav");
    EXPECT_FALSE(view.LoadSound(true));
    EXPECT_EQ(unit->GetClickFile(), click);
    TimerTick(view);
    EXPECT_EQ(LabelText(view, COMP::MetronomControl::kClickFile), u"wood block.wav");
    const std::u16string& expected =
        GP::GetApplicationTranslationTable().TranslateW(COMP::MetronomAU::kLoadFailedMessage);
    ASSERT_TRUE(GP::TakeUserMessage(message));
    EXPECT_EQ(message, expected);
    ASSERT_TRUE(GP::TakeUserMessage(message));
    EXPECT_EQ(message, expected);

    // A file gone by the time it is chosen is reported as well.
    dialog.answer = GP::Utf8ToWString((folder / "gone.wav").string());
    EXPECT_FALSE(view.LoadSound(true));
    EXPECT_EQ(unit->GetClickFile(), click);
    ASSERT_TRUE(GP::TakeUserMessage(message));
    EXPECT_EQ(message, expected);
}

TEST_F(ToolViewsFixture, AGlobalMetronomeGivesTheSoundItsOwnClockBackWhenItIsNoLongerGlobal) {
    Component* metronome = ComponentOf(12000);
    auto* unit = dynamic_cast<COMP::MetronomAU*>(metronome->GetAudio());
    ASSERT_NE(unit, nullptr);
    auto& view = dynamic_cast<COMP::MetronomMidUI&>(Open(metronome->GetMidView(), metronome->GetMidFormNumber()));
    COMP::ParameterBase* tempo = unit->FindParameterByName(u"Tempo");
    using Mode = COMP::MetronomMidUI::SyncMode;
    view.SetSyncMode(Mode::Sound);
    tempo->SetValueFloat(100.0f);
    unit->SelectTimeSignature(2);

    // Global, the user's clock rules: its tempo and signature are the user's.
    view.SetSyncMode(Mode::Free);
    EXPECT_EQ(view.CurrentSyncMode(), static_cast<std::int32_t>(Mode::Free));
    tempo->SetValueFloat(150.0f);
    unit->SelectTimeSignature(22);
    EXPECT_FLOAT_EQ(tempo->GetValueFloat(), 150.0f);
    // A sound loaded meanwhile keeps its tempo and signature for later, and changes nothing now.
    GP::XmlDocument doc;
    GP::XmlNode root;
    ASSERT_TRUE(doc.Create("sound"));
    ASSERT_TRUE(doc.GetRootElement(root));
    tempo->SetValueFloat(90.0f);
    unit->SelectTimeSignature(7);
    metronome->WritePresetPartXml(root);
    tempo->SetValueFloat(150.0f);
    unit->SelectTimeSignature(22);
    metronome->ReadPresetPartXml(root);
    EXPECT_FLOAT_EQ(tempo->GetValueFloat(), 150.0f);
    EXPECT_EQ(unit->CurrentSignatureIndex(), 22);

    // No longer global: the sound's own clock is back.
    view.SetSyncMode(Mode::Sound);
    EXPECT_FLOAT_EQ(tempo->GetValueFloat(), 90.0f);
    EXPECT_EQ(unit->CurrentSignatureIndex(), 7);
}

TEST_F(ToolViewsFixture, TheMetronomesMenuHidesIt) {
    Component* metronome = ComponentOf(12000);
    ASSERT_NE(metronome, nullptr);
    ASSERT_TRUE(metronome->IsVisible());
    COMP::ComponentUI& view = Open(metronome->GetMidView(), metronome->GetMidFormNumber());
    const GP::Rect knob = view.GetControl(COMP::MetronomControl::kVolume)->GetBounds();
    COMP::ContextMenu menu;
    ASSERT_TRUE(view.BuildContextMenu(menu, {(knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2}));
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back().id, COMP::kHideToolEntry);
    EXPECT_TRUE(view.HandleContextMenuChoice(COMP::kHideToolEntry));
    EXPECT_FALSE(metronome->IsVisible());
}

// Hidden from its strip's menu as by the toolbar's switch: out of the rack, its processing switched off (fading out
// in a running chain).
TEST_F(ToolViewsFixture, TheTunersStripHidesItAndStopsItsListening) {
    Component* tuner = ComponentOf(COMP::kTunerType.typeId);
    ASSERT_NE(tuner, nullptr);
    const DSP::EffectBase& processing = tuner->GetAudio()->GetEmbeddedData();
    tuner->SetVisible(true);
    tuner->SwitchOnAudio(false);
    ASSERT_TRUE(processing.IsOn());

    COMP::ComponentUI& view = Open(tuner->GetSmallView(), tuner->GetSmallFormNumber());
    const auto size = view.GetDefaultSize();
    COMP::ContextMenu menu;
    ASSERT_TRUE(view.BuildContextMenu(menu, {size.width / 2, size.height / 2}));
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu.back().id, COMP::kHideToolEntry);
    EXPECT_EQ(menu.back().text, GP::GetApplicationTranslationTable().TranslateW("hide"));
    EXPECT_TRUE(view.HandleContextMenuChoice(COMP::kHideToolEntry));
    EXPECT_FALSE(tuner->IsVisible());
    EXPECT_FALSE(processing.IsOn());
}

// The metronome's clock, run block by block as the engine runs it, free at 120 BPM from beat 1.
struct MetronomeBeats : ToolViewsFixture {
    static constexpr int kBlock = 128;
    void Start(int signature) {
        metronome = ComponentOf(COMP::kMetronomType.typeId);
        ASSERT_NE(metronome, nullptr);
        unit = dynamic_cast<COMP::MetronomAU*>(metronome->GetAudio());
        ASSERT_NE(unit, nullptr);
        unit->FindParameterByName(u"Sync")->SetNormalized(0.0f);
        unit->FindParameterByName(u"Tempo")->SetValueFloat(120.0f);
        unit->SelectTimeSignature(signature);
        metronome->SwitchOffAudio(false);
        metronome->SwitchOnAudio(false);
        for (auto& c : clickStore)
            c.assign(kBlock, 0.0f);
        click.buffers = {clickStore[0].data(), clickStore[1].data()};
    }
    // Blocks up to the one in which the clock reaches its next beat; answers that beat's number.
    int RunToNextBeat() {
        const int from = unit->GetData().CurrentBeat();
        float* io[2] = {ioStore[0], ioStore[1]};
        for (int block = 0; block < 1000 && unit->GetData().CurrentBeat() == from; ++block) {
            const COMP::AudioThread::Scope audioThread;
            unit->RunControl();
            unit->RunProcess(io, 2, kBlock, click);
        }
        return unit->GetData().CurrentBeat();
    }

    Component* metronome = nullptr;
    COMP::MetronomAU* unit = nullptr;
    std::vector<float> clickStore[2];
    float ioStore[2][kBlock] = {};
    COMP::AudioBufferSet click;
};

// A face's beat lamp over the ticks after each beat of two bars of 6/8, where only eighths 1 (accented) and 4 sound:
// the lamp lights only for those, from its accent frame for the first and from its beat frame for the other; it
// holds for two ticks, then falls a frame a tick, the accent from its fourth frame straight to dark.
TEST_F(MetronomeBeats, TheBeatLampFlashesOnlyForBeatsThatSoundAndTheAccentApart) {
    constexpr int kSixEight = 22;
    ASSERT_EQ(COMP::kTimeSignatures[kSixEight].name, u"6/8");
    using Frames = std::vector<std::uint32_t>;
    const Frames accent{6, 6, 6, 5, 4, 0}, beat{3, 3, 3, 2, 1, 0}, dark(6, 0);
    Start(kSixEight);
    const std::pair<COMP::ComponentUI*, int> faces[] = {
        {metronome->GetSmallView(), metronome->GetSmallFormNumber()},
        {metronome->GetMidView(), metronome->GetMidFormNumber()},
        {metronome->GetBigView(), metronome->GetBigFormNumber()},
        {metronome->GetLiveView(), metronome->GetLiveFormNumber()},
    };
    for (const auto& [face, form] : faces) {
        COMP::ComponentUI& view = Open(face, form);
        auto* lamp = dynamic_cast<MGL::SwitchControl*>(view.GetControl(COMP::MetronomControl::kBeatLamp));
        ASSERT_NE(lamp, nullptr) << "form " << form;
        // A face just opened shows no flash for the beats sounded before it.
        for (int tick = 0; tick < 3; ++tick) {
            TimerTick(view);
            EXPECT_EQ(lamp->GetValue(), 0u) << "form " << form;
        }
        for (int k = 0; k < 12; ++k) {
            const int number = RunToNextBeat();
            Frames seen;
            for (int tick = 0; tick < 6; ++tick) {
                TimerTick(view);
                seen.push_back(lamp->GetValue());
                // The lamp's picture has fewer frames than the flash: the accent takes its brightest.
                if (tick == 0 && number == 1) {
                    EXPECT_EQ(lamp->GetFrameIndex(), static_cast<std::int32_t>(lamp->GetFramesPerGroup()) - 1);
                }
            }
            EXPECT_EQ(seen, number == 1   ? accent
                            : number == 4 ? beat
                                          : dark)
                << "form " << form << ", eighth " << number;
        }
    }
}

TEST_F(ToolViewsFixture, ChainsShowTheirComponentsFacesBelowTheirOwn) {
    auto* container = dynamic_cast<COMP::Combinator*>(model->GetRack().InsertNewComponent(90000, u"", false));
    ASSERT_NE(container, nullptr);
    DB::ComponentsDatabase& registry = model->GetRegistry();
    Component* drive = container->InsertContained(registry.CreateComponent(44000), nullptr);
    Component* delay = container->InsertContained(registry.CreateComponent(98000), nullptr);
    ASSERT_NE(drive, nullptr);
    ASSERT_NE(delay, nullptr);
    const auto faces = [](const COMP::NestedViews& nested, const COMP::ComponentUI& view) {
        std::vector<Component*> out;
        for (std::size_t i = 0; i < nested.GetCount(); ++i)
            out.push_back(nested.GetControl(view, i)->GetComponent());
        return out;
    };

    // Folded, the container keeps to its strip; opened, its chain follows in its order, and follows its changes.
    auto& folded = dynamic_cast<COMP::CombinatorMidUI&>(Open(container->GetMidView(), container->GetMidFormNumber()));
    EXPECT_EQ(folded.GetChainFaces().GetCount(), 0u);
    auto& open = dynamic_cast<COMP::CombinatorBigUI&>(Open(container->GetBigView(), container->GetBigFormNumber()));
    EXPECT_EQ(faces(open.GetChainFaces(), open), (std::vector<Component*>{drive, delay}));
    const std::int32_t two = open.GetDefaultSize().height;
    container->RemoveContained(*drive);
    TimerTick(open);
    EXPECT_EQ(faces(open.GetChainFaces(), open), std::vector<Component*>{delay});
    EXPECT_LT(open.GetDefaultSize().height, two);

    // The track mixer shows the chain of the chosen track.
    auto* mixer = dynamic_cast<COMP::TrackMixer*>(model->GetRack().InsertNewComponent(93000, u"", false));
    ASSERT_NE(mixer, nullptr);
    Component* chorus = mixer->GetTrackContainer(2)->InsertContained(registry.CreateComponent(29000), nullptr);
    ASSERT_NE(chorus, nullptr);
    auto& tracks = dynamic_cast<COMP::TrackMixerMidUI&>(Open(mixer->GetMidView(), mixer->GetMidFormNumber()));
    EXPECT_EQ(tracks.GetChainFaces().GetCount(), 0u);
    EXPECT_TRUE(
        tracks.HandleControlEvent(COMP::TrackMixerControl::kSelect[2], COMP::ViewEvent::kValueChanged, nullptr));
    EXPECT_EQ(faces(tracks.GetChainFaces(), tracks), std::vector<Component*>{chorus});
}

} // namespace
} // namespace MV::TAV
