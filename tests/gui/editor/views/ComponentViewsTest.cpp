// Every view that a registered type offers, opened as the rack opens it: its form loads, every control its table
// names is there with the right class and is bound, every parameter a player sets can be reached in one of the
// type's views, the controls lie inside the face without covering each other, no caption is cut off, and a bound
// control and its parameter follow each other.

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "components/framework/Parameter.h"
#include "components/framework/ui/CapsulePoller.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/bound/BoundControls.h"
#include "gui/controls/bound/TavSwitchControl.h"
#include "gui/controls/envelope/EnvelopeControls.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/controls/meters/MeterControls.h"
#include "gui/controls/rack/RackControls.h"
#include "gui/controls/tuner/TunerControls.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"
#include "resources/Resources.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/EditorTestSupport.h"
#include "tests/gui/editor/views/support/CaptionLayout.h"
#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace MV::TAV {
namespace {

std::string Narrow(std::u16string_view s) {
    return std::string(s.begin(), s.end());
}

struct ViewsFixture : TEST::ViewsRig {};

[[nodiscard]] bool TakesInput(const MGL::Control& c) {
    return dynamic_cast<const GUI::CapsulePoller*>(&c) != nullptr || dynamic_cast<const MGL::SwitchControl*>(&c);
}

// The rack beside the component box is 624 pixels wide; its rail, the frame's strip and the scroll bar leave this
// much to a view.
constexpr std::int32_t kViewWidth = 540;

void CheckLayout(MGL::Form& form, const std::string& where) {
    const MGL::Size size = form.GetDefaultSize();
    EXPECT_LE(size.width, kViewWidth) << where << " is wider than the rack leaves a view";
    const GP::Rect face{0, 0, size.width, size.height};
    std::vector<const MGL::Control*> inputs;
    for (MGL::Control* c : form.GetControls()) {
        const GP::Rect& b = c->GetBounds();
        EXPECT_TRUE(b.left >= face.left && b.top >= face.top && b.right <= face.right && b.bottom <= face.bottom)
            << where << ": control " << c->GetId() << " leaves the face";
        if (c->IsVisible() && TakesInput(*c)) inputs.push_back(c);
        if (auto* label = dynamic_cast<MGL::LabelControl*>(c)) {
            const MGL::Font* font = label->GetItem().GetFont();
            if (font != nullptr && !label->GetText().empty()) {
                EXPECT_LE(font->MeasureText(label->GetText()), b.Width())
                    << where << ": the caption \"" << Narrow(label->GetText()) << "\" is cut off";
            }
        }
    }
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (std::size_t j = i + 1; j < inputs.size(); ++j)
            EXPECT_FALSE(inputs[i]->GetBounds().Intersects(inputs[j]->GetBounds()))
                << where << ": controls " << inputs[i]->GetId() << " and " << inputs[j]->GetId() << " overlap";
}

// A turn of the wheel on a knob, or a click on a switch, reaches its parameter; a change of the parameter shows
// on the control at its next poll.
void CheckFollowing(COMP::ComponentUI& view, GUI::CapsulePoller& poller, const std::string& where) {
    MGL::Control* control = poller.GetControl();
    COMP::ParameterBase* p = poller.GetCapsule();
    if (control == nullptr || p == nullptr || !control->IsEnabled()) return;
    const GP::Rect b = control->GetBounds();
    const float before = p->GetNormalized();
    if (auto* knob = dynamic_cast<MGL::SelectorControl*>(control)) {
        // A stepped parameter holds the step nearest the middle, which the knob shows.
        p->SetNormalized(0.5f);
        const float middle = p->GetNormalized();
        UIA::TimerEventData t{};
        (void)view.HandleEvent(UIA::Event::Timer, &t);
        EXPECT_NEAR(knob->GetPosition(), middle, 0.02f) << where << ": the knob does not show its parameter";
        UIA::WheelEventData w{};
        w.x = (b.left + b.right) / 2;
        w.y = (b.top + b.bottom) / 2;
        w.delta = 120;
        (void)view.HandleEvent(UIA::Event::MouseWheel, &w);
        if (p->GetNormalized() == middle && p->ReadsData()) {
            // An effect may hold a knob within what its other parameters leave it (the twin delay keeps each side's
            // feedback and the cross feedback below 1 together); such a knob is turned the other way.
            w.delta = -120;
            (void)view.HandleEvent(UIA::Event::MouseWheel, &w);
        }
        EXPECT_NE(p->GetNormalized(), middle) << where << ": the wheel does not move " << Narrow(p->GetLongName());
    } else if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(control)) {
        // A drop-down opens its menu on a click; it shows the entry of its parameter's value.
        const std::int32_t last = menu->GetMenu().GetEntryCount() - 1;
        if (last < 1) return;
        p->SetNormalized(1.0f);
        // A drop-down polls its parameter less often than a knob: a few ticks.
        for (int tick = 0; tick < 4; ++tick) {
            UIA::TimerEventData t{};
            (void)view.HandleEvent(UIA::Event::Timer, &t);
        }
        EXPECT_EQ(static_cast<std::int32_t>(menu->GetValue()), last)
            << where << ": the drop-down does not show " << Narrow(p->GetLongName());
        p->SetNormalized(before);
    } else if (dynamic_cast<MGL::SwitchControl*>(control) != nullptr) {
        // A button that the effect releases by itself (a learn button while it listens) takes no click to go off.
        if (before >= 0.5f && !p->HasFlag(COMP::ParameterFlag::kStored)) return;
        TEST::ClickControl(view, control->GetId());
        // A chosen member of a radio group stays on, and a push button springs back: neither switches.
        const auto* bound = dynamic_cast<const GUI::TavSwitchControl*>(control);
        const bool staysOn = bound != nullptr && bound->GetStayOn() && before >= 0.5f;
        if (!staysOn && !p->HasFlag(COMP::ParameterFlag::kMomentary)) {
            EXPECT_NE(p->GetNormalized(), before) << where << ": a click does not switch " << Narrow(p->GetLongName());
        }
    }
}

// Stored parameters that a type shows in none of its views: the rack sets them (it switches its components to
// stereo), and the type's one full view has no room for them, holds the pedal alone, or leaves it out by design.
[[nodiscard]] bool SetOnlyByTheRack(std::u16string_view type, std::u16string_view parameter) {
    constexpr std::u16string_view kTypes[] = {u"Sledgehammer", u"Cry Wah", u"Real Wah", u"Harmonic Synthesizer",
                                              u"IceVerb"};
    return parameter == u"Stereo" && std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

TEST_F(ViewsFixture, EveryViewOfEveryTypeLoadsBindsAndReachesItsParameters) {
    int typesWithViews = 0;
    for (const COMP::ComponentDescriptor* d : model->GetRegistry().GetDescriptorList()) {
        COMP::Component* component = ComponentOf(d->typeId);
        if (component == nullptr) continue;
        const std::string type = Narrow(d->displayName);
        std::set<const COMP::ParameterBase*> reached;
        bool any = false;
        for (const COMP::ViewMode mode : {COMP::ViewMode::Small, COMP::ViewMode::Mid, COMP::ViewMode::Big}) {
            int form = 0;
            COMP::ComponentUI* view = TEST::ViewOf(*component, mode, form);
            if (view == nullptr) continue;
            const std::string where = type + " form " + std::to_string(form);
            any = true;
            view->SetResourceManager(&resources);
            ASSERT_TRUE(view->LoadFromResource(form)) << where << " does not load";
            view->SetViewSize(view->GetDefaultSize());
            view->SetShown(true);
            if (view->GetDeclaredBindingCount() >= 0) {
                EXPECT_EQ(static_cast<std::int32_t>(view->GetBindingCount()), view->GetDeclaredBindingCount())
                    << where << ": a control of its table is missing, of the wrong class, or names no parameter";
            }
            CheckLayout(*view, where);
            // A small view binds nothing: a parameter's switch there would only toggle its own picture.
            if (mode == COMP::ViewMode::Small && view->GetDeclaredBindingCount() == 0) {
                for (const MGL::Control* c : view->GetControls()) {
                    EXPECT_EQ(dynamic_cast<const GUI::TavSwitchControl*>(c), nullptr)
                        << where << ": switch " << c->GetId() << " stands for no parameter";
                }
            }
            for (const MGL::Control* c : view->GetControls())
                if (auto* poller = dynamic_cast<const GUI::CapsulePoller*>(c); poller && poller->GetCapsule())
                    reached.insert(poller->GetCapsule());
            for (MGL::Control* c : view->GetControls())
                if (auto* poller = dynamic_cast<GUI::CapsulePoller*>(c); poller && poller->HasCapsule())
                    CheckFollowing(*view, *poller, where);
        }
        if (!any) continue;
        ++typesWithViews;
        for (const auto& p : component->GetAudio()->GetParameters()) {
            const bool setByPlayer = p->HasFlag(COMP::ParameterFlag::kStored) && p->GetLongName() != u"On/Off" &&
                                     !SetOnlyByTheRack(d->displayName, p->GetLongName());
            if (setByPlayer) {
                EXPECT_TRUE(reached.count(p.get()))
                    << type << ": \"" << Narrow(p->GetLongName()) << "\" cannot be reached in any of its views";
            }
        }
    }
    EXPECT_GT(typesWithViews, 0);
}

// Every caption of every view reads whole: its letters run into no other caption, lamp or control and keep inside
// the plate they stand on, a lamp keeps inside its plate, and a choice's longest entry clears its arrow.
TEST_F(ViewsFixture, EveryCaptionAndLampOfEveryViewKeepsClearOfTheOthersAndOfItsPlatesEdge) {
    std::vector<std::string> faults;
    const std::string sheet = std::string(TOLVAR_CONTACT_SHEET_DIR) + "/views";
    std::filesystem::create_directories(sheet);
    ForEachOpenView([&](const COMP::ComponentDescriptor& d, int form, COMP::ComponentUI& shown) {
        const std::string where = Narrow(d.displayName) + " form " + std::to_string(form);
        for (std::string& f : TEST::CaptionFaults(shown, where))
            faults.push_back(std::move(f));
        // Each face drawn for a person to look at.
        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(shown.GetSize().width, shown.GetSize().height));
        shown.InvalidateAll();
        ASSERT_TRUE(shown.Draw(picture, GP::Region(GP::Rect{0, 0, shown.GetSize().width, shown.GetSize().height})));
        EXPECT_TRUE(GUI::TEST::WritePng(picture, (sheet + "/" + where + ".png").c_str()));
    });
    std::string report;
    for (const std::string& line : faults)
        report += line + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << report;
}

// A name typed into the label is the component's name, one undo step; the label's shortened text committed
// unchanged keeps the whole name.
TEST_F(ViewsFixture, ANameTypedIntoTheLabelIsKeptAndUndoneInOneStep) {
    constexpr int kCompressorType = 48000;
    constexpr std::int32_t kLabel = 39;
    COMP::Component* pedal = ComponentOf(kCompressorType);
    ASSERT_NE(pedal, nullptr);
    pedal->SetViewMode(COMP::ViewMode::Mid);
    COMP::ComponentUI& view = Open(pedal->GetCurrentView(), pedal->GetCurrentFormNumber());
    auto* label = dynamic_cast<MGL::TextEditControl*>(view.GetControl(kLabel));
    ASSERT_NE(label, nullptr);
    const GP::Rect b = label->GetBounds();
    const auto commit = [&](std::u16string_view typed) {
        ASSERT_TRUE(label->BeginEditAt({(b.left + b.right) / 2, (b.top + b.bottom) / 2}));
        if (!typed.empty()) (void)label->GetTextPanelItem().SetText(typed);
        label->EndEditNow();
    };
    const std::u16string before = pedal->GetName();
    PM::UndoBuffer& undo = *model->GetDatabase().GetUndoBuffer();

    commit(u"Squash");
    EXPECT_EQ(pedal->GetName(), u"Squash");
    view.RefreshLabel(); // the next refresh keeps it
    EXPECT_EQ(label->GetText(), u"Squash");
    ASSERT_TRUE(undo.CanUndo());
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(pedal->GetName(), before);
    EXPECT_EQ(label->GetText(), view.GetLabelText());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(pedal->GetName(), u"Squash");

    // A name too long for the label is shown shortened; the shortened text committed as it is renames nothing.
    const std::u16string longName = u"Sustaining Compressor For Slow Swells";
    commit(longName);
    ASSERT_EQ(pedal->GetName(), longName);
    ASSERT_NE(label->GetText(), longName);
    commit({});
    EXPECT_EQ(pedal->GetName(), longName);
}

} // namespace
} // namespace MV::TAV
