// Draws every view of every component type into contact sheets, one PNG per category, for a person to look at:
//   tolvar_viewsheet OUTPUT_FOLDER
// Each view is drawn as the rack shows it, at its default size, under a strip naming the type, the size and the
// form number.

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/editor/app/ClassRegistration.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/model/Rack.h"
#include "resources/Resources.h"
#include "uia/picture/Picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace MV;

// Pixels left free at the sheet's left, right and top edges and below each picture.
constexpr int kMargin = 12;
constexpr int kStrip = 22;
constexpr std::uint32_t kSheetColour = 0xFF0B0C0E;

struct Drawn {
    std::string caption;
    std::unique_ptr<UIA::Picture> picture;
};

// Works per UTF-16 code unit, so a character stored as a surrogate pair gives two question marks.
// The result serves as caption text, as sheet key and as file name, so categories that narrow to
// the same text share one sheet.
std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Returns null when the form does not load, the size is empty, the picture cannot be allocated or
// the view reports that it did not draw. The default size is read only after loading the form.
std::unique_ptr<UIA::Picture> Draw(TAV::COMP::ComponentUI& view, MGL::ResourceManager& resources, int form) {
    view.SetResourceManager(&resources);
    if (!view.LoadFromResource(form)) return nullptr;
    view.SetViewSize(view.GetDefaultSize());
    view.SetShown(true);
    const MGL::Size size = view.GetDefaultSize();
    auto picture = std::make_unique<UIA::Picture>();
    if (size.width <= 0 || size.height <= 0 || !picture->SetSize(size.width, size.height)) return nullptr;
    // Filled before the view draws, so any pixel the view leaves untouched shows this colour on
    // the sheet.
    picture->FillRectangle({0, 0, size.width, size.height}, 0xFFFF00FF);
    GP::Region all(GP::Rect{0, 0, size.width, size.height});
    if (!view.Draw(*picture, all)) return nullptr;
    return picture;
}

// Stacks the pictures in one column. The first loop measures and the second places, so both must
// add the same amounts. Pictures 100 and 50 high give 12 + (22 + 100 + 12) + (22 + 50 + 12) = 230,
// with caption strips at 12 and 146 and pictures at 34 and 168.
bool WriteSheet(const std::vector<Drawn>& views, const std::filesystem::path& path) {
    int width = 0;
    int height = kMargin;
    for (const Drawn& d : views) {
        width = std::max(width, d.picture->GetWidth());
        height += kStrip + d.picture->GetHeight() + kMargin;
    }
    width += 2 * kMargin;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, ((kSheetColour >> 16) & 255) / 255.0, ((kSheetColour >> 8) & 255) / 255.0,
                         (kSheetColour & 255) / 255.0);
    cairo_paint(cr);
    // Cairo requires a flush before the pixels are touched directly, and cairo_surface_mark_dirty
    // afterwards, before it draws on the surface again.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int y = kMargin;
    std::vector<int> captionTops;
    for (const Drawn& d : views) {
        captionTops.push_back(y);
        y += kStrip;
        for (int row = 0; row < d.picture->GetHeight(); ++row) {
            // The stride counts bytes, so the row offset is added before the cast; kMargin is
            // added after it and counts pixels.
            auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y + row) * stride) + kMargin;
            const std::uint32_t* in = d.picture->GetRow(row);
            // Pixels are copied, not blended: the colour bits stay as drawn and the top byte,
            // which this surface format does not use, is set to 255.
            for (int x = 0; x < d.picture->GetWidth(); ++x)
                out[x] = in[x] | 0xFF000000u;
        }
        y += d.picture->GetHeight() + kMargin;
    }
    cairo_surface_mark_dirty(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0.85, 0.87, 0.9);
    for (std::size_t i = 0; i < views.size(); ++i) {
        // The text baseline lies 15 pixels into the 22-pixel strip, which leaves 7 for descending
        // letters.
        cairo_move_to(cr, kMargin, captionTops[i] + 15);
        cairo_show_text(cr, views[i].caption.c_str());
    }
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

} // namespace

// Exits with 2 for wrong usage, 1 when start-up, a view or a sheet fails, and 0 otherwise. A
// failed view or sheet is only counted, so the remaining ones are still produced.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolvar_viewsheet OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // The error code overload keeps a failure from throwing; a folder that cannot be used shows up
    // when a sheet is written.
    std::filesystem::create_directories(folder, error);
    if (!HOST::StartLibraries() || !MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild)) {
        std::fprintf(stderr, "tolvar_viewsheet: the libraries did not start\n");
        return 1;
    }
    // Every application class the editor registers, so that each view is drawn with the controls it has there.
    TAV::GUI::RegisterCustomControls();
    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    // Declared outside the block below because the exit status needs it later. The block ends the
    // life of the model and all pictures before the resources are released and the libraries
    // stopped.
    int failures = 0;
    {
        if (!resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap)) return 1;
        TAV::AUDIO::DatabaseRackModel model(HOST::MakeCatalogue());
        std::map<std::string, std::vector<Drawn>> sheets;
        for (const TAV::COMP::ComponentDescriptor* d : model.GetRegistry().GetDescriptorList()) {
            TAV::DB::Rack& rack = model.GetRack();
            // A component already in the rack is reused, and one is inserted only when the type is
            // absent. A type that cannot be inserted is skipped without counting as a failure.
            TAV::COMP::Component* c = rack.GetComponentOfType(d->typeId);
            if (c == nullptr) c = rack.InsertNewComponent(d->typeId, u"", false);
            if (c == nullptr) continue;
            const struct {
                const char* name;
                TAV::COMP::ComponentUI* view;
                int form;
            } sizes[] = {{"small", c->GetSmallView(), c->GetSmallFormNumber()},
                         {"normal", c->GetMidView(), c->GetMidFormNumber()},
                         {"big", c->GetBigView(), c->GetBigFormNumber()}};
            for (const auto& s : sizes) {
                // A component need not offer all three sizes; a missing one is no failure.
                if (s.view == nullptr) continue;
                std::unique_ptr<UIA::Picture> picture = Draw(*s.view, resources, s.form);
                const std::string caption =
                    Narrow(d->displayName) + "  -  " + s.name + " view, form " + std::to_string(s.form);
                if (!picture) {
                    std::fprintf(stderr, "tolvar_viewsheet: %s does not draw\n", caption.c_str());
                    ++failures;
                    continue;
                }
                sheets[Narrow(d->category)].push_back({caption, std::move(picture)});
            }
        }
        // An entry exists only once a picture was added to it, so WriteSheet never gets an empty
        // list here.
        for (const auto& [category, views] : sheets) {
            const std::filesystem::path path = folder / (category + ".png");
            if (!WriteSheet(views, path)) {
                std::fprintf(stderr, "tolvar_viewsheet: cannot write %s\n", path.c_str());
                ++failures;
            } else {
                std::printf("%s: %zu views\n", path.c_str(), views.size());
            }
        }
    }
    resources.Release();
    MGL::ExitMGL();
    HOST::StopLibraries();
    return failures == 0 ? 0 : 1;
}
