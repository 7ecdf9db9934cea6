#pragma once
// The editor opened over a small library of three sounds, the browser attached to it as the editor attaches it, for
// the tests of the sound library page and its panels.

#include "tests/browser/controller/FakePresetLibrary.h"
#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "gui/editor/panels/ToolBar.h"
#include "gui/editor/window/EditorBrowserView.h"
#include "tests/gui/editor/window/PressingBrowserView.h"

#include "mgl/src/Controls/TextEditControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MV::TAV::GUI::TEST {

// The editor over a library in memory with the browser attached as the editor attaches it, and the editor's view of
// the browser as the test wants it.
template <class View>
struct LibraryPageFixture : PanelFixture {
    FakePresetLibrary library;
    FakeInstrument sounds;
    std::unique_ptr<TV4BrowserController> controller;
    std::unique_ptr<View> view;

    // Opens the editor with a controller over the library, attached to the page as the editor attaches it.
    TolvarFormManagerTV& OpenAttached() {
        controller = std::make_unique<TV4BrowserController>(library, sounds);
        TolvarFormManagerTV& m = Open();
        view = std::make_unique<View>(*controller, m.GetBrowserForm(), &m);
        // A view that shows its questions shows them over the page.
        if constexpr (requires { view->parent; }) view->parent = m.GetBrowserForm();
        m.SetBrowserController(controller.get());
        Page().AttachController(controller.get());
        return m;
    }
    void TearDown() override {
        if (manager != nullptr) {
            Page().AttachController(nullptr);
            manager->SetBrowserController(nullptr);
        }
        view.reset();
        CloseManager();
        controller.reset();
        PanelFixture::TearDown();
    }
    TV4BrowserForm& Page() {
        auto* page = dynamic_cast<TV4BrowserForm*>(manager->GetBrowserForm());
        EXPECT_NE(page, nullptr);
        return *page;
    }
};

// The editor's view of the browser has its questions answered by a press of one button.
struct SoundLibraryFixture : LibraryPageFixture<PressingView> {
    MV::DB::Item clean, crunch, lead;

    // The editor opened over a library of three sounds.
    TolvarFormManagerTV& OpenWithLibrary() {
        clean = library.AddPreset(u"Clean Chorus", u"Ann");
        crunch = library.AddPreset(u"Crunch", u"Bob");
        lead = library.AddPreset(u"Lead", u"Ann");
        library.SetPresetRating(crunch, 3, false);
        library.onLoad = [this](const std::u16string& name) { sounds.LoadSound(name); };
        return OpenAttached();
    }
    TV4CustomListControl& List() { return *Page().GetResultList(); }
    ToolBar& Bar() { return *dynamic_cast<ToolBar*>(manager->GetToolBar()); }
    std::u16string ShownName() {
        auto* field = dynamic_cast<MGL::TextEditControl*>(Bar().GetControl(ToolBar::kPresetName));
        return field != nullptr ? field->GetText() : u"(no field)";
    }
    std::vector<std::u16string> RowNames() {
        std::vector<std::u16string> names;
        for (const ResultRow& row : List().GetRows())
            names.push_back(row.name);
        return names;
    }
};

} // namespace MV::TAV::GUI::TEST
