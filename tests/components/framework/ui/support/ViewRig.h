/*
 * Binds a database, a recording editor side and a touch listener together so that a test can drive
 * a form without a window. Show builds a view, hands its ownership to ViewRig and returns a typed
 * reference; Button, Move, Wheel and Tick then call that form's HandleEvent directly. What the
 * form asks for in return collects in the rig's ui and touch members, which the test reads
 * afterwards.
 */
#pragma once
// An instance with a drive pedal in its rack, an editor side that records what the views ask of it, host
// automation that records the touches it hears, and the module's resources for loading view forms; with event
// helpers that send the mouse and the timer to a form as the editor's window would.

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "resources/Resources.h"
#include "tests/components/framework/support/Rig.h"
#include "tests/support/QuietUserInterface.h"

#include "uia/events/Events.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace MV::TAV::TEST {

// Entries stay in call order and nothing here clears them, so a test with several gestures must
// clear the vectors or count on from the earlier entries. Components and parameters are kept as
// plain addresses, usable only while those objects live.
class RecordingUserInterface final : public QuietUserInterface {
public:
    MGL::PopupMenuControl* GetPopupMenuControl() override { return &popup; }
    // Keeps just the latest owner; the point is dropped.
    void ShowPopupMenu(GP::Point, MGL::ControlListener* owner) override { popupOwner = owner; }
    void BeginComponentDrag(COMP::Component& component, COMP::Component*) override { dragged.push_back(&component); }
    void ShowParameterMenu(GP::Point, COMP::ParameterBase& parameter) override { parameterMenus.push_back(&parameter); }
    void ShowAssignmentMenu(GP::Point, DB::ControllerEntry& controller) override {
        assignmentMenus.push_back(controller.GetNumber());
    }

    std::vector<COMP::Component*> dragged;
    std::vector<COMP::ParameterBase*> parameterMenus;
    std::vector<int> assignmentMenus;
    MGL::PopupMenuControl popup;
    MGL::ControlListener* popupOwner = nullptr;
};

struct TouchLog final : DB::HostAutomationListener {
    // OnTouch(3, true) followed by OnTouch(3, false) leaves {3, true}, {3, false}, so both order
    // and pairing can be checked.
    void OnTouch(int index, bool begin) override { touches.emplace_back(index, begin); }
    std::vector<std::pair<int, bool>> touches;
};

struct ViewRig {
    ViewRig() {
        EXPECT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        EXPECT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        database.Setup(std::make_unique<COMP::Test::TestRegistry>());
        // Setup has to come first, because this line and the next two reach objects through the
        // database.
        database.GetUIDatabase()->SetUserInterface(&ui);
        Automation().SetHostListener(&touch);
        demon = Rack().InsertNewComponent(44000, u"", false);
        EXPECT_NE(demon, nullptr);
    }
    ~ViewRig() {
        // The view goes first: its controls give their parameters' poller bits back.
        view.reset();
        // Both listeners are detached before Teardown, while the objects that hold the pointers
        // can still be reached.
        database.GetUIDatabase()->SetUserInterface(nullptr);
        Automation().SetHostListener(nullptr);
        database.Teardown();
        resources.Release();
        MGL::ExitMGL();
    }

    DB::Rack& Rack() { return *database.GetRack(); }
    DB::HostAutomationDB& Automation() { return database.GetRealTimeControlDB()->GetHostAutomation(); }
    PM::UndoBuffer& Undo() { return *database.GetUndoBuffer(); }
    // Searches by long name, not by the short id that FindParameterById takes.
    COMP::ParameterBase& Parameter(std::u16string_view longName) {
        COMP::ParameterBase* p = demon->GetAudio()->FindParameterByName(longName);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    int SlotOf(std::u16string_view longName) { return Automation().GetAutomationIndex(Parameter(longName)); }

    // Loads the form into the view, as the rack view does, and shows all of it.
    template <class View>
    View& Show(std::int32_t frmId) {
        auto made = std::make_unique<View>();
        View& v = *made;
        // Moving the pointer leaves the view where it is, so v stays valid. A second Show destroys
        // the earlier view here, and references to that one dangle.
        view = std::move(made);
        // Component and resources are set before the load, so they are in place while the form is
        // being built.
        v.SetComponent(demon);
        v.SetResourceManager(&resources);
        EXPECT_TRUE(v.LoadFromResource(frmId));
        v.SetViewSize(v.GetDefaultSize());
        v.SetShown(true);
        return v;
    }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    DB::Database database;
    RecordingUserInterface ui;
    TouchLog touch;
    COMP::Component* demon = nullptr;
    std::unique_ptr<COMP::ComponentUI> view;
};

inline bool Button(MGL::Form& form, GP::Point p, std::int32_t action, std::int32_t button = UIA::MouseButtonBit::Left,
                   std::uint32_t modifiers = 0) {
    UIA::MouseButtonEventData m;
    m.x = p.x;
    m.y = p.y;
    m.modifiers = modifiers;
    m.button = button;
    m.action = action;
    return form.HandleEvent(UIA::Event::MouseButton, &m);
}

inline bool Move(MGL::Form& form, GP::Point p, std::uint32_t modifiers = 0) {
    UIA::MouseEventData m;
    m.x = p.x;
    m.y = p.y;
    m.modifiers = modifiers;
    return form.HandleEvent(UIA::Event::MouseMove, &m);
}

inline bool Wheel(MGL::Form& form, GP::Point p, std::int32_t delta) {
    UIA::WheelEventData w;
    w.x = p.x;
    w.y = p.y;
    w.delta = delta;
    return form.HandleEvent(UIA::Event::MouseWheel, &w);
}

// Tick(form, 3) sends three separate events of interval 40, not one of 120; zero or a negative
// count sends none.
inline void Tick(MGL::Form& form, int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
        UIA::TimerEventData t;
        t.interval = 40;
        (void)form.HandleEvent(UIA::Event::Timer, &t);
    }
}

} // namespace MV::TAV::TEST
