/*
 * Runs one deck's transport across threads: setters store atomic flags and gain targets,
 * HandleRequests takes them up on the audio thread, and Process and Record move samples through
 * the player and writer chains. recordArmed_ decides which chain the transport, position and
 * length refer to, and running_ whether it moves. Opening and completing files is left to
 * RunFileWork, which setRec and StopTransport request through the host. Ending a take disarms the
 * deck and sets reloadPending_, so that the finished file is closed and then loaded into the
 * player. With sync on, commands become flags in the shared DeckLink, which the master serves
 * before the slave.
 */
#include "media/tapedeck/TapeDeckBase.h"

#include "dsp/base/GainTable.h"
#include "gp/files/FileOperations.h"
#include "gp/files/StatePaths.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/threads/Timing.h"
#include "media/stream/AudioFormatRegistry.h"
#include "media/wav/WaveEncoderStream.h"
#include "media/writers/TakeFileStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace MV::MEDIA {

namespace {
constexpr float kRewindFraction = 0.99f; // Play from here on starts again at the beginning
constexpr int kReadAheadBlock = 1024;    // frames
constexpr int kStopWaitSteps = 50;       // 500 ms for the audio thread to take a stop request
constexpr int kStopWaitStepMs = 10;
constexpr float kLimiterLimit = 0.49999f; // just below 0 dB
constexpr float kLimiterRelease = 0.5f;

// Widens each char to one UTF-16 unit, which is right only for ASCII, such as the digits and
// colons that FormatTime prints.
std::u16string Ascii(const char* text) {
    return {text, text + std::char_traits<char>::length(text)};
}
} // namespace

GP::FilePath TapeDeckHost::NewTakePath(std::u16string_view prefix) {
    return GP::MakeUniqueTempFileName(prefix, u"wav", GP::GetStandardFileType(GP::StandardFileType::Wav));
}

std::unique_ptr<GP::IStorage> TapeDeckHost::CreateTakeStorage(const GP::FilePath& path) {
    auto storage = std::make_unique<TakeFileStorage>();
    if (!storage->Create(path)) return nullptr;
    return storage;
}

// Pending requests go together with the sync mode, so nothing raised earlier is served when sync
// is enabled again.
void DeckLink::Clear() {
    syncEnabled = false;
    for (Request* r : {&play, &pause, &stop}) {
        r->raised = false;
        r->masterDone = false;
        r->slaveDone = false;
    }
}

TapeDeckBase::TapeDeckBase(bool isMaster)
    : isMaster_(isMaster) {
    (void)deckLock_.Create();
    // A deck that has never played is silent: its first play glides up to the volume, as every later one does.
    laneTarget_[kPlayLane] = 0.0f;
    // The record lane starts open, so that input is metered and recorded at full level before any
    // volume is set.
    laneTarget_[kRecordLane] = 1.0f;
    ramp_.SetCurrent(kPlayLane, 0.0f);
    ramp_.SetTarget(kPlayLane, 0.0f);
    ramp_.SetCurrent(kRecordLane, 1.0f);
    ramp_.SetTarget(kRecordLane, 1.0f);
}

TapeDeckBase::~TapeDeckBase() {
    // Released here because a virtual call made from the base class's destructor would no longer
    // reach this class's overrides.
    if (GetLifecycle() != DSP::Lifecycle::None) Release();
}

// ---- lifecycle

bool TapeDeckBase::DoInit() {
    player_ = std::make_unique<PlayerChain>();
    writer_ = std::make_unique<WriterChain>();
    work_.Allocate(2, kWorkFrames);
    player_->SetReadAhead(kReadAheadBlock, 32768);
    return limiter_.Initialize();
}

void TapeDeckBase::DoRelease() {
    GP::MutexLock lock(deckLock_);
    if (player_) (void)player_->Close();
    // The take is completed while the writer still exists; without a writer FinishTake returns at
    // once.
    FinishTake();
    player_.reset();
    writer_.reset();
    limiter_.Release();
}

void TapeDeckBase::DoSetup() {
    // Half a second of read-ahead in whole blocks, with one added: at 44100 Hz, 22050 / 1024 is
    // 21.5, so 22 blocks or 22528 frames.
    const int level = (static_cast<int>(std::floor(sampleRate / 2.0f / kReadAheadBlock)) + 1) * kReadAheadBlock;
    player_->SetReadAhead(kReadAheadBlock, level);
    limiter_.Prepare(sampleRate, blockSize);
    ramp_.Configure(sampleRate, blockSize);
    GP::MutexLock lock(deckLock_);
    if (player_->IsPathOpen()) player_->SetOutputRate(sampleRate);
    // An open take keeps the rate it was created with; only the engine's side follows the change.
    if (writer_->IsPathOpen()) writer_->SetRates(EngineRate(), writer_->GetInnerRate());
}

void TapeDeckBase::DoReset() {
    limiter_.Reset();
}

void TapeDeckBase::DoSwitchOn(bool /*smooth*/) {
    limiter_.setParamLimit(kLimiterLimit);
    limiter_.setParamRelease(kLimiterRelease);
    limiter_.SwitchOn(false);
}

void TapeDeckBase::DoSwitchOff(bool /*smooth*/) {
    limiter_.SwitchOff(false);
}

// ---- parameters

void TapeDeckBase::SetLaneTarget(Lane lane, float gain) {
    // The target is stored before the flag is released, so a HandleRequests that sees the flag
    // also sees this target or a newer one. ramp_ itself is left to the audio thread.
    laneTarget_[lane].store(gain);
    rampPending_.store(true, std::memory_order_release);
}

// One control serves two gains: the record volume while armed, the playback volume otherwise.
// getVolume makes the same choice.
void TapeDeckBase::setVolume(float v) {
    if (recordArmed_.load()) {
        recordVolume_ = v;
        SetLaneTarget(kRecordLane, DSP::FaderGain(v));
    } else {
        playbackVolume_ = v;
        SetLaneTarget(kPlayLane, DSP::FaderGain(v));
    }
}

float TapeDeckBase::getVolume() const {
    return recordArmed_.load() ? recordVolume_.load() : playbackVolume_.load();
}

void TapeDeckBase::setRecordVolume(float v) {
    recordVolume_ = v;
    SetLaneTarget(kRecordLane, DSP::FaderGain(v));
}

void TapeDeckBase::RaiseRequest(DeckLink::Request& request) {
    // raised is set last, so a deck that sees it finds both done flags cleared. A masterDone left
    // over from an earlier request would let the slave act before the master.
    request.slaveDone = false;
    request.masterDone = false;
    request.raised = true;
}

bool TapeDeckBase::Sees(const DeckLink::Request& request) const {
    // The slave sees a request only after the master has carried it out, the same order that Serve
    // keeps.
    return isMaster_ ? request.raised.load() : request.raised.load() && request.masterDone.load();
}

// With sync on this only raises a flag, and both decks change state later in HandleRequests. Off
// is raised as a pause, so the position stays.
void TapeDeckBase::setPlay(bool on) {
    if (!Synced())
        StartTransport(on);
    else
        RaiseRequest(on ? link_->play : link_->pause);
}

bool TapeDeckBase::PlayerTrackPlaying() const {
    return IsPlayerOpen() && player_->GetTrackCount() > 0 && player_->GetTrack(0).play.load();
}

bool TapeDeckBase::getPlay() const {
    // A request that this deck can already see counts as carried out, so the state follows the
    // command before HandleRequests serves it. If play and pause are both visible, play wins.
    // Without an open path in the current mode the result is false whatever is pending.
    const bool pr = Synced() && Sees(link_->play);
    const bool ps = Synced() && Sees(link_->pause);
    if (recordArmed_.load() && writer_ && writer_->IsPathOpen())
        return (writer_->IsRunning() && running_.load() && !ps) || pr;
    if (!recordArmed_.load() && IsPlayerOpen()) return (PlayerTrackPlaying() && running_.load() && !ps) || pr;
    return false;
}

void TapeDeckBase::setStop(bool on) {
    if (!on) return;
    if (Synced())
        RaiseRequest(link_->stop);
    else
        StopTransport();
}

void TapeDeckBase::setRec(bool on) {
    if (on == recordArmed_.load()) return;
    if (on) {
        // Events reach this on the audio thread too: the take is opened on the file thread.
        takeRequested_ = true;
        if (host_) host_->RequestFileWork();
        return;
    }
    // Switching recording off is a stop: StopTransport disarms the deck and has the take completed
    // and loaded. With sync on, the other deck stops too.
    if (Synced())
        RaiseRequest(link_->stop);
    else
        StopTransport();
}

void TapeDeckBase::setLoop(bool on) {
    if (IsPlayerOpen()) player_->SetLoop(on);
}

bool TapeDeckBase::getLoop() const {
    if (recordArmed_.load()) return false;
    return IsPlayerOpen() && player_->GetLoop();
}

std::int64_t TapeDeckBase::PlayerLength() const {
    return IsPlayerOpen() ? player_->GetSourceLength() : 0;
}

void TapeDeckBase::setLoopStart(float fraction) {
    if (!IsPlayerOpen()) return;
    const auto s = static_cast<std::int64_t>(static_cast<double>(fraction) * static_cast<double>(PlayerLength()));
    // The start moves only if more than 256 frames remain before the end: with the end at 10000,
    // 9743 is accepted and 9744 is not. Looping is switched on in either case.
    if (player_->GetLoopEnd() - s > kMinimumLoopLength) player_->SetLoopStart(s);
    player_->SetLoop(true);
}

void TapeDeckBase::setLoopEnd(float fraction) {
    if (!IsPlayerOpen()) return;
    const auto e = static_cast<std::int64_t>(static_cast<double>(fraction) * static_cast<double>(PlayerLength()));
    if (e - player_->GetLoopStart() > kMinimumLoopLength) player_->SetLoopEnd(e);
    player_->SetLoop(true);
    // A position already past the new end would lie outside the loop, so playback returns to the
    // loop's start.
    if (getLoopEnd() < getPlayPosition()) setPlayPosition(getLoopStart());
}

void TapeDeckBase::setLoopStartHere(bool on) {
    if (on) setLoopStart(getPlayPosition());
}

void TapeDeckBase::setLoopEndHere(bool on) {
    if (!on) return;
    setLoopEnd(getPlayPosition());
    // Playback now stands about at the new end, which the strict comparison in setLoopEnd need not
    // catch, so the jump is made here as well.
    if (!recordArmed_.load() && IsPlayerOpen() && player_->GetLoop()) setPlayPosition(getLoopStart());
}

float TapeDeckBase::getLoopStart() const {
    // Without a usable length the loop reads as the whole file, 0 here and 1 in getLoopEnd. The
    // length test also keeps the division from dividing by zero.
    if (recordArmed_.load() || !IsPlayerOpen() || PlayerLength() <= 0) return 0.0f;
    return static_cast<float>(static_cast<double>(player_->GetLoopStart()) / static_cast<double>(PlayerLength()));
}

float TapeDeckBase::getLoopEnd() const {
    if (recordArmed_.load() || !IsPlayerOpen() || PlayerLength() <= 0) return 1.0f;
    return static_cast<float>(static_cast<double>(player_->GetLoopEnd()) / static_cast<double>(PlayerLength()));
}

void TapeDeckBase::setPlayPosition(float fraction) {
    if (!IsPlayerOpen()) return;
    // The player seeks in frames of the engine's rate, stretched.
    const double length = static_cast<double>(PlayerLength()) * player_->GetEffectiveStretch() *
                          player_->GetOuterRate() / std::max(player_->GetInnerRate(), 1.0);
    // For 441000 source frames at 44100 Hz, a stretch of 2 and an engine at 48000 Hz, length is
    // 960000, so a fraction of 0.5 seeks to 480000.
    player_->Seek(std::llround(std::clamp(fraction, 0.0f, 1.0f) * length), 0);
}

float TapeDeckBase::getPlayPosition() const {
    // An armed deck stands at the end of its growing take, hence 1.
    if (recordArmed_.load()) return 1.0f;
    if (!IsPlayerOpen()) return 0.0f;
    return player_->GetPositionFraction(0);
}

float TapeDeckBase::displayLimitingLamp() const {
    // Record runs the limiter only while armed, so an unarmed deck shows no limiting.
    return recordArmed_.load() ? limiter_.displayLimitingLamp() : 0.0f;
}

// ---- transport

void TapeDeckBase::StartTransport(bool on) {
    SetLaneTarget(kPlayLane, on ? DSP::FaderGain(playbackVolume_.load()) : 0.0f);
    if (!recordArmed_.load()) {
        if (IsPlayerOpen()) {
            // The position is moved before the track is switched on, so that playback does not set
            // off from the old place.
            if (on && getPlayPosition() >= kRewindFraction) setPlayPosition(0.0f);
            player_->GetTrack(0).play = on;
        }
        // Kept even with no file open: StartRecording reads it, so a deck set to play beforehand
        // starts its take running.
        running_ = on;
        return;
    }
    if (writer_->IsPathOpen()) writer_->SetRunning(on);
    running_ = on;
}

void TapeDeckBase::StopTransport() {
    SetLaneTarget(kPlayLane, 0.0f);
    if (!recordArmed_.load()) {
        if (IsPlayerOpen()) {
            // Stop has two stages: a playing deck pauses where it is, and a stop on a deck that is
            // not playing moves the position back.
            if (getPlay()) {
                player_->GetTrack(0).play = false; // pause
            } else {
                // With the loop starting at 0.25, a position of 0.6 returns to 0.25, while one of
                // 0.1 lies before the loop and returns to 0.
                const bool toLoopStart = player_->GetLoop() && getLoopStart() < getPlayPosition();
                setPlayPosition(toLoopStart ? getLoopStart() : 0.0f);
            }
        }
        running_ = false;
        return;
    }
    if (writer_->IsPathOpen()) {
        // The take ends: it is completed and loaded for playback on the file thread.
        recordArmed_ = false;
        writer_->SetRunning(false);
        // Set before the host is asked, so that a RunFileWork that starts at once finds the work.
        reloadPending_ = true;
        if (host_) host_->RequestFileWork();
    }
    running_ = false;
}

// Unlike StopTransport, this neither moves the position nor disarms the deck: a paused take stays
// open and continues with the next play.
void TapeDeckBase::PauseRequested() {
    SetLaneTarget(kPlayLane, 0.0f);
    if (!recordArmed_.load() && IsPlayerOpen())
        player_->GetTrack(0).play = false;
    else if (writer_->IsPathOpen())
        writer_->SetRunning(false);
    running_ = false;
}

// Carries a request through both decks. The master acts once and sets masterDone, which keeps it
// from acting again in later blocks; the slave waits for that flag, acts, and ends the request.
// The flags are set after the action, so the slave never starts before the master is through.
void TapeDeckBase::Serve(DeckLink::Request& request, void (TapeDeckBase::*action)()) {
    if (isMaster_) {
        if (request.raised.load() && !request.masterDone.load()) {
            (this->*action)();
            request.masterDone = true;
        }
    } else if (request.raised.load() && request.masterDone.load()) {
        (this->*action)();
        request.slaveDone = true;
        // Clearing raised ends the request for both decks; LoadFile polls this flag to learn that
        // the stop has been taken.
        request.raised = false;
    }
}

// ---- audio thread

void TapeDeckBase::HandleRequests() {
    // Read before it is taken: a step with no new lane target pays no locked exchange.
    if (rampPending_.load(std::memory_order_acquire) && rampPending_.exchange(false, std::memory_order_acq_rel)) {
        // One flag covers both lanes, so both targets are taken; a target that did not change is
        // just set again.
        ramp_.SetTarget(kPlayLane, laneTarget_[kPlayLane].load());
        ramp_.SetTarget(kRecordLane, laneTarget_[kRecordLane].load());
        ramp_.MarkPending();
    }
    ramp_.Tick();
    if (Synced()) {
        Serve(link_->play, &TapeDeckBase::PlayRequested);
        Serve(link_->pause, &TapeDeckBase::PauseRequested);
        Serve(link_->stop, &TapeDeckBase::StopRequested);
    }
    // A storage that refuses the take ends the recording; what was written is kept and the user is told.
    if (recordArmed_.load() && writer_ && writer_->HasWriteFailed() && !takeFailed_.exchange(true)) StopTransport();
    limiter_.ProcessControl();
}

void TapeDeckBase::Process(DSP::AudioBlock& block) {
    const int frames = block.Length();
    const float start = ramp_.Current(kPlayLane);
    // The gain moves by one step per frame: from 0.2 with a step of 0.001, a block of 128 frames
    // ends at 0.328. Storing the end value lets the next block carry on from there without a jump.
    const float end = start + ramp_.step[0][kPlayLane] * static_cast<float>(frames);
    ramp_.SetCurrent(kPlayLane, end);
    if (IsPlayerOpen())
        (void)player_->Read(block, 0, true);
    else
        block.ClearRange(0, frames);
    block.ApplyGainRamp(start, end, 0, frames);

    if (running_.load() && !recordArmed_.load() && IsPlayerOpen()) {
        const DSP::PositionStamps& stamps = static_cast<const DSP::ConstAudioBlock&>(block).Stamps();
        // A length of 0 is a path being closed meanwhile: its closer stops the transport itself.
        const std::int64_t length = PlayerLength();
        for (int i = 0; length > 0 && i < stamps.Count(); ++i) {
            // One stamp at or past the source length is enough to know that the end was reached,
            // so the search stops there.
            if (stamps[i].position < length) continue;
            // The file is over.
            if (Synced()) {
                // A stop already raised is left alone: raising it again would clear masterDone,
                // and the master would serve it twice, moving the position instead of only
                // pausing.
                if (!link_->stop.raised.load()) RaiseRequest(link_->stop);
            } else {
                StopTransport();
            }
            break;
        }
    }
    // Holds the highest peak until TakePeaks collects it, so short peaks between two GUI updates
    // still show.
    for (int c = 0; c < std::min(block.ChannelCount(), 2); ++c)
        if (block.Channel(c)) playPeak_[c] = std::max(playPeak_[c].load(), block.Peak(c));
}

void TapeDeckBase::Record(const DSP::ConstAudioBlock& input) {
    if (!recordArmed_.load() || input.ChannelCount() == 0) return;
    // Only the writing depends on the transport. An armed deck that is not running still applies
    // the gain, limits and meters, so the level can be set before recording starts.
    const bool recording = running_.load() && writer_->IsPathOpen() && writer_->IsRunning();
    // The input is cut to the size of work_: 1200 frames go through as 512, 512 and 176.
    for (int offset = 0; offset < input.Length(); offset += kWorkFrames) {
        const int n = std::min(kWorkFrames, input.Length() - offset);
        work_.SetLength(n);
        for (int c = 0; c < 2; ++c) {
            // A mono input feeds both sides, since min(1, 0) picks channel 0 again. An inactive
            // channel is recorded as silence.
            const int from = std::min(c, input.ChannelCount() - 1);
            const float* source = input.IsInactive(from) ? nullptr : input.Channel(from);
            if (source)
                std::copy_n(source + offset, n, work_.Channel(c));
            else
                std::fill_n(work_.Channel(c), n, 0.0f);
        }
        const float start = ramp_.Current(kRecordLane);
        const float end = start + ramp_.step[0][kRecordLane] * static_cast<float>(n);
        ramp_.SetCurrent(kRecordLane, end);
        work_.ApplyGainRamp(start, end, 0, n);
        float* channels[2] = {work_.Channel(0), work_.Channel(1)};
        limiter_.Process(channels, channels, n);
        work_.SetLength(n); // the limiter wrote the buffers: fresh peaks
        for (int c = 0; c < 2; ++c)
            recordPeak_[c] = std::max(recordPeak_[c].load(), work_.Peak(c));
        if (recording) (void)writer_->Write(work_, 0);
    }
}

// ---- file thread

void TapeDeckBase::Message(const char16_t* text) {
    if (host_) host_->ShowMessage(text);
}

double TapeDeckBase::EngineRate() const {
    const float rate = host_ ? host_->GetEngineSampleRate() : sampleRate;
    // A rate of 1 or less counts as not known yet; 44100 stands in so that the chains are not
    // given a zero rate.
    return rate > 1.0f ? rate : 44100.0;
}

void TapeDeckBase::FinishTake() {
    // An encoder can be attached although its path is not open, so there is nothing to finish only
    // when both are missing.
    if (!writer_ || (!writer_->IsPathOpen() && writer_->GetStream() == nullptr)) return;
    const bool complete = writer_->Close();
    if (!complete || takeFailed_.exchange(false)) Message(kTakeIncomplete);
}

bool TapeDeckBase::LoadFile(const GP::FilePath& path, bool stopFirst) {
    if (path.GetKind() != GP::PathKind::File || !GP::FileExists(path)) return false;
    // The file is tried before anything stops: a file that cannot be played leaves the deck as it was.
    {
        auto probe = OpenAudioFileForReading(path);
        bool readable = false;
        if (probe) {
            // An exception from the decoder counts as an unreadable file, just like a header
            // without channels or a sample rate.
            try {
                readable = probe->ReadHeader() && probe->format.channels > 0 && probe->format.sampleRate > 0;
            } catch (...) {
                readable = false;
            }
            (void)probe->DetachStorage();
        }
        if (!readable) {
            Message(kLoadFailed);
            return false;
        }
    }
    if (stopFirst) {
        if (recordArmed_.load() && writer_->IsPathOpen()) {
            // Disarmed here so that the stop below takes the playback branch and asks for no
            // reload of the take; FinishTake completes it further down.
            recordArmed_ = false;
            writer_->SetRunning(false);
        }
        if (Synced()) {
            RaiseRequest(link_->stop);
            // Bounded: with no audio running nobody takes the request, and the deck stops itself.
            for (int step = 0; step < kStopWaitSteps && link_->stop.raised.load(); ++step)
                GP::SleepMilliseconds(kStopWaitStepMs);
            // The exchange withdraws a request that was still raised after the wait, so an audio
            // thread that starts later does not serve it against the new file.
            if (link_->stop.raised.exchange(false)) StopTransport();
        } else {
            StopTransport();
        }
    }
    // Taken only after the wait above, which can last half a second, so that other users of the
    // lock are not held up by it.
    GP::MutexLock lock(deckLock_);
    recordArmed_ = false;
    FinishTake();
    // Opened afresh because the probe has already read from its own decoder, and after FinishTake
    // because the path may name the take just completed.
    auto decoder = OpenAudioFileForReading(path);
    if (!decoder) {
        Message(kLoadFailed);
        return false;
    }
    if (player_->IsPathOpen() || player_->GetStream()) (void)player_->Close();
    player_->AttachStream(std::move(decoder));
    // The previous file is closed by now, so a failure from here on leaves the player without an
    // open path.
    if (!player_->Open(1)) {
        (void)player_->Close();
        Message(kLoadFailed);
        return false;
    }
    // Only the master deck can change duration and pitch; the other plays without the stretcher.
    player_->SetStretchEnabled(isMaster_);
    player_->SetOutputRate(EngineRate());
    player_->Seek(0, 0);
    // A new file loops from end to end until a loop point is set.
    player_->SetLoopStart(0);
    player_->SetLoopEnd(player_->GetSourceLength());
    player_->SetLoop(true);
    running_ = false;
    OnAfterLoad();
    // Assigned only after everything has worked, so a failed load does not change the name.
    file_ = path;
    return true;
}

bool TapeDeckBase::StartRecording() {
    // Cleared first because the GUI may call this directly; a request still pending would
    // otherwise start a second take.
    takeRequested_ = false;
    GP::MutexLock lock(deckLock_);
    if (recordArmed_.load() && running_.load()) StopTransport();
    reloadPending_ = false; // a new take replaces the one that just ended
    // Read after the stop above: a take that was running has just ended, so the new one waits for
    // play, while a deck that was playing goes straight on into recording.
    const bool wasRunning = running_.load();
    if (player_->IsPathOpen() || player_->GetStream()) (void)player_->Close();
    FinishTake();

    const GP::FilePath name =
        host_ ? host_->NewTakePath(kTakePrefix)
              : GP::MakeUniqueTempFileName(kTakePrefix, u"wav", GP::GetStandardFileType(GP::StandardFileType::Wav));
    std::unique_ptr<GP::IStorage> storage;
    if (!name.IsEmpty()) {
        if (host_) {
            storage = host_->CreateTakeStorage(name);
        } else if (auto file = std::make_unique<TakeFileStorage>(); file->Create(name)) {
            storage = std::move(file);
        }
    }
    // The encoder registered for WAV takes precedence; this one serves when the registry has no
    // entry or no factory for it.
    EncoderFactory factory = CreateWaveEncoderStream;
    if (const AudioFormatEntry* entry = GetExtensionRegistry().Find(u"wav", false); entry && entry->encoderFactory)
        factory = entry->encoderFactory;
    // Without storage no encoder is made, so both failures end in the same message below. On the
    // way in, release hands the storage over to the encoder.
    std::unique_ptr<AudioEncoderStream> encoder = storage ? factory() : nullptr;
    if (!encoder || !encoder->AttachStorage(storage.release(), true, true)) {
        Message(kCreateFailed);
        return false;
    }
    if (host_) {
        GP::FilePath folder;
        // The folder setting is stored as a full path, so only its file part is replaced by the
        // take's name. An empty or invalid setting is left as it is.
        if (const std::u16string setting = host_->ReadLoadFolder(); !setting.empty() && folder.SetValidated(setting)) {
            folder.SetFileName(name.GetFileName(true), true);
            host_->WriteLoadFolder(folder.GetFullPath());
        }
    }

    const auto rate = static_cast<std::int32_t>(EngineRate());
    AudioStreamFormat format;
    format.valid = true;
    format.sampleRate = rate;
    format.bits = kTakeBits;
    format.channels = 2;
    // 24 bits in 2 channels make 48 bits per frame: 2304000 bits per second at 48000 Hz.
    format.bitRate = rate * 48;
    format.framesPerBlock = 6;
    format.seekable = true;
    encoder->SetFormat(format);
    writer_->AttachStream(std::move(encoder));
    if (!writer_->Open(1)) {
        (void)writer_->Close();
        Message(kCreateFailed); // nothing is armed, and nothing tries again by itself
        return false;
    }
    writer_->SetRates(EngineRate(), rate);
    file_ = name;
    takeFailed_ = false;
    writer_->SetRunning(wasRunning);
    // Armed only when the writer is open and has its rates, because from here on Record on the
    // audio thread may write to it.
    recordArmed_ = true;
    OnAfterLoad();
    return true;
}

void TapeDeckBase::RunFileWork() {
    // Each exchange clears its flag, so a request is served once. A finished take is dealt with
    // before a new one starts.
    if (reloadPending_.exchange(false)) {
        GP::FilePath take;
        {
            // Covers only closing the take and reading its name, since LoadFile takes the lock
            // itself.
            GP::MutexLock lock(deckLock_);
            FinishTake();
            take = file_;
        }
        (void)LoadFile(take, false);
    }
    if (takeRequested_.exchange(false)) (void)StartRecording();
}

bool TapeDeckBase::SaveAs(const GP::FilePath& target) {
    if (Synced())
        RaiseRequest(link_->stop);
    else
        StopTransport();
    GP::FilePath source;
    {
        GP::MutexLock lock(deckLock_);
        // A take being recorded is completed first: only then is its header final.
        if (reloadPending_.exchange(false) || (writer_ && writer_->GetStream())) {
            // Disarmed before the close, so that Record hands over no further blocks. The exchange
            // above also took the pending reload, which keeps the file thread from loading the
            // take while it is being copied.
            recordArmed_ = false;
            FinishTake();
        }
        source = file_;
    }
    if (source.GetKind() != GP::PathKind::File || !GP::FileExists(source)) return false;
    std::error_code error;
    // This compares the files and not their names, so another spelling of the same path also ends
    // here. For a target that does not exist yet it gives false, and the copy goes ahead.
    if (std::filesystem::equivalent(source.GetSystemPath(), target.GetSystemPath(), error)) return true;
    if (!GP::CopyFilePath(source, target, false)) {
        Message(kSaveFailed);
        return false;
    }
    return LoadFile(target, false);
}

// ---- GUI thread

TapeDeckBase::Peaks TapeDeckBase::TakePeaks() {
    std::atomic<float>* peaks = recordArmed_.load() ? recordPeak_ : playPeak_;
    // Reading and clearing are one step, so each call reports the peaks since the one before.
    return Peaks{peaks[0].exchange(0.0f), peaks[1].exchange(0.0f)};
}

std::int64_t TapeDeckBase::GetLength() const {
    if (recordArmed_.load() || !IsPlayerOpen()) return writer_ ? writer_->GetTrackFrames(0) : 0;
    return player_->GetStretchedLength();
}

std::u16string TapeDeckBase::FormatTime(std::int64_t frames) const {
    double rate = 0.0;
    if (recordArmed_.load() && writer_ && writer_->IsPathOpen())
        rate = writer_->GetOuterRate();
    else if (IsPlayerOpen())
        rate = player_->GetOuterRate();
    // With no open path there is no rate to convert with, so a placeholder is shown.
    if (rate <= 0.0 || (!IsPlayerOpen() && !(writer_ && writer_->IsPathOpen()))) return u"--:--.-";
    // At 48000 Hz, 3612000 frames are 75250 ms: 1 minute, 15 seconds and 250 ms left over, shown
    // as 1:15.25. From one hour on the hundredths are dropped, and 3661 seconds read 1:01:01.
    const double ms = static_cast<double>(frames) / (rate * 0.001);
    const auto hours = static_cast<int>(ms / 3600000.0);
    const auto minutes = static_cast<int>((ms - hours * 3600000.0) / 60000.0);
    const double rest = ms - hours * 3600000.0 - minutes * 60000.0;
    const auto seconds = static_cast<int>(rest / 1000.0);
    char text[32];
    if (hours < 1)
        std::snprintf(text, sizeof text, "%d:%02d.%02d", minutes, seconds,
                      static_cast<int>(rest - seconds * 1000.0) / 10);
    else
        std::snprintf(text, sizeof text, "%d:%02d:%02d", hours, minutes, seconds);
    return Ascii(text);
}

std::u16string TapeDeckBase::FormatPosition() const {
    if (recordArmed_.load()) return FormatTime(GetLength());
    // Scaled by the stretched length, so this is playing time and not time in the file: halfway
    // through 60 seconds stretched to 120 reads 1:00.00.
    return FormatTime(std::llround(getPlayPosition() * static_cast<double>(GetLength())));
}

std::u16string TapeDeckBase::FormatLength() const {
    return FormatTime(GetLength());
}

std::u16string TapeDeckBase::FormatFraction(float fraction) const {
    return FormatTime(std::llround(fraction * static_cast<double>(GetLength())));
}

GP::FilePath TapeDeckBase::GetFilePath() const {
    // The name is copied under the lock because the file thread may be assigning it in LoadFile.
    GP::MutexLock lock(deckLock_);
    return file_;
}

void TapeDeckBase::WriteState(GP::XmlNode& node) const {
    GP::XmlNode element;
    if (!node.AppendElementA("tapedeckbase", nullptr, &element)) return;
    const GP::FilePath file = GetFilePath();
    // The host names the file for its project where it can, so that the project may move.
    if (file.GetKind() == GP::PathKind::File)
        (void)element.SetAttributeA("filename", GP::PathForState(file.GetFullPath()));
}

void TapeDeckBase::ReadState(const GP::XmlNode& node) {
    GP::XmlNode element;
    // A missing element or an empty name leaves the deck as it is.
    if (!GP::FindKeyedChild(node, u"tapedeckbase", element)) return;
    std::u16string name;
    if (element.GetAttributeA("filename", name) && !name.empty())
        (void)LoadFile(GP::FilePath(GP::PathFromState(name)), false);
}

bool TapeDeckBase::WriteChunk(GP::Stream& stream) const {
    const GP::FilePath file = GetFilePath();
    const bool hasFile = file.GetKind() == GP::PathKind::File;
    // ParseChunk reads these fields in the same order and ignores the values of the first two, so
    // both methods must change together. The third is the flag that says whether the four strings
    // follow.
    stream.WriteUInt32(2);
    stream.WriteUInt8(1);
    stream.WriteUInt8(hasFile ? 1 : 0);
    if (hasFile) {
        stream.WriteUtf8String(file.GetDrive());
        stream.WriteUtf8String(file.GetDirectory(false));
        stream.WriteUtf8String(file.GetFileName(false));
        stream.WriteUtf8String(file.GetExtension(true));
    }
    return stream.IsGood();
}

bool TapeDeckBase::ParseChunk(GP::Stream& stream, std::optional<GP::FilePath>& file) {
    file.reset();
    (void)stream.ReadUInt32();
    (void)stream.ReadUInt8();
    const std::uint8_t hasFile = stream.ReadUInt8();
    // Checked before the flag is used: a stream that ended early must count as damaged and not as
    // a chunk without a file.
    if (!stream.IsGood()) return false;
    if (hasFile == 0) return true;
    std::u16string drive, directory, name, extension;
    if (!stream.ReadUtf8String(drive) || !stream.ReadUtf8String(directory) || !stream.ReadUtf8String(name) ||
        !stream.ReadUtf8String(extension))
        return false;
    // Accepts the extension with or without its dot: both wav and .wav end up as .wav.
    if (!extension.empty() && extension.front() != u'.') extension = u"." + extension;
    GP::FilePath path;
    if (path.SetValidated(drive + directory + name + extension)) file = path; // a name we cannot use: no file
    return true;
}

bool TapeDeckBase::ReadChunk(GP::Stream& stream) {
    std::optional<GP::FilePath> file;
    if (!ParseChunk(stream, file)) return false;
    // The result tells only whether the chunk could be parsed; a file that fails to load still
    // gives true.
    if (file) (void)LoadFile(*file, false);
    return true;
}

} // namespace MV::MEDIA
