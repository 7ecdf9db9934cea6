/*
 * Runs a window as a dialog and decides when it may end. Create makes a DialogImpl and, for a
 * modal dialog, blocks in a nested loop until platformWindow_ is null or the dialog object is
 * gone. DialogImpl::Translate turns the close box and Escape into queries, which
 * Dialog::HandleEvent answers from the bits in answers. EndDialog closes without asking.
 */
#include "uia/dialogs/Dialog.h"

#include "uia/app/UiLoop.h"
#include "uia/keys/KeyCodes.h"

namespace MV::UIA {

Dialog::~Dialog() {
    *alive_ = false;
}

bool Dialog::SetMode(std::uint32_t mode) {
    if (platformWindow_ != nullptr) return false;
    if ((mode & DialogMode::Modal) && (mode & DialogMode::Modeless)) return false;
    // A mode with neither bit, such as 0, becomes Modal, so IsModal holds a definite answer after
    // a successful call.
    mode_ = (mode & DialogMode::Modeless) ? DialogMode::Modeless : DialogMode::Modal;
    return true;
}

bool Dialog::Create(const WindowParams& params, std::uint32_t mode) {
    if (!SetMode(mode)) return false;
    auto* impl = new DETAIL::DialogImpl(this);
    // Set before the window is made, because the check after impl->Create compares against it to
    // notice a dialog that ended meanwhile.
    platformWindow_ = impl;
    const NativeWindowKind kind = mode_ == DialogMode::Modal ? NativeWindowKind::Modal : NativeWindowKind::TopLevel;
    if (!impl->Create(params, kind)) {
        platformWindow_ = nullptr;
        delete impl;
        return false;
    }
    // A dialog that ended while it was being made has no window left to run.
    if (platformWindow_ != impl) return true;
    if (mode_ == DialogMode::Modeless) return true;
    impl->SetFocus();
    running_ = true;
    // The dialog may be deleted while it runs (its owner went away): the token tells without touching it.
    std::shared_ptr<bool> alive = alive_;
    RunNestedLoop([&] { return !*alive || platformWindow_ == nullptr; });
    if (!*alive) return true;
    running_ = false;
    // The loop can also end with the window still there, for instance when the layer shuts down;
    // the window must not outlive its modal run.
    if (platformWindow_ != nullptr) platformWindow_->Close();
    return true;
}

void Dialog::EndDialog() {
    if (platformWindow_ != nullptr) platformWindow_->Close();
}

bool Dialog::HandleEvent(std::uint32_t code, void* data) {
    if (code == Event::QueryClose) {
        static_cast<Permission*>(data)->allowed = (answers & kAnswerClose) != 0;
        return true;
    }
    if (code == Event::QueryCancel) {
        static_cast<Permission*>(data)->allowed = (answers & kAnswerCancel) != 0;
        return true;
    }
    return WindowBase::HandleEvent(code, data);
}

void DETAIL::DialogImpl::DescribeFrame(const WindowParams& params, NativeWindowSpec& spec) const {
    spec.resizable =
        (params.options & WindowParams::OptionResizable) != 0 && (params.options & WindowParams::OptionNoFrame) == 0;
    spec.decorated = (params.options & WindowParams::OptionPopupFrame) == 0;
}

bool DETAIL::DialogImpl::Translate(std::uint32_t code, void* data) {
    if (code == Event::QueryClose) {
        auto* p = static_cast<Permission*>(data);
        if (SendEvent(code, p, false) && p->allowed) Close();
        return true;
    }
    if (code == Event::KeyDown) {
        if (WindowImpl::Translate(code, data)) return true;
        const auto* k = static_cast<const KeyEventData*>(data);
        // Only a plain Escape counts: with a modifier held the comparison fails and the key stays
        // unhandled.
        if ((k->key & (Key::KeyMask | Modifier::All)) != Key::Escape) return false;
        Permission p;
        if (SendEvent(Event::QueryCancel, &p, false) && p.allowed) Close();
        return true;
    }
    return WindowImpl::Translate(code, data);
}

} // namespace MV::UIA
