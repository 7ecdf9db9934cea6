#pragma once
// The sub-form controls of the right frame's lower part: the two on-screen foot controllers, whose forms are views
// of the rack's foot-controller manager, and the controller-assignment panel, whose form is the class its
// resource names.

#include "browser/rightframe/FootControllerViews.h"

#include "mgl/src/Controls/SubFormControl.h"
#include "rack/database/Database.h"

namespace MV::TAV::GUI {

class StompelControl : public MGL::SubFormControl, public DB::DatabaseOwner {
public:
    explicit StompelControl(FootControllerGeneration generation)
        : generation(generation) {}

    // With a database, the manager's view of this generation (none when no view is installed); without one, the
    // library's plain form.
    [[nodiscard]] std::unique_ptr<MGL::Form> CreateForm() override;
    // The embedded form is a view of the manager, not an empty stand-in.
    [[nodiscard]] bool HasView() const { return hasView; }

private:
    FootControllerGeneration generation;
    bool hasView = false;
};

class Stompel2Control final : public StompelControl {
public:
    Stompel2Control()
        : StompelControl(FootControllerGeneration::Second) {}
};

class Stompel3Control final : public StompelControl {
public:
    Stompel3Control()
        : StompelControl(FootControllerGeneration::Third) {}
};

class StompelAssignmentControl final : public MGL::SubFormControl {};

} // namespace MV::TAV::GUI
