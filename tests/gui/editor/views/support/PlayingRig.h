#pragma once
// The rig of the view tests that need sound: a whole instance from the catalogue, its audio rendered block by block
// on the test's thread, and the module's resources for the views opened on its components.

#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gui/controls/meters/LevelMeter.h"
#include "gui/editor/app/ClassRegistration.h"
#include "host/catalogue/Catalogue.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace MV::TAV::TEST {

// The level a meter of the view shows, -1 without one.
inline float MeterLevel(COMP::ComponentUI& view, std::int32_t id) {
    auto* meter = dynamic_cast<GUI::LevelMeter*>(view.GetControl(id));
    EXPECT_NE(meter, nullptr);
    return meter != nullptr ? meter->GetLevel() : -1.0f;
}

// Whether a switch of the view is on.
inline bool SwitchOn(COMP::ComponentUI& view, std::int32_t id) {
    auto* sw = dynamic_cast<MGL::SwitchControl*>(view.GetControl(id));
    return sw != nullptr && sw->GetValue() != 0;
}

struct PlayingRig : ::testing::Test {
    static constexpr double kRate = 48000.0;

    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        GUI::RegisterCustomControls(); // meters of the editor's own classes
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        auto model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        rack = model.get();
        instrument->SetRackModel(std::move(model));
        ASSERT_TRUE(instrument->Initialize(nullptr, {1, 2}));
        instrument->SetSampleRate(kRate);
    }
    void TearDown() override {
        instrument.reset(); // the rack and the views it owns go before the resources they drew with
        resources.Release();
        MGL::ExitMGL();
        HOST::StopLibraries();
    }
    COMP::ComponentUI& OpenMidView(COMP::Component& c) {
        return OpenView(resources, c.GetMidView(), c.GetMidFormNumber());
    }
    void Start() {
        instrument->RebuildChain();
        ASSERT_TRUE(instrument->WaitUntilSettled(5000));
        instrument->Activate();
    }
    // A 220 Hz sine of the amplitude on the input, in blocks of 128 frames; the loudest output sample.
    float Play(float amplitude, double seconds) {
        constexpr int kBlock = 128;
        std::vector<float> in(kBlock), left(kBlock), right(kBlock);
        DSP::TransportInfo transport;
        float loudest = 0.0f;
        for (int done = 0; done < static_cast<int>(seconds * kRate); done += kBlock) {
            for (int n = 0; n < kBlock; ++n)
                in[static_cast<std::size_t>(n)] =
                    amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * (done + n) / kRate));
            const float* ins[1] = {in.data()};
            float* outs[2] = {left.data(), right.data()};
            instrument->Render(ins, outs, kBlock, {}, transport);
            for (std::size_t n = 0; n < left.size(); ++n)
                loudest = std::max({loudest, std::fabs(left[n]), std::fabs(right[n])});
        }
        return loudest;
    }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    std::unique_ptr<AUDIO::TolvarAudioClassTV> instrument = std::make_unique<AUDIO::TolvarAudioClassTV>();
    AUDIO::DatabaseRackModel* rack = nullptr;
};

} // namespace MV::TAV::TEST
