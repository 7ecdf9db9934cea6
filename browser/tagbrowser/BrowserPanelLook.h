#pragma once
// What the browser's info and save panels share: the fields of a preset that both show (found by the same ids in
// both forms), the look of their star rating controls, and the highlight of the text field the user is in.

#include <cstdint>
#include <string>

namespace MV::MGL {
class Form;
class LabelControl;
class SelectorControl;
class TextEditControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

// The rating control's range: whole stars, in steps of a twentieth of a star.
inline constexpr float kRatingMaximum = 5.0f;
inline constexpr std::uint32_t kRatingSteps = 100;

// A preset's name, author, notes, date and stars on a panel's form; what is missing reads as empty.
struct PresetFields {
    enum ControlId : std::int32_t { kRating = 1, kName = 11, kDate = 17, kNotes = 18, kAuthor = 26 };

    void Find(MGL::Form& form);
    [[nodiscard]] std::u16string Name() const;
    [[nodiscard]] std::u16string Author() const;
    [[nodiscard]] std::u16string Comment() const;
    [[nodiscard]] std::u16string DateText() const;
    [[nodiscard]] float RatingValue() const;

    MGL::TextEditControl* name = nullptr;
    MGL::TextEditControl* author = nullptr;
    MGL::LabelControl* date = nullptr;
    MGL::TextEditControl* notes = nullptr;
    MGL::SelectorControl* rating = nullptr;
};

// 0 to 5 stars, set where the pointer is (not by relative dragging), no keys, no wheel; the control is as large as
// a frame of its picture.
void ApplyRatingLook(MGL::SelectorControl& rating);
// Frame 1 of the field's background while the user is in it, frame 0 otherwise; the field's colour follows.
void ShowFieldActive(MGL::TextEditControl& field, bool active);

} // namespace MV::TAV::GUI
