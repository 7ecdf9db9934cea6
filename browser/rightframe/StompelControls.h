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
    // The view is the manager's and lives on.
    ~StompelControl() override;

    // With a database, the manager's view of this generation (none when no view is installed), hosted only;
    // without one, the library's plain form.
    [[nodiscard]] std::unique_ptr<MGL::Form> CreateForm() override;
    void ForgetForm(MGL::Form* form) override;
    // The embedded form is a view of the manager, not an empty stand-in.
    [[nodiscard]] bool HasView() const { return hostedView != nullptr && GetEmbeddedForm() == hostedView; }
    [[nodiscard]] FootControllerGeneration GetGeneration() const { return generation; }

protected:
    [[nodiscard]] bool OwnsEmbeddedForm(const MGL::Form& form) const override { return &form != hostedView; }

private:
    FootControllerGeneration generation;
    MGL::Form* hostedView = nullptr;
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
