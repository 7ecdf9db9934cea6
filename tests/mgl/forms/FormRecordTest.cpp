/*
 * Form records are loaded from in-memory resources and checked field by field, then written out
 * and compared with what was read. Good records must survive a load and write cycle. Cut or
 * damaged ones must make the load fail while the form keeps the controls read up to that point.
 * Records of older versions are still read, and a newer form or control version ends the process.
 * Helpers build the records field by field, so the order of the append calls is the format under
 * test.
 */
#include "tests/mgl/MglTestSupport.h"

#include "gp/storage/MemoryStorage.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

// A plain grey 300 x 200 form without controls, byte by byte as the format gives it.
const std::vector<unsigned char> kGreyForm = {
    0x06, 0x00, 0x00, 0x00,                                                 // version 6
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xB0, 0xB0, 0xB0, 0xFF, // item v1, colour, 0xFFB0B0B0
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // picture reference: none
    0x2C, 0x01, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00,                         // 300 x 200
    0x00,                                                                   // not limited
    0x00, 0x00, 0x00, 0x00,                                                 // no hint
    0x00, 0x00, 0x00, 0x00,                                                 // no controls
};

// Serialises the form into a growable memory stream and returns the bytes. The position after
// writing is the length, so Tell has to come before the Seek back to the start.
std::vector<unsigned char> Written(Form& form) {
    GP::MemoryStream out;
    EXPECT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 8192, 8192));
    EXPECT_TRUE(form.WriteToStream(out));
    const auto size = static_cast<std::size_t>(out.GetMemoryStorage().Tell());
    std::vector<unsigned char> bytes(size);
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    EXPECT_EQ(out.Read(bytes.data(), size), size);
    return bytes;
}

// The form made of a version 5 record with limited size and three controls of the kinds the format allows.
Bytes LimitedFormWithControls() {
    Bytes b;
    // The same field order as in kGreyForm: version, colour item, picture reference (here 1115),
    // size 345 x 180. The limited flag is 1 this time, so the minimum size 339 x 136 follows it.
    b.u32(6).u32(1).u32(0).u32(0xFF000000).u32(1).u32(1115).i32(345).i32(180).u8(1).i32(339).i32(136);
    // The hint is stored as UTF-8: C3 A4 is the one character U+00E4. The control count 3 must
    // match the frames appended below.
    b.str("Form hint \xC3\xA4").u32(3);
    b.append(ControlFrame(4, "Generic", "", {0, 0, 347, 25}, false, 0, 0));
    // The arguments after the rectangle are the transparent flag, the resize flags and the layer.
    // This control has layer 6 but is stored before the one with layer 3, so loading has to
    // reorder them.
    b.append(ControlFrame(7, "Probe", "", {10, 30, 60, 50}, true, 0x11, 6, "Gain \xE2\x80\x94 drive"));
    b.append(ControlFrame(9, "Generic", "TavMeter", {5, 5, 9, 9}, true, 0x23, 3));
    return b;
}

struct FormRecordTest : ::testing::Test {
    LibraryScope library;
    // Declared before the form, so the manager the form points to is destroyed after it.
    TestResources resources;
    Form form;
    void SetUp() override { form.SetResourceManager(&resources); }
};

TEST_F(FormRecordTest, TheGreyFormLoadsAndWritesBackItsOwnBytes) {
    resources.Add(1, "FRM", Bytes{kGreyForm});
    ASSERT_TRUE(form.LoadFromResource(1));
    EXPECT_TRUE(form.IsLoaded());
    EXPECT_EQ(form.GetFrmId(), 1);
    EXPECT_EQ(form.GetSize(), (Size{300, 200}));
    EXPECT_FALSE(form.IsTransparent());
    EXPECT_EQ(form.GetBackground().GetColour(), 0xFFB0B0B0u);
    EXPECT_TRUE(form.GetControls().empty());
    // Nothing may be normalised on the way: loading and writing an unchanged form gives back
    // exactly the same bytes.
    EXPECT_EQ(Written(form), kGreyForm);
}

TEST_F(FormRecordTest, ControlsSurviveWriteReadWrite) {
    const Bytes stored = LimitedFormWithControls();
    resources.Add(5, "FRM", stored);
    ASSERT_TRUE(form.LoadFromResource(5));
    ASSERT_EQ(form.GetControls().size(), 3u);
    EXPECT_TRUE(form.IsSizeLimited());
    EXPECT_EQ(form.GetMinimumSize(), (Size{339, 136}));
    EXPECT_EQ(form.GetDefaultSize(), (Size{345, 180}));
    EXPECT_EQ(form.GetHintText(), u"Form hint \u00E4");

    // List order is by layer: 0, 3, 6.
    const Control* generic = form.GetControls()[0];
    const Control* meter = form.GetControls()[1];
    const Control* probe = form.GetControls()[2];
    EXPECT_EQ(generic->GetId(), 4);
    EXPECT_FALSE(generic->IsTransparent());
    EXPECT_EQ(probe->GetClassName(), "Probe");
    EXPECT_EQ(probe->GetBounds(), (GP::Rect{10, 30, 60, 50}));
    EXPECT_EQ(probe->GetResizeFlags(), 0x11u);
    EXPECT_EQ(probe->GetHintText(), u"Gain \u2014 drive");
    // An application class that is not registered loads as the library class and keeps its name.
    EXPECT_EQ(meter->GetClassName(), "Generic");
    EXPECT_EQ(meter->GetCustomClassName(), "TavMeter");

    // The first output cannot be compared with the stored bytes, because the controls are now in
    // layer order 0, 3, 6 instead of 0, 6, 3. A second load and write has nothing left to reorder
    // and must match byte for byte.
    const auto first = Written(form);
    Form again;
    TestResources copy;
    copy.Add(5, "FRM", Bytes{first});
    again.SetResourceManager(&copy);
    ASSERT_TRUE(again.LoadFromResource(5));
    EXPECT_EQ(Written(again), first);
    EXPECT_EQ(first.size(), stored.data.size()); // the same fields, reordered only by layer
}

TEST_F(FormRecordTest, EveryTruncationIsReportedAndKeepsWhatCameBefore) {
    const Bytes whole = LimitedFormWithControls();
    // Tries each cut from one byte up to one byte short of the whole record. The last control is
    // then incomplete at best, so at most two of the three can be there.
    for (std::size_t n = 1; n < whole.data.size(); ++n) {
        SCOPED_TRACE(n);
        TestResources cut;
        cut.Add(5, "FRM", Bytes{std::vector<unsigned char>(whole.data.begin(), whole.data.begin() + n)});
        Form f;
        f.SetResourceManager(&cut);
        EXPECT_FALSE(f.LoadFromResource(5));
        EXPECT_LE(f.GetControls().size(), 2u);
        EXPECT_TRUE(f.IsLoaded()); // usable with what was read
    }
}

TEST_F(FormRecordTest, DamagedFramesStopReading) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::size_t controls;
    };
    // The header promises two controls. The first is good and stays in the form, and the unknown
    // class name of the second ends the reading, hence one control.
    Bytes unknown = FormHeader(0xFFFFFFFF, 50, 50, 2);
    unknown.append(ControlFrame(1, "Probe", "", {0, 0, 5, 5}, true, 0, 3));
    unknown.append(ControlFrame(2, "NoSuchClass", "", {0, 0, 5, 5}, true, 0, 3));
    Bytes huge = FormHeader(0xFFFFFFFF, 50, 50, 1);
    // The length has to be checked against the remaining bytes before anything is allocated or
    // read for the string.
    huge.u32(1).i32(1).u32(0x7FFFFFF0); // a class-name length far beyond the bytes
    // The count claims over four billion controls and one frame follows. Reading has to end with
    // the bytes, not with the count, and keeps that one control.
    Bytes manyControls = FormHeader(0xFFFFFFFF, 50, 50, 0xFFFFFFFF);
    manyControls.append(ControlFrame(1, "Probe", "", {0, 0, 5, 5}, true, 0, 3));
    Bytes oldWithControls;
    // A version 3 header whose control count is 1: such a form is refused because of its count,
    // with no controls made.
    oldWithControls.u32(3).u32(1).u32(1).u32(0xFFFFFFFF).u32(1).u32(0).i32(20).i32(20).u32(1);
    std::vector<Case> cases = {{"unregistered class", unknown, 1},
                               {"string length beyond the bytes", huge, 0},
                               {"control count beyond the bytes", manyControls, 1},
                               {"old form with controls", oldWithControls, 0}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestResources r;
        r.Add(2, "FRM", c.bytes);
        Form f;
        f.SetResourceManager(&r);
        EXPECT_FALSE(f.LoadFromResource(2));
        EXPECT_EQ(f.GetControls().size(), c.controls);
    }
}

TEST_F(FormRecordTest, OlderVersionsAndIdMapping) {
    Bytes old;
    // Version 3 has neither the limited flag nor the hint: the control count comes right after the
    // size 20 x 10.
    old.u32(3).u32(1).u32(1).u32(0xFF102030).u32(1).u32(0).i32(20).i32(10).u32(0);
    resources.Add(3, "FRM", old);
    ASSERT_TRUE(form.LoadFromResource(3));
    EXPECT_EQ(form.GetSize(), (Size{20, 10}));

    // A control record of version 5: no bounds, a transparent flag and resize flags.
    Bytes v5 = FormHeader(0xFFFFFFFF, 50, 50, 2);
    // The appends in this chain run before v5.data.end() is evaluated, a guarantee since C++17, so
    // the three letters land behind the bytes just written.
    v5.u32(1).i32(8).str("Probe").str("").u32(5).u8(3).data.insert(v5.data.end(), {'a', 'b', 'c'});
    v5.u32(0).u32(0).u32(0x21);
    v5.append(ControlFrame(66, "Probe", "", {0, 0, 5, 5}, true, 0, 3));
    resources.Add(4, "FRM", v5);
    resources.dropId = 66;
    // Leaving out a control because of its id is not an error: the load succeeds although the
    // header counts two controls and one remains.
    ASSERT_TRUE(form.LoadFromResource(4));
    ASSERT_EQ(form.GetControls().size(), 1u); // id 66 maps to 0 and is left out
    EXPECT_FALSE(form.GetControls()[0]->IsTransparent());
    EXPECT_EQ(form.GetControls()[0]->GetResizeFlags(), 0x21u);

    // A failed load also clears what the previous one left: the id goes to -1 and the control from
    // resource 4 is gone.
    EXPECT_FALSE(form.LoadFromResource(99));
    EXPECT_EQ(form.GetFrmId(), -1);
    EXPECT_TRUE(form.GetControls().empty());
}

TEST_F(FormRecordTest, BackgroundColourDecidesTransparency) {
    // Alpha alone decides: 0xFF is opaque, while 0x80 and 0x00 both make the form transparent,
    // whatever the other channels hold.
    for (auto [colour, transparent] : {std::pair{0x80FFFFFFu, true}, {0xFFFFFFFFu, false}, {0x00000000u, true}}) {
        TestResources r;
        r.Add(1, "FRM", FormHeader(colour, 10, 10, 0));
        Form f;
        f.SetResourceManager(&r);
        ASSERT_TRUE(f.LoadFromResource(1));
        EXPECT_EQ(f.IsTransparent(), transparent) << std::hex << colour;
    }
}

using FormRecordDeathTest = FormRecordTest;

TEST_F(FormRecordDeathTest, NewerRecordsEndTheProcess) {
    Bytes form7;
    // The record ends after its version number, so the version must be checked before any further
    // field is read.
    form7.u32(7);
    resources.Add(1, "FRM", form7);
    // The load runs in a child process. The form in this process is untouched, which lets the
    // second case use it again.
    EXPECT_DEATH((void)form.LoadFromResource(1), "Invalid Form resource version!");
    Bytes control8 = FormHeader(0xFFFFFFFF, 10, 10, 1);
    control8.u32(1).i32(1).str("Probe").str("").u32(8);
    resources.Add(2, "FRM", control8);
    EXPECT_DEATH((void)form.LoadFromResource(2), "Invalid Control resource version!");
}

} // namespace
} // namespace MV::MGL::TEST
