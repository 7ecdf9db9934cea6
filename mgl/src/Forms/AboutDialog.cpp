/*
 * Fills an about box from its form: SetUp loads the form, writes the version and processor texts
 * into the labels and listens to the close button, whose action later ends the dialog. Labels and
 * button are looked up by the ids the subclass gives, and one that is absent or of another class
 * is passed over.
 */
#include "mgl/src/Forms/AboutDialog.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/app/AppModule.h"

#include "gp/locale/TranslationTable.h"
#include "gp/system/SystemInfo.h"
#include "gp/text/Convert.h"

namespace MV::MGL {

namespace {

// Processor feature bits of the features the box names; AltiVec has no bit on this processor family.
constexpr std::uint32_t kAltiVec = 0x10000;

// The control of that id, when it is of exactly that class.
Control* FindOfClass(Form& form, std::int32_t id, std::string_view className) {
    Control* control = form.GetControl(id);
    return control != nullptr && control->GetClassName() == className ? control : nullptr;
}

} // namespace

std::u16string ProcessorDescription(std::uint32_t features) {
    struct Named {
        std::uint32_t bit;
        const char* name;
    };
    static constexpr Named kFeatures[] = {
        {GP::kCpuSSE, "SSE, "}, {GP::kCpuSSE2, "SSE2, "}, {GP::kCpuSSE3, "SSE3, "}, {kAltiVec, "AltiVec, "}};
    std::string list;
    for (const Named& f : kFeatures)
        if ((features & f.bit) != 0) list += GP::GetLibTranslationTable().Translate(f.name);
    std::u16string text = u"IA32";
    // With the SSE and SSE2 bits set and the names left untranslated, the list is "SSE, SSE2, ";
    // cutting the last two bytes gives "IA32 (SSE, SSE2)". No known feature leaves plain "IA32".
    if (list.size() >= 2) {
        list.resize(list.size() - 2);
        text += u" (" + GP::Utf8ToWString(list) + u")";
    }
    return text;
}

AboutDialog2::AboutDialog2()
    : Dialog(nullptr, nullptr, true) {}

bool AboutDialog2::SetUp(ResourceManager& resources) {
    SetResourceManager(&resources);
    form_.SetResourceManager(&resources);
    (void)GetFormManager()->LoadAndAppendForm(&form_, GetFormId(1), true);
    // The cast relies on FindOfClass having compared the exact class name, so a label registered
    // under another name is left as the form has it.
    if (auto* version = static_cast<LabelControl*>(FindOfClass(form_, GetVersionLabelId(), "Label"))) {
        std::string text;
        if (UIA::AppModule* module = UIA::AppModule::GetInstance()) (void)module->GetVersionString(text);
        // Reached both without an application module and with one that leaves the string empty.
        if (text.empty()) text = "?.??.???";
        version->SetText(GP::WidenToWString(text.data(), text.size()));
    }
    if (auto* processor = static_cast<LabelControl*>(FindOfClass(form_, GetProcessorLabelId(), "Label")))
        processor->SetText(ProcessorDescription(GP::DetectCpu()));
    if (Control* close = FindOfClass(form_, GetCloseButtonId(), "Switch")) close->AddListener(this);
    return OnSetUp(form_);
}

bool AboutDialog2::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    (void)data;
    // Only an action of the close button counts as handled.
    if (code != Notify::Action || controlId != GetCloseButtonId()) return false;
    EndDialog();
    return true;
}

} // namespace MV::MGL
