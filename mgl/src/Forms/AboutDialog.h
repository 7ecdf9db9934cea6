#pragma once
// The about box: a dialog over one form whose labels show the program's version and the processor features in use,
// closed by a button of the form. An application subclass names the form and the ids of its labels and button, and
// gives the box a resource manager of its own.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FrameWindow.h"

#include <string>

namespace MV::MGL {

class AboutDialog2 : public Dialog, public ControlListener {
public:
    // The form of the box; it handles its events as a plain form.
    class tAboutForm : public Form {};

    AboutDialog2();

    [[nodiscard]] virtual std::int32_t GetFormId(std::int32_t argument) = 0;
    [[nodiscard]] virtual std::int32_t GetVersionLabelId() = 0;
    [[nodiscard]] virtual std::int32_t GetProcessorLabelId() = 0;
    [[nodiscard]] virtual std::int32_t GetCloseButtonId() = 0;
    // The last step of SetUp; its answer is SetUp's.
    virtual bool OnSetUp(Form& form) {
        (void)form;
        return true;
    }

    // Loads the form, fills the labels and listens to the close button; once, before Run.
    bool SetUp(ResourceManager& resources);
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    [[nodiscard]] tAboutForm& GetAboutForm() { return form_; }

private:
    tAboutForm form_;
};

// "IA32", with the features found in parentheses: "IA32 (SSE2, SSE3)".
[[nodiscard]] std::u16string ProcessorDescription(std::uint32_t features);

} // namespace MV::MGL
