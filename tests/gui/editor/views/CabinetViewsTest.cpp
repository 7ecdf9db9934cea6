// What the cabinets' views do beyond their tables: the control room's lamps follow mute and solo, the matched
// cabinet's volume is out of use while it learns its level, each cabinet panel of a head names its slot, picks its
// form by its place in the run and offers another cabinet while a slot is free, and the head shows the panels of
// its cabinets inside its face as they come and go.

#include "components/amps/cabinets/CabinetHead.h"
#include "components/amps/cabinets/ControlRoom.h"
#include "components/amps/cabinets/OriginalCabinet.h"
#include "components/framework/Parameter.h"
#include "components/framework/ui/NestedViews.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/bound/BoundControls.h"
#include "gui/controls/hints/HintControls.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/model/Rack.h"
#include "resources/Resources.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace MV::TAV {
namespace {

using COMP::Component;

struct CabinetViewsFixture : TEST::ViewsRig {
    static void Set(Component& c, std::u16string_view name, bool on) {
        c.GetAudio()->FindParameterByName(name)->SetValueBool(on);
    }
};

TEST_F(CabinetViewsFixture, TheControlRoomLampsShowTheChannelsThatAreHeard) {
    Component* room = model->GetRack().InsertNewComponent(Component::kControlRoomType, u"", false);
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->GetViewMode(), COMP::ViewMode::Big);
    COMP::ComponentUI& view = Open(room->GetBigView(), room->GetBigFormNumber());
    const int microphones = DSP::Cabinets::FindCabinetSetup(
                                static_cast<int>(room->GetAudio()->FindParameterByName(u"Setup")->GetValueFloat()))
                                .microphoneCount;
    ASSERT_GT(microphones, 4);
    const auto lit = [&](int channel) {
        const auto* lamp =
            dynamic_cast<const MGL::LabelControl*>(view.GetControl(COMP::kControlRoomFirstLamp + channel));
        return lamp != nullptr && lamp->GetPictureFrame() == 1;
    };
    const auto litChannels = [&] {
        std::vector<int> out;
        for (int i = 0; i < COMP::ControlRoomAU::kChannels; ++i)
            if (lit(i)) out.push_back(i);
        return out;
    };
    std::vector<int> all(static_cast<std::size_t>(microphones));
    for (int i = 0; i < microphones; ++i)
        all[static_cast<std::size_t>(i)] = i;
    // Every microphone of the set-up is heard, and no channel beyond them.
    EXPECT_EQ(litChannels(), all);

    Set(*room, u"Mute 3", true);
    EXPECT_FALSE(lit(2));
    // A solo silences every other channel, and is heard even while its own channel is muted.
    Set(*room, u"Solo 5", true);
    EXPECT_EQ(litChannels(), std::vector<int>{4});
    Set(*room, u"Solo 3", true);
    EXPECT_EQ(litChannels(), (std::vector<int>{2, 4}));
    // The small face shows the same lamps.
    COMP::ComponentUI& small = Open(room->GetSmallView(), room->GetSmallFormNumber());
    for (int i = 0; i < COMP::ControlRoomAU::kChannels; ++i) {
        const auto* lamp = dynamic_cast<const MGL::LabelControl*>(small.GetControl(COMP::kControlRoomFirstLamp + i));
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->GetPictureFrame() == 1, i == 2 || i == 4) << "channel " << i + 1;
    }
    // With the solos off, the mute holds again.
    Set(*room, u"Solo 3", false);
    Set(*room, u"Solo 5", false);
    all.erase(std::find(all.begin(), all.end(), 2));
    EXPECT_EQ(litChannels(), all);
    // Clicking a strip's solo button lights its lamp alone.
    TEST::ClickControl(view, 130 + 1);
    EXPECT_EQ(litChannels(), std::vector<int>{0});
}

TEST_F(CabinetViewsFixture, TheMatchedCabinetVolumeIsOutOfUseWhileItLearns) {
    Component* cabinet = model->GetRack().InsertNewComponent(Component::kMatchedCabinetType, u"", false);
    ASSERT_NE(cabinet, nullptr);
    COMP::ComponentUI& view = Open(cabinet->GetBigView(), cabinet->GetBigFormNumber());
    constexpr std::int32_t kVolume = 23, kLearn = 24;
    ASSERT_NE(view.GetControl(kVolume), nullptr);
    EXPECT_TRUE(view.GetControl(kVolume)->IsEnabled());

    TEST::ClickControl(view, kLearn);
    EXPECT_TRUE(cabinet->GetAudio()->FindParameterByName(u"Learn Volume")->GetValueBool());
    EXPECT_FALSE(view.GetControl(kVolume)->IsEnabled());
    // The button pops out once the level is learnt; the next tick gives the volume back.
    cabinet->GetAudio()->FindParameterByName(u"Learn Volume")->SetValueBool(false);
    UIA::TimerEventData t{};
    (void)view.HandleEvent(UIA::Event::Timer, &t);
    EXPECT_TRUE(view.GetControl(kVolume)->IsEnabled());
}

TEST_F(CabinetViewsFixture, EachCabinetPanelNamesItsSlotAndTheLastClosesTheRun) {
    auto* head =
        dynamic_cast<COMP::CabinetHead*>(model->GetRack().InsertNewComponent(Component::kCabinetHeadType, u"", false));
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->GetDependentCount(), 1);
    auto* first = dynamic_cast<COMP::Cabinet*>(head->GetDependent(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMidFormNumber(), COMP::kLastCabinetPanelForm);

    // The panel's menu offers another cabinet; choosing it puts one after this one, in the next slot.
    auto& panel = dynamic_cast<COMP::CabinetMidBigUI&>(Open(first->GetMidView(), first->GetMidFormNumber()));
    COMP::ContextMenu menu;
    ASSERT_TRUE(panel.BuildContextMenu(menu, {10, 10}));
    const auto offers = [](const COMP::ContextMenu& m) {
        return std::any_of(m.begin(), m.end(),
                           [](const auto& e) { return e.id == COMP::CabinetMidBigUI::kAddCabinetEntry; });
    };
    EXPECT_TRUE(offers(menu));
    EXPECT_TRUE(panel.HandleContextMenuChoice(COMP::CabinetMidBigUI::kAddCabinetEntry));
    ASSERT_EQ(head->GetDependentCount(), 2);
    auto* second = dynamic_cast<COMP::Cabinet*>(head->GetDependent(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetMidFormNumber(), COMP::kCabinetPanelForm);
    EXPECT_EQ(second->GetMidFormNumber(), COMP::kLastCabinetPanelForm);

    COMP::ComponentUI& secondPanel = Open(second->GetMidView(), second->GetMidFormNumber());
    const auto slotText = [](COMP::ComponentUI& v) {
        return dynamic_cast<const MGL::LabelControl&>(*v.GetControl(COMP::CabinetMidBigUI::kSlotLabel)).GetText();
    };
    EXPECT_EQ(slotText(panel), u"CABINET 1");
    EXPECT_EQ(slotText(secondPanel), u"CABINET 2");

    // With all eight slots taken, the menu no longer offers one.
    while (head->CountUsedSlots() < COMP::CabinetHead::kSlots)
        head->AddSubCabinetCopy(*second);
    menu.clear();
    (void)panel.BuildContextMenu(menu, {10, 10});
    EXPECT_FALSE(offers(menu));
}

TEST_F(CabinetViewsFixture, TheHeadShowsItsCabinetsPanelsInsideItsFaceAndFollowsThem) {
    auto* head =
        dynamic_cast<COMP::CabinetHead*>(model->GetRack().InsertNewComponent(Component::kCabinetHeadType, u"", false));
    ASSERT_NE(head, nullptr);
    auto& view = dynamic_cast<COMP::CabinetHeadMidBigUI&>(Open(head->GetMidView(), head->GetMidFormNumber()));
    const COMP::NestedViews& panels = view.GetPanels();
    const auto tick = [&] { TimerTick(view); };
    // Each panel is its cabinet's own view, shown whole below the head's face and the panels before it.
    const auto expectPanels = [&](const std::vector<Component*>& cabinets) {
        ASSERT_EQ(panels.GetCount(), cabinets.size());
        std::int32_t bottom = -1;
        for (std::size_t i = 0; i < cabinets.size(); ++i) {
            COMP::HostedViewControl* panel = panels.GetControl(view, i);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->GetComponent(), cabinets[i]);
            EXPECT_EQ(panel->GetEmbeddedForm(), cabinets[i]->GetCurrentView());
            EXPECT_EQ(panel->GetBounds().Height(), cabinets[i]->GetCurrentView()->GetDefaultSize().height);
            if (i > 0) {
                EXPECT_EQ(panel->GetBounds().top, bottom);
            }
            bottom = panel->GetBounds().bottom;
        }
        EXPECT_EQ(view.GetDefaultSize().height, bottom);
    };
    ASSERT_EQ(head->GetDependentCount(), 1);
    auto* first = dynamic_cast<COMP::Cabinet*>(head->GetDependent(0));
    ASSERT_NE(first, nullptr);
    expectPanels({first});
    const std::int32_t oneCabinet = view.GetDefaultSize().height;

    // A second cabinet: the first panel takes the form of one that another follows, the new one closes the run.
    head->AddSubCabinetCopy(*first);
    ASSERT_EQ(head->GetDependentCount(), 2);
    tick();
    Component* second = head->GetDependent(1);
    expectPanels({first, second});
    EXPECT_EQ(panels.GetControl(view, 0)->GetFormId(), static_cast<std::uint32_t>(COMP::kCabinetPanelForm));
    EXPECT_EQ(panels.GetControl(view, 1)->GetFormId(), static_cast<std::uint32_t>(COMP::kLastCabinetPanelForm));
    EXPECT_GT(view.GetDefaultSize().height, oneCabinet);

    // The first one removed: the second's panel moves up, and the face is as tall as with one cabinet.
    (void)model->GetRack().RemoveComponent(*first);
    tick();
    expectPanels({second});
    EXPECT_EQ(view.GetDefaultSize().height, oneCabinet);

    // The head's face let go (the rack view builds its frames again): the cabinet keeps its view.
    COMP::ComponentUI* panelView = second->GetCurrentView();
    view.Reset();
    EXPECT_EQ(second->GetCurrentView(), panelView);
    EXPECT_FALSE(panelView->IsSetUp());
}

} // namespace
} // namespace MV::TAV
