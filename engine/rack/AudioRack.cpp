#include "engine/rack/AudioRack.h"

#include "engine/rack/SignalBounds.h"

#include "gp/threads/SyncEvent.h"
#include "gp/threads/Timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace MV::TAV::AUDIO {

namespace {

// The background thread's poll while a chain waits for its swap: how long a swapped-out chain waits at most before
// it is released.
constexpr int kPollMilliseconds = 5;
// Without a Process for this long (as the thread that asks sees it) the audio thread is taken to be idle, and a chain
// is installed without it.
constexpr int kIdleMilliseconds = 50;
} // namespace

class Rack::SuspendResumeThread final : public GP::Thread {
public:
    explicit SuspendResumeThread(Rack& r)
        : rack(r) {
        if (!wake.Create()) throw std::runtime_error("no event for the suspend/resume thread");
    }

    void Run() override {
        for (;;) {
            // A wake from here on ends the wait below; what its caller left before it (the stop too) is seen from
            // here on.
            (void)rack.wakeWord.exchange(0, std::memory_order_acq_rel);
            if (stopping.load(std::memory_order_acquire)) break;
            // More background work goes on at once; otherwise the thread sleeps until woken, or the poll is due.
            if (rack.BackgroundRound()) continue;
            if (!rack.MustPoll())
                rack.wakeWord.wait(0, std::memory_order_acquire);
            else if (rack.wakeWord.load(std::memory_order_acquire) == 0)
                (void)wake.WaitTimeout(kPollMilliseconds);
        }
    }
    // Ends either wait.
    void Wake() {
        rack.WakeImpulseWorker();
        wake.Set();
    }
    void Stop() {
        stopping.store(true, std::memory_order_release);
        Wake();
        handle().Join();
    }

private:
    Rack& rack;
    GP::SyncEvent wake;
    std::atomic<bool> stopping{false};
};

Rack::Rack(int frames)
    : maxFrames(std::max(frames, 1)) {
    if (!lock.Create() || !nextLock.Create() || !countSeenLock.Create())
        throw std::runtime_error("no lock for the audio rack");
    // Each channel starts on a cache line of its own and spans whole lines, so that no eight-frame access of the
    // units straddles two lines.
    const std::size_t stride = (static_cast<std::size_t>(maxFrames) + kLineFloats - 1) / kLineFloats * kLineFloats;
    workStorage.assign(kChannels * stride + kLineFloats, 0.0f);
    const auto address = reinterpret_cast<std::uintptr_t>(workStorage.data());
    const std::size_t skip = (kLineBytes - address % kLineBytes) % kLineBytes / sizeof(float);
    for (int c = 0; c < kChannels; ++c)
        work[c] = workStorage.data() + skip + static_cast<std::size_t>(c) * stride;
    clickBlock.Allocate(kChannels, maxFrames);
    SetSampleRate(sampleRate);
    thread = std::make_unique<SuspendResumeThread>(*this);
    if (!thread->Start("SuspendResumeThread")) throw std::runtime_error("the suspend/resume thread did not start");
}

Rack::~Rack() {
    thread->Stop();
    thread.reset();
    timeInfo.RemoveAllListeners();
    // Every unit gives up the wake before the rack goes; no Process runs any more, so none calls it meanwhile.
    Retire(retired.exchange(nullptr));
    for (ProcessingChain* c : {pending.exchange(nullptr), current.exchange(nullptr)}) {
        if (c == nullptr) continue;
        c->ForEachUnit([](ChainUnit& u) {
            u.SetBackgroundWake(nullptr);
            u.ReleaseFromChain();
        });
        DeleteChain(c);
    }
}

void Rack::DeleteChain(ProcessingChain* chain) {
    delete chain;
}

void Rack::SetSampleRate(float rate) {
    GP::RealtimeLockHold hold(lock);
    sampleRate = rate > 0.0f ? rate : kDefaultSampleRate;
    fadeStep = 1.0f / std::max(1.0f, sampleRate * kFadeSeconds);
    controlCountdown = 0;
}

void Rack::SetRendering(bool on) {
    if (on) {
        GP::MutexLock hold(countSeenLock);
        countSeen = processCount.load(std::memory_order_acquire);
        countMovedAt = GP::ReadPerformanceCounter();
    }
    rendering.store(on, std::memory_order_release);
    thread->Wake();
}

void Rack::InstallChain(std::unique_ptr<ProcessingChain> chain) {
    if (!chain) chain = std::make_unique<ProcessingChain>();
    chain->Seal();
    {
        GP::MutexLock hold(nextLock);
        next = std::move(chain);
        nextGeneration = requested.fetch_add(1, std::memory_order_acq_rel) + 1;
    }
    thread->Wake();
}

void Rack::Wake() {
    thread->Wake();
}

bool Rack::WaitUntilSettled(int milliseconds) {
    const std::uint64_t wanted = requested.load(std::memory_order_acquire);
    const std::int64_t start = GP::ReadPerformanceCounter();
    // Background work asked for after the last round (a cabinet's impulse) counts as unsettled too. Only this thread
    // installs chains, so the running one is not deleted while it is looked at.
    auto workWaits = [this] {
        bool waits = false;
        if (const ProcessingChain* running = current.load(std::memory_order_acquire))
            running->ForEachUnit([&waits](const ChainUnit& u) { waits = waits || u.HasBackgroundWork(); });
        return waits;
    };
    while (settled.load(std::memory_order_acquire) < wanted || workWaits()) {
        if (GP::CounterTicksToMilliseconds(start, GP::ReadPerformanceCounter()) >= milliseconds) return false;
        thread->Wake();
        GP::SleepMilliseconds(1);
    }
    return true;
}

void Rack::BeginQuiet() {
    quietRequests.fetch_add(1);
    const std::int64_t start = GP::ReadPerformanceCounter();
    // The audio thread clears `quiet` before it looks at the requests (Process), so a word left from an earlier
    // request is seen only while the output still is silent.
    while (IsRendering() && !quiet.load()) {
        if (GP::CounterTicksToMilliseconds(start, GP::ReadPerformanceCounter()) >= kQuietWaitMilliseconds) return;
        GP::SleepMilliseconds(1);
    }
}

void Rack::EndQuiet() {
    if (quietRequests.fetch_sub(1) <= 0) quietRequests.fetch_add(1); // an EndQuiet without its BeginQuiet
}

void Rack::Retire(ProcessingChain* old) {
    if (old == nullptr) return;
    const ProcessingChain* running = current.load(std::memory_order_acquire);
    old->ForEachUnit([this, running](ChainUnit& u) {
        if (running != nullptr && running->Contains(&u)) return;
        timeInfo.RemoveListener(u.GetTimeInfoListener());
        // The audio thread runs the unit no more, and until it is released its writes are kept as pending: nobody
        // asks it for background work while the wake is taken away.
        u.SetBackgroundWake(nullptr);
        u.ReleaseFromChain();
    });
    DeleteChain(old);
}

bool Rack::BackgroundRound() {
    // Nothing renders: the published chain takes over at once.
    if (pending.load(std::memory_order_acquire) != nullptr && !IsRendering()) {
        GP::RealtimeLockHold hold(lock);
        if (!IsRendering()) SwapInPending();
    }
    // The swap is done once the pending slot is empty again; the chain it replaced is released here.
    if (awaitingSwap && pending.load(std::memory_order_acquire) == nullptr) {
        Retire(retired.exchange(nullptr, std::memory_order_acq_rel));
        currentGeneration = pendingGeneration;
        awaitingSwap = false;
    }
    if (awaitingSwap) return false;

    std::unique_ptr<ProcessingChain> chain;
    std::uint64_t generation = 0;
    {
        GP::MutexLock hold(nextLock);
        chain = std::move(next);
        generation = nextGeneration;
    }
    if (chain) {
        // Only units the running chain does not hold yet are handed over; the others are the audio thread's already.
        const ProcessingChain* running = current.load(std::memory_order_acquire);
        // A unit hears the host's time from the moment the audio thread owns it: the latest comes from the audio
        // thread before the unit's first frame, so that no other thread touches it meanwhile.
        chain->ForEachUnit([this, running](ChainUnit& u) {
            if (running != nullptr && running->Contains(&u)) return;
            u.SetBackgroundWake(this);
            u.OnChainAttached();
            timeInfo.AddListenerForNextDispatch(u.GetTimeInfoListener());
        });
        pendingGeneration = generation;
        awaitingSwap = true;
        pending.store(chain.release(), std::memory_order_release);
        return true; // round again at once: without rendering it is swapped in now
    }

    bool more = false;
    if (const ProcessingChain* running = current.load(std::memory_order_acquire))
        running->ForEachUnit([&more](ChainUnit& u) { more = u.RunBackgroundWork() || more; });
    if (!more) {
        GP::MutexLock hold(nextLock);
        if (!next) settled.store(currentGeneration, std::memory_order_release);
    }
    return more;
}

bool Rack::MustPoll() const {
    if (awaitingSwap || pending.load(std::memory_order_acquire) != nullptr) return true;
    // A cabinet whose render found the last crossfade unfinished keeps its request; it wakes the rack when the
    // crossfade ends, but a host that stops calling never ends it.
    bool waits = false;
    if (const ProcessingChain* running = current.load(std::memory_order_acquire))
        running->ForEachUnit([&waits](const ChainUnit& u) { waits = waits || u.HasBackgroundWork(); });
    return waits;
}

void Rack::WakeImpulseWorker() {
    // Only the first wake after a round reaches the kernel.
    if (wakeWord.exchange(1, std::memory_order_seq_cst) == 0) wakeWord.notify_all();
}

bool Rack::IsRendering() const {
    if (!rendering.load(std::memory_order_acquire)) return false;
    GP::MutexLock hold(countSeenLock);
    const std::uint64_t count = processCount.load(std::memory_order_acquire);
    const std::int64_t now = GP::ReadPerformanceCounter();
    if (count != countSeen) {
        countSeen = count;
        countMovedAt = now;
        return true;
    }
    return GP::CounterTicksToMilliseconds(countMovedAt, now) < kIdleMilliseconds;
}

void Rack::SwapInPending() {
    // The pending slot empties last: the background thread reads it as the sign that the swap is complete.
    ProcessingChain* incoming = pending.load(std::memory_order_acquire);
    if (incoming == nullptr) return;
    ProcessingChain* old = current.exchange(incoming, std::memory_order_acq_rel);
    quietUntil.store(0, std::memory_order_relaxed); // the chain an edit waited for is here
    retired.store(old, std::memory_order_release);
    pending.store(nullptr, std::memory_order_release);
    bypassApplied = false;
    ApplyBypass(incoming);
}

void Rack::BeginHostBlock(const DSP::TransportInfo& transport) {
    hostTransport = transport;
    hostTransportOwed = true;
}

void Rack::PublishTransport(ProcessingChain* chain) {
    const TransportClock* clock = chain != nullptr ? chain->Clock() : nullptr;
    TransportClock::Reading reading;
    if (clock != nullptr && clock->ReadClock(hostTransport, reading)) {
        // A record that no unit but the clock itself would hear is not made: the dispatcher keeps its values.
        if (!timeInfo.KeepUnheard(chain->ClockListener(), reading.playing, reading.tempo, reading.position) &&
            clock->FillClockTransport(hostTransport, clockTransport))
            timeInfo.Dispatch(&clockTransport);
        hostTransportOwed = true; // the host's record rules again from the first sub-block the clock leaves to it
        return;
    }
    if (!hostTransportOwed) return;
    timeInfo.Dispatch(&hostTransport);
    hostTransportOwed = false;
}

void Rack::ApplyBypass(ProcessingChain* chain) {
    const bool wanted = bypassWanted.load(std::memory_order_relaxed);
    if (chain == nullptr || wanted == bypassApplied) return;
    bypassApplied = wanted;
    chain->ForEachUnit([wanted](ChainUnit& u) { wanted ? u.EnterBypass() : u.LeaveBypass(); });
}

void Rack::SetBypassed(bool on) {
    bypassWanted.store(on, std::memory_order_relaxed);
    GP::RealtimeTryLock hold(lock);
    if (hold.owns()) ApplyBypass(current.load(std::memory_order_relaxed));
}

void Rack::HandleControllerEvent(const EventVariant& event, bool mayWait) {
    auto deliver = [&] {
        if (ProcessingChain* chain = current.load(std::memory_order_acquire))
            for (ChainUnit* u : chain->ControllerUnits())
                u->OnControllerEvent(event);
    };
    if (mayWait) {
        GP::RealtimeLockHold hold(lock);
        deliver();
        return;
    }
    GP::RealtimeTryLock hold(lock);
    if (hold.owns()) deliver();
}

void Rack::Process(const float* const* inputs, int inputChannels, float* const* outputs, int outputChannels, int offset,
                   int frames, std::int64_t position, float outputCeiling) {
    frames = std::clamp(frames, 0, maxFrames);
    outputChannels = std::clamp(outputChannels, 0, kChannels);
    GP::RealtimeTryLock hold(lock);
    if (!hold.owns()) {
        for (int c = 0; c < outputChannels; ++c)
            std::memset(outputs[c] + offset, 0, static_cast<std::size_t>(frames) * sizeof(float));
        busyBlocks.fetch_add(1, std::memory_order_relaxed);
        clearedLastBlock = true;
        return;
    }
    if (clearedLastBlock) {
        // The output was cut (an edit that did not wait for its fade): it starts again from silence.
        clearedLastBlock = false;
        fadeGain = 0.0f;
        if (fade == Fade::None) {
            fade = Fade::In;
            fadesBegun.fetch_add(1, std::memory_order_relaxed);
        }
    }
    samplePosition.store(position, std::memory_order_relaxed);
    processCount.store(processCount.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    // The clock costs as much as a unit: it is read only while an edit's quiet lingers.
    std::int64_t now = 0;
    bool clocked = false;
    auto quietWanted = [&] {
        if (quietRequests.load() > 0) return true;
        std::int64_t until = quietUntil.load(std::memory_order_relaxed);
        if (until == 0) return false;
        if (!clocked) {
            now = GP::ReadPerformanceCounter();
            clocked = true;
        }
        if (now < until) return true;
        // Over: forgotten, unless an edit has set a new one meanwhile.
        quietUntil.compare_exchange_strong(until, 0, std::memory_order_relaxed);
        return false;
    };

    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    const DSP::VectorUnit unit = DSP::ActiveVectorUnit();
    const float* inLeft = inputChannels > 0 ? inputs[0] : nullptr;
    const float* inRight = inputChannels > 1 ? inputs[1] : inLeft;
    if (inLeft != nullptr && inRight == inLeft) {
        TakeInputTwice(work[0], work[1], inLeft + offset, frames, unit); // a mono source is bounded once for both
    } else if (inLeft != nullptr && inRight != nullptr) {
        TakeInputPair(work[0], work[1], inLeft + offset, inRight + offset, frames, unit);
    } else {
        for (int c = 0; c < kChannels; ++c) {
            const float* in = c == 0 ? inLeft : inRight;
            if (in == nullptr)
                std::memset(work[c], 0, bytes);
            else
                TakeInput(work[c], in + offset, frames, unit);
        }
    }

    ProcessingChain* chain = current.load(std::memory_order_relaxed);
    if (resetWanted.load(std::memory_order_acquire) && resetWanted.exchange(false, std::memory_order_acq_rel)) {
        if (chain != nullptr) chain->ForEachUnit([](ChainUnit& u) { u.Reset(); });
        controlCountdown = 0;
        clearedLastBlock = false;
        if (fade != Fade::Out) {
            fade = Fade::None;
            fadeGain = 1.0f;
        }
    }
    if (bypassWanted.load(std::memory_order_relaxed) != bypassApplied) ApplyBypass(chain);
    PublishTransport(chain);
    int done = 0;
    while (done < frames) {
        // A new chain waits, or an edit asks for quiet: fade out, at once when nothing is heard of the old chain.
        if (fade != Fade::Out && (pending.load(std::memory_order_acquire) != nullptr || quietWanted())) {
            fade = Fade::Out;
            fadesBegun.fetch_add(1, std::memory_order_relaxed);
            if (chain == nullptr) fadeGain = 0.0f;
        }
        if (fade == Fade::Out && fadeGain <= 0.0f) {
            SwapInPending();
            chain = current.load(std::memory_order_relaxed);
            timeInfo.DispatchToJoiners(); // its new units hear the host's time before their first frame
            // Cleared before the requests are read, set again while one is open (see BeginQuiet).
            quiet.store(false);
            if (quietWanted()) {
                quiet.store(true);
            } else {
                fade = Fade::In;
                fadeGain = 0.0f;
                fadesBegun.fetch_add(1, std::memory_order_relaxed);
            }
        }
        if (controlCountdown == 0) {
            if (chain != nullptr) chain->ForEachUnit([](ChainUnit& u) { u.RunControl(); });
            controlCountdown = kControlStep;
        }
        const int n = std::min(frames - done, controlCountdown);
        RunSegment(chain, done, n);
        if (fade != Fade::None) ApplyFade(done, n);
        controlCountdown -= n;
        done += n;
    }

    const int first = outputChannels == 1 ? 1 : 0;
    if (outputChannels == kChannels && outputCeiling > 0.0f) {
        BoundPair(outputs[0] + offset, outputs[1] + offset, work[0], work[1], frames, outputCeiling, unit);
        return;
    }
    for (int c = 0; c < outputChannels; ++c) {
        if (outputCeiling > 0.0f)
            BoundSamples(outputs[c] + offset, work[first + c], frames, outputCeiling, unit);
        else
            std::memcpy(outputs[c] + offset, work[first + c], bytes);
    }
}

void Rack::RunSegment(ProcessingChain* chain, int offset, int frames) {
    // Only what a unit added is cleared: a block nobody clicked into stays as it is.
    if (clickEnd > 0) {
        clickBlock.ClearRange(0, clickEnd);
        clickEnd = 0;
    }
    segmentEnd = offset + frames;
    if (chain == nullptr) return;
    segmentClick[0] = clickBlock.Channel(0) + offset;
    segmentClick[1] = clickBlock.Channel(1) + offset;
    float* io[kChannels] = {work[0] + offset, work[1] + offset};
    for (const ProcessingChain::ProcessStep& step : chain->ProcessSteps())
        if (!step.Resting()) step.unit->RunProcess(io, kChannels, frames);
}

void Rack::ApplyFade(int offset, int frames) {
    if (fade == Fade::None) return;
    float* left = work[0] + offset;
    float* right = work[1] + offset;
    const float step = fade == Fade::In ? fadeStep : -fadeStep;
    float g = fadeGain;
    for (int n = 0; n < frames; ++n) {
        g = std::clamp(g + step, 0.0f, 1.0f);
        left[n] *= g;
        right[n] *= g;
    }
    fadeGain = g;
    if (fade == Fade::In && g >= 1.0f) fade = Fade::None;
}

} // namespace MV::TAV::AUDIO
