/*
 * Holds a number of one of several kinds, shows it as text and lets the user type a new one. A new
 * value goes through SetValue, which limits it with Fitted, turns it into text with FormatValue
 * and may tell the listeners. Changes of limits, kind or format pass the current value through the
 * same path silently. Typing opens with StartTyping, which keeps the old text and begins a
 * gesture; Commit parses the text and Cancel puts the old text back, and both end the gesture. The
 * stream methods share two templates, so reading and writing keep one field order.
 */
#include "mgl/src/Controls/ValueEditControl.h"

#include "mgl/src/Detail/PictureClipGuard.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/LibraryVersions.h"

#include "gp/locale/TranslationTable.h"
#include "gp/system/FatalError.h"
#include "gp/text/Convert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace MV::MGL {

namespace {

// Strips leading blanks only; trailing ones stay and make ParseWhole refuse the text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// A whole decimal number; leading blanks and a plus sign allowed, anything after the number refused.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    text = Trimmed(text);
    // std::from_chars does not accept a leading plus sign, so it has to be removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    std::from_chars_result r{};
    if constexpr (std::is_floating_point_v<T>)
        r = std::from_chars(text.data(), end, out, std::chars_format::fixed | std::chars_format::scientific);
    else
        r = std::from_chars(text.data(), end, out);
    // The end pointer must reach the end of the text: "12" passes, while "12 " and "12ab" stop
    // early and are refused.
    if (r.ec != std::errc() || r.ptr != end) return false;
    // std::from_chars also reads "inf" and "nan", which are no usable values here.
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
    return true;
}

// Folds only the letters A to Z; other characters, accented letters included, must match exactly.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

const std::u16string& Unknown() {
    return GP::GetLibTranslationTable().TranslateW("???");
}

} // namespace

// Builds the table once, on the first call, so the names keep the translation in force at that
// moment and the returned reference stays valid. Note 60 gives letter 60 % 12 = 0 and octave 60 /
// 12 - 2 = 3, hence "C3"; the range runs from "C-2" to "G8". Notes outside 0 to 127 get the
// nearest end's name.
const std::u16string& ValueEditControl::NoteName(std::int32_t note) {
    static const std::array<std::u16string, 128> names = [] {
        static const char* const kLetters[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        std::array<std::u16string, 128> table;
        for (int n = 0; n < 128; ++n) {
            const std::string text = std::string(kLetters[n % 12]) + std::to_string(n / 12 - 2);
            table[static_cast<std::size_t>(n)] = GP::GetLibTranslationTable().TranslateW(std::string_view(text));
        }
        return table;
    }();
    return names[static_cast<std::size_t>(std::clamp(note, 0, 127))];
}

ValueEditControl::ValueEditControl() {
    SetFocusable(true);
}

ValueEditControl::~ValueEditControl() {
    item_.ReleaseResources();
}

void ValueEditControl::SetForm(Form* form) {
    Control::SetForm(form);
    (void)AcquireTextPanelItem(item_);
    // The flag keeps a second call without a detach in between from starting the timer again.
    if (!blinkTimerRunning_) {
        StartTimer(kBlinkTimer, kBlinkDivider);
        blinkTimerRunning_ = true;
    }
}

// Undoes SetForm before the base class detaches. Clearing the flag lets a later SetForm start the
// timer anew.
void ValueEditControl::DetachFromForm() {
    if (blinkTimerRunning_) {
        StopTimer(kBlinkTimer);
        blinkTimerRunning_ = false;
    }
    ReleaseTextPanelItem(item_);
    Control::DetachFromForm();
}

void ValueEditControl::SetEnabled(bool enabled) {
    if (enabled == IsEnabled()) return;
    Control::SetEnabled(enabled);
    // The enabled state changes the picture drawn by Paint only when the disabled frame is in use.
    if (showDisabledFrame_) Invalidate();
}

// Changes the type to the current kind without applying the limits, because it is used to convert
// the limits themselves.
Value ValueEditControl::Converted(const Value& v) const {
    if (kind_ == ValueKind::Float) return Value::MakeFloat(static_cast<float>(v.GetAsDouble()));
    if (kind_ == ValueKind::Double) return Value::MakeDouble(v.GetAsDouble());
    return Value::MakeInteger(v.GetAsInt(), kind_);
}

// Brings a value into the limits and the current kind. With limits 0 to 100, an integer 150
// becomes 100 and -5 becomes 0.
Value ValueEditControl::Fitted(const Value& v) const {
    if (kind_ == ValueKind::Float || kind_ == ValueKind::Double) {
        double x = v.GetAsDouble();
        if (x < minimum_.GetAsDouble())
            x = minimum_.GetAsDouble();
        else if (x > maximum_.GetAsDouble())
            x = maximum_.GetAsDouble();
        // NaN fails both comparisons above and would pass through unchanged; an infinite limit
        // could also leave an infinite result. Both end at the minimum.
        if (!std::isfinite(x)) x = minimum_.GetAsDouble();
        return kind_ == ValueKind::Float ? Value::MakeFloat(static_cast<float>(x)) : Value::MakeDouble(x);
    }
    std::int32_t i = v.GetAsInt();
    if (i < minimum_.GetAsInt())
        i = minimum_.GetAsInt();
    else if (i > maximum_.GetAsInt())
        i = maximum_.GetAsInt();
    // SetMinimum and SetMaximum accept wider limits, so notes and channels are held to their own
    // ranges here as well.
    if (kind_ == ValueKind::Note) i = std::clamp(i, 0, 127);
    if (kind_ == ValueKind::Channel) i = std::clamp(i, 0, 16);
    return Value::MakeInteger(i, kind_);
}

// Keeps the drawn item and the edit line on the same text. The item is set first because the move
// into the line leaves the string unspecified. Equal text returns early and leaves the line's
// caret and selection alone.
void ValueEditControl::ShowText(std::u16string text) {
    if (text == item_.GetText()) return;
    (void)item_.SetText(text);
    line_.SetText(std::move(text));
    Invalidate();
}

void ValueEditControl::Notify(std::int32_t cause, void* source, bool final) {
    // The record lives on the stack, so a listener must not keep the pointer after the call
    // returns.
    ValueEditEventData record{cause, source, value_, final};
    NotifyListeners(Notify::Action, &record);
}

// The value is stored and shown before listeners are called, so they find the control already up
// to date. They receive the limited value, not the one passed in, and are called even when it
// equals the old one.
void ValueEditControl::SetValue(const Value& value, bool notify, std::int32_t cause, void* source, bool final) {
    value_ = Fitted(value);
    ShowText(FormatValue(value_));
    if (notify) Notify(cause, source, final);
}

// The current value is limited again without a notification. The same holds for the maximum:
// lowering it to 50 turns a value of 80 into 50, and raising it later does not bring 80 back.
void ValueEditControl::SetMinimum(const Value& minimum) {
    minimum_ = Converted(minimum);
    SetValue(value_, false);
}

void ValueEditControl::SetMaximum(const Value& maximum) {
    maximum_ = Converted(maximum);
    SetValue(value_, false);
}

void ValueEditControl::SetBlankWhenZero(bool on) {
    blankWhenZero_ = on;
    SetValue(value_, false);
}

// Picks limits for the new kind, then refits format and value to them. Listeners are not told,
// even if the value changes.
void ValueEditControl::SetKind(ValueKind kind) {
    if (kind == kind_) return;
    const ValueKind old = kind_;
    constexpr double kFloatMost = std::numeric_limits<float>::max();
    switch (kind) {
    case ValueKind::Float:
        // A double limit can lie outside the range of float, where the cast would be undefined, so
        // it is clamped first: 1e300 becomes the largest float.
        if (old == ValueKind::Double) {
            minimum_ =
                Value::MakeFloat(static_cast<float>(std::clamp(minimum_.GetAsDouble(), -kFloatMost, kFloatMost)));
            maximum_ =
                Value::MakeFloat(static_cast<float>(std::clamp(maximum_.GetAsDouble(), -kFloatMost, kFloatMost)));
        } else {
            // Limits of the integer kinds are not carried over. An integer 50 within 0 to 100
            // becomes 1.0 here, because the new maximum is 1.
            minimum_ = Value::MakeFloat(0.0f);
            maximum_ = Value::MakeFloat(1.0f);
        }
        break;
    case ValueKind::Integer:
        // 0 to 1 is the default range of the floating kinds and is replaced by 0 to 100 for
        // integers; other limits are kept as integers, such as 0 to 127 coming from Note.
        if (minimum_.GetAsInt() == 0 && maximum_.GetAsInt() == 1) {
            minimum_ = Value::MakeInteger(0);
            maximum_ = Value::MakeInteger(100);
        } else {
            minimum_ = Value::MakeInteger(minimum_.GetAsInt());
            maximum_ = Value::MakeInteger(maximum_.GetAsInt());
        }
        break;
    case ValueKind::Note:
        minimum_ = Value::MakeInteger(0, kind);
        maximum_ = Value::MakeInteger(127, kind);
        break;
    case ValueKind::Channel:
        minimum_ = Value::MakeInteger(0, kind);
        maximum_ = Value::MakeInteger(16, kind);
        break;
    case ValueKind::Double:
        if (old == ValueKind::Float) {
            // Counterpart of the clamp in the Float case: a limit at the very end of the float
            // range moves to the end of the double range, so an unlimited range stays unlimited.
            // Other limits keep their value.
            auto widen = [&](double x) {
                if (x == kFloatMost) return std::numeric_limits<double>::max();
                if (x == -kFloatMost) return -std::numeric_limits<double>::max();
                return x;
            };
            minimum_ = Value::MakeDouble(widen(minimum_.GetAsDouble()));
            maximum_ = Value::MakeDouble(widen(maximum_.GetAsDouble()));
        } else {
            minimum_ = Value::MakeDouble(0.0);
            maximum_ = Value::MakeDouble(1.0);
        }
        break;
    case ValueKind::Text: // a value edit edits numbers only
        // Returns before kind_ is assigned, so limits, format and value stay as they were.
        return;
    }
    // Must come before SetFormat, since fitting the format, limiting the value and making its text
    // all depend on kind_.
    kind_ = kind;
    SetFormat(format_);
}

// Stores the format as fitted to the kind, which may differ from the one passed, and shows the
// value again with it.
void ValueEditControl::SetFormat(std::string_view format) {
    format_ = FitValueFormat(format, kind_);
    SetValue(value_, false);
}

// An empty format selects the kind's default. Notes and channels ignore both the format and the
// blank-when-zero setting.
std::u16string ValueEditControl::FormatValue(const Value& value) const {
    switch (kind_) {
    case ValueKind::Float:
        if (blankWhenZero_ && value.GetAsDouble() == 0.0) return {};
        return FormatNumber(format_.empty() ? "%G" : format_, value.GetAsDouble());
    case ValueKind::Integer:
        if (blankWhenZero_ && value.GetAsInt() == 0) return {};
        return FormatNumber(format_.empty() ? "%d" : format_, value.GetAsDouble());
    case ValueKind::Note:
        if (value.GetAsInt() < 0 || value.GetAsInt() > 127) return Unknown();
        return NoteName(value.GetAsInt());
    case ValueKind::Channel:
        if (value.GetAsInt() == 0) return u"omni";
        if (value.GetAsInt() < 0 || value.GetAsInt() > 16) return Unknown();
        return FormatNumber("%d", value.GetAsDouble());
    case ValueKind::Double:
        if (blankWhenZero_ && value.GetAsDouble() == 0.0) return {};
        return FormatNumber(format_.empty() ? "%lG" : format_, value.GetAsDouble());
    case ValueKind::Text:
        break;
    }
    return {};
}

// Returns whether the text was accepted. Accepted text goes to SetValue as a final change with a
// notification, and the limits apply there: "150" with a maximum of 100 is accepted and becomes
// 100.
bool ValueEditControl::ParseText(const std::u16string& text, std::int32_t cause, void* source) {
    const std::string narrow = GP::WStringToUtf8(text);
    bool accepted = false;
    Value parsed = value_;
    // Empty text is refused, so committing the blank display of a zero leaves the value at zero
    // without a call to Notify.
    if (!text.empty()) {
        if (kind_ == ValueKind::Float || kind_ == ValueKind::Double) {
            double d = 0.0;
            accepted = ParseWhole(narrow, d);
            parsed = kind_ == ValueKind::Float ? Value::MakeFloat(static_cast<float>(d)) : Value::MakeDouble(d);
        } else if (kind_ == ValueKind::Integer) {
            std::int32_t i = 0;
            accepted = ParseWhole(narrow, i);
            parsed = Value::MakeInteger(i);
        } else if (kind_ == ValueKind::Note) {
            // Names are tried before numbers. "c3" matches the untranslated name "C3" and gives
            // 60; "60" matches no such name and is read as a number below, where "200" would
            // become 127.
            for (std::int32_t n = 0; n < 128 && !accepted; ++n)
                if (EqualsIgnoringCase(text, NoteName(n))) {
                    parsed = Value::MakeInteger(n, kind_);
                    accepted = true;
                }
            std::int32_t i = 0;
            if (!accepted && ParseWhole(narrow, i)) {
                parsed = Value::MakeInteger(std::clamp(i, 0, 127), kind_);
                accepted = true;
            }
        } else {
            std::int32_t i = 0;
            if (EqualsIgnoringCase(text, u"omni")) {
                parsed = Value::MakeInteger(0, kind_);
                accepted = true;
            } else if (ParseWhole(narrow, i)) {
                parsed = Value::MakeInteger(i, kind_);
                accepted = true;
            }
        }
    }
    if (!accepted) {
        // Refused text is replaced by the text of the value still held.
        ShowText(FormatValue(value_));
        return false;
    }
    SetValue(parsed, true, cause, source, true);
    return true;
}

void ValueEditControl::SetFont(std::int32_t fontId) {
    if (fontId == item_.GetFontId()) return;
    (void)SetItemFont(item_, fontId);
    // With a picture the bounds are fitted anew and handed to SetBounds; without one the control
    // keeps its size.
    if (item_.GetPicture() != nullptr) {
        GP::Rect fitted = GetBounds();
        item_.FitToPicture(fitted);
        SetBounds(fitted);
    }
    line_.ClearSelection();
    Invalidate();
}

// Tells whether the point lies in the control. A point inside during typing also returns true but
// restarts nothing, so the typed text, the selection and the text saved for Cancel survive.
bool ValueEditControl::BeginEditAt(GP::Point point) {
    if (!GetBounds().ContainsPoint(point)) return false;
    if (state_ != EditState::Typing) {
        line_.SetText(item_.GetText());
        line_.SelectAll();
        StartTyping(0, nullptr);
        Invalidate();
    }
    return true;
}

void ValueEditControl::StartTyping(std::int32_t cause, void* data) {
    savedText_ = item_.GetText();
    // Read before state_ changes. A gesture already open is joined rather than nested, since
    // Commit and Cancel each end just one.
    const bool wasTyping = state_ == EditState::Typing || GetGestureDepth() > 0;
    state_ = EditState::Typing;
    GrabKeyboard();
    if (!wasTyping) BeginGesture(cause, data);
}

// The text is copied first because parsing may replace the item's text. The state is already Idle
// when listeners hear of the new value, and the gesture ends last so that this notification falls
// inside it.
void ValueEditControl::Commit(std::int32_t cause, void* data) {
    const std::u16string text = item_.GetText();
    state_ = EditState::Idle;
    (void)ParseText(text, cause, data);
    line_.SetCaret(0);
    firstVisible_ = 0;
    ReleaseKeyboard();
    line_.ClearSelection();
    Invalidate();
    (void)EndGesture(cause, data);
}

void ValueEditControl::Cancel(std::int32_t cause, void* data) {
    // Remembered before the state is reset, so that a call while idle does not end a gesture.
    const bool editing = state_ != EditState::Idle;
    (void)item_.SetText(savedText_);
    line_.SetText(savedText_);
    state_ = EditState::Idle;
    firstVisible_ = 0;
    line_.ClearSelection();
    ReleaseKeyboard();
    Invalidate();
    if (editing) (void)EndGesture(cause, data);
}

// Draws the item's picture, then either the plain text or, while editing, the edit line with
// scrolling, selection and caret. The qualified Draw calls bypass any override in the item's own
// class.
void ValueEditControl::Paint(UIA::Picture& picture) {
    const GP::Rect b = GetBounds();
    item_.PanelItem::Draw(picture, b, 0, b);
    const bool editing = state_ == EditState::Typing || state_ == EditState::Selecting;
    const Font* font = item_.GetFont();
    if (!editing || font == nullptr) {
        const std::int32_t frames = item_.GetPictureFrameCount();
        // The last frame serves as the disabled look and is drawn over frame 0; a picture with a
        // single frame has none.
        if (showDisabledFrame_ && !IsEnabled() && frames > 1) item_.PanelItem::Draw(picture, b, frames - 1, b);
        item_.DrawText(picture, b, nullptr, false);
        return;
    }
    const GP::Rect area = item_.GetTextRect(b);
    const std::u16string& text = line_.GetText();
    const std::int32_t caret = std::clamp(line_.GetCaret(), 0, static_cast<std::int32_t>(text.size()));
    // Scrolls so that the caret stays in view: back if it lies left of the first visible
    // character, otherwise forward until the text before it is narrower than the area. With 10
    // pixels a character, an area of 50 and the caret at 8, the first visible character moves from
    // 0 to 4, which leaves 40 pixels before the caret.
    firstVisible_ = std::min(firstVisible_, caret);
    while (firstVisible_ < caret &&
           font->MeasureText(std::u16string_view(text).substr(static_cast<std::size_t>(firstVisible_)),
                             caret - firstVisible_) >= area.Width())
        ++firstVisible_;
    std::int32_t x = area.left;
    // Scrolled text starts at the left edge, as centring would undo the scrolling.
    if (item_.GetHorizontalAlign() == DETAIL::HorizontalAlign::Centre && firstVisible_ == 0)
        x += (area.Width() - font->MeasureText(text)) / 2;
    std::int32_t y = area.top;
    if (item_.GetVerticalAlign() == DETAIL::VerticalAlign::Centre) y += (area.Height() - font->GetHeight()) / 2;
    PictureClipGuard guard(picture);
    guard.InitWithClip(area);
    const std::u16string_view visible = std::u16string_view(text).substr(static_cast<std::size_t>(firstVisible_));
    // Selection ends are counted from the first visible character, and parts scrolled away are cut
    // to 0: a selection from 2 to 6 with 4 characters hidden becomes 0 to 2. Without a selection
    // both are 0 and the last run draws everything.
    const std::int32_t from = line_.HasSelection() ? std::max(line_.SelectionStart() - firstVisible_, 0) : 0;
    const std::int32_t to = line_.HasSelection() ? std::max(line_.SelectionStop() - firstVisible_, 0) : 0;
    const auto run = [&](std::int32_t start, std::int32_t stop, bool highlighted) {
        stop = std::min(stop, static_cast<std::int32_t>(visible.size()));
        if (start >= stop) return;
        const std::u16string_view part =
            visible.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(stop - start));
        // Measured from the start of the visible text, so the three runs join up as one line.
        const std::int32_t px = x + font->MeasureText(visible, start);
        const std::int32_t w = font->MeasureText(part);
        if (highlighted)
            font->DrawTextHighlighted(picture, px, y, w, font->GetHeight(), part);
        else
            font->DrawText(picture, px, y, area.right - px, font->GetHeight(), part);
    };
    const auto all = static_cast<std::int32_t>(visible.size());
    run(0, from, false);
    run(from, to, true);
    run(to, all, false);
    if (caretVisible_) font->DrawCursor(picture, x + font->MeasureText(visible, caret - firstVisible_), y);
}

// Serves reading and writing: the locals are written out, or filled and then stored back. asFloats
// forces the older layout, in which limits are floats for every kind; otherwise kind_ decides the
// field type and must be set before the call.
template <class Io>
void ValueEditControl::DescribeLimits(Io& io, bool asFloats) {
    if (asFloats || kind_ == ValueKind::Float) {
        auto lo = static_cast<float>(minimum_.GetAsDouble()), hi = static_cast<float>(maximum_.GetAsDouble());
        io.Float32(lo);
        io.Float32(hi);
        if constexpr (Io::kReading) {
            minimum_ = Value::MakeFloat(lo);
            maximum_ = Value::MakeFloat(hi);
        }
    } else if (kind_ == ValueKind::Double) {
        double lo = minimum_.GetAsDouble(), hi = maximum_.GetAsDouble();
        io.Float64(lo);
        io.Float64(hi);
        if constexpr (Io::kReading) {
            minimum_ = Value::MakeDouble(lo);
            maximum_ = Value::MakeDouble(hi);
        }
    } else {
        std::int32_t lo = minimum_.GetAsInt(), hi = maximum_.GetAsInt();
        io.Int32(lo);
        io.Int32(hi);
        if constexpr (Io::kReading) {
            minimum_ = Value::MakeInteger(lo, kind_);
            maximum_ = Value::MakeInteger(hi, kind_);
        }
    }
}

// The order of these calls is the stored layout, shared by the old and new versions; changing it
// would make existing records unreadable.
template <class Io>
void ValueEditControl::DescribeBehaviour(Io& io) {
    io.Flag8(editable_);
    io.Flag8(blankWhenZero_);
    io.Int32(dragMode_);
    io.Float32(dragSensitivity_);
    io.Flag8(keyboardStepping_);
}

// Reads the layouts of versions 1 to 5. A newer version is a fatal error, while a bad record
// returns false and may leave some fields already changed.
bool ValueEditControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    kind_ = ValueKind::Float;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood()) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid ValueEdit control resource version!");
    if (version < 1) return false;
    if (!item_.ReadFromStream(stream)) return false;
    // Version 1 ends after the item, so limits, format and behaviour keep their present settings.
    if (version == 1) return stream.IsGood();
    DETAIL::RecordReader io(stream);
    std::string format;
    std::int32_t kind = 0;
    // Versions 2 and 3 put limits and format before the behaviour, and the kind, present only in
    // version 3, last. From version 4 the kind precedes the limits because it determines their
    // type.
    if (version <= 3) {
        DescribeLimits(io, true);
        io.String(format);
        DescribeBehaviour(io);
        if (version == 3) io.Int32(kind);
    } else {
        DescribeBehaviour(io);
        io.Int32(kind);
        // Checked before the cast, since DescribeLimits relies on kind_ to know how many bytes to
        // read.
        if (kind < 0 || kind > static_cast<std::int32_t>(ValueKind::Double)) return false;
        kind_ = static_cast<ValueKind>(kind);
        DescribeLimits(io, false);
        io.String(format);
        if (version >= 5) io.Flag8(showDisabledFrame_);
    }
    if (!io.Good()) return false;
    if (kind < 0 || kind > static_cast<std::int32_t>(ValueKind::Double)) return false;
    if (kind_ != static_cast<ValueKind>(kind)) {
        // Version 3 stores its limits as floats whatever the kind.
        const Value lo = minimum_, hi = maximum_;
        // Set before the two conversions, because Converted targets kind_. For a channel, stored
        // limits 0.0 and 16.0 become the integers 0 and 16.
        kind_ = static_cast<ValueKind>(kind);
        minimum_ = Converted(lo);
        maximum_ = Converted(hi);
    }
    // A stored format is fitted like one set by code, so that only a conversion of the value's type reaches the
    // formatter.
    format_ = FitValueFormat(format, kind_);
    return true;
}

bool ValueEditControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    const std::uint32_t target = GetTargetLibraryVersion();
    // Only these two targets get the version 3 layout; any other target gets the newest.
    const bool old = target == kLibrary3_0_0 || target == kLibrary3_0_4;
    DETAIL::RecordWriter io(stream);
    std::int32_t version = old ? 3 : kNewestVersion;
    io.Int32(version);
    if (!item_.WriteToStream(stream)) return false;
    auto kind = static_cast<std::int32_t>(kind_);
    // Follows the order the reader expects for version 3: limits as floats, format, behaviour,
    // kind. The disabled-frame setting has no place in that layout and is not written.
    if (old) {
        DescribeLimits(io, true);
        io.String(format_);
        DescribeBehaviour(io);
        io.Int32(kind);
        return io.Good();
    }
    DescribeBehaviour(io);
    io.Int32(kind);
    DescribeLimits(io, false);
    io.String(format_);
    io.Flag8(showDisabledFrame_);
    return io.Good();
}

} // namespace MV::MGL
