// The component box on the module's own forms and skin, over an instance with every type of the catalogue: the
// tabs, the cells in the catalogue's order, selection and its description, insertion, scrolling, and a picture of
// each category for a person to look at.

#include "browser/componentbox/ComponentBox.h"
#include "browser/componentbox/ComponentBoxClasses.h"
#include "browser/componentbox/ComponentBoxComponentPresets.h"
#include "browser/componentbox/ComponentBoxForm.h"
#include "browser/componentbox/ComponentBoxInfo.h"
#include "browser/componentbox/ComponentBoxReiter.h"
#include "tests/browser/componentbox/ComponentBoxPage.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "components/framework/ComponentAudioBase.h"
#include "components/framework/ComponentDescriptor.h"
#include "components/framework/Parameter.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/controls/rack/DragDropComponent.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "tests/support/QuietUserInterface.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace MV::TAV::GUI::TEST {
namespace {

constexpr std::int32_t kPageWidth = 374;
constexpr std::int32_t kPageHeight = 600;

struct ComponentBoxFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        RegisterHintControls();
        RegisterComponentBoxClasses();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        pagePtr = OpenComponentBoxPage(resources, manager, {kPageWidth, kPageHeight});
        ASSERT_NE(pagePtr, nullptr);
        model.GetDatabase().GetUIDatabase()->SetUserInterface(&ui);
        Page().SetDatabase(&model.GetDatabase());
        box = Page().GetComponentBox();
        tabs = Page().GetTabs();
        info = Page().GetInfoPanel();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(tabs, nullptr);
        ASSERT_NE(info, nullptr);
    }
    void TearDown() override {
        manager.RemoveAllForms();
        model.GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
        pagePtr.reset();
        resources.Release();
        MGL::ExitMGL();
    }

    DB::ComponentsDatabase& Registry() { return model.GetRegistry(); }

    // A point of a child of an embedded form, in page coordinates.
    GP::Point CentreOfTab(int tab) {
        const GP::Rect outer = Page().GetControl(ComponentBoxForm::kTabsId)->GetBounds();
        const GP::Rect inner = tabs->GetControl(tab)->GetBounds();
        return {outer.left + (inner.left + inner.right) / 2, outer.top + (inner.top + inner.bottom) / 2};
    }
    GP::Point CentreOfCell(int typeId) {
        const GP::Rect outer = Page().GetControl(ComponentBoxForm::kBoxId)->GetBounds();
        const ComponentIcon* icon = box->FindIconOfType(typeId);
        EXPECT_NE(icon, nullptr) << typeId;
        if (icon == nullptr) return {};
        const GP::Rect inner = icon->GetBounds();
        return {outer.left + box->GetScrollX() + (inner.left + inner.right) / 2,
                outer.top + box->GetScrollY() + (inner.top + inner.bottom) / 2};
    }
    bool Mouse(GP::Point p, std::int32_t action, std::uint32_t modifiers = 0) {
        UIA::MouseButtonEventData m;
        m.x = p.x;
        m.y = p.y;
        m.modifiers = modifiers;
        m.button = UIA::MouseButtonBit::Left;
        m.action = action;
        return manager.ProcessEvent(UIA::Event::MouseButton, &m);
    }
    void Click(GP::Point p) {
        Mouse(p, UIA::ButtonAction::Pressed);
        Mouse(p, UIA::ButtonAction::Released);
    }
    void DoubleClick(GP::Point p, std::uint32_t modifiers = 0) {
        Click(p);
        Mouse(p, UIA::ButtonAction::DoubleClick, modifiers);
        Mouse(p, UIA::ButtonAction::Released, modifiers);
    }
    void Wheel(std::int32_t delta, std::uint32_t modifiers = 0) {
        const GP::Rect outer = Page().GetControl(ComponentBoxForm::kBoxId)->GetBounds();
        UIA::WheelEventData w;
        w.x = outer.left + 40;
        w.y = outer.top + 40;
        w.delta = delta;
        w.modifiers = modifiers;
        (void)manager.ProcessEvent(UIA::Event::MouseWheel, &w);
    }

    std::vector<int> CellTypes() const {
        std::vector<int> types;
        for (const MGL::Control* c : box->GetControls())
            if (const auto* icon = dynamic_cast<const ComponentIcon*>(c)) types.push_back(icon->GetTypeId());
        return types;
    }
    std::vector<int> CatalogueTypes(const std::u16string& category) {
        std::vector<int> types;
        for (const COMP::ComponentDescriptor* d : Registry().GetDescriptorList())
            if (d->category == category) types.push_back(d->typeId);
        return types;
    }
    std::vector<int> UserTypes() const {
        std::vector<int> types;
        for (int n = 0; COMP::Component* c = model.GetUserComponent(n); ++n)
            types.push_back(c->GetTypeId());
        return types;
    }

    UIA::Picture Painted() {
        UIA::Picture picture;
        EXPECT_TRUE(picture.SetSize(kPageWidth, kPageHeight));
        picture.Clear(0xFF000000);
        Page().InvalidateAll();
        EXPECT_TRUE(manager.PaintTo(picture, true));
        return picture;
    }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    BoxFormManager manager;
    AUDIO::DatabaseRackModel model{HOST::MakeCatalogue()};
    BoxUserInterface ui{manager};
    std::unique_ptr<ComponentBoxForm> pagePtr;
    ComponentBoxForm& Page() const { return *pagePtr; }
    ComponentBox* box = nullptr;
    ComponentBoxReiter* tabs = nullptr;
    ComponentBoxInfo* info = nullptr;
};

// Each tab, clicked, lights itself and lists its category's types as the catalogue registers them; the first
// cell of each is the catalogue's first type of the category.
TEST_F(ComponentBoxFixture, TabsListTheirCategoriesInCatalogueOrder) {
    struct Case {
        int tab;
        const char16_t* category;
        int firstType;
    };
    const Case cases[] = {
        {3, u"Amps", 100000}, {4, u"Distortion", 42000},     {8, u"Mod", 28000},   {5, u"EQ", 25000},
        {7, u"Vol", 14000},   {6, u"Reverb & Delay", 27000}, {9, u"Tools", 53000}, {10, u"Modifiers", 59000},
    };
    EXPECT_EQ(tabs->GetSelectedTab(), 3);
    EXPECT_EQ(CellTypes(), CatalogueTypes(u"Amps"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        std::vector<int> emitted;
        GP::ScopedConnection hear = tabs->categorySelected.Connect([&](int tab) { emitted.push_back(tab); });
        Click(CentreOfTab(c.tab));
        EXPECT_EQ(emitted, std::vector<int>{c.tab});
        EXPECT_EQ(tabs->GetSelectedTab(), c.tab);
        EXPECT_EQ(box->GetCategory(), c.category);
        const std::vector<int> cells = CellTypes();
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells.front(), c.firstType);
        EXPECT_EQ(cells, CatalogueTypes(c.category));
    }
}

// The rack's selection lights the tab of the component's category: the modifiers' own tab, not the modulation
// effects'; names of no tab light none.
TEST_F(ComponentBoxFixture, CategoryNamesLightTheirTabs) {
    const std::pair<const char16_t*, int> cases[] = {{u"Modifiers", 10}, {u"MDF", 10}, {u"Mod", 8},
                                                     {u"Amps", 3},       {u"Vol", 7},  {u"Delay", 0}};
    for (const auto& [name, tab] : cases) {
        tabs->SelectCategory(name);
        EXPECT_EQ(tabs->GetSelectedTab(), tab) << std::string(name, name + std::char_traits<char16_t>::length(name));
    }
    const COMP::ComponentDescriptor* lfo = Registry().GetDescriptor(59000);
    ASSERT_NE(lfo, nullptr);
    Page().ShowComponent(nullptr, lfo, true);
    EXPECT_EQ(tabs->GetSelectedTab(), 10);
    EXPECT_EQ(box->GetCategory(), u"Modifiers");
    EXPECT_EQ(box->GetSelectedType(), 59000);
    ASSERT_NE(box->FindIconOfType(59000), nullptr);
    EXPECT_EQ(box->FindIconOfType(59000)->GetLook(), IconLook::Selected);
    EXPECT_EQ(info->GetTitle(), u"LFO");
}

// Types that share a picture are told apart: the rack's container lights the container's cell.
TEST_F(ComponentBoxFixture, ShowComponentSelectsTheTypeNotTheFirstOfItsPicture) {
    for (int type : {90000, 93000, 96000}) {
        const COMP::ComponentDescriptor* d = Registry().GetDescriptor(type);
        ASSERT_NE(d, nullptr);
        Page().ShowComponent(nullptr, d, false);
        int selected = 0;
        for (const MGL::Control* c : box->GetControls())
            if (const auto* icon = dynamic_cast<const ComponentIcon*>(c); icon && icon->GetLook() == IconLook::Selected)
                selected = icon->GetTypeId();
        EXPECT_EQ(selected, type);
    }
}

// Every type the box offers brings its own cell strip and large picture from the skin. Pictures are shared only
// where the catalogue shares them on purpose; any other repeat, or an id that names some other picture of the skin,
// would show one unit for another.
TEST_F(ComponentBoxFixture, EveryOfferedTypeHasItsOwnPictures) {
    const std::map<int, std::set<int>> sharedStrips = {{900, {50000, 90000, 93000}}, {498, {16000, 96000}}};
    const std::map<int, std::set<int>> sharedLarge = {
        {899, {50000, 90000, 93000}}, {520, {16000, 96000}}, {741, {34000, 91000}}, {629, {41000, 43000}}};
    std::map<int, std::set<int>> strips, large;
    const auto sizeOf = [&](int id) {
        UIA::Picture* picture = resources.AcquirePicture(static_cast<std::uint32_t>(id));
        if (picture == nullptr) return std::pair{0, 0};
        const std::pair size{picture->GetWidth(), picture->GetHeight()};
        resources.ReleasePicture(static_cast<std::uint32_t>(id));
        return size;
    };
    for (const COMP::ComponentDescriptor* d : Registry().GetDescriptorList()) {
        if (d->category == u"Hidden") continue;
        EXPECT_EQ(sizeOf(d->pictureId), std::pair(153, 24)) << d->typeId << " strip " << d->pictureId;
        EXPECT_EQ(sizeOf(d->largePictureId), std::pair(114, 114)) << d->typeId << " large " << d->largePictureId;
        strips[d->pictureId].insert(d->typeId);
        large[d->largePictureId].insert(d->typeId);
    }
    for (const auto& [id, types] : strips) {
        EXPECT_FALSE(large.contains(id)) << id << " is both a strip and a large picture";
        if (types.size() > 1) {
            EXPECT_EQ(sharedStrips.count(id) ? sharedStrips.at(id) : std::set<int>{}, types) << id;
        }
    }
    for (const auto& [id, types] : large) {
        if (types.size() > 1) {
            EXPECT_EQ(sharedLarge.count(id) ? sharedLarge.at(id) : std::set<int>{}, types) << id;
        }
    }
    // Each tab's cells draw their own type's strip.
    for (const int tab : {3, 4, 8, 5, 7, 6, 9, 10}) {
        Click(CentreOfTab(tab));
        for (const MGL::Control* c : box->GetControls()) {
            const auto* icon = dynamic_cast<const ComponentIcon*>(c);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->GetPictureId(), Registry().GetDescriptor(icon->GetTypeId())->pictureId);
            const UIA::Picture* shown = icon->GetShownPicture();
            ASSERT_NE(shown, nullptr) << icon->GetTypeId();
            EXPECT_EQ(shown->GetWidth(), 153) << icon->GetTypeId();
        }
    }
}

TEST_F(ComponentBoxFixture, APressSelectsTheTypeAndShowsItsDescription) {
    std::vector<std::pair<int, bool>> heard;
    GP::ScopedConnection hear = box->SelectedComponentChanged.Connect(
        [&](const COMP::ComponentDescriptor* d, bool user) { heard.emplace_back(d->typeId, user); });
    Click(CentreOfCell(16000));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), std::make_pair(16000, true));
    EXPECT_EQ(box->GetSelectedType(), 16000);
    EXPECT_EQ(info->GetTitle(), u"Zodivezar");
    EXPECT_EQ(info->GetDescription(), *ComponentBoxInfo::FindDescription(16000));
    EXPECT_NE(info->GetDescription().find(u"GAIN"), std::u16string::npos);
    // Another press moves the selection; the first cell returns to its normal look.
    Click(CentreOfCell(91000));
    EXPECT_EQ(box->FindIconOfType(16000)->GetLook(), IconLook::Normal);
    EXPECT_EQ(info->GetTitle(), u"Hot Plex");
    // A press between the cells selects nothing.
    heard.clear();
    const GP::Rect outer = Page().GetControl(ComponentBoxForm::kBoxId)->GetBounds();
    Click({outer.left + ComponentIcon::kWidth + 1, outer.top + 20});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(box->GetSelectedType(), 91000);
}

// Every type the box offers has its text, which names what the type is and then its controls in capitals; types
// without one show neither name nor text.
TEST_F(ComponentBoxFixture, EveryOfferedTypeHasADescription) {
    int offered = 0;
    for (const COMP::ComponentDescriptor* d : Registry().GetDescriptorList()) {
        if (d->category == u"Hidden") continue;
        ++offered;
        const std::u16string* text = ComponentBoxInfo::FindDescription(d->typeId);
        ASSERT_NE(text, nullptr) << d->typeId;
        EXPECT_GT(text->size(), 100u) << d->typeId;
        EXPECT_NE(text->find(u"\n\n"), std::u16string::npos) << d->typeId;
    }
    EXPECT_EQ(offered, 76);
    info->ShowDescription(u"Metronome", 12000);
    EXPECT_TRUE(info->GetTitle().empty());
    EXPECT_TRUE(info->GetDescription().empty());
    // With no type chosen the panel tells what it is for.
    info->ShowDescription({}, -1);
    EXPECT_EQ(info->GetTitle(), u"Components");
    EXPECT_NE(info->GetDescription().find(u"Drag it into the rack"), std::u16string::npos);
}

TEST_F(ComponentBoxFixture, DescriptionFitsTheHeightItIsGiven) {
    info->SetVerticalExtent(267, 471);
    EXPECT_EQ(info->GetDescriptionEdit()->GetBounds().Height(), 162);
    EXPECT_EQ(info->GetDescriptionBackground()->GetBounds().Height(), 172);
    info->SetVerticalExtent(267, 471);
    EXPECT_EQ(info->GetDescriptionEdit()->GetBounds().Height(), 162);
}

// A double click inserts at once, one undo step; an amplifier brings its matched cabinet, and Alt inserts both in
// stereo.
TEST_F(ComponentBoxFixture, ADoubleClickInsertsTheTypeWithItsCompanions) {
    DoubleClick(CentreOfCell(16000));
    EXPECT_EQ(UserTypes(), (std::vector<int>{16000, 88000}));
    const auto stereoOf = [](COMP::Component* c) {
        return c->GetAudio()->FindParameterByName(u"Stereo")->GetNormalized();
    };
    EXPECT_EQ(stereoOf(model.GetUserComponent(0)), 0.0f);

    DoubleClick(CentreOfCell(56000), UIA::Modifier::Alt);
    const std::vector<int> types = UserTypes();
    ASSERT_EQ(types.size(), 4u);
    const int plex = types[0] == 56000 ? 0 : 2;
    EXPECT_EQ(types[static_cast<std::size_t>(plex)], 56000);
    EXPECT_EQ(types[static_cast<std::size_t>(plex) + 1], 88000);
    EXPECT_EQ(stereoOf(model.GetUserComponent(plex)), 1.0f);
    EXPECT_EQ(stereoOf(model.GetUserComponent(plex + 1)), 1.0f);

    // An effect comes alone.
    Click(CentreOfTab(4));
    DoubleClick(CentreOfCell(15000));
    EXPECT_EQ(UserTypes().size(), 5u);
    EXPECT_EQ(model.GetRack().CountComponentsOfType(15000), 1);
}

// The plain wheel runs along the row of columns by half a view a notch, a whole view with Ctrl; a tab goes back to
// the start.
TEST_F(ComponentBoxFixture, TheWheelScrollsAcrossTheColumns) {
    const std::int32_t view = box->GetViewRect().Width();
    ASSERT_EQ(view, ComponentBox::kWidth);
    ASSERT_GT(box->GetContentExtent().width, 2 * view) << "the amplifiers fill more than two views";
    Wheel(-120);
    EXPECT_EQ(box->GetScrollX(), -view / 2);
    EXPECT_EQ(box->GetScrollY(), 0);
    Wheel(120);
    EXPECT_EQ(box->GetScrollX(), 0);
    Wheel(-120, UIA::Modifier::Ctrl);
    EXPECT_EQ(box->GetScrollX(), -view);
    // Far past the end stops at the last column.
    for (int i = 0; i < 10; ++i)
        Wheel(-120, UIA::Modifier::Ctrl);
    EXPECT_EQ(box->GetScrollX(), view - box->GetContentExtent().width);
    Click(CentreOfTab(3));
    EXPECT_EQ(box->GetScrollX(), 0);
}

// The pointer lights the cell under it; once it has left the box, even without a move that reaches the box, the
// next tick puts the cell's own look back.
TEST_F(ComponentBoxFixture, HoverFollowsThePointerAndEndsWhenItLeaves) {
    Click(CentreOfCell(100000));
    const GP::Point over = CentreOfCell(16000);
    UIA::MouseEventData move{over.x, over.y, 0};
    (void)manager.ProcessEvent(UIA::Event::MouseMove, &move);
    EXPECT_EQ(box->GetHoveredType(), 16000);
    EXPECT_EQ(box->FindIconOfType(16000)->GetLook(), IconLook::Hover);
    const GP::Point selected = CentreOfCell(100000);
    move = {selected.x, selected.y, 0};
    (void)manager.ProcessEvent(UIA::Event::MouseMove, &move);
    EXPECT_EQ(box->FindIconOfType(16000)->GetLook(), IconLook::Normal);
    EXPECT_EQ(box->FindIconOfType(100000)->GetLook(), IconLook::SelectedHover);
    // Onto the description below: the box hears no move.
    move = {60, kPageHeight - 60, 0};
    (void)manager.ProcessEvent(UIA::Event::MouseMove, &move);
    for (int i = 0; i < 3; ++i) {
        UIA::TimerEventData tick{};
        (void)manager.ProcessEvent(UIA::Event::Timer, &tick);
    }
    EXPECT_EQ(box->GetHoveredType(), -1);
    EXPECT_EQ(box->FindIconOfType(100000)->GetLook(), IconLook::Selected);
}

// A press that moves a few pixels carries a new component of the type towards the rack; the drag ends the press.
// The loop station's cell does not drag while the rack holds one, though it still selects.
TEST_F(ComponentBoxFixture, DraggingACellStartsADragOfANewComponent) {
    const GP::Point at = CentreOfCell(16000);
    Mouse(at, UIA::ButtonAction::Pressed);
    UIA::MouseEventData move{at.x + 2, at.y + 1, 0};
    (void)manager.ProcessEvent(UIA::Event::MouseMove, &move);
    EXPECT_EQ(box->GetDragCount(), 0) << "a jitter is no drag";
    move = {at.x + 30, at.y + 20, 0};
    (void)manager.ProcessEvent(UIA::Event::MouseMove, &move);
    EXPECT_EQ(box->GetDragCount(), 1);
    EXPECT_EQ(box->GetPressedType(), -1);
    EXPECT_EQ(ui.drag.kind, 0) << "the record of the drag is cleared when it ends";
    EXPECT_EQ(model.GetRack().CountUserComponents(), 0) << "released outside the rack: nothing inserted";
    Mouse({at.x + 30, at.y + 20}, UIA::ButtonAction::Released);

    ASSERT_NE(model.InsertComponent(53000), nullptr);
    Click(CentreOfTab(9));
    const GP::Point loop = CentreOfCell(53000);
    Mouse(loop, UIA::ButtonAction::Pressed);
    move = {loop.x + 30, loop.y, 0};
    (void)manager.ProcessEvent(UIA::Event::MouseMove, &move);
    Mouse({loop.x + 30, loop.y}, UIA::ButtonAction::Released);
    EXPECT_EQ(box->GetDragCount(), 1);
    EXPECT_EQ(box->GetSelectedType(), 53000);
}

// Nothing can be dropped on the box: a component over it is refused, other payloads are left to others.
TEST_F(ComponentBoxFixture, AComponentOverTheBoxCannotBeDropped) {
    DragDropComponent payload;
    payload.typeId = 15000;
    payload.kind = ComponentDragKind::Rack;
    // Offered as the drag loop offers it: the payload is live while it is registered.
    const std::uint32_t token = UIA::RegisterDragPayload(&payload);
    UIA::InternalClipBoardFormat format(&payload, payload.type);
    UIA::BlockDataSource source;
    ASSERT_TRUE(source.AddFormat(format));
    UIA::DragDropRequestEventData drag;
    drag.data = UIA::DataObjectRef(&source);
    drag.allowedEffects = UIA::DropEffect::Link;
    drag.effect = UIA::DropEffect::Link;
    EXPECT_TRUE(box->OnDragOver(drag));
    EXPECT_EQ(drag.effect, UIA::DropEffect::None);
    UIA::UnregisterDragPayload(token);
    UIA::DragDropRequestEventData other;
    EXPECT_FALSE(box->OnDragOver(other));
    (void)box->OnDragLeave(nullptr);
    EXPECT_EQ(ui.shadowHidden, 1);
}

// While the library works the panels take no input, and afterwards they take it again.
TEST_F(ComponentBoxFixture, DisabledPanelsTakeNoClicks) {
    Page().DisablePanels();
    Click(CentreOfTab(4));
    EXPECT_EQ(box->GetCategory(), u"Amps");
    EXPECT_EQ(tabs->GetSelectedTab(), 3);
    const GP::Rect outer = Page().GetControl(ComponentBoxForm::kBoxId)->GetBounds();
    Click({outer.left + 40, outer.top + 20});
    EXPECT_EQ(box->GetSelectedType(), -1);
    EXPECT_FALSE(Page().GetPresetsList()->IsEnabled());
    Page().EnableVisiblePanels();
    // Only the panel that shows takes input again: the presets list, not the hidden description.
    EXPECT_TRUE(Page().GetPresetsList()->IsEnabled());
    EXPECT_FALSE(info->IsEnabled());
    Click(CentreOfCell(100000));
    EXPECT_EQ(box->GetSelectedType(), 100000);
    Click(CentreOfTab(4));
    EXPECT_EQ(box->GetCategory(), u"Distortion");
}

// Rows fill columns from the top; a height that is an exact multiple of the cell pitch holds one row less; more
// than two columns keep the rows above the scroll bar.
TEST_F(ComponentBoxFixture, CellsFillColumnsTopToBottom) {
    const std::int32_t pitch = ComponentIcon::kHeight + ComponentBox::kCellGap;
    EXPECT_EQ(box->RowsFor(3 * pitch), 2);
    EXPECT_EQ(box->RowsFor(3 * pitch + 1), 3);
    const std::int32_t h = 3 * pitch + 1;
    EXPECT_EQ(box->GetIconPosition(0, h).x, 0);
    EXPECT_EQ(box->GetIconPosition(2, h).y, box->GetIconPosition(0, h).y + 2 * pitch);
    EXPECT_EQ(box->GetIconPosition(3, h),
              (GP::Point{ComponentIcon::kWidth + ComponentBox::kCellGap, box->GetIconPosition(0, h).y}));
    const std::int32_t rows = box->RowsFor(box->GetSize().height);
    ASSERT_GT(box->GetIconCount(), 2 * rows);
    EXPECT_EQ(box->GetContentExtent().height, box->GetSize().height - ComponentBox::kScrollBarThickness);
    for (const MGL::Control* c : box->GetControls())
        EXPECT_LE(c->GetBounds().bottom, box->GetContentExtent().height);
}

// Each category drawn to a picture in the build folder, the first cell selected and the second under the pointer.
TEST_F(ComponentBoxFixture, DrawsEachCategory) {
    const char* files[] = {"amps", "distortion", "modulation", "eq", "dynamics", "reverb", "tools", "modifiers"};
    const int order[] = {3, 4, 8, 5, 7, 6, 9, 10};
    for (int i = 0; i < 8; ++i) {
        Click(CentreOfTab(order[i]));
        const std::vector<int> cells = CellTypes();
        ASSERT_FALSE(cells.empty());
        Click(CentreOfCell(cells.front()));
        if (cells.size() > 1) {
            const GP::Point p = CentreOfCell(cells[1]);
            UIA::MouseEventData move{p.x, p.y, 0};
            (void)manager.ProcessEvent(UIA::Event::MouseMove, &move);
        }
        const UIA::Picture picture = Painted();
        // The selected cell's frame is lit with the accent somewhere along its edge.
        const std::string path = std::string(TOLVAR_BUILD_DIR) + "/componentbox_" + files[i] + ".png";
        EXPECT_TRUE(SkinFormFixture::WritePng(picture, path.c_str())) << path;
    }
}

} // namespace
} // namespace MV::TAV::GUI::TEST
