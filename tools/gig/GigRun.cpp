#include "tools/gig/GigRun.h"

#include "components/framework/Component.h"
#include "dsp/base/RenderControlWord.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/SoundState.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <memory>
#include <random>
#include <thread>

namespace MV::GIG {

namespace {

// A checkpoint waits up to kRestPolls times kRestPoll for threads of components that left to end.
constexpr int kRestPolls = 100;
constexpr std::chrono::milliseconds kRestPoll{10};
// How often the editing thread looks whether the player has come far enough.
constexpr std::chrono::microseconds kPlayerPoll{100};
// A checkpoint settles the instance this many times (each settling may bring pending work that needs another).
constexpr int kSettleRounds = 3;
// The audio a checkpoint may render while the instance settles, before it is measured: far more than settling takes,
// and far less than the gap to a checkpoint, so that however slowly the editing thread runs beside the player the gig
// holds as many moments.
constexpr double kCheckpointLeadSeconds = 1.0;
// The fade in after a state load, in seconds, and a little more; and the time a turned knob takes to settle.
constexpr double kFadeInSeconds = 0.05;
constexpr double kKnobSettleSeconds = 0.2;
// Mixed into the seed for the moments, so that they do not follow the editor's own draws.
constexpr std::uint32_t kMomentSeedMix = 0x9E3779B9u;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr double kTenMinutesSeconds = 600.0;

using TAV::AUDIO::DatabaseRackModel;
using TAV::AUDIO::TolvarAudioClassTV;

// The sound every checkpoint comes back to.
constexpr const char16_t* kBaseSound[] = {u"Noise Gate", u"Zaduzuzi", u"Studio Reverb"};
constexpr int kSavedStates = 4;
constexpr int kSettleMilliseconds = 20000;
// The steady output a change is judged against: as long as the phrase at most, so that it holds every kind of note
// the phrase plays, and a second at least.
constexpr double kReferenceSeconds = 10.0;
constexpr double kShortestReferenceSeconds = 1.0;

// The audio thread's side: renders the phrase, keeps the figures of every block and counts what the rack did.
class Player {
public:
    Player(TolvarAudioClassTV& i, const GigOptions& options, std::int64_t blocks)
        : instrument(i)
        , frames(options.blockFrames)
        , phrase(DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(options.sampleRate)}))
        , figures(static_cast<std::size_t>(blocks))
        , left(static_cast<std::size_t>(frames))
        , right(static_cast<std::size_t>(frames)) {}

    void Run() {
        const DSP::RenderControlWordScope controlWord;
        DSP::TransportInfo transport;
        transport.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid;
        TAV::AUDIO::Rack& rack = instrument.GetRack();
        std::uint64_t fades = rack.GetFadesBegun();
        std::uint64_t cleared = rack.GetBusyBlocks();
        float lastLeft = 0.0f, lastRight = 0.0f;
        std::size_t at = 0;
        const auto count = static_cast<std::int64_t>(figures.size());
        for (std::int64_t b = 0; b < count && !stopping.load(std::memory_order_relaxed); ++b) {
            for (std::int64_t held = holdAt.load(std::memory_order_acquire);
                 b >= held && !stopping.load(std::memory_order_relaxed); held = holdAt.load(std::memory_order_acquire))
                holdAt.wait(held, std::memory_order_acquire);
            if (at + static_cast<std::size_t>(frames) > phrase.size()) at = 0;
            const float* in[1] = {phrase.data() + at};
            float* out[2] = {left.data(), right.data()};
            instrument.Render(in, out, frames, {}, transport);
            at += static_cast<std::size_t>(frames);

            BlockFigures& f = figures[static_cast<std::size_t>(b)];
            for (int n = 0; n < frames; ++n) {
                const float l = left[static_cast<std::size_t>(n)], r = right[static_cast<std::size_t>(n)];
                f.step = std::max({f.step, std::fabs(l - lastLeft), std::fabs(r - lastRight)});
                f.peak = std::max({f.peak, std::fabs(l), std::fabs(r)});
                if (!std::isfinite(l) || !std::isfinite(r)) f.peak = INFINITY;
                lastLeft = l;
                lastRight = r;
            }
            const std::uint64_t nowFades = rack.GetFadesBegun(), nowCleared = rack.GetBusyBlocks();
            if (nowFades != fades) f.events |= BlockEvent::kFadeBegun;
            if (nowCleared != cleared) f.events |= BlockEvent::kCleared;
            if (rack.IsFaded()) f.events |= BlockEvent::kFaded;
            fades = nowFades;
            cleared = nowCleared;
            rendered.store(b + 1, std::memory_order_release);
        }
        finished.store(true, std::memory_order_release);
    }

    // The player renders up to `block` and waits there until it is held at a later block or let go.
    void HoldAt(std::int64_t block) {
        holdAt.store(block, std::memory_order_release);
        holdAt.notify_one();
    }
    void LetGo() { HoldAt(std::numeric_limits<std::int64_t>::max()); }
    void Stop() {
        stopping.store(true);
        LetGo();
    }

    TolvarAudioClassTV& instrument;
    const int frames;
    const std::vector<float> phrase;
    std::vector<BlockFigures> figures;
    std::vector<float> left, right;
    std::atomic<std::int64_t> rendered{0};
    std::atomic<bool> finished{false};
    std::atomic<bool> stopping{false};
    // The editor's next moment (or, while a checkpoint settles, the audio it may take): the player does not run past
    // it before the editor has come to it, so that the gig holds as many moments however fast the machine renders
    // and however slowly the editing thread is scheduled.
    std::atomic<std::int64_t> holdAt{std::numeric_limits<std::int64_t>::max()};
};

// The editing thread's side: one random action per moment.
class Editor {
public:
    Editor(TolvarAudioClassTV& i, DatabaseRackModel& m, std::vector<int> types_, std::uint32_t seed, GigReport& r,
           int maxComponents_)
        : instrument(i)
        , model(m)
        , types(std::move(types_))
        , random(seed)
        , report(r)
        , maxComponents(maxComponents_) {}

    // `block`: the audio block rendered when the moment came, for the knob turns.
    void Act(std::int64_t block, std::vector<std::int64_t>& knobTurns) {
        TAV::DB::Rack& rack = model.GetRack();
        PM::UndoBuffer& undo = *model.GetDatabase().GetUndoBuffer();
        const int users = rack.CountUserComponents();
        switch (Pick(10)) {
        case 0:
        case 1:
            if (users < maxComponents) {
                (void)model.InsertComponent(types[static_cast<std::size_t>(Pick(static_cast<int>(types.size())))]);
                ++report.inserts;
                break;
            }
            [[fallthrough]];
        case 2:
            if (TAV::COMP::Component* c = User()) {
                (void)rack.RemoveComponent(*c);
                ++report.removals;
            }
            break;
        case 3:
            if (TAV::COMP::Component* c = User()) {
                rack.MoveComponent(*c, User(), Pick(2) == 0);
                ++report.moves;
            }
            break;
        case 4:
        case 5:
            if (TurnKnobs()) {
                knobTurns.push_back(block);
                ++report.knobTurns;
            }
            break;
        case 6:
            if (undo.CanUndo() && undo.Undo()) ++report.undos;
            break;
        case 7:
            if (undo.CanRedo() && undo.Redo()) ++report.redos;
            break;
        case 8: {
            std::vector<std::byte>& slot = saved[static_cast<std::size_t>(Pick(kSavedStates))];
            if (instrument.WriteState(slot)) ++report.saves;
            break;
        }
        default: {
            // One of the states saved since the last checkpoint, whichever comes first from a random slot on.
            const int first = Pick(kSavedStates);
            for (int k = 0; k < kSavedStates; ++k) {
                const std::vector<std::byte>& slot = saved[static_cast<std::size_t>((first + k) % kSavedStates)];
                std::u16string error;
                if (slot.empty()) continue;
                if (instrument.ReadState(slot, error)) ++report.loads;
                break;
            }
            break;
        }
        }
        instrument.RunPendingWork();
    }

    // The saved states go, so that a checkpoint measures the instance alone.
    void ForgetSavedStates() {
        for (auto& slot : saved)
            std::vector<std::byte>().swap(slot);
    }

private:
    int Pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    TAV::COMP::Component* User() {
        const int users = model.GetRack().CountUserComponents();
        return users > 0 ? model.GetUserComponent(Pick(users)) : nullptr;
    }

    // One to four knobs of one component, each to a random position.
    bool TurnKnobs() {
        TAV::COMP::Component* c = User();
        TAV::COMP::ComponentAudioBase* unit = c != nullptr ? c->GetAudio() : nullptr;
        if (unit == nullptr || unit->GetParameters().empty()) return false;
        const auto& parameters = unit->GetParameters();
        bool turned = false;
        for (int k = Pick(4); k >= 0; --k) {
            TAV::COMP::ParameterBase& p =
                *parameters[static_cast<std::size_t>(Pick(static_cast<int>(parameters.size())))];
            if (p.ReadsData()) continue;
            p.SetNormalized(static_cast<float>(random() % 1001) / 1000.0f);
            turned = true;
        }
        return turned;
    }

    TolvarAudioClassTV& instrument;
    DatabaseRackModel& model;
    const std::vector<int> types;
    std::mt19937 random;
    GigReport& report;
    const int maxComponents;
    std::array<std::vector<std::byte>, kSavedStates> saved;
};

double GrowthPerTenMinutes(const std::vector<Checkpoint>& checkpoints, double warmUpSeconds,
                           std::size_t ProcessFigures::*field) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Checkpoint& c : checkpoints) {
        if (c.audioSeconds < warmUpSeconds) continue;
        const double x = c.audioSeconds, y = static_cast<double>(c.figures.*field);
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    if (n < 2 || d <= 0) return 0.0;
    return (n * sxy - sx * sy) / d * kTenMinutesSeconds;
}

// The most the phrase's loudest sample stands above the loudest of any stretch of `frames` of it, played in a loop.
float Swell(const std::vector<float>& phrase, std::size_t frames) {
    float loudest = 0.0f;
    for (const float x : phrase)
        loudest = std::max(loudest, std::fabs(x));
    if (phrase.empty() || frames == 0) return 1.0f;
    // Peaks of blocks of a sixteenth of the stretch; a stretch's peak is the largest of its blocks, give or take the
    // block at its end, which the stretch may only partly hold: that block is left out, so the quietest is lower.
    const std::size_t block = std::max<std::size_t>(1, frames / 16);
    std::vector<float> peaks((phrase.size() + block - 1) / block, 0.0f);
    for (std::size_t n = 0; n < phrase.size(); ++n)
        peaks[n / block] = std::max(peaks[n / block], std::fabs(phrase[n]));
    const std::size_t span = frames / block - 1;
    float quietest = loudest;
    for (std::size_t first = 0; first < peaks.size(); ++first) {
        float peak = 0.0f;
        for (std::size_t k = 0; k < span; ++k)
            peak = std::max(peak, peaks[(first + k) % peaks.size()]);
        quietest = std::min(quietest, peak);
    }
    return quietest > 0.0f ? loudest / quietest : INFINITY;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool StartInstance(TolvarAudioClassTV& instrument, DatabaseRackModel& model, const GigOptions& options,
                   std::vector<int>& types, std::vector<std::byte>& base) {
    instrument.SetStateFormat(std::make_unique<HOST::SoundDocumentState>());
    // The host would not let the rack fall silent for a render that runs faster than the audio.
    instrument.SetOverloadProtection(false);
    for (const TAV::COMP::ComponentDescriptor* d : model.GetRegistry().GetDescriptorList())
        if (d->category != u"Hidden") types.push_back(d->typeId);
    if (!instrument.Initialize(nullptr, {1, 2}) || types.empty()) return false;
    instrument.SetSampleRate(options.sampleRate);
    // Every type is made once before the first measurement, so that what a kind of component builds once for the
    // life of the process (the cabinets' responses, for one) is there already: the first amplifier of the gig may
    // come at any moment, and would be counted as growth.
    for (const int type : types)
        (void)model.InsertComponent(type);
    (void)instrument.WaitUntilSettled(kSettleMilliseconds);
    model.GetRack().ClearRack();
    model.GetDatabase().GetUndoBuffer()->Reset();
    for (int round = 0; round < kSettleRounds; ++round) {
        (void)instrument.WaitUntilSettled(kSettleMilliseconds);
        instrument.RunPendingWork();
    }
    for (const char16_t* name : kBaseSound)
        if (model.InsertComponent(model.GetRegistry().FindTypeByName(name)) == nullptr) return false;
    return instrument.WriteState(base) && instrument.WaitUntilSettled(kSettleMilliseconds);
}

// One started instance through the gig: the player on an audio thread of its own, the editor at random moments and
// the measurements at every checkpoint on the calling thread, then the judgement of every change.
class Gig {
public:
    Gig(TolvarAudioClassTV& i, DatabaseRackModel& m, const GigOptions& o, std::vector<int> types,
        std::vector<std::byte> b, GigReport& r, std::chrono::steady_clock::time_point s)
        : instrument(i)
        , model(m)
        , options(o)
        , base(std::move(b))
        , report(r)
        , start(s)
        , secondsPerBlock(o.blockFrames / o.sampleRate)
        , player(i, o, static_cast<std::int64_t>(o.audioSeconds * o.sampleRate) / o.blockFrames)
        , editor(i, m, std::move(types), o.seed, r, o.maxComponents)
        , moments(o.seed ^ kMomentSeedMix)
        , gap(o.shortestGapSeconds, o.longestGapSeconds) {
        knobTurns.reserve(static_cast<std::size_t>(o.audioSeconds / o.shortestGapSeconds) + 1);
    }

    void Play() {
        instrument.Activate();
        std::thread audio([this] { player.Run(); });
        const auto checkpointBlocks = static_cast<std::int64_t>(options.checkpointSeconds / secondsPerBlock);
        std::int64_t nextCheckpoint = 0;
        std::int64_t nextMoment = 0;
        while (!player.finished.load(std::memory_order_acquire)) {
            const std::int64_t now = player.rendered.load(std::memory_order_acquire);
            if (now >= nextCheckpoint) {
                // A checkpoint waits for the audio thread to settle and fade in: the player runs on meanwhile, but
                // not past a second of audio.
                player.HoldAt(now + static_cast<std::int64_t>(kCheckpointLeadSeconds / secondsPerBlock));
                if (!TakeCheckpoint(now)) break;
                nextCheckpoint = now + checkpointBlocks;
                nextMoment = BlocksUntilNextMoment(player.rendered.load());
                player.HoldAt(nextMoment);
                continue;
            }
            WaitFor(std::min(nextMoment, nextCheckpoint));
            if (player.finished.load(std::memory_order_acquire)) break;
            if (player.rendered.load(std::memory_order_acquire) >= nextMoment) {
                // The audio runs on while the editor acts, as a host's would (an edit waits for the rack to fade
                // out), up to the next moment: a slow editing thread does not let the player outrun the moments.
                nextMoment = BlocksUntilNextMoment(nextMoment);
                player.HoldAt(nextMoment);
                editor.Act(player.rendered.load(std::memory_order_acquire), knobTurns);
            }
        }
        player.Stop();
        audio.join();
        instrument.Deactivate();
        Judge();
    }

private:
    std::int64_t BlocksUntilNextMoment(std::int64_t now) {
        return now + static_cast<std::int64_t>(gap(moments) / secondsPerBlock);
    }

    void WaitFor(std::int64_t block) const {
        while (player.rendered.load(std::memory_order_acquire) < block &&
               !player.finished.load(std::memory_order_acquire))
            std::this_thread::sleep_for(kPlayerPoll);
    }

    // Back to the base sound, with no history and no saved states, then measured. False ends the gig: the base
    // sound did not load, or the player finished meanwhile.
    bool TakeCheckpoint(std::int64_t now) {
        std::u16string error;
        if (!instrument.ReadState(base, error)) {
            report.failure = "the base sound did not load";
            return false;
        }
        model.GetDatabase().GetUndoBuffer()->Reset();
        editor.ForgetSavedStates();
        for (int round = 0; round < kSettleRounds; ++round) {
            (void)instrument.WaitUntilSettled(kSettleMilliseconds);
            instrument.RunPendingWork();
        }
        // The fade in after the base sound has loaded, and a little more; the player is held there.
        const std::int64_t fadedIn =
            player.rendered.load() + static_cast<std::int64_t>(kFadeInSeconds / secondsPerBlock) + 1;
        player.HoldAt(fadedIn);
        WaitFor(fadedIn);
        const ProcessFigures figures = FiguresAtRest();
        // The player's thread ends with the last block: a checkpoint that it outran measures nothing.
        if (player.finished.load(std::memory_order_acquire)) return false;
        report.checkpoints.push_back({static_cast<double>(now) * secondsPerBlock, figures});
        ReportProgress(report.checkpoints.back());
        return true;
    }

    ProcessFigures FiguresAtRest() {
        // The allocator gives back its free pages first, so that resident memory counts what is held.
        (void)malloc_trim(0);
        // The worker threads of components that have just left (a loop station's, a tape deck's) end on their own a
        // moment later: a checkpoint measures the instance at rest, so it gives them up to a second to go.
        ProcessFigures figures = ReadProcessFigures();
        for (int wait = 0; wait < kRestPolls && !report.checkpoints.empty() &&
                           (figures.threads != report.checkpoints.back().figures.threads ||
                            figures.descriptors != report.checkpoints.back().figures.descriptors);
             ++wait) {
            std::this_thread::sleep_for(kRestPoll);
            instrument.RunPendingWork();
            figures = ReadProcessFigures();
        }
        return figures;
    }

    void ReportProgress(const Checkpoint& c) const {
        if (!options.progress) return;
        char line[160];
        std::snprintf(line, sizeof line,
                      "%7.0f s audio, %6.1f s wall: heap %.2f MiB, RSS %.2f MiB, %d threads, %d descriptors",
                      c.audioSeconds, Seconds(start), c.figures.heapBytes / kBytesPerMiB,
                      c.figures.residentBytes / kBytesPerMiB, c.figures.threads, c.figures.descriptors);
        options.progress(line);
    }

    void Judge() {
        report.audioSeconds = static_cast<double>(player.rendered.load()) * secondsPerBlock;
        report.clearedBlocks = instrument.GetRack().GetBusyBlocks();
        ClickJudgeOptions judge;
        judge.blockFrames = options.blockFrames;
        judge.fadeFrames = static_cast<int>(std::lround(options.sampleRate * TAV::AUDIO::Rack::kFadeSeconds));
        judge.referenceBlocks = static_cast<int>(kReferenceSeconds / secondsPerBlock);
        judge.minimumReference = static_cast<int>(kShortestReferenceSeconds / secondsPerBlock);
        judge.knobSettleBlocks = static_cast<int>(kKnobSettleSeconds / secondsPerBlock);
        judge.swell = Swell(player.phrase, static_cast<std::size_t>(judge.minimumReference) *
                                               static_cast<std::size_t>(options.blockFrames));
        report.swell = judge.swell;
        report.clicks = JudgeChanges(player.figures, player.rendered.load(), knobTurns, judge);
    }

    TolvarAudioClassTV& instrument;
    DatabaseRackModel& model;
    const GigOptions& options;
    const std::vector<std::byte> base;
    GigReport& report;
    const std::chrono::steady_clock::time_point start;
    const double secondsPerBlock;
    Player player;
    Editor editor;
    std::mt19937 moments;
    std::uniform_real_distribution<double> gap;
    std::vector<std::int64_t> knobTurns;
};

} // namespace

double GigReport::HeapGrowthPerTenMinutes(double warmUpSeconds) const {
    return GrowthPerTenMinutes(checkpoints, warmUpSeconds, &ProcessFigures::heapBytes);
}

double GigReport::ResidentGrowthPerTenMinutes(double warmUpSeconds) const {
    return GrowthPerTenMinutes(checkpoints, warmUpSeconds, &ProcessFigures::residentBytes);
}

GigReport RunGig(const GigOptions& options) {
    GigReport report;
    report.before = ReadProcessFigures();
    const auto start = std::chrono::steady_clock::now();
    if (!HOST::StartLibraries()) {
        report.failure = "the libraries did not start";
        return report;
    }
    // What the run keeps of itself is allocated before the first measurement.
    report.checkpoints.reserve(static_cast<std::size_t>(options.audioSeconds / options.checkpointSeconds) + 2);
    {
        TolvarAudioClassTV instrument;
        auto owned = std::make_unique<DatabaseRackModel>(HOST::MakeCatalogue());
        DatabaseRackModel& model = *owned;
        instrument.SetRackModel(std::move(owned));
        std::vector<int> types;
        std::vector<std::byte> base;
        if (!StartInstance(instrument, model, options, types, base)) {
            report.failure = "the instance did not start";
        } else {
            Gig gig(instrument, model, options, std::move(types), std::move(base), report, start);
            gig.Play();
        }
    }
    HOST::StopLibraries();
    report.after = ReadProcessFigures();
    report.wallSeconds = Seconds(start);
    return report;
}

std::string Failures(const GigReport& report, const GigOptions& options, double growthPerTenMinutes) {
    std::string failures;
    auto fail = [&](const std::string& line) { failures += line + "\n"; };
    if (!report.failure.empty()) fail(report.failure);
    if (report.audioSeconds + 1.0 < options.audioSeconds) fail("the run ended early");
    if (!report.clicks.finite) fail("the output was not always finite");
    const double secondsPerBlock = options.blockFrames / options.sampleRate;
    for (const Click& c : report.clicks.clicks)
        fail("a click " + DescribeClick(c, secondsPerBlock));
    if (report.clicks.clickCount > static_cast<int>(report.clicks.clicks.size()))
        fail("and " + std::to_string(report.clicks.clickCount - static_cast<int>(report.clicks.clicks.size())) +
             " more clicks");
    if (report.clicks.judged == 0) fail("no change of the rack could be judged");
    const double heap = report.HeapGrowthPerTenMinutes(options.warmUpSeconds);
    const double resident = report.ResidentGrowthPerTenMinutes(options.warmUpSeconds);
    if (heap >= growthPerTenMinutes) fail("the heap grows by " + std::to_string(heap) + " bytes per ten minutes");
    if (resident >= growthPerTenMinutes)
        fail("resident memory grows by " + std::to_string(resident) + " bytes per ten minutes");
    for (const Checkpoint& c : report.checkpoints) {
        const ProcessFigures& first = report.checkpoints.front().figures;
        if (c.figures.threads != first.threads || c.figures.descriptors != first.descriptors) {
            fail("threads or descriptors changed between checkpoints, at " + std::to_string(c.audioSeconds) + " s");
            break;
        }
    }
    if (report.after.threads != report.before.threads)
        fail("threads: " + std::to_string(report.before.threads) + " before, " + std::to_string(report.after.threads) +
             " after");
    if (report.after.descriptors != report.before.descriptors)
        fail("descriptors: " + std::to_string(report.before.descriptors) + " before, " +
             std::to_string(report.after.descriptors) + " after");
    return failures;
}

std::string Describe(const GigReport& report, const GigOptions& options) {
    char text[1024];
    const double heap = report.HeapGrowthPerTenMinutes(options.warmUpSeconds);
    const double resident = report.ResidentGrowthPerTenMinutes(options.warmUpSeconds);
    std::snprintf(text, sizeof text,
                  "audio %.0f s in %.1f s wall (%.1f times real time)\n"
                  "edits: %d inserts, %d removals, %d moves, %d knob moments, %d undos, %d redos, %d saves, %d loads\n"
                  "changes judged %d, not judged %d (near a knob turn or another change), clicks %d\n"
                  "worst step %.3f of its bound, worst peak %.3f of its bound (the phrase's swell %.2f); %llu blocks "
                  "cleared by an edit\n"
                  "memory after the warm-up: heap %+.0f bytes, resident %+.0f bytes per ten minutes\n"
                  "threads %d before, %d after; descriptors %d before, %d after\n",
                  report.audioSeconds, report.wallSeconds,
                  report.wallSeconds > 0 ? report.audioSeconds / report.wallSeconds : 0.0, report.inserts,
                  report.removals, report.moves, report.knobTurns, report.undos, report.redos, report.saves,
                  report.loads, report.clicks.judged, report.clicks.unjudged, report.clicks.clickCount,
                  static_cast<double>(report.clicks.worstStepRatio), static_cast<double>(report.clicks.worstPeakRatio),
                  static_cast<double>(report.swell), static_cast<unsigned long long>(report.clearedBlocks), heap,
                  resident, report.before.threads, report.after.threads, report.before.descriptors,
                  report.after.descriptors);
    return text;
}

} // namespace MV::GIG
