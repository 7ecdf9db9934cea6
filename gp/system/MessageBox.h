#pragma once
// The library's message box: questions and warnings with the application's caption. The UI layer presents it by
// installing a MessageBoxPresenter; until then (and in tools without a display) the text goes to standard error and
// the default button is taken as the answer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace MV::GP {

// Button sets; the numbers are the library codes that callers pass.
enum class MessageButtons : std::int32_t {
    Ok = 0,
    OkCancel = 1,
    YesNo = 2,
    YesNoCancel = 3,
    RetryCancel = 4,
    AbortRetryIgnore = 5,
};

// Answers, also used as default-button codes.
enum class MessageResult : std::int32_t { Ok = 0, Cancel = 1, Yes = 2, No = 3, Abort = 4, Retry = 5, Ignore = 6 };

// What a presenter shows: the buttons in display order and the index of the default one.
struct MessageBoxRequest {
    std::u16string_view text;
    std::u16string_view caption;
    std::vector<MessageResult> buttons;
    std::size_t defaultIndex = 0;
};

// Implemented by the UI layer. Show blocks the calling thread until the user answers; it may be called from any
// thread. A box that cannot be shown answers MessageResult::Ok.
class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    virtual MessageResult Show(const MessageBoxRequest& request) = 0;
};

// Installs the presenter (null removes it). It must stay alive while installed.
void SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// The caption of every box: the application's name, at most kMaxCaptionUnits units; "Morvane" until one is set or
// when an empty one is given.
void SetMessageBoxCaption(std::u16string_view caption);
[[nodiscard]] std::u16string GetMessageBoxCaption();
constexpr std::size_t kMaxCaptionUnits = 256;

// The request for a button-set code (any unknown code gives an OK box) and a default-button code (a code that names
// no later button of the set leaves the first one the default).
[[nodiscard]] MessageBoxRequest MakeMessageBoxRequest(std::u16string_view text, std::int32_t buttons,
                                                      std::int32_t defaultButton);

MessageResult ShowMessageBox(std::u16string_view text, std::int32_t buttons, std::int32_t defaultButton = 0);
inline MessageResult ShowMessageBox(std::u16string_view text, MessageButtons buttons,
                                    MessageResult defaultButton = MessageResult::Ok) {
    return ShowMessageBox(text, static_cast<std::int32_t>(buttons), static_cast<std::int32_t>(defaultButton));
}

} // namespace MV::GP
