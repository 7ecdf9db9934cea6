#pragma once
// What the rack and the engine do to a component, in the order they do it, for the tests: an instance with its
// registry, configuration and insertion, and a chain that a thread of its own runs block by block.

#include "components/effects/distortion/Distortions.h"
#include "components/effects/dynamics/Dynamics.h"
#include "components/effects/eq/Equalizers.h"
#include "components/effects/modulation/Modulation.h"
#include "components/effects/reverbs/ReverbsAndDelays.h"
#include "components/framework/Component.h"
#include "rack/registry/ComponentsDatabase.h"
#include "tests/support/FamiliesRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace MV::TAV::COMP::Test {

using TestRegistry = MV::TEST::FamiliesRegistry<RegisterDistortions, RegisterModulationEffects, RegisterEqualizers,
                                                RegisterDynamics, RegisterReverbsAndDelays>;

struct Instance {
    Instance() { database.Setup(std::make_unique<TestRegistry>()); }
    ~Instance() { database.Teardown(); }
    DB::ComponentsDatabase& Registry() { return *database.GetComponentsDatabase(); }

    // Created by type id and configured as the rack configures it, then inserted.
    std::unique_ptr<Component> Make(int typeId) {
        std::unique_ptr<Component> c = Registry().CreateComponent(typeId);
        if (c) Configure(*c);
        return c;
    }
    void Configure(Component& c) {
        if (c.GetDatabase() == nullptr) c.SetDatabase(&database);
        c.AttachAudio(c.NewAudio());
        (void)c.ActivateAudio();
        c.GetAudio()->CreateParameters();
        c.GetAudio()->OnParametersCreated();
        c.OnBeforeInsert();
        c.OnInserted();
    }
    DB::Database database;
};

// One unit in a running chain: the audio thread runs control then process on a stereo pair, as the engine does.
class ChainRunner {
public:
    static constexpr int kFrames = 128;
    static constexpr std::chrono::seconds kBlockWait{30};

    explicit ChainRunner(ComponentAudioBase& u)
        : unit(u)
        , left(kFrames)
        , right(kFrames) {
        for (auto& s : scratchStore)
            s.assign(kFrames, 0.0f);
        for (auto& s : scratchStore)
            scratch.buffers.push_back(s.data());
    }
    ~ChainRunner() { Stop(); }

    void Start() {
        unit.OnChainAttached();
        running = true;
        thread = std::thread([this] {
            AudioThread::Scope scope;
            float phase = 0.0f;
            while (running.load(std::memory_order_relaxed)) {
                for (int n = 0; n < kFrames; ++n) {
                    phase += 0.0625f;
                    left[n] = right[n] = 0.3f * (phase - static_cast<float>(static_cast<int>(phase)) - 0.5f);
                }
                float* io[2] = {left.data(), right.data()};
                unit.RunControl();
                unit.RunProcess(io, 2, kFrames, scratch);
                blocks.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    // Stops the audio thread and lets the unit go, as the engine does when a chain without it is installed.
    void Stop() {
        if (!thread.joinable()) return;
        running = false;
        thread.join();
        unit.ReleaseFromChain();
    }
    // Until the audio thread has run `n` more blocks; a thread that stops running them fails the test after
    // kBlockWait instead of hanging it.
    void WaitBlocks(long n) {
        const long target = blocks.load() + n;
        const auto deadline = std::chrono::steady_clock::now() + kBlockWait;
        while (blocks.load() < target) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the chain ran " << target - blocks.load() << " blocks short of " << n;
                return;
            }
            std::this_thread::yield();
        }
    }
    [[nodiscard]] long Blocks() const { return blocks.load(); }

private:
    ComponentAudioBase& unit;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> scratchStore[4];
    AudioBufferSet scratch;
    std::atomic<bool> running{false};
    std::atomic<long> blocks{0};
    std::thread thread;
};

} // namespace MV::TAV::COMP::Test
