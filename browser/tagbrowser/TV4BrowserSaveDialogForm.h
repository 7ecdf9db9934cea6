#pragma once
// The browser's save panel: in the bottom area in place of the results panel while the user saves the rack as a new
// sound. It collects the name, the author (the last one used, from the setting "UserPresetAuthor"), notes, a rating
// and the date, and reports Save and Cancel; the page saves.
//
// Return commits only after the user left the name or the author field, so that Return in the notes is a new line
// and the first Return in the name field only ends that edit.
//
// Threads: GUI thread only.

#include "browser/tagbrowser/BrowserPanelLook.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Controls/SubFormControl.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace MV::MGL {
class LabelControl;
class SelectorControl;
class TextEditControl;
} // namespace MV::MGL

namespace MV::TAV::GUI {

class TV4BrowserSaveDialogForm final : public MGL::SubFormControl, public MGL::ControlListener {
public:
    static constexpr const char* kClassName = "TV4BrowserSaveDialogForm";
    static constexpr std::uint32_t kFormId = 65;
    static constexpr const char* kAuthorSetting = "UserPresetAuthor";
    enum ControlId : std::int32_t {
        kRating = 1,
        kBackground = 2,
        kSaveButton = 9,
        kCancelButton = 10,
        kNameField = 11,
        kDateLabel = 17,
        kNotesField = 18,
        kAuthorField = 26,
    };
    // Room kept below the top of the notes for a useful panel.
    static constexpr std::int32_t kMinimumNotesHeight = 50;

    TV4BrowserSaveDialogForm();

    // Save with a name that is not empty.
    GP::EventSignaling<std::u16string> SaveConfirmed;
    GP::EventSignaling<> SaveCancelled;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Fills the fields for a new save under the name and starts the edit of the name.
    void PrepareSaveDialog(const std::u16string& name);
    // Another name in place of one that is taken, for the user to take or change; the rest of the entry stays.
    void ProposeName(const std::u16string& name);

    [[nodiscard]] std::u16string GetName() const { return fields.Name(); }
    [[nodiscard]] std::u16string GetAuthor() const { return fields.Author(); }
    [[nodiscard]] std::u16string GetComment() const { return fields.Comment(); }
    [[nodiscard]] std::u16string GetDateText() const { return fields.DateText(); }
    // 0 to 5 stars: the control's value, a half going up.
    [[nodiscard]] int GetRating() const;
    [[nodiscard]] std::int32_t GetMinimumHeight() const;
    // Fits the panel to the height bottom - top: the buttons at its foot, the notes above them.
    void SetVerticalExtent(std::int32_t top, std::int32_t bottom);
    [[nodiscard]] bool IsReturnCommitting() const { return returnCommits; }

    // The date as the panel shows it: weekday, month, day, time and year in English, "Tue Dec 29 17:05:09 2026".
    [[nodiscard]] static std::u16string DateText(std::chrono::system_clock::time_point when);

private:
    void Confirm();
    void EditName();

    PresetFields fields;
    bool returnCommits = false;
};

} // namespace MV::TAV::GUI
