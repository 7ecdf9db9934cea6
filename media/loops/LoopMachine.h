#pragma once
// The recording and playback engine behind the loop station: two loops (A and B), each a stack of takes, recorded
// from the stereo input, overdubbed, multiplied by whole lengths, played in reverse, stepped back and forth through
// the takes and switched with cross-fades. Every take's audio lives in a disk-backed cache per channel and loop; a
// worker appends what the audio thread records and loads the pages that playback will need next.
//
// Audio thread: Process only; it try-locks the machine lock and never waits, allocates (but for a pool that ran
// dry) or touches a file. Control setters are single-word writes read at the next block. Clear and Stop belong to a
// control thread. All positions and lengths are frames at the machine's internal rate.

#include "dsp/base/AudioBlock.h"
#include "dsp/resample/BlockResampler.h"
#include "gp/containers/ThreadSafePool.h"
#include "gp/files/FilePath.h"
#include "gp/memory/Aligner.h"
#include "gp/storage/Stream.h"
#include "gp/threads/Mutex.h"
#include "media/loops/SampleCache.h"
#include "media/writers/Asyncer.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace MV::MEDIA {

// What the machine needs from the rack that owns it. Implemented by the loop-station component.
class LoopMachineHost {
public:
    // The folder for the machine's sample files (they are removed as soon as they are open).
    [[nodiscard]] virtual std::string GetTemporaryFolder() = 0;
    // Shows an English message, translated, to the user. Called on the worker thread.
    virtual void ShowMessage(std::u16string_view text) = 0;

protected:
    ~LoopMachineHost() = default;
};

// Fades the input at the edges of an overdub and, when a fresh recording ends, makes the seam: the last 512
// recorded frames cross-faded (equal power) into the 512 frames heard before the recording began.
class LoopSmoother {
public:
    static constexpr int kFadeFrames = 512;

    virtual ~LoopSmoother() = default;
    void Init();
    // Input to output (same length). True when this block produced the seam block.
    bool Process(const DSP::ConstAudioBlock& input, DSP::AudioBlock& output, bool play, bool record);
    [[nodiscard]] bool IsFadingOut() const noexcept { return fadingOut_; }
    [[nodiscard]] const DSP::AudioBlock& Seam() const noexcept { return seam_; }

private:
    std::atomic<bool> previousPlay_{false}; // read by SelectLoop on control threads
    bool previousRecord_ = false;
    int fadeIn_ = 0;
    int fadeOut_ = 0;
    bool fadingOut_ = false;
    float preRoll_[2][kFadeFrames] = {};
    float tail_[2][kFadeFrames] = {};
    std::int64_t preRollWritten_ = 0;
    std::int64_t tailWritten_ = 0;
    DSP::AudioBlock seam_;
};

class LoopMachine;

class Loop {
public:
    struct Take;
    // One contiguous recording pass inside a take. A loop position p is served when start <= p mod period <= end.
    struct Snippet {
        Snippet* previous = nullptr; // older
        Snippet* next = nullptr;     // newer
        int start = 0;
        int end = 0;                  // inclusive
        std::int64_t cacheOffset = 0; // frames into both channel caches
        int period = 0;
        int recorded = 0;
        Take* take = nullptr;
    };
    // One recorded version of the whole loop; never edited once closed.
    struct Take {
        Take* previous = nullptr; // newer
        Take* next = nullptr;     // older
        Snippet* newest = nullptr;
        int snippetCount = 0;
        bool boundary = false; // holds no audio and ends every search through the takes
        bool reversed = false; // the data of its passes runs backwards
        double songStart = 0.0;
        int number = 0;
        int startPosition = 0;
    };

    static constexpr int kPoolItems = 64;

    explicit Loop(int cachePages = Cache::kDefaultPageCount);
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    [[nodiscard]] bool Init(CacheFile left, CacheFile right);
    void Reset();
    // Worker: services both caches and refills the pools.
    void Service();

    // Audio thread (or a holder of the machine lock) from here on.
    [[nodiscard]] int LengthAt(int layer) const;
    [[nodiscard]] int BaseLengthAt(int layer) const;
    [[nodiscard]] int CountTakesFrom(int layer) const;
    [[nodiscard]] int TakeCount() const noexcept { return takeCount_; }
    [[nodiscard]] const Take* TakeAt(int layer) const;
    // Renders count frames from position (backwards with reverse) into out[offset...], from the takes at layer.
    void Render(int position, DSP::AudioBlock& out, int offset, int count, int layer, bool reverse, bool zeroFill);
    // Pushes prefetch requests for the data that plays the frames [from, to) at the layer, walking forwards.
    // False when a request did not fit.
    [[nodiscard]] bool RequestRange(int from, int to, int layer);

    [[nodiscard]] Cache& LeftCache() noexcept { return left_; }

private:
    friend class LoopMachine;

    struct Serving {
        const Snippet* snippet = nullptr;
        int frames = 0;
    };
    [[nodiscard]] Serving Find(int position, int layer, bool reverse) const;
    [[nodiscard]] const Take* FirstTakeFrom(int layer) const;
    void DropTakesAbove(int layer);
    void PushTake(Take* take);
    void ReturnTake(Take* take);
    void AppendRecorded(const DSP::ConstAudioBlock& block, int offset, int count);

    Take* newest_ = nullptr;
    std::atomic<int> takeCount_{0}; // read by Undo on control threads
    GP::ThreadSafePool<Take> takePool_;
    GP::ThreadSafePool<Snippet> snippetPool_;
    Cache left_;
    Cache right_;

    // The pass being recorded; only the audio thread reads these while a take is open.
    std::atomic<bool> takeOpen_{false};
    std::atomic<bool> snippetOpen_{false};
    std::atomic<int> lengthOverride_{-1};
    int openStart_ = 0;
    std::int64_t openCacheOffset_ = 0;
    int openPeriod_ = 0;
    int openRecorded_ = 0;

    std::atomic<int> activeLayer_{0};
    std::atomic<int> targetLayer_{0};
    int previousLayer_ = 0;
    // The prefetch window last requested; a very large start means none.
    static constexpr std::int64_t kNoWindow = INT64_MIN;
    std::int64_t windowStart_ = kNoWindow;
    std::int64_t windowEnd_ = kNoWindow;
    std::atomic<bool> forgetWindow_{false};
};

class LoopMachine : public GP::SIMD::Aligner {
public:
    static constexpr int kFadeFrames = 512;
    static constexpr int kWorkFrames = 2048;
    // Between two rates the round trip gives a block a frame or two more or fewer than it took in: the host side
    // keeps this many frames in hand (their latency), so that every block leaves whole.
    static constexpr int kRateMatchFrames = 8;
    static constexpr int kPrefetchWindow = 0x400000; // frames either side of the play position
    static constexpr double kLayerHoldOffSeconds = 0.5;
    static constexpr int kSyncReadPieceBytes = 8192;
    static constexpr const char16_t* kWriteFailed =
        u"Sorry, the loop couldn't be written to disk.\nWhat was recorded until then is kept.";

    enum Lane { kPlaybackVolume = 0, kRecordVolume = 1, kRecordPan = 2, kLaneCount = 4 };

    explicit LoopMachine(int cachePages = Cache::kDefaultPageCount);
    virtual ~LoopMachine();
    LoopMachine(const LoopMachine&) = delete;
    LoopMachine& operator=(const LoopMachine&) = delete;

    void SetHost(LoopMachineHost* host) { host_ = host; }

    // Control thread. Opens the sample files and starts the worker (none with startWorker false: the owner then
    // calls RunWorkerPass itself). False when the files or the memory cannot be had.
    [[nodiscard]] bool Start(bool startWorker = true);
    void Stop();
    [[nodiscard]] bool IsStarted() const noexcept { return started_; }
    // Control thread, under the machine lock.
    void SetRates(float hostRate, float internalRate, int hostBlockSize);
    [[nodiscard]] float GetInternalRate() const noexcept { return internalRate_; }

    // Audio thread: one host block, two channels. play and record are the component's state: stopped, playing,
    // recording, overdubbing.
    void Process(const DSP::ConstAudioBlock& input, DSP::AudioBlock& output, bool play, bool record,
                 bool zeroFillMissing = true);

    // Control, any thread.
    void SelectLoop(bool loopB);
    [[nodiscard]] bool IsLoopSelected() const noexcept;
    void SetReverse(bool on) { reverse_.store(on); }
    [[nodiscard]] bool GetReverse() const { return reverse_.load(); }
    void SetMultiplyOverdub(bool on) { multiply_.store(on); }
    void Undo();
    void Redo();
    void SetLengthOverride(int frames) { CurrentLoop().lengthOverride_.store(frames); }
    [[nodiscard]] int GetPosition() const { return position_.load(); }
    void SetPosition(int frames) { position_.store(frames); }
    void SetSongPosition(double frames) { songPosition_.store(frames); }
    void SetLatency(int frames) { latency_.store(frames); }
    void SetPlaybackVolume(float gain) { laneTarget_[kPlaybackVolume].store(gain); }
    void SetRecordVolume(float gain) { laneTarget_[kRecordVolume].store(gain); }
    void SetRecordPan(float pan) { laneTarget_[kRecordPan].store(pan); }

    // Under the machine lock (or from the audio thread).
    [[nodiscard]] int CurrentLoopLength();
    [[nodiscard]] int CountTakes();
    [[nodiscard]] double PhaseAt(double songPosition);
    [[nodiscard]] int EstimateBeatLength();

    // Control thread (never the audio thread): waits until no take is being recorded in the current loop, then
    // puts a boundary over its takes, which Undo steps back over.
    void Clear();
    // True while the current loop has a take being recorded (Clear would wait for it).
    [[nodiscard]] bool IsTakeOpen() noexcept {
        const Loop& loop = CurrentLoop();
        return loop.takeOpen_.load() || loop.snippetOpen_.load();
    }

    // Loop files and exports (control thread; the audio thread is held off meanwhile). Save writes both loops
    // from their active layers; false when the stream failed. Load reads a whole file before it changes anything:
    // false, and both loops as they were, for anything that is not a complete loop file. Loaded takes go above a
    // boundary, so Undo brings back what the loops held before.
    static constexpr const char* kFileType = "LoopMachine";
    static constexpr std::int32_t kFileVersion = 2;
    static constexpr const char* kLoopType = "loopmachine loop";
    static constexpr std::int32_t kLoopVersion = 1;
    static constexpr int kExportBlockFrames = 16384;
    static constexpr const char16_t* kLayerPrefix = u"Loop Layer ";
    [[nodiscard]] bool Save(GP::Stream& stream, GP::ByteOrder order = GP::ByteOrder::LittleEndian);
    [[nodiscard]] bool Load(GP::Stream& stream);
    // The current loop from its active layer as one 24-bit WAV file (backwards with reverse on).
    [[nodiscard]] bool ExportMix(const GP::FilePath& path);
    // Each take from the active layer down as "Loop Layer N.wav" in the folder, holding only what that take added
    // to the one before it; the oldest is number 1. False when a file could not be written whole.
    [[nodiscard]] bool ExportLayers(const GP::FilePath& folder);
    // Records an audio file of any readable format into the current loop as a fresh take, replacing what it plays
    // (Undo brings that back). The file is read through once first: false, and the loop unchanged, for a file that
    // cannot be opened or read to its end.
    [[nodiscard]] bool ImportAudioFile(const GP::FilePath& path);
    [[nodiscard]] bool IsFileOperationRunning() const noexcept { return fileOperation_.load(); }

    // Worker pass: prefetch and file writes for both loops. Runs on the worker, or on the owner without one.
    void DoAsyncWork();
    void RunWorkerPass() { DoAsyncWork(); }
    [[nodiscard]] Loop& GetLoop(bool loopB) noexcept { return loopB ? loopB_ : loopA_; }
    [[nodiscard]] std::int64_t CacheMemoryBytes() const noexcept;
    [[nodiscard]] GP::Mutex& GetLock() noexcept { return lock_; }

private:
    void ProcessCore(const DSP::ConstAudioBlock& input, DSP::AudioBlock& output, bool play, bool record, bool zeroFill);
    // Converts the internal block back to the host rate and fills the output's n frames from it.
    void ConvertBack(DSP::AudioBlock& output, int n);
    [[nodiscard]] Loop& CurrentLoop() noexcept { return selector_.load() ? loopB_ : loopA_; }
    [[nodiscard]] Loop& OtherLoop() noexcept { return selector_.load() ? loopA_ : loopB_; }
    void StartTake(Loop& loop, int position, bool reverse);
    void CloseSnippet(Loop& loop, int at);
    void WrapRecord(Loop& loop, int loopLength);
    void FinishTake(Loop& loop, int at);
    void RequestPrefetch(Loop& loop);
    void FlipSelector();
    struct LoopImage;
    [[nodiscard]] static bool ReadLoop(GP::Stream& stream, LoopImage& image);
    [[nodiscard]] bool SaveLoop(GP::Stream& stream, Loop& loop, GP::ByteOrder order);
    void ApplyLoop(Loop& loop, const LoopImage& image);
    void WaitForClosedTakes(bool bothLoops);
    struct OldLoopImage;
    [[nodiscard]] static bool ReadOldFormat(GP::Stream& stream, OldLoopImage (&loops)[2], std::int32_t& selected);
    // Under the lock: records the frames into the current loop as a fresh take at the given rate (record volume 1,
    // pan 0.5). `next` gives blocks of at most `blockFrames` frames in a stereo block; false from it ends early.
    template <class Next>
    bool RecordFresh(float rate, int blockFrames, std::int64_t frames, Next&& next);
    void PutBoundary(Loop& loop);
    [[nodiscard]] bool LoadOldFormat(GP::Stream& stream);
    [[nodiscard]] bool ExportLayer(const GP::FilePath& path, Loop& loop, int layer, bool subtractNext);

    Loop loopA_;
    Loop loopB_;
    std::atomic<bool> selector_{false};
    std::atomic<int> pendingSwitch_{0};
    std::atomic<int> position_{0};
    std::atomic<bool> reverse_{false};
    std::atomic<bool> multiply_{false};
    std::atomic<bool> previousPlay_{false}; // read by SelectLoop on control threads
    bool previousRecord_ = false;
    Loop* recordingLoop_ = nullptr; // the loop that holds the open take
    bool takeReverse_ = false;      // the open take's passes run backwards
    int playFadeIn_ = 0;
    int playFadeOut_ = 0;
    int newLoopFade_ = 0;
    int layerFade_ = 0;
    int layerHoldOff_ = 0;
    std::atomic<int> latency_{0};
    std::atomic<double> songPosition_{0.0};

    GP::Mutex lock_;
    DSP::BlockResampler forward_;
    DSP::BlockResampler backward_;
    float hostRate_ = 44100.0f;
    float internalRate_ = 44100.0f;
    DSP::AudioBlock smoothed_;
    DSP::AudioBlock resampled_;
    DSP::AudioBlock internal_;
    DSP::AudioBlock scratch_;
    // Host-rate frames converted back but not yet handed out (only while the rates differ).
    DSP::AudioBlock converted_;
    DSP::AudioBlock carry_;
    int carried_ = 0;
    bool carryPrimed_ = false;
    LoopSmoother smoother_;

    float laneCurrent_[kLaneCount] = {1.0f, 1.0f, 0.5f, 0.0f};
    float laneStep_[kLaneCount] = {};
    float laneTarget0_[kLaneCount] = {1.0f, 1.0f, 0.5f, 0.0f};
    std::atomic<float> laneTarget_[kLaneCount] = {1.0f, 1.0f, 0.5f, 0.0f};
    float rampRate_ = 1.0f / 128.0f;

    Asyncer<LoopMachine> worker_;
    LoopMachineHost* host_ = nullptr;
    std::atomic<bool> started_{false};
    std::atomic<bool> writeFailureShown_{false};
    std::atomic<bool> fileOperation_{false};
};

} // namespace MV::MEDIA
