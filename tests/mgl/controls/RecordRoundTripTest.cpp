/*
 * Fills one form with records of nine control classes, writes the form to memory and compares the
 * bytes with what went in. Those bytes are then loaded into a second form and written once more.
 * EveryControl builds the records and Written turns a form into bytes, so a field that is dropped,
 * or written in another way than it was read, shows as a mismatch. The first comparison pins the
 * layout itself; the second shows that written bytes load again to the same result.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "gp/storage/MemoryStorage.h"

namespace MV::MGL::TEST {
namespace {

std::vector<unsigned char> Written(Form& form) {
    GP::MemoryStream out;
    EXPECT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 8192, 8192));
    EXPECT_TRUE(form.WriteToStream(out));
    // The storage position after the write is the number of bytes written, so Tell sizes the
    // vector before the storage is rewound for reading.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(out.GetMemoryStorage().Tell()));
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    (void)out.Read(bytes.data(), bytes.size());
    return bytes;
}

// One control of every library class, in their newest records, written as the format gives them.
Bytes EveryControl() {
    Bytes b;
    b.append(Frame(1, "Label", {0, 0, 60, 14}, false, 0)).u32(2).append(TextPanel(1, 0xFF405060, 0, 1, "Drive"));
    b.u32(0);
    b.append(Frame(2, "Switch", {0, 20, 30, 34}, false));
    b.i32(11).i32(1).i32(1).append(TextPanel(1, 0xFF808080, 0, 1, "On", 1));
    // Mode, period and delay hold 1, 2 and 3, so writing them back in another order than they were
    // read changes the bytes.
    b.u32(1).u8(1).u8(1).u8(0).u8(1).u8(1).i32(1).i32(2).i32(3).u8(1).str("https://example.org/manual");
    b.append(Frame(3, "Selector", {40, 20, 56, 90}));
    b.i32(12).i32(1).i32(0).u32(1).u32(0).u32(0xFFB0B0B0).u32(1).u32(0);
    // The first two floats are -10 and 10, a range of 20 in 40 steps of 0.5.
    b.u32(0xC1200000).u32(0x41200000).u32(40).u8(0).u8(1).u8(1).u8(0).i32(0).u32(0x3F800000);
    b.i32(8).i32(2).i32(2).u8(0).u32(0x3E4CCCCD).u32(0).i32(2);
    b.append(Frame(4, "ValueEdit", {60, 20, 120, 34}, false));
    b.i32(5).append(TextPanel(1, 0xFF303030, 0, 1, "", 2)).u8(1).u8(0).i32(1).u32(0x3E4CCCCD).u8(1).i32(1);
    b.i32(-24).i32(24).str("%+d dB").u8(0);
    b.append(Frame(5, "SubForm", {0, 40, 30, 60})).u32(1).str("").u32(0);
    b.append(Frame(6, "ButtonMenu", {0, 70, 60, 84}, false));
    b.i32(11).i32(1).i32(1).append(TextPanel(1, 0xFF606060, 0, 1, "Mode"));
    b.u32(0).u8(0).u8(0).u8(0).u8(0).u8(1).i32(0).i32(0).i32(1).u8(1).str("").u32(2).u8(0);
    b.u32(7).i32(0).i32(0).i32(0).i32(0).u8(1).u32(0).u32(7).str("");
    b.u32(1).u32(3).u8(0).str("Clean").u32(0).u8(1).u8(0).str("Crunch").u32(1);
    b.append(Frame(7, "Scope", {100, 0, 160, 40})).i32(4).u32(0xFFE0E040).u32(0xFF4080FF).i32(2);
    b.u32(1).u32(1).u32(0xFF101010).u32(1).u32(0);
    b.append(Frame(8, "LevelMonitor", {100, 50, 110, 90})).i32(3).i32(1).i32(0).u32(255).u32(2);
    b.append(Frame(9, "ShadeArea", {0, 90, 200, 120})).i32(1).u32(0x80000000);
    return b;
}

TEST_F(WidgetFixture, EveryControlRecordSurvivesWriteReadWrite) {
    const Bytes stored = EveryControl();
    Load(stored, 9);
    ASSERT_EQ(form.GetControls().size(), 9u);
    const auto first = Written(form);
    // The form as stored: its header and the same control records, the label first (layer 0).
    Bytes whole = FormHeader(kFormColour, kFormWidth, kFormHeight, 9);
    whole.append(stored);
    EXPECT_EQ(first, whole.data);

    Form again;
    TestResources copy;
    copy.Add(1, "FRM", Bytes{first});
    again.SetResourceManager(&copy);
    ASSERT_TRUE(again.LoadFromResource(1));
    EXPECT_EQ(Written(again), first);
}

} // namespace
} // namespace MV::MGL::TEST
