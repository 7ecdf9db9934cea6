/*
 * Records, overdubs and plays back two stereo loops. On the audio thread Process resamples the
 * host block to the internal rate, ProcessCore records and renders, and ConvertBack returns the
 * host rate. A loop is a list of takes, newest first; a take is a list of snippets, each pointing
 * at a range of frames appended to one cache file per channel. Undo, Redo and SelectLoop just set
 * values that ProcessCore picks up at a later block, while Start, Stop and Clear change the lists
 * under lock_, which Process merely tries. A worker services the caches and refills the pools.
 * Process gives silence until Start has succeeded.
 */
#include "media/loops/LoopMachine.h"

#include "gp/threads/Timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MV::MEDIA {

namespace {

constexpr int kClearWaitMilliseconds = 15;

// Pan law of the record path: 1.4142 at the near side, 0 at the far side, 0.9946 in the middle.
float PanGain(float y) {
    // y runs from 0 at the near side down to -1 at the far side, so the far end is 1.4142 - 0.2642
    // - 1.15 = 0. Process passes -p for the left channel and p - 1 for the right.
    return 1.4142f + 0.2642f * y - 1.15f * y * y;
}

// Remainder in 0..period-1, also for negative values, where % alone keeps the sign: -3 with period
// 10 gives 7. The period must be above zero, so callers test it first.
int Modulo(std::int64_t value, int period) {
    const auto r = static_cast<int>(value % period);
    return r < 0 ? r + period : r;
}

// The first pass recorded in a take; its period is what the loop length is read from. Null for a
// take that has no closed snippet yet.
const Loop::Snippet* Oldest(const Loop::Take* take) {
    const Loop::Snippet* s = take->newest;
    while (s && s->previous)
        s = s->previous;
    return s;
}

} // namespace

// ---- LoopSmoother

void LoopSmoother::Init() {
    seam_.Allocate(2, kFadeFrames);
    seam_.ClearRange(0, kFadeFrames);
    previousPlay_ = previousRecord_ = fadingOut_ = false;
    fadeIn_ = fadeOut_ = 0;
    std::memset(preRoll_, 0, sizeof preRoll_);
    std::memset(tail_, 0, sizeof tail_);
    preRollWritten_ = tailWritten_ = 0;
}

// Shapes the input for recording: overdubs fade in and out linearly, while a recording made
// without playback passes at full level and gets a seam when it ends. Returns true in the one
// block where that seam was built, and the caller has to store it then.
bool LoopSmoother::Process(const DSP::ConstAudioBlock& input, DSP::AudioBlock& output, bool play, bool record) {
    const int n = input.Length();
    output.SetLength(n);
    const bool overdub = play && record;
    const bool wasOverdub = previousPlay_ && previousRecord_;
    if (overdub && !wasOverdub) fadeIn_ = kFadeFrames;
    if (!overdub && wasOverdub) fadeOut_ = kFadeFrames;
    // Decided once per block, so a fade that runs out midway leaves the rest of the block at gain
    // 0 instead of jumping back to 1. ProcessCore goes on recording while the smoother is fading
    // out, which is how the tail of an overdub reaches the take.
    fadingOut_ = fadeOut_ > 0;
    for (int c = 0; c < 2; ++c) {
        const float* in = input.Channel(c);
        float* out = output.Channel(c);
        // Each channel counts down its own copy, so both get the same ramp; the members are
        // written back after the second channel.
        int fadeIn = fadeIn_;
        int fadeOut = fadeOut_;
        for (int k = 0; k < n; ++k) {
            float g = 1.0f;
            if (fadeIn > 0)
                g = 1.0f - static_cast<float>(fadeIn--) / kFadeFrames;
            else if (fadingOut_)
                g = fadeOut > 0 ? static_cast<float>(fadeOut--) / kFadeFrames : 0.0f;
            out[k] = in[k] * g;
        }
        if (c == 1) {
            fadeIn_ = fadeIn;
            fadeOut_ = fadeOut;
        }
    }
    bool seam = false;
    // Holds when the last block recorded without playing and this one no longer records, which is
    // the end of a fresh loop. Overdubs had previousPlay_ set and are left to the linear fade.
    if (previousRecord_ && !previousPlay_ && !record) {
        // Equal-power cross-fade by a quarter period of cosine (tail) and sine (pre-roll), from a recursion.
        constexpr double kQ = 9.41238823040901e-6; // (2 sin(pi / 2048))^2
        // The second difference of a sinusoid is its value times a constant, here -kQ, so each
        // curve costs one multiplication and two additions per frame. The step is pi / 1024, which
        // makes a quarter period 512 steps: kQ and the start value of db must change together with
        // the fade length.
        double a = 1.0, da = 0.0, b = 0.0, db = std::sin(3.14159265358979323846 / 1024.0);
        for (int k = 0; k < kFadeFrames; ++k) {
            // The write count modulo the ring size is the slot written longest ago, so k = 0 is
            // the oldest frame of each ring and the two run in time order.
            const auto t = static_cast<std::size_t>((tailWritten_ + k) % kFadeFrames);
            const auto p = static_cast<std::size_t>((preRollWritten_ + k) % kFadeFrames);
            for (int c = 0; c < 2; ++c)
                seam_.Channel(c)[k] = static_cast<float>(a * tail_[c][t] + b * preRoll_[c][p]);
            da -= a * kQ;
            a += da;
            db -= b * kQ;
            b += db;
        }
        seam_.SetLength(kFadeFrames);
        seam = true;
        tailWritten_ = 0;
        std::memset(tail_, 0, sizeof tail_);
    }
    // The rings, fed after the seam so that it fades into what was heard before the recording began.
    float(*ring)[kFadeFrames] = record ? tail_ : preRoll_;
    std::int64_t& written = record ? tailWritten_ : preRollWritten_;
    for (int k = 0; k < n; ++k, ++written) {
        const auto at = static_cast<std::size_t>(written % kFadeFrames);
        ring[0][at] = input.Channel(0)[k];
        ring[1][at] = input.Channel(1)[k];
    }
    previousPlay_ = play;
    previousRecord_ = record;
    return seam;
}

// ---- Loop

Loop::Loop(int cachePages)
    : left_(cachePages)
    , right_(cachePages) {}

Loop::~Loop() {
    // Takes and snippets in the list were handed out by the pools; give them back so the pools delete them.
    Reset();
}

// Prepares the pools and takes over both cache files; false if either cache refuses its file. The
// reserves count items already created, so a second Init tops the pools up to kPoolItems rather
// than adding that many again.
bool Loop::Init(CacheFile left, CacheFile right) {
    takePool_.Init(
        0, [] { return new Take; }, [](Take* t) { delete t; });
    snippetPool_.Init(
        0, [] { return new Snippet; }, [](Snippet* s) { delete s; });
    takePool_.Reserve(kPoolItems > static_cast<int>(takePool_.CreatedCount())
                          ? kPoolItems - static_cast<int>(takePool_.CreatedCount())
                          : 0);
    snippetPool_.Reserve(kPoolItems > static_cast<int>(snippetPool_.CreatedCount())
                             ? kPoolItems - static_cast<int>(snippetPool_.CreatedCount())
                             : 0);
    takeOpen_ = snippetOpen_ = false;
    activeLayer_ = targetLayer_ = 0;
    previousLayer_ = 0;
    windowStart_ = windowEnd_ = kNoWindow;
    return left_.Init(std::move(left)) && right_.Init(std::move(right));
}

// Empties the loop and both caches. The next pointer is read before ReturnTake, which wipes the
// take. Layer numbers stay as they are until Init; with no takes every layer reads as empty.
void Loop::Reset() {
    while (newest_) {
        Take* t = newest_;
        newest_ = t->next;
        ReturnTake(t);
    }
    takeCount_ = 0;
    takeOpen_ = snippetOpen_ = false;
    left_.Reset();
    right_.Reset();
}

// Runs on the worker. With 10 takes handed out, the first loop goes on until 20 have been created,
// as 19 / 2 is 9 and still below 10.
void Loop::Service() {
    left_.Service();
    right_.Service();
    // At least as many items free as in use, so the audio thread rarely makes one.
    while (takePool_.CreatedCount() / 2 < takePool_.HandedOutCount())
        takePool_.Reserve(1);
    while (snippetPool_.CreatedCount() / 2 < snippetPool_.HandedOutCount())
        snippetPool_.Reserve(1);
}

// A layer is the number of newest takes to skip: 0 shows everything, 1 hides the last take, and a
// layer equal to the take count gives null. Boundary takes count as a layer too, which lets Undo
// step behind a Clear.
const Loop::Take* Loop::FirstTakeFrom(int layer) const {
    const Take* t = newest_;
    for (int i = 0; t && i < layer; ++i)
        t = t->next;
    return t;
}

// A boundary hides itself and all older takes, so a loop whose layer starts at one counts as
// empty.
const Loop::Take* Loop::TakeAt(int layer) const {
    const Take* t = FirstTakeFrom(layer);
    return t && !t->boundary ? t : nullptr;
}

// Length in frames as heard from a layer, 0 when empty. An open overdub answers with openPeriod_,
// which may have grown by multiply; otherwise the first visible take with a closed snippet
// decides. Takes without one are passed over.
int Loop::LengthAt(int layer) const {
    for (const Take* t = FirstTakeFrom(layer); t && !t->boundary; t = t->next) {
        if (t == newest_ && takeOpen_ && snippetOpen_ && openPeriod_ > 0) return openPeriod_;
        if (t->newest) return Oldest(t)->period;
    }
    // A first recording has no period yet, so its length is what has been recorded so far and
    // grows with each block.
    if (layer == 0 && takeOpen_ && snippetOpen_) return openRecorded_;
    return 0;
}

// Like LengthAt, but it looks at closed snippets alone. The length multiply adds therefore stays
// constant while the open pass grows: with a base of 100 the loop goes 200, 300, 400.
int Loop::BaseLengthAt(int layer) const {
    for (const Take* t = FirstTakeFrom(layer); t && !t->boundary; t = t->next)
        if (t->newest) return Oldest(t)->period;
    return 0;
}

int Loop::CountTakesFrom(int layer) const {
    int n = 0;
    for (const Take* t = FirstTakeFrom(layer); t && !t->boundary; t = t->next)
        ++n;
    return n;
}

// Finds the one snippet to play at a position and for how many frames it may be played. Takes and
// snippets are tried newest first, and the first that covers the position wins; nothing is summed,
// because an overdub already contains the sound below it. An empty Serving means no pass covers
// the position.
Loop::Serving Loop::Find(int position, int layer, bool reverse) const {
    const Take* first = FirstTakeFrom(layer);
    for (const Take* t = first; t && !t->boundary; t = t->next) {
        for (const Snippet* s = t->newest; s; s = s->previous) {
            if (s->period <= 0) continue;
            // Folding by the snippet's own period repeats a short loop under a longer one. With
            // period 100, start 20 and end 79, position 150 becomes 50, leaving 30 frames forwards
            // or 31 backwards.
            const int q = Modulo(position, s->period);
            if (q < s->start || q > s->end) continue;
            int frames = reverse ? q - s->start + 1 : s->end - q + 1;
            // Cut where a newer pass begins: it covers the frames after that point.
            auto cut = [&](const Snippet* n) {
                if (n->period <= 0) return;
                const int qn = Modulo(position, n->period);
                // Distance in the play direction to where the newer pass begins: its start when
                // going forwards, its end when going backwards. From 50, a newer pass starting at
                // 70 cuts the run to 20 frames.
                const int d = reverse ? Modulo(qn - n->end, n->period) : Modulo(n->start - qn, n->period);
                if (d > 0) frames = std::min(frames, d);
            };
            for (const Take* u = first; u != t; u = u->next)
                for (const Snippet* n = u->newest; n; n = n->previous)
                    cut(n);
            // Snippets of the same take that are newer than s also cover it; the lambda above has
            // already been applied to the newer takes.
            for (const Snippet* n = s->next; n; n = n->next)
                cut(n);
            return Serving{s, frames};
        }
    }
    return Serving{};
}

// Writes count frames of a layer to out from offset on, split into runs that stay inside the loop
// and inside one snippet. Both Find and the gap search give at least one frame, so each turn moves
// on. An empty layer gives silence.
void Loop::Render(int position, DSP::AudioBlock& out, int offset, int count, int layer, bool reverse, bool zeroFill) {
    const int length = LengthAt(layer);
    if (length <= 0) {
        out.ClearRange(offset, count);
        return;
    }
    int pos = Modulo(position, length);
    for (int done = 0; done < count;) {
        const Serving serving = Find(pos, layer, reverse);
        const int toBoundary = reverse ? pos + 1 : length - pos;
        int n = std::min({count - done, toBoundary});
        if (serving.snippet == nullptr) {
            // Nothing recorded here: silence up to the next pass that starts in the play direction.
            int gap = n;
            for (const Take* t = FirstTakeFrom(layer); t && !t->boundary; t = t->next)
                for (const Snippet* s = t->newest; s; s = s->previous) {
                    if (s->period <= 0) continue;
                    const int q = Modulo(pos, s->period);
                    // The same distance as in Find, taken over every visible snippet. The silent
                    // run ends at the nearest one, and the next turn asks Find again.
                    const int d = reverse ? Modulo(q - s->end, s->period) : Modulo(s->start - q, s->period);
                    if (d > 0) gap = std::min(gap, d);
                }
            out.ClearRange(offset + done, gap);
            n = gap;
        } else {
            const Snippet* s = serving.snippet;
            n = std::min(n, serving.frames);
            // A take recorded in reverse lies in the cache in the order it was recorded, so loop
            // frame q sits at end - q. When play and recording directions differ, the run is read
            // as a block and flipped. For a reversed take with start 0, end 99, q = 10 and n = 5,
            // frames 85 to 89 are read and flipped, which gives loop frames 10 to 14.
            const int q = Modulo(pos, s->period);
            const bool backwards = s->take->reversed;
            std::int64_t first = 0;
            bool flip = false;
            if (!reverse && !backwards)
                first = s->cacheOffset + q - s->start;
            else if (!reverse && backwards)
                first = s->cacheOffset + s->end - q - n + 1, flip = true;
            else if (reverse && !backwards)
                first = s->cacheOffset + q - s->start - n + 1, flip = true;
            else
                first = s->cacheOffset + s->end - q;
            const int o = offset + done;
            // Cache offsets and lengths are in bytes, and a frame is one 4-byte float in each
            // file, hence the factor 4.
            left_.Read(first * 4, out.Channel(0) + o, static_cast<std::int64_t>(n) * 4, zeroFill);
            right_.Read(first * 4, out.Channel(1) + o, static_cast<std::int64_t>(n) * 4, zeroFill);
            if (flip) out.ReverseRange(o, n);
        }
        done += n;
        pos = reverse ? pos - n : pos + n;
        if (pos >= length) pos -= length;
        if (pos < 0) pos += length;
    }
}

// Asks both caches for the frames between two loop positions, clipped to 0..length. One direction
// is enough, since loading does not depend on the order in which Render will read. False if a
// request was refused.
bool Loop::RequestRange(int from, int to, int layer) {
    const int length = LengthAt(layer);
    if (length <= 0) return true;
    bool ok = true;
    for (int pos = std::max(from, 0); pos < std::min(to, length);) {
        const Serving serving = Find(pos, layer, false);
        int n = std::min(to, length) - pos;
        if (serving.snippet == nullptr) {
            pos += n;
            continue;
        }
        const Snippet* s = serving.snippet;
        n = std::min(n, serving.frames);
        const int q = Modulo(pos, s->period);
        const std::int64_t first =
            s->take->reversed ? s->cacheOffset + s->end - q - n + 1 : s->cacheOffset + q - s->start;
        // The call stands before && ok so that it is still made after an earlier refusal.
        ok = left_.RequestPrefetch(first * 4, static_cast<std::int64_t>(n) * 4) && ok;
        ok = right_.RequestPrefetch(first * 4, static_cast<std::int64_t>(n) * 4) && ok;
        pos += n;
    }
    return ok;
}

// Gives a take and its snippets back to the pools, wiped so that no old links survive into the
// next use. The caller must have unlinked the take. Its frames stay in the cache files, which
// shrink to nothing only by Reset.
void Loop::ReturnTake(Take* take) {
    while (take->newest) {
        Snippet* s = take->newest;
        take->newest = s->previous;
        *s = Snippet{};
        snippetPool_.Return(s);
    }
    *take = Take{};
    takePool_.Return(take);
}

// Discards the takes that Undo has hidden, which ends any Redo. Callers must then set the layers
// to 0, as the former layer is now the top of the list.
void Loop::DropTakesAbove(int layer) {
    for (int i = 0; i < layer && newest_; ++i) {
        Take* t = newest_;
        newest_ = t->next;
        if (newest_) newest_->previous = nullptr;
        ReturnTake(t);
        --takeCount_;
    }
}

void Loop::PushTake(Take* take) {
    take->next = newest_;
    take->previous = nullptr;
    if (newest_) newest_->previous = take;
    newest_ = take;
    ++takeCount_;
}

// Appends frames to both files and counts them for the open snippet. Both get the same number of
// frames each time, so the size of the left file gives the offset for the right one as well.
void Loop::AppendRecorded(const DSP::ConstAudioBlock& block, int offset, int count) {
    if (count <= 0) return;
    const std::int64_t at = left_.Size();
    left_.Write(block.Channel(0) + offset, static_cast<std::int64_t>(count) * 4);
    right_.Write(block.Channel(1) + offset, static_cast<std::int64_t>(count) * 4);
    // Keep what is being recorded in memory, so that it plays back at once.
    (void)left_.RequestPrefetch(at, static_cast<std::int64_t>(count) * 4);
    (void)right_.RequestPrefetch(at, static_cast<std::int64_t>(count) * 4);
    openRecorded_ += count;
}

// ---- LoopMachine

LoopMachine::LoopMachine(int cachePages)
    : loopA_(cachePages)
    , loopB_(cachePages) {
    (void)lock_.Create();
}

LoopMachine::~LoopMachine() {
    Stop();
}

// Allocates the work buffers, opens two temporary cache files per loop and starts the worker.
// Calling it again while started does nothing. On failure both loops are emptied and started_ is
// false.
bool LoopMachine::Start(bool startWorker) {
    if (started_) return true;
    smoothed_.Allocate(2, kWorkFrames);
    resampled_.Allocate(2, kWorkFrames);
    internal_.Allocate(2, kWorkFrames);
    scratch_.Allocate(2, kWorkFrames);
    converted_.Allocate(2, kWorkFrames);
    // Room for one full converted block on top of the frames held back for rate matching.
    carry_.Allocate(2, kWorkFrames + 2 * kRateMatchFrames);
    carried_ = 0;
    carryPrimed_ = false;
    smoother_.Init();
    const std::string folder = host_ ? host_->GetTemporaryFolder() : std::string();
    for (Loop* loop : {&loopA_, &loopB_}) {
        CacheFile left = CacheFile::CreateTemporary(folder);
        CacheFile right = CacheFile::CreateTemporary(folder);
        if (!left.IsOpen() || !right.IsOpen() || !loop->Init(std::move(left), std::move(right))) {
            loopA_.Reset();
            loopB_.Reset();
            return false;
        }
    }
    {
        GP::MutexLock hold(lock_);
        // Without a conversion mode the stored rates are applied. The block size of 128 affects
        // nothing but the length of the gain ramps.
        if (forward_.Mode() == DSP::ResampleMode::None) SetRates(hostRate_, internalRate_, 128);
    }
    writeFailureShown_ = false;
    // Set before the worker starts, because Stop returns at once when started_ is false and would
    // then clean up nothing.
    started_ = true;
    if (startWorker && !worker_.Start(this, false)) {
        Stop();
        return false;
    }
    return true;
}

void LoopMachine::Stop() {
    if (!started_) return;
    // The worker goes first: its Service touches the pools and caches that the resets below empty,
    // and it does so without taking lock_.
    worker_.Stop();
    GP::MutexLock hold(lock_);
    loopA_.Reset();
    loopB_.Reset();
    recordingLoop_ = nullptr;
    previousPlay_ = previousRecord_ = false;
    started_ = false;
}

// Sets up both conversions and the ramp speed of the gain lanes. Values that are zero, negative or
// NaN leave everything unchanged; the negated comparisons are what catches NaN.
void LoopMachine::SetRates(float hostRate, float internalRate, int hostBlockSize) {
    GP::MutexLock hold(lock_);
    if (!(hostRate > 0.0f) || !(internalRate > 0.0f) || hostBlockSize <= 0) return;
    // The frames in hand belong to the old conversion; the same rates again keep them.
    if (hostRate != hostRate_ || internalRate != internalRate_) carryPrimed_ = false;
    hostRate_ = hostRate;
    internalRate_ = internalRate;
    forward_.SetRates(hostRate, internalRate, 2);
    backward_.SetRates(internalRate, hostRate, 2);
    const float internalBlock = std::max(1.0f, static_cast<float>(hostBlockSize) * internalRate / hostRate);
    // About 20 ms rounded to whole blocks, at least one, so a ramp ends on a block boundary. At
    // 48000 Hz and 512 frames, 960 / 512 rounds to 2 blocks and rampRate_ becomes 1 / 1024.
    const int blocks = std::max(1, static_cast<int>(std::lround(internalRate * 0.02f / internalBlock)));
    rampRate_ = 1.0f / (internalBlock * static_cast<float>(blocks));
}

std::int64_t LoopMachine::CacheMemoryBytes() const noexcept {
    std::int64_t bytes = 0;
    for (const Loop* loop : {&loopA_, &loopB_})
        bytes += loop->left_.PageMemoryBytes() + loop->right_.PageMemoryBytes();
    return bytes;
}

// While playing, the selector stays put and pendingSwitch_ counts down the frames of a cross-fade;
// ProcessCore flips the selector when it reaches 0. When nothing plays, the selector changes at
// once.
void LoopMachine::SelectLoop(bool loopB) {
    if (loopB == IsLoopSelected()) return;
    if (pendingSwitch_.load() > 0) {
        pendingSwitch_.store(0); // asked back before the cross-fade ended
        return;
    }
    if (previousPlay_)
        pendingSwitch_.store(kFadeFrames);
    else
        selector_.store(loopB);
}

// Reports the loop being switched to, not the one still fading out, so a second SelectLoop call
// compares against the latest wish.
bool LoopMachine::IsLoopSelected() const noexcept {
    return pendingSwitch_.load() > 0 ? !selector_.load() : selector_.load();
}

// Hides one more take by raising the target layer, up to the take count, where the loop is empty.
// No take is deleted, so Redo can lower it again. ProcessCore makes the change audible with a
// cross-fade; the prefetch window is forgotten because other takes now need loading.
void LoopMachine::Undo() {
    Loop& loop = CurrentLoop();
    loop.targetLayer_.store(std::min(loop.targetLayer_.load() + 1, loop.TakeCount()));
    loop.forgetWindow_.store(true);
}

void LoopMachine::Redo() {
    Loop& loop = CurrentLoop();
    loop.targetLayer_.store(std::max(loop.targetLayer_.load() - 1, 0));
    loop.forgetWindow_.store(true);
}

// Uses the target layer, so the answer follows an Undo at once, before the audio thread has taken
// it up.
int LoopMachine::CurrentLoopLength() {
    return CurrentLoop().LengthAt(CurrentLoop().targetLayer_.load());
}

int LoopMachine::CountTakes() {
    return CurrentLoop().CountTakesFrom(CurrentLoop().targetLayer_.load());
}

// Offset of a song position within the loop, counted from the start of the take on top. std::fmod
// keeps the sign of its first argument, so a position before songStart gives a negative result.
double LoopMachine::PhaseAt(double songPosition) {
    Loop& loop = CurrentLoop();
    const int layer = loop.activeLayer_.load();
    const Loop::Take* take = loop.TakeAt(layer);
    const int length = loop.LengthAt(layer);
    if (!take || length <= 0) return 0.0;
    return std::fmod(songPosition - take->songStart, static_cast<double>(length));
}

// Guesses the frames per beat from the loop length, aiming at a tempo of 75 to 150. Returns 0 for
// an empty loop.
int LoopMachine::EstimateBeatLength() {
    const double r = internalRate_;
    const double seconds = CurrentLoopLength() / r;
    if (!(seconds > 0.0)) return 0;
    double c = 240.0 / seconds; // the tempo at which the loop is one bar of four beats
    double tempo = 0.0;
    if (c > 1.0) {
        // Short loops are halved into range: 1 second gives 240, then 120, which at 48000 Hz is
        // 24000 frames per beat. Loops longer than 3.2 seconds start below 75 and take the largest
        // multiple of c up to 150: 10 seconds gives c = 24 and 150 - 6 = 144.
        while (c > 150.0)
            c *= 0.5;
        tempo = c >= 75.0 ? c : 150.0 - std::fmod(150.0, c);
    } else {
        tempo = 150.0 - std::fmod(150.0, 1.0);
    }
    return static_cast<int>(r / tempo * 60.0);
}

// Empties the selected loop but keeps its takes for Undo: a boundary is pushed on top, and
// stepping to layer 1 looks behind it. Takes already undone are dropped for good. Blocks while a
// take is open, so it must not run on the audio thread.
void LoopMachine::Clear() {
    // The audio thread needs the lock to close a take, so the wait happens outside it.
    for (;;) {
        Loop& loop = CurrentLoop();
        if (loop.takeOpen_.load() || loop.snippetOpen_.load()) {
            GP::SleepMilliseconds(kClearWaitMilliseconds);
            continue;
        }
        GP::MutexLock hold(lock_);
        // Fetched again under the lock, since the selection may have changed during the wait.
        Loop& held = CurrentLoop();
        if (held.takeOpen_ || held.snippetOpen_ || recordingLoop_ == &held) continue; // a take began meanwhile
        if (!started_) return;
        held.DropTakesAbove(held.targetLayer_.load());
        Loop::Take* boundary = held.takePool_.Take();
        *boundary = Loop::Take{};
        boundary->boundary = true;
        boundary->number = held.takeCount_ + 1;
        held.PushTake(boundary);
        // Both layers are set together, so ProcessCore sees no layer change and starts no layer
        // fade.
        held.targetLayer_.store(0);
        held.activeLayer_.store(0);
        held.forgetWindow_.store(true);
        return;
    }
}

// Opens a take on top of the layer now heard; undone takes are dropped first. The length and the
// previous take have to be read before PushTake, after which layer 0 is the new, still empty take.
// A period of 0 marks a first recording.
void LoopMachine::StartTake(Loop& loop, int position, bool reverse) {
    loop.DropTakesAbove(loop.activeLayer_.load());
    loop.targetLayer_.store(0);
    loop.activeLayer_.store(0);
    const int period = loop.LengthAt(0);
    Loop::Take* take = loop.takePool_.Take();
    *take = Loop::Take{};
    const double song = songPosition_.load();
    take->songStart = song;
    // Moves the start back to the beginning of the running pass, so the new take keeps the phase
    // of the old one. With an old start of 1000, a period of 400 and a song position of 1900, 900
    // mod 400 is 100 and the take starts at 1800.
    if (const Loop::Take* previous = loop.TakeAt(0); previous && previous->newest && previous->newest->period > 0)
        take->songStart = song - std::fmod(song - previous->songStart, static_cast<double>(previous->newest->period));
    take->reversed = reverse;
    take->number = loop.takeCount_ + 1;
    take->startPosition = position;
    loop.PushTake(take);
    loop.takeOpen_ = true;
    loop.snippetOpen_ = true;
    loop.openStart_ = position;
    loop.openPeriod_ = period;
    loop.openCacheOffset_ = loop.left_.Size() / 4;
    loop.openRecorded_ = 0;
    loop.forgetWindow_.store(true);
    recordingLoop_ = &loop;
    takeReverse_ = reverse;
}

// Turns the open recording into a snippet, where `at` is the first frame no longer recorded, seen
// in the recording direction. A pass without frames, without a period or with an empty range
// leaves no snippet, though it is closed all the same.
void LoopMachine::CloseSnippet(Loop& loop, int at) {
    if (!loop.snippetOpen_) return;
    loop.snippetOpen_ = false;
    Loop::Take* take = loop.newest_;
    if (!take || loop.openRecorded_ <= 0) return;
    int period = loop.openPeriod_;
    // With nothing visible below, the stop position defines the loop: stopping at 48000 gives
    // frames 0 to 47999 and a period of 48000.
    if (take->newest == nullptr && (take->next == nullptr || take->next->boundary)) period = at; // a fresh loop
    int start = loop.openStart_;
    int end = 0;
    if (!takeReverse_)
        end = at - 1;
    else {
        end = start; // recorded backwards: from the start down to the frame after `at`
        start = at + 1;
    }
    // The exchange uses an override once and resets it to -1, which stands for none.
    if (const int length = loop.lengthOverride_.exchange(-1); length >= 0) period = length;
    if (period <= 0 || end < start) return;
    // A snippet must not claim more frames than were written, or Render would read into whatever
    // was appended next.
    end = std::min(end, start + loop.openRecorded_ - 1);
    Loop::Snippet* s = loop.snippetPool_.Take();
    *s = Loop::Snippet{};
    s->start = start;
    s->end = end;
    s->cacheOffset = loop.openCacheOffset_;
    s->period = period;
    s->recorded = loop.openRecorded_;
    s->take = take;
    s->previous = take->newest;
    if (take->newest) take->newest->next = s;
    take->newest = s;
    ++take->snippetCount;
}

void LoopMachine::WrapRecord(Loop& loop, int loopLength) {
    // Forwards the pass ends at the loop end and a new one opens at 0; backwards it ends below 0 and reopens at
    // the last frame.
    CloseSnippet(loop, takeReverse_ ? -1 : loopLength);
    loop.snippetOpen_ = true;
    loop.openStart_ = takeReverse_ ? loopLength - 1 : 0;
    // With snippetOpen_ set again, LengthAt(0) returns the present openPeriod_, so a length grown
    // by multiply carries over to the next pass.
    loop.openPeriod_ = loop.LengthAt(0);
    loop.openCacheOffset_ = loop.left_.Size() / 4;
    loop.openRecorded_ = 0;
}

// Ends a recording made without playback and adds the seam as a second, short snippet. Being
// newer, it wins over the long one in Find, so the frames beneath it stay in the cache but are not
// heard. Loops shorter than the fade, and reversed takes, get no seam.
void LoopMachine::FinishTake(Loop& loop, int at) {
    CloseSnippet(loop, at);
    // Read after closing, when the new snippet supplies the period.
    const int length = loop.LengthAt(0);
    if (!takeReverse_ && at >= kFadeFrames && length > 0) {
        // The last frames of the loop become the cross-fade into what was heard before the first frame.
        loop.snippetOpen_ = true;
        loop.openStart_ = at - kFadeFrames;
        loop.openPeriod_ = length;
        loop.openCacheOffset_ = loop.left_.Size() / 4;
        loop.openRecorded_ = 0;
        loop.AppendRecorded(smoother_.Seam(), 0, kFadeFrames);
        CloseSnippet(loop, at);
    }
    loop.snippetOpen_ = false;
    loop.takeOpen_ = false;
    recordingLoop_ = nullptr;
}

void LoopMachine::FlipSelector() {
    selector_.store(!selector_.load());
    pendingSwitch_.store(0);
}

// Handles one host block. It never waits for lock_: if another thread holds it, or the machine is
// not started, the block is silent and no position advances.
void LoopMachine::Process(const DSP::ConstAudioBlock& input, DSP::AudioBlock& output, bool play, bool record,
                          bool zeroFillMissing) {
    GP::MutexTryLock hold(lock_);
    const int n = output.Length();
    if (!hold.owns() || !started_ || input.ChannelCount() < 2 || output.ChannelCount() < 2) {
        output.ClearRange(0, n);
        return;
    }
    if (forward_.GetOutputFrameCount(input.Length()) > static_cast<unsigned>(resampled_.Capacity()) ||
        !forward_.Process(input, resampled_)) {
        output.ClearRange(0, n);
        return;
    }
    const int m = resampled_.Length();

    // Values at the start of the block; with laneCurrent_ at its end they span the gain ramps
    // below.
    float before[kLaneCount];
    for (int lane = 0; lane < kLaneCount; ++lane) {
        const float target = laneTarget_[lane].load(std::memory_order_relaxed);
        if (target != laneTarget0_[lane]) {
            laneTarget0_[lane] = target;
            // The step comes from the remaining distance, so each change takes equally long
            // whatever its size. With rampRate_ 1 / 1024 and blocks of 512, going from 0 to 1
            // passes 0.5 and lands on 1. The test below stops at the target when a block
            // overshoots it.
            laneStep_[lane] = (target - laneCurrent_[lane]) * rampRate_;
        }
        before[lane] = laneCurrent_[lane];
        float next = laneCurrent_[lane] + laneStep_[lane] * static_cast<float>(m);
        if ((laneStep_[lane] > 0.0f && next >= target) || (laneStep_[lane] < 0.0f && next <= target)) {
            next = target;
            laneStep_[lane] = 0.0f;
        }
        laneCurrent_[lane] = next;
    }
    // Volume counts squared. Pan 0 gives the left channel 1.4142 and the right 0, pan 1 the
    // opposite, and 0.5 gives both 0.9946.
    auto recordGain = [](float v, float p, int channel) {
        return (channel == 0 ? PanGain(-p) : PanGain(p - 1.0f)) * v * v;
    };
    for (int c = 0; c < 2; ++c)
        resampled_.ApplyGainRampToChannel(c, recordGain(before[kRecordVolume], before[kRecordPan], c),
                                          recordGain(laneCurrent_[kRecordVolume], laneCurrent_[kRecordPan], c), 0, m);

    internal_.Resize(m);
    ProcessCore(resampled_, internal_, play, record, zeroFillMissing);

    // Taken after ProcessCore, which may just have started one of the two fades applied on top of
    // the volume.
    float gStart = before[kPlaybackVolume];
    float gEnd = laneCurrent_[kPlaybackVolume];
    if (playFadeOut_ > 0) {
        gStart *= static_cast<float>(playFadeOut_) / kFadeFrames;
        playFadeOut_ = std::max(playFadeOut_ - m, 0);
        gEnd *= static_cast<float>(playFadeOut_) / kFadeFrames;
        if (playFadeOut_ == 0) {
            // ProcessCore keeps previousPlay_ true during the fade-out. Unless it is cleared here,
            // the next block would look like another release of play and start the fade again.
            previousPlay_ = false;
            if (!play && !record && !previousRecord_) position_.store(0);
        }
    }
    if (playFadeIn_ > 0) {
        gStart *= 1.0f - static_cast<float>(playFadeIn_) / kFadeFrames;
        playFadeIn_ = std::max(playFadeIn_ - m, 0);
        gEnd *= 1.0f - static_cast<float>(playFadeIn_) / kFadeFrames;
    }
    internal_.ApplyGainRamp(gStart, gEnd, 0, m);
    internal_.Add(resampled_, 1.0f); // the input is always heard through the loop station

    ConvertBack(output, n);
    // Both loops are kept loaded around the position, so a switch finds the other one ready.
    RequestPrefetch(loopA_);
    RequestPrefetch(loopB_);
    worker_.Wake();
}

// Delivers exactly n frames. At differing rates a converted block may come out a frame short or
// long, so a stock of kRateMatchFrames is held in carry_ to even it out, at the price of that much
// delay. A 511-frame result for a 512-frame block takes one from the stock, and a later 513 puts
// it back.
void LoopMachine::ConvertBack(DSP::AudioBlock& output, int n) {
    if (backward_.Mode() == DSP::ResampleMode::SameRate) {
        // Frame for frame: nothing is held back.
        if (!backward_.Process(internal_, output)) output.ClearRange(0, n);
        output.SetLength(n);
        return;
    }
    // Silence fills the stock at the first block and after a change of rates.
    if (!carryPrimed_) {
        carry_.ClearRange(0, kRateMatchFrames);
        carried_ = kRateMatchFrames;
        carryPrimed_ = true;
    }
    int got = 0;
    if (backward_.GetOutputFrameCount(internal_.Length()) <= static_cast<unsigned>(converted_.Capacity()) &&
        backward_.Process(internal_, converted_))
        got = converted_.Length();
    // What does not fit would be a drift the exact conversions cannot make; it is dropped rather than overrun.
    const int kept = std::min(got, carry_.Capacity() - carried_);
    for (int c = 0; c < 2; ++c)
        std::copy_n(converted_.Channel(c), kept, carry_.Channel(c) + carried_);
    carried_ += kept;
    const int out = std::min(n, carried_);
    output.SetLength(n);
    for (int c = 0; c < 2; ++c) {
        float* to = output.Channel(c);
        float* from = carry_.Channel(c);
        std::copy_n(from, out, to);
        // Silence where the stock runs dry, for instance when the conversion failed.
        std::fill(to + out, to + n, 0.0f);
        std::copy(from + out, from + carried_, from);
    }
    carried_ -= out;
}

// Works at the internal rate: takes up changes of play, record, layer and loop, then walks the
// block in chunks that stop at the loop ends, recording before rendering in each. The output holds
// loop sound alone; Process adds the input and the volume.
void LoopMachine::ProcessCore(const DSP::ConstAudioBlock& input, DSP::AudioBlock& output, bool play, bool record,
                              bool zeroFill) {
    const int m = input.Length();
    output.SetLength(m);
    output.ClearRange(0, m);

    bool effPlay = play;
    // When play is released, playback runs on as effPlay until Process has counted the fade down.
    // Pressing play again cancels it.
    if (!play && previousPlay_) {
        if (playFadeOut_ == 0) playFadeOut_ = kFadeFrames;
        effPlay = true;
    } else if (playFadeOut_ > 0 && !play) {
        effPlay = true;
    }
    if (play && !previousPlay_ && playFadeIn_ == 0) playFadeIn_ = kFadeFrames;
    if (play) playFadeOut_ = 0;

    Loop& current = CurrentLoop();
    layerHoldOff_ = std::max(layerHoldOff_ - m, 0);
    // A new layer is taken up at most once per hold-off time. Several quick undos thus end in a
    // single jump to the last target, cross-faded from previousLayer_.
    if (current.activeLayer_.load() != current.targetLayer_.load() && layerHoldOff_ == 0) {
        layerFade_ = kFadeFrames;
        current.previousLayer_ = current.activeLayer_.load();
        current.activeLayer_.store(current.targetLayer_.load());
        layerHoldOff_ = static_cast<int>(internalRate_ * kLayerHoldOffSeconds);
        current.forgetWindow_.store(true);
    }

    const bool seam = smoother_.Process(input, smoothed_, play, record);
    const bool effRecord = record || smoother_.IsFadingOut();
    const bool reverseSwitch = reverse_.load();
    int position = position_.load();

    // A recording on an empty loop starts at 0, because its stop position will become the loop
    // length.
    if (effRecord && !previousRecord_) {
        if (current.LengthAt(current.activeLayer_.load()) == 0) {
            position = 0;
            newLoopFade_ = kFadeFrames;
        }
        // A fresh recording runs forwards whatever the reverse switch says.
        const bool fresh = !play || current.LengthAt(current.activeLayer_.load()) == 0;
        // The true case of seam closes a first recording and fades the new loop in; an overdub
        // just closes its snippet, having been faded by the smoother.
        StartTake(current, position, reverseSwitch && !fresh);
    } else if (!effRecord && previousRecord_ && recordingLoop_) {
        Loop& holder = *recordingLoop_; // the take closes in the loop that holds it, whichever is selected now
        if (seam) {
            FinishTake(holder, position);
            newLoopFade_ = kFadeFrames;
        } else {
            CloseSnippet(holder, position);
            holder.takeOpen_ = false;
            recordingLoop_ = nullptr;
        }
    }

    Loop* loop = &CurrentLoop();
    Loop* recLoop = effRecord ? recordingLoop_ : nullptr;
    // A running take keeps the direction it began with, even if the reverse switch is moved, as
    // its frames lie in the cache in that order.
    const bool reverse = recLoop ? takeReverse_ : reverseSwitch;
    if (!effPlay && !effRecord && previousPlay_) position = 0;
    previousPlay_ = effPlay;
    previousRecord_ = effRecord;

    int length = recLoop ? recLoop->LengthAt(0) : loop->LengthAt(loop->activeLayer_.load());
    const int base = recLoop ? recLoop->BaseLengthAt(0) : loop->BaseLengthAt(loop->activeLayer_.load());
    const bool freshRecording = recLoop && recLoop->openPeriod_ == 0;
    // No loop end applies when nothing plays, the loop is empty or its length is still being
    // recorded; the position then simply counts up.
    const bool unlimited = !effPlay || length <= 0 || freshRecording;
    if (!unlimited && position >= length) position %= length;
    if (unlimited && recLoop == nullptr && length > 0 && position >= length) position %= length;

    for (int done = 0; (effPlay || effRecord) && done < m;) {
        const int toBoundary = unlimited ? m - done : (reverse ? position + 1 : length - position);
        int chunk = std::min(m - done, toBoundary);
        const bool playing = effPlay && length > 0 && !freshRecording;
        if (recLoop) {
            const DSP::AudioBlock* source = &smoothed_;
            if (playing) {
                // An overdub stores the existing sound plus the input, not the input alone. The
                // new pass can therefore replace the old one in Find, and Undo gets the old sound
                // back by hiding the take. Layer 0 includes passes this take has already closed,
                // so repeated rounds build up.
                recLoop->Render(position, scratch_, 0, chunk, 0, reverse, zeroFill);
                for (int c = 0; c < 2; ++c) {
                    float* s = scratch_.Channel(c);
                    const float* in = smoothed_.Channel(c) + done;
                    for (int k = 0; k < chunk; ++k)
                        s[k] += in[k];
                }
                recLoop->AppendRecorded(scratch_, 0, chunk);
            } else {
                recLoop->AppendRecorded(*source, done, chunk);
            }
        }
        if (playing) {
            // Playback reads at position + latency_, whereas the mix recorded above uses the
            // position itself.
            int renderAt = position + latency_.load();
            if (renderAt >= length) renderAt -= length;
            loop->Render(renderAt, output, done, chunk, loop->activeLayer_.load(), reverse, zeroFill);
            if (layerFade_ > 0) {
                // The old layer fills scratch_, free again since the mix was appended, and its
                // weight falls linearly from 1 to 0 over kFadeFrames.
                loop->Render(renderAt, scratch_, 0, chunk, loop->previousLayer_, reverse, zeroFill);
                for (int k = 0; k < chunk; ++k) {
                    const float z = layerFade_ > 0 ? static_cast<float>(layerFade_) / kFadeFrames : 0.0f;
                    for (int c = 0; c < 2; ++c) {
                        float& o = output.Channel(c)[done + k];
                        o = o * (1.0f - z) + scratch_.Channel(c)[k] * z;
                    }
                    if (layerFade_ > 0) --layerFade_;
                }
            }
            if (newLoopFade_ > 0) {
                const float g0 = 1.0f - static_cast<float>(newLoopFade_) / kFadeFrames;
                const float g1 = std::min(1.0f - static_cast<float>(newLoopFade_ - chunk) / kFadeFrames, 1.0f);
                output.ApplyGainRamp(g0, g1, done, chunk);
                newLoopFade_ = std::max(newLoopFade_ - chunk, 0);
            }
            const int pending = pendingSwitch_.load();
            // The cross-fade waits while a take is recorded. The two weights add up to 1 in each
            // frame, and past the last of the k fade frames the other loop is heard alone.
            if (pending > 0 && recLoop == nullptr) {
                const int k = std::min(chunk, pending);
                Loop& other = OtherLoop();
                other.Render(renderAt, scratch_, 0, chunk, other.activeLayer_.load(), reverse, zeroFill);
                const float c0 = static_cast<float>(pending) / kFadeFrames;
                const float c1 = static_cast<float>(pending - k) / kFadeFrames;
                for (int c = 0; c < 2; ++c) {
                    float* o = output.Channel(c) + done;
                    const float* s = scratch_.Channel(c);
                    for (int f = 0; f < chunk; ++f) {
                        const float t = f < k ? static_cast<float>(f) / static_cast<float>(k) : 1.0f;
                        const float go = c0 + (c1 - c0) * t;
                        const float gs = (1.0f - c0) + (c0 - c1) * t;
                        o[f] = o[f] * go + s[f] * gs;
                    }
                }
                if (pending - k <= 0) {
                    FlipSelector();
                    loop = &CurrentLoop();
                    length = loop->LengthAt(loop->activeLayer_.load());
                    if (length <= 0) {
                        done = m; // an empty loop ends playback
                        break;
                    }
                    // The loops may differ in length, so the position is folded into the new one.
                    position %= length;
                } else {
                    pendingSwitch_.store(pending - k);
                }
            }
        } else if (pendingSwitch_.load() > 0) {
            // Without playback there is nothing to fade, so a pending switch happens at once. A
            // take being recorded stays with its own loop through recordingLoop_.
            FlipSelector();
            loop = &CurrentLoop();
        }

        done += chunk;
        if (unlimited) {
            position += chunk;
            continue;
        }
        if (!reverse) {
            position += chunk;
            if (position >= length) {
                // Multiply lengthens the loop instead of wrapping, and the open snippet simply
                // continues. With a base of 100, reaching 100 makes the length 200, and at
                // position 150 the older passes repeat from their frame 50.
                if (recLoop && multiply_.load() && base > 0) {
                    length += base;
                    recLoop->openPeriod_ += base;
                } else {
                    position = 0;
                    if (recLoop) WrapRecord(*recLoop, length);
                }
            }
        } else {
            position -= chunk;
            if (position < 0) {
                if (recLoop && multiply_.load() && base > 0) {
                    // Backwards the new room is added in front, so all positions move up by one
                    // base. With base 100 and a take begun at 80, position -1 becomes 99 and
                    // openStart_ 180. The older passes sound the same, since they repeat with the
                    // base.
                    position += base;
                    length += base;
                    recLoop->openStart_ += base;
                    recLoop->openPeriod_ += base;
                } else {
                    position += length;
                    if (recLoop) WrapRecord(*recLoop, length);
                }
            }
        }
    }
    position_.store(position);
    // Runs on with every processed block, playing or not, and gives takes their common time.
    songPosition_.store(songPosition_.load() + m);
}

// Asks the caches for the frames around the position. The window is compared with the last one, so
// usually just the newly entered part is requested, and a loop that fits as a whole is asked for
// once.
void LoopMachine::RequestPrefetch(Loop& loop) {
    // The audio thread owns the take lists, so it works out the ranges; the worker only loads them.
    const int layer = loop.activeLayer_.load();
    const int length = loop.LengthAt(layer);
    if (length <= 0) return;
    const std::int64_t position = position_.load();
    std::int64_t start = position - kPrefetchWindow;
    std::int64_t end = position + kPrefetchWindow;
    if (2LL * kPrefetchWindow >= length) {
        start = 0; // the whole loop fits: ask again only when it changed
        end = length;
    }
    if (loop.forgetWindow_.exchange(false)) loop.windowStart_ = loop.windowEnd_ = Loop::kNoWindow;
    if (start == loop.windowStart_ && end == loop.windowEnd_) return;
    std::int64_t from = start, to = end;
    // With windows of equal size, the overlap is skipped: after 0 to 2000, a window of 512 to 2512
    // requests 2000 to 2512. Without overlap, the full window is requested.
    if (loop.windowStart_ != Loop::kNoWindow && end - start == loop.windowEnd_ - loop.windowStart_) {
        if (end > loop.windowEnd_ && start < loop.windowEnd_)
            from = loop.windowEnd_;
        else if (start < loop.windowStart_ && end > loop.windowStart_)
            to = loop.windowStart_;
    }
    bool ok = true;
    // Windows reaching past a loop end are split in two. In a loop of 5000 frames, -700 to 1300
    // becomes 4300 to 5000 and 0 to 1300.
    if (from < 0) {
        ok = loop.RequestRange(static_cast<int>(std::max<std::int64_t>(length + from, 0)), length, layer) && ok;
        ok = loop.RequestRange(0, static_cast<int>(std::min<std::int64_t>(to, length)), layer) && ok;
    } else if (to > length) {
        ok = loop.RequestRange(static_cast<int>(std::min<std::int64_t>(from, length)), length, layer) && ok;
        ok = loop.RequestRange(0, static_cast<int>(std::min<std::int64_t>(to - length, length)), layer) && ok;
    } else {
        ok = loop.RequestRange(static_cast<int>(from), static_cast<int>(to), layer) && ok;
    }
    if (ok) {
        loop.windowStart_ = start;
        loop.windowEnd_ = end;
    } else {
        loop.windowStart_ = loop.windowEnd_ = Loop::kNoWindow; // the stack was full: ask again next block
    }
}

// The worker's job after each Wake. It takes no lock, so it must keep away from the take lists.
void LoopMachine::DoAsyncWork() {
    for (Loop* loop : {&loopA_, &loopB_})
        loop->Service();
    const bool failed = loopA_.left_.HasWriteFailed() || loopA_.right_.HasWriteFailed() ||
                        loopB_.left_.HasWriteFailed() || loopB_.right_.HasWriteFailed();
    // The exchange lets the message appear once, however often the worker runs; Start arms it
    // again.
    if (failed && !writeFailureShown_.exchange(true) && host_) host_->ShowMessage(kWriteFailed);
}

} // namespace MV::MEDIA
