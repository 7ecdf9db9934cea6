// What the faces of the modulators, tools and stages do beyond binding their controls: the metronome's tap and
// tempo buttons and its signature menu, a sequencer's step keys, count buttons and step marker, the input gate's
// learn button, the envelope editor working on its unit's points, the track mixer's tracks and the tuner's menu.

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "components/framework/Parameter.h"
#include "components/modulators/modifiers/AmpFollower.h"
#include "components/modulators/modifiers/LFO.h"
#include "components/modulators/modifiers/ModifierViews.h"
#include "components/modulators/modifiers/MultiStepEnvelope.h"
#include "components/modulators/modifiers/StepSequencer.h"
#include "components/modulators/stages/StageViews.h"
#include "components/modulators/tools/Metronom.h"
#include "components/modulators/tools/TrackMixer.h"
#include "components/modulators/tools/Tuner.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/bound/BoundControls.h"
#include "gui/controls/envelope/EnvelopeControls.h"
#include "gui/controls/envelope/MultiStepEnvelope.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/controls/meters/MeterControls.h"
#include "gui/controls/rack/DragDropConnectionSwitch.h"
#include "gui/controls/rack/ModConnectionTargetMenu.h"
#include "gui/controls/rack/RackControls.h"
#include "gui/controls/tuner/TunerControls.h"
#include "gui/controls/tuner/TunerStrobe.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"
#include "resources/Resources.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"
#include "tests/support/QuietUserInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace MV::TAV {
namespace {

// Shared fixture for the face tests. Its helpers drive a view from outside, with mouse events at a
// position and timer ticks, and read the result from the component's audio unit. A test therefore
// covers the path from control to parameter and back, not one control by itself.
struct ModulatorViews : TEST::ViewsRig {
    // The component's normal view, loaded and shown as the rack shows it.
    COMP::ComponentUI& MidView(COMP::Component& c) {
        // The view and its form number must come from the same component, because the number says
        // which layout is loaded into that view.
        return TEST::OpenView(resources, c.GetMidView(), c.GetMidFormNumber());
    }
    // Stands for the editor's timer. Faces pick up on it what changed in parameters or units, such
    // as enabled states and springing buttons, so a test ticks before it checks those.
    static void Tick(COMP::ComponentUI& view) { TEST::TimerTick(view); }
    // Presses the left button in the middle of a control and, unless told otherwise, releases it
    // at the same place. The view gets a position and no id, so it has to find the control itself.
    // Bounds from 10 to 30 give an x of 20.
    static void Click(COMP::ComponentUI& view, std::int32_t id, bool release = true) {
        const MGL::Control* c = view.GetControl(id);
        // This assertion leaves Click alone, not the test that called it: a missing id is reported
        // as a failure and the test body runs on.
        ASSERT_NE(c, nullptr) << "no control " << id;
        const GP::Rect b = c->GetBounds();
        UIA::MouseButtonEventData m{};
        m.x = (b.left + b.right) / 2;
        m.y = (b.top + b.bottom) / 2;
        m.button = UIA::MouseButtonBit::Left;
        m.action = UIA::ButtonAction::Pressed;
        (void)view.HandleEvent(UIA::Event::MouseButton, &m);
        if (!release) return;
        // The same event data is sent again with the action changed, so the release lands exactly
        // where the press did.
        m.action = UIA::ButtonAction::Released;
        (void)view.HandleEvent(UIA::Event::MouseButton, &m);
    }
    // Looks the parameter up in the audio unit, not in the view, and returns a reference to the
    // unit's own object. A test can hold it across clicks and ticks and read the current value
    // each time.
    static COMP::ParameterBase& Parameter(COMP::Component& c, std::u16string_view name) {
        COMP::ParameterBase* p = c.GetAudio()->FindParameterByName(name);
        EXPECT_NE(p, nullptr);
        return *p;
    }
};

// Follows the tap button through Sync on, Sync off, and two clicks with a tick between them. The
// parameter counts as on from 0.5 upwards.
TEST_F(ModulatorViews, MetronomeTapsOnlyOnItsOwnClockAndEachClickIsOneTap) {
    COMP::Component& metronome = *ComponentOf(COMP::kMetronomType.typeId);
    COMP::ComponentUI& view = MidView(metronome);
    COMP::ParameterBase& sync = Parameter(metronome, u"Sync");
    COMP::ParameterBase& tap = Parameter(metronome, u"Tap");
    const MGL::Control* button = view.GetControl(COMP::MetronomControl::kTap);
    ASSERT_NE(button, nullptr);

    sync.SetNormalized(1.0f);
    // Changing Sync does not touch the button by itself; the tick carries the new state to the
    // face.
    Tick(view);
    EXPECT_FALSE(button->IsEnabled()) << "the host's tempo rules while the metronome follows it";

    sync.SetNormalized(0.0f);
    Tick(view);
    ASSERT_TRUE(button->IsEnabled());
    Click(view, COMP::MetronomControl::kTap);
    // Has to be read before the next tick, which takes the tap back below 0.5.
    EXPECT_GE(tap.GetNormalized(), 0.5f);
    Tick(view);
    EXPECT_LT(tap.GetNormalized(), 0.5f) << "the tap button springs back, so the next click taps again";
    // This second click shows that the button itself was reset along with the parameter. A switch
    // still held down would toggle off here and leave the tap low.
    Click(view, COMP::MetronomControl::kTap);
    EXPECT_GE(tap.GetNormalized(), 0.5f);
}

// Two cases step from the middle of the range and two push against its ends, 20 and 400, where the
// value has to stay put.
TEST_F(ModulatorViews, MetronomeTempoButtonsStepByOneWithinTheRange) {
    COMP::Component& metronome = *ComponentOf(COMP::kMetronomType.typeId);
    COMP::ComponentUI& view = MidView(metronome);
    COMP::ParameterBase& tempo = Parameter(metronome, u"Tempo");
    // With Sync on, the host's tempo would rule and the buttons' effect could not be judged.
    Parameter(metronome, u"Sync").SetNormalized(0.0f);
    struct Case {
        float from;
        std::int32_t button;
        float to;
    };
    for (const Case c : {Case{120.0f, COMP::MetronomControl::kTempoUp, 121.0f},
                         Case{120.0f, COMP::MetronomControl::kTempoDown, 119.0f},
                         Case{400.0f, COMP::MetronomControl::kTempoUp, 400.0f},
                         Case{20.0f, COMP::MetronomControl::kTempoDown, 20.0f}}) {
        // Sets the tempo in its own unit, not normalized. No tick follows before the click, so the
        // step must start from the parameter's current value: 120 becomes 121 or 119.
        tempo.SetValueFloat(c.from);
        Click(view, c.button);
        // The tolerance allows for float rounding but is far smaller than a step of one, so a
        // click that did nothing still fails.
        EXPECT_NEAR(tempo.GetValueFloat(), c.to, 1e-3f) << "from " << c.from << " with button " << c.button;
    }
}

TEST_F(ModulatorViews, MetronomeSignatureMenuSelectsFromTheList) {
    COMP::Component& metronome = *ComponentOf(COMP::kMetronomType.typeId);
    COMP::ComponentUI& view = MidView(metronome);
    constexpr int kSixEight = 22;
    // Ties the bare index to its name. If the table of signatures is reordered, the test stops
    // here instead of checking the wrong signature further down.
    ASSERT_EQ(COMP::kTimeSignatures[kSixEight].name, u"6/8");
    // The menu is not opened. The view is handed the event a choice would cause, with the chosen
    // list index as the last member.
    MGL::SwitchEventData choice{0, nullptr, kSixEight};
    EXPECT_TRUE(
        view.HandleControlEvent(COMP::MetronomControl::kSignatureMenu, COMP::ViewEvent::kValueChanged, &choice));
    auto* unit = dynamic_cast<COMP::MetronomAU*>(metronome.GetAudio());
    ASSERT_NE(unit, nullptr);
    // The unit and the label are checked separately, and with no tick in between: the handler has
    // to store the index and rewrite the name at once.
    EXPECT_EQ(unit->CurrentSignatureIndex(), kSixEight);
    auto* name = dynamic_cast<MGL::LabelControl*>(view.GetControl(COMP::MetronomControl::kSignatureName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetText(), u"6/8");
}

TEST_F(ModulatorViews, SequencerStepKeysCountButtonsAndMarker) {
    COMP::Component& sequencer = *ComponentOf(61000);
    COMP::ComponentUI& view = MidView(sequencer);
    COMP::ParameterBase& step5 = Parameter(sequencer, u"Step 5");
    COMP::ParameterBase& count = Parameter(sequencer, u"Num Steps");
    // The step's initial state is not assumed. The click has to flip whatever was there, so the
    // comparison below is for inequality.
    const bool was = step5.GetNormalized() >= 0.5f;
    // The key array counts from 0 and the parameter names from 1, so index 4 belongs to "Step 5".
    Click(view, COMP::StepSequencerControl::kSteps[4]);
    EXPECT_NE(step5.GetNormalized() >= 0.5f, was) << "the fifth key is step 5";

    // The counts below build on this start: 16, then 15 after the first click and 14 after the
    // second.
    ASSERT_NEAR(count.GetValueFloat(), 16.0f, 1e-3f);
    Click(view, 24); // fewer
    // Lets the button spring back. Without that, the second click would meet a switch that is
    // still on and could not count as a fresh press.
    Tick(view);
    EXPECT_NEAR(count.GetValueFloat(), 15.0f, 1e-3f);
    auto* fewer = dynamic_cast<MGL::SwitchControl*>(view.GetControl(24));
    ASSERT_NE(fewer, nullptr);
    EXPECT_EQ(fewer->GetValue(), 0u) << "the count buttons spring back";
    Click(view, 24);
    EXPECT_NEAR(count.GetValueFloat(), 14.0f, 1e-3f) << "each click steps once";

    // A sequencer that has not played yet stands on its first step.
    const GP::Rect first = view.GetControl(COMP::StepSequencerControl::kSteps[0])->GetBounds();
    const GP::Rect marker = view.GetControl(COMP::StepSequencerControl::kMidIndicator)->GetBounds();
    EXPECT_EQ(marker.left, first.left);
    // The marker hangs under its key: it shares the key's left edge and starts the fixed gap below
    // the key's bottom edge.
    EXPECT_EQ(marker.top, first.bottom + COMP::StepSequencerControl::kIndicatorGap);
}

// The window side's modulator menu, recorded.
class ModulatorMenuLog final : public TEST::QuietUserInterface {
public:
    // Notes the call instead of opening a menu. Repeated calls are kept, so opening twice by
    // mistake shows as a size of 2. The pointers are borrowed from the components.
    void ShowModulatorMenu(GP::Point, COMP::Modulator& source) override { opened.push_back(&source); }
    std::vector<COMP::Modulator*> opened;
};

// Runs the same checks over several faces: the target list and the drag handle must both point at
// the modifier's first output, and a click on the list must ask for the menu of that same output.
TEST_F(ModulatorViews, EveryModifierFaceOpensItsOutputsTargetMenuFromItsTargetList) {
    ModulatorMenuLog ui;
    DB::UIDatabase& windows = *model->GetDatabase().GetUIDatabase();
    // Kept so that the last line can put it back, since the recording interface lives on this
    // test's stack and must not stay registered after it.
    GUI::UIDatabaseBase* const before = windows.GetUserInterface();
    windows.SetUserInterface(&ui);
    struct Face {
        int type;
        COMP::ViewMode mode;
        std::int32_t targets;
    };
    // The LFO and the envelope have list ids of their own, while the others share one. The step
    // sequencer appears twice because its Mid and Big views are separate faces.
    for (const Face f :
         {Face{COMP::kLFOType.typeId, COMP::ViewMode::Mid, COMP::LFOControl::kTargets},
          Face{COMP::kMultiStepEnvelopeType.typeId, COMP::ViewMode::Mid, COMP::EnvelopeControl::kTargets},
          Face{COMP::kStepSequencerType.typeId, COMP::ViewMode::Mid, COMP::ModulationControl::kTargets},
          Face{COMP::kStepSequencerType.typeId, COMP::ViewMode::Big, COMP::ModulationControl::kTargets},
          Face{COMP::kStepSequencer2Type.typeId, COMP::ViewMode::Mid, COMP::ModulationControl::kTargets},
          Face{COMP::kAmpFollowerType.typeId, COMP::ViewMode::Mid, COMP::ModulationControl::kTargets}}) {
        COMP::Component& modifier = *ComponentOf(f.type);
        int form = 0;
        // ViewOf also fills in the form number, so it has to run before Open uses that number.
        COMP::ComponentUI* const face = TEST::ViewOf(modifier, f.mode, form);
        COMP::ComponentUI& view = Open(face, form);
        // Calling front() on an empty list is undefined, so the test stops here if the modifier
        // has no output.
        ASSERT_FALSE(modifier.GetAudio()->GetModulators().empty());
        COMP::Modulator* const output = modifier.GetAudio()->GetModulators().front();
        const auto* list = dynamic_cast<const GUI::ModConnectionTargetMenu*>(view.GetControl(f.targets));
        ASSERT_NE(list, nullptr) << "form " << form << " has no target list " << f.targets;
        // Compares addresses: the list must refer to the very modulator object the unit owns, not
        // to one that merely looks the same.
        EXPECT_EQ(list->GetTarget(), output) << "form " << form;
        EXPECT_EQ(list->GetDatabase(), &model->GetDatabase()) << "form " << form;
        const auto* handle =
            dynamic_cast<const GUI::DragDropConnectionSwitch*>(view.GetControl(COMP::ModulationControl::kSource));
        ASSERT_NE(handle, nullptr) << "form " << form << " keeps its handle";
        EXPECT_EQ(handle->GetSource(), output) << "form " << form;

        // One log serves all the faces, so it is emptied before each click to make the count of 1
        // belong to this face.
        ui.opened.clear();
        Click(view, f.targets); // press and release: the press opens the menu, the release adds nothing
        // Must be an assertion that stops the test, because the next line reads the first entry.
        ASSERT_EQ(ui.opened.size(), 1u) << "form " << form;
        EXPECT_EQ(ui.opened[0], output) << "form " << form;
    }
    windows.SetUserInterface(before);
}

// Choosing one of the four lengths must turn the other three off, and clicking the chosen one
// again must not turn it off.
TEST_F(ModulatorViews, SequencerNoteLengthsAreOneRadioGroup) {
    COMP::Component& sequencer = *ComponentOf(61000);
    COMP::ComponentUI& view = MidView(sequencer);
    const std::int32_t* ids = COMP::StepSequencerControl::kNoteLengths;
    Click(view, ids[2]); // sixteenths
    Tick(view);
    for (int i = 0; i < 4; ++i) {
        auto* sw = dynamic_cast<MGL::SwitchControl*>(view.GetControl(ids[i]));
        ASSERT_NE(sw, nullptr);
        // Exactly one switch may be on: for i = 2 the value is 1, for 0, 1 and 3 it is 0.
        EXPECT_EQ(sw->GetValue(), i == 2 ? 1u : 0u) << "switch " << ids[i];
    }
    // A plain toggle would go off on this second click and leave no length chosen; a radio switch
    // stays on.
    Click(view, ids[2]);
    Tick(view);
    EXPECT_GE(Parameter(sequencer, u"16th").GetNormalized(), 0.5f) << "the chosen length stays chosen";
}

// Checks the knob before and after the learn button is clicked, so that its being disabled can be
// put down to learning.
TEST_F(ModulatorViews, InputGateLearnRestsTheThresholdKnobWhileItLearns) {
    COMP::Component& input = *ComponentOf(2000);
    COMP::ComponentUI& view = MidView(input);
    const MGL::Control* threshold = view.GetControl(COMP::StageControl::kThreshold);
    ASSERT_NE(threshold, nullptr);
    // Brings the face in line with the parameters first; the assertion after it fixes the starting
    // state as enabled.
    Tick(view);
    ASSERT_TRUE(threshold->IsEnabled());
    Click(view, COMP::StageControl::kLearn);
    // The click sets the parameter, and the tick then takes the knob out of use.
    Tick(view);
    EXPECT_GE(Parameter(input, u"Learn").GetNormalized(), 0.5f) << "the gate learns";
    EXPECT_FALSE(threshold->IsEnabled()) << "the learned threshold is the gate's to set";
}

// Goes through selecting a point, editing it, the limits of both fields, and the zoom and mode
// settings. The steps build on each other: the level edits rely on the point selected before them.
TEST_F(ModulatorViews, EnvelopeEditorWorksOnItsUnitsPoints) {
    COMP::Component& envelope = *ComponentOf(COMP::kMultiStepEnvelopeType.typeId);
    COMP::ComponentUI& view = MidView(envelope);
    auto* unit = dynamic_cast<COMP::MultiStepEnvelopeAU*>(envelope.GetAudio());
    auto* editor = dynamic_cast<GUI::MultiStepEnvelope*>(view.GetControl(COMP::EnvelopeControl::kEditor));
    ASSERT_NE(unit, nullptr);
    ASSERT_NE(editor, nullptr);
    // The same address means that the editor works directly on the unit's envelope, so there is no
    // second copy to keep in step.
    EXPECT_EQ(editor->GetEnvelope(), &unit->Envelope());
    // The time ruler has its font: the plot leaves the font's height below it for the labels.
    EXPECT_LT(editor->GetPlotRect().bottom, editor->GetBounds().bottom - 7 - 5);
    // The index checks below need exactly three points: the second is index 1 and the last is
    // index 2.
    ASSERT_EQ(unit->BreakPoints().size(), 3u);

    // Hands the view a number as an edited field would, wrapped as a double. It goes straight to
    // the handler, past the field control itself.
    const auto send = [&view](std::int32_t id, double v) {
        MGL::ValueEditEventData change{};
        change.value = MGL::Value::MakeDouble(v);
        EXPECT_TRUE(view.HandleControlEvent(id, COMP::ViewEvent::kValueChanged, &change));
    };
    // The field counts points from 1 and the editor from 0, so 2 selects index 1.
    send(COMP::EnvelopeControl::kPoint, 2);
    EXPECT_EQ(editor->GetSelectedIndex(), 1);
    auto* time = dynamic_cast<MGL::ValueEditControl*>(view.GetControl(COMP::EnvelopeControl::kTime));
    ASSERT_NE(time, nullptr);
    EXPECT_NEAR(time->GetValue().GetAsDouble(), 500.0, 1e-3) << "the fields show the selected point";

    send(COMP::EnvelopeControl::kLevel, 0.25);
    // The level goes to the selected point, still index 1, and is read back from the unit, not
    // from the editor.
    EXPECT_NEAR(unit->BreakPoints()[1].level, 0.25f, 1e-6f);
    // An excessive value is limited, not refused: 3.0 is stored as 1.0 and does not leave the
    // earlier 0.25 in place.
    send(COMP::EnvelopeControl::kLevel, 3.0);
    EXPECT_NEAR(unit->BreakPoints()[1].level, 1.0f, 1e-6f) << "a level stays within -1 .. 1";
    // With three points, 99 is brought down to 3, which is index 2.
    send(COMP::EnvelopeControl::kPoint, 99);
    EXPECT_EQ(editor->GetSelectedIndex(), 2) << "a point number past the end selects the last point";

    // The zoom and the edit mode are kept with the sound: each marks it changed.
    DB::SoundDatabase& sound = *model->GetDatabase().GetSoundDatabase();
    const float scale = editor->GetScale();
    // Cleared right before the click, so that a set flag afterwards can come from the zoom alone.
    // The same is done again for the edit mode.
    sound.ClearModified();
    Click(view, COMP::EnvelopeControl::kZoomOut);
    // The tolerance grows with the scale, which makes it a relative error of one in ten thousand
    // at any zoom.
    EXPECT_NEAR(editor->GetScale(), scale * COMP::EnvelopeControl::kZoomOutFactor, scale * 1e-4f);
    EXPECT_TRUE(sound.IsModified());
    sound.ClearModified();
    const bool slide = editor->IsSlideMode();
    // Works because the value sent differs from the mode the editor starts in; sending the current
    // mode would flip nothing.
    send(COMP::EnvelopeControl::kEditMode, 0);
    EXPECT_NE(editor->IsSlideMode(), slide);
    EXPECT_TRUE(sound.IsModified());
}

TEST_F(ModulatorViews, TrackMixerChoosesTracksAndSetsTheirVolumes) {
    auto* mixer = dynamic_cast<COMP::TrackMixer*>(ComponentOf(COMP::kTrackMixerType.typeId));
    ASSERT_NE(mixer, nullptr);
    COMP::ComponentUI& view = MidView(*mixer);
    // Track numbers count from 0 here, in the selection, the tabs and the volumes alike, so index
    // 2 gives selected track 2.
    Click(view, COMP::TrackMixerControl::kSelect[2]);
    EXPECT_EQ(mixer->GetSelectedTrack(), 2);
    for (int i = 0; i < COMP::TrackMixer::kTracks; ++i) {
        auto* tab = dynamic_cast<MGL::SwitchControl*>(view.GetControl(COMP::TrackMixerControl::kTabs[i]));
        ASSERT_NE(tab, nullptr);
        // No tick runs before this, so the click itself has to light the new tab and put the old
        // one out.
        EXPECT_EQ(tab->GetValue(), i == 2 ? 1u : 0u) << "exactly the chosen track's tab is lit";
    }
    // Uses track 1 while track 2 is selected, which shows that a volume knob acts on its own track
    // and not on the chosen one.
    auto* knob = dynamic_cast<MGL::SelectorControl*>(view.GetControl(COMP::TrackMixerControl::kVolumes[1]));
    ASSERT_NE(knob, nullptr);
    EXPECT_NEAR(knob->GetValue(), 1.0f, 1e-4f) << "a new track plays at unity";
    knob->SetValue(0.5f);
    // The event carries no data, so the handler has to read the new volume from the knob, which is
    // why the knob is set first.
    EXPECT_TRUE(view.HandleControlEvent(COMP::TrackMixerControl::kVolumes[1], COMP::ViewEvent::kValueChanged, nullptr));
    EXPECT_NEAR(mixer->GetTrackGain(1), 0.5f, 1e-4f);
}

TEST_F(ModulatorViews, TunerPitchButtonsStepTheReferenceToneUndoablyWithinItsRange) {
    auto* tuner = dynamic_cast<COMP::TunerComponent*>(ComponentOf(COMP::kTunerType.typeId));
    ASSERT_NE(tuner, nullptr);
    COMP::ComponentUI& view = TEST::OpenView(resources, tuner->GetBigView(), tuner->GetBigFormNumber());
    COMP::ParameterBase& pitch = Parameter(*tuner, u"Tone Pitch");
    // Sends the button's change event straight to the view, without a mouse position or any event
    // data.
    const auto press = [&view](std::int32_t id) {
        EXPECT_TRUE(view.HandleControlEvent(id, COMP::ViewEvent::kValueChanged, nullptr));
    };
    pitch.SetValueFloat(100.0f);
    PM::UndoBuffer& undo = *model->GetDatabase().GetUndoBuffer();
    // Emptied after the starting pitch is set, so that the undo below can concern nothing but the
    // presses.
    undo.Reset();
    press(COMP::TunerControl::kPitchUp);
    press(COMP::TunerControl::kPitchUp);
    EXPECT_EQ(pitch.GetValueFloat(), 102.0f);
    // The presses are one edit of the parameter, as a knob's turn is.
    ASSERT_TRUE(undo.Undo());
    // Two separate edits would have brought back 101 here. Returning to 100 shows that both
    // presses were merged into one undo step.
    EXPECT_EQ(pitch.GetValueFloat(), 100.0f);
    // 127 is the upper end of the range, so one more press must leave it there, neither reaching
    // 128 nor wrapping round.
    pitch.SetValueFloat(127.0f);
    press(COMP::TunerControl::kPitchUp);
    EXPECT_EQ(pitch.GetValueFloat(), 127.0f) << "the pitch stops at its top";
}

TEST_F(ModulatorViews, TunerMenuKeepsTheTuningMode) {
    auto* tuner = dynamic_cast<COMP::TunerComponent*>(ComponentOf(COMP::kTunerType.typeId));
    ASSERT_NE(tuner, nullptr);
    COMP::ComponentUI& view = MidView(*tuner);
    constexpr int kDadgad = 7;
    // The menu index is the tuning mode itself: 7 goes in, and both the component and the strobe
    // must report 7.
    MGL::SwitchEventData choice{0, nullptr, kDadgad};
    EXPECT_TRUE(view.HandleControlEvent(COMP::TunerControl::kMidMode, COMP::ViewEvent::kValueChanged, &choice));
    EXPECT_EQ(tuner->GetMode(), kDadgad);
    auto* strobe = dynamic_cast<GUI::TunerStrobe*>(view.GetControl(COMP::TunerControl::kMidStrobe));
    ASSERT_NE(strobe, nullptr);
    // Read before any tick, so the menu's handler has to pass the mode on to the strobe itself.
    EXPECT_EQ(strobe->GetTuningMode(), kDadgad);
    // A mode set elsewhere (a loaded sound) reaches menu and display on the next tick.
    tuner->SetMode(1);
    // SetMode changes the component without telling the face; the tick is what compares the two
    // and moves the strobe to mode 1.
    Tick(view);
    EXPECT_EQ(strobe->GetTuningMode(), 1);
}

// Switches the sound between a local and a global metronome under an open live view, and checks
// the label, the tap button and Sync after a tick in each state.
TEST_F(ModulatorViews, MetronomeLiveFaceNamesItsTimeBaseAndNeverFollowsTheHostWhileGlobal) {
    COMP::Component& metronome = *ComponentOf(COMP::kMetronomType.typeId);
    COMP::ComponentUI* view = metronome.GetLiveView();
    ASSERT_NE(view, nullptr);
    // The live view is set up by hand: it is given its resources before the load that reads the
    // form from them, and is shown last.
    view->SetResourceManager(&resources);
    ASSERT_TRUE(view->LoadFromResource(metronome.GetLiveFormNumber()));
    view->SetShown(true);
    DB::SoundDatabase* sound = model->GetRack().GetDatabase()->GetSoundDatabase();
    ASSERT_NE(sound, nullptr);
    COMP::ParameterBase& sync = Parameter(metronome, u"Sync");
    auto* mode = dynamic_cast<MGL::LabelControl*>(view->GetControl(COMP::MetronomControl::kLiveMode));
    ASSERT_NE(mode, nullptr);

    // Sets the flag explicitly, so the first half does not depend on how the sound starts out.
    sound->SetGlobalMetronome(false);
    sync.SetNormalized(1.0f);
    Tick(*view);
    EXPECT_EQ(mode->GetText(), u"Sync");
    EXPECT_FALSE(view->GetControl(COMP::MetronomControl::kTap)->IsEnabled());

    sound->SetGlobalMetronome(true);
    Tick(*view);
    // Sync was left at 1 above and the test does not change it. The tick itself has to switch the
    // parameter off once the metronome is global.
    EXPECT_LT(sync.GetNormalized(), 0.5f) << "a global clock keeps its own time";
    EXPECT_EQ(mode->GetText(), u"Free");
    EXPECT_TRUE(view->GetControl(COMP::MetronomControl::kTap)->IsEnabled());
    // Puts the sound's flag back to the value the test began with.
    sound->SetGlobalMetronome(false);
}

// Checks where a beat falls within its bar, as a fraction that starts at 0. An even bar gives
// (beat - 1) / beats, so beat 4 of 8 is 3/8 = 0.375. A beat past the end counts as the last one: 9
// of 8 gives 7/8 = 0.875. A bar of one beat uses the four-beat spacing, so 2 of 1 lands on 0.238,
// like 2 of 4.
TEST(MetronomeBeatPosition, BarsOfTwoThreeAndFourHaveTheirOwnSpacingOthersAreEven) {
    struct Case {
        int beat, beats;
        float position;
    };
    for (const Case c : {Case{1, 4, 0.0f}, Case{2, 4, 0.238f}, Case{4, 4, 0.818f}, Case{3, 3, 0.727f},
                         Case{2, 2, 0.545f}, Case{2, 1, 0.238f}, Case{4, 8, 0.375f}, Case{9, 8, 0.875f}})
        EXPECT_NEAR(COMP::BeatPosition(c.beat, c.beats), c.position, 1e-6f) << c.beat << " of " << c.beats;
}

// Neither sound nor a tick reaches the view here, so the three lamps must already be hidden when
// loading is done.
TEST_F(ModulatorViews, TunerLiveFaceHidesItsLampsUntilANoteIsHeard) {
    auto* tuner = dynamic_cast<COMP::TunerComponent*>(ComponentOf(COMP::kTunerType.typeId));
    ASSERT_NE(tuner, nullptr);
    COMP::ComponentUI* view = tuner->GetLiveView();
    ASSERT_NE(view, nullptr);
    view->SetResourceManager(&resources);
    ASSERT_TRUE(view->LoadFromResource(tuner->GetLiveFormNumber()));
    auto* strobe = dynamic_cast<GUI::TunerStrobe*>(view->GetControl(COMP::TunerControl::kMidStrobe));
    ASSERT_NE(strobe, nullptr);
    // The live face shares the strobe's id with the Mid face but needs its own marker width, which
    // has to be set during loading.
    EXPECT_EQ(strobe->GetMarkerHalfWidth(), COMP::TunerControl::kLiveMarkerHalf);
    for (std::int32_t id : {COMP::TunerControl::kLiveFlat, COMP::TunerControl::kLiveInTune, COMP::TunerControl::kSharp})
        EXPECT_FALSE(view->GetControl(id)->IsVisible()) << "lamp " << id;
}

} // namespace
} // namespace MV::TAV
