// Editing in the rack view: keys and the context menu on the selection, drops that insert, replace and reorder,
// the drag of a rack component that nothing takes, and the rule of one loop station. Every edit is one undo step.

#include "RackTestSupport.h"

#include "components/framework/ComponentAudioBase.h"
#include "components/framework/ContainerComponent.h"
#include "components/framework/ui/CapsulePoller.h"
#include "components/framework/ui/DragPayloads.h"
#include "components/modulators/tools/Container.h"
#include "gui/controls/rack/CombinatorDragDropConnectionSwitch.h"
#include "gui/editor/app/ClassRegistration.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Forms/FormManager.h"
#include "rack/databases/RealTimeControlDB.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

namespace MV::TAV::GUI::TEST {
namespace {

// Drives the rack view through its keys, mouse handlers, menu entries and drag events, then reads
// the result from the document as a list of type names in rack order. Each test starts with Demon,
// Zaduzuzi and Cat. A drop goes through a drag-over first, because the target found there decides
// whether the drop is delivered at all. Edits change the document, while the points used for
// clicks and drops come from the frames, so the frames are rebuilt after an edit before the next
// point is taken. Undo is mostly called once per edit, which shows that the edit was recorded as
// one step.
constexpr int kDemon = 44000, kZaduzuzi = 15000, kCat = 42000, kLoopStation = 53000, kContainer = 90000, kLfo = 59000;
constexpr std::uint32_t kCtrl = UIA::Modifier::Ctrl;

struct Editing : RackFixture {
    void SetUp() override {
        RackFixture::SetUp();
        demon = Add(kDemon);
        zaduzuzi = Add(kZaduzuzi);
        cat = Add(kCat);
        ASSERT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
    }
    // Rebuilds after undoing, so that frames and the points taken from them match the restored
    // list. An empty history is a failure here, not a silent no-op.
    void Undo() {
        ASSERT_TRUE(undo().CanUndo());
        (void)undo().Undo();
        Rebuild();
    }
    // A drag over the point and the drop there, as the drag loop delivers them.
    bool DropAt(UIA::DragDropData& payload, GP::Point p) {
        OfferedDrag drag(payload);
        (void)rack().OnDragOver(drag.At(p.x, p.y));
        // Either sign counts as acceptance: an effect on the request or a target mode in the rack.
        // With neither, the drop is not delivered and the result is false, so a test can tell a
        // refusal from a move.
        const bool accepted = drag.At(p.x, p.y).effect != 0 || rack().GetDropTarget().mode != DropMode::Nothing;
        if (!accepted) return false;
        const bool dropped = rack().OnDrop(drag.At(p.x, p.y));
        // Rebuilt before returning, because callers work out the next drop point from the frames
        // straight away.
        Rebuild();
        return dropped;
    }
    // Removing a component and undoing it puts the same object back, so these pointers still name
    // the right components after an Undo; a later test looks up the frame of zaduzuzi that way.
    COMP::Component* demon = nullptr;
    COMP::Component* zaduzuzi = nullptr;
    COMP::Component* cat = nullptr;
};

TEST_F(Editing, KeysDeleteCopyPasteAndCutTheSelection) {
    // The second argument decides between replacing the selection (false) and adding to it (true),
    // which is how two components end up selected here.
    document().SelectComponent(*demon, false);
    document().SelectComponent(*cat, true);
    EXPECT_EQ(document().GetSelectedCount(), 2);

    EXPECT_TRUE(rack().HandleKey(UIA::Key::Delete, 0));
    Rebuild();
    EXPECT_EQ(UserTypes(), std::vector<std::u16string>{u"Zaduzuzi"});
    // One Undo must return both deleted components, each to its old place at either side of
    // Zaduzuzi.
    Undo();
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));

    document().SelectComponent(*zaduzuzi, false);
    EXPECT_TRUE(rack().HandleKey('C', kCtrl));
    // The paste lands directly behind the selected component, not at the end of the rack, so the
    // two Zaduzuzi stand side by side before Cat.
    EXPECT_TRUE(rack().HandleKey('V', kCtrl));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Zaduzuzi", u"Cat"}));
    // The pasted copy is selected now; Ctrl+X takes it out again.
    EXPECT_TRUE(rack().HandleKey('X', kCtrl));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
    document().SelectComponent(*cat, false);
    EXPECT_TRUE(rack().HandleKey(UIA::Key::Backspace, 0));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi"}));
    // Other keys are not the rack's; C without Ctrl neither.
    EXPECT_FALSE(rack().HandleKey('C', 0));
    // False reports that the key was not taken. Neither of these two calls may touch the list.
    EXPECT_FALSE(rack().HandleKey(UIA::Key::Enter, 0));
}

TEST_F(Editing, ClicksOnTheFacesSelectAndCtrlClicksAddToTheSelection) {
    // The clicks go through a form manager, not straight to the rack, so they find the control
    // under the pointer the way real ones do. The fixture owns the rack, so the form is taken out
    // again before this local manager goes.
    MGL::FormManager manager;
    (void)manager.AppendForm(&rack(), true);
    auto click = [&](COMP::Component* c, std::uint32_t modifiers) {
        // Scrolled into view first, because the point is taken from where the face stands at that
        // moment.
        rack().ScrollToComponent(c, false);
        const GP::Point p = Middle(c);
        UIA::MouseButtonEventData m;
        m.x = p.x + 200;
        m.y = p.y;
        m.modifiers = modifiers;
        m.button = UIA::MouseButtonBit::Left;
        // A click is both halves. The same event data is sent twice with only the action changed,
        // so press and release share position and modifiers.
        for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            m.action = action;
            (void)manager.ProcessEvent(UIA::Event::MouseButton, &m);
        }
        ui.AfterEvent(UIA::Event::MouseButton, &m);
    };
    click(zaduzuzi, 0);
    EXPECT_TRUE(document().IsSelected(*zaduzuzi));
    click(cat, kCtrl);
    EXPECT_TRUE(document().IsSelected(*zaduzuzi));
    EXPECT_TRUE(document().IsSelected(*cat));
    // A plain click on a component that is already selected still drops the others: two were
    // selected, one is left.
    click(zaduzuzi, 0);
    EXPECT_EQ(document().GetSelectedCount(), 1);
    EXPECT_TRUE(document().IsSelected(*zaduzuzi));
    manager.RemoveForm(&rack());
}

TEST_F(Editing, TheSelectionLampFollowsTheDocumentAtTheNextRepaint) {
    document().SelectComponent(*zaduzuzi, false);
    rack().ScrollToComponent(zaduzuzi, false);
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(kViewWidth, kViewHeight));
    // The region covers the whole view, so no frame on the screen is left out of the drawing for
    // being outside the area to repaint.
    GP::Region all(GP::Rect{0, 0, kViewWidth, kViewHeight});
    (void)rack().Draw(picture, all);
    auto lamp = [&](COMP::Component* c) {
        // As a value no lamp has, 99 makes a frame without the switch fail both the check for 1
        // and the check for 0.
        auto* sw = dynamic_cast<MGL::SwitchControl*>(FrameOf(c)->GetFrame()->GetControl(RackFrame::kSelectionId));
        return sw != nullptr ? sw->GetValue() : 99u;
    };
    EXPECT_EQ(lamp(zaduzuzi), 1u);
    EXPECT_EQ(lamp(demon), 0u);
    // The selected view is outlined in the accent once the frame has been drawn again in full.
    (void)rack().Draw(picture, all);
    auto outlined = [&](COMP::Component* c) {
        GP::Rect b = FrameOf(c)->GetFrame()->GetViewControl()->GetBounds();
        // The view's bounds are relative to its frame, and the frame's to the rack's content, so
        // both offsets and the scroll are added. A view 20 down in a frame at 300, with the rack
        // scrolled by -100, starts at 220 in the picture.
        b.Offset(FrameOf(c)->GetBounds().left, FrameOf(c)->GetBounds().top + rack().GetScrollY());
        if (b.top < 0 || b.top >= kViewHeight) return false;
        // Samples one pixel on the view's top edge, away from the corner. The mask leaves the top
        // byte out, so only the colour itself is compared.
        return (picture.GetPixel(b.left + 40, b.top + 1) & 0xFFFFFF) == (RackFrame::kSelectionColour & 0xFFFFFF);
    };
    EXPECT_TRUE(outlined(zaduzuzi));
    EXPECT_FALSE(outlined(cat));
    // A click on the rack's empty area clears the selection.
    EXPECT_TRUE(rack().OnLeftRelease({10, kViewHeight - 5}, 0));
    EXPECT_EQ(document().GetSelectedCount(), 0);
}

TEST_F(Editing, TheContextMenuOffersWhatTheStateAllowsAndItsEntriesUndoAsOneStep) {
    // Id and text must both match, because kUndo is looked up under two texts, "Undo" and "Enable
    // Automation". An entry that is not there is reported as a failure, so it cannot pass for a
    // disabled one.
    auto enabled = [&](std::int32_t id, const char16_t* text) {
        for (const RackMenuEntry& e : rack().GetContextMenuEntries())
            if (e.id == id && e.text == text) return e.enabled;
        ADD_FAILURE() << "no entry " << id;
        return false;
    };
    // Nothing is selected and nothing has been undone yet, so the entries that need a selection or
    // a redo step are off. Paste is on although this test has copied nothing.
    EXPECT_FALSE(enabled(Rack::kCut, u"Cut"));
    EXPECT_FALSE(enabled(Rack::kCopy, u"Copy"));
    EXPECT_TRUE(enabled(Rack::kPaste, u"Paste"));
    EXPECT_FALSE(enabled(Rack::kDeleteSelected, u"Delete Selected"));
    EXPECT_FALSE(enabled(Rack::kRedo, u"Redo"));
    EXPECT_FALSE(enabled(Rack::kUndo, u"Enable Automation"));
    EXPECT_EQ(rack().GetContextMenuEntries().size(), 11u);

    document().SelectComponent(*demon, false);
    EXPECT_TRUE(enabled(Rack::kDeleteSelected, u"Delete Selected"));
    EXPECT_TRUE(rack().ExecuteMenuEntry(Rack::kDeleteSelected));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Zaduzuzi", u"Cat"}));
    EXPECT_TRUE(enabled(Rack::kUndo, u"Undo"));
    EXPECT_TRUE(rack().ExecuteMenuEntry(Rack::kUndo));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
    // Redo becomes available only through the undo just made, and running it removes Demon again.
    EXPECT_TRUE(enabled(Rack::kRedo, u"Redo"));
    EXPECT_TRUE(rack().ExecuteMenuEntry(Rack::kRedo));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Zaduzuzi", u"Cat"}));
    // Copy and Cut are shown disabled and do nothing from the menu.
    document().SelectComponent(*cat, false);
    // True says that the entry was handled, not that something changed: Cat is selected and still
    // stays in the rack.
    EXPECT_TRUE(rack().ExecuteMenuEntry(Rack::kCut));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Zaduzuzi", u"Cat"}));
}

TEST_F(Editing, ARightClickOnTheEmptyAreaOpensTheMenuAndItsEntriesAct) {
    document().SelectComponent(*cat, false);
    // The rack's empty area: below the last frame, in a rack shorter than its view.
    for (COMP::Component* c = document().GetFirst(); c != nullptr; c = c->next) {
        // Makes the rack short: the visible fixed components except the metronome are hidden and
        // the user's are put in their small view. Without this the frames could fill the view and
        // leave no empty area to click.
        if (c->IsFixed() && c->IsVisible() && c != document().GetMetronome()) c->SetVisible(false);
        if (!c->IsFixed()) c->SetViewMode(COMP::ViewMode::Small);
    }
    Rebuild();
    // The click goes 10 above the bottom of the view, so content that ends more than 20 above it
    // cannot lie under the pointer.
    ASSERT_LT(rack().GetContentHeight(), kViewHeight - 20);
    UIA::MouseButtonEventData m;
    m.x = 100;
    m.y = kViewHeight - 10;
    m.button = UIA::MouseButtonBit::Right;
    m.action = UIA::ButtonAction::Pressed;
    EXPECT_TRUE(rack().HandleEvent(UIA::Event::MouseButton, &m));
    // The release follows the press at the same point, with the same event data. The menu is
    // looked at only after both.
    m.action = UIA::ButtonAction::Released;
    EXPECT_TRUE(rack().HandleEvent(UIA::Event::MouseButton, &m));
    EXPECT_EQ(ui.menuOwner, &rack());
    // The separator takes an index of its own, which matters for the activations below: 0 is Cut,
    // 3 the separator, 4 "Delete Selected" and 6 "Undo".
    ASSERT_EQ(ui.popup.GetEntryCount({}), 11);
    EXPECT_EQ(ui.popup.GetEntry({0})->text, u"Cut");
    EXPECT_FALSE(ui.popup.GetEntry({0})->enabled);
    EXPECT_EQ(ui.popup.GetEntryKind({3}), static_cast<std::int32_t>(MGL::DETAIL::MenuEntryKind::Separator));
    EXPECT_TRUE(ui.popup.GetEntry({4})->enabled);
    // "Delete Selected", then "Undo" from a menu opened again.
    ui.popup.ActivateEntry({4});
    Rebuild();
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi"}));
    // The menu is opened anew, since its entries must reflect the deletion that can now be undone.
    EXPECT_TRUE(rack().OnRightRelease({100, 300}, 0));
    ui.popup.ActivateEntry({6});
    Rebuild();
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
    // The closed menu no longer reaches the rack, and a rack that goes leaves the popup without a listener.
    EXPECT_TRUE(rack().OnRightRelease({100, 300}, 0));
    // The rack goes while its menu is still open. Entry 4 is the deleting one, so if the popup
    // still reached the rack, the list or the memory behind it would suffer.
    CloseRack();
    ui.popup.ActivateEntry({4});
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
    // Gives the fixture an open rack again before the test ends.
    OpenRack();
}

TEST_F(Editing, TheMenuOfAScrolledRackOpensAtThePointer) {
    // Four more components make the content taller than the view. Otherwise the scroll offset
    // could stay 0 and the test would prove nothing.
    for (int i = 0; i < 4; ++i)
        (void)Add(kDemon);
    rack().ScrollToComponent(FrameOf(cat) != nullptr ? cat : demon, false);
    ASSERT_LT(rack().GetScrollY(), 0);
    EXPECT_TRUE(rack().OnRightRelease({100, 300}, 0));
    // The pointer is already in view coordinates, so the scroll offset must not enter. With an
    // offset of -200, adding it would open the menu at 100 instead of 300.
    EXPECT_EQ(ui.menuAt, (GP::Point{100, 300}));
}

TEST_F(Editing, DragsReorderAndOneUndoPutsTheRackBack) {
    // One payload serves both drops, because a move keeps the object and changes only its place:
    // Demon goes behind Cat, then back in front of Zaduzuzi.
    DragDropComponent payload;
    payload.kind = ComponentDragKind::Rack;
    payload.component = demon;
    // The lower half of a frame: after its component.
    ASSERT_TRUE(DropAt(payload, Lower(cat)));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Zaduzuzi", u"Cat", u"Demon"}));
    // The upper half: before it; the middle band replaces nothing for a rack component.
    ASSERT_TRUE(DropAt(payload, Middle(zaduzuzi)));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
    Undo();
    // The two drops are two steps. The first Undo takes back only the second move, and the next
    // one restores the starting order.
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Zaduzuzi", u"Cat", u"Demon"}));
    Undo();
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
}

TEST_F(Editing, ASelectionDroppedAfterATargetKeepsItsRackOrder) {
    COMP::Component* second = Add(kDemon);
    ASSERT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat", u"Demon"}));
    document().SelectComponent(*demon, false);
    document().SelectComponent(*zaduzuzi, true);
    document().SelectComponent(*cat, true);
    DragDropComponent payload;
    payload.kind = ComponentDragKind::Rack;
    payload.component = demon;
    // The three are listed out of rack order on purpose. Putting each directly behind the target
    // in this order would give Demon, Zaduzuzi, Demon, Cat; the drop has to go by their order in
    // the rack.
    payload.selection = {cat, demon, zaduzuzi};
    ASSERT_TRUE(DropAt(payload, Lower(second)));
    // The Demon in front is the target, which stayed where it was; the three that moved follow it.
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Demon", u"Zaduzuzi", u"Cat"}));
    EXPECT_EQ(document().GetFirst() != nullptr, true);
    Undo();
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat", u"Demon"}));
}

TEST_F(Editing, ANewComponentInTheMiddleBandReplacesItsTarget) {
    DragDropComponent payload;
    payload.kind = ComponentDragKind::New;
    // A new component exists only as a type id until it is dropped, so the payload carries no
    // component pointer.
    payload.typeId = kCat;
    ASSERT_TRUE(DropAt(payload, Middle(zaduzuzi)));
    // The first Cat stands in Zaduzuzi's place. Removal and insertion are one step, so a single
    // Undo brings Zaduzuzi back and takes the new Cat away.
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Cat", u"Cat"}));
    Undo();
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
    // Above the band it goes before, below it after.
    ASSERT_TRUE(DropAt(payload, Upper(demon)));
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Cat", u"Demon", u"Zaduzuzi", u"Cat"}));
}

TEST_F(Editing, ARackComponentThatNoDropTargetTakesIsRemovedAndUndoGivesItBack) {
    // Both results mean that no target took the component, and they must end alike. The Undo in
    // each round restores the rack, so the second round starts from the same three.
    for (std::uint32_t result : {UIA::DropEffect::NotDropped, UIA::DropEffect::Cancelled}) {
        rack().FinishComponentDrag(*zaduzuzi, result);
        Rebuild();
        EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Cat"}));
        EXPECT_EQ(FrameOf(zaduzuzi), nullptr);
        Undo();
        EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
        EXPECT_NE(FrameOf(zaduzuzi), nullptr);
    }
    // A drag that a target took keeps the component.
    rack().FinishComponentDrag(*zaduzuzi, UIA::DropEffect::Link);
    EXPECT_EQ(UserTypes(), (std::vector<std::u16string>{u"Demon", u"Zaduzuzi", u"Cat"}));
}

TEST_F(Editing, ASecondLoopStationIsRefusedWhateverItsPayload) {
    DragDropComponent box;
    box.kind = ComponentDragKind::New;
    box.typeId = kLoopStation;
    ASSERT_TRUE(DropAt(box, Lower(cat)));
    // The first station must get in, otherwise the refusals below would only show that no station
    // can be dropped.
    ASSERT_EQ(document().CountComponentsOfType(kLoopStation), 1);
    COMP::Component* station = document().GetLoopStation();
    ASSERT_NE(station, nullptr);

    // A preset payload names the type to create as well, so it could bring in a second station by
    // another route than the component box.
    ComponentPresetDragDropData preset;
    preset.typeId = kLoopStation;
    preset.presetName = u"Default";
    DragDropComponent another;
    another.kind = ComponentDragKind::New;
    another.typeId = kLoopStation;
    for (UIA::DragDropData* payload :
         {static_cast<UIA::DragDropData*>(&preset), static_cast<UIA::DragDropData*>(&another)}) {
        // Drag-over and drop are called by hand here, since DropAt sends no drop after a refusal.
        // OnDrop itself must refuse, whatever the drag-over answered.
        OfferedDrag drag(*payload);
        (void)rack().OnDragOver(drag.At(Lower(demon).x, Lower(demon).y));
        EXPECT_FALSE(rack().OnDrop(drag.At(Lower(demon).x, Lower(demon).y)));
        Rebuild();
        EXPECT_EQ(document().CountComponentsOfType(kLoopStation), 1);
    }
    // The one there may still move.
    DragDropComponent move;
    move.kind = ComponentDragKind::Rack;
    // This payload carries the existing station instead of a type to create. The rule limits how
    // many there are, so a move that leaves the count at 1 has to pass.
    move.component = station;
    ASSERT_TRUE(DropAt(move, Upper(demon)));
    EXPECT_EQ(document().GetFirst() != nullptr && UserTypes().front() == *db().GetTypeName(kLoopStation), true);
    EXPECT_EQ(document().CountComponentsOfType(kLoopStation), 1);
}

TEST_F(Editing, AModulatorsHandleDraggedOverTheRackReachesTheKnobUnderIt) {
    // The views' knobs are the editor's bound controls; the frames are built again with them.
    RegisterCustomControls();
    CloseRack();
    OpenRack();
    COMP::Component* lfo = Add(kLfo);
    ASSERT_TRUE(lfo != nullptr && !lfo->GetAudio()->GetModulators().empty());
    COMP::ParameterBase* gain = demon->GetAudio()->FindParameterByName(u"Gain");
    ASSERT_NE(gain, nullptr);
    rack().ScrollToComponent(demon, false);
    MGL::Control* knob = nullptr;
    // The knob is found by the parameter it is bound to, compared by address, so the test does not
    // depend on control ids or on the layout of the face.
    for (MGL::Control* c : demon->GetCurrentView()->GetControls())
        if (auto* poller = dynamic_cast<CapsulePoller*>(c); poller != nullptr && poller->GetCapsule() == gain) knob = c;
    ASSERT_NE(knob, nullptr);
    const GP::Rect& b = knob->GetBounds();
    GP::Point at{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    knob->PointToWindow(at); // the rack is the window here

    DragDropModulationConnectionData handle;
    handle.source = lfo->GetAudio()->GetModulators().front();
    OfferedDrag drag(handle);
    UIA::DragDropRequestEventData& over = drag.At(at.x, at.y);
    EXPECT_TRUE(rack().HandleEvent(UIA::Event::DragOver, &over));
    EXPECT_EQ(over.effect & UIA::DropEffect::Link, UIA::DropEffect::Link);
    // The rack sets no drop target of its own for a modulator, so no place for inserting a
    // component is offered while the knob takes the link.
    EXPECT_EQ(rack().GetDropTarget().mode, DropMode::Nothing);
    // The drag loop hands the drop to whoever accepted the drag-over, with the effect accepted.
    UIA::EventTarget* taker = over.acceptingTarget;
    ASSERT_EQ(taker, static_cast<UIA::EventTarget*>(knob));
    UIA::DragDropRequestEventData& drop = drag.At(at.x, at.y);
    // No real drag loop runs here, so the accepted effect is put into the drop request by hand, as
    // the loop would pass it on.
    drop.effect = UIA::DropEffect::Link;
    EXPECT_TRUE(taker->ProcessEvent(UIA::Event::Drop, &drop));
    // The drop must have connected this modulator to this parameter. Any amount other than zero
    // will do; the default depth is not pinned down.
    EXPECT_NE(db().GetRealTimeControlDB()->GetModulation().GetAmount(*handle.source, *gain), 0.0f);
    // Over a plate of the rack nobody takes it.
    const GP::Point plate = Middle(cat);
    UIA::DragDropRequestEventData& elsewhere = drag.At(plate.x + 300, plate.y);
    (void)rack().HandleEvent(UIA::Event::DragOver, &elsewhere);
    EXPECT_EQ(elsewhere.effect, 0u);
}

TEST_F(Editing, AContainersLinkDroppedOnKnobsOfItsChainLetsItsKnobTurnThemAllAsOneStep) {
    RegisterCustomControls();
    CloseRack();
    OpenRack();
    auto* container = dynamic_cast<COMP::Combinator*>(Add(kContainer));
    ASSERT_NE(container, nullptr);
    COMP::Component* inside =
        container->InsertContained(db().GetComponentsDatabase()->CreateComponent(kZaduzuzi), nullptr);
    ASSERT_NE(inside, nullptr);
    // The knob and the link handle are on the big face, so the view is switched and rebuilt before
    // the cast to that face.
    container->SetViewMode(COMP::ViewMode::Big);
    Rebuild();
    auto* face = dynamic_cast<COMP::CombinatorBigUI*>(container->GetCurrentView());
    ASSERT_NE(face, nullptr);
    // Looks a control up by id on each call instead of keeping a pointer, because the rebuilds in
    // between may leave an earlier one out of date.
    const auto control = [face](std::int32_t id) { return face->GetControl(id); };
    ASSERT_NE(control(COMP::ContainerControl::kKnob), nullptr);
    // Nothing is linked yet, so the knob has nothing to turn and must be disabled. The checks
    // after the links and after the removal are the counterparts.
    EXPECT_FALSE(control(COMP::ContainerControl::kKnob)->IsEnabled());
    COMP::ParameterBase* drive = inside->GetAudio()->FindParameterByName(u"Drive");
    COMP::ParameterBase* tone = inside->GetAudio()->FindParameterByName(u"Tone");
    ASSERT_TRUE(drive != nullptr && tone != nullptr);

    // The link handle's drag, over the knob of a parameter on the screen, as the drag loop delivers it.
    const auto dragOnto = [&](COMP::Component& owner, const COMP::ParameterBase& parameter) {
        rack().ScrollToComponent(&owner, false);
        // Scrolling and rebuilding come before the link handle and the target are looked up, so
        // that both belong to the frames now on the screen.
        Rebuild();
        auto* link = dynamic_cast<COMP::CombinatorDragDropConnectionSwitch*>(control(COMP::ContainerControl::kLink));
        if (link == nullptr) return false;
        COMP::CombinatorDragDropConnectionSwitch::Payload payload(*link);
        MGL::Control* target = nullptr;
        for (MGL::Control* c : owner.GetCurrentView()->GetControls())
            if (auto* poller = dynamic_cast<CapsulePoller*>(c); poller != nullptr && poller->GetCapsule() == &parameter)
                target = c;
        if (target == nullptr) return false;
        const GP::Rect& b = target->GetBounds();
        GP::Point at{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
        target->PointToWindow(at);
        OfferedDrag drag(payload);
        UIA::DragDropRequestEventData& over = drag.At(at.x, at.y);
        (void)rack().HandleEvent(UIA::Event::DragOver, &over);
        // The knob itself must accept, and with the link effect; another taker does not count. On
        // a refusal no drop is sent, so a false result also leaves the connections alone.
        if (over.acceptingTarget != target || (over.effect & UIA::DropEffect::Link) == 0) return false;
        UIA::DragDropRequestEventData& drop = drag.At(at.x, at.y);
        drop.effect = UIA::DropEffect::Link;
        (void)target->ProcessEvent(UIA::Event::Drop, &drop);
        return true;
    };
    // A knob of the container's chain takes the link, twice over for one parameter; one outside it does not.
    ASSERT_TRUE(dragOnto(*inside, *drive));
    ASSERT_TRUE(dragOnto(*inside, *tone));
    ASSERT_TRUE(dragOnto(*inside, *drive));
    COMP::ParameterBase* demonGain = demon->GetAudio()->FindParameterByName(u"Gain");
    ASSERT_NE(demonGain, nullptr);
    EXPECT_FALSE(dragOnto(*demon, *demonGain));
    // The list keeps the order of linking, and the second drop of Drive adds no entry: three
    // accepted drops leave two connections. The refused Demon parameter is not among them.
    EXPECT_EQ(container->GetConnections(1, 1),
              (COMP::Combinator::Connections{{inside->GetUuid(), u"Drive"}, {inside->GetUuid(), u"Tone"}}));
    // The face's controls as they stand after the last rebuild.
    const auto knob = [&] { return dynamic_cast<MGL::SelectorControl*>(control(COMP::ContainerControl::kKnob)); };
    ASSERT_NE(knob(), nullptr);
    EXPECT_TRUE(knob()->IsEnabled());
    const auto* note = dynamic_cast<const MGL::LabelControl*>(face->GetControl(COMP::ContainerControl::kLinkNote));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetText(), u"TURNS Zaduzuzi Drive, Zaduzuzi Tone");

    // A turn of the container's knob (one gesture of two steps) moves both to its position; one undo step takes
    // each back to the value it had.
    drive->SetNormalized(0.3f);
    // The two start at different values on purpose. Equal values after the turn then show that
    // both moved, and the Undo has to remember one value for each.
    tone->SetNormalized(0.7f);
    const float driveBefore = drive->GetValueFloat(), toneBefore = tone->GetValueFloat();
    knob()->SetValueFromUser(0.6f, 0, nullptr);
    // Both steps belong to one gesture, so the single Undo must go past 0.6 to the values from
    // before the turn: 0.3 for Drive and 0.7 for Tone.
    knob()->SetValueFromUser(0.9f, 0, nullptr);
    EXPECT_FLOAT_EQ(drive->GetNormalized(), 0.9f);
    EXPECT_FLOAT_EQ(tone->GetNormalized(), 0.9f);
    EXPECT_EQ(undo().UndoName(), u"Container Knob");
    Undo();
    EXPECT_EQ(drive->GetValueFloat(), driveBefore);
    EXPECT_EQ(tone->GetValueFloat(), toneBefore);
    // The knob follows the first parameter it turns.
    UIA::TimerEventData tick{};
    (void)face->HandleEvent(UIA::Event::Timer, &tick);
    // The knob is brought up to date by the timer, not by the Undo itself, hence the tick. It
    // shows Drive's 0.3, not Tone's 0.7, because Drive was linked first.
    EXPECT_FLOAT_EQ(knob()->GetValue(), 0.3f);

    // Out of the container, the component's parameters leave the knob.
    container->RemoveContained(*inside);
    Rebuild();
    (void)face->HandleEvent(UIA::Event::Timer, &tick);
    // With the component gone from the chain no linked parameter is left to turn, so the tick
    // disables the knob again.
    EXPECT_FALSE(knob()->IsEnabled());
}

TEST_F(Editing, AComponentDraggedOutOfAContainerMovesIntoTheRackAsOneStep) {
    auto* container = dynamic_cast<COMP::ComponentContainer*>(Add(kContainer));
    ASSERT_NE(container, nullptr);
    COMP::Component* inside = container->InsertContained(db().GetComponentsDatabase()->CreateComponent(kCat), nullptr);
    ASSERT_NE(inside, nullptr);
    Rebuild();
    DragDropComponent payload;
    // The kind tells the drop where the component comes from: it has to leave the container's
    // chain as well as enter the rack, and both belong to one step.
    payload.kind = ComponentDragKind::FromContainer;
    payload.component = inside;
    ASSERT_TRUE(DropAt(payload, Upper(demon)));
    EXPECT_EQ(inside->GetContainer(), &document());
    EXPECT_TRUE(container->IsEmpty());
    EXPECT_EQ(UserTypes().front(), u"Cat");
    Undo();
    // Cast to the DB base so that both sides of the comparison have the type GetContainer deals
    // in. One Undo must restore the owner as well as the chain.
    EXPECT_EQ(inside->GetContainer(), static_cast<DB::ComponentContainer*>(container));
    EXPECT_TRUE(container->IsInList(inside));
    EXPECT_EQ(UserTypes().front(), u"Demon");
}

TEST_F(Editing, DropsOnAnOpenedContainerGoIntoItsChainInFrontOfTheFaceUnderThem) {
    auto* container = dynamic_cast<COMP::ComponentContainer*>(Add(kContainer));
    ASSERT_NE(container, nullptr);
    DragDropComponent box;
    box.kind = ComponentDragKind::New;
    box.typeId = kZaduzuzi;
    // Folded, the container takes nothing in: the drop goes beside it.
    ASSERT_TRUE(DropAt(box, Lower(container)));
    EXPECT_TRUE(container->IsEmpty());
    // Three from the set-up, the container and the new one beside it make five.
    EXPECT_EQ(UserTypes().size(), 5u);

    container->SetViewMode(COMP::ViewMode::Big);
    Rebuild();
    // Opened: the lower half of its face takes a new component at the end of its chain.
    ASSERT_TRUE(DropAt(box, Lower(container)));
    ASSERT_EQ(container->Count(), 1);
    COMP::Component* first = container->GetFirst();
    EXPECT_EQ(first->GetTypeId(), kZaduzuzi);
    EXPECT_EQ(first->GetContainer(), static_cast<DB::ComponentContainer*>(container));
    // A component of the rack dropped on the upper half of that face goes in front of it, as one undoable step.
    ASSERT_NE(FrameOf(container), nullptr);
    const GP::Rect frame = FrameOf(container)->GetBounds();
    // Aims at the upper half of the contained face, measured up from the bottom of the container's
    // frame. The frame's bounds are in content coordinates, so the scroll offset is added: a
    // bottom at 900 and an offset of -200 give 550.
    const GP::Point onFirstFace{frame.left + 100, frame.bottom - 150 + rack().GetScrollY()};
    DragDropComponent move;
    move.kind = ComponentDragKind::Rack;
    move.component = cat;
    ASSERT_TRUE(DropAt(move, onFirstFace));
    ASSERT_EQ(container->Count(), 2);
    EXPECT_EQ(container->GetFirst(), cat);
    EXPECT_EQ(cat->GetContainer(), static_cast<DB::ComponentContainer*>(container));
    // The move changed the component's owner, so the Undo must hand Cat back to the rack's
    // document while the first component stays in the chain.
    Undo();
    EXPECT_EQ(cat->GetContainer(), &document());
    EXPECT_EQ(container->Count(), 1);
    // The container never goes into its own chain.
    move.component = container;
    (void)DropAt(move, Lower(container));
    // Whether this drop was accepted does not matter here, only where the container ends up: still
    // directly in the rack.
    EXPECT_EQ(container->GetContainer(), &document());
}

TEST_F(Editing, DropTargetsAroundASplitAndBelowTheLastFrame) {
    // Adding this head brings its dependents along: the B part is dependent 0 and the mixer
    // dependent 1.
    COMP::Component* head = Add(7000);
    COMP::Component* partB = head->GetDependent(0);
    COMP::Component* mix = head->GetDependent(1);
    ASSERT_TRUE(partB && mix);
    ASSERT_NE(FrameOf(partB), nullptr);
    struct Case {
        const char* what;
        GP::Point at;
        ComponentDragKind kind;
        COMP::Component* dragged;
        DropMode mode;
        COMP::Component* reference;
    };
    // Scrolled before the table is built, because its points are worked out once, from the frames
    // as they stand then. Scrolling or rebuilding between the cases would make them stale.
    rack().ScrollToComponent(head, false);
    // A split counts as one group. No new component goes in front of its B part or mixer and none
    // replaces its head, but one may go in behind the B part. A member dropped on its own group
    // resolves to the place before the head.
    const Case cases[] = {
        {"upper half of the B part", Upper(partB), ComponentDragKind::New, nullptr, DropMode::Nothing, nullptr},
        {"lower half of the B part", Lower(partB), ComponentDragKind::New, nullptr, DropMode::After, partB},
        {"upper half of the mixer", Upper(mix), ComponentDragKind::New, nullptr, DropMode::Nothing, nullptr},
        {"middle of the head: no replacing a split", Middle(head), ComponentDragKind::New, nullptr, DropMode::Nothing,
         nullptr},
        {"a member onto its own group", Lower(partB), ComponentDragKind::Rack, partB, DropMode::Before, head},
        {"upper half of a plain component", Upper(cat), ComponentDragKind::Rack, demon, DropMode::Before, cat},
    };
    for (const Case& c : cases) {
        const DropTarget t = rack().FindDropTarget(c.at, c.kind, c.dragged);
        EXPECT_EQ(t.mode, c.mode) << c.what;
        EXPECT_EQ(t.reference, c.reference) << c.what;
    }
    // Below every frame, where the last frame's component is fixed: after the metronome.
    const std::int32_t below = rack().GetContentHeight() + rack().GetScrollY() + 50;
    // Content height plus the scroll offset is where the content ends in the view, and 50 more is
    // clear of the last frame. With a height of 1500 and an offset of -400 the point lies at 1150.
    const DropTarget t = rack().FindDropTarget({100, below}, ComponentDragKind::New, nullptr);
    ASSERT_NE(rack().GetTopAnchorFrame(), nullptr);
    EXPECT_EQ(t.mode, DropMode::After);
    EXPECT_EQ(t.reference, document().GetMetronome());
}

TEST_F(Editing, AControllerDraggedOverAFaceReachesItsKnobsAndAssignsTheOneItIsDroppedOn) {
    // The rack takes components only: taking a controller (and refusing it) would keep it from the knob below.
    GUI::DragDropControlAssignmentData payload(2, nullptr); // the foot controller's first switch
    OfferedDrag drag(payload);
    UIA::DragDropRequestEventData& over = drag.At(Lower(demon).x, Lower(demon).y);
    // False leaves the request open for the controls below the rack. No drop target may be set
    // either, or the rack would offer a place for a component that is not there.
    EXPECT_FALSE(rack().OnDragOver(over));
    EXPECT_EQ(rack().GetDropTarget().mode, DropMode::Nothing);

    // With the editor's own controls the face's knobs are bound: one of them takes the controller.
    CloseRack();
    RegisterCustomControls();
    OpenRack();
    const GP::Rect face = FrameOf(demon)->GetBounds();
    MGL::Control* target = nullptr;
    GP::Point at{};
    // Searches the face in steps of 4 pixels for a point where something accepts the controller.
    // Both loops test the target, so the search ends at the first hit and that very point is kept
    // for the drop.
    for (std::int32_t y = face.top; y < face.bottom && target == nullptr; y += 4)
        for (std::int32_t x = face.left; x < face.right && target == nullptr; x += 4) {
            UIA::DragDropRequestEventData& offered = drag.At(x, y);
            (void)rack().HandleEvent(UIA::Event::DragOver, &offered);
            if (offered.effect == UIA::DropEffect::Link) {
                target = dynamic_cast<MGL::Control*>(offered.acceptingTarget);
                at = {x, y};
            }
        }
    // Without a taker there is nothing to drop on, so the test stops here before the pointer is
    // used.
    ASSERT_NE(target, nullptr) << "no knob of the face took the controller";
    (void)target->HandleEvent(UIA::Event::Drop, &drag.At(at.x, at.y));
    const DB::AELayer& layer = db().GetRealTimeControlDB()->GetLayer();
    ASSERT_EQ(layer.GetAssignmentCount(), 1u);
    // The stored number is the foot controller base plus the event number mapped from control 0,
    // not the raw 2 that the payload carries.
    EXPECT_EQ(layer.GetAssignment(0).controller, DB::AELayer::kFootControllerBase + DB::MapControlToEventNumber(0));
    ASSERT_NE(layer.GetAssignment(0).target, nullptr);
    // The search decides which knob is hit, so only the owner is checked: the assigned parameter
    // must belong to Demon, whose face was under the pointer.
    EXPECT_EQ(layer.GetAssignment(0).target->GetOwner(), demon);
}

} // namespace
} // namespace MV::TAV::GUI::TEST
