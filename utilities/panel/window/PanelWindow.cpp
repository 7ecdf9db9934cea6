/*
 * Builds the panel's widgets and keeps them in step with the form's models. Data runs in a circle:
 * a list's selection goes through Choose into the model and the form's OnCommand, and Changed then
 * copies the models, the description and the status back into the widgets. The device watcher,
 * driver notifications and later starts reach the frame through inbox_, whose handler turns posted
 * codes into calls. Open builds the widgets before it starts the frame, so that Changed finds
 * them.
 */
#include "utilities/panel/window/PanelWindow.h"

#include "utilities/common/UtilityProgram.h"
#include "utilities/panel/window/AboutWindow.h"
#include "utilities/panel/window/TrayIcon.h"

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/controls/DropDownList.h"
#include "driver/mwl/controls/MultiLineText.h"
#include "driver/mwl/widgets/Bar.h"

#include "gp/system/MessageBox.h"
#include "uia/fonts/Font.h"
#include "uia/windows/WindowImpl.h"

namespace MV::PANEL {

namespace {

constexpr std::int32_t kPosition = 80;
constexpr std::int32_t kLabelWidth = 130;
constexpr std::int32_t kRowHeight = 34;
constexpr std::int32_t kDescriptionHeight = 66;
constexpr std::int32_t kHeadingHeight = 26;
constexpr std::int32_t kGroupFrame = 16;  // the group's margins, top and bottom
constexpr std::int32_t kGroupSpacing = 6; // between a group's rows
constexpr std::u16string_view kReady = u"Ready";

// What the worker threads post to the window.
namespace Posted {
constexpr std::uint32_t DriverNotification = 1;
constexpr std::uint32_t Arrived = 2;
constexpr std::uint32_t Removed = 3;
constexpr std::uint32_t Reopen = 4;
} // namespace Posted

using MWL::Bar;
using UTILITIES::MakeBar;

// Breaks the text at spaces into lines no wider than the width; a word wider than that stands on its own line.
std::u16string Wrap(std::u16string_view text, UIA::Font* font, std::int32_t width) {
    if (font == nullptr || width <= 0) return std::u16string(text);
    std::u16string out;
    std::u16string line;
    std::size_t start = 0;
    // The test includes start == size, so an empty text still makes one pass and a trailing space
    // is kept as an empty last word.
    while (start <= text.size()) {
        std::size_t end = text.find(u' ', start);
        if (end == std::u16string_view::npos) end = text.size();
        const std::u16string_view word = text.substr(start, end - start);
        std::u16string candidate = line.empty() ? std::u16string(word) : line + u' ' + std::u16string(word);
        // With room for 11 equally wide characters, "low latency mode" gives the line "low
        // latency" and then "mode". The check for an empty line lets a word that is too wide by
        // itself through, without an empty line before it.
        if (!line.empty() && font->MeasureText(candidate) > width) {
            out += line + u'\n';
            line = word;
        } else {
            line = std::move(candidate);
        }
        start = end + 1;
    }
    return out + line;
}

std::vector<std::u16string> Texts(const CEnumBox& box) {
    std::vector<std::u16string> texts;
    for (const CEnumBox::Item& item : box.Items())
        texts.push_back(item.text);
    return texts;
}

} // namespace

// Members are made in the order of their declaration, so the frame is built before the widget
// pointers, status_ and inbox_ are set. Its constructor may keep the view it is given but must not
// call it.
PanelWindow::PanelWindow(CMvStaticDrvIntf& device, std::string_view interfaceText)
    : interface_(interfaceText)
    , frame_(device, interfaceText, *this)
    , inbox_([this](std::uint32_t code) {
        if (code == Posted::DriverNotification) frame_.OnDriverNotification();
        if (code == Posted::Arrived || code == Posted::Removed) OnPresence(code == Posted::Arrived);
        if (code == Posted::Reopen) frame_.OnOpen();
    }) {}

PanelWindow::~PanelWindow() {
    // The threads that post go first, then the inbox they post to.
    watcher_.Stop();
    frame_.OnDestroy();
    inbox_.Unregister();
    tray_.reset();
    about_.reset();
    if (IsOpen()) Close();
    SetRoot(nullptr, u"", false);
    SetStyleSheet(nullptr);
}

// The enum's values index boxes_; the result is null until Build has run.
MWL::DropDownList* PanelWindow::GetBox(CMvCplForm::Box box) const {
    return boxes_[static_cast<int>(box)];
}

const std::u16string& PanelWindow::GetStatusText() const {
    return status_->GetText();
}

void PanelWindow::Build() {
    sheet_ = UTILITIES::MakeUtilitySheet();
    SetStyleSheet(sheet_.get());
    Bar* root = MakeBar(MWL::BarDirection::TopToBottom, "frame");
    Bar* page = MakeBar(MWL::BarDirection::TopToBottom, "page");

    // Adds a row of a label and a list, and enters the list in boxes_ under its enum value. The
    // list's handler keeps box by value, because the parameter is gone when the user chooses.
    const auto labelled = [&](Bar* parent, std::u16string_view label, CMvCplForm::Box box) {
        Bar* row = MakeBar(MWL::BarDirection::LeftToRight, "row");
        row->SetMinimumSize(0, kRowHeight);
        auto* name = &(new MWL::Label())->Init(label, nullptr);
        name->SetMinimumSize(kLabelWidth, name->GetMinimumSize().height);
        row->AddChild(name, u"label");
        auto* list = &(new MWL::DropDownList())->Init(nullptr);
        list->onSelectionChanged = [this, box](std::int32_t index) { Choose(box, index); };
        row->AddChild(list, u"box");
        row->SetStretchChild(1);
        parent->AddChild(row, u"row");
        boxes_[static_cast<int>(box)] = list;
    };
    // A group is as tall as its heading and rows; a bar does not grow to fit its children by itself.
    const auto group = [&](std::u16string_view heading, std::int32_t rows) {
        Bar* g = MakeBar(MWL::BarDirection::TopToBottom, "group");
        // Two rows need 16 + 26 + 2 * (34 + 6) = 122, one row 82. A row added to a group needs the
        // count raised where the group is made.
        g->SetMinimumSize(0, kGroupFrame + kHeadingHeight + rows * (kRowHeight + kGroupSpacing));
        g->AddChild(&(new MWL::Label())->Init(heading, "heading"), u"heading");
        page->AddChild(g, u"group");
        return g;
    };

    labelled(page, u"Presets:", CMvCplForm::Box::Preset);
    description_ = &(new MWL::MultiLineText())->Init(u"", nullptr);
    description_->SetMinimumSize(0, kDescriptionHeight);
    page->AddChild(description_, u"description");
    Bar* latency = group(u"Soundcard Latency Settings", 2);
    labelled(latency, u"USB Buffersize:", CMvCplForm::Box::Usb);
    labelled(latency, u"Audio Buffersize:", CMvCplForm::Box::Audio);
    Bar* format = group(u"Buffer Format", 1);
    labelled(format, u"Sample Rate:", CMvCplForm::Box::Rate);
    page->AddChild(MakeBar(MWL::BarDirection::LeftToRight, nullptr), u"space");

    Bar* buttons = MakeBar(MWL::BarDirection::LeftToRight, "row");
    buttons->SetMinimumSize(0, kRowHeight);
    auto* about = &(new MWL::Button())->Init(u"About", nullptr);
    about->onClicked = [this](const MWL::ButtonEvent&) { frame_.Form().OnAbout(); };
    buttons->AddChild(about, u"about");
    buttons->AddChild(MakeBar(MWL::BarDirection::LeftToRight, nullptr), u"space");
    auto* ok = &(new MWL::Button())->Init(u"OK", nullptr);
    ok->onClicked = [this](const MWL::ButtonEvent&) { frame_.Form().OnOK(); };
    buttons->AddChild(ok, u"ok");
    buttons->SetStretchChild(1);
    page->AddChild(buttons, u"buttons");
    // Stretch indexes count the children in the order they were added: 0 is the presets row, 1 the
    // description, 2 and 3 the groups and 4 the empty bar. A child added before the bar shifts its
    // index.
    page->SetStretchChild(4);
    root->AddChild(page, u"page");

    Bar* statusBar = MakeBar(MWL::BarDirection::LeftToRight, "row");
    statusBar->SetMinimumSize(0, kRowHeight - 4);
    statusBar->AddChild(&(new MWL::Label())->Init(kReady, "status"), u"default");
    status_ = &(new MWL::Label())->Init(u"", "status");
    status_->SetMinimumSize(kStatusPaneWidth, status_->GetMinimumSize().height);
    statusBar->AddChild(status_, u"connection");
    statusBar->SetStretchChild(0);
    root->AddChild(statusBar, u"status");
    root->SetStretchChild(0);
    SetRoot(root, u"root", true);
}

bool PanelWindow::Open() {
    if (IsOpen()) return true;
    Build();
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::PositionGiven | UIA::WindowParams::ClientSize;
    params.rect = {kPosition, kPosition, kPosition + kWidth, kPosition + kHeight};
    params.SetTitle(CMainFrame::kCaption);
    if (!PaneWindow::Open(params)) return false;
    // The panel keeps the size of its form.
    if (UIA::NativeWindow* native = GetPlatformWindow()->GetNative())
        native->SetSizeLimits(kWidth, kHeight, kWidth, kHeight);
    // Comes before the watcher, which is given the connection state that this call leaves.
    frame_.OnCreate();
    tray_ = std::make_unique<TrayIcon>(sheet_.get());
    // tray_ is kept only when the icon is docked, so a non-null tray_ tells HandleEvent that a
    // minimised panel can be hidden.
    if (tray_->Open(CMainFrame::kCaption)) {
        tray_->onOpen = [this] { frame_.OnOpen(); };
        tray_->onAbout = [this] { frame_.Form().OnAbout(); };
        tray_->onExit = [this] { Close(); };
    } else {
        tray_.reset();
    }
    (void)watcher_.Start(interface_, frame_.IsConnected(),
                         [this](bool present) { (void)inbox_.Post(present ? Posted::Arrived : Posted::Removed); });
    Window::Show(true);
    return true;
}

void PanelWindow::OnPresence(bool present) {
    if (present)
        frame_.OnDeviceArrival();
    else
        frame_.OnDeviceRemoval();
}

bool PanelWindow::HandleEvent(std::uint32_t code, void* data) {
    // Minimised, the panel goes into the tray; without one it stays where the window manager put it, in reach.
    if (code == UIA::Event::Sized && data != nullptr && tray_ &&
        static_cast<const UIA::SizeEventData*>(data)->state == static_cast<int>(UIA::NativeWindowState::Minimized)) {
        frame_.OnMinimize();
        return true;
    }
    // The window can go before the object does, for example by the tray's Exit, so the watcher and
    // the frame are stopped here too. The destructor makes both calls again.
    if (code == UIA::Event::Destroyed) {
        watcher_.Stop();
        frame_.OnDestroy();
    }
    return PaneWindow::HandleEvent(code, data);
}

void PanelWindow::Choose(CMvCplForm::Box box, std::int32_t index) {
    // Set while Changed fills the lists: a selection reported then is the program's, not the
    // user's, and must not run a command.
    if (updating_) return;
    CMvCplForm& form = frame_.Form();
    CEnumBox* model[] = {&form.PresetBox(), &form.UsbBox(), &form.AudioBox(), &form.RateBox()};
    // The model takes the choice first, as OnCommand is told only which box changed. The array's
    // order must match CMvCplForm::Box. Changed then refreshes all four lists, since one choice
    // may alter the others.
    model[static_cast<int>(box)]->Select(index);
    form.OnCommand(box);
    Changed();
}

void PanelWindow::Changed() {
    // A change reported before Build has made the widgets has nothing to fill.
    if (status_ == nullptr) return;
    updating_ = true;
    CMvCplForm& form = frame_.Form();
    const CEnumBox* model[] = {&form.PresetBox(), &form.UsbBox(), &form.AudioBox(), &form.RateBox()};
    for (int i = 0; i < 4; ++i) {
        boxes_[i]->SetItems(Texts(*model[i]), model[i]->Selected());
        boxes_[i]->SetEnabled(model[i]->IsEnabled());
    }
    const GP::Rect box = description_->GetContentBox();
    description_->SetText(Wrap(form.Description(), description_->GetFont(), box.Width()));
    status_->SetText(frame_.StatusText());
    updating_ = false;
    Service();
}

void PanelWindow::ShowError(std::u16string_view text) {
    if (errorSink) {
        errorSink(text);
        return;
    }
    // The caption outlasts the call, so the former one is copied here and put back after the box.
    const std::u16string caption = GP::GetMessageBoxCaption();
    GP::SetMessageBoxCaption(u"Error");
    (void)GP::ShowMessageBox(text, GP::MessageButtons::Ok);
    GP::SetMessageBoxCaption(caption);
}

void PanelWindow::ClosePanel() {
    Close();
}

void PanelWindow::ShowAbout(const AboutTexts& texts) {
    // Made at the first request and reused after that; sheet_ exists only once Build has run. A
    // panel at 80, 80 puts the box at 110, 140.
    if (!about_) about_ = std::make_unique<AboutWindow>(sheet_.get());
    const GP::Point at = GetPosition(true);
    (void)about_->Present(texts, {at.x + 30, at.y + 60});
    Changed(); // the box may have opened the device
}

void PanelWindow::Show(bool visible) {
    // Qualified, because a plain Show would call this override again without end.
    Window::Show(visible);
    if (visible && GetPlatformWindow() != nullptr) GetPlatformWindow()->BringToTop();
}

bool PanelWindow::IsShown() const {
    return IsVisible();
}

// Only posts, so the calling thread does not touch the frame; OnOpen runs from the inbox.
void PanelWindow::PostReopen() {
    (void)inbox_.Post(Posted::Reopen);
}

void PanelWindow::PostDriverNotification() {
    (void)inbox_.Post(Posted::DriverNotification);
}

} // namespace MV::PANEL
