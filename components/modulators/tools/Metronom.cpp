/*
 * Plays a metronome's two strokes into the click buffers and stores its sounds, tempo and time
 * signature as XML and as chunks. Sounds and their file paths are shared under sounds.lock; a
 * signature change travels through one atomic value, which the audio callback takes at the start
 * of a block. Stored signatures are matched to an entry of the fixed table before they are posted.
 * The part kept with a sound holds only tempo and signature, and while the metronome is global
 * these are set aside in the sound clock instead of being applied.
 */
#include "components/modulators/tools/Metronom.h"

#include "components/framework/StateIO.h"
#include "components/modulators/tools/ClaveSounds.h"
#include "dsp/base/AudioBlock.h"
#include "gp/files/FileOperations.h"
#include "gp/files/StatePaths.h"
#include "gp/locale/TranslationTable.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/system/UserMessages.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"
#include "media/adapters/AudioBlockProcessor.h"
#include "media/stream/AudioFormatRegistry.h"
#include "rack/database/Database.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/model/Rack.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {

constexpr char16_t kMetronomElement[] = u"metronomau";
constexpr char16_t kPresetPartElement[] = u"metronom-preset-part";
constexpr int kBuiltInClick = 0;
constexpr int kBuiltInClack = 1;
constexpr int kDecodeBlock = 1024;
// The sounds a new metronome takes from its content folder, where the user may put strokes of their own.
constexpr std::u16string_view kDefaultClickFile = u"hiclave.wav";
constexpr std::u16string_view kDefaultClackFile = u"lowclave.wav";

// Decodes the whole stream into two channels at `rate`; false when the stream cannot be opened.
bool Decode(std::unique_ptr<MEDIA::AudioDecoderStream> stream, float rate, ClickSounds::Sound& out) {
    // OpenSound answers null for a missing file, which ends here as a failed decode.
    if (!stream) return false;
    MEDIA::ClickDecoder decoder;
    decoder.AttachStream(std::move(stream));
    decoder.SetRates(rate, -1.0);
    if (!decoder.Open(1)) return false;
    const std::int64_t length = decoder.GetPresentedFormat().length;
    // Filled locally and moved out at the end, so a failure leaves the caller's sound as it was.
    ClickSounds::Sound sound;
    sound.left.reserve(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
    sound.right.reserve(sound.left.capacity());
    DSP::AudioBlock block(2, kDecodeBlock);
    while (static_cast<std::int64_t>(sound.left.size()) < length) {
        const int frames = decoder.Read(block, 0, false);
        // A stream that ends before its announced length gives a shorter sound, not a failure.
        if (frames <= 0) break;
        // Trims the last block to the announced length: 2500 frames arrive as 1024, 1024 and 452.
        const int take = static_cast<int>(std::min<std::int64_t>(frames, length - sound.left.size()));
        sound.left.insert(sound.left.end(), block.Channel(0), block.Channel(0) + take);
        sound.right.insert(sound.right.end(), block.Channel(1), block.Channel(1) + take);
    }
    decoder.Close();
    out = std::move(sound);
    return true;
}

// An empty path stands for the built-in stroke, made for the rate rounded to whole hertz. A path
// whose file is missing gives null and does not fall back to the built-in; that choice is the
// caller's.
std::unique_ptr<MEDIA::AudioDecoderStream> OpenSound(const std::u16string& path, int builtIn, float rate) {
    if (path.empty())
        return OpenClave(builtIn == kBuiltInClick ? ClaveSound::High : ClaveSound::Low,
                         static_cast<int>(std::lround(rate)));
    const GP::FilePath file = GP::FilePath::ConstructFromString(path);
    if (!GP::FileExists(file)) return nullptr;
    return MEDIA::OpenAudioFileForReading(file);
}

// The file of that name in the metronome's content folder; empty when the folder or the file is not there.
std::u16string ContentSound(std::u16string_view name) {
    GP::FilePath file;
    if (!GP::GetMetronomeContentFolder(file) || !GP::DirectoryExists(file)) return {};
    file.SetFileName(name, true);
    return GP::FileExists(file) ? file.GetFullPath() : std::u16string();
}

} // namespace

// Position 0 reads as the lowest tempo and 1 as the highest, linearly between.
void MetronomTempoText(float normalised, std::u16string& out, const Component*) {
    const float bpm = LinearValueConverter<float>(MetronomAudioData::kMinimumBpm, MetronomAudioData::kMaximumBpm)
                          .FromNormalized(normalised);
    out = GP::FormatWideValue(u"%5.1f BPM", bpm);
}

void MetronomVolumeText(float normalised, std::u16string& out, const Component*) {
    const float gain = MetronomAudioData::VolumeGain(normalised);
    // Gains below 0.00001, that is -100 dB, read as -Inf, which also keeps zero away from the
    // logarithm. A gain of 1 reads +0.0dB and 0.5 reads -6.0dB.
    out = gain < 0.00001f ? std::u16string(u"-Inf dB") : GP::FormatWideValue(u"%+5.1fdB", 20.0f * std::log10(gain));
}

void MetronomAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    // The power parameter comes from the base call above, so it can be stamped only after it.
    if (ParameterBase* power = FindParameterById(u"Pwr")) power->SetVersionStamp(kPowerStamp);
    rows.CreateAll(*this);
    SetDefaults();
    // The content folder's sounds where they are there and decode, else the built-in strokes.
    const std::u16string click = ContentSound(kDefaultClickFile), clack = ContentSound(kDefaultClackFile);
    // Held for both loads, as LoadSound expects its caller to have the lock.
    std::lock_guard<std::mutex> guard(sounds.lock);
    // The built-in stroke steps in both when there is no file and when the file does not decode.
    if (click.empty() || !LoadSound(sounds.click, clickPath, click, kBuiltInClick))
        (void)LoadSound(sounds.click, clickPath, {}, kBuiltInClick);
    if (clack.empty() || !LoadSound(sounds.clack, clackPath, clack, kBuiltInClack))
        (void)LoadSound(sounds.clack, clackPath, {}, kBuiltInClack);
}

// Call with sounds.lock held: it writes the shared sound and path, and does not lock itself
// because the mutex is not recursive. On failure both keep their former values.
bool MetronomAU::LoadSound(ClickSounds::Sound& target, std::u16string& pathOut, const std::u16string& path,
                           int builtIn) {
    ClickSounds::Sound decoded;
    if (!Decode(OpenSound(path, builtIn, decodedRate), decodedRate, decoded)) {
        // Only a file that exists but does not decode is reported to the user. A missing one fails
        // quietly, so a project opened without its sound files raises no message here.
        if (!path.empty() && GP::FileExists(GP::FilePath::ConstructFromString(path)))
            (void)GP::QueueUserMessage(GP::GetApplicationTranslationTable().TranslateW(kLoadFailedMessage));
        return false;
    }
    // Sound and path change together under the caller's lock, so the path read back names the
    // sound that is loaded.
    target = std::move(decoded);
    sounds.Replaced();
    pathOut = path;
    filesChanged = true;
    return true;
}

void MetronomAU::SetupData(float sampleRate, int blockSize) {
    // Decoding is repeated only for a new, positive rate, because the samples are held at the rate
    // they are played at.
    if (sampleRate > 0.0f && sampleRate != decodedRate) {
        // Decoded off the audio thread, then swapped in under the lock.
        std::u16string click, clack;
        {
            // Held just long enough to copy the paths; reading and decoding the files then runs
            // without the lock.
            std::lock_guard<std::mutex> guard(sounds.lock);
            click = clickPath;
            clack = clackPath;
        }
        ClickSounds::Sound hi, lo;
        const bool hiOk = Decode(OpenSound(click, kBuiltInClick, sampleRate), sampleRate, hi);
        const bool loOk = Decode(OpenSound(clack, kBuiltInClack, sampleRate), sampleRate, lo);
        std::lock_guard<std::mutex> guard(sounds.lock);
        if (hiOk) sounds.click = std::move(hi);
        if (loOk) sounds.clack = std::move(lo);
        if (hiOk || loOk) sounds.Replaced();
        // Set under the lock because LoadSound decodes later files at this rate.
        decodedRate = sampleRate;
    }
    ComponentAudio::SetupData(sampleRate, blockSize);
}

// An empty path goes back to the built-in stroke. False means the former sound and path are still
// in place.
bool MetronomAU::SetClickFile(const std::u16string& path) {
    std::lock_guard<std::mutex> guard(sounds.lock);
    return LoadSound(sounds.click, clickPath, path, kBuiltInClick);
}

bool MetronomAU::SetClackFile(const std::u16string& path) {
    std::lock_guard<std::mutex> guard(sounds.lock);
    return LoadSound(sounds.clack, clackPath, path, kBuiltInClack);
}

// Returns a copy made under the lock, so the caller's string is not touched by a later change of
// file.
std::u16string MetronomAU::GetClickFile() const {
    std::lock_guard<std::mutex> guard(sounds.lock);
    return clickPath;
}

std::u16string MetronomAU::GetClackFile() const {
    std::lock_guard<std::mutex> guard(sounds.lock);
    return clackPath;
}

void MetronomAU::PostSignature(int index, bool locked) {
    // An index outside the table is ignored and leaves an earlier pending signature waiting.
    if (index < 0 || index >= kTimeSignatureCount) return;
    // Stored as index + 1 so that 0 can mean nothing pending: index 3 becomes 4, with kLockedBit
    // added when locked. The bit must be a power of two above kTimeSignatureCount, or index and
    // flag would mix.
    pendingSignature.store((index + 1) | (locked ? kLockedBit : 0), std::memory_order_release);
    // In a running chain, another thread leaves the value for the next block. Outside a chain no
    // block may come to fetch it, and on the audio thread there is nobody to wait for, so it is
    // taken at once.
    if (!IsInChain() || AudioThread::IsCurrent()) TakePendingSignature();
}

void MetronomAU::ApplyPendingSignature() {
    const int pending = pendingSignature.exchange(0, std::memory_order_acq_rel);
    // The exchange reads and clears in one step, so a signature is applied once and one posted
    // just after it is not lost. Of several posted between two blocks only the last counts.
    if (pending == 0) return;
    // Takes the flag off, then the offset: 4 gives index 3.
    data.ApplySignature(kTimeSignatures[(pending & (kLockedBit - 1)) - 1], (pending & kLockedBit) != 0);
}

// Posts with the locked flag set, whereas a restored signature is posted without it.
void MetronomAU::SelectTimeSignature(int index) {
    PostSignature(index, true);
}

int MetronomAU::CurrentSignatureIndex() const {
    // A posted signature counts as current before the audio thread has taken it; otherwise saving
    // right after a change would store the old one.
    const int pending = pendingSignature.load(std::memory_order_acquire);
    if (pending != 0) return (pending & (kLockedBit - 1)) - 1;
    return data.SignatureIndex();
}

// The strokes go only into the click buffers; the unit's own channels are not used here.
void MetronomAU::ProcessMetronom(ComponentAudioBase& unit, float* const*, int, int frames,
                                 const AudioBufferSet& click) {
    auto& self = static_cast<MetronomAU&>(unit);
    // Taken before anything is rendered, so that the whole block follows one signature.
    self.TakePendingSignature();
    // A quiet block touches no click sample.
    if (self.data.PassesQuietly(frames)) return;
    if (click.buffers.size() < 2 || click.buffers[0] == nullptr || click.buffers[1] == nullptr) return;
    float* out[2] = {click.buffers[0], click.buffers[1]};
    // The silent flag is cleared only when Render reports sound; otherwise it stays as the caller
    // set it.
    if (self.data.Render(out, frames)) click.silent = false;
}

// Finds the table entry for stored values in three passes, strictest first: all numbers equal,
// then the same name, then the same numerator and denominator. A stored 4/4 with unknown masks and
// no name thus takes the table's first 4/4, if it has one. With no match the current signature
// stays.
void MetronomAU::ApplyStoredSignature(const TimeSignature& stored) {
    int found = -1;
    for (int i = 0; i < kTimeSignatureCount && found < 0; ++i) {
        const TimeSignature& s = kTimeSignatures[i];
        if (s.numerator == stored.numerator && s.denominator == stored.denominator && s.multiple == stored.multiple &&
            s.accentMask == stored.accentMask && s.soundingMask == stored.soundingMask)
            found = i;
    }
    for (int i = 0; i < kTimeSignatureCount && found < 0; ++i)
        if (!stored.name.empty() && kTimeSignatures[i].name == stored.name) found = i;
    for (int i = 0; i < kTimeSignatureCount && found < 0; ++i)
        if (kTimeSignatures[i].numerator == stored.numerator && kTimeSignatures[i].denominator == stored.denominator)
            found = i;
    if (found >= 0) PostSignature(found, false);
}

void MetronomAU::Save(GP::XmlNode& component) const {
    GP::XmlNode node;
    if (!component.AppendElement(kMetronomElement, nullptr, &node)) return;
    // Includes a signature still waiting for the audio thread.
    const int index = CurrentSignatureIndex();
    const TimeSignature& s = kTimeSignatures[index];
    node.SetAttribute(u"under", GP::IntToWString(s.denominator));
    node.SetAttribute(u"upper", GP::IntToWString(s.numerator));
    // Masks are written as signed numbers, so one with all 32 bits set is stored as -1; Load casts
    // it back to the same bits.
    node.SetAttribute(u"click-bitmask", GP::IntToWString(static_cast<std::int32_t>(s.accentMask)));
    node.SetAttribute(u"name", std::u16string(s.name));
    // The host names the files for its project where it can, so that the project may move.
    node.SetAttribute(u"click-file", GP::PathForState(GetClickFile()));
    node.SetAttribute(u"clack-file", GP::PathForState(GetClackFile()));
    std::u16string multiple;
    GP::AssignFloatToWString(multiple, s.multiple);
    node.SetAttribute(u"multiple", multiple);
    node.SetAttribute(u"silence-bitmask", GP::IntToWString(static_cast<std::int32_t>(s.soundingMask)));
    // The parameters go inside the metronome's own element, and Load reads them from there.
    ComponentAudioBase::Save(node);
}

void MetronomAU::Load(const GP::XmlNode& component) {
    GP::XmlNode node;
    if (!GP::FindKeyedChild(component, kMetronomElement, node)) return;
    // Starts from the current signature, so an attribute that is not there keeps its present
    // value.
    TimeSignature stored = kTimeSignatures[CurrentSignatureIndex()];
    std::u16string text, name;
    if (node.GetAttribute(u"under", text)) stored.denominator = GP::ParseInt32FromWString(text);
    if (node.GetAttribute(u"upper", text)) stored.numerator = GP::ParseInt32FromWString(text);
    if (node.GetAttribute(u"click-bitmask", text))
        stored.accentMask = static_cast<std::uint32_t>(GP::ParseInt32FromWString(text));
    if (node.GetAttribute(u"multiple", text)) stored.multiple = GP::ParseFloatFromWString(text);
    if (node.GetAttribute(u"silence-bitmask", text))
        stored.soundingMask = static_cast<std::uint32_t>(GP::ParseInt32FromWString(text));
    if (node.GetAttribute(u"name", name)) stored.name = name;
    // A file that cannot be loaded does not stop the rest: the former sound stays and loading goes
    // on.
    if (node.GetAttribute(u"click-file", text)) (void)SetClickFile(GP::PathFromState(text));
    if (node.GetAttribute(u"clack-file", text)) (void)SetClackFile(GP::PathFromState(text));
    // "Sync" is a stored parameter of its own: what was saved comes back, whichever it was.
    ComponentAudioBase::Load(node);
    ApplyStoredSignature(stored);
}

void MetronomAU::WriteChunk(GP::Stream& stream) const {
    // The base's data comes before the metronome's block; ParseChunk reads them in the same order.
    ComponentAudioBase::WriteChunk(stream);
    const TimeSignature& s = kTimeSignatures[CurrentSignatureIndex()];
    // Fetched before the block is opened; each getter takes the sounds lock for itself.
    const std::u16string click = GP::PathForState(GetClickFile()), clack = GP::PathForState(GetClackFile());
    GP::ChunkBlockWrite block(stream, kBlockVersion);
    block.WriteInt32(s.denominator);
    block.WriteInt32(s.numerator);
    block.WriteInt32(static_cast<std::int32_t>(s.accentMask));
    block.WriteWideString(s.name);
    block.WriteWideString(click);
    block.WriteWideString(clack);
    block.WriteFloat32(s.multiple);
    block.WriteInt32(static_cast<std::int32_t>(s.soundingMask));
    // ParseChunk looks only at whether this last item can be read, not at its value, to know that
    // Sync was stored.
    block.WriteBool(true);
    block.Close();
}

bool MetronomAU::ParseChunk(GP::Stream& stream, StagedValues& out) {
    // Cleared first, so that after a failed parse ApplyStaged finds nothing of this or an earlier
    // chunk. Parsing itself changes neither sounds nor signature.
    staged = {};
    if (!ComponentAudioBase::ParseChunk(stream, out)) return false;
    GP::ChunkBlockRead block(stream);
    StagedBlock next;
    // The chain stops at the first item that cannot be read, so present means that all eight were
    // there.
    next.present = block.ReadInt32(next.denominator) && block.ReadInt32(next.numerator) &&
                   block.ReadInt32(next.accent) && block.ReadWideString(next.name) &&
                   block.ReadWideString(next.click) && block.ReadWideString(next.clack) &&
                   block.ReadFloat32(next.multiple) && block.ReadInt32(next.sounding);
    bool last = false;
    // May be missing without making the chunk invalid; ApplyStaged then treats Sync as not stored.
    next.syncStored = next.present && block.ReadBool(last);
    block.Close();
    if (!next.present) return false;
    // Applied later, perhaps where the host's mapping is no longer in force: the files are named now.
    next.click = GP::PathFromState(next.click);
    next.clack = GP::PathFromState(next.clack);
    staged = std::move(next);
    return true;
}

void MetronomAU::ApplyStaged(const StagedValues& values) {
    ComponentAudioBase::ApplyStaged(values);
    if (!staged.present) return;
    // Without the closing flag Sync is switched on, whatever value the base has just applied.
    if (!staged.syncStored)
        if (ParameterBase* sync = FindParameterById(u"Sn")) sync->SetValueBool(true);
    (void)SetClickFile(staged.click);
    (void)SetClackFile(staged.clack);
    ApplyStoredSignature({staged.name, staged.numerator, staged.denominator, staged.multiple,
                          static_cast<std::uint32_t>(staged.accent), static_cast<std::uint32_t>(staged.sounding)});
    // Emptied after use, so a second call without a new parse does not load the files again.
    staged = {};
}

// Each step up to the sound database may be missing; the metronome then counts as not global.
bool Metronom::IsGlobal() const {
    const DB::Rack* rack = GetRack();
    const DB::Database* db = rack != nullptr ? rack->GetDatabase() : nullptr;
    const DB::SoundDatabase* sound = db != nullptr ? db->GetSoundDatabase() : nullptr;
    return sound != nullptr && sound->IsGlobalMetronomeOn();
}

void Metronom::TakeSoundSignature(const TimeSignature& stored, float bpm) {
    auto* unit = static_cast<MetronomAU*>(GetAudio());
    if (unit == nullptr) return;
    // A global metronome keeps running as it is and only remembers the sound's values; otherwise
    // the signature is applied at once. The tempo parameter has been dealt with by the caller.
    if (IsGlobal())
        unit->KeepSoundClock(bpm, stored);
    else
        unit->RestoreSignature(stored);
}

// Remembers the tempo and signature in force now; without a tempo parameter nothing is kept.
void MetronomAU::KeepSoundClock() {
    if (const ParameterBase* tempo = FindParameterById(u"Tmp"))
        KeepSoundClock(tempo->GetValueFloat(), kTimeSignatures[CurrentSignatureIndex()]);
}

void MetronomAU::KeepSoundClock(float bpm, const TimeSignature& signature) {
    // Replaces whatever was kept before, so the latest sound's values are the ones restored.
    soundClock = SoundClock{bpm, signature};
}

void MetronomAU::RestoreSoundClock() {
    if (!soundClock) return;
    // Copied and cleared before it is applied, so that the values come back once and a second call
    // does nothing.
    const SoundClock kept = *soundClock;
    soundClock.reset();
    if (ParameterBase* tempo = FindParameterById(u"Tmp")) tempo->SetValueFloat(kept.bpm);
    ApplyStoredSignature(kept.signature);
}

void Metronom::WritePresetPartXml(GP::XmlNode& element) const {
    const auto* unit = static_cast<const MetronomAU*>(GetAudio());
    GP::XmlNode part;
    if (unit == nullptr || !element.AppendElement(kPresetPartElement, nullptr, &part)) return;
    // Neither the signature's name nor the sound files are written: a sound carries only the
    // numbers and the tempo.
    const TimeSignature& s = kTimeSignatures[unit->CurrentSignatureIndex()];
    part.SetAttribute(u"under", GP::IntToWString(s.denominator));
    part.SetAttribute(u"upper", GP::IntToWString(s.numerator));
    part.SetAttribute(u"click-clack-bit-mask", GP::IntToWString(static_cast<std::int32_t>(s.accentMask)));
    std::u16string multiple;
    GP::AssignFloatToWString(multiple, s.multiple);
    part.SetAttribute(u"multiple", multiple);
    part.SetAttribute(u"silence-bit-mask", GP::IntToWString(static_cast<std::int32_t>(s.soundingMask)));
    if (const ParameterBase* tempo = unit->FindParameterById(u"Tmp")) tempo->SaveXml(part);
}

void Metronom::ReadPresetPartXml(const GP::XmlNode& element) {
    auto* unit = static_cast<MetronomAU*>(GetAudio());
    GP::XmlNode part, parameter;
    ParameterBase* tempo = unit != nullptr ? unit->FindParameterById(u"Tmp") : nullptr;
    if (tempo == nullptr || !GP::FindKeyedChild(element, kPresetPartElement, part)) return;
    // A global metronome keeps its tempo; the sound's is kept for when it is no longer global.
    const float kept = tempo->GetValueFloat();
    // The stored tempo can be read only by loading it into the parameter. With a global tempo of
    // 120 and 90 in the sound, the parameter holds 90 for a moment, bpm takes it, and 120 is put
    // back below.
    if (GP::FindKeyedChild(part, u"parameter", parameter)) (void)tempo->LoadXml(parameter);
    const float bpm = tempo->GetValueFloat();
    if (IsGlobal()) tempo->SetValueFloat(kept);
    TimeSignature stored = kTimeSignatures[unit->CurrentSignatureIndex()];
    // The name is that of the current entry. Left in, it would match the current signature again
    // whenever the numbers read below have no exact entry.
    stored.name = {};
    std::u16string text;
    if (part.GetAttribute(u"upper", text)) stored.numerator = GP::ParseInt32FromWString(text);
    if (part.GetAttribute(u"under", text)) stored.denominator = GP::ParseInt32FromWString(text);
    if (part.GetAttribute(u"click-clack-bit-mask", text))
        stored.accentMask = static_cast<std::uint32_t>(GP::ParseInt32FromWString(text));
    if (part.GetAttribute(u"multiple", text)) stored.multiple = GP::ParseFloatFromWString(text);
    if (part.GetAttribute(u"silence-bit-mask", text))
        stored.soundingMask = static_cast<std::uint32_t>(GP::ParseInt32FromWString(text));
    // The tempo read goes along for the global case; otherwise the parameter already holds it.
    TakeSoundSignature(stored, bpm);
}

void Metronom::WritePresetPartChunk(GP::Stream& stream) const {
    const auto* unit = static_cast<const MetronomAU*>(GetAudio());
    GP::ChunkBlockWrite block(stream, kPresetPartVersion);
    // Without a unit the default signature is written and the tempo left out, so the block's
    // numbers are there in either case.
    const TimeSignature& s = kTimeSignatures[unit != nullptr ? unit->CurrentSignatureIndex() : kDefaultSignature];
    const ParameterBase* tempo = unit != nullptr ? unit->FindParameterById(u"Tmp") : nullptr;
    // Written straight to the stream while the block is open, so it lies before the signature's
    // numbers; the reader has to fetch it at the same point.
    if (tempo != nullptr) tempo->WriteChunk(stream);
    block.WriteInt32(s.denominator);
    block.WriteInt32(s.numerator);
    block.WriteInt32(static_cast<std::int32_t>(s.accentMask));
    block.WriteFloat32(s.multiple);
    block.WriteInt32(static_cast<std::int32_t>(s.soundingMask));
    block.Close();
}

void Metronom::ReadPresetPartChunk(GP::Stream& stream, int blockVersion) {
    // Blocks of version 1 and below hold no metronome part, so the stream must be left where it
    // is.
    if (blockVersion <= 1) return;
    auto* unit = static_cast<MetronomAU*>(GetAudio());
    GP::ChunkBlockRead block(stream);
    ParameterBase* tempo = unit != nullptr ? unit->FindParameterById(u"Tmp") : nullptr;
    const float kept = tempo != nullptr ? tempo->GetValueFloat() : 0.0f;
    if (tempo != nullptr) (void)tempo->ReadChunk(stream);
    const float bpm = tempo != nullptr ? tempo->GetValueFloat() : kept;
    // As in the XML form, a global metronome gets its own tempo back once the sound's has been
    // noted.
    if (tempo != nullptr && IsGlobal()) tempo->SetValueFloat(kept);
    // Items the block does not hold count as 0.
    std::int32_t denominator = 0, numerator = 0, accent = 0, sounding = 0;
    float multiple = 0.0f;
    (void)(block.ReadInt32(denominator) && block.ReadInt32(numerator) && block.ReadInt32(accent) &&
           block.ReadFloat32(multiple) && block.ReadInt32(sounding));
    TakeSoundSignature({u"", numerator, denominator, multiple, static_cast<std::uint32_t>(accent),
                        static_cast<std::uint32_t>(sounding)},
                       bpm);
    block.Close();
}

} // namespace MV::TAV::COMP
