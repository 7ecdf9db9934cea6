#pragma once
// The tape recorder and player that both tape decks run. It plays a file of any readable format through the
// player chain, with a loop region, a volume ramped without clicks, peak meters and a seekable position; it
// records the rack's signal at its place through a record volume and a limiter into a 24-bit WAV take through the
// writer chain; and two decks can run in step through a shared block of request flags, the deck link.
//
// Audio thread: HandleRequests once per control block, then Process and Record; they never wait, never allocate
// and never touch a file. Files are opened, completed and loaded on the owner's file thread (RunFileWork), which
// the deck asks for through its host whenever it needs one; the GUI thread may do the same work directly.

#include "dsp/base/AudioBlock.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/ParamRamp.h"
#include "dsp/dynamics/TavLimiter.h"
#include "gp/files/FilePath.h"
#include "gp/storage/IStorage.h"
#include "gp/storage/Stream.h"
#include "gp/threads/Mutex.h"
#include "gp/xml/XmlDocument.h"
#include "media/tapedeck/PlayerChain.h"
#include "media/writers/WriterChain.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace MV::MEDIA {

// What a deck needs from the rack that owns it. Implemented by the tape-deck components.
class TapeDeckHost {
public:
    // The engine's sample rate now.
    [[nodiscard]] virtual float GetEngineSampleRate() = 0;
    // Shows an English message, translated, to the user. Any thread but the audio thread.
    virtual void ShowMessage(std::u16string_view text) = 0;
    // Audio thread too: asks the owner to call RunFileWork soon on a thread that may touch files.
    virtual void RequestFileWork() = 0;
    // The setting "TapeDeckLoadFolder".
    [[nodiscard]] virtual std::u16string ReadLoadFolder() = 0;
    virtual void WriteLoadFolder(std::u16string_view path) = 0;
    // Where a new take goes: a file that does not exist yet, empty when there is no place for one. The default is
    // the application's temporary folder.
    [[nodiscard]] virtual GP::FilePath NewTakePath(std::u16string_view prefix);
    // A new take's storage on a file that does not exist yet; null when it cannot be made.
    [[nodiscard]] virtual std::unique_ptr<GP::IStorage> CreateTakeStorage(const GP::FilePath& path);

protected:
    ~TapeDeckHost() = default;
};

// Ten request flags shared by the two decks: each request is raised by the GUI (or a deck), done first by the
// master deck and then by the other, which ends it.
struct DeckLink {
    struct Request {
        std::atomic<bool> raised{false};
        std::atomic<bool> masterDone{false};
        std::atomic<bool> slaveDone{false};
    };
    std::atomic<bool> syncEnabled{false};
    Request play;
    Request pause;
    Request stop;

    void Clear();
};

class TapeDeckBase : public DSP::EffectBase {
public:
    static constexpr std::int64_t kMinimumLoopLength = 256;
    static constexpr int kWorkFrames = 512;
    static constexpr int kTakeBits = 24;
    static constexpr const char16_t* kTakePrefix = u"TapeDeck 1";
    static constexpr const char16_t* kLoadFailed =
        u"Sorry, the file couldn't be loaded.\nEither we don't support the format or the file is corrupted";
    static constexpr const char16_t* kCreateFailed = u"Sorry, the file couldn't be created.\n";
    static constexpr const char16_t* kSaveFailed = u"Sorry, the file couldn't be saved.";
    static constexpr const char16_t* kTakeIncomplete =
        u"Sorry, the recording couldn't be written completely.\nWhat was recorded until then is kept.";

    explicit TapeDeckBase(bool isMaster);
    ~TapeDeckBase() override;

    void SetHost(TapeDeckHost* host) { host_ = host; }
    void SetDeckLink(DeckLink* link) { link_ = link; }

    // Parameters (GUI thread, or events on the audio thread): flags, ramp targets and the chains' positions only.
    void setVolume(float v);
    [[nodiscard]] float getVolume() const;
    void setRecordVolume(float v);
    [[nodiscard]] float getRecordVolume() const { return recordVolume_.load(); }
    void setPlay(bool on);
    [[nodiscard]] bool getPlay() const;
    void setStop(bool on);
    void setRec(bool on);
    [[nodiscard]] bool getRec() const { return recordArmed_.load(); }
    void setLoop(bool on);
    [[nodiscard]] bool getLoop() const;
    void setLoopStart(float fraction);
    void setLoopEnd(float fraction);
    void setLoopStartHere(bool on);
    void setLoopEndHere(bool on);
    [[nodiscard]] float getLoopStart() const;
    [[nodiscard]] float getLoopEnd() const;
    void setPlayPosition(float fraction);
    [[nodiscard]] float getPlayPosition() const;
    [[nodiscard]] float displayLimitingLamp() const;

    // Audio thread.
    void HandleRequests();
    // Playback into the block (replacing it), the volume ramped over it.
    void Process(DSP::AudioBlock& block);
    // The rack's signal at the deck's place: metered and, while recording, handed to the writer.
    void Record(const DSP::ConstAudioBlock& input);

    // File thread or GUI thread.
    [[nodiscard]] bool LoadFile(const GP::FilePath& path, bool stopFirst);
    [[nodiscard]] bool StartRecording();
    // Completes the take (if any) and copies the deck's file to the path, then plays the copy. Saving onto the
    // deck's own file does nothing and succeeds.
    [[nodiscard]] bool SaveAs(const GP::FilePath& target);
    // What the deck asked the host for: a take to start, or a finished take to complete and load.
    void RunFileWork();

    // GUI thread.
    struct Peaks {
        float left = 0.0f;
        float right = 0.0f;
    };
    Peaks TakePeaks();
    [[nodiscard]] std::u16string FormatTime(std::int64_t frames) const;
    [[nodiscard]] std::u16string FormatPosition() const;
    [[nodiscard]] std::u16string FormatLength() const;
    [[nodiscard]] std::u16string FormatFraction(float fraction) const;
    void WriteState(GP::XmlNode& node) const;
    void ReadState(const GP::XmlNode& node);
    [[nodiscard]] bool WriteChunk(GP::Stream& stream) const;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream);
    // ReadChunk's first half: the file the chunk names, or none (also for a name that cannot be a path); false
    // for a damaged chunk. LoadFile then takes it.
    [[nodiscard]] static bool ParseChunk(GP::Stream& stream, std::optional<GP::FilePath>& file);

    [[nodiscard]] GP::FilePath GetFilePath() const;
    [[nodiscard]] bool IsPlayerOpen() const { return player_ && player_->IsPathOpen(); }
    [[nodiscard]] bool IsRecording() const { return recordArmed_.load() && running_.load(); }
    // The transport runs: playing, or recording while armed.
    [[nodiscard]] bool IsRunning() const { return running_.load(); }
    // The file's length in frames of the engine's rate (stretched), or the frames recorded so far while armed.
    [[nodiscard]] std::int64_t GetLength() const;
    [[nodiscard]] PlayerChain& GetPlayer() { return *player_; }

    // Called after a file was loaded or a take started; the first deck resets its tune, speed and transpose.
    virtual void OnAfterLoad() {}

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane { kPlayLane = 0, kRecordLane = 1 };

    void StartTransport(bool on);
    void StopTransport();
    void SetLaneTarget(Lane lane, float gain);
    void RaiseRequest(DeckLink::Request& request);
    [[nodiscard]] bool Synced() const { return link_ && link_->syncEnabled.load(); }
    [[nodiscard]] bool Sees(const DeckLink::Request& request) const;
    void Serve(DeckLink::Request& request, void (TapeDeckBase::*action)());
    void PlayRequested() { StartTransport(true); }
    void PauseRequested();
    void StopRequested() { StopTransport(); }
    // Closes the writer and tells the user when the take is incomplete. Under the deck lock.
    void FinishTake();
    void Message(const char16_t* text);
    [[nodiscard]] double EngineRate() const;
    [[nodiscard]] std::int64_t PlayerLength() const;
    [[nodiscard]] bool PlayerTrackPlaying() const;

    std::unique_ptr<PlayerChain> player_;
    DSP::AudioBlock work_;
    std::atomic<float> playbackVolume_{1.0f};
    std::atomic<float> recordVolume_{1.0f};
    std::unique_ptr<WriterChain> writer_;
    GP::FilePath file_; // under the deck lock
    std::atomic<bool> recordArmed_{false};
    std::atomic<bool> running_{false};
    const bool isMaster_;
    DSP::ParamRamp ramp_;                   // the audio thread's
    std::atomic<float> laneTarget_[2] = {}; // written anywhere, taken into the ramp by HandleRequests
    std::atomic<bool> rampPending_{false};
    DeckLink* link_ = nullptr;
    DSP::TavLimiter limiter_;
    std::atomic<float> playPeak_[2] = {};
    std::atomic<float> recordPeak_[2] = {};
    std::atomic<bool> reloadPending_{false};
    std::atomic<bool> takeRequested_{false};
    std::atomic<bool> takeFailed_{false}; // the writer reported a failure on the way
    mutable GP::Mutex deckLock_;
    TapeDeckHost* host_ = nullptr;
};

} // namespace MV::MEDIA
