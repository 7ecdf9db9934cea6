#pragma once
// The sound library's page in the editor's left column: a quick search over the names and authors of the rack
// presets, and the list of what it finds, numbered in the order the library keeps. The list is the browser
// controller's result set, so that previous, next, program changes and foot switches walk the rows shown here; a
// double click or Return loads the row's preset (with Alt, every component of the rack then turns stereo), and a
// click on a row's stars rates it.
//
// The page follows the library on the editor's update tick: what other threads report (a changed library, a new
// current preset) only marks the page, and the tick does the work.
//
// Threads: GUI thread only, but for the marks.

#include "browser/controller/TV4BrowserController.h"
#include "gp/signals/EventSignaling.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace MV::MGL {
class TextEditControl;
}

namespace MV::TAV::GUI {

class TV4CustomListControl;

class TV4BrowserForm final : public MGL::Form, public DB::DatabaseOwner {
public:
    static constexpr const char* kFormClassName = "TV4BrowserForm";
    static constexpr std::int32_t kFormId = 569;
    enum ControlId : std::int32_t {
        kImportingLabel = 6,
        kBackdrop = 5,
        kSearchField = 21,
        kCountLabel = 22,
        kResultList = 23,
        kListPlate = 24,
    };
    // Space kept below the list (pixels).
    static constexpr std::int32_t kBottomMargin = 12;
    // The list's columns: four digits, the stars, and the name in what is left beside the scroll bar.
    static constexpr std::int32_t kNumberColumnWidth = 40;
    static constexpr std::int32_t kRatingColumnWidth = 70;
    static constexpr std::int32_t kScrollBarRoom = 20;

    TV4BrowserForm() = default;
    ~TV4BrowserForm() override;

    void OnLoaded() override;
    void SetSize(MGL::Size size) override;
    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnDatabaseSet() override {}

    // The editor's browser for as long as the editor shows this page; null lets go. The list is filled at once.
    void AttachController(TV4BrowserController* controller);
    [[nodiscard]] TV4BrowserController* GetController() const { return controller; }

    // Runs the search again and shows its results, keeping the selected presets selected.
    void Requery();
    // Selects the item's row alone and scrolls it into view; nothing when the item is not listed.
    void SelectResult(MV::DB::Item item);
    [[nodiscard]] TV4CustomListControl* GetResultList() const { return list; }

private:
    // Takes the controller's result set into the list.
    void ShowResults();
    void OnResultActivated(MV::DB::Item item, std::uint32_t modifiers);
    // The tick's share: the search field's text, then what other threads marked.
    void Follow();

    TV4CustomListControl* list = nullptr;
    MGL::TextEditControl* search = nullptr;
    TV4BrowserController* controller = nullptr;
    std::u16string searchText;
    std::atomic<bool> libraryChanged{false};
    std::atomic<bool> currentChanged{false};
    GP::ScopedConnection activated, rated, itemsChanged, presetChanged;
};

} // namespace MV::TAV::GUI
