#pragma once
// The wake of the thread that renders the convolution cabinets' impulses.

namespace MV::DSP {

// Wakes the rack's background worker, which then calls RenderAndLoadImpulse on every convolution cabinet. Called on
// any thread, the audio thread included: it never blocks, allocates or locks.
class ImpulseWorker {
public:
    virtual void WakeImpulseWorker() = 0;

protected:
    ~ImpulseWorker() = default;
};

} // namespace MV::DSP
