#include "driver/asio/testwindow/Root.h"

#include "driver/asio/testwindow/SwitchPanel.h"
#include "driver/mwl/controls/Switcher.h"

namespace MV::ASIO {

namespace {

struct PanelPlace {
    const char16_t* caption;
    const char16_t* name;
    std::int32_t which;
    GP::Point at;
};

constexpr PanelPlace kPanels[] = {
    {u"Test1", u"test1", 1, {100, 100}},
    {u"Test2", u"test2", 2, {300, 100}},
};
constexpr std::int32_t kPanelWidth = 130;
constexpr std::int32_t kPanelHeight = 30;

} // namespace

Root::Root() {
    SetMinimumSize(kMinimumWidth, kMinimumHeight);
    topLevel_ = new MWL::Bar();
    AddChild(topLevel_, u"top-level");
    auto* head = new MWL::Bar();
    head->Init(MWL::BarDirection::TopToBottom, "Group");
    head->UseLargestChildCross();
    const std::int32_t headIndex = topLevel_->AddChild(head, u"head");
    for (const PanelPlace& place : kPanels) {
        auto* panel = new MWL::Switcher();
        SetUpSwitchPanel(*panel, place.caption);
        head->AddChild(panel, place.name);
        panel->onValueChanged = [this, which = place.which](std::int32_t) { OnTest(which); };
        panel->SetSize(kPanelWidth, panel->GetHeight());
        panel->SetSize(panel->GetWidth(), kPanelHeight);
        panel->SetPosition(place.at.x, place.at.y);
    }
    topLevel_->SetStretchChild(headIndex);
    topLevel_->Init(MWL::BarDirection::TopToBottom, "Root");
}

Root::~Root() = default;

void Root::OnTest(std::int32_t which) {
    (void)which;
}

} // namespace MV::ASIO
