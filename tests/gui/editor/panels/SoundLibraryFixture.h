#pragma once
// The editor opened over a small library of three sounds, the browser attached to it as the editor attaches it, for
// the tests of the sound library page and its panels.

#include "tests/browser/controller/FakePresetLibrary.h"
#include "tests/gui/editor/panels/PanelTestSupport.h"

#include "browser/controller/TV4BrowserDragDropData.h"
#include "browser/tagbrowser/TV4BrowserForm.h"
#include "browser/tagbrowser/TV4CustomListControl.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/panels/ToolBar.h"
#include "gui/editor/window/EditorBrowserView.h"
#include "tests/gui/editor/window/PressingBrowserView.h"

#include "mgl/src/Controls/TextEditControl.h"
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/dragdrop/DragDrop.h"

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
    // What the drag loop does with a drag that ends at a point of the window: the editor hears it pass over the
    // point, and whoever accepted it there gets the drop. The effect the drop took; 0 when nobody took it.
    std::uint32_t DragAndDrop(const UIA::DataObjectRef& data, GP::Point at, std::uint32_t allowed,
                              std::uint32_t modifiers = 0) {
        UIA::DragDropRequestEventData over;
        over.point = at;
        over.data = data;
        over.allowedEffects = allowed;
        over.modifiers = modifiers;
        // The window hands what it gets to its form manager.
        struct Window final : UIA::EventTarget {
            MGL::FormManager* manager;
            explicit Window(MGL::FormManager* m)
                : manager(m) {}
            bool ProcessEvent(std::uint32_t code, void* data) override { return manager->ProcessEvent(code, data); }
        } window{manager};
        if (!UIA::DragDropManager::DispatchDragOver(nullptr, over, &window) || over.effect == 0) {
            UIA::DragDropManager::DispatchDragLeave();
            return 0;
        }
        UIA::DragDropReceiveEventData drop;
        drop.point = at;
        drop.data = data;
        drop.allowedEffects = allowed;
        drop.modifiers = modifiers;
        return UIA::DragDropManager::DispatchDrop(drop) ? drop.effect : 0;
    }
    // Result rows dragged out of the list as the page starts the drag, dropped at a point of the window.
    std::uint32_t DropRows(TV4BrowserDragDropData payload, GP::Point at, std::uint32_t modifiers = 0) {
        const std::uint32_t token = UIA::RegisterDragPayload(&payload);
        UIA::InternalClipBoardFormat format(&payload, payload.type);
        UIA::BlockDataSource source;
        EXPECT_TRUE(source.AddFormat(format));
        const std::uint32_t effect =
            DragAndDrop(UIA::DataObjectRef(&source), at, UIA::DropEffect::Move | UIA::DropEffect::Link, modifiers);
        UIA::UnregisterDragPayload(token);
        return effect;
    }
    // Files from another program, dropped at a point of the window.
    std::uint32_t DropFiles(const std::vector<std::u16string>& paths, GP::Point at) {
        UIA::FileListClipBoardFormat files;
        for (const std::u16string& path : paths)
            files.paths.emplace_back(path);
        UIA::BlockDataSource source;
        EXPECT_TRUE(source.AddFormat(files));
        return DragAndDrop(UIA::DataObjectRef(&source), at, UIA::DropEffect::Copy | UIA::DropEffect::Link);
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
    // The middle of a row's name in the window's coordinates, where the pointer is when it is over the row.
    GP::Point RowPoint(std::int32_t row) {
        TV4CustomListControl& list = List();
        const GP::Rect cell = list.GetCellRect(row, list.GetDisplayColumn(TV4CustomListControl::kNameColumn));
        GP::Point p{list.GetBounds().left + list.GetScrollX() + (cell.left + cell.right) / 2,
                    list.GetBounds().top + list.GetScrollY() + (cell.top + cell.bottom) / 2};
        static_cast<const MGL::Control&>(list).PointToWindow(p);
        return p;
    }
    std::vector<std::u16string> RowNames() {
        std::vector<std::u16string> names;
        for (const ResultRow& row : List().GetRows())
            names.push_back(row.name);
        return names;
    }
};

} // namespace MV::TAV::GUI::TEST
