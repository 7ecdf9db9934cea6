// The gallery form, loaded from the module's resources as the editor loads its forms, with every control put in the
// state its id names, drawn headless and written to gallery.png in the build folder for a person to look at.

#include "resources/Resources.h"

#include "mgl/src/Controls/ListControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TreeControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/PictureManager.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "mgl/src/Lists/ListControl2.h"
#include "mgl/src/Menus/MenuControl.h"
#include "mgl/src/Menus/PopupMenuControl.h"

#include "uia/events/Events.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace MV::RESOURCES {
namespace {

// The state is the last decimal digit of a control's id: 101 rests and 106 is disabled. The
// numbers must therefore stay in step with the ids in the form.
enum class GalleryState { Rest = 1, On = 2, Centre = 3, Pressed = 4, Hover = 5, Disabled = 6 };

void FillList(MGL::ListControl2& list);
void FillTree(MGL::TreeControl& tree);
void FillOldList(MGL::ListControl& list);

// Works in two stages. The first chain sets the value or look that belongs to the control's type.
// The separate tests after it fill lists and trees whatever their digit is, so a list in any state
// has rows to show.
void PutInState(MGL::Control& control) {
    const auto state = static_cast<GalleryState>(control.GetId() % 10);
    // Pressed, Hover and Disabled leave a selector at the value it was loaded with. The gallery
    // test needs this for control 106, whose value it compares with that of 101.
    if (auto* sel = dynamic_cast<MGL::SelectorControl*>(&control)) {
        if (state == GalleryState::On) sel->SetValue(sel->GetMaximum());
        // The middle of the control's own range: a range of 0 to 128 gives 64.
        if (state == GalleryState::Centre) sel->SetValue((sel->GetMinimum() + sel->GetMaximum()) / 2);
        if (state == GalleryState::Rest) sel->SetValue(sel->GetMinimum());
    } else if (auto* sw = dynamic_cast<MGL::SwitchControl*>(&control)) {
        if (state == GalleryState::On) sw->SetValue(1);
        if (state == GalleryState::Pressed) sw->SetPressed(true);
        // The event goes straight to the switch, without a form manager or a mouse position, so
        // the hover look does not depend on where a pointer is.
        if (state == GalleryState::Hover) (void)sw->HandleEvent(UIA::Event::MouseEnter, nullptr);
    } else if (auto* edit = dynamic_cast<MGL::ValueEditControl*>(&control)) {
        // An integer value is built with the edit's own kind, so the setter gets the kind the
        // control was loaded with; Float and Double edits both take a float value.
        const bool whole = edit->GetKind() != MGL::ValueKind::Float && edit->GetKind() != MGL::ValueKind::Double;
        const int shown = state == GalleryState::On ? 40 : 10;
        edit->SetValue(whole ? MGL::Value::MakeInteger(shown, edit->GetKind()) : MGL::Value::MakeFloat(shown), false);
    }
    if (auto* list = dynamic_cast<MGL::ListControl2*>(&control)) FillList(*list);
    if (auto* tree = dynamic_cast<MGL::TreeControl*>(&control)) FillTree(*tree);
    if (auto* old = dynamic_cast<MGL::ListControl*>(&control)) FillOldList(*old);
    // Stands outside the type tests so that a control of any type can be disabled, and comes last,
    // when values and rows are already in place.
    if (state == GalleryState::Disabled) control.SetEnabled(false);
}

// Lists and trees keep no rows in their records: the gallery gives them some, with one row selected.
void FillList(MGL::ListControl2& list) {
    // The column count comes first because the titles, the type and the widths below address
    // columns by index.
    list.SetColumnCount(3);
    const char16_t* titles[] = {u"Component", u"Type", u"Gain"};
    for (std::int32_t c = 0; c < 3; ++c)
        list.GetColumnTitle(c) = titles[c];
    // Matches the Number type given with each cell of column 2 further down.
    list.SetColumnType(2, MGL::DETAIL::ColumnType::Number);
    const char16_t* rows[][2] = {{u"Plexi Lead", u"Amp"},     {u"Tape Echo", u"Delay"},     {u"Spring Tank", u"Reverb"},
                                 {u"Octave Fuzz", u"Drive"},  {u"Chorus 2", u"Modulation"}, {u"Gate", u"Dynamics"},
                                 {u"Studio Cab", u"Cabinet"}, {u"Wah", u"Filter"}};
    // Counts the rows to derive the gains, which the table does not hold: the first row gets -6.0,
    // the second -4.5 and the eighth -6 + 1.5 * 7 = 4.5.
    std::int32_t n = 0;
    for (const auto& row : rows) {
        const std::int32_t r = list.AddRow();
        (void)list.SetCellText(r, 0, row[0]);
        (void)list.SetCellText(r, 1, row[1]);
        (void)list.GetRow(r)->SetCellValue(2, MGL::Value::MakeFloat(-6.0f + 1.5f * static_cast<float>(n++)),
                                           MGL::DETAIL::ColumnType::Number);
    }
    list.SetColumnWidth(0, 110);
    list.SetColumnWidth(1, 90);
    list.SetColumnWidth(2, 70);
    (void)list.SelectCell(1, 0, false, false, false);
    // Column 0 gets its direction after the rows are in. They are added out of alphabetical order,
    // Plexi Lead before Chorus 2.
    list.SetSortDirection(0, MGL::DETAIL::SortDirection::Ascending);
}

// A null parent makes a top-level node, and the reference AddNode returns serves as the parent of
// later ones. The references to amps, lead and effects are used after more nodes have been added,
// so they rely on nodes staying where they are in memory.
void FillTree(MGL::TreeControl& tree) {
    MGL::TreeControl::Node& amps = tree.AddNode(nullptr, u"Amplifiers");
    tree.AddNode(&amps, u"Clean");
    MGL::TreeControl::Node& lead = tree.AddNode(&amps, u"Lead");
    tree.AddNode(nullptr, u"Cabinets");
    MGL::TreeControl::Node& effects = tree.AddNode(nullptr, u"Effects");
    tree.AddNode(&effects, u"Delay");
    tree.AddNode(&effects, u"Reverb");
    // Cabinets has no children and is not expanded. Lead, selected below, lies under Amplifiers,
    // so its selection shows only while that node is open.
    tree.SetExpanded(amps, true, false);
    tree.SetExpanded(effects, true, false);
    tree.SetSelected(lead, true, false);
    // The expander strip: closed, open, and an empty frame for leaves.
    const auto frames = [](const auto& self, MGL::TreeControl::Node& node) -> void {
        const bool leaf = node.children.empty();
        // A leaf gets frame 2 for both states, so it shows no expander either way: Clean gets 2
        // and 2, Amplifiers gets 0 and 1.
        node.collapsedFrame = leaf ? 2 : 0;
        node.expandedFrame = leaf ? 2 : 1;
        for (auto& child : node.children)
            self(self, *child);
    };
    // The lambda has no name of its own to call, so it is passed to itself. It runs once all nodes
    // are added, because it tells a leaf by its empty child list.
    frames(frames, tree.GetRoot());
}

// Unlike FillList, this sets no column count and goes straight to columns 0 and 1.
void FillOldList(MGL::ListControl& list) {
    list.SetColumnWidth(0, 110);
    list.SetColumnWidth(1, 80);
    list.SetColumnTitle(0, u"Sound");
    list.SetColumnTitle(1, u"Bank");
    const char16_t* rows[][2] = {{u"Crunch Rhythm", u"Factory"},
                                 {u"Ambient Swell", u"Factory"},
                                 {u"Blues Lead", u"User"},
                                 {u"Clean Funk", u"User"},
                                 {u"Doom Drone", u"Factory"}};
    for (const auto& row : rows) {
        const std::int32_t r = list.AddRow();
        list.SetCellText(r, 0, row[0]);
        list.SetCellText(r, 1, row[1]);
    }
    // Rows count from 0, so this selects Blues Lead.
    list.SelectRow(2, true, false);
}

// A context menu's level as the popup menu shows it, styled for the rack.
struct GalleryMenu {
    MGL::PopupMenuControl owner;
    // Gives the menu a plain entry, a separator, a submenu, a checked entry and a disabled one, so
    // one picture shows each look. Counting from 0 with the separator included, Modulation is
    // entry 3, the index Place selects.
    GalleryMenu() {
        using MGL::DETAIL::CommonMenuEntry;
        using MGL::DETAIL::MenuEntryKind;
        owner.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"Learn"));
        owner.AppendEntry({}, std::make_unique<MGL::DETAIL::SeparatorMenuEntry>());
        owner.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"Clear Controllers"));
        owner.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"Modulation", MenuEntryKind::Submenu));
        // AppendEntry returns the stored entry, so the check mark can be set after the menu has
        // taken ownership of it.
        auto& snap = owner.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"Snap to Grid", MenuEntryKind::Check));
        snap.checked = true;
        auto& off = owner.AppendEntry({}, std::make_unique<CommonMenuEntry>(u"Remove"));
        off.enabled = false;
    }
    // Adds a level to the form with its top left corner at the given point. The form owns the
    // level from then on, so the returned pointer is good only while the form lives. The level
    // also points to `owner`, which must outlive it.
    MGL::DETAIL::StandardMenuControl* Place(MGL::Form& form, GP::Point at, std::uint32_t plate, std::uint32_t selection,
                                            std::uint32_t dim) {
        auto* level = new MGL::DETAIL::StandardMenuControl(&owner, {}, 0);
        // The id ends in 1, so PutInState does not disable the level when the test runs it over
        // the form's controls.
        level->SetId(831);
        level->SetCellFont(1);
        level->SetDisabledFont(6);
        level->SetBackgroundColour(plate);
        level->SetSelectionColour(selection);
        level->GetSeparatorItem().SetColour(dim);
        level->SetMargins(4, 4, 4, 4);
        // Only the corner matters here: 10 by 10 is a placeholder that FitToContent replaces once
        // the fonts, margins and form are set.
        level->SetBounds({at.x, at.y, at.x + 10, at.y + 10});
        form.AddControl(level);
        level->FitToContent({400, 300});
        (void)level->SelectCell(3, 0, false, false, false);
        return level;
    }
};

// Copies the picture into a cairo surface and saves that. RGB24 keeps each pixel in a 32-bit word
// with red, green and blue in the low 24 bits, so the picture's words go in without reordering.
// The result is false if cairo cannot write the file.
[[nodiscard]] bool WritePng(const UIA::Picture& picture, const char* path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.GetWidth(), picture.GetHeight());
    // Cairo decides how many bytes a row takes, so rows are found by its stride and not by the
    // picture's width.
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (std::int32_t y = 0; y < picture.GetHeight(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (std::int32_t x = 0; x < picture.GetWidth(); ++x)
            row[x] = picture.GetRow(y)[x] | 0xFF000000u;
    }
    // Cairo must be told that the pixels were changed behind its back before it reads the surface
    // again.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

struct GalleryFixture : ::testing::Test {
    // The order matters: the library starts first, the list class is registered before the form
    // that may use it is loaded, and the form has its resource manager before it loads. If an
    // assertion fails here, the test body is skipped but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        MGL::RegisterListControlClass();
        ASSERT_TRUE(resources.Init(kPictureMap, kFontMap));
        owned = std::make_unique<MGL::Form>();
        owned->SetResourceManager(&resources);
        ASSERT_TRUE(owned->LoadFromResource(kGalleryForm));
        owned->SetShown(true);
    }
    void TearDown() override {
        // The form gives its pictures and fonts back before the caches go; the menu level goes before its owner.
        owned.reset();
        menu.reset();
        resources.Release();
        MGL::ExitMGL();
    }

    MGL::ResourceManager resources{&ModuleResources()};
    // Built together with the fixture, before SetUp starts the library, so the constructor of
    // GalleryMenu must not need it started.
    std::unique_ptr<GalleryMenu> menu = std::make_unique<GalleryMenu>();
    std::unique_ptr<MGL::Form> owned;
    // Valid only between SetUp creating the form and TearDown destroying it.
    MGL::Form& form() { return *owned; }
};

TEST_F(GalleryFixture, EveryControlFindsItsPictureAndTheGalleryIsDrawn) {
    // The rack's plate, selection and scale colours.
    (void)menu->Place(form(), {768, 644}, 0xFF3A3F48, 0xFF4A5A70, 0xFF7D838C);
    for (MGL::Control* control : form().GetControls()) {
        if (auto* sel = dynamic_cast<MGL::SelectorControl*>(control)) {
            // Every knob strip holds a frame for each of its 129 positions and one for its disabled look.
            const UIA::Picture* strip = resources.AcquirePicture(static_cast<std::uint32_t>(sel->GetPictureId()));
            // An expectation, not an assertion, so one run reports every control without a picture
            // by its id.
            EXPECT_NE(strip, nullptr) << "control " << control->GetId();
            if (strip != nullptr && sel->IsKnob()) {
                EXPECT_EQ(strip->GetEffectiveFrameCount(), 130);
            }
            // Pairs with the AcquirePicture above; the form holds its own pictures apart from this
            // one.
            resources.ReleasePicture(static_cast<std::uint32_t>(sel->GetPictureId()));
        }
        PutInState(*control);
    }
    const MGL::Size size = form().GetSize();
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(size.width, size.height));
    // Magenta marks pixels that nothing has painted; the count below looks for it with the alpha
    // byte masked off, as 0xFF00FF.
    picture.FillRectangle({0, 0, size.width, size.height}, 0xFFFF00FF);
    GP::Region all(GP::Rect{0, 0, size.width, size.height});
    ASSERT_TRUE(form().Draw(picture, all));
    ASSERT_TRUE(WritePng(picture, TOLVAR_GALLERY_PNG));

    // Not blank: the background covers everything and the pictures and text bring many colours.
    std::set<std::uint32_t> colours;
    std::int32_t unpainted = 0;
    for (std::int32_t y = 0; y < size.height; ++y)
        for (std::int32_t x = 0; x < size.width; ++x) {
            const std::uint32_t p = picture.GetRow(y)[x] & 0xFFFFFFu;
            colours.insert(p);
            if (p == 0xFF00FFu) ++unpainted;
        }
    EXPECT_EQ(unpainted, 0);
    EXPECT_GT(colours.size(), 500u);

    // A disabled knob shows its disabled frame, not its position: it differs from the same knob at the same value.
    const MGL::Control* centre = form().GetControl(101);
    // PutInState moved 101 to its minimum and left 106 at its loaded value, then disabled it. The
    // values are asserted equal so that any difference in pixels comes from the disabled look.
    const MGL::Control* disabled = form().GetControl(106);
    ASSERT_NE(centre, nullptr);
    ASSERT_NE(disabled, nullptr);
    ASSERT_EQ(dynamic_cast<const MGL::SelectorControl*>(centre)->GetValue(),
              dynamic_cast<const MGL::SelectorControl*>(disabled)->GetValue());
    // Both knobs are walked over the size of the first, each from its own corner, so they must be
    // equally large.
    const GP::Rect a = centre->GetBounds(), b = disabled->GetBounds();
    std::int32_t differ = 0;
    for (std::int32_t y = 0; y < a.Height(); ++y)
        for (std::int32_t x = 0; x < a.Width(); ++x)
            differ += picture.GetRow(a.top + y)[a.left + x] != picture.GetRow(b.top + y)[b.left + x] ? 1 : 0;
    // More than an eighth of the pixels must differ: for a knob of 48 by 48 that is more than 288
    // of 2304.
    EXPECT_GT(differ, a.Width() * a.Height() / 8);
}

// Draws the form as loaded, with no states applied and no menu placed.
TEST_F(GalleryFixture, TextIsDrawnInTheThemeFonts) {
    // The title label's rectangle holds light text pixels on the dark rack.
    const MGL::Size size = form().GetSize();
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(size.width, size.height));
    GP::Region all(GP::Rect{0, 0, size.width, size.height});
    ASSERT_TRUE(form().Draw(picture, all));
    std::int32_t light = 0;
    // The rectangle is 276 by 24, or 6624 pixels, of which over 100 must be light. Only the lowest
    // byte, blue, is tested, which is enough for near-white text.
    for (std::int32_t y = 14; y < 38; ++y)
        for (std::int32_t x = 24; x < 300; ++x)
            if ((picture.GetRow(y)[x] & 0xFF) > 0xC0) ++light;
    EXPECT_GT(light, 100);
}

} // namespace
} // namespace MV::RESOURCES
