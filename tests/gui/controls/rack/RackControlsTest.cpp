// The small controls of the rack's views: the loop markers' click arbiter, the drag shadow's clipping to the shown
// forms, and the modulation handle's drag format and menu.

#include "gui/controls/rack/CombinatorDragDropConnectionSwitch.h"
#include "gui/controls/rack/DNDShadowControl.h"
#include "gui/controls/rack/DragDropConnectionSwitch.h"
#include "gui/controls/rack/LoopFocusManagerControl.h"
#include "gui/controls/rack/ModulationMeters.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Framework/Library.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/registry/ComponentsDatabase.h"
#include "tests/support/QuietUserInterface.h"
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/events/Events.h"

#include <gtest/gtest.h>

namespace MV::TAV::GUI {
namespace {

// Ties the library's lifetime to a scope. Each test declares it first, so it is destroyed last,
// after the controls and forms that live in the same test.
struct Library {
    Library() { EXPECT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild)); }
    ~Library() { MGL::ExitMGL(); }
};

// Builds a press, with the left button unless told otherwise; the events go straight to a
// control's handler, without a window.
UIA::MouseButtonEventData Press(std::int32_t x, std::int32_t y, std::int32_t button = UIA::MouseButtonBit::Left) {
    UIA::MouseButtonEventData m;
    m.x = x;
    m.y = y;
    m.button = button;
    m.action = UIA::ButtonAction::Pressed;
    return m;
}

TEST(LoopFocusManager, AClickGoesToTheNearerMarkerAndHalfwayToTheSecond) {
    const Library library;
    struct Case {
        float click;
        bool toSecond;
    };
    // Markers at 0.2 and 0.8 over a strip 100 pixels wide.
    const Case cases[] = {{0.6f, true}, {0.5f, true}, {0.3f, false}, {0.0f, false}, {0.95f, true}};
    // Form and controls are built anew for each case, so the layers left by one click cannot
    // influence the next.
    for (const Case& c : cases) {
        MGL::Form form;
        auto* first = new MGL::SelectorControl();
        auto* second = new MGL::SelectorControl();
        auto* arbiter = new COMP::LoopFocusManagerControl();
        // Both selectors cover the same rectangle, so position alone cannot tell them apart and
        // their layers have to decide.
        for (MGL::SelectorControl* s : {first, second}) {
            s->SetMinimum(0.0f);
            s->SetMaximum(1.0f);
            s->SetBounds({0, 0, 100, 20});
            form.AddControl(s);
        }
        first->SetValue(0.2f);
        second->SetValue(0.8f);
        arbiter->SetBounds({0, 0, 100, 20});
        // Starts above both selectors; the layers expected below, 4 and 3, stay under this 5.
        arbiter->SetLayer(5);
        form.AddControl(arbiter);
        arbiter->SetControls(first, second);
        // The fraction becomes a pixel on the 100-pixel strip. A click of 0.6 lands at 60, which
        // is 20 from the second marker and 40 from the first; 0.5 is 30 from both, and the tie
        // goes to the second.
        UIA::MouseButtonEventData press = Press(static_cast<std::int32_t>(c.click * 100.0f), 10);
        (void)arbiter->HandleEvent(UIA::Event::MouseButton, &press);
        MGL::SelectorControl* nearer = c.toSecond ? second : first;
        MGL::SelectorControl* other = c.toSecond ? first : second;
        // The nearer marker ends directly above the other one.
        EXPECT_EQ(nearer->GetLayer(), 4u) << c.click;
        EXPECT_EQ(other->GetLayer(), 3u) << c.click;
    }
}

TEST(ModulationLevelMeter, ShowsTheOutputLitFromTheCentre) {
    const Library library;
    COMP::Modulator output;
    ModulationLevelMeter meter;
    EXPECT_TRUE(meter.IsBipolar());
    UIA::TimerEventData tick{};
    struct Case {
        COMP::Component* owner;
        float value, shown;
    };
    // Outputs from -1 to 1 map to levels from 0 to 1 as (value + 1) / 2: 0.5 gives 0.75, -1 gives
    // 0 and silence gives 0.5. One meter serves all cases, so the drop from 0.75 to 0 within a
    // single tick also shows that no gradual fall is applied.
    for (const Case& c : {Case{nullptr, 0.5f, 0.75f}, Case{nullptr, -1.0f, 0.0f}, Case{nullptr, 0.0f, 0.5f}}) {
        output.owner = c.owner;
        output.value.store(c.value);
        meter.SetSource(&output);
        EXPECT_FALSE(meter.HandleEvent(UIA::Event::Timer, &tick)); // ticks go on to others
        EXPECT_FLOAT_EQ(meter.GetLevel(), c.shown);
    }
    // The compressor meter's questions answer from one another.
    PedalCompressorMeter compressor;
    EXPECT_EQ(compressor.GetWarnOffPicture(), 934);
    EXPECT_EQ(compressor.GetClipOnPicture(), LevelMeter::kNoPicture);
    EXPECT_EQ(compressor.GetClipWidth(), 11);
    // A plain LevelMeter holds its level to at most 1, so a clip threshold of 2 lies beyond that
    // range.
    EXPECT_FLOAT_EQ(compressor.GetClipLevel(), 2.0f);
}

TEST(DNDShadow, NeverPaintsOutsideTheShownForms) {
    const Library library;
    MGL::FormManager manager;
    MGL::Form form;
    form.SetSize({200, 100});
    form.OnLoaded();
    (void)manager.AppendForm(&form, true);
    auto* shadow = new DNDShadowControl();
    // Hangs over the form's right and bottom edges. The form is 200 x 100, so the part they share
    // is 150 to 200 across and 50 to 100 down.
    shadow->SetBounds({150, 50, 300, 150});
    form.AddControl(shadow);
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(400, 300));
    picture.FillRectangle({0, 0, 400, 300}, 0xFF000000);
    // The region covers the whole picture, so the clipping seen below has to come from the shadow
    // itself.
    GP::Region all(GP::Rect{0, 0, 400, 300});
    EXPECT_TRUE(shadow->Draw(picture, all));
    // Four probes around the shared part: inside it, right of the form, below the form, and on the
    // form but left of the shadow. The mask drops the alpha byte, leaving 0 for untouched black.
    EXPECT_NE(picture.GetPixel(160, 60) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.GetPixel(250, 60) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.GetPixel(160, 120) & 0xFFFFFF, 0u);
    EXPECT_EQ(picture.GetPixel(100, 60) & 0xFFFFFF, 0u);
    manager.RemoveForm(&form);
    // Without a host nothing is drawn.
    picture.FillRectangle({0, 0, 400, 300}, 0xFF000000);
    // The probe uses the point that was painted before; the refill above wipes the earlier result
    // so it cannot be mistaken for a new one.
    EXPECT_FALSE(shadow->Draw(picture, all));
    EXPECT_EQ(picture.GetPixel(160, 60) & 0xFFFFFF, 0u);
}

// Lets a database be set up without registering component types.
class NoTypes final : public DB::ComponentsDatabase {
public:
    void RegisterComponentTypes() override {}
};

// Keeps the address of the modulator the menu was requested for; null means no request has come.
class MenuRecorder final : public ::MV::TAV::TEST::QuietUserInterface {
public:
    void ShowModulatorMenu(GP::Point, COMP::Modulator& source) override { shownFor = &source; }
    COMP::Modulator* shownFor = nullptr;
};

TEST(DragDropConnectionSwitch, OffersItsSourceAsALinkAndOpensTheTargetMenuOnARightPress) {
    const Library library;
    DB::Database db;
    db.Setup(std::make_unique<NoTypes>());
    MenuRecorder ui;
    db.GetUIDatabase()->SetUserInterface(&ui);
    COMP::Modulator lfo;
    DragDropConnectionSwitch handle;
    handle.SetDatabase(&db);
    handle.SetSource(&lfo);

    // Its own payload over it: a link. Another payload: nothing accepted.
    struct Offer {
        // Plays the part of a drag in progress: the payload is registered, wrapped as a data
        // source and placed in the request record. The record refers to this object's own source,
        // so an Offer has to stay where it was built and alive while the record is used.
        explicit Offer(UIA::DragDropData& payload)
            : token(UIA::RegisterDragPayload(&payload)) {
            UIA::InternalClipBoardFormat format(&payload, payload.type);
            (void)source.AddFormat(format);
            record.data = UIA::DataObjectRef(&source);
            // Two effects are allowed, so answering with Link alone is the handle's own choice.
            record.allowedEffects = UIA::DropEffect::Link | UIA::DropEffect::Move;
        }
        ~Offer() { UIA::UnregisterDragPayload(token); }
        std::uint32_t token;
        UIA::BlockDataSource source;
        UIA::DragDropRequestEventData record;
    };
    Offer own(handle.GetConnectionData());
    EXPECT_TRUE(handle.HandleEvent(UIA::Event::DragOver, &own.record));
    EXPECT_EQ(own.record.effect, UIA::DropEffect::Link);
    UIA::DragDropData stranger(UIA::GetInternalFormatId("Tolvar.SomethingElse"));
    Offer other(stranger);
    (void)handle.HandleEvent(UIA::Event::DragOver, &other.record);
    // The return value is discarded above; the refusal is read from the record, which carries no
    // effect and no target.
    EXPECT_EQ(other.record.effect, 0u);
    EXPECT_EQ(other.record.acceptingTarget, nullptr);

    UIA::MouseButtonEventData right = Press(3, 3, UIA::MouseButtonBit::Right);
    EXPECT_TRUE(handle.HandleEvent(UIA::Event::MouseButton, &right));
    EXPECT_EQ(ui.shownFor, &lfo);
    // The recorder is declared after the database and so destroyed before it; the pointer is
    // cleared first so that none is left dangling.
    db.GetUIDatabase()->SetUserInterface(nullptr);
    db.Teardown();
}

TEST(CombinatorDragDropConnectionSwitch, TakesItsPressesAcceptsItsOwnFormatConnectsItsSlotAndNeverToggles) {
    const Library library;
    COMP::CombinatorDragDropConnectionSwitch handle;
    std::vector<int> keys;
    // Row 2, column 3. The callback collects the key of each connection made, which is checked at
    // the very end.
    handle.SetSlot(nullptr, 2, 3, [&](int key, COMP::ParameterBase&) { keys.push_back(key); });

    // A left press (which drags the slot, here with no window to drag in) and a right press are taken, and
    // toggle nothing; other events are not the switch's.
    UIA::MouseButtonEventData left = Press(3, 3, UIA::MouseButtonBit::Left);
    EXPECT_TRUE(handle.HandleEvent(UIA::Event::MouseButton, &left));
    UIA::MouseButtonEventData right = Press(3, 3, UIA::MouseButtonBit::Right);
    EXPECT_TRUE(handle.HandleEvent(UIA::Event::MouseButton, &right));
    EXPECT_EQ(handle.GetValue(), 0u);
    UIA::MouseEventData move{3, 3, 0};
    EXPECT_FALSE(handle.HandleEvent(UIA::Event::MouseMove, &move));

    // A drop target finds the payload's format and connects through it: the slot's key is row x 10 + column.
    struct Slot final : CombinatorDragDropConnectionData {
        // Passes the connection on to the switch, so a target connected through the payload ends
        // up in the callback above. Its component is null, and the handle still has to accept it.
        explicit Slot(COMP::CombinatorDragDropConnectionSwitch& s)
            : source(s) {}
        const COMP::Component* GetComponent() const override { return nullptr; }
        void ConnectTo(COMP::ParameterBase& target) override { source.ConnectTo(target); }
        COMP::CombinatorDragDropConnectionSwitch& source;
    } payload(handle);
    // Registered and unregistered by hand around the one DragOver that needs it.
    const std::uint32_t token = UIA::RegisterDragPayload(&payload);
    UIA::BlockDataSource source;
    UIA::InternalClipBoardFormat format(&payload, payload.type);
    (void)source.AddFormat(format);
    UIA::DragDropRequestEventData record;
    record.data = UIA::DataObjectRef(&source);
    record.allowedEffects = UIA::DropEffect::Link;
    EXPECT_TRUE(handle.HandleEvent(UIA::Event::DragOver, &record));
    EXPECT_EQ(record.effect, UIA::DropEffect::Link);
    UIA::UnregisterDragPayload(token);

    // The smallest adaptor the parameter can be built with; it is declared before the parameter
    // that receives its address, so it outlives it.
    struct Plain final : COMP::ValueAdaptor<bool> {
        float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
        bool FromNormalized(float n) const override { return n >= 0.5f; }
    } adaptor;
    COMP::BoolParameter target(u"Bypass", u"B", nullptr, nullptr, &adaptor);
    payload.ConnectTo(target);
    // 2 x 10 + 3 = 23, and exactly one entry: neither the presses nor the DragOver made a
    // connection.
    EXPECT_EQ(keys, std::vector<int>{23});
}

} // namespace
} // namespace MV::TAV::GUI
