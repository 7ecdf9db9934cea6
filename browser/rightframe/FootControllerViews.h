#pragma once
// The on-screen foot controllers are views of the rack's foot-controller manager. The editor asks for them through
// this one seam, which the code that draws the controllers installs; while nothing is installed, or it gives no
// view, the editor shows no foot-controller panel and keeps no room for one. The views belong to the manager: the
// editor only hosts them, and lets go of them (reset, without a host) when it closes.
//
// Threads: GUI thread only.

#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <cstdint>

namespace MV::TAV::GUI {

// Which controller a right-frame panel shows.
enum class FootControllerGeneration : std::int32_t { Second = 2, Third = 3 };

class FootControllerViews {
public:
    virtual ~FootControllerViews() = default;

    // The right frame's panel view of one controller generation; null when there is none.
    [[nodiscard]] virtual MGL::Form* GetMidView(DB::Database& database, FootControllerGeneration generation) = 0;
    // The live-mode panel of a style (0 or 1), which the form manager loads and hosts; null when there is none.
    [[nodiscard]] virtual MGL::Form* GetPanel(DB::Database& database, std::int32_t style) = 0;
    // The manager hears which panel style the editor uses.
    virtual void SetVirtualStyle(DB::Database& database, bool styleOne) = 0;
    // A mid view lights the marker of the control assigned to the selected target again.
    virtual void HighlightAssignedControl(MGL::Form& view) = 0;
};

// The installed views, else the default ones, else null. Installing replaces (null goes back to the default); the
// installer keeps the object alive while it is installed. The editor's libraries set the default.
void InstallFootControllerViews(FootControllerViews* views);
void SetDefaultFootControllerViews(FootControllerViews* views);
[[nodiscard]] FootControllerViews* GetFootControllerViews();

} // namespace MV::TAV::GUI
