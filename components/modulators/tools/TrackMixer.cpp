/*
 * Runs four parallel tracks on copies of one stereo input and blends their gain-weighted sum back
 * over it. Open fills a channel pair for each track, and Close mixes the pairs afterwards. The
 * component owns one container per track, outside the rack's own list, so it passes rack events on
 * to them itself. The gains live in the audio unit as atomics, which the component's setters and
 * the mixing code share. Saved state holds the selection, then each track's gain and contents, and
 * is read into containers that NewAudio has already built.
 */
#include "components/modulators/tools/TrackMixer.h"

#include "components/framework/StateIO.h"
#include "gp/text/Numbers.h"
#include "rack/model/Rack.h"

#include <cmath>
#include <cstring>

namespace MV::TAV::COMP {

// Channels 0 and 1 hold the input and each track has the next pair: track 0 uses 2 and 3, track 3
// uses 8 and 9. The first argument is ignored, since the input is already in io.
void TrackMixerAudioData::Process(const float* const*, float* const* io, int frames) {
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    for (int t = 0; t < kTracks; ++t) {
        std::memcpy(io[2 + 2 * t], io[0], bytes);
        std::memcpy(io[3 + 2 * t], io[1], bytes);
    }
}

// When off, it returns before touching channels 0 and 1, so the dry input passes through.
void TrackMixerAudioData::Close(float* const* io, int frames) {
    if (IsOff()) return;
    // Gains are read once per block, so both channels and all frames use the same values, and a
    // change is heard from the next block.
    float g[kTracks];
    for (int t = 0; t < kTracks; ++t)
        g[t] = gains[static_cast<std::size_t>(t)].load(std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c) {
        float* out = io[c];
        const float* t0 = io[2 + c];
        const float* t1 = io[4 + c];
        const float* t2 = io[6 + c];
        const float* t3 = io[8 + c];
        // Both channels start from a copy of the stored ramp, which is written back only after the
        // second. Advancing the stored ramp directly would start the right channel where the left
        // one ended.
        DSP::ParamRampGroup<1> ramp = wet; // each channel follows the same glide
        for (int n = 0; n < frames; ++n) {
            ramp.Advance();
            const float mix = g[0] * t0[n] + g[1] * t1[n] + g[2] * t2[n] + g[3] * t3[n];
            // The output still holds the dry input here. With dry 0.5, mix 0.9 and a ramp value of
            // 0.25, the result is 0.5 + 0.25 * 0.4 = 0.6.
            out[n] += ramp.current[0][0] * (mix - out[n]);
        }
        if (c == 1) wet = ramp;
    }
}

void TrackMixerAudio::Open(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                           const AudioBufferSet&) {
    auto& self = static_cast<TrackMixerAudio&>(unit);
    if (channels >= kChannels && !self.data.IsOff()) self.data.Process(io, io, frames);
}

void TrackMixerAudio::Close(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                            const AudioBufferSet&) {
    auto& self = static_cast<TrackMixerAudio&>(unit);
    if (channels >= kChannels) self.data.Close(io, frames);
}

// Builds the tracks before the mixer's own unit. A repeated call sets the names again, from Track0
// up, but keeps existing containers and so their contents.
std::unique_ptr<ComponentAudioBase> TrackMixer::NewAudio() {
    tracks.resize(kTracks);
    DB::Database* db = GetDatabase();
    for (int i = 0; i < kTracks; ++i) {
        Track& track = tracks[static_cast<std::size_t>(i)];
        track.name = u"Track" + GP::IntToWString(i);
        if (track.container) continue;
        // Configured as the rack configures a component, but linked into no list: the mixer holds it.
        auto c = std::make_unique<Combinator>();
        if (db != nullptr) ShareDatabaseWith(*c);
        c->SetInstanceNumber(GetInstanceNumber());
        c->SetRack(GetRack());
        c->AttachAudio(c->NewAudio());
        (void)c->ActivateAudio();
        if (ComponentAudioBase* unit = c->GetAudio()) {
            unit->CreateParameters();
            unit->OnParametersCreated();
            // Without a database the unit is set up for 44100 Hz and the default block size.
            unit->SetupData(db ? db->GetSampleRate() : 44100.0f, db ? db->GetBlockSize() : DB::Database::kBlockSize);
            unit->ResetToDefaults();
            unit->ApplyDefaultPreset();
        }
        track.container = std::move(c);
    }
    return TypedComponent::NewAudio();
}

DB::ComponentContainer* TrackMixer::GetInnerChain(int index) const {
    return IsTrack(index) ? tracks[static_cast<std::size_t>(index)].container.get() : nullptr;
}

Combinator* TrackMixer::GetTrackContainer(int index) const {
    return IsTrack(index) ? tracks[static_cast<std::size_t>(index)].container.get() : nullptr;
}

// Matches a track's container itself as well as anything the container reports as its own.
bool TrackMixer::ContainsComponent(const Component* c) const {
    for (const Track& t : tracks)
        if (t.container && (t.container.get() == c || t.container->ContainsComponent(c))) return true;
    return false;
}

void TrackMixer::OnRackTeardown() {
    for (const Track& t : tracks)
        if (t.container) t.container->OnRackTeardown();
}

// The components inside the tracks are told first, then the mixer.
void TrackMixer::OnBeforeRemove() {
    // The tracks stay with the mixer, which lives on in the history while its removal can be undone.
    for (const Track& t : tracks)
        if (t.container)
            for (Component* c = t.container->GetFirst(); c != nullptr; c = c->next)
                c->OnBeforeRemove();
    Component::OnBeforeRemove();
}

void TrackMixer::OnInserted() {
    Component::OnInserted();
    ComponentContainer::RejoinInnerChains(*this);
}

void TrackMixer::SetSelectedTrack(int index) {
    if (IsTrack(index)) selected = index;
}

const TrackMixer::Track* TrackMixer::GetSelectedTrackRecord() const {
    return IsTrack(selected) ? &tracks[static_cast<std::size_t>(selected)] : nullptr;
}

// Null without an audio unit or for an index out of range. The getter then reports 0 and the
// setter drops the value.
std::atomic<float>* TrackMixer::Gain(int index) const {
    auto* unit = static_cast<TrackMixerAudio*>(GetAudio());
    if (unit == nullptr || index < 0 || index >= kTracks) return nullptr;
    return &unit->GetData().gains[static_cast<std::size_t>(index)];
}

float TrackMixer::GetTrackGain(int index) const {
    const std::atomic<float>* g = Gain(index);
    return g ? g->load(std::memory_order_relaxed) : 0.0f;
}

// NaN and infinities are ignored and negative gains become 0, so -0.5 is stored as 0. There is no
// upper limit.
void TrackMixer::SetTrackGain(int index, float gain) {
    if (std::atomic<float>* g = Gain(index); g && std::isfinite(gain)) g->store(std::max(gain, 0.0f));
}

void TrackMixer::WriteState(GP::XmlNode& parent) const {
    Component::WriteState(parent);
    GP::XmlNode element;
    if (!GP::FindKeyedChild(parent, u"component", element)) return;
    // Earlier siblings may belong to other components, so the search moves on to the last
    // "component" child, and the mixer's data goes there.
    for (GP::XmlNode next = element; next.NextSiblingElement();)
        if (next.GetName() == u"component") element = next;
    GP::XmlNode mixer;
    if (!element.AppendElement(u"track-mixer", nullptr, &mixer)) return;
    mixer.SetAttribute(u"selected-track", GP::IntToWString(selected));
    for (int i = 0; i < GetTrackCount(); ++i) {
        GP::XmlNode track;
        if (!mixer.AppendElement(u"track", nullptr, &track)) continue;
        track.SetAttribute(u"name", tracks[static_cast<std::size_t>(i)].name);
        track.SetAttribute(u"gain", FloatText(GetTrackGain(i)));
        if (const Combinator* c = GetTrackContainer(i)) c->WriteContents(track);
    }
}

void TrackMixer::ReadState(const GP::XmlNode& element) {
    Component::ReadState(element);
    GP::XmlNode mixer;
    if (!GP::FindKeyedChild(element, u"track-mixer", mixer)) return;
    if (const auto s = ParseUnsigned(mixer.GetAttributeValue(u"selected-track")); s && *s < kTracks)
        SetSelectedTrack(static_cast<int>(*s));
    GP::XmlNode track = mixer;
    int i = 0;
    // Only "track" elements advance the index, so foreign elements do not shift the tracks.
    // Surplus tracks are ignored, and tracks absent from the file keep their present state.
    for (bool more = track.FirstChildElement(); more && IsTrack(i); more = track.NextSiblingElement()) {
        if (track.GetName() != u"track") continue;
        if (const auto g = ParseFiniteFloat(track.GetAttributeValue(u"gain"))) SetTrackGain(i, *g);
        if (Combinator* c = GetTrackContainer(i)) {
            // A copy's tracks take fresh uuids for their contents, as the copy itself does.
            c->SetTakesStoredUuid(TakesStoredUuid());
            (void)c->ReadContents(track);
            // Restored whether or not the contents could be read, so the setting for a copy does
            // not carry over into later reads.
            c->SetTakesStoredUuid(true);
        }
        ++i;
    }
}

// ReadChunk expects this exact order: selection, count, then a gain and contents for each track.
// The contents are written to the stream itself but land inside the block, because it is closed
// only after the last track.
void TrackMixer::WriteChunk(GP::Stream& stream) const {
    Component::WriteChunk(stream);
    GP::ChunkBlockWrite block(stream, kTracksBlockVersion);
    block.WriteInt32(selected);
    block.WriteInt32(GetTrackCount());
    for (int i = 0; i < GetTrackCount(); ++i) {
        block.WriteFloat32(GetTrackGain(i));
        if (const Combinator* c = GetTrackContainer(i)) c->WriteContentsChunk(stream);
    }
    block.Close();
}

// A different track count fails the read before any track is touched. A failure further on leaves
// the tracks already read with their new contents and gains, while the selection changes only once
// all have been read.
bool TrackMixer::ReadChunk(GP::Stream& stream) {
    if (!Component::ReadChunk(stream)) return false;
    try {
        BlockReader block(stream);
        std::int32_t storedSelected = 0;
        std::int32_t count = 0;
        if (!block->ReadInt32(storedSelected) || !block->ReadInt32(count) || count != GetTrackCount()) return false;
        for (int i = 0; i < count; ++i) {
            float gain = 1.0f;
            // Room for a nested block is checked first, so a block that ends early is refused
            // before the container starts to read.
            if (!block->ReadFloat32(gain) || !block.HasRoomForBlock()) return false;
            if (!GetTrackContainer(i)->ReadContentsChunk(stream)) return false;
            SetTrackGain(i, gain);
        }
        // An index out of range is ignored by the setter and does not fail the read.
        SetSelectedTrack(storedSelected);
        return block->Finish();
    } catch (const GP::ChunkBlockError&) {
        return false;
    }
}

} // namespace MV::TAV::COMP
