#pragma once
// The properties of the selected preset on the bank page: its name, author, rating, style, instrument and tone
// words, date and notes. An edit that
// ends writes them back as one undo step "Change Properties", which also stamps the preset's date.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"

#include <array>
#include <cstdint>
#include <string>

namespace MV::PM::MGR {
class Preset;
class PresetCollection;
class PresetManager;
} // namespace MV::PM::MGR
namespace MV::MGL {
class ListControl2;
}

namespace MV::TAV::GUI {

class PresetManagerPage;

class PresetPropertyPage final : public MGL::Form, public MGL::ControlListener {
public:
    static constexpr const char* kFormClassName = "PresetPropertyPage";
    static constexpr std::int32_t kFormId = 34;
    enum ControlId : std::int32_t {
        kRating = 1,
        kStyleList = 3,
        kInstrumentList = 4,
        kToneList = 5,
        kName = 11,
        kDate = 17,
        kNotes = 18,
        kAuthor = 26,
    };
    static constexpr std::uint32_t kNotesBarColour = 0xffdd9156;
    // The lists of the preset's attributes 0, 1 and 2, in that order.
    static constexpr std::array<std::int32_t, 3> kWordLists{kStyleList, kInstrumentList, kToneList};

    void OnLoaded() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void SetPage(PresetManagerPage* owner) { page = owner; }

    // The preset shown: the current bank's selected preset; without one, the copy the banks keep of the sound that
    // plays (its texts only, not editable here); null without either.
    [[nodiscard]] const PM::MGR::Preset* GetShownPreset() const;
    // The preset edits go to: the current bank's selected preset; null without one.
    [[nodiscard]] PM::MGR::Preset* GetEditedPreset() const;
    // The controls show the preset, or "<no sound>" without one.
    void Refresh();
    void Clear();
    // The controls' values written into the shown preset as one undo step; nothing when nothing changed.
    bool Apply();
    // The style, instrument and tone lists offer the words the banks' presets carry.
    void ShowAttributeWords(const PM::MGR::PresetManager& manager);
    [[nodiscard]] MGL::ListControl2* GetWordList(std::size_t attribute) const;
    // The controls' values written into a preset that is being made from the current sound (in no slot yet, so no
    // undo step: storing it is the step), its date stamped. Nothing while the page shows no preset: its texts are
    // then placeholders; a typed name that is no usable preset name leaves the preset's name.
    void ApplyShownValues(PM::MGR::Preset& preset) const;

private:
    [[nodiscard]] std::u16string TextOf(std::int32_t id) const;
    void SetTextOf(std::int32_t id, const std::u16string& text);
    [[nodiscard]] PM::MGR::PresetCollection* GetBank() const;
    [[nodiscard]] std::uint8_t RatingOf(const PM::MGR::Preset& preset) const;
    // The word picked in the attribute's list; empty when none is.
    [[nodiscard]] std::u16string WordOf(std::size_t attribute) const;

    PresetManagerPage* page = nullptr;
    bool listening = false;
    bool refreshing = false;
};

} // namespace MV::TAV::GUI
