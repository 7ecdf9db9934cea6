/*
 * Ties a frame to its form manager and decides who deletes that manager.
 */
#include "mgl/src/Forms/Frame.h"

#include "mgl/src/Forms/FormManager.h"

namespace MV::MGL {

ManagerContainer::ManagerContainer(Frame* parent, FormManager* manager, bool owns)
    : parent_(parent)
    , manager_(manager)
    , resources_(parent != nullptr ? parent->GetResourceManager() : nullptr)
    , owns_(owns) {
    // A manager made here is owned whatever the caller passed in owns.
    if (manager_ == nullptr) {
        manager_ = new FormManager();
        owns_ = true;
    }
}

ManagerContainer::~ManagerContainer() {
    if (owns_) delete manager_;
}

void ManagerContainer::SetFormManager(FormManager* manager, bool owns) {
    // Setting the same manager only changes ownership; going on would delete an owned manager and
    // then keep its pointer.
    if (manager == manager_) {
        owns_ = owns;
        return;
    }
    if (owns_) delete manager_;
    manager_ = manager;
    owns_ = owns;
}

Frame::Frame(Frame* parent, FormManager* manager, bool owns)
    : ManagerContainer(parent, manager, owns) {
    manager_->SetFrame(this);
}

} // namespace MV::MGL
