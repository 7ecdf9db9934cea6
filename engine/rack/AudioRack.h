#pragma once
// The audio rack of one instance: it runs the compiled chain over each sub-block the audio class gives it, at the
// rack's rate, on a stereo pair of its own buffers. It fades 10 ms out before a new chain takes over and 10 ms in
// after; the chain is swapped at the end of the fade-out by the audio thread itself. Control callbacks run every
// 128 frames counted across blocks, so the sound does not depend on how the host cuts its blocks.
//
// Threads. The audio thread calls BeginHostBlock, Process, HandleControllerEvent and SetBypassed; it takes the
// rack's lock by try-lock only (a busy lock clears the output) and never allocates or waits. The editing thread
// calls InstallChain, Lock and Unlock, and the rate and rendering setters. The suspend/resume thread publishes the
// installed chain, releases the units of the chain it replaced, deletes that chain and runs the units' background
// work (cabinets rendering their impulses). It polls every few milliseconds only while a chain waits for its swap,
// so the audio thread never has to signal that; otherwise it sleeps until woken: by the editing thread's calls, or
// by a unit whose background work arose (the rack's DSP::ImpulseWorker, which the audio thread may call too, and
// which the units hold from the moment they are handed over until just before they are released). It also
// registers the units that follow the host's time with the rack's dispatcher as it hands them to the audio thread,
// and removes them before it releases them.

#include "dsp/base/AudioBlock.h"
#include "dsp/cabinets/ImpulseWorker.h"
#include "dsp/time/TimeInfoDispatcher.h"
#include "engine/rack/ProcessingChain.h"
#include "gp/threads/Mutex.h"
#include "gp/threads/RealtimeLock.h"
#include "gp/threads/Thread.h"
#include "gp/threads/Timing.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace MV::TAV::AUDIO {

class Rack final : private DSP::ImpulseWorker {
public:
    static constexpr int kControlStep = 128; // frames at the rack's rate
    static constexpr float kFadeSeconds = 0.01f;
    // The rate until the host gives one, and in place of a rate that is not positive.
    static constexpr float kDefaultSampleRate = 44100.0f;
    static constexpr int kChannels = 2;

    // maxFrames: the longest sub-block Process will be given.
    explicit Rack(int maxFrames);
    Rack(const Rack&) = delete;
    Rack& operator=(const Rack&) = delete;
    // Stops the thread and releases every chain; no Process may run any more.
    ~Rack();

    // Editing thread. The rate the chain runs at; resets the fade and the control step.
    void SetSampleRate(float rate);
    [[nodiscard]] float GetSampleRate() const { return sampleRate; }
    // While off, nothing renders: a new chain is installed at once, without a fade.
    void SetRendering(bool on);
    // The chain takes over after a fade-out; its units are attached before the audio thread can see them. A chain
    // installed while another still waits replaces that one.
    void InstallChain(std::unique_ptr<ProcessingChain> chain);
    // Waits until the last installed chain runs, the one before it is released and the background work of the
    // running chain is done; false after the time-out.
    [[nodiscard]] bool WaitUntilSettled(int milliseconds);
    // Any thread: the suspend/resume thread takes its next round at once.
    void Wake();
    // For an edit the audio thread must not see half done. The output fades out before the lock is taken and back in
    // after it is given back, so that the audio thread's clearing of its output while the edit runs is not heard.
    void Lock() {
        BeginQuiet();
        lock.Lock();
    }
    // The edit's new chain follows: the output stays silent until it is swapped in, kQuietLingerMilliseconds at most.
    void Unlock() {
        lock.Unlock();
        quietUntil.store(GP::ReadPerformanceCounter() + kQuietLingerMilliseconds * (GP::kPerformanceFrequency / 1000));
        EndQuiet();
    }
    // Any thread but the audio thread; counted. Fades the output out and waits until it is silent: a fade and the
    // host's next block or two, no longer than kQuietWaitMilliseconds, and not at all while nothing renders. The
    // chain runs on unheard, and a new one is swapped in, until the last EndQuiet; then the output fades in.
    void BeginQuiet();
    // Counted as BeginQuiet, but returns at once: the fade starts with the next block while the caller prepares an
    // edit, and a BeginQuiet after it waits only for the rest of the fade. Ended by EndQuiet.
    void RequestQuiet() { quietRequests.fetch_add(1); }
    void EndQuiet();
    static constexpr int kQuietWaitMilliseconds = 250;
    static constexpr int kQuietLingerMilliseconds = 50;

    // Audio thread, once per host block, before its sub-blocks: the host's transport, which reaches the units that
    // follow it with the block's first sub-block. While the chain's clock (the metronome) runs free, its own record
    // goes out in its place before every sub-block.
    void BeginHostBlock(const DSP::TransportInfo& transport);
    // Audio thread. Frames [offset, offset + frames) of the inputs become the same frames of the outputs; one or two
    // channels each way (a mono input feeds both sides, a mono output takes the right, which the output stage writes
    // last). The position is the running sample position of the sub-block's first frame. With a ceiling above 0
    // the outputs are held finite and within it as they are written (BoundSamples), in place of a plain copy.
    void Process(const float* const* inputs, int inputChannels, float* const* outputs, int outputChannels, int offset,
                 int frames, std::int64_t samplePosition, float outputCeiling = 0.0f);
    // A controller event for the units that asked for them. The audio thread passes mayWait false: a busy lock
    // then drops the event. Another thread passes true and waits for the lock.
    void HandleControllerEvent(const EventVariant& event, bool mayWait);
    // Audio thread: the host's bypass; the units hear of it when the lock is free, at the latest with the next block.
    void SetBypassed(bool on);
    // Any thread: the next Process starts as a new rack would, every unit of its chain reset (ChainUnit::Reset),
    // the control step and the fade from the start.
    void ResetHistory() { resetWanted.store(true, std::memory_order_release); }

    [[nodiscard]] DSP::TimeInfoDispatcher& GetTimeInfo() { return timeInfo; }
    // Audio thread, while the chain runs a segment: the click block's two channels at the segment's first frame.
    // The metronome and the tuner's tone add into them and the output stage adds them to the rack's pair; a segment
    // finds them cleared.
    [[nodiscard]] float* const* GetSegmentClick() const { return segmentClick; }
    // Audio thread, while the chain runs a segment: whether the click block holds nothing but +0, and the note of a
    // unit that added into it, which has it cleared before the next segment.
    [[nodiscard]] bool ClickSilent() const { return clickEnd == 0; }
    void NoteClick() { clickEnd = std::max(clickEnd, segmentEnd); }
    [[nodiscard]] std::int64_t GetSamplePosition() const { return samplePosition.load(std::memory_order_relaxed); }
    // Sub-blocks that found the lock busy and were cleared.
    [[nodiscard]] std::uint64_t GetBusyBlocks() const { return busyBlocks.load(std::memory_order_relaxed); }
    // Fades begun, out or in: each is where a listener could hear the rack change.
    [[nodiscard]] std::uint64_t GetFadesBegun() const { return fadesBegun.load(std::memory_order_relaxed); }
    // Audio thread, between blocks: whether the last block ended in a fade, or with the output held silent for an
    // edit (which lasts as long as the edit in wall-clock time, however much audio a faster render makes meanwhile).
    [[nodiscard]] bool IsFaded() const { return fade != Fade::None; }

private:
    class SuspendResumeThread;
    enum class Fade { None, In, Out };

    void PublishTransport(ProcessingChain* chain);
    void RunSegment(ProcessingChain* chain, int offset, int frames);
    void ApplyFade(int offset, int frames);
    void SwapInPending();
    void ApplyBypass(ProcessingChain* chain);
    // The suspend/resume thread's round; true while there is background work left.
    bool BackgroundRound();
    // Background thread, after a round that left nothing to do at once: whether the thread must look again by
    // itself (a chain waits for the audio thread to take it, or a unit's work waits on the audio thread).
    [[nodiscard]] bool MustPoll() const;
    // Any thread, the audio thread included: ends the background thread's wait for a wake; a poll's wait goes on to
    // its time. Never blocks.
    void WakeImpulseWorker() override;
    [[nodiscard]] bool IsRendering() const;
    void Retire(ProcessingChain* old);
    static void DeleteChain(ProcessingChain* chain);

    static constexpr std::size_t kLineBytes = 64;
    static constexpr std::size_t kLineFloats = kLineBytes / sizeof(float);

    // The audio thread only tries it, once a sub-block (and for the bypass and controller events); the editing,
    // background and event threads wait for it.
    GP::RealtimeLock lock;
    // The rack's channel pair, each maxFrames long and aligned to a cache line, in workStorage.
    std::vector<float> workStorage;
    float* work[kChannels] = {};
    DSP::AudioBlock clickBlock;
    DSP::TimeInfoDispatcher timeInfo;
    int maxFrames;
    float sampleRate = kDefaultSampleRate;

    // The running chain: written by the audio thread at a swap (or the background thread while nothing renders),
    // under the lock.
    std::atomic<ProcessingChain*> current{nullptr};
    // Published by the background thread for the audio thread to take at the end of its fade-out.
    std::atomic<ProcessingChain*> pending{nullptr};
    // Left by the audio thread for the background thread to release and delete.
    std::atomic<ProcessingChain*> retired{nullptr};
    // Installed by the editing thread, waiting to be published.
    GP::Mutex nextLock;
    std::unique_ptr<ProcessingChain> next;
    std::uint64_t nextGeneration = 0;
    std::atomic<std::uint64_t> requested{0};
    std::atomic<std::uint64_t> settled{0};
    // Background thread only: the generations of the published and of the running chain.
    std::uint64_t pendingGeneration = 0;
    std::uint64_t currentGeneration = 0;
    bool awaitingSwap = false;
    std::atomic<bool> rendering{false};
    // The sign of rendering: the audio thread counts its Process calls and reads no clock for it; whoever asks
    // (IsRendering) notes when it last saw the count move, so that a host that stops calling while active counts as
    // not rendering once the count has stood still for kIdleMilliseconds of the asker's clock.
    std::atomic<std::uint64_t> processCount{0};
    mutable GP::Mutex countSeenLock;
    mutable std::uint64_t countSeen = 0;   // under countSeenLock
    mutable std::int64_t countMovedAt = 0; // performance counter, under countSeenLock

    // Audio thread only.
    DSP::TransportInfo hostTransport;
    DSP::TransportInfo clockTransport;
    bool hostTransportOwed = false;
    float* segmentClick[kChannels] = {};
    int segmentEnd = 0; // the running segment's end in the click block
    int clickEnd = 0;   // the click block is +0 from here on; cleared from 0 to here before the next segment
    Fade fade = Fade::None;
    float fadeGain = 1.0f;
    float fadeStep = 1.0f;
    int controlCountdown = 0;
    bool bypassApplied = false;
    std::atomic<bool> bypassWanted{false};
    std::atomic<bool> resetWanted{false};
    std::atomic<std::int64_t> samplePosition{0};
    std::atomic<std::uint64_t> busyBlocks{0};
    std::atomic<std::uint64_t> fadesBegun{0};
    // Quiet requests that are not over yet; and the audio thread's word that the output is silent for them.
    std::atomic<int> quietRequests{0};
    std::atomic<bool> quiet{false};
    std::atomic<std::int64_t> quietUntil{0}; // performance counter; the next swap ends it
    bool clearedLastBlock = false; // audio thread: the lock was busy, the output cut; it comes back with a fade

    // Raised by every wake, taken back by the background thread before each round.
    std::atomic<std::uint32_t> wakeWord{0};
    std::unique_ptr<SuspendResumeThread> thread;
};

} // namespace MV::TAV::AUDIO
