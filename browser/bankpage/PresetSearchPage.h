#pragma once
// The search page of the bank page: words anywhere in a preset, its name, its author, the bank category, a least
// rating, a date and the style, instrument and tone words the banks' presets carry, searched over every bank. Go (or
// Return in a field) starts the search, whose hits the page shows; Go stays off until a criterion differs from the last
// search's.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "presets/banks/PresetSearch.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {
class ListControl2;
}
namespace MV::PM::MGR {
class PresetManager;
}

namespace MV::TAV::GUI {

class PresetManagerPage;

class PresetSearchPage final : public MGL::Form, public MGL::ControlListener {
public:
    static constexpr const char* kFormClassName = "PresetSearchPage";
    static constexpr std::int32_t kFormId = 35;
    enum ControlId : std::int32_t {
        kRating = 3,
        kStyleList = 4,
        kCategory = 5,
        kDateMode = 6,
        kInstrumentList = 7,
        kToneList = 8,
        kGo = 9,
        kReset = 10,
        kName = 11,
        kAuthor = 15,
        kDay = 21,
        kMonth = 22,
        kYear = 23,
        kQuickSearch = 49,
    };
    // The year menu: "---", then every year from this one to the present.
    static constexpr std::int32_t kFirstYear = 2003;
    // The style, instrument and tone lists, in the order of the attributes they search.
    static constexpr std::array<std::int32_t, 3> kWordLists{kStyleList, kInstrumentList, kToneList};

    void OnLoaded() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void SetPage(PresetManagerPage* owner) { page = owner; }

    // The criteria the controls show.
    [[nodiscard]] PM::MGR::PresetSearchCriteria GetCriteria() const;
    // Starts the search over every bank; Go goes off until a criterion changes.
    void Search();
    // Every criterion back to its start; Go on.
    void Reset();
    // The style, instrument and tone lists offer the words the banks' presets carry; a selected word that is
    // still offered stays selected.
    void ShowAttributeWords(const PM::MGR::PresetManager& manager);
    [[nodiscard]] MGL::ListControl2* GetWordList(std::size_t attribute) const;
    [[nodiscard]] bool IsGoEnabled() const;

private:
    struct Snapshot {
        std::u16string quick, name, author;
        std::int32_t category = 0, rating = 0, dateMode = 0, day = 0, month = 0, year = 0;
        std::array<std::vector<std::u16string>, 3> words;
        bool operator==(const Snapshot&) const = default;
    };
    [[nodiscard]] Snapshot Take() const;
    [[nodiscard]] std::u16string TextOf(std::int32_t id) const;
    [[nodiscard]] std::int32_t IndexOf(std::int32_t id) const;
    void SetGoEnabled(bool on);

    PresetManagerPage* page = nullptr;
    Snapshot last;
    bool listening = false;
};

} // namespace MV::TAV::GUI
