/*
 * Shows the message boxes the base library asks for, drawn and handled by the layer itself. The
 * library calls the installed presenter, which offers the request to the widget hook first and
 * otherwise runs a modal dialog. That dialog fixes its layout in the constructor, then only paints
 * and reacts to input until a button or a cancel settles the answer. The hook and the presenter
 * are plain globals without a lock.
 */
#include "uia/dialogs/MessageBoxPresenter.h"
#include "uia/dialogs/WidgetHook.h"

#include "uia/dialogs/Dialog.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"
#include "uia/picture/Picture.h"

#include "gp/locale/TranslationTable.h"

#include <algorithm>
#include <thread>

namespace MV::UIA {

namespace {

// Not owned; null means that no hook is asked and the built-in box is used.
WidgetHook* gHook = nullptr;

constexpr std::int32_t kPadding = 16;
constexpr std::int32_t kButtonWidth = 84;
constexpr std::int32_t kButtonHeight = 26;
constexpr std::int32_t kButtonGap = 8;
constexpr std::int32_t kMaxTextWidth = 420;

// The English names double as keys: Paint passes them to the translation table before drawing.
const char* ButtonName(GP::MessageResult r) {
    switch (r) {
    case GP::MessageResult::Ok:
        return "OK";
    case GP::MessageResult::Cancel:
        return "Cancel";
    case GP::MessageResult::Yes:
        return "Yes";
    case GP::MessageResult::No:
        return "No";
    case GP::MessageResult::Abort:
        return "Abort";
    case GP::MessageResult::Retry:
        return "Retry";
    case GP::MessageResult::Ignore:
        return "Ignore";
    }
    return "OK";
}

// Words wrapped into lines no wider than the width.
std::vector<std::u16string> WrapText(Font& font, std::u16string_view text, std::int32_t width) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    // The comparison includes the end, so empty text gives one empty line and "a\n" gives "a" and
    // an empty line.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view para = text.substr(start, end - start);
        std::u16string line;
        std::size_t i = 0;
        while (i < para.size()) {
            std::size_t j = para.find(u' ', i);
            if (j == std::u16string_view::npos) j = para.size();
            std::u16string candidate = line.empty() ? std::u16string(para.substr(i, j - i))
                                                    : line + u" " + std::u16string(para.substr(i, j - i));
            // The first word of a line is taken without measuring. A single word wider than the
            // limit thus gets a line of its own instead of being split.
            if (!line.empty() && font.MeasureText(candidate) > width) {
                lines.push_back(line);
                line = std::u16string(para.substr(i, j - i));
            } else {
                line = candidate;
            }
            i = j + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Keeps a reference to the request, which must outlive the dialog. The answer starts as the
// default button, or Ok when there are no buttons, so there is a result even if the window cannot
// be created.
class MessageBoxDialog final : public Dialog {
public:
    explicit MessageBoxDialog(const GP::MessageBoxRequest& request)
        : request_(request)
        , result_(request.buttons.empty() ? GP::MessageResult::Ok : request.buttons[request.defaultIndex]) {
        focus_ = std::min(request.defaultIndex, request.buttons.size() - 1);
        Font& font = GetDefaultGuiFont();
        lines_ = WrapText(font, request.text, kMaxTextWidth);
        std::int32_t textWidth = 0;
        for (const auto& l : lines_)
            textWidth = std::max(textWidth, font.MeasureText(l));
        const auto n = static_cast<std::int32_t>(request.buttons.size());
        // The wider of the text and the button row decides. Three buttons need 3 * 84 + 2 * 8 =
        // 268, so with shorter text the box is 268 + 32 = 300 wide.
        width_ = std::max(textWidth, n * kButtonWidth + (n - 1) * kButtonGap) + 2 * kPadding;
        lineHeight_ = std::max(font.GetLineHeight(), 14);
        // From top to bottom: padding, text, padding, buttons, padding. Two lines of height 14
        // give 16 + 28 + 16 + 26 + 16 = 102.
        height_ =
            kPadding + static_cast<std::int32_t>(lines_.size()) * lineHeight_ + kPadding + kButtonHeight + kPadding;
    }

    // The answer is read from result_ right after Create, so every way of ending the box has to
    // set result_ before the dialog closes.
    GP::MessageResult Run() {
        WindowParams p;
        p.flags = WindowParams::SizeGiven | WindowParams::TitleGiven;
        p.rect = GP::Rect{0, 0, width_, height_};
        p.title = std::u16string(request_.caption);
        if (!Create(p, DialogMode::Modal)) return result_;
        return result_;
    }

    bool HandleEvent(std::uint32_t code, void* data) override {
        switch (code) {
        case Event::Paint:
            Paint(*static_cast<DeviceContext*>(data));
            return true;
        case Event::QueryCancel:
        case Event::QueryClose:
            // Set before the base class handles the event, since that may end the dialog.
            result_ = CancelAnswer();
            return Dialog::HandleEvent(code, data);
        case Event::KeyDown: {
            const std::uint32_t key = static_cast<KeyEventData*>(data)->key & Key::KeyMask;
            if (key == Key::Enter || key == Key::Space) {
                Choose(focus_);
                return true;
            }
            if (key == Key::Tab || key == Key::Right || key == Key::Left) {
                const std::size_t n = request_.buttons.size();
                // The index is unsigned, so a step left adds n - 1 instead of subtracting 1. With
                // 3 buttons, left from 0 gives (0 + 2) % 3 = 2, and right from 2 gives 0.
                focus_ = key == Key::Left ? (focus_ + n - 1) % n : (focus_ + 1) % n;
                Invalidate();
                return true;
            }
            return false;
        }
        case Event::MouseButton: {
            const auto* b = static_cast<MouseButtonEventData*>(data);
            // A button is chosen when the left mouse button is released over it; other mouse
            // button events are consumed without effect.
            if (b->button != MouseButtonBit::Left || b->action != ButtonAction::Released) return true;
            for (std::size_t i = 0; i < request_.buttons.size(); ++i)
                if (ButtonRect(i).ContainsPoint({b->x, b->y})) Choose(i);
            return true;
        }
        default:
            return Dialog::HandleEvent(code, data);
        }
    }

private:
    // Picks the answer for a box closed without a button, trying the least committing ones first.
    // Yes and No give No; Abort, Retry and Ignore give Ignore; a box with only OK gives Ok.
    GP::MessageResult CancelAnswer() const {
        for (GP::MessageResult r : {GP::MessageResult::Cancel, GP::MessageResult::No, GP::MessageResult::Ignore})
            if (std::find(request_.buttons.begin(), request_.buttons.end(), r) != request_.buttons.end()) return r;
        return request_.buttons.empty() ? GP::MessageResult::Ok : request_.buttons.back();
    }

    // Painting and mouse handling both use this, so the clickable area matches what is drawn. The
    // row is centred: in a box 300 wide, three buttons start at 16, 108 and 200, and the last ends
    // at 284.
    GP::Rect ButtonRect(std::size_t i) const {
        const auto n = static_cast<std::int32_t>(request_.buttons.size());
        const std::int32_t total = n * kButtonWidth + (n - 1) * kButtonGap;
        const std::int32_t x = (width_ - total) / 2 + static_cast<std::int32_t>(i) * (kButtonWidth + kButtonGap);
        const std::int32_t y = height_ - kPadding - kButtonHeight;
        return GP::Rect{x, y, x + kButtonWidth, y + kButtonHeight};
    }

    void Choose(std::size_t i) {
        if (i >= request_.buttons.size()) return;
        // Stored before EndDialog, because Run returns this value once the dialog is over.
        result_ = request_.buttons[i];
        EndDialog();
    }

    void Paint(DeviceContext& dc) {
        Picture& p = *dc.GetTarget();
        Font& font = GetDefaultGuiFont();
        p.FillRect(0, 0, width_, height_, BuiltInLook::Face);
        std::int32_t y = kPadding;
        for (const auto& line : lines_) {
            font.DrawText(p, kPadding, y, line, BuiltInLook::Text);
            // Must advance by the same line height the constructor used for the box height, or the
            // text would run into the buttons.
            y += lineHeight_;
        }
        for (std::size_t i = 0; i < request_.buttons.size(); ++i) {
            const GP::Rect r = ButtonRect(i);
            const bool focused = i == focus_;
            p.FillRectangle(r, focused ? BuiltInLook::Highlight : BuiltInLook::Field);
            p.DrawRect(r.left, r.top, r.Width(), r.Height(), BuiltInLook::Border);
            const std::u16string& name = GP::GetLibTranslationTable().TranslateW(ButtonName(request_.buttons[i]));
            const std::int32_t tx = r.left + font.GetAlignOffset(name, 0, r.Width());
            font.DrawText(p, tx, r.top + (r.Height() - font.GetLineHeight()) / 2, name,
                          focused ? BuiltInLook::HighlightText : BuiltInLook::Text);
        }
    }

    const GP::MessageBoxRequest& request_;
    GP::MessageResult result_;
    std::size_t focus_ = 0;
    std::vector<std::u16string> lines_;
    std::int32_t width_ = 0, height_ = 0, lineHeight_ = 14;
};

// Remembers the thread it was created on as the UI thread, so it has to be installed from there.
class LayerPresenter final : public GP::MessageBoxPresenter {
public:
    GP::MessageResult Show(const GP::MessageBoxRequest& request) override {
        const GP::MessageResult fallback =
            request.buttons.empty() ? GP::MessageResult::Ok : request.buttons[request.defaultIndex];
        // A dialog belongs to the UI thread; a request from another thread gets the default answer
        // at once, and nothing is shown.
        if (std::this_thread::get_id() != uiThread) return fallback;
        if (WidgetHook* hook = GetWidgetHook())
            if (auto r = hook->ShowMessageBox(request)) return *r;
        MessageBoxDialog box(request);
        return box.Run();
    }
    std::thread::id uiThread = std::this_thread::get_id();
};

LayerPresenter* gPresenter = nullptr;

} // namespace

void SetWidgetHook(WidgetHook* hook) {
    gHook = hook;
}

WidgetHook* GetWidgetHook() {
    return gHook;
}

void InstallLayerMessageBox() {
    // A second call changes nothing and keeps the thread recorded by the first.
    if (gPresenter != nullptr) return;
    gPresenter = new LayerPresenter();
    GP::SetMessageBoxPresenter(gPresenter);
}

void RemoveLayerMessageBox() {
    if (gPresenter == nullptr) return;
    // Withdrawn from the library before it is deleted, so the library is not left holding a
    // dangling pointer.
    GP::SetMessageBoxPresenter(nullptr);
    delete gPresenter;
    gPresenter = nullptr;
}

} // namespace MV::UIA
