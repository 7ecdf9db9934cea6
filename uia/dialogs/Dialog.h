#pragma once
// A window that runs as a dialog: modal (Create returns when it has ended, running a nested loop meanwhile) or
// modeless. The layer draws no content of its own into a Dialog: the owner (the widget library) paints it. Escape
// asks 1000012 (QueryCancel) and the close box 1000011 (QueryClose); the dialog ends only when the receiver
// handled the query and left it allowed.

#include "uia/windows/WindowBase.h"
#include "uia/windows/WindowImpl.h"

#include <memory>

namespace MV::UIA {

namespace DialogMode {
constexpr std::uint32_t Modal = 1;
constexpr std::uint32_t Modeless = 2;
} // namespace DialogMode

class Dialog : public WindowBase {
public:
    static constexpr std::uint32_t kAnswerClose = 1;
    static constexpr std::uint32_t kAnswerCancel = 2;

    Dialog() = default;
    ~Dialog() override;

    // False while it has a window, with both mode bits, or when the window cannot be made. A modal dialog returns
    // when it has ended (also when the layer shut down or the dialog object was deleted meanwhile).
    bool Create(const WindowParams& params, std::uint32_t mode);
    bool SetMode(std::uint32_t mode);
    void EndDialog();
    [[nodiscard]] bool IsModal() const { return mode_ == DialogMode::Modal; }
    [[nodiscard]] bool IsRunning() const { return running_; }

    bool HandleEvent(std::uint32_t code, void* data) override;

    std::uint32_t answers = kAnswerClose | kAnswerCancel;

private:
    std::uint32_t mode_ = 0;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

namespace DETAIL {
class DialogImpl : public WindowImpl {
public:
    explicit DialogImpl(Dialog* owner)
        : WindowImpl(owner) {}

protected:
    bool Translate(std::uint32_t code, void* data) override;
    // Resizable only with OptionResizable (and a frame); without a title bar with OptionPopupFrame.
    void DescribeFrame(const WindowParams& params, NativeWindowSpec& spec) const override;
};
} // namespace DETAIL

} // namespace MV::UIA
