#pragma once
// A DSP object that watches how it is driven: which thread calls its setters, and whether a setter ever runs while
// it processes. Its component has one parameter of each kind and a display value.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"

#include <atomic>
#include <thread>

namespace MV::TAV::COMP::Test {

class ProbeEffect final : public DSP::PlainEffect {
public:
    void setLevel(float v) {
        Check();
        level = v;
        levelWrites.fetch_add(1, std::memory_order_relaxed);
    }
    void setMode(bool on) {
        Check();
        mode = on;
    }
    void setStep(int s) {
        Check();
        step = s;
    }
    float meter() const { return level * 2.0f; }

    int Process(const float* const*, float* const*, int) {
        inProcess.store(true, std::memory_order_relaxed);
        processThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
        // A setter that overlapped this block would find the flag set.
        for (int spin = 0; spin < 200; ++spin)
            spinSink.fetch_add(1, std::memory_order_relaxed);
        inProcess.store(false, std::memory_order_relaxed);
        return 0;
    }
    void ProcessControl() {}

    float level = 0.5f;
    bool mode = false;
    int step = 0;
    std::atomic<int> levelWrites{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> foreignWrites{0};
    // Set while a chain runs the object.
    std::atomic<bool> chainRuns{false};
    std::atomic<std::thread::id> processThread{};

private:
    void Check() {
        if (inProcess.load(std::memory_order_relaxed)) overlaps.fetch_add(1, std::memory_order_relaxed);
        if (chainRuns.load(std::memory_order_relaxed) &&
            processThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
            foreignWrites.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<bool> inProcess{false};
    std::atomic<int> spinSink{0};
};

inline constexpr ParameterRow<ProbeEffect> kProbeParameters[] = {
    knob(u"Level", u"Lv", &ProbeEffect::setLevel),
    toggle(u"Mode", u"Md", &ProbeEffect::setMode),
    selector(u"Step", u"St", &ProbeEffect::setStep, -12, 12),
    lamp(u"Meter", u"Mt", &ProbeEffect::meter),
};

class ProbeAU final : public EffectAudio<ProbeEffect, kProbeParameters> {};

inline constexpr ComponentTypeRow kProbeType{.typeId = 990000, .displayName = u"Probe", .category = u"Tools"};

class ProbeComponent final : public TypedComponent<kProbeType, ProbeAU> {
public:
    ProbeEffect& Effect() { return static_cast<ProbeAU*>(GetAudio())->GetData(); }
};

} // namespace MV::TAV::COMP::Test
