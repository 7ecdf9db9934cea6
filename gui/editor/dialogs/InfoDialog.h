#pragma once
// The editor's one modal notice and question box. Every question is asked under a name: the name keys the
// remembered answer, so a question whose box offers "Never show this dialog again" answers by itself once the user
// ticked it. The form and its layout are always the same; the caller gives the text, the title and the buttons.
//
// Threads: GUI thread only. One box runs at a time.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/FrameWindow.h"

#include <cstdint>
#include <memory>
#include <string>

namespace MV::PM::GUI {

class InfoDialog : public MGL::Dialog, public MGL::ControlListener {
public:
    // Button bits of a question, which are also the answers; the check box adds its bit to the answer.
    static constexpr std::int32_t kOk = 0x1;
    static constexpr std::int32_t kCancel = 0x2;
    static constexpr std::int32_t kYes = 0x4;
    static constexpr std::int32_t kNo = 0x8;
    static constexpr std::int32_t kNeverAgain = 0x10;
    // Answers when nothing was asked: the modal run failed, or another box runs or there is no form manager.
    static constexpr std::int32_t kRunFailed = 2;
    static constexpr std::int32_t kNotShown = 64;

    static constexpr std::int32_t kFormId = 416;

    struct Question {
        std::string name;
        std::int32_t flags = kOk;
        std::u16string text;
        std::u16string title;
    };

    InfoDialog(MGL::Form* parentForm, std::string keyPrefix);
    ~InfoDialog() override;

    [[nodiscard]] std::int32_t Run(const Question& question);
    // Shows a notice without waiting for it: the host's window and the editor go on while it is up, and its
    // answer is remembered when a button closes it. False when it was not shown (remembered, already up, or the
    // form could not be loaded). A notice shown again while up takes the new text.
    bool Show(const Question& question);
    [[nodiscard]] bool IsShown() const { return GetPlatformWindow() != nullptr; }
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // The settings that remember a question: "never again" under the key, the last answer under key + "_VALUE".
    [[nodiscard]] std::string SettingKey(const std::string& name) const { return keyPrefix + name; }
    [[nodiscard]] MGL::Form* GetShownForm() const { return form.get(); }

protected:
    // Runs the box modally; returns when it ends, false when it could not run.
    virtual bool RunModal(UIA::WindowParams params) { return MGL::Dialog::Run(std::move(params)); }

private:
    // Loads the box's form for the question; false when it does not load.
    [[nodiscard]] bool Prepare(const Question& question);
    [[nodiscard]] UIA::WindowParams Params(const Question& question) const;
    [[nodiscard]] bool Remembered(const std::string& key, std::int32_t& stored) const;
    // Keeps the answer (with the check box's bit) for the next time the question is asked.
    void Remember(bool ticked);
    [[nodiscard]] bool Ticked() const;
    void Configure(const Question& question);
    [[nodiscard]] UIA::WindowBase* ParentWindow() const;

    MGL::Form* parentForm = nullptr;
    std::unique_ptr<MGL::Form> form;
    std::int32_t answer = 0;
    std::int32_t flags = 0;
    std::string keyPrefix;
    // The key of the question now shown.
    std::string shownKey;
    bool modeless = false;
};

} // namespace MV::PM::GUI
