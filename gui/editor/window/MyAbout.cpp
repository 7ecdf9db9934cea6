#include "gui/editor/window/MyAbout.h"

#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"

namespace MV::TAV::GUI {

void RunAboutBox(UIA::WindowBase* parent) {
    MGL::ResourceManager resources(&RESOURCES::ModuleResources());
    if (!resources.Init(MyAbout::kMaps, MyAbout::kMaps)) return;
    {
        MyAbout about;
        if (about.SetUp(resources)) {
            const MGL::Size size = about.GetFormManager()->GetFormsExtent();
            UIA::WindowParams params;
            params.flags =
                UIA::WindowParams::SizeGiven | UIA::WindowParams::ClientSize | UIA::WindowParams::PositionGiven;
            GP::Rect area{0, 0, size.width, size.height};
            if (parent != nullptr) {
                params.parent = parent;
                params.flags |= UIA::WindowParams::ParentGiven;
                GP::Point origin{0, 0};
                parent->ClientToScreen(origin);
                const UIA::Size host = parent->GetSize(true);
                area.left = origin.x + (host.width - size.width) / 2;
                area.top = origin.y + (host.height - size.height) / 2;
            }
            area.right = area.left + size.width;
            area.bottom = area.top + size.height;
            params.rect = area;
            params.SetTitle(u"About Tolvar 4");
            (void)about.Run(params);
        }
    }
    resources.Release();
}

} // namespace MV::TAV::GUI
