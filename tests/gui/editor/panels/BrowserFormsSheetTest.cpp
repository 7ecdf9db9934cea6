// Every form of the sound library page as the editor shows it at its default size, side by side on one contact
// sheet (browser-forms.png in the build folder's contact sheet) for a person to look at: the page with its results,
// with the info panel open over a tagged sound, and with the save panel open. Each state is also checked for what
// a person would see clipped: every control shown on a panel's form lies inside that form.

#include "tests/gui/controls/SkinFormFixture.h"
#include "tests/gui/editor/panels/SoundLibraryFixture.h"

#include "browser/tagbrowser/TV4BrowserPresetInfoForm.h"
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace MV::TAV::GUI::TEST {
namespace {

constexpr std::int32_t kGap = 12;
constexpr std::uint32_t kSheetColour = 0xFF0B0C0E;

// The controls shown on the form, and on the forms of its shown sub-forms, that reach outside their form.
void FindClipped(const MGL::Form& form, const std::string& where, std::vector<std::string>& clipped) {
    const MGL::Size size = form.GetSize();
    for (const MGL::Control* c : form.GetControls()) {
        if (!c->IsVisible()) continue;
        const GP::Rect b = c->GetBounds();
        const std::string name = where + "/" + std::to_string(c->GetId());
        if (b.left < 0 || b.top < 0 || b.right > size.width || b.bottom > size.height) clipped.push_back(name);
        const auto* sub = dynamic_cast<const MGL::SubFormControl*>(c);
        if (sub == nullptr || sub->GetEmbeddedForm() == nullptr) continue;
        // A sub-form shows its form from the top left: a taller or wider form is cut off.
        const MGL::Size inner = sub->GetEmbeddedForm()->GetSize();
        if (inner.width > b.Width() || inner.height > b.Height()) clipped.push_back(name + " (its form)");
        FindClipped(*sub->GetEmbeddedForm(), name, clipped);
    }
}

struct BrowserFormsSheet : SoundLibraryFixture {
    MV::DB::TagPath Path(std::u16string_view first, std::u16string_view second) {
        MV::DB::TagPath path;
        path.SetRoot(MV::DB::kRackPresetRoot);
        path.SetFirstLevel(first);
        path.SetSecondLevel(second);
        return path;
    }
};

TEST_F(BrowserFormsSheet, EveryFormOfThePageIsDrawnUnclippedAtTheEditorsDefaultSize) {
    for (int i = 0; i < 30; ++i)
        library.SetPresetRating(
            library.AddPreset(u"Sound " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)), u"Tolvar"), i % 6,
            false);
    for (const MV::DB::TagPath& path : {Path(u"Amps", u"Clean"), Path(u"Amps", u"Crunch"), Path(u"Style", u"Blues")})
        library.AddTag(path, false, false, true);
    TolvarFormManagerTV& m = OpenWithLibrary();
    library.SetItemAttribute(crunch, u"Comment", u"Edge of breakup: neck pickup, tone at 7, a touch of spring.", false,
                             false);
    library.SetModificationDate(crunch, u"Tue Dec 29 17:05:09 2026");
    library.AssignTag(crunch, Path(u"Amps", u"Clean"), false, false, false, -1);
    library.AssignTag(crunch, Path(u"Style", u"Blues"), false, false, false, -1);
    controller->LoadPreset(crunch);
    Tick();

    const std::pair<const char*, std::function<void()>> states[] = {
        {"results", [] {}},
        {"info",
         [&] {
             List().DeselectAll(false);
             List().SetRowSelected(List().FindRowOfItem(crunch), true);
             Page().TogglePresetInfo();
         }},
        {"save",
         [&] {
             Page().TogglePresetInfo();
             Page().ToggleSavePanel();
         }},
    };
    std::vector<UIA::Picture> drawn;
    for (const auto& [name, enter] : states) {
        enter();
        Tick();
        std::vector<std::string> clipped;
        FindClipped(Page(), name, clipped);
        EXPECT_TRUE(clipped.empty()) << name << ": " << ::testing::PrintToString(clipped);
        ASSERT_TRUE(m.Paint(false));
        const GP::Rect page = ShownRect(m, &Page());
        ASSERT_GT(page.Width(), 0);
        UIA::Picture crop;
        ASSERT_TRUE(crop.SetSize(page.Width(), page.Height()));
        crop.CopyRectOpaque(0, 0, page.Width(), page.Height(), m.GetBackBuffer(), page.left, page.top);
        drawn.push_back(std::move(crop));
    }
    std::int32_t width = kGap, height = 0;
    for (const UIA::Picture& p : drawn) {
        width += p.GetWidth() + kGap;
        height = std::max(height, p.GetHeight() + 2 * kGap);
    }
    UIA::Picture sheet;
    ASSERT_TRUE(sheet.SetSize(width, height));
    sheet.Clear(kSheetColour);
    std::int32_t x = kGap;
    for (const UIA::Picture& p : drawn) {
        sheet.CopyRectOpaque(x, kGap, p.GetWidth(), p.GetHeight(), p, 0, 0);
        x += p.GetWidth() + kGap;
    }
    std::filesystem::create_directories(TOLVAR_CONTACT_SHEET_DIR);
    EXPECT_TRUE(SkinFormFixture::WritePng(sheet, TOLVAR_CONTACT_SHEET_DIR "/browser-forms.png"));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
