// tolvar_skin THEME OUTPUT_FOLDER [FONT_FOLDER]
// Paints every picture of the theme table into OUTPUT_FOLDER/<id>.png, then writes OUTPUT_FOLDER/skin.stamp. Run by
// the build; the same table and typefaces always give the same pictures. Lettering takes its faces from FONT_FOLDER.

#include "tools/skin/SkinPainter.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    using namespace MV::TOOLS;
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: tolvar_skin THEME OUTPUT_FOLDER [FONT_FOLDER]\n");
        return 2;
    }
    try {
        Theme theme;
        theme.Load(ReadTable(argv[1]));
        const std::string folder = argv[2];
        const std::string fonts = argc == 4 ? argv[3] : "";
        for (const PictureRow& row : theme.Pictures()) {
            cairo_surface_t* surface = PaintPicture(theme, row, fonts);
            const std::string path = folder + "/" + std::to_string(row.id) + ".png";
            const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
            cairo_surface_destroy(surface);
            if (status != CAIRO_STATUS_SUCCESS) throw TableError(row.line, "cannot write " + path);
        }
        std::ofstream stamp(folder + "/skin.stamp");
        stamp << theme.Pictures().size() << " pictures\n";
        if (!stamp) throw TableError(folder + "/skin.stamp", 0, "cannot write the stamp");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
