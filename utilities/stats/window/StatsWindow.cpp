/*
 * Lays out the statistics window and carries values between its controls and the viewer, which
 * does the device work. A timer poll and a click on Set or Reset take the same three steps:
 * ReadControls copies the mask text in, the viewer operation runs, and ShowViewer writes the
 * results back. Both copying steps use widget pointers that Build fills in, so Build has to run
 * first; Open sees to that.
 */
#include "utilities/stats/window/StatsWindow.h"

#include "utilities/common/UtilityProgram.h"

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/controls/MultiLineText.h"
#include "driver/mwl/controls/TextEdit.h"
#include "driver/mwl/widgets/Bar.h"

#include "gp/text/Convert.h"

namespace MV::STATS {

namespace {

constexpr std::int32_t kPosition = 60;
constexpr std::int32_t kTraceMaskWidth = 110;
// Three tables side by side across the page, tall enough for the longest (20 lines).
constexpr std::int32_t kTableWidth = 266;
// Three widths of 266 take 798 of the window's 840, and 448 plus the control row's 34 take 482 of
// its 560. The 42 and 78 left over must hold the gaps and the status line, so check these sums
// when changing a size.
constexpr std::int32_t kTableHeight = 448;
constexpr std::int32_t kControlRowHeight = 34;

using MWL::Bar;
using MWL::BarDirection::LeftToRight;
using MWL::BarDirection::TopToBottom;
using UTILITIES::MakeBar;

std::u16string Wide(const std::string& text) {
    return GP::Utf8ToWString(text);
}

// The check is an ordinary button whose caption carries the box glyph. The state itself lives in
// the viewer's enableQuery, so the caption must be set again whenever that changes.
std::u16string CheckCaption(bool on) {
    return std::u16string(on ? u"\u2611" : u"\u2610") + u" Enable Query";
}

} // namespace

// Only a reference is kept, so the viewer must outlive the window.
StatsWindow::StatsWindow(CMv_statsDlg& viewer)
    : viewer_(viewer) {}

// The widgets go first, then the pointer to the sheet; sheet_ itself is freed only after this
// body, when nothing here refers to it any more.
StatsWindow::~StatsWindow() {
    if (IsOpen()) Close();
    SetRoot(nullptr, u"", false);
    SetStyleSheet(nullptr);
}

void StatsWindow::Build() {
    sheet_ = UTILITIES::MakeUtilitySheet();
    SetStyleSheet(sheet_.get());
    Bar* page = MakeBar(TopToBottom, "page");

    Bar* tables = MakeBar(LeftToRight, "row");
    const auto table = [&](std::u16string_view heading) {
        Bar* group = MakeBar(TopToBottom, "group");
        group->SetMinimumSize(kTableWidth, kTableHeight);
        group->AddChild(&(new MWL::Label())->Init(heading, "heading"), u"heading");
        auto* text = &(new MWL::MultiLineText())->Init(u"", nullptr);
        group->AddChild(text, u"table");
        // Child 1 is the text well, added after the heading, so the well takes the spare height.
        group->SetStretchChild(1);
        tables->AddChild(group, u"group");
        return text;
    };
    receive_ = table(u"Receive Statistics");
    send_ = table(u"Send Statistics");
    asio_ = table(u"ASIO Statistics");
    page->AddChild(tables, u"tables");

    Bar* controls = MakeBar(LeftToRight, "row");
    controls->SetMinimumSize(0, kControlRowHeight);
    queryCheck_ = &(new MWL::Button())->Init(CheckCaption(true), "check");
    // A click flips the flag without polling; the tables follow at the next timer poll.
    queryCheck_->onClicked = [this](const MWL::ButtonEvent&) {
        viewer_.enableQuery = !viewer_.enableQuery;
        queryCheck_->SetText(CheckCaption(viewer_.enableQuery));
    };
    controls->AddChild(queryCheck_, u"query");
    auto* label = &(new MWL::Label())->Init(u"TraceMask:", nullptr);
    label->SetAutoWidth(true);
    controls->AddChild(label, u"label");
    traceMask_ = &(new MWL::TextEdit())->Init(u"", nullptr);
    traceMask_->SetMinimumSize(kTraceMaskWidth, traceMask_->GetMinimumSize().height);
    controls->AddChild(traceMask_, u"tracemask");
    setButton_ = &(new MWL::Button())->Init(u"Set", nullptr);
    setButton_->onClicked = [this](const MWL::ButtonEvent&) {
        ReadControls();
        viewer_.OnSetTraceMask();
        ShowViewer();
    };
    controls->AddChild(setButton_, u"set");
    resetButton_ = &(new MWL::Button())->Init(u"Reset", nullptr);
    resetButton_->onClicked = [this](const MWL::ButtonEvent&) {
        ReadControls();
        viewer_.OnResetStatistics();
        ShowViewer();
    };
    controls->AddChild(resetButton_, u"reset");
    controls->AddChild(MakeBar(LeftToRight, nullptr), u"space");
    auto* exit = &(new MWL::Button())->Init(u"Exit", nullptr);
    exit->onClicked = [this](const MWL::ButtonEvent&) { Close(); };
    controls->AddChild(exit, u"exit");
    // Counted from 0, child 5 is the empty bar between Reset and Exit; it takes the spare width
    // and keeps Exit at the far end. Adding a control before it shifts this index.
    controls->SetStretchChild(5);
    page->AddChild(controls, u"controls");

    status_ = &(new MWL::Label())->Init(u"", "status");
    page->AddChild(status_, u"status");
    page->SetStretchChild(0);
    SetRoot(page, u"root", true);
}

bool StatsWindow::Open() {
    if (IsOpen()) return true;
    Build();
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ClientSize;
    // The corners come to 60, 60 and 900, 620.
    params.rect = {kPosition, kPosition, kPosition + kWidth, kPosition + kHeight};
    params.SetTitle(kCaption);
    if (!PaneWindow::Open(params)) return false;
    // The first poll comes before Show, so the window appears with its texts already filled in.
    ReadControls();
    viewer_.UpdateStatistics();
    ShowViewer();
    Show(true);
    return true;
}

bool StatsWindow::HandleEvent(std::uint32_t code, void* data) {
    // The count rises only on timer events, because the code is tested first. Every event, counted
    // or not, still goes on to the base class.
    if (code == UIA::Event::Timer && ++ticks_ >= kTicksPerPoll) {
        ticks_ = 0;
        ReadControls();
        viewer_.OnTimer();
        ShowViewer();
    }
    return PaneWindow::HandleEvent(code, data);
}

void StatsWindow::ReadControls() {
    // While the mask is being edited it is the user's text, not the device's.
    viewer_.traceMaskText = GP::WStringToUtf8(traceMask_->GetText());
}

void StatsWindow::ShowViewer() {
    receive_->SetText(Wide(viewer_.receiveText));
    send_->SetText(Wide(viewer_.sendText));
    asio_->SetText(Wide(viewer_.asioText));
    // The status line's texts end in a line break; one line shows.
    std::string status = viewer_.statusLine;
    // "Driver not loaded\r\n" loses its line feed, then its carriage return.
    while (!status.empty() && (status.back() == '\n' || status.back() == '\r'))
        status.pop_back();
    status_->SetText(Wide(status));
    // Writing the text during input would overwrite what the user is typing at each poll.
    if (!traceMask_->IsInput()) traceMask_->SetText(Wide(viewer_.traceMaskText), false);
    queryCheck_->SetText(CheckCaption(viewer_.enableQuery));
    Service();
}

} // namespace MV::STATS
