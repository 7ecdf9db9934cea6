// The editor's libraries: what starting them sets up for every editor, counted starts, and the about box over its
// own maps.

#include "gui/editor/app/EditorLibraries.h"
#include "gui/controls/rack/ModConnectionTargetMenu.h"
#include "gui/editor/controls/CompressorMeter.h"
#include "gui/editor/controls/LoopMachineLevelMeter.h"
#include "gui/editor/controls/TavSelectorControlMod.h"
#include "gui/editor/window/MyAbout.h"

#include "browser/rightframe/RightFrame.h"
#include "browser/rightframe/StompelControls.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/modulators/modifiers/LFO.h"
#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "tests/gui/editor/views/support/ViewsRig.h"
#include "tests/support/QuietUserInterface.h"
#include "uia/events/Events.h"
#include "uia/picture/Picture.h"

#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

#include <fstream>

namespace MV::TAV::GUI {
namespace {

// Runs the host's libraries for the whole test program, started before the first test and stopped
// after the last. The editor's libraries are not started here, so a test that needs them starts
// and stops them itself and has to leave their count at zero for the next one.
class Libraries : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(HOST::StartLibraries()); }
    void TearDown() override { HOST::StopLibraries(); }
};
// The constant exists so that its initialiser registers the environment before main runs the
// tests. GoogleTest takes ownership of the object, so it must not be deleted here.
const auto* const kLibraries = ::testing::AddGlobalTestEnvironment(new Libraries);

// Follows the count of starts through 1, 2, 1 and 0, then a surplus stop at 0, then 1 and 0 again.
// What the first start set up is checked before the second start, so it cannot be the second one's
// work.
TEST(EditorLibraries, SetUpTheWidgetLibraryForTheEditorAndCountTheirStarts) {
    ASSERT_TRUE(StartEditorLibraries());
    EXPECT_TRUE(MGL::IsMGLInitialised());
    EXPECT_EQ(MGL::GetDefaultButtonMenuPlacement(), MGL::MenuPlacement::BelowButton);
    EXPECT_FALSE(MGL::TextEditControl::GetDragOutDefault());
    EXPECT_NE(MGL::GetHighlightPainter(), nullptr);
    // The program's classes by the names its forms use.
    EXPECT_NE(dynamic_cast<Stompel2Control*>(MGL::CreateControlByClassName("Stompel2Control").get()), nullptr);
    EXPECT_NE(dynamic_cast<Stompel3Control*>(MGL::CreateControlByClassName("Stompel3Control").get()), nullptr);
    EXPECT_NE(dynamic_cast<ModConnectionTargetMenu*>(MGL::CreateControlByClassName("ModConnectionTargetMenu").get()),
              nullptr);
    // The name is streamed into the check because a failure inside the loop would otherwise not
    // tell which class is missing.
    for (const char* name :
         {"List", "TavSelectorControl", "TavSelectorControlMod", "TavSwitchControl", "TavValueEdit", "TavButtonMenu",
          "LevelMeter", "PedalLevelMeter", "CompressorMeter", "HintLabel", "HintSwitch", "HintSelector",
          "MultiStepEnvelope", "ColorFillSlider", "StompelAssignmentControl", "TavSavePresetSwitch",
          "LoopMachineLevelMeter", "LiveLoopMachineLevelMeter"})
        EXPECT_NE(MGL::CreateControlByClassName(name), nullptr) << name;
    // The module's compiled resources are the widget library's: a manager without a table of its own finds them.
    MGL::ResourceManager running(nullptr);
    EXPECT_NE(running.OpenResource(RightFrame::kFormId, "FRM"), nullptr);
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(GetEditorResources(), nullptr);
    EXPECT_TRUE(GetEditorResources()->IsLoaded());

    // The count is now 2. The first stop takes it to 1 and everything keeps running; only the
    // second one, at 0, shuts the widget library down.
    ASSERT_TRUE(StartEditorLibraries());
    StopEditorLibraries();
    EXPECT_TRUE(AreEditorLibrariesRunning());
    EXPECT_TRUE(MGL::IsMGLInitialised());
    StopEditorLibraries();
    EXPECT_FALSE(AreEditorLibrariesRunning());
    EXPECT_FALSE(MGL::IsMGLInitialised());
    // The getter gives null after the last stop, so callers have to ask for the manager again
    // after a new start instead of keeping the pointer.
    EXPECT_EQ(GetEditorResources(), nullptr);
    // A stop too many changes nothing; a new start brings everything back.
    StopEditorLibraries();
    // Had the surplus stop taken the count to -1, this start would only reach 0. Making a control
    // by name shows that the classes are registered again.
    ASSERT_TRUE(StartEditorLibraries());
    EXPECT_NE(MGL::CreateControlByClassName("Stompel2Control"), nullptr);
    StopEditorLibraries();
}

TEST(EditorLibraries, TheLastStopEmptiesTheSelectorsOverlayCache) {
    // The cache is emptied by the last stop only. With a start left open by another test, the stop
    // below would not be the last and the final check would mean nothing.
    ASSERT_FALSE(AreEditorLibrariesRunning());
    ASSERT_TRUE(StartEditorLibraries());
    {
        // The model lives in an inner scope so that it is destroyed while the editor's libraries
        // still run.
        AUDIO::DatabaseRackModel model(HOST::MakeCatalogue());
        COMP::Component* amp = model.GetRack().InsertNewComponent(38000, u"", false);
        ASSERT_NE(amp, nullptr);
        ASSERT_NE(GetEditorResources(), nullptr);
        (void)TEST::OpenView(*GetEditorResources(), amp->GetMidView(), amp->GetMidFormNumber());
        // Without this check the zero at the end could also come from a cache that was never
        // filled.
        EXPECT_GT(TavSelectorControl::CountModulationOverlays(), 0u) << "the amplifier's knobs made their copies";
    }
    StopEditorLibraries();
    // The count is static and can be read while the libraries are stopped.
    EXPECT_EQ(TavSelectorControl::CountModulationOverlays(), 0u);
}

TEST(EditorLibraries, TheModKnobIsABoundKnobUntilItsViewGivesItAnAction) {
    ASSERT_TRUE(StartEditorLibraries());
    {
        // The unique_ptr owns the control; the cast pointer below only borrows it and is valid
        // until the scope ends.
        std::unique_ptr<MGL::Control> made = MGL::CreateControlByClassName("TavSelectorControlMod");
        auto* knob = dynamic_cast<TavSelectorControlMod*>(made.get());
        ASSERT_NE(knob, nullptr);
        EXPECT_NE(dynamic_cast<TavSelectorControl*>(made.get()), nullptr);
        UIA::MouseButtonEventData twice;
        twice.button = UIA::MouseButtonBit::Left;
        twice.action = UIA::ButtonAction::DoubleClick;
        int actions = 0;
        (void)knob->HandleEvent(UIA::Event::MouseButton, &twice);
        EXPECT_EQ(actions, 0);
        // With an action set, a double click is reported as handled and runs it once, so the
        // counter goes from 0 to 1. The plain press sent afterwards leaves it at 1.
        knob->SetDoubleClickAction([&] { ++actions; });
        EXPECT_TRUE(knob->HandleEvent(UIA::Event::MouseButton, &twice));
        EXPECT_EQ(actions, 1);
        twice.action = UIA::ButtonAction::Pressed;
        (void)knob->HandleEvent(UIA::Event::MouseButton, &twice);
        EXPECT_EQ(actions, 1);
    }
    {
        // The compressor's meter lights the other way round and has no clip segment.
        std::unique_ptr<MGL::Control> made = MGL::CreateControlByClassName("CompressorMeter");
        auto* meter = dynamic_cast<LevelMeter*>(made.get());
        ASSERT_NE(meter, nullptr);
        // A default meter is the yardstick, so the checks state relations and no picture numbers:
        // on and off are swapped, while segment height and direction stay the same.
        const LevelMeter plain;
        EXPECT_EQ(meter->GetOffPicture(), plain.GetOnPicture());
        EXPECT_EQ(meter->GetOnPicture(), plain.GetOffPicture());
        EXPECT_FALSE(meter->HasClipIndicator());
        EXPECT_EQ(meter->GetClipHeight(), 0);
        EXPECT_EQ(meter->GetSegmentHeight(), plain.GetSegmentHeight());
        EXPECT_EQ(meter->IsVertical(), plain.IsVertical());
    }
    {
        // The loop meters lie on their side in one colour: a full level lights every segment and never the warning.
        for (const char* name : {"LoopMachineLevelMeter", "LiveLoopMachineLevelMeter"}) {
            std::unique_ptr<MGL::Control> made = MGL::CreateControlByClassName(name);
            auto* meter = dynamic_cast<LoopMachineLevelMeter*>(made.get());
            ASSERT_NE(meter, nullptr) << name;
            EXPECT_NE(dynamic_cast<HorizontalLevelMeter*>(made.get()), nullptr) << name;
            EXPECT_FALSE(meter->IsVertical()) << name;
            EXPECT_TRUE(meter->HasClipIndicator()) << name;
            // A full level is 1.0 and both thresholds lie above it, so it reaches neither, even
            // though the meter does have a clip indicator.
            EXPECT_GT(meter->GetWarnLevel(), 1.0f) << name;
            EXPECT_GT(meter->GetClipLevel(), 1.0f) << name;
            EXPECT_EQ(meter->GetOffPicture(), LevelMeter::kNoPicture) << name;
            EXPECT_NE(meter->GetOnPicture(), LevelMeter::kNoPicture) << name;
        }
        const LiveLoopMachineLevelMeter live;
        EXPECT_EQ(live.GetSegmentWidth(), 1);
        EXPECT_NE(live.GetOnPicture(), LoopMachineLevelMeter().GetOnPicture());
    }
    StopEditorLibraries();
}

TEST(EditorLibraries, TheAboutBoxShowsTheVersionAndTheProcessor) {
    ASSERT_TRUE(StartEditorLibraries());
    MGL::ResourceManager resources(nullptr);
    // The box uses one id for both its picture map and its font map.
    ASSERT_TRUE(resources.Init(MyAbout::kMaps, MyAbout::kMaps));
    {
        // The box is set up from the resources, so its scope ends before they are released, and
        // the libraries stop last.
        MyAbout about;
        ASSERT_TRUE(about.SetUp(resources));
        MGL::Form& form = about.GetAboutForm();
        EXPECT_EQ(form.GetFrmId(), MyAbout::kFormId);
        auto* version = dynamic_cast<MGL::LabelControl*>(form.GetControl(about.GetVersionLabelId()));
        auto* processor = dynamic_cast<MGL::LabelControl*>(form.GetControl(about.GetProcessorLabelId()));
        ASSERT_NE(version, nullptr);
        ASSERT_NE(processor, nullptr);
        EXPECT_EQ(version->GetText(), u"4.0.1");
        // Only the first four characters are compared, which leaves the rest of the text free to
        // differ between machines.
        EXPECT_EQ(processor->GetText().substr(0, 4), u"IA32");
        EXPECT_NE(form.GetControl(about.GetCloseButtonId()), nullptr);
        // Drawn as the box shows it, for a person to look at.
        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(form.GetSize().width, form.GetSize().height));
        // The region covers the whole form, so no part is left out of the drawing.
        GP::Region all;
        all.SetRect({0, 0, form.GetSize().width, form.GetSize().height});
        ASSERT_TRUE(form.Draw(picture, all));
        // The mask drops the alpha byte, so opaque black, 0xFF000000, counts as nothing drawn.
        EXPECT_NE(picture.GetPixel(form.GetSize().width / 2, 4) & 0xFFFFFFu, 0u); // the plate, not nothing
        GP::MemoryStream tga;
        ASSERT_TRUE(tga.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1 << 20, 1 << 16));
        (void)picture.WriteTGA(tga);
        // The position after writing is the number of bytes written. It has to be read before the
        // seek, which sets it back to 0.
        std::vector<char> bytes(static_cast<std::size_t>(tga.GetMemoryStorage().Tell()));
        (void)tga.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        (void)tga.Read(bytes.data(), bytes.size());
        // The temporary file stream closes at the end of the statement. Its state is not checked,
        // so a picture that cannot be written does not fail the test.
        std::ofstream(TOLVAR_ABOUT_PICTURE, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    resources.Release();
    StopEditorLibraries();
}

// The window side's modulator menu, recorded.
class MenuLog final : public ::MV::TAV::TEST::QuietUserInterface {
public:
    // Keeps the address of the modulator in call order and opens nothing. The pointers are not
    // owned.
    void ShowModulatorMenu(GP::Point, COMP::Modulator& source) override { opened.push_back(&source); }
    std::vector<COMP::Modulator*> opened;
};

TEST(EditorLibraries, ATargetButtonOpensTheModulatorMenuOnPressAndDoubleClickOnly) {
    AUDIO::DatabaseRackModel model(HOST::MakeCatalogue());
    MenuLog log;
    // The database now points at a local object, which is destroyed before the model because it is
    // declared after it. The last line of the test therefore takes the pointer back.
    model.GetDatabase().GetUIDatabase()->SetUserInterface(&log);
    ModConnectionTargetMenu button;
    button.SetDatabase(&model.GetDatabase());
    // An LFO's output stands for the modulator whose targets the button lists.
    COMP::Modulator* target = nullptr;
    // Each step is checked before the next uses it. If one is missing, the target stays null and
    // the ASSERT below ends the test.
    if (COMP::Component* lfo = model.GetDatabase().GetRack()->InsertNewComponent(COMP::kLFOType.typeId, u"", false))
        if (lfo->GetAudio() != nullptr && !lfo->GetAudio()->GetModulators().empty())
            target = lfo->GetAudio()->GetModulators().front();
    ASSERT_NE(target, nullptr);
    UIA::MouseButtonEventData mouse;
    mouse.button = UIA::MouseButtonBit::Left;
    mouse.action = UIA::ButtonAction::Pressed;
    EXPECT_TRUE(button.HandleEvent(UIA::Event::MouseButton, &mouse)); // no target yet: handled, nothing opens
    EXPECT_TRUE(log.opened.empty());
    button.SetTarget(target);
    struct Case {
        std::int32_t button, action;
        bool opens;
    };
    // The button and its target stay the same for all four clicks; only the event changes.
    for (const Case c : {Case{UIA::MouseButtonBit::Left, UIA::ButtonAction::Pressed, true},
                         Case{UIA::MouseButtonBit::Left, UIA::ButtonAction::DoubleClick, true},
                         Case{UIA::MouseButtonBit::Left, UIA::ButtonAction::Released, false},
                         Case{UIA::MouseButtonBit::Right, UIA::ButtonAction::Pressed, false}}) {
        // Cleared for each case, so the size is 1 or 0 for this click alone and not a running
        // total.
        log.opened.clear();
        mouse.button = c.button;
        mouse.action = c.action;
        (void)button.HandleEvent(UIA::Event::MouseButton, &mouse);
        // An ASSERT, because the first entry is read right after it.
        ASSERT_EQ(log.opened.size(), c.opens ? 1u : 0u) << c.button << " " << c.action;
        if (c.opens) {
            EXPECT_EQ(log.opened[0], target);
        }
    }
    model.GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
}

} // namespace
} // namespace MV::TAV::GUI
