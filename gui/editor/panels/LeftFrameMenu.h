#pragma once
// The tabs above the left column that choose what it shows: the sound library, the banks, the component box or the
// settings.
// The tab of the shown panel is drawn over its neighbours; pressing it again keeps its panel. A tab whose panel the
// editor does not have is not shown.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <cstdint>
#include <optional>

namespace MV::TAV::GUI {

class LeftFrameMenu final : public MGL::Form, public MGL::ControlListener, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "LeftFrameMenu";
    static constexpr std::int32_t kFormId = 240;
    enum ControlId : std::int32_t {
        kPresetManagerTab = 8,
        kComponentBoxTab = 9,
        kPreferencesTab = 10,
        kBankPageTab = 11
    };
    // Tabs lie on the middle layer; the active one a step above, so that it covers its neighbours' edges.
    static constexpr std::uint32_t kTabLayer = 3;
    static constexpr std::uint32_t kActiveTabLayer = 4;
    static constexpr std::int32_t kTabGap = 4;

    void OnLoaded() override;
    void InvalidateAll() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void OnDatabaseSet() override { UpdateTabs(); }

    void UpdateTabs();

private:
    bool listening = false;
    // Where the first tab stands in the form.
    std::optional<std::int32_t> tabOrigin;
};

} // namespace MV::TAV::GUI
