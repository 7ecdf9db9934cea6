/*
 * Turns a text and two numeric codes into a request and gets an answer for it, from the installed
 * presenter or, when there is none, by logging the text and taking the default button. The
 * presenter pointer is atomic and the caption sits behind a mutex, so either can be replaced while
 * other threads show boxes.
 */
#include "gp/system/MessageBox.h"

#include "gp/system/Log.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace MV::GP {

namespace {

std::atomic<MessageBoxPresenter*> gPresenter{nullptr};

struct Caption {
    std::mutex lock;
    std::u16string text = u"Morvane";
};

Caption& TheCaption() {
    static Caption caption;
    return caption;
}

} // namespace

void SetMessageBoxPresenter(MessageBoxPresenter* presenter) {
    gPresenter.store(presenter, std::memory_order_release);
}

void SetMessageBoxCaption(std::u16string_view caption) {
    Caption& c = TheCaption();
    std::lock_guard guard(c.lock);
    c.text = caption.empty() ? std::u16string(u"Morvane") : std::u16string(caption.substr(0, kMaxCaptionUnits));
}

// Returns a copy made under the lock, so a later caption change cannot touch it.
std::u16string GetMessageBoxCaption() {
    Caption& c = TheCaption();
    std::lock_guard guard(c.lock);
    return c.text;
}

MessageBoxRequest MakeMessageBoxRequest(std::u16string_view text, std::int32_t buttons, std::int32_t defaultButton) {
    using R = MessageResult;
    MessageBoxRequest request;
    request.text = text;
    // Each branch stores at least one button; the search from begin() + 1 below relies on that.
    switch (static_cast<MessageButtons>(buttons)) {
    case MessageButtons::OkCancel:
        request.buttons = {R::Ok, R::Cancel};
        break;
    case MessageButtons::YesNo:
        request.buttons = {R::Yes, R::No};
        break;
    case MessageButtons::YesNoCancel:
        request.buttons = {R::Yes, R::No, R::Cancel};
        break;
    case MessageButtons::RetryCancel:
        request.buttons = {R::Retry, R::Cancel};
        break;
    case MessageButtons::AbortRetryIgnore:
        request.buttons = {R::Abort, R::Retry, R::Ignore};
        break;
    default:
        request.buttons = {R::Ok};
        break;
    }
    // Only a later button can be made the default; the first one is the default anyway.
    const auto found = std::find(request.buttons.begin() + 1, request.buttons.end(), static_cast<R>(defaultButton));
    // For example, codes 3 and 3 give Yes, No, Cancel with No at index 1. Codes 3 and 2 name the
    // first button, which the search skips, so the index is 0.
    request.defaultIndex =
        found == request.buttons.end() ? 0 : static_cast<std::size_t>(found - request.buttons.begin());
    return request;
}

MessageResult ShowMessageBox(std::u16string_view text, std::int32_t buttons, std::int32_t defaultButton) {
    const std::u16string caption = GetMessageBoxCaption();
    MessageBoxRequest request = MakeMessageBoxRequest(text, buttons, defaultButton);
    // The request only views the caption, so the local copy has to live until Show returns.
    request.caption = caption;
    if (MessageBoxPresenter* presenter = gPresenter.load(std::memory_order_acquire)) return presenter->Show(request);
    std::u16string line = caption;
    line += u": ";
    line += text;
    WriteLogLine(nullptr, line);
    return request.buttons[request.defaultIndex];
}

} // namespace MV::GP
