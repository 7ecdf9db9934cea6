/*
 * The tests drive an about dialog through a small subclass that supplies the form and control ids.
 * Form records are put together in memory, added as FRM resources and loaded by SetUp, after which
 * the labels are read back and control events are handed straight to the dialog. Each dialog's
 * form manager is emptied before the dialog and its resources go out of scope.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Forms/AboutDialog.h"

#include "gp/system/SystemInfo.h"

namespace MV::MGL::TEST {
namespace {

struct TestAbout : AboutDialog2 {
    std::int32_t GetFormId(std::int32_t) override { return 10000; }
    std::int32_t GetVersionLabelId() override { return 4; }
    std::int32_t GetProcessorLabelId() override { return 9; }
    std::int32_t GetCloseButtonId() override { return 3; }
    // Accepts the form only once it carries the id it was loaded under, so the load has to come
    // before this hook.
    bool OnSetUp(Form& form) override { return form.GetFrmId() == 10000; }
};

// The id also places the label: id 4 gives rows 40 to 50, id 9 rows 90 to 100, just above the
// switches, which start at 100.
Bytes Label(std::int32_t id, std::string_view text) {
    Bytes b = Frame(id, "Label", {0, 10 * id, 100, 10 * id + 10}, false, 0);
    return b.u32(2).append(TextPanel(1, 0xFF000000, 0, kTestFont, text)).u32(0);
}

Bytes Switch(std::int32_t id, std::string_view caption) {
    Bytes b = Frame(id, "Switch", {0, 100, 30, 110}, false);
    b.i32(11).i32(1).i32(1).append(TextPanel(1, 0xFF808080, 0, kTestFont, caption));
    return b.u32(0).u8(1).u8(0).u8(0).u8(0).u8(1).i32(1).i32(0).i32(1).u8(1).str("");
}

TEST(AboutDialogTest, ProcessorFeaturesAreListedInParentheses) {
    EXPECT_EQ(ProcessorDescription(0), u"IA32");
    // MMX alone is not listed, and with nothing to list the parentheses are left out too.
    EXPECT_EQ(ProcessorDescription(GP::kCpuMMX), u"IA32");
    EXPECT_EQ(ProcessorDescription(GP::kCpuSSE2 | GP::kCpuSSE3), u"IA32 (SSE2, SSE3)");
    EXPECT_EQ(ProcessorDescription(GP::kCpuSSE | GP::kCpuSSE2), u"IA32 (SSE, SSE2)");
}

TEST_F(WidgetFixture, TheAboutBoxFillsItsLabelsAndClosesOnlyOnItsButton) {
    Bytes frm = FormHeader(0xFF101010, 200, 120, 4);
    frm.append(Label(4, "version")).append(Label(9, "processor")).append(Switch(3, "OK"));
    frm.append(Switch(5, "Other"));
    resources.Add(10000, "FRM", frm);
    TestAbout about;
    ASSERT_TRUE(about.SetUp(resources));
    Form& form = about.GetAboutForm();
    auto* version = dynamic_cast<LabelControl*>(form.GetControl(4));
    auto* processor = dynamic_cast<LabelControl*>(form.GetControl(9));
    ASSERT_TRUE(version && processor);
    // The version text depends on the build, so it is compared only with the placeholder from the
    // record.
    EXPECT_NE(version->GetText(), u"version");
    EXPECT_EQ(processor->GetText(), ProcessorDescription(GP::DetectCpu()));
    EXPECT_FALSE(about.OnControlEvent(5, Notify::Action, nullptr));
    // Both the sender and the code count: the close button's id with another notification is not
    // taken, nor is Action from control 5.
    EXPECT_FALSE(about.OnControlEvent(3, Notify::GestureEnd, nullptr));
    EXPECT_TRUE(about.OnControlEvent(3, Notify::Action, nullptr));
    about.GetFormManager()->RemoveAllForms();

    // An id that names a control of another class leaves that step out.
    Bytes other = FormHeader(0xFF101010, 200, 120, 1);
    other.append(Switch(4, "Keep"));
    TestResources second;
    second.Add(10000, "FRM", other);
    TestAbout wrong;
    ASSERT_TRUE(wrong.SetUp(second));
    EXPECT_EQ(dynamic_cast<SwitchControl*>(wrong.GetAboutForm().GetControl(4))->GetText(), u"Keep");
    wrong.GetFormManager()->RemoveAllForms();
}

} // namespace
} // namespace MV::MGL::TEST
