// The scroll holder of design mode's tree: the bar's range follows the content's extent and hides while everything
// fits, the view is offset by the bar's value, the arrows along the bar step it, and the wheel stops here.

#include "../controls/ControlTest.h"

#include "driver/mwl/design/ScrollableWidget.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Settle;

struct Strip : Bar {
    static const std::u16string& TypeName() {
        static const std::u16string name = u"Strip";
        return name;
    }
};

class ScrollableWidgetTest : public Support::ControlTest {
protected:
    ScrollableWidgetTest() {
        holder = Place(new Support::Probe(), 10, 10, 120, 80);
        content = new Strip();
        scrollable = new ScrollableWidget<Strip>(content);
        scrollable->extent = [this] { return extent; };
        scrollable->view = [](Strip* strip) -> Widget& { return *strip; };
        scrollable->Init(BarDirection::TopToBottom, nullptr);
        scrollable->GetScrollbar()->Init(true, 128, 1, nullptr);
        scrollable->GetScrollbar()->SetAutoHide(true);
        holder->AddChild(scrollable, u"scrollable");
        scrollable->SetSize(120, 80);
        Settle(pane);
    }
    bool Arrow(std::uint32_t key) {
        UIA::KeyEventData k;
        k.key = key;
        return scrollable->OnKey(UIA::Event::KeyDown, &k);
    }

    Support::Probe* holder = nullptr;
    Strip* content = nullptr;
    ScrollableWidget<Strip>* scrollable = nullptr;
    std::int32_t extent = 500;
};

TEST_F(ScrollableWidgetTest, TheBarFollowsTheExtentAndOffsetsTheView) {
    EXPECT_EQ(scrollable->StyleName(), u"ScrollableWidget<Strip>");
    Scrollbar* bar = scrollable->GetScrollbar();
    EXPECT_EQ(bar->GetRange(), 500);
    EXPECT_EQ(bar->GetPage(), content->GetWidth());
    EXPECT_TRUE(bar->IsShown());

    struct Step {
        std::uint32_t key;
        bool handled;
        std::int32_t value;
    };
    const Step steps[] = {
        {UIA::Key::Right, true, 1}, {UIA::Key::Right, true, 2}, {UIA::Key::Left, true, 1},
        {UIA::Key::Down, false, 1}, {UIA::Key::Up, false, 1},   {'A', false, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Arrow(s.key), s.handled) << s.key;
        Settle(pane);
        EXPECT_EQ(bar->GetValue(), s.value) << s.key;
        EXPECT_EQ(content->GetScrollOffset().x, -s.value) << s.key;
    }

    // A horizontal bar leaves the wheel alone, and the wheel goes no further.
    Wheel(40, 40, 2);
    EXPECT_EQ(bar->GetValue(), 1);
    EXPECT_TRUE(holder->wheel.empty());

    // A shorter extent is noticed at the next layout; once everything fits the bar hides.
    extent = 60;
    scrollable->Invalidate();
    Settle(pane);
    EXPECT_EQ(bar->GetRange(), 60);
    EXPECT_FALSE(bar->IsShown());
}

} // namespace
} // namespace MV::MWL
