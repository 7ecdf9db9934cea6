// tolvar_formc THEME PICTURE_FOLDER FONT_FOLDER OUTPUT_SOURCE OUTPUT_BLOB FORM...
// Compiles the theme's maps and fonts and every form description, and gathers them with the painted pictures, the
// typefaces and their licences into one blob and the resource table over it. Errors name the file and line.

#include "tools/formc/src/FormCompiler.h"
#include "tools/formc/src/ResourceTableWriter.h"

#include "mgl/src/Controls/ListControl.h"
#include "mgl/src/Framework/Library.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace MV::TOOLS;
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: tolvar_formc THEME PICTURE_FOLDER FONT_FOLDER OUTPUT_SOURCE OUTPUT_BLOB FORM...\n");
        return 2;
    }
    if (!MV::MGL::InitMGL(MV::MGL::kMGLVersion, MV::MGL::kMGLBuild)) {
        std::fprintf(stderr, "tolvar_formc: the widget library would not start\n");
        return 1;
    }
    // The application's own registration of the older list, so that forms may name it.
    MV::MGL::RegisterListControlClass();
    int result = 0;
    try {
        Theme theme;
        theme.Load(ReadTable(argv[1]));
        const std::string pictures = argv[2], fonts = argv[3];
        std::vector<CompiledResource> all;
        for (const PictureRow& row : theme.Pictures()) {
            const std::string bytes = ReadFileBytes(pictures + "/" + std::to_string(row.id) + ".png");
            all.push_back({"PICTURE", row.id, {bytes.begin(), bytes.end()}});
        }
        for (const FaceRow& face : theme.Faces()) {
            const std::string data = ReadFileBytes(fonts + "/" + face.file);
            all.push_back({"TTFd", face.id, {data.begin(), data.end()}});
            const std::string licence =
                ReadFileBytes(face.licence.front() == '/' ? face.licence : fonts + "/" + face.licence);
            all.push_back({"LICENCE", face.id, {licence.begin(), licence.end()}});
        }
        FormCompiler compiler(theme);
        for (CompiledResource& r : compiler.CompileTheme())
            all.push_back(std::move(r));
        for (int i = 6; i < argc; ++i)
            for (CompiledResource& r : compiler.Compile(ReadFileBytes(argv[i]), argv[i]))
                all.push_back(std::move(r));
        WriteResourceTable(all, argv[4], argv[5]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        result = 1;
    }
    MV::MGL::ExitMGL();
    return result;
}
