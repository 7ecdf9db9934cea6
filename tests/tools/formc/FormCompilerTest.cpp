/*
 * Compiles form and theme descriptions from text into resource bytes, then reads those bytes back
 * with the library's own `ResourceManager`, `Form` and `Font`, so that writer and reader are held
 * to one format. The fixture starts the library and loads one theme for each of its tests; `Load`
 * then builds the chain from compiled bytes to index, manager and form. The fixture keeps
 * everything the form leans on, while the form itself belongs to the test body. Tests of bad input
 * need no resources: they compare the text of the thrown `TableError`, including the file name and
 * line it gives.
 */
#include "tools/formc/src/FormCompiler.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/ListControl.h"
#include "mgl/src/Controls/ScopeControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/ShadeAreaControl.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/TreeControl.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "mgl/src/Lists/ListControl2.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

#include <memory>

namespace MV::TOOLS {
namespace {

// Forms refer to these rows by name and the tests look for the ids, so changing a row changes
// expected values further down. `knob.large`, for example, becomes picture 1001, 64 pixels on a
// side, and the toggle's 28 by 44 sets the size of the footswitch.
constexpr const char* kTheme = R"(
colour rack   16181c
colour text   e8eaed
colour accent f0a23b
colour selection 4a5a70
face 1 sans DejaVuSans.ttf copyright
font 1 label   sans 12 text
font 2 caption sans 11 text
knob   1001 knob.large 64 cap
switch 1101 toggle 28 44
button 1102 button 84 26
plate  1501 plate 96 96 border=12
)";

// A pedal in a dozen lines: a plate, a row of three knobs with captions, a footswitch and a channel menu.
constexpr const char* kPedal = R"(
style knob Selector picture=knob.large drag=rotary range=0..10 default=5
form 2000 size=300,200 background=plate hint="Drive pedal"
row at=20,20 gap=16
  knob 101 caption=Volume
  knob 102 caption=Gain range=-12..12 default=0
  knob 103 caption=Tone steps=4
end
Switch 110 at=136,140 picture=toggle toggle mode=press
ButtonMenu 111 at=20,140 picture=button items="Clean,Crunch,Lead" selected=2
)";

// Three layers over the same bytes: `resources` owns them, `entries` points into them, and `table`
// is built over `entries`. Once indexed, `resources` must stay as it is, since growing or
// replacing it would leave the entries pointing at freed memory.
struct Compiled {
    std::vector<CompiledResource> resources;
    std::vector<GP::ResourceEntry> entries;
    std::unique_ptr<GP::ResourceTable> table;

    // Meant to run once, after `resources` is filled: entries are appended to whatever is there
    // already.
    void Index() {
        // The reference matters: an entry keeps the address of `r.bytes`, and a copy of `r` would
        // be gone after its turn of the loop.
        for (const CompiledResource& r : resources)
            entries.push_back({r.type, r.id, {}, {r.bytes.data(), r.bytes.size()}});
        table = std::make_unique<GP::ResourceTable>(std::span<const GP::ResourceEntry>(entries));
    }
    // Type and id must both match, as an id is unique only within its type. The result is null
    // when nothing matches, and otherwise points into `resources`.
    const CompiledResource* Find(std::string_view type, std::int32_t id) const {
        for (const CompiledResource& r : resources)
            if (r.type == type && r.id == id) return &r;
        return nullptr;
    }
};

struct FormCompilerTest : ::testing::Test {
    void SetUp() override {
        // If the library does not start, this fatal assertion ends `SetUp` and the test body is
        // not run.
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        MGL::RegisterListControlClass();
        theme.Load(ParseTable(kTheme, "theme.txt"));
    }
    void TearDown() override { MGL::ExitMGL(); }

    // Compiles and loads form `id` through a resource manager, as the editor would.
    std::unique_ptr<MGL::Form> Load(const char* text, std::int32_t id) {
        // The manager is given a bare pointer to the table and the form one to the manager, so
        // both are stored in the fixture, which outlives the form returned here. A second call in
        // the same test would pull them from under the first form.
        FormCompiler compiler(theme);
        compiled.resources = compiler.Compile(text, "pedal.form");
        compiled.Index();
        manager = std::make_unique<MGL::ResourceManager>(compiled.table.get());
        auto form = std::make_unique<MGL::Form>();
        form->SetResourceManager(manager.get());
        // A fatal assertion cannot be used in a function that returns a value, so a failed load is
        // recorded and the form is returned all the same.
        EXPECT_TRUE(form->LoadFromResource(id));
        return form;
    }
    template <class T>
    static T* Find(MGL::Form& form, std::int32_t id) {
        // The first control with the id decides. If it is of another class the cast gives null, so
        // a null check in a test covers both a missing control and one compiled to the wrong
        // class.
        for (MGL::Control* c : form.GetControls())
            if (c->GetId() == id) return dynamic_cast<T*>(c);
        return nullptr;
    }

    Theme theme;
    Compiled compiled;
    // Declared after `compiled` so that it is destroyed first, while the table it points to still
    // exists.
    std::unique_ptr<MGL::ResourceManager> manager;
};

TEST_F(FormCompilerTest, APedalCompilesIntoControlsThatCarryTheirBehaviour) {
    std::unique_ptr<MGL::Form> form = Load(kPedal, 2000);
    EXPECT_EQ(form->GetSize().width, 300);
    EXPECT_EQ(form->GetHintText(), u"Drive pedal");
    // Three knobs, their three captions, the switch and the menu.
    EXPECT_EQ(form->GetControls().size(), 8u);

    auto* volume = Find<MGL::SelectorControl>(*form, 101);
    auto* gain = Find<MGL::SelectorControl>(*form, 102);
    auto* tone = Find<MGL::SelectorControl>(*form, 103);
    ASSERT_TRUE(volume && gain && tone);
    // The row: 64-pixel knobs 16 pixels apart.
    EXPECT_EQ(volume->GetBounds(), (GP::Rect{20, 20, 84, 84}));
    // Left edges advance by width plus gap: 20 + 64 + 16 = 100 for this knob, and 100 + 80 = 180
    // for the next.
    EXPECT_EQ(gain->GetBounds(), (GP::Rect{100, 20, 164, 84}));
    EXPECT_EQ(tone->GetBounds().left, 180);
    EXPECT_TRUE(volume->IsKnob());
    EXPECT_EQ(volume->GetPictureId(), 1001);
    // Rotary dragging is written only in the `style knob` line, so this shows that a style's
    // settings reach the knobs made from it.
    EXPECT_EQ(volume->GetDragMode(), static_cast<std::int32_t>(MGL::SelectorDrag::Rotary));
    // The knob's own range replaces the 0 to 10 of its style.
    EXPECT_FLOAT_EQ(gain->GetMinimum(), -12.0f);
    EXPECT_FLOAT_EQ(gain->GetMaximum(), 12.0f);
    // A knob the description gives no step count turns smoothly; the library's own single step would make it a
    // two-position switch.
    EXPECT_GT(volume->GetStepCount(), 100u);
    EXPECT_EQ(tone->GetStepCount(), 4u);

    // A caption is a label of its own, with an id derived from its knob's. The offset is 1000, as
    // the repeated id 1001 among the mistakes below shows, so this one is 1101.
    auto* caption = Find<MGL::LabelControl>(*form, 101 + kCaptionIdOffset);
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->GetItem().GetText(), u"Volume");
    EXPECT_EQ(caption->GetBounds().top, volume->GetBounds().bottom + 4);

    auto* foot = Find<MGL::SwitchControl>(*form, 110);
    ASSERT_NE(foot, nullptr);
    EXPECT_TRUE(foot->IsToggle());
    EXPECT_EQ(foot->GetMode(), static_cast<std::int32_t>(MGL::SwitchMode::PressAndRelease));
    // The description gives no size, so the picture's is taken: 136 + 28 = 164 and 140 + 44 = 184.
    EXPECT_EQ(foot->GetBounds(), (GP::Rect{136, 140, 164, 184}));

    auto* menu = Find<MGL::ButtonMenuControl>(*form, 111);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenu().GetEntryCount(), 3);
    // Entries count from 0, so the last of the three is number 2.
    EXPECT_EQ(menu->GetMenu().GetEntry(2)->text, u"Lead");
}

TEST_F(FormCompilerTest, ACompiledFormReadsBackAsItWasWritten) {
    std::unique_ptr<MGL::Form> form = Load(kPedal, 2000);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    ASSERT_TRUE(form->WriteToStream(out));
    // After writing, the stream's position is the number of bytes written. It has to be taken
    // before the seek back to the start.
    std::vector<unsigned char> again(static_cast<std::size_t>(out.GetMemoryStorage().Tell()));
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    (void)out.Read(again.data(), again.size());
    // Equal byte for byte: a field the compiler writes in another order, width or default than the
    // library fails here, even if the form loads well.
    EXPECT_EQ(again, compiled.Find("FRM", 2000)->bytes);
}

// One of each control that carries settings of its own beyond the common ones.
constexpr const char* kBrowser = R"(
form 3000 size=400,300 colour=16181c
List2 1 at=0,0 size=200,100 headerfont=caption selection=multiple rowspacing=3 columnwidth=90 noheader colour=202328 unsortable
"Tree View" 2 at=200,0 size=200,100 rowheight=16 indent=12 multiselect
List 3 at=0,100 size=200,100 selection=none grid
TextEdit 4 at=200,100 size=120,20 text=Search multiline readonly colour=111317
Scope 5 at=200,130 size=120,40 trace=f0a23b mode=bars
ShadeArea 6 at=330,130 size=40,40 colour=00000080
SubForm 7 at=200,180 size=100,60 form=42 formclass=Panel
)";

TEST_F(FormCompilerTest, ListsTreesEditsAndDisplaysTakeTheirSettings) {
    std::unique_ptr<MGL::Form> form = Load(kBrowser, 3000);
    auto* list = Find<MGL::ListControl2>(*form, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelectionMode(), MGL::DETAIL::SelectionMode::Multiple);
    EXPECT_EQ(list->GetRowSpacing(), 3);
    EXPECT_EQ(list->GetDefaultColumnWidth(), 90);
    EXPECT_FALSE(list->HasHeader());
    EXPECT_FALSE(list->IsColumnSortable(0));
    // A colour of six digits is opaque: 202328 gains FF as its alpha.
    EXPECT_EQ(list->GetBackgroundItem().GetColour(), 0xFF202328u);
    // `headerfont=caption` names font 2 for the header alone; the cells, given no font, have font
    // 1.
    EXPECT_EQ(list->GetHeaderItem().GetFontId(), 2);
    EXPECT_EQ(list->GetCellItem().GetFontId(), 1);
    auto* tree = Find<MGL::TreeControl>(*form, 2);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetRowHeight(), 16);
    auto* old = Find<MGL::ListControl>(*form, 3);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetSelectionMode(), 0);
    auto* edit = Find<MGL::TextEditControl>(*form, 4);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetText(), u"Search");
    EXPECT_TRUE(edit->IsMultiLine());
    EXPECT_TRUE(edit->IsReadOnly());
    auto* scope = Find<MGL::ScopeControl>(*form, 5);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->GetTraceColour(), 0xFFF0A23Bu);
    EXPECT_EQ(scope->GetDrawMode(), static_cast<std::int32_t>(MGL::ScopeMode::Bars));
    auto* shade = Find<MGL::ShadeAreaControl>(*form, 6);
    ASSERT_NE(shade, nullptr);
    EXPECT_TRUE(shade->IsTransparent()) << "a half-transparent shade";
    auto* sub = Find<MGL::SubFormControl>(*form, 7);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetFormId(), 42u);
    EXPECT_EQ(sub->GetFormClassName(), "Panel");
    // A setting a class does not take is still a mistake.
    FormCompiler compiler(theme);
    // `trace` is a valid setting, but of a Scope: settings are checked against the class that is
    // given them.
    EXPECT_THROW((void)compiler.Compile("form 1 size=100,100\nList2 2 at=0,0 size=50,50 trace=ffffff", "x.form"),
                 TableError);
}

TEST_F(FormCompilerTest, MistakesAreNamedByFileAndLine) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"form 1 size=100,100\nKnobby 5 at=0,0 size=10,10", "pedal.form:2: unknown class Knobby"},
        {"form 1 size=100,100\nSelector 5 at=0,0 picture=knob.huge", "pedal.form:2: unknown picture knob.huge"},
        {"form 1 size=100,100\nLabel 5 at=0,0 size=10,10 font=gothic", "pedal.form:2: unknown font gothic"},
        {"form 1 size=100,100\nLabel 5 at=0,0 size=9,9\n\nLabel 5 at=0,20 size=9,9", "pedal.form:4: repeated id 5"},
        {"form 1 size=100,100\nLabel 0 at=0,0 size=10,10", "pedal.form:2: id 0 is no control's"},
        {"form 1 size=100,100\nLabel 1 at=0,0 size=9,9 caption=X\nLabel 1001 at=0,30 size=9,9",
         "pedal.form:3: repeated id 1001"},
        {"form 1 size=100,100\nform 1 size=100,100", "pedal.form:2: repeated form id 1"},
        {"form 1 size=100,100\nrow at=0,0\nLabel 2 size=10,10", "pedal.form:2: a row or grid without its end"},
        {"form 1 size=100,100\nLabel 2 at=0,0 size=10,10 rnage=0..1", "pedal.form:2: a Label has no setting rnage"},
        {"form 1 size=100,100\nSwitch 2 at=0,0 picture=toggle mode=sticky", "pedal.form:2: expected one of"},
        {"form 1 size=100,100\nSelector 2 at=80,80 picture=knob.large", "pedal.form:2: the control lies outside"},
        {"Label 2 at=0,0 size=10,10", "pedal.form:1: a control before its form"},
        {"form 1 size=100,100\nSelector 2 at=0,0 picture=knob.large steps=0", "pedal.form:2: steps is 1 to"},
        {"form 1 size=100,100\nLabel 2 at=0,0 size=10,10 layer=-1", "pedal.form:2: layer is 0 to 6"},
        {"form 1 size=100,100\nLabel 2 at=0.5,0 size=1e12,10", "pedal.form:2: at takes whole numbers"},
        {"form 1 size=100,100\nLabel 2 at=0,0 text=\"open", "pedal.form:2: unclosed quote"},
    };
    for (const auto& c : cases) {
        // Nearly every case declares form 1, so each gets a new compiler and cannot meet the ids
        // of the case before.
        FormCompiler compiler(theme);
        try {
            (void)compiler.Compile(c.text, "pedal.form");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TableError& e) {
            // A search within the message, so a case may give only its beginning, as "expected one
            // of" does without listing the choices.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST_F(FormCompilerTest, TheMapsDescribeEveryPictureAndFont) {
    FormCompiler compiler(theme);
    compiled.resources = compiler.CompileTheme();
    compiled.Index();
    MGL::ResourceManager resources(compiled.table.get());
    // The maps are found by the ids they were compiled under; without them the manager could not
    // answer the lookups below.
    ASSERT_TRUE(resources.Init(kPictureMapId, kFontMapId));
    // Map entries only: the pictures themselves are not in this table.
    const auto* knob = resources.GetPictureManager()->FindEntry(1001);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->GetFrameCount(), Theme::kKnobFrames);
    EXPECT_EQ(resources.GetPictureManager()->FindEntry(1102)->GetFrameCount(), Theme::kSwitchFrames);
    const auto* plate = resources.GetPictureManager()->FindEntry(1501);
    // The single `border=12` of the plate row sets the fixed edges on both axes.
    EXPECT_EQ(plate->GetFixedTop(), 12);
    EXPECT_EQ(plate->GetFixedFlags(), UIA::FixedBorder::TopBottom | UIA::FixedBorder::LeftRight);
    EXPECT_EQ(resources.GetFontManager()->GetEntryCount(), 2u);

    // Follows the row `font 2 caption sans 11 text` into its resource: `sans` becomes face 1, the
    // size stays 11, and `text` becomes its colour e8eaed with full alpha.
    auto stream = resources.OpenResource(2, "FNT");
    ASSERT_NE(stream, nullptr);
    MGL::Font font;
    ASSERT_TRUE(font.Read(*stream));
    EXPECT_EQ(font.GetKind(), static_cast<std::int32_t>(MGL::FontKind::TrueType));
    EXPECT_EQ(font.GetFontDataId(), 1);
    EXPECT_EQ(font.GetPixelSize(), 11);
    EXPECT_EQ(font.textColour, 0xFFE8EAEDu);
    resources.Release();
    // The about box's own maps hold the same entries.
    MGL::ResourceManager about(compiled.table.get());
    // One id serves both the picture map and the font map here.
    ASSERT_TRUE(about.Init(kAboutMapId, kAboutMapId));
    EXPECT_EQ(about.GetFontManager()->GetEntryCount(), 2u);
    EXPECT_NE(about.GetPictureManager()->FindEntry(1501), nullptr);
    about.Release();
}

// Needs no fixture, as only the table parser and `Theme` are at work. A unit row takes two ids,
// which is why `unit 1 2` collides with knob 2 in the last case.
TEST(ThemeTable, RejectsWhatWouldDrawBadly) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"colour text fff\n", "theme.txt:1: not a colour"},
        {"colour t ffffff\nface 1 sans a.ttf b\nfont 1 tiny sans 9 t\n", "theme.txt:3: text is never smaller"},
        {"knob 1 a 64 cap\nknob 1 b 64 cap\n", "theme.txt:2: repeated id 1"},
        {"knob 0 a 64 cap\n", "theme.txt:1: an id must be 1 or more"},
        {"knob 1 a 0 cap\n", "theme.txt:1: a picture is 1 to 4096"},
        {"colour t ffffff\nfont 1 label serif 12 t\n", "theme.txt:2: unknown face serif"},
        {"dial 1 a 64\n", "theme.txt:1: unknown row kind dial"},
        {"knob 1 a 64 dome\n", "theme.txt:1: a knob is one of: cap, ring"},
        {"colour c 101010\nunit 1 2 a drum c\n", "theme.txt:2: a unit is one of: pedal"},
        {"colour c 101010\nunit 1 2 a pedal c letter=none\n", "theme.txt:2: unknown font none"},
        {"colour c 101010\nunit 1 2 a pedal c knobs=40\n", "theme.txt:2: knobs is 0 to 16"},
        {"colour c 101010\nunit 1 2 a pedal c screen=tv\n", "theme.txt:2: a screen is one of"},
        {"colour c 101010\nknob 2 k 64 cap\nunit 1 2 a pedal c\n", "theme.txt:3: repeated id 2"},
    };
    for (const auto& c : cases) {
        Theme theme;
        try {
            // Parsing and loading share the try block, so a case passes whichever of the two
            // refuses it, provided the message fits.
            theme.Load(ParseTable(c.text, "theme.txt"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TableError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace MV::TOOLS
