// The menus of real-time control over a real rack: an LFO connected to a knob shows as a row of its menu whose
// editors set the amount, a parameter's menu learns and clears, and each change is one undo step.

#include "gui/editor/menus/ModulationMenus.h"
#include "gui/controls/rack/ModulationMeters.h"
#include "gui/editor/menus/ModulationSubMenu.h"
#include "gui/editor/menus/RealTimeControlMenus.h"
#include "tests/gui/editor/EditorTestSupport.h"

#include "components/framework/Component.h"
#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormManager.h"
#include "uia/events/Events.h"

#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/HostAutomationDB.h"
#include "rack/databases/ModulationDatabase.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/undo/UndoBuffer.h"
#include "resources/Resources.h"

#include <cmath>

#include <gtest/gtest.h>

namespace MV::TAV::GUI {
namespace {

using TEST::WritePng;

// The component types to insert: the knob's owner and the source that modulates it.
constexpr int kDemon = 44000, kLfo = 59000;

// Builds a new rack for each test with both components in it. The component, parameter and
// modulator pointers point into the model, which owns what they refer to, so they are good until
// TearDown resets it.
struct Menus : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        demon = model->InsertComponent(kDemon);
        lfo = model->InsertComponent(kLfo);
        ASSERT_TRUE(demon && lfo);
        gain = demon->GetAudio()->FindParameterByName(u"Gain");
        ASSERT_NE(gain, nullptr);
        // Taking the front of an empty list is undefined, so an LFO without modulators has to end
        // SetUp here.
        ASSERT_FALSE(lfo->GetAudio()->GetModulators().empty());
        source = lfo->GetAudio()->GetModulators().front();
    }
    // The model goes before the libraries stop, because its components were made from their
    // catalogue.
    void TearDown() override {
        model.reset();
        HOST::StopLibraries();
    }
    DB::Database& db() { return model->GetDatabase(); }
    DB::ModulationDatabase& modulation() { return db().GetRealTimeControlDB()->GetModulation(); }

    std::unique_ptr<AUDIO::DatabaseRackModel> model;
    COMP::Component* demon = nullptr;
    COMP::Component* lfo = nullptr;
    COMP::ParameterBase* gain = nullptr;
    COMP::Modulator* source = nullptr;
};

TEST(ModulationAmount, TheSliderMovesOnTheSquareRootAndTheValueInPercent) {
    struct Case {
        float slider, amount, percent;
    };
    // The amount is the slider's square with the sign kept: -0.5 gives -0.25, shown as -25
    // percent, and the square root leads back to -0.5. This leaves finer control near zero, while
    // 0, 1 and -1 map to themselves. Each case is checked in both directions.
    for (const Case& c : {Case{-0.5f, -0.25f, -25.0f}, Case{0.5f, 0.25f, 25.0f}, Case{1.0f, 1.0f, 100.0f},
                          Case{0.0f, 0.0f, 0.0f}, Case{-1.0f, -1.0f, -100.0f}}) {
        EXPECT_FLOAT_EQ(ModulationAmount::FromSlider(c.slider), c.amount);
        EXPECT_FLOAT_EQ(ModulationAmount::ToSlider(c.amount), c.slider);
        EXPECT_FLOAT_EQ(ModulationAmount::ToPercent(c.amount), c.percent);
        EXPECT_FLOAT_EQ(ModulationAmount::FromPercent(c.percent), c.amount);
    }
}

TEST_F(Menus, AnLfoConnectedToAKnobIsARowWhoseEditorsSetTheAmount) {
    // Rows come from connections: a modulator that drives nothing has none, and the single
    // connection made next gives exactly one.
    EXPECT_TRUE(ModulatorMenuModel::BuildRows(db(), *source).empty());
    modulation().SetConnection(*source, *gain, 0.5f);
    std::vector<ModulationRow> rows = ModulatorMenuModel::BuildRows(db(), *source);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, u"Demon: Gain");
    // The row keeps the parameter itself beside its text, so SetAmount knows which connection to
    // change.
    EXPECT_EQ(rows[0].target, gain);
    EXPECT_FLOAT_EQ(rows[0].amount, 0.5f);

    // The slider at -0.5 gives -0.25; the value field at 40 % gives 0.4.
    ModulatorMenuModel::SetAmount(db(), *source, rows[0], ModulationAmount::FromSlider(-0.5f));
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), -0.25f);
    // SetAmount also writes the new amount into the row it was given, so the row agrees with the
    // database without being built again.
    EXPECT_FLOAT_EQ(rows[0].amount, -0.25f);
    ModulatorMenuModel::SetAmount(db(), *source, rows[0], ModulationAmount::FromPercent(40.0f));
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), 0.4f);
    // Each change is its own undo step.
    ASSERT_TRUE(db().GetUndoBuffer()->Undo());
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), -0.25f);
    // A non-number changes nothing; 0 removes the connection and the menu has no rows.
    ModulatorMenuModel::SetAmount(db(), *source, rows[0], std::nanf(""));
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), -0.25f);
    // The undo above left a connection at -0.25, so there is still one for the zero to remove.
    ModulatorMenuModel::SetAmount(db(), *source, rows[0], 0.0f);
    EXPECT_TRUE(ModulatorMenuModel::BuildRows(db(), *source).empty());
}

TEST_F(Menus, TheRowFormShowsTheAmountOnBothEditorsAndGivesItBack) {
    // The nested blocks set the order of clean-up: the form goes before the resources it draws on
    // are released, and the resource manager is gone before the library shuts down.
    ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
    {
        MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        {
            MGL::Form row;
            row.SetResourceManager(&resources);
            ASSERT_TRUE(row.LoadFromResource(ModulatorMenuModel::kRowFormId));
            EXPECT_EQ(row.GetSize().width, 150);
            EXPECT_EQ(row.GetSize().height, 27);
            // One amount fills both editors in their own scales: -0.25 stands at -0.5 on the
            // slider and reads -25.0% in the field.
            ModulatorMenuModel::FillRowForm(row, {u"Demon: Gain", gain, -0.25f});
            auto* slider = dynamic_cast<MGL::SelectorControl*>(row.GetControl(ModulatorMenuModel::kRowSliderId));
            auto* percent = dynamic_cast<MGL::ValueEditControl*>(row.GetControl(ModulatorMenuModel::kRowPercentId));
            ASSERT_TRUE(slider && percent);
            EXPECT_FLOAT_EQ(slider->GetValue(), -0.5f);
            EXPECT_FLOAT_EQ(percent->GetValue().GetAsDouble(), -25.0f);
            EXPECT_EQ(percent->GetText(), u"-25.0%");
            float amount = 0.0f;
            slider->SetValue(0.5f);
            // The amount is read from the control named by the id. The slider now says 0.25, while
            // the field, which was not touched, still says -0.25; a caller must pass the id of the
            // editor that changed.
            ASSERT_TRUE(ModulatorMenuModel::AmountFromRowControl(row, ModulatorMenuModel::kRowSliderId, amount));
            EXPECT_FLOAT_EQ(amount, 0.25f);
            ASSERT_TRUE(ModulatorMenuModel::AmountFromRowControl(row, ModulatorMenuModel::kRowPercentId, amount));
            EXPECT_FLOAT_EQ(amount, -0.25f);
            // The name is no editor, so no amount can be read from it and the call returns false.
            EXPECT_FALSE(ModulatorMenuModel::AmountFromRowControl(row, ModulatorMenuModel::kRowNameId, amount));
        }
        resources.Release();
    }
    MGL::ExitMGL();
}

TEST_F(Menus, AParameterMenuLearnsAndClearsItsModifiersAsOneStep) {
    std::vector<MenuLine> lines = RealTimeControlMenuModel::BuildEntries(db(), *gain);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, u"Learn");
    // The empty text is a separator. It takes up an index like any other line, so "Clear
    // Controllers" is 2 and not 1.
    EXPECT_TRUE(lines[1].text.empty());
    EXPECT_EQ(lines[2].text, u"Clear Controllers");
    EXPECT_EQ(lines[3].text, u"Clear Modifiers");
    const int slot = db().GetRealTimeControlDB()->GetHostAutomation().GetAutomationIndex(*gain);
    // A negative slot means that the host automates no such parameter, and the menu then ends
    // after four lines. Otherwise two more follow, the last of them holding the ID.
    if (slot >= 0) {
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(
            lines[5].text, u"Host Automation ID: " + [&] {
                // Slots count from 0 and the shown ID from 1, so slot 0 reads "Host Automation ID:
                // 1". The text holds digits alone, so widening it character by character is
                // enough.
                const std::string n = std::to_string(slot + 1);
                return std::u16string(n.begin(), n.end());
            }());
    } else {
        EXPECT_EQ(lines.size(), 4u);
    }

    modulation().SetConnection(*source, *gain, 0.3f);
    EXPECT_TRUE(
        RealTimeControlMenuModel::Activate(db(), *gain, static_cast<int>(RealTimeControlEntry::ClearModifiers)));
    // A connection that is gone reads as amount 0. One undo must bring the whole 0.3 back.
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), 0.0f);
    ASSERT_TRUE(db().GetUndoBuffer()->Undo());
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), 0.3f);

    EXPECT_TRUE(RealTimeControlMenuModel::Activate(db(), *gain, static_cast<int>(RealTimeControlEntry::Learn)));
    EXPECT_TRUE(db().GetRealTimeControlDB()->GetLayer().IsLearning());
    // Index 1 is the separator, which does nothing and reports false.
    EXPECT_FALSE(RealTimeControlMenuModel::Activate(db(), *gain, 1));

    // A parameter that is not assignable has no entries.
    gain->ClearFlags(COMP::ParameterFlag::kAutomatable);
    EXPECT_TRUE(RealTimeControlMenuModel::BuildEntries(db(), *gain).empty());
}

TEST_F(Menus, AModulationMeterShowsTheCentreWhileNoChainRunsItsModulator) {
    // A value far from the centre is stored directly, so a meter that read it would show 0.9 and
    // not the expected 0.5.
    source->value.store(0.9f);
    ASSERT_TRUE(lfo->IsAudioOff());
    ModulationLevelMeter meter;
    meter.SetSource(source);
    UIA::TimerEventData tick{};
    (void)meter.HandleEvent(UIA::Event::Timer, &tick);
    EXPECT_FLOAT_EQ(meter.GetLevel(), 0.5f);
}

// The menus themselves, opened in a form manager's overlay with the module's resources.
struct OpenMenus : Menus {
    void SetUp() override {
        Menus::SetUp();
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        manager = std::make_unique<MGL::FormManager>();
        manager->GetOverlayForm().SetResourceManager(&resources);
        // The editor's panels: the overlay covers them.
        panel.SetSize({800, 600});
        panel.OnLoaded();
        (void)manager->AppendForm(&panel, true);
    }
    void TearDown() override {
        // The menus close while the manager they opened in still exists. The panel is a member of
        // the fixture, so it is taken out of the manager before the manager is destroyed. A test
        // may have closed its menu already, so Close has to accept a closed one.
        modulatorMenu.Close();
        parameterMenu.Close();
        manager->RemoveForm(&panel);
        manager.reset();
        resources.Release();
        MGL::ExitMGL();
        Menus::TearDown();
    }
    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    std::unique_ptr<MGL::FormManager> manager;
    MGL::Form panel;
    ModulatorControlMenu modulatorMenu;
    RealTimeControlMenu parameterMenu;
};

TEST_F(OpenMenus, TheSliderOfAnOpenModulatorMenuSetsTheConnection) {
    modulatorMenu.SetDatabase(&db());
    modulation().SetConnection(*source, *gain, 0.5f);
    modulatorMenu.Open({10, 10}, *manager, *source);
    ASSERT_EQ(modulatorMenu.GetLevelCount(), 1u);
    ModulationSubMenu* level = modulatorMenu.GetTopLevel();
    ASSERT_NE(level, nullptr);
    // Entries are addressed by a path of indices: {0} is the first entry of the top level, and an
    // empty path means the top level itself.
    EXPECT_EQ(modulatorMenu.GetEntryKind({0}), ModMenuEntry::kKind);
    // The row is as high as the row form, 27, so the editor fits into it when the row is
    // activated.
    EXPECT_EQ(level->GetRowHeight(0), 27);

    // Activating the row edits it in place; the menu stays open.
    modulatorMenu.ActivateEntry({0});
    EXPECT_TRUE(modulatorMenu.IsOpen());
    ASSERT_NE(level->GetEditor(), nullptr);
    EXPECT_TRUE(level->GetEditor()->IsVisible());
    auto* slider = dynamic_cast<MGL::SelectorControl*>(
        level->GetEditor()->GetEmbeddedForm()->GetControl(ModulatorMenuModel::kRowSliderId));
    ASSERT_NE(slider, nullptr);
    // On a range from -1 to 1, 1000 steps are 0.002 each, so the slider may miss the root of 0.5,
    // about 0.7071, by a step.
    EXPECT_NEAR(slider->GetValue(), std::sqrt(0.5f), 0.002f); // the slider keeps 1000 steps
    // Moves the slider as a drag would, so the change has to travel through the menu to the
    // database. The test sets no amount itself; -0.5 must arrive as -0.25.
    slider->SetValueFromUser(-0.5f, UIA::Event::MouseMove, nullptr);
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), -0.25f);

    // Drawn for a person to look at: menu.png in the build folder.
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(240, 80));
    // Filled before the overlay is drawn over it, so the picture has a dark ground wherever the
    // menu leaves it uncovered.
    picture.FillRectangle({0, 0, 240, 80}, 0xFF16181C);
    GP::Region all(GP::Rect{0, 0, 240, 80});
    manager->GetOverlayForm().InvalidateAll();
    (void)manager->GetOverlayForm().Draw(picture, all);
    EXPECT_TRUE(WritePng(picture, TOLVAR_MENU_PNG));
    modulatorMenu.Close();
}

TEST_F(OpenMenus, AModulatorWithoutTargetsShowsOneRowThatCannotBeChosen) {
    modulatorMenu.SetDatabase(&db());
    modulatorMenu.Open({10, 10}, *manager, *source);
    ASSERT_EQ(modulatorMenu.GetEntryCount({}), 1);
    const MGL::DETAIL::MenuEntry* entry = modulatorMenu.GetEntry({0});
    EXPECT_EQ(entry->text, u"No targets assigned");
    EXPECT_TRUE(entry->enabled);
    // Enabled and selectable are separate flags: the row counts as enabled but can't be picked.
    EXPECT_FALSE(entry->selectable);
    ASSERT_NE(modulatorMenu.GetTopLevel(), nullptr);
    EXPECT_EQ(modulatorMenu.GetTopLevel()->GetRowHeight(0), ModulatorControlMenu::kEmptyRowHeight);
    EXPECT_EQ(modulatorMenu.GetTopLevel()->GetColumnWidth(0), ModulatorControlMenu::kEmptyColumnWidth);
}

TEST_F(OpenMenus, AParameterMenuClearsTheModifiersOfItsParameter) {
    parameterMenu.SetDatabase(&db());
    modulation().SetConnection(*source, *gain, 0.3f);
    parameterMenu.Open({10, 10}, *manager, *gain);
    EXPECT_TRUE(parameterMenu.IsOpen());
    // The open menu keeps the line order of BuildEntries, so path {3} is the fourth line.
    EXPECT_EQ(parameterMenu.GetEntry({3})->text, u"Clear Modifiers");
    parameterMenu.ActivateEntry({3});
    EXPECT_FLOAT_EQ(modulation().GetAmount(*source, *gain), 0.0f);
    // Choosing an entry here closes the menu, whereas activating a modulator's row keeps its menu
    // open for editing.
    EXPECT_FALSE(parameterMenu.IsOpen());
}

} // namespace
} // namespace MV::TAV::GUI
