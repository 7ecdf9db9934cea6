/*
 * Checks how a value edit turns drags, typed text and keys into a number and how it shows that
 * number again. Controls are mostly loaded from records built here, then driven with mouse and
 * keys; the log gathers the codes, values and final marks that listeners get. Parsing and
 * formatting are also tested directly, with the limits they put on format strings. The last parts
 * cover rewriting an older record in the newest layout and the painted selection and caret.
 */
#include "tests/mgl/controls/WidgetFixture.h"

#include "mgl/src/Controls/ValueEditControl.h"

#include "gp/storage/MemoryStorage.h"

#include <cmath>
#include <cstring>

namespace MV::MGL::TEST {
namespace {

// Gives the float's bit pattern, since the record builder writes 32-bit words: 1.0f becomes
// 0x3F800000. The copy through memcpy avoids reading a float through a pointer of another type.
std::uint32_t Bits(float v) {
    std::uint32_t b = 0;
    std::memcpy(&b, &v, 4);
    return b;
}

// A version 5 value edit of kind 0 (float) over a colour panel with the test font.
Bytes ValueEdit(std::int32_t id, float minimum, float maximum, std::string_view format, bool editable = true,
                std::int32_t drag = 1, float sensitivity = 0.2f, bool stepping = false) {
    Bytes b = Frame(id, "ValueEdit", {20, 20, 120, 36}, false);
    b.i32(5).append(TextPanel(1, 0xFF303030, 0, kTestFont, ""));
    // In version 5 the flags and drag settings come before the limits and the format. The version
    // 3 record further down has them the other way round, so the two cannot share this builder.
    b.u8(editable).u8(0).i32(drag).u32(Bits(sensitivity)).u8(stepping).i32(0);
    b.u32(Bits(minimum)).u32(Bits(maximum)).str(format).u8(0);
    return b;
}

// Notes the code of each event, but a value and its final mark only for Action. The lists
// therefore differ in length: values[i] goes with finals[i], not with codes[i].
struct ValueLog : ControlListener {
    bool OnControlEvent(std::int32_t, std::uint32_t code, void* data) override {
        codes.push_back(code);
        if (code == Notify::Action) {
            const auto* e = static_cast<ValueEditEventData*>(data);
            values.push_back(e->value.GetAsDouble());
            finals.push_back(e->final);
        }
        return false;
    }
    std::size_t Count(std::uint32_t code) const {
        return static_cast<std::size_t>(std::count(codes.begin(), codes.end(), code));
    }
    std::vector<std::uint32_t> codes;
    std::vector<double> values;
    std::vector<bool> finals;
};

struct ValueEditTest : WidgetFixture {
    ValueEditControl* Make(float minimum, float maximum, std::string_view format = "%g", bool editable = true,
                           std::int32_t drag = 1, float sensitivity = 0.2f, bool stepping = false) {
        Load(ValueEdit(1, minimum, maximum, format, editable, drag, sensitivity, stepping), 1);
        auto* v = Get<ValueEditControl>(1);
        if (v != nullptr) v->AddListener(&log);
        return v;
    }
    ValueLog log;
};

TEST_F(ValueEditTest, DragsAreLinearOrLogarithmicAndShiftIsFineWithoutAJump) {
    ValueEditControl* v = Make(0.0f, 10.0f);
    ASSERT_NE(v, nullptr);
    // The false keeps the listeners out of it, so the log holds only what the drag reports.
    v->SetValue(Value::MakeFloat(5.0f), false);
    Press(30, 30);
    Move(30, 25);
    // 5 pixels up at 0.2 a pixel add 1.0 to the starting 5.0.
    EXPECT_NEAR(v->GetValue().GetAsDouble(), 6.0, 1e-5);
    Move(30, 25, UIA::Modifier::Shift); // Shift pressed: the anchor moves, the value does not jump
    EXPECT_NEAR(v->GetValue().GetAsDouble(), 6.0, 1e-5);
    Move(30, 20, UIA::Modifier::Shift);
    // With Shift a pixel counts a fifth: 5 x 0.2 / 5 = 0.2, counted from the new anchor at 6.0.
    EXPECT_NEAR(v->GetValue().GetAsDouble(), 6.2, 1e-5);
    Release(30, 20);
    EXPECT_EQ(v->GetEditState(), ValueEditControl::EditState::Idle);
    ASSERT_FALSE(log.finals.empty());
    // Changes during the drag are reported as not final and the release sends a final one. One
    // begin and one end frame the whole drag, including the change to fine steps.
    EXPECT_FALSE(log.finals.front());
    EXPECT_TRUE(log.finals.back());
    EXPECT_EQ(log.Count(Notify::GestureBegin), 1u);
    EXPECT_EQ(log.Count(Notify::GestureEnd), 1u);
    EXPECT_EQ(v->GetText(), u"6.2");

    // Logarithmic: 100 pixels up at 0.01 decades a pixel is ten times the value.
    v->SetMinimum(Value::MakeFloat(20.0f));
    v->SetMaximum(Value::MakeFloat(20000.0f));
    v->SetDragMode(ValueDrag::Logarithmic);
    v->SetDragSensitivity(0.01f);
    // Set after both limits, because 100 lies outside the earlier range of 0 to 10.
    v->SetValue(Value::MakeFloat(100.0f), false);
    Press(30, 30);
    // The pointer ends far above the control; the capture taken by the press still brings the move
    // to it.
    Move(30, -70);
    EXPECT_NEAR(v->GetValue().GetAsDouble(), 1000.0, 0.05);
    Release(30, -70);

    // A range reaching zero has no logarithm: the drag stays a number.
    v->SetMinimum(Value::MakeFloat(0.0f));
    v->SetValue(Value::MakeFloat(0.0f), false);
    Press(30, 60);
    Move(30, 40);
    EXPECT_TRUE(std::isfinite(v->GetValue().GetAsDouble()));
    // A capture taken away mid-drag ends the drag and its gesture.
    form.ProcessEvent(MglEvent::CaptureLost, nullptr);
    EXPECT_EQ(v->GetEditState(), ValueEditControl::EditState::Idle);
    EXPECT_EQ(v->GetGestureDepth(), 0);
    EXPECT_TRUE(log.finals.back());
}

TEST_F(ValueEditTest, TypedTextIsAcceptedWholeOrRefused) {
    ValueEditControl* v = Make(0.0f, 10.0f);
    v->SetValue(Value::MakeFloat(2.0f), false);
    Button(30, 30, UIA::ButtonAction::DoubleClick);
    ASSERT_EQ(v->GetEditState(), ValueEditControl::EditState::Typing);
    Type(u"1.5x"); // replaces the selected text
    EXPECT_EQ(v->GetText(), u"1.5x");
    // This key closes the edit. "1.5x" begins with a number but is not one as a whole, so the
    // value stays 2, its text returns and no Action is sent.
    Key(5);
    EXPECT_EQ(v->GetEditState(), ValueEditControl::EditState::Idle);
    EXPECT_EQ(v->GetText(), u"2");
    EXPECT_EQ(log.Count(Notify::Action), 0u);

    Button(30, 30, UIA::ButtonAction::DoubleClick);
    Type(u"1.5");
    // Takes the 5 off "1.5", so the 7 makes it "1.7".
    Key(2); // Backspace
    Type(u"7");
    Key(5);
    EXPECT_NEAR(v->GetValue().GetAsDouble(), 1.7, 1e-6);
    EXPECT_EQ(log.Count(Notify::Action), 1u);
    // Edits that were refused or changed nothing must still leave their begins and ends in
    // balance.
    EXPECT_EQ(log.Count(Notify::GestureEnd), log.Count(Notify::GestureBegin));

    // Escape brings the old text back.
    Button(30, 30, UIA::ButtonAction::DoubleClick);
    Type(u"9");
    Key(1);
    EXPECT_EQ(v->GetText(), u"1.7");
    // Out of range is clamped, never refused.
    Button(30, 30, UIA::ButtonAction::DoubleClick);
    Type(u"-40");
    Key(3);
    // -40 is below the minimum of 0 and becomes 0.
    EXPECT_EQ(v->GetValue().GetAsDouble(), 0.0);
}

TEST_F(ValueEditTest, NotesChannelsAndIntegersReadAndShowTheirOwnWay) {
    ValueEditControl* v = Make(0.0f, 1.0f);
    v->SetKind(ValueKind::Note);
    EXPECT_TRUE(v->ParseText(u"c3", 0, nullptr));
    // Octaves start at -2, so C3 is (3 + 2) x 12 = 60.
    EXPECT_EQ(v->GetValue().GetAsInt(), 60);
    EXPECT_EQ(v->GetText(), u"C3");
    EXPECT_TRUE(v->ParseText(u"200", 0, nullptr));
    // 200 is clamped to 127, and 127 = 10 x 12 + 7 is the eighth note, G, of octave 10 - 2 = 8.
    EXPECT_EQ(v->GetText(), u"G8");
    EXPECT_TRUE(v->ParseText(u"a#-2", 0, nullptr));
    // A# is 10 semitones above C, and octave -2 adds nothing.
    EXPECT_EQ(v->GetValue().GetAsInt(), 10);

    v->SetKind(ValueKind::Channel);
    // The word is read in any case and shown in small letters.
    EXPECT_TRUE(v->ParseText(u"OMNI", 0, nullptr));
    EXPECT_EQ(v->GetText(), u"omni");
    EXPECT_TRUE(v->ParseText(u"16", 0, nullptr));
    EXPECT_EQ(v->GetText(), u"16");

    // A float control with the default range becomes 0..100 as an integer one.
    ValueEditControl fresh;
    fresh.SetKind(ValueKind::Integer);
    EXPECT_EQ(fresh.GetMinimum().GetAsInt(), 0);
    EXPECT_EQ(fresh.GetMaximum().GetAsInt(), 100);
    // A fraction is refused, not rounded, while a leading space and a plus sign are accepted.
    EXPECT_FALSE(fresh.ParseText(u"12.5", 0, nullptr));
    EXPECT_TRUE(fresh.ParseText(u" +42", 0, nullptr));
    EXPECT_EQ(fresh.GetText(), u"42");
    fresh.SetBlankWhenZero(true);
    fresh.SetValue(Value::MakeInteger(0), false);
    EXPECT_EQ(fresh.GetText(), u"");
}

TEST_F(ValueEditTest, FormatsAreFittedToTheKindAndNeverReachTheFormatterUnchecked) {
    struct Case {
        std::string_view format;
        ValueKind kind;
        std::string_view fitted;
    };
    // A conversion of the wrong type is swapped for one that suits the kind, and the text around
    // it stays. "%s" fits no number, so its letter becomes "?" and the result is no longer a
    // conversion.
    for (const Case& c : {Case{"%5d", ValueKind::Float, "%5.1f"}, Case{"%.2f", ValueKind::Integer, "%d"},
                          Case{"Gain %.1f dB", ValueKind::Float, "Gain %.1f dB"}, Case{"%s", ValueKind::Float, "%?"},
                          Case{"%d Hz", ValueKind::Double, "%f Hz"}, Case{"plain", ValueKind::Float, "plain"}}) {
        SCOPED_TRACE(std::string(c.format));
        EXPECT_EQ(FitValueFormat(c.format, c.kind), c.fitted);
    }
    // Whatever is stored, only one conversion of the value's own type is formatted; the rest is text.
    EXPECT_EQ(FormatNumber("%.1f dB %s %n 100%%", 2.25), u"2.2 dB %s %n 100%");
    // The length modifier is dropped. Passed on, it would make the formatter read a long double
    // where a double was given.
    EXPECT_EQ(FormatNumber("%Lf", 1.5), u"1.500000");
    // Both numbers in the format are limited, so a stored format cannot ask for a huge text; the
    // precision stops at 99.
    EXPECT_EQ(FormatNumber("%99999999.99999f", 1.0).size(), 101u); // "1." and 99 digits
    // A hexadecimal conversion needs an integer, so the double is converted first: 255 is "ff",
    // padded to 5 places.
    EXPECT_EQ(FormatNumber("%5x", 255.0), u"   ff");

    // A form resource whose format asks for a string shows text, not memory.
    ValueEditControl* v = Make(0.0f, 1.0f, "%s and %s");
    ASSERT_NE(v, nullptr);
    // Fitting changes only the first conversion. The second "%s" stays in the stored format and is
    // shown as plain text when the value is formatted.
    EXPECT_EQ(v->GetFormat(), "%? and %s");
    v->SetValue(Value::MakeFloat(0.5f), false);
    EXPECT_EQ(v->GetText(), u"%? and %s");
}

TEST_F(ValueEditTest, SteppingKeysWorkOnlyWithTheFocus) {
    // Not editable but stepping, so the keys below change the value without any typing.
    ValueEditControl* v = Make(-1.0f, 1.0f, "%g", false, 1, 0.2f, true);
    v->SetValue(Value::MakeFloat(0.5f), false);
    EXPECT_FALSE(Key(14)); // no focus yet
    Press(30, 30);
    // A press and release without a move gives the focus and leaves the value at 0.5.
    Release(30, 30);
    ASSERT_TRUE(v->IsFocused());
    Key(14); // Up: dragSensitivity * 5
    // The step is 0.2 x 5 = 1.0, and 0.5 + 1.0 is clamped to the maximum of 1.0.
    EXPECT_NEAR(v->GetValue().GetAsDouble(), 1.0, 1e-6);
    Key(0x800035); // keypad 5 inside -1..1
    EXPECT_EQ(v->GetValue().GetAsDouble(), 0.0);
    v->SetMinimum(Value::MakeFloat(0.0f));
    v->SetValue(Value::MakeFloat(0.5f), false);
    // Drops the codes of the earlier steps, so the count below sees only the next key.
    log.codes.clear();
    Key(0x800035); // 0..1: nothing
    EXPECT_EQ(log.Count(Notify::Action), 0u);
}

TEST_F(ValueEditTest, AnOlderRecordIsWrittenInTheNewestLayoutWithItsValues) {
    Bytes v3 = Frame(1, "ValueEdit", {20, 20, 120, 36}, false);
    v3.i32(3).append(TextPanel(1, 0xFF303030, 0, kTestFont, ""));
    // In version 3 the limits and the format come first, then the flags and the drag settings. The
    // 2 among them is the drag mode checked below.
    v3.u32(Bits(-5.0f)).u32(Bits(50.0f)).str("%.2f ms").u8(1).u8(1).i32(2).u32(Bits(0.05f)).u8(1).i32(0);
    Load(v3, 1);
    auto* v = Get<ValueEditControl>(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetMinimum().GetAsDouble(), -5.0);
    EXPECT_EQ(v->GetMaximum().GetAsDouble(), 50.0);
    EXPECT_EQ(v->GetFormat(), "%.2f ms");
    EXPECT_EQ(v->GetDragMode(), 2);

    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 512, 512));
    ASSERT_TRUE(v->WriteToStream(out));
    // The position after writing is the length of the record. It has to be taken before the seek
    // back to the start.
    const auto size = static_cast<std::size_t>(out.GetMemoryStorage().Tell());
    Bytes written;
    written.data.resize(size);
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    (void)out.Read(written.data.data(), size);
    TestResources copy;
    copy.Add(1, "REC", written);
    auto in = copy.OpenResource(1, "REC");
    ValueEditControl again;
    // The written bytes are read into a control that belongs to no form, so what is compared comes
    // from the record alone.
    ASSERT_TRUE(again.ReadFromStream(*in));
    EXPECT_EQ(again.GetMinimum(), v->GetMinimum());
    EXPECT_EQ(again.GetMaximum(), v->GetMaximum());
    EXPECT_EQ(again.GetFormat(), "%.2f ms");
    EXPECT_EQ(again.GetDragMode(), 2);

    Bytes v6 = Frame(2, "ValueEdit", {0, 0, 10, 10});
    v6.i32(6);
    resources.Add(95, "FRM", FormHeader(kFormColour, 10, 10, 1).append(v6));
    // A version above the newest ends the program with a message instead of returning false. The
    // load runs in the death test's child process, so this form is left as it was.
    EXPECT_DEATH((void)form.LoadFromResource(95), "Invalid ValueEdit control resource version!");
}

} // namespace
} // namespace MV::MGL::TEST

namespace MV::MGL::TEST {
namespace {

TEST_F(ValueEditTest, TypingShowsTheSelectionHighlightedAndTheCaret) {
    ValueEditControl* v = Make(0.0f, 100.0f);
    v->SetValue(Value::MakeFloat(42.0f), false);
    const UIA::Picture idle = Painted();
    EXPECT_TRUE(Shows(idle, {21, 21, 31, 34}, kInk)); // "42" from the left inset
    Button(30, 30, UIA::ButtonAction::DoubleClick);
    ASSERT_EQ(v->GetEditState(), ValueEditControl::EditState::Typing);
    EXPECT_EQ(v->GetLine().SelectedText(), u"42");
    // Right at the end clears the selection; Shift+Left selects the last character.
    Key(17);
    EXPECT_FALSE(v->GetLine().HasSelection());
    Key(16 | UIA::Modifier::Shift);
    // The caret now stands between the two digits, at x = 21 + 5 = 26, which is the column the
    // next checks look at.
    EXPECT_EQ(v->GetLine().SelectedText(), u"2");
    // Checked before the blink so that the black found there afterwards can only be the caret.
    EXPECT_FALSE(Shows(Painted(), {26, 22, 27, 33}, 0xFF000000u));
    Tick(11); // the caret blinks on: a black line after the "4"
    const UIA::Picture typing = Painted();
    EXPECT_TRUE(Shows(typing, {26, 22, 27, 33}, 0xFF000000u));
    EXPECT_TRUE(Shows(typing, {21, 21, 26, 34}, kInk));
    // Starts one pixel later than the digit's cell, because the caret covers column 26.
    EXPECT_TRUE(Shows(typing, {27, 21, 31, 34}, kInk));
    Key(1);
    EXPECT_EQ(v->GetText(), u"42");
}

} // namespace
} // namespace MV::MGL::TEST
