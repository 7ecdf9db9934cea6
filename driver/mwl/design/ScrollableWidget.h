#pragma once
// A Bar that gives a content widget one scroll bar: the owner tells how long the content is along the scroll
// direction (extent) and which widget scrolling moves (view); each layout sets the bar's range to that length and
// its page to the view's size, and offsets the view by the bar's value. The content stretches; the bar hides itself
// while everything fits when its auto-hide is on.
//
// T names itself with a static TypeName(); this widget's type name is "ScrollableWidget<" + that + ">".

#include "driver/mwl/controls/Scrollbar.h"
#include "driver/mwl/widgets/Bar.h"

#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include <functional>
#include <string>

namespace MV::MWL {

template <class T>
class ScrollableWidget : public Bar {
public:
    // Takes the content as the child "scrolledwidget"; the owner gives the Bar its direction and style class, sets
    // the scroll bar up and binds extent.
    explicit ScrollableWidget(T* content)
        : content_(content) {
        SetUp();
    }
    ~ScrollableWidget() override {
        view = nullptr;
        extent = nullptr;
        onScroll = nullptr;
    }

    static const std::u16string& TypeName() {
        static const std::u16string name = u"ScrollableWidget<" + T::TypeName() + u">";
        return name;
    }
    [[nodiscard]] std::u16string_view StyleName() const override { return TypeName(); }

    [[nodiscard]] T* GetContent() const { return content_; }
    [[nodiscard]] Scrollbar* GetScrollbar() const { return scrollbar_; }

    // Only a vertical bar takes the wheel; either way the wheel stops here.
    void OnWheel(const WheelData& data) override {
        if (!scrollbar_->IsHorizontal()) scrollbar_->ScrollBy(data.notches);
    }
    // The arrows along the bar's direction step it by one.
    bool OnKey(std::uint32_t code, void* data) override {
        if (code != UIA::Event::KeyDown || data == nullptr) return false;
        const std::uint32_t key = static_cast<const UIA::KeyEventData*>(data)->key & UIA::Key::KeyMask;
        const bool horizontal = scrollbar_->IsHorizontal();
        std::int32_t step = 0;
        if (!horizontal && (key == UIA::Key::Up || key == UIA::Key::Down)) step = key == UIA::Key::Down ? 1 : -1;
        if (horizontal && (key == UIA::Key::Left || key == UIA::Key::Right)) step = key == UIA::Key::Right ? 1 : -1;
        if (step == 0) return false;
        scrollbar_->ScrollBy(step);
        return true;
    }
    void OnLayout() override {
        if (extent && view) {
            const std::int32_t length = extent();
            Widget& v = view(content_);
            const bool horizontal = scrollbar_->IsHorizontal();
            scrollbar_->SetRange(length, horizontal ? v.GetWidth() : v.GetHeight());
            const GP::Point offset = v.GetScrollOffset();
            const std::int32_t value = scrollbar_->GetValue();
            if (horizontal)
                v.SetScrollOffset(-value, offset.y);
            else
                v.SetScrollOffset(offset.x, -value);
        }
        Bar::OnLayout();
    }

    std::function<void()> onScroll;
    // The content's length along the scroll direction.
    std::function<std::int32_t()> extent;
    // The widget that scrolling offsets.
    std::function<Widget&(T*)> view;

private:
    void SetUp() {
        AddChild(content_, u"scrolledwidget");
        scrollbar_ = new Scrollbar();
        AddChild(scrollbar_, u"scrollbar");
        scrollbar_->onValueChanged = [this](std::int32_t) {
            Invalidate();
            if (onScroll) onScroll();
        };
        SetStretchChild(0);
        layoutHook = [this](Bar&) {
            if (extent && extent() != scrollbar_->GetRange()) Invalidate();
        };
        Invalidate();
    }

    T* content_;
    Scrollbar* scrollbar_ = nullptr;
};

} // namespace MV::MWL
