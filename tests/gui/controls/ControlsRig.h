#pragma once
// An instance whose rack holds the tuner and the three curve equalisers, the way the catalogue registers them, with
// its undo history; and a way to play a tone into the tuner as the audio thread would.

#include "components/effects/eq/Equalizers.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/modulators/stages/Stages.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "rack/database/BlockingUndoSubscriber.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/components/modulators/support/HiddenTools.h"
#include "tests/support/FamiliesRegistry.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace MV::TAV::GUI::TEST {

using ControlsRegistry =
    MV::TEST::FamiliesRegistry<COMP::RegisterEqualizers, COMP::RegisterStages, COMP::RegisterHiddenTools>;

struct ControlsRig {
    static constexpr float kRate = 48000.0f;
    static constexpr int kBlock = DB::Database::kBlockSize;

    ControlsRig() {
        (void)GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber);
        database.Setup(std::make_unique<ControlsRegistry>());
        database.SetSampleRate(kRate);
        Rack().AddFixedComponents();
        Prepare();
    }
    ~ControlsRig() {
        database.Teardown();
        GP::ExitXmlLibrary();
    }
    ControlsRig(const ControlsRig&) = delete;
    ControlsRig& operator=(const ControlsRig&) = delete;

    DB::Rack& Rack() { return *database.GetRack(); }
    PM::UndoBuffer& Undo() { return *database.GetUndoBuffer(); }
    COMP::Component* Insert(int typeId) {
        COMP::Component* c = Rack().InsertNewComponent(typeId, {}, false);
        Prepare();
        return c;
    }
    void Prepare() {
        for (COMP::Component* c = Rack().GetFirst(); c != nullptr; c = c->next)
            if (c->GetAudio() != nullptr) c->GetAudio()->SetupData(kRate, kBlock);
    }
    static COMP::ParameterBase& Parameter(COMP::Component& c, std::u16string_view longName) {
        return *c.GetAudio()->FindParameterByName(longName);
    }

    // A plucked string at -12 dBFS: a fundamental and decaying harmonics, one control step after another, through
    // the unit's own control and process steps.
    void Play(COMP::Component& c, double hz, double seconds) {
        COMP::ComponentAudioBase& unit = *c.GetAudio();
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        std::vector<float> left(kBlock), right(kBlock);
        std::vector<float> clickStore[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
        COMP::AudioBufferSet click;
        click.buffers = {clickStore[0].data(), clickStore[1].data()};
        const COMP::AudioThread::Scope audioThread;
        for (int b = 0; b < blocks; ++b) {
            for (int n = 0; n < kBlock; ++n) {
                const double t = static_cast<double>(frame + n) / kRate;
                double s = 0.0;
                for (int h = 1; h <= 6; ++h)
                    s += std::sin(2.0 * std::numbers::pi * hz * h * t) / (h * h);
                left[static_cast<std::size_t>(n)] = right[static_cast<std::size_t>(n)] =
                    static_cast<float>(0.25 * s / 1.5);
            }
            frame += kBlock;
            float* io[2] = {left.data(), right.data()};
            unit.RunControl();
            unit.RunProcess(io, 2, kBlock, click);
        }
    }

    DB::Database database;
    long frame = 0;
};

// Performs edits the way a view's owner of a control does.
struct UndoOwner final : DB::BlockingUndoSubscriber {
    explicit UndoOwner(DB::Database& db)
        : database(db) {}
    DB::Database* GetSubscriberDatabase() const override { return &database; }
    DB::Database& database;
};

} // namespace MV::TAV::GUI::TEST
