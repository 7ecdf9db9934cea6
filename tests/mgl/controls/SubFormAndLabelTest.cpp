/*
 * Checks how a form is hosted inside another one and how labels read and draw. The fixture builds
 * an inner form holding a single probe control, loads a sub-form control that points to it by
 * resource id, and then sends events and paints through the outer form or the manager. The probe
 * records the points, codes and paints that reach it, which shows that coordinates, ticks and
 * repaint requests pass through the levels between. Stacked forms are tested beside this: they
 * show one of several appended forms at a time and pick another when the shown one is removed.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SubFormControl.h"

namespace MV::MGL::TEST {
namespace {

Bytes SubForm(std::int32_t id, GP::Rect bounds, std::uint32_t frmId, std::string_view cls = "",
              std::uint32_t version = 1) {
    // Version 1 is the layout that loads; a form id of 0 names no resource and leaves the control
    // with an empty form.
    Bytes b = Frame(id, "SubForm", bounds);
    return b.u32(version).str(cls).u32(frmId);
}

Bytes Label(std::int32_t id, GP::Rect bounds, std::string_view text, std::uint32_t version = 2,
            std::uint32_t colour = 0xFF4060A0) {
    Bytes b = Frame(id, "Label", bounds, false, 0);
    b.u32(version).append(TextPanel(1, colour, 0, kTestFont, text));
    // Version 1 ends after the text panel, so the trailing frame number is written from version 2
    // on; reading version 1 gives frame 0.
    if (version >= 2) b.u32(3);
    return b;
}

struct SubFormTest : WidgetFixture {
    // A 200 x 60 form holding a probe at (10, 5)-(30, 15); limited to 50 x 20 when asked.
    void AddInnerForm(std::int32_t frmId, bool limited) {
        Bytes b;
        b.u32(6).u32(1).u32(1).u32(0xFF112233).u32(1).u32(0).i32(200).i32(60);
        // The byte tells whether a minimum size follows. Without one the form is open and keeps
        // its 200 x 60.
        if (limited)
            b.u8(1).i32(50).i32(20);
        else
            b.u8(0);
        b.str("").u32(1).append(ControlFrame(9, "Probe", "", {10, 5, 30, 15}, true, 0, 3, "inner hint"));
        resources.Add(frmId, "FRM", b);
    }
    // A sub-form control (id 1, at 100, 20) holding the open inner form 20, and that form's probe.
    struct Hosted {
        SubFormControl* sub;
        Probe* probe;
    };
    Hosted LoadHostedProbe() {
        AddInnerForm(20, false);
        Load(SubForm(1, {100, 20, 200, 60}, 20), 1);
        auto* sub = Get<SubFormControl>(1);
        // A non-null probe implies a non-null sub, so callers need to check the probe alone.
        return {sub, sub != nullptr ? dynamic_cast<Probe*>(sub->GetEmbeddedForm()->GetControl(9)) : nullptr};
    }
};

TEST_F(SubFormTest, TheControlTakesAnOpenFormsSizeAndALimitedFormTakesTheControls) {
    AddInnerForm(20, false);
    AddInnerForm(21, true);
    Load(SubForm(1, {100, 20, 200, 60}, 20)
             .append(SubForm(2, {0, 70, 100, 110}, 21))
             .append(SubForm(3, {5, 5, 45, 25}, 0)),
         3);
    auto* open = Get<SubFormControl>(1);
    auto* limited = Get<SubFormControl>(2);
    auto* empty = Get<SubFormControl>(3);
    ASSERT_TRUE(open && limited && empty);
    // The record asked for 100 x 40, but the open form's 200 x 60 wins: the top left corner stays
    // and the right and bottom become 300 and 80.
    EXPECT_EQ(open->GetBounds(), (GP::Rect{100, 20, 300, 80}));
    EXPECT_EQ(limited->GetBounds(), (GP::Rect{0, 70, 100, 110}));
    EXPECT_EQ(limited->GetEmbeddedForm()->GetSize(), (Size{100, 40}));
    // No form resource: an empty plain form of the control's size.
    ASSERT_NE(empty->GetEmbeddedForm(), nullptr);
    EXPECT_EQ(empty->GetEmbeddedForm()->GetSize(), (Size{40, 20}));
    EXPECT_TRUE(empty->GetEmbeddedForm()->GetControls().empty());
    // A limited form does not shrink below its minimum.
    limited->SetBounds({0, 70, 30, 80});
    // 30 x 10 is raised to the minimum of 50 x 20 from the same corner.
    EXPECT_EQ(limited->GetBounds(), (GP::Rect{0, 70, 50, 90}));
}

TEST_F(SubFormTest, EventsReachTheEmbeddedFormInItsCoordinates) {
    const auto [sub, probe] = LoadHostedProbe();
    ASSERT_NE(probe, nullptr);
    UIA::MouseButtonEventData click;
    // Less the control's corner (100, 20), the click lands at (15, 10), inside the probe's (10,
    // 5)-(30, 15).
    click.x = 115;
    click.y = 30;
    click.button = UIA::MouseButtonBit::Left;
    click.action = UIA::ButtonAction::Pressed;
    (void)manager.ProcessEvent(UIA::Event::MouseButton, &click);
    ASSERT_FALSE(probe->points.empty());
    EXPECT_EQ(probe->points.back(), (GP::Point{15, 10}));
    EXPECT_EQ(click.x, 115); // the data is the sender's again afterwards
    EXPECT_EQ(click.y, 30);

    // Hints: the embedded form first, then the control's own.
    Move(115, 30);
    HintRequest over{115, 30};
    EXPECT_TRUE(manager.ProcessEvent(MglEvent::HintRequest, &over));
    EXPECT_EQ(over.text, u"inner hint");
    sub->SetHintText(u"outer hint");
    // (180, 50) is (80, 30) in the inner form, beside the probe, so the inner form has no hint to
    // give and the control's own text is used.
    HintRequest beside{180, 50};
    EXPECT_TRUE(sub->ProcessEvent(MglEvent::HintRequest, &beside));
    EXPECT_EQ(beside.text, u"outer hint");

    // Ticks reach the embedded controls; the embedded form is painted where the control is.
    probe->StartTimer(1, 0);
    Tick();
    EXPECT_EQ(std::count(probe->codes.begin(), probe->codes.end(), UIA::Event::Timer), 1);
    const UIA::Picture shown = Painted();
    // This point is (50, 20) in the inner form, clear of the probe, so it shows that form's
    // background; the next one lies left of the control.
    EXPECT_EQ(shown.GetPixel(150, 40), 0xFF112233u);
    EXPECT_EQ(shown.GetPixel(50, 40), kFormColour);
}

TEST_F(SubFormTest, AnUpdatePaintsOnlyWhatAControlAskedForHoweverDeepItSits) {
    const auto [sub, probe] = LoadHostedProbe();
    ASSERT_NE(probe, nullptr);
    StackedForm stacked;
    Form inner;
    resources.Add(11, "FRM",
                  FormHeader(0xFF000001u, 80, 40, 1).append(ControlFrame(9, "Probe", "", {5, 5, 25, 15}, true, 0, 3)));
    inner.SetResourceManager(&resources);
    ASSERT_TRUE(inner.LoadFromResource(11));
    ASSERT_EQ(manager.AddForm(&stacked, 0, kFormHeight, 80, kFormHeight + 40, true), 2u);
    stacked.AppendForm(&inner, true);
    auto* stackedProbe = dynamic_cast<Probe*>(inner.GetControl(9));
    ASSERT_NE(stackedProbe, nullptr);

    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(kFormWidth, kFormHeight + 40));
    const auto update = [&] { ASSERT_TRUE(manager.PaintTo(picture, true)); };
    // The first update settles the painting owed since loading; the second must draw nothing,
    // which makes the counts a firm base.
    update();
    const int before = probe->paints;
    const int stackedBefore = stackedProbe->paints;
    update();
    EXPECT_EQ(probe->paints, before);
    EXPECT_EQ(stackedProbe->paints, stackedBefore);
    // Inside a sub-form and inside a stacked form's current form: each is drawn at the next update, once.
    probe->Invalidate();
    stackedProbe->Invalidate();
    update();
    update();
    EXPECT_EQ(probe->paints, before + 1);
    EXPECT_EQ(stackedProbe->paints, stackedBefore + 1);
    // Asked for while its form was hidden: drawn once the form shows again.
    manager.ShowForm(&form, false);
    // The request has to outlive an update that skips the hidden form, else the probe would stay
    // out of date once shown.
    probe->Invalidate();
    update();
    EXPECT_EQ(probe->paints, before + 1);
    manager.ShowForm(&form, true);
    update();
    EXPECT_EQ(probe->paints, before + 2);
    // The stacked and inner forms are locals and the manager belongs to the fixture, so the
    // stacked form is taken out before both are destroyed.
    manager.RemoveForm(&stacked);
}

TEST_F(SubFormTest, RecordVersionsAreChecked) {
    AddInnerForm(20, false);
    resources.Add(30, "FRM", FormHeader(kFormColour, 10, 10, 1).append(SubForm(1, {0, 0, 5, 5}, 20, "", 0)));
    EXPECT_FALSE(form.LoadFromResource(30)); // version 0 fails the control, and the load says so
    EXPECT_TRUE(form.GetControls().empty());
    resources.Add(31, "FRM", FormHeader(kFormColour, 10, 10, 1).append(SubForm(1, {0, 0, 5, 5}, 20, "", 2)));
    EXPECT_DEATH((void)form.LoadFromResource(31), "Invalid SubForm control resource version!");
}

TEST_F(SubFormTest, AStackedFormShowsOneFormAndFallsBackToThePreviousOne) {
    StackedForm stacked;
    Form forms[3];
    for (int i = 0; i < 3; ++i) {
        resources.Add(11 + i, "FRM", FormHeader(0xFF000000u + static_cast<std::uint32_t>(i + 1), 80, 40, 0));
        forms[i].SetResourceManager(&resources);
        ASSERT_TRUE(forms[i].LoadFromResource(11 + i));
    }
    ASSERT_EQ(manager.AddForm(&stacked, 0, 0, 80, 40, true), 1u);
    // Resource 11 loads into a plain form above, so the refusal comes from the stacked form
    // itself.
    EXPECT_FALSE(stacked.LoadFromResource(11));
    stacked.AppendForm(&forms[0], false);
    // The second argument makes the appended form the current one; appending the third with false
    // leaves this one in place.
    stacked.AppendForm(&forms[1], true);
    stacked.AppendForm(&forms[2], false);
    EXPECT_EQ(stacked.GetSize(), (Size{80, 40}));
    EXPECT_EQ(stacked.GetCurrentForm(), &forms[1]);
    stacked.ShowFormById(13);
    EXPECT_EQ(stacked.GetCurrentForm(), &forms[2]);
    EXPECT_TRUE(forms[2].IsShown());
    EXPECT_FALSE(forms[1].IsShown());
    EXPECT_EQ(stacked.GetPreviousId(), 12);
    // The ids are 11 to 13. Showing 13 noted 12 as the previous id; removing 13 returns to 12 and
    // uses the note up, leaving -1.
    stacked.RemoveForm(&forms[2]);
    EXPECT_EQ(stacked.GetCurrentForm(), &forms[1]);
    EXPECT_TRUE(forms[1].IsShown());
    EXPECT_EQ(stacked.GetPreviousId(), -1);
    // Without a previous id, the first other form takes the place.
    stacked.RemoveForm(&forms[1]);
    EXPECT_EQ(stacked.GetCurrentForm(), &forms[0]);
    stacked.RemoveForm(&forms[0]);
    EXPECT_EQ(stacked.GetCurrentForm(), nullptr);
    manager.RemoveForm(&stacked);
}

TEST_F(WidgetFixture, LabelsDrawTheirTextAndReadTheirRecords) {
    Load(Label(1, {10, 10, 110, 30}, "Gain").append(Label(2, {10, 40, 110, 60}, "Old", 1)), 2);
    auto* label = Get<LabelControl>(1);
    auto* old = Get<LabelControl>(2);
    ASSERT_TRUE(label && old);
    EXPECT_EQ(label->GetLayer(), 0u);
    EXPECT_EQ(label->GetText(), u"Gain");
    EXPECT_EQ(label->GetPictureFrame(), 3u);
    EXPECT_EQ(old->GetPictureFrame(), 0u);
    EXPECT_FALSE(label->IsTransparent());
    const UIA::Picture shown = Painted();
    // (100, 25) lies right of the text and shows the panel colour.
    EXPECT_EQ(shown.GetPixel(100, 25), 0xFF4060A0u);
    EXPECT_TRUE(Shows(shown, {11, 11, 31, 24}, kInk)); // four glyphs of 5 pixels from the left inset
    EXPECT_FALSE(Shows(shown, {32, 11, 109, 29}, kInk));

    // Setting the colour it has does not repaint; another one does.
    (void)label->TakeInvalidation();
    label->SetBackgroundColour(0xFF4060A0);
    EXPECT_EQ(label->GetInvalidation(), 0u);
    // An alpha of 0x80 makes the label transparent, where 0xFF left it opaque.
    label->SetBackgroundColour(0x804060A0);
    EXPECT_NE(label->GetInvalidation(), 0u);
    EXPECT_TRUE(label->IsTransparent());

    resources.Add(40, "FRM", FormHeader(kFormColour, 10, 10, 1).append(Label(1, {0, 0, 5, 5}, "x", 3)));
    EXPECT_DEATH((void)form.LoadFromResource(40), "Invalid Label control resource version!");
}

} // namespace
} // namespace MV::MGL::TEST
