#pragma once
// What the browser controller needs of the parts around it: the editor's browser form while it is open, the
// questions it asks over that form, and the instrument whose presets it loads and saves. Each is a narrow
// interface, so that the controller works the same with the editor open, closed or never opened.

#include "presets/store/AttributeStore.h"
#include "presets/store/TagPath.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace MV::PM {
class UndoBuffer;
}

namespace MV::TAV::GUI {

// A named question or message. The answer is the button pressed: yes 4, no 8, OK 1; kNotShown when nothing was
// asked (another box was open, or there is no editor to ask in). A remembered answer comes back unasked.
struct BrowserQuestion {
    static constexpr std::int32_t kButtonsOk = 1;
    static constexpr std::int32_t kButtonsYesNo = 12;
    static constexpr std::int32_t kOk = 1;
    static constexpr std::int32_t kYes = 4;
    static constexpr std::int32_t kNo = 8;
    static constexpr std::int32_t kNeverAgainBit = 0x10;
    static constexpr std::int32_t kNotShown = 64;

    std::string name;
    std::int32_t buttons = kButtonsOk;
    std::u16string text;
    std::u16string title;

    // Only a yes counts as yes; the remembered-answer bit is ignored.
    [[nodiscard]] static bool IsYes(std::int32_t answer) { return answer != kNotShown && (answer & kYes) != 0; }
};

// The editor's browser form while it is open. GUI thread only.
class BrowserView {
public:
    // The tag path selected in the tag tree; depth 0 when none.
    [[nodiscard]] virtual MV::DB::TagPath GetActiveTagPath() const = 0;
    // Selects the item's row; announces the selection when asked, dropping the remembered selection first.
    virtual void SelectResult(MV::DB::Item item, bool notify, bool clearRemembered) = 0;
    // Selects the path in the tag tree, as a restored state keeps it, and shows its presets.
    virtual void SetActiveTagPath(const MV::DB::TagPath& /*path*/) {}
    // Drops the tag tree's root-level selection without announcing it, before a rescan refills the library.
    virtual void ClearRootTagSelection() {}
    // A status line over the editor while a long operation runs; an empty text hides it.
    virtual void ShowStatus(const std::u16string& /*text*/) {}
    // While a long operation runs the form's panels take no input.
    virtual void SetPanelsEnabled(bool /*enabled*/) {}
    // The answer of a question asked over the form.
    [[nodiscard]] virtual std::int32_t Ask(const BrowserQuestion& question) = 0;

protected:
    ~BrowserView() = default;
};

// The current preset's texts as the instrument's state keeps them.
struct PresetMetadata {
    std::u16string name;
    std::u16string author;
    std::u16string comment;
    std::u16string vendor;
    bool operator==(const PresetMetadata&) const = default;
};

// The instrument the controller serves. Any thread but the audio thread.
class BrowserInstrument {
public:
    virtual ~BrowserInstrument() = default;
    // The undo history the controller records into; null records nothing.
    [[nodiscard]] virtual PM::UndoBuffer* GetUndoBuffer() = 0;
    // The rack now equals the stored preset.
    virtual void ClearModified() = 0;
    // After a load: the host hears that every parameter changed.
    virtual void OnPresetLoaded() = 0;
    // The controller is going: nothing may reach it from now on (the audio thread's program changes, the foot
    // controller's display).
    virtual void OnControllerGoing() {}
    virtual void SetPresetMetadata(const PresetMetadata& metadata) = 0;
    // The name of the sound the instance plays, whichever page loaded, stored or named it; empty when the
    // instrument keeps none.
    [[nodiscard]] virtual std::u16string GetCurrentPresetName() const { return {}; }
    // The browser's selected tag path as the state keeps it.
    [[nodiscard]] virtual std::optional<MV::DB::TagPath> GetActiveTagPath() const = 0;
    // The path the state keeps from now on; none writes no "active-tag-path".
    virtual void SetActiveTagPath(const std::optional<MV::DB::TagPath>& /*path*/) {}
    // The tag paths selected in the browser for the current preset, kept with its texts in the state.
    virtual void SetSelectedTagPaths(const std::vector<MV::DB::TagPath>& /*paths*/) {}
};

} // namespace MV::TAV::GUI
