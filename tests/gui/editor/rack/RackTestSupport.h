#pragma once
// The rack view over a real instance: the catalogue's components in a Database, the module's compiled forms and
// skin, the rack form loaded as the editor loads it, and a stand-in for the editor's window side that records the
// drag shadow. Drags are offered to the rack as the drag loop offers them, through the live payload registry.

#include "gui/controls/rack/DragDropComponent.h"
#include "gui/editor/rack/Rack.h"
#include "gui/editor/rack/RackClasses.h"
#include "gui/editor/rack/RackFrame.h"

#include "components/framework/Component.h"
#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"
#include "resources/Resources.h"
#include "tests/support/QuietUserInterface.h"
#include "tests/uia/data/OfferedDrag.h"
#include "uia/clipboard/ClipBoardFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace MV::TAV::GUI::TEST {

class FakeUserInterface final : public ::MV::TAV::TEST::QuietUserInterface {
public:
    MGL::Form* GetRackForm() const override { return rack; }
    MGL::PopupMenuControl* GetPopupMenuControl() override { return &popup; }
    void ShowPopupMenu(GP::Point position, MGL::ControlListener* owner) override {
        menuAt = position;
        menuOwner = owner;
    }
    void MoveDragShadow(GP::Point position, std::int32_t width, std::int32_t height, MGL::Form*) override {
        shadowShown = true;
        shadow = {position.x, position.y, position.x + width, position.y + height};
    }
    void HideDragShadow() override { shadowShown = false; }
    void BeginComponentDrag(COMP::Component& component, COMP::Component* grabbed) override {
        if (rack != nullptr) rack->BeginComponentDrag(component, grabbed);
    }
    void AfterEvent(std::uint32_t, void*) override {
        if (rack != nullptr) rack->RebuildIfNeeded();
    }

    Rack* rack = nullptr;
    MGL::PopupMenuControl popup;
    GP::Point menuAt{};
    MGL::ControlListener* menuOwner = nullptr;
    bool shadowShown = false;
    GP::Rect shadow{};
};

using ::MV::TEST::OfferedDrag;

struct RackFixture : ::testing::Test {
    static constexpr std::int32_t kViewWidth = 800;
    static constexpr std::int32_t kViewHeight = 400;

    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        RegisterRackClasses();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        db().GetUIDatabase()->SetUserInterface(&ui);
        OpenRack();
    }
    void TearDown() override {
        CloseRack();
        db().GetUIDatabase()->SetUserInterface(nullptr);
        model.reset();
        resources.Release();
        MGL::ExitMGL();
        HOST::StopLibraries();
    }

    void OpenRack() {
        view = std::make_unique<Rack>();
        ui.rack = view.get();
        view->SetDatabase(&db());
        view->SetResourceManager(&resources);
        ASSERT_TRUE(view->LoadFromResource(Rack::kFormId));
        view->SetViewSize({kViewWidth, kViewHeight});
        view->SetShown(true);
        Rebuild();
    }
    void CloseRack() {
        view.reset();
        ui.rack = nullptr;
    }

    // What the editor does after every event that changed the document.
    void Rebuild() {
        view->WaitAndRefresh();
        view->RebuildIfNeeded();
    }

    DB::Database& db() { return model->GetDatabase(); }
    DB::Rack& document() { return model->GetRack(); }
    PM::UndoBuffer& undo() { return *db().GetUndoBuffer(); }
    Rack& rack() { return *view; }

    COMP::Component* Add(int typeId) {
        COMP::Component* c = model->InsertComponent(typeId);
        Rebuild();
        return c;
    }
    RackFrameControl* FrameOf(const COMP::Component* c) { return view->FindFrame(c); }
    // The middle of the frame's upper or lower quarter, in the rack's visible coordinates.
    GP::Point Upper(const COMP::Component* c) {
        const GP::Rect b = FrameOf(c)->GetBounds();
        return {b.left + 100, b.top + b.Height() / 4 + view->GetScrollY()};
    }
    GP::Point Lower(const COMP::Component* c) {
        const GP::Rect b = FrameOf(c)->GetBounds();
        return {b.left + 100, b.bottom - b.Height() / 4 + view->GetScrollY()};
    }
    GP::Point Middle(const COMP::Component* c) {
        const GP::Rect b = FrameOf(c)->GetBounds();
        return {b.left + 100, (b.top + b.bottom) / 2 + view->GetScrollY()};
    }
    // The rack's user components as their type names, in order.
    std::vector<std::u16string> UserTypes() {
        std::vector<std::u16string> out;
        for (COMP::Component* c = document().GetFirst(); c != nullptr; c = c->next)
            if (c->IsUserComponent()) out.push_back(*db().GetTypeName(c->GetTypeId()));
        return out;
    }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    std::unique_ptr<AUDIO::DatabaseRackModel> model;
    FakeUserInterface ui;
    std::unique_ptr<Rack> view;
};

} // namespace MV::TAV::GUI::TEST
