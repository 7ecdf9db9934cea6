#pragma once
// The rig of the component-view tests: the libraries and every control family the views place by class name, the
// module's resources, and a whole instance from the catalogue whose components the views are opened for.

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/bound/BoundControls.h"
#include "gui/controls/envelope/EnvelopeControls.h"
#include "gui/controls/eq/EqControls.h"
#include "gui/controls/hints/HintControls.h"
#include "gui/controls/meters/MeterControls.h"
#include "gui/controls/rack/RackControls.h"
#include "gui/controls/tuner/TunerControls.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "rack/model/Rack.h"
#include "resources/Resources.h"
#include "uia/events/Events.h"

#include <gtest/gtest.h>

#include <memory>

namespace MV::TAV::TEST {

// A view as the rack opens it, with the given resources: its form loaded, sized and shown, its controls bound.
inline COMP::ComponentUI& OpenView(MGL::ResourceManager& resources, COMP::ComponentUI* view, int form) {
    EXPECT_NE(view, nullptr);
    view->SetResourceManager(&resources);
    EXPECT_TRUE(view->LoadFromResource(form));
    view->SetViewSize(view->GetDefaultSize());
    view->SetShown(true);
    return *view;
}
// The component's view of one size and the form it shows; null when the component has no view of that size.
inline COMP::ComponentUI* ViewOf(COMP::Component& component, COMP::ViewMode mode, int& form) {
    switch (mode) {
    case COMP::ViewMode::Small:
        form = component.GetSmallFormNumber();
        return component.GetSmallView();
    case COMP::ViewMode::Mid:
        form = component.GetMidFormNumber();
        return component.GetMidView();
    default:
        form = component.GetBigFormNumber();
        return component.GetBigView();
    }
}
// One tick of the GUI timer.
inline void TimerTick(COMP::ComponentUI& view) {
    UIA::TimerEventData t{};
    (void)view.HandleEvent(UIA::Event::Timer, &t);
}
// A left click, press and release, on the middle of the view's control.
inline void ClickControl(COMP::ComponentUI& view, std::int32_t id) {
    ASSERT_NE(view.GetControl(id), nullptr) << id;
    const GP::Rect b = view.GetControl(id)->GetBounds();
    UIA::MouseButtonEventData m{};
    m.x = (b.left + b.right) / 2;
    m.y = (b.top + b.bottom) / 2;
    m.button = UIA::MouseButtonBit::Left;
    m.action = UIA::ButtonAction::Pressed;
    (void)view.HandleEvent(UIA::Event::MouseButton, &m);
    m.action = UIA::ButtonAction::Released;
    (void)view.HandleEvent(UIA::Event::MouseButton, &m);
}

struct ViewsRig : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        GUI::RegisterHintControls();
        GUI::RegisterBoundControls();
        GUI::RegisterMeterControls();
        GUI::RegisterEnvelopeControls();
        GUI::RegisterRackControlClasses();
        GUI::RegisterTunerControls();
        GUI::RegisterEqControls();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
    }
    void TearDown() override {
        model.reset();
        resources.Release();
        MGL::ExitMGL();
        HOST::StopLibraries();
    }
    // The rack's own component of a fixed type, else a new one.
    COMP::Component* ComponentOf(int typeId) {
        DB::Rack& rack = model->GetRack();
        if (COMP::Component* c = rack.GetComponentOfType(typeId)) return c;
        return rack.InsertNewComponent(typeId, u"", false);
    }

    // The view as the rack opens it, its form loaded and its controls bound.
    COMP::ComponentUI& Open(COMP::ComponentUI* view, int form) { return OpenView(resources, view, form); }
    // Every view of every registered type, opened: visit(descriptor, form number, view).
    template <class Visit>
    void ForEachOpenView(Visit visit) {
        for (const COMP::ComponentDescriptor* d : model->GetRegistry().GetDescriptorList()) {
            COMP::Component* component = ComponentOf(d->typeId);
            if (component == nullptr) continue;
            for (const COMP::ViewMode mode : {COMP::ViewMode::Small, COMP::ViewMode::Mid, COMP::ViewMode::Big}) {
                int form = 0;
                COMP::ComponentUI* view = ViewOf(*component, mode, form);
                if (view != nullptr) visit(*d, form, Open(view, form));
            }
        }
    }
    static void TimerTick(COMP::ComponentUI& view) { TEST::TimerTick(view); }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    std::unique_ptr<AUDIO::DatabaseRackModel> model;
};

} // namespace MV::TAV::TEST
