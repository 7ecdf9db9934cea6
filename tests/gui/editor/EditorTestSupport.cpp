/*
 * Serves made-up panel forms to the editor's tests and lets them look at the outcome.
 * ProvidePanels registers a form class for each chosen panel and has AddForm store a serialised
 * form under the panel's id, and OpenResource later hands those bytes out in a fresh stream.
 * Panels must therefore be provided before the form manager asks for them.
 */
#include "tests/gui/editor/EditorTestSupport.h"

#include "mgl/src/Framework/ClassRegistry.h"
#include "resources/Resources.h"

#include "gp/storage/Stream.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace MV::TAV::GUI::TEST {

PanelResources::PanelResources(bool keep)
    : MGL::ResourceManager(&RESOURCES::ModuleResources())
    , keepModulePanels(keep) {}

// Adding an id twice replaces the earlier bytes. A failed ASSERT returns early and stores nothing
// for the id.
void PanelResources::AddForm(std::int32_t frmId, std::int32_t width, std::int32_t height) {
    MGL::Form form;
    form.SetSize({width, height});
    form.SetBackgroundKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
    form.SetBackgroundColour(0xFF303030);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 1024, 1024));
    ASSERT_TRUE(form.WriteToStream(out));
    std::vector<unsigned char> bytes(static_cast<std::size_t>(out.GetMemoryStorage().Tell()));
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    (void)out.Read(bytes.data(), bytes.size());
    forms[frmId] = std::move(bytes);
}

// An added form wins over the module's own. A left-out panel that was not added gives null, and
// everything else goes to the base class.
std::unique_ptr<GP::Stream> PanelResources::OpenResource(std::int32_t id, std::string_view type) {
    auto found = forms.find(id);
    if (type == "FRM" && found == forms.end() && !keepModulePanels)
        for (const Panel panel : kLeftOutModulePanels)
            if (kPanelDescriptions[static_cast<std::size_t>(panel)].frmId == id) return nullptr;
    if (type != "FRM" || found == forms.end()) return MGL::ResourceManager::OpenResource(id, type);
    auto stream = std::make_unique<GP::MemoryStream>();
    if (!stream->GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, found->second.size(), 1024))
        return nullptr;
    (void)stream->Write(found->second.data(), found->second.size());
    (void)stream->GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    // Rewound above, so the reader starts at the first byte.
    return stream;
}

void ProvidePanels(PanelResources& resources, std::initializer_list<Panel> only) {
    for (const PanelSize& p : kTestPanelSizes) {
        // An empty list means every panel in the table.
        if (only.size() != 0 && std::find(only.begin(), only.end(), p.panel) == only.end()) continue;
        // The enum value is the row index, so the table has to keep the order of Panel.
        const PanelDescription& row = kPanelDescriptions[static_cast<std::size_t>(p.panel)];
        if (p.panel == Panel::Preferences)
            MGL::RegisterFormClass(row.formClass, &MGL::MakeForm<PagedForm>);
        else
            MGL::RegisterFormClass(row.formClass, &MGL::MakeForm<MGL::Form>);
        resources.AddForm(row.frmId, p.width, p.height);
    }
}

GP::Rect ShownRect(const MGL::FormManager& manager, const MGL::Form* form) {
    const MGL::FormContainer::Entry* entry = manager.FindEntry(form);
    // The form is dereferenced only once the manager is known to host it.
    if (entry == nullptr || !form->IsShown()) return {};
    return entry->rect;
}

bool WritePng(const UIA::Picture& picture, const char* path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.GetWidth(), picture.GetHeight());
    // The stride counts bytes and may include padding, so rows are located on the byte pointer
    // before the cast.
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (std::int32_t y = 0; y < picture.GetHeight(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (std::int32_t x = 0; x < picture.GetWidth(); ++x)
            row[x] = picture.GetRow(y)[x] | 0xFF000000u;
    }
    // Cairo has to be told that the pixels were changed behind its back.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace MV::TAV::GUI::TEST
