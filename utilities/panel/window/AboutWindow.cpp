/*
 * Shows the three version texts and an OK button in a small window, building the widget tree anew
 * for each Present. Closing ends only the window: the object stays with its owner, and the next
 * Present opens it again. The style sheet is borrowed and must outlive this object.
 */
#include "utilities/panel/window/AboutWindow.h"

#include "utilities/panel/PanelFrame.h"

#include "utilities/common/UtilityProgram.h"

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/widgets/Bar.h"

namespace MV::PANEL {

namespace {

// One width for the label column, so that the values of the rows start at the same x.
constexpr std::int32_t kLabelWidth = 150;
constexpr std::int32_t kRowHeight = 30;

using MWL::Bar;
using UTILITIES::MakeBar;

} // namespace

AboutWindow::AboutWindow(MWL::StyleSheet* sheet) {
    SetStyleSheet(sheet);
}

AboutWindow::~AboutWindow() {
    if (IsOpen()) Close();
    SetRoot(nullptr, u"", false);
    SetStyleSheet(nullptr);
}

bool AboutWindow::Present(const AboutTexts& texts, GP::Point at) {
    texts_ = texts;
    Bar* page = MakeBar(MWL::BarDirection::TopToBottom, "page");
    const auto row = [&](std::u16string_view label, std::u16string_view value) {
        Bar* line = MakeBar(MWL::BarDirection::LeftToRight, "row");
        line->SetMinimumSize(0, kRowHeight);
        auto* name = &(new MWL::Label())->Init(label, nullptr);
        name->SetMinimumSize(kLabelWidth, name->GetMinimumSize().height);
        line->AddChild(name, u"label");
        line->AddChild(&(new MWL::Label())->Init(value, "heading"), u"value");
        line->SetStretchChild(1);
        page->AddChild(line, u"row");
    };
    row(u"Driver Version:", texts.driverVersion);
    row(u"Firmware Version:", texts.firmwareVersion);
    row(u"Interface Version:", texts.interfaceVersion);
    page->AddChild(MakeBar(MWL::BarDirection::LeftToRight, nullptr), u"space");
    Bar* buttons = MakeBar(MWL::BarDirection::LeftToRight, "row");
    buttons->SetMinimumSize(0, kRowHeight + 4);
    buttons->AddChild(MakeBar(MWL::BarDirection::LeftToRight, nullptr), u"space");
    auto* ok = &(new MWL::Button())->Init(u"OK", nullptr);
    ok->onClicked = [this](const MWL::ButtonEvent&) { Close(); };
    buttons->AddChild(ok, u"ok");
    buttons->SetStretchChild(0);
    page->AddChild(buttons, u"buttons");
    // Child 3 is the empty bar after rows 0 to 2; it takes the spare height and keeps the buttons
    // at the bottom.
    page->SetStretchChild(3);
    SetRoot(page, u"root", true);
    // An open window keeps its place: the point is used only for a new one, and Service lays out
    // the new tree.
    if (IsOpen()) {
        Service();
        return true;
    }
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ClientSize;
    params.rect = {at.x, at.y, at.x + kWidth, at.y + kHeight};
    params.SetTitle(CMainFrame::kCaption);
    if (!Open(params)) return false;
    Show(true);
    return true;
}

} // namespace MV::PANEL
