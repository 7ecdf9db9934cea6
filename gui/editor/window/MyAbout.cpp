/*
 * Keeps at most one about window up, over resource maps loaded at the first Show and kept for
 * later ones. A closed box stays in about until the next Show or the destructor, so being shown is
 * judged by its platform window and not by the pointer alone.
 */
#include "gui/editor/window/MyAbout.h"

#include "resources/Resources.h"
#include "uia/windows/WindowImpl.h"

namespace MV::TAV::GUI {

AboutBox::AboutBox()
    : resources(&RESOURCES::ModuleResources()) {}

AboutBox::~AboutBox() {
    // The box's forms read the resources: it goes first.
    about.reset();
    if (resourcesReady) resources.Release();
}

bool AboutBox::IsShown() const {
    return about != nullptr && about->GetPlatformWindow() != nullptr;
}

bool AboutBox::Show(UIA::WindowBase* parent) {
    if (IsShown()) {
        about->GetPlatformWindow()->BringToTop();
        return true;
    }
    // A failed Init leaves resourcesReady false, so the next Show tries again and the destructor
    // releases nothing.
    if (!resourcesReady && !(resourcesReady = resources.Init(MyAbout::kMaps, MyAbout::kMaps))) return false;
    about = std::make_unique<MyAbout>();
    if (!about->SetUp(resources)) {
        about.reset();
        return false;
    }
    const MGL::Size size = about->GetFormManager()->GetFormsExtent();
    UIA::WindowParams params;
    params.flags = UIA::WindowParams::SizeGiven | UIA::WindowParams::ClientSize | UIA::WindowParams::PositionGiven;
    GP::Rect area{0, 0, size.width, size.height};
    if (parent != nullptr) {
        params.parent = parent;
        params.flags |= UIA::WindowParams::ParentGiven;
        GP::Point origin{0, 0};
        parent->ClientToScreen(origin);
        const UIA::Size host = parent->GetSize(true);
        // With a client origin at x 100, a host 1000 wide and a box 400 wide, left is 100 + 300 =
        // 400. A box wider than the host gives a negative offset and overhangs both sides equally.
        area.left = origin.x + (host.width - size.width) / 2;
        area.top = origin.y + (host.height - size.height) / 2;
    }
    area.right = area.left + size.width;
    area.bottom = area.top + size.height;
    params.rect = area;
    params.SetTitle(u"About Tolvar 4");
    return about->Show(params) && IsShown();
}

} // namespace MV::TAV::GUI
