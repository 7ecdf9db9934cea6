#pragma once
// The settings in the editor's left column: a frame with page tabs over the pages. The chosen page is kept in the
// settings from one editor to the next and in the instance's panel arrangement. Pages whose tab or page control
// the form does not hold are not offered.
//
// Threads: GUI thread only.

#include "gui/editor/forms/PanelInterfaces.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <cstdint>

namespace MV::TAV::GUI {

class PreferencesForm final : public MGL::Form,
                              public MGL::ControlListener,
                              public DB::DatabaseOwner,
                              public PagedPanel {
public:
    static constexpr const char* kClassName = "PreferencesForm";
    static constexpr std::int32_t kFormId = 42;
    static constexpr const char* kPageSetting = "PreferencesPage";
    enum Page : std::int32_t { kGlobalPage = 0, kPresetsPage = 1, kControllerPage = 2, kPageCount = 3 };
    enum ControlId : std::int32_t {
        kGlobalTab = 7,
        kControllerTab = 3,
        kPresetsTab = 8,
        kGlobalPageControl = 4,
        kPresetsPageControl = 5,
        kControllerPageControl = 6,
        kPlate = 9,
    };
    // The pages end this far above the form's bottom edge.
    static constexpr std::int32_t kBottomMargin = 15;

    PreferencesForm();
    ~PreferencesForm() override;

    void SetSize(MGL::Size size) override;
    void OnLoaded() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void OnDatabaseSet() override;

    // PagedPanel.
    [[nodiscard]] std::int32_t GetPageCount() const override { return kPageCount; }
    [[nodiscard]] std::int32_t GetPage() const override { return page; }
    void SetPage(std::int32_t p) override { SelectPage(p); }

    // Out-of-range pages count as the global page.
    void SelectPage(std::int32_t p);
    void ShowPage(std::int32_t tab);
    [[nodiscard]] MGL::Form* GetGlobalPage() const;
    [[nodiscard]] MGL::Form* GetControllerPage() const;

private:
    void FitPage(std::int32_t pageControl);
    void ShowSelectedPage();

    std::int32_t page = kGlobalPage;
};

} // namespace MV::TAV::GUI
