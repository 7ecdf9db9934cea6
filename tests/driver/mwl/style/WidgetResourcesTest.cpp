/*
 * Tests how stylesheets, fonts and pictures are found by name, cached by key, reloaded and
 * exported. Outside design mode a name is looked up in the module's resources; in design mode it
 * is looked up in a skin folder next to the module's path. The tests for that mode build such a
 * folder under the temporary directory and point the module at it before they switch the flag on.
 * The flag is shared by the whole process, so they switch it off again and remove the folder at
 * the end.
 */
#include "../MwlTestSupport.h"

#include "uia/fonts/Font.h"

#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace MV::MWL {
namespace {

TEST(WidgetResourcesTest, NamesThatWouldLeaveTheSkinFolderAreRefused) {
    // Refused are a ".." that stands as a whole path part, with either slash as separator, a path
    // from the root and the empty name.
    for (const char* name : {"../x.png", "a/../../x.png", "..\\x.png", "/etc/passwd", "a\\..\\b", ""})
        EXPECT_FALSE(IsSafeSkinName(name)) << name;
    // Two dots inside a longer part, as in "x..png" or "..x", do not climb a folder and are
    // accepted.
    for (const char* name : {"buttons/ok.png", "x..png", "..x", "a/b\\c.png"})
        EXPECT_TRUE(IsSafeSkinName(name)) << name;
}

TEST(WidgetResourcesTest, DesignModeReadsTheSkinFolderFirst) {
    Support::MwlLibrary library;
    // The three versions of the sheet differ in the value of x, and they lie in the module, in the
    // skin folder and outside it.
    library.AddText("STYLESHEET", "main.css", "Probe { x: 1 }");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mwl-skin-test";
    std::filesystem::create_directories(folder / "skin" / "stylesheets" / "sub");
    std::ofstream(folder / "skin" / "stylesheets" / "sub" / "main.css") << "Probe { x: 2 }";
    std::ofstream(folder / "outside.css") << "Probe { x: 3 }";
    // The resources stay the same and only the path changes. No driver.so is written; its folder
    // is what the skin lookup starts from.
    library.Module().SetInstance(library.Module().GetResources(),
                                 GP::FilePath(GP::Utf8ToWString((folder / "driver.so").string())));
    StyleSheet sheet(&library.Resources());
    EXPECT_TRUE(sheet.LoadNamed("main.css", false)); // not in design mode: the module's resource
    EXPECT_EQ(sheet.GetRuleCount(), 1u);
    SetDesignModeFlag(true);
    // The backslash works as a separator here: the name finds sub/main.css in the stylesheets
    // folder.
    EXPECT_TRUE(sheet.LoadNamed("sub\\main.css", false));
    // From skin/stylesheets this name leads to the outside.css written above, so the load has to
    // fail although the file exists.
    EXPECT_FALSE(sheet.LoadNamed("../../outside.css", false));
    EXPECT_FALSE(sheet.LoadNamed("../outside.css", false));
    SetDesignModeFlag(false);
    std::filesystem::remove_all(folder);
}

TEST(WidgetResourcesTest, FontsAndPicturesAreSharedByKey) {
    Support::MwlLibrary library;
    WidgetResources& resources = library.Resources();
    UIA::Font* standard = resources.GetFont(GetDefaultFontSpec());
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->IsValid());
    UIA::FontSpec mono = GetDefaultFontSpec();
    mono.resourceId = 2;
    // The resource id belongs to the font's key, so a spec that differs in nothing else gives
    // another object.
    EXPECT_NE(resources.GetFont(mono), standard);
    UIA::FontSpec nameless;
    nameless.pixelHeight = 12;
    EXPECT_EQ(resources.GetFont(nameless), nullptr); // no name, no resource, no family

    library.AddResource("PICTURE", "p.tga", Support::MakeTga(4, 4, 0xFFFF0000u));
    UIA::PictureProperties plain;
    UIA::PictureProperties left;
    // The fixed edge is part of the picture's key too: the same file with other properties is a
    // second object, while equal properties give back the first.
    left.SetFixedLeft(2);
    UIA::Picture* a = resources.GetPicture("p.tga", plain);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(resources.GetPicture("p.tga", plain), a);
    EXPECT_NE(resources.GetPicture("p.tga", left), a);
    EXPECT_EQ(resources.GetPicture("missing.png", plain), nullptr);
}

TEST(WidgetResourcesTest, AFailedReloadKeepsThePictureRulesPointTo) {
    Support::MwlLibrary library;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mwl-reload-test";
    std::filesystem::create_directories(folder / "skin" / "pictures");
    // Replaces the file on each call. The stream closes when the lambda returns, so the bytes are
    // written before a reload reads them.
    const auto write = [&](const std::vector<unsigned char>& bytes) {
        std::ofstream out(folder / "skin" / "pictures" / "p.tga", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write(Support::MakeTga(4, 4, 0xFF00FF00u));
    library.Module().SetInstance(library.Module().GetResources(),
                                 GP::FilePath(GP::Utf8ToWString((folder / "driver.so").string())));
    SetDesignModeFlag(true);
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("Probe { image: url(\"p.tga\") }", false));
    // The sheet says "image", but the rule is looked up under "picture".
    const StyleRule& rule = sheet.FindPropertyRules("picture")->front();
    // The rule holds a plain pointer to the picture. A reload therefore has to refill that object;
    // a new one would leave the rule pointing at the old.
    UIA::Picture* picture = std::get<UIA::Picture*>(rule.declaration.value);
    ASSERT_NE(picture, nullptr);
    write(Support::MakeTga(6, 6, 0xFF0000FFu));
    library.Resources().ReloadPictures();
    EXPECT_EQ(picture->GetWidth(), 6); // the same object shows the new content
    // Nine bytes that are no picture: loading them fails, and the 6 x 6 picture with its blue
    // pixels must stay as it was.
    write({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    library.Resources().ReloadPictures();
    EXPECT_EQ(picture->GetWidth(), 6);
    EXPECT_EQ(picture->GetPixel(1, 1), 0xFF0000FFu);
    SetDesignModeFlag(false);
    std::filesystem::remove_all(folder);
}

TEST(WidgetResourcesTest, TheExportListsStylesheetsPicturesAndSkinFonts) {
    Support::MwlLibrary library;
    // Names x.png before b.png so that the expected export shows sorting by name and not by order
    // of use. The rule with "image: no" names no file and gives no line.
    library.AddText("STYLESHEET", "main.css",
                    "A { image: url(\"x.png\") } B { image: url(\"b.png\") } "
                    "C { image: no } D { font-name: url(\"f.ttf\") }");
    (void)GetStyleSheetRegistry().GetOrLoad("main.css");
    std::ostringstream script, copy;
    EXPECT_TRUE(library.Resources().ExportSkin(script, copy).empty());
    // The built-in sheet has no name and no file: it gives no line.
    EXPECT_EQ(script.str(), "main.css STYLESHEET \"stylesheets/main.css\"\n"
                            "\n"
                            "b.png PICTURE \"pictures/b.png\"\n"
                            "x.png PICTURE \"pictures/x.png\"\n"
                            "\n"
                            "f.ttf TTFd \"fonts/f.ttf\"\n");
    // The copy script uses backslashes and puts the files below skin_copy, while the resource
    // script keeps forward slashes.
    EXPECT_NE(copy.str().find("copy \"stylesheets\\main.css\" \"skin_copy\\stylesheets\\main.css\"\n"),
              std::string::npos);
}

} // namespace
} // namespace MV::MWL
