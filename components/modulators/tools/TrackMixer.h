#pragma once
// The track mixer: four containers side by side on copies of its input, summed with one volume per track and no
// normalisation (three empty tracks at 1.0 give four times the input). The tracks' containers are the mixer's
// own: they stand in no list of the rack, and the engine compiles each in the mixer's place. The tracks, their
// contents, their volumes and the selected track travel with the mixer's state, and stay with it while a removal
// can be undone.
//
// Threads: the view sets volumes on the GUI thread; the audio thread reads them once per sub-block, one atomic
// word each, without a lock or smoothing.

#include "components/framework/ComponentType.h"
#include "components/modulators/tools/Container.h"
#include "components/modulators/tools/ContainerViews.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace MV::TAV::COMP {

class TrackMixerAudioData final : public DSP::EffectBase {
public:
    static constexpr int kTracks = 4;

    // Channels: the mixer's pair, then each track's.
    void Process(const float* const* in, float* const* io, int frames);
    void Close(float* const* io, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(wet); }

    std::array<std::atomic<float>, kTracks> gains{1.0f, 1.0f, 1.0f, 1.0f};

protected:
    bool DoInit() override { return true; }
    void DoRelease() override {}
    void DoSetup() override { wet.Configure(sampleRate, blockSize); }
    void DoReset() override {}
    void DoSwitchOn(bool smooth) override { wet.Request(0, 1.0f, !smooth); }
    void DoSwitchOff(bool smooth) override { wet.Request(0, 0.0f, !smooth); }

private:
    DSP::ParamRampGroup<1> wet;
};

class TrackMixerAudio final : public ComponentAudio<TrackMixerAudioData> {
public:
    static constexpr int kChannels = 2 + 2 * TrackMixerAudioData::kTracks;

    ProcessFunction GetProcessFunction() const override { return &Open; }
    ProcessFunction GetCloseFunction() const override { return &Close; }

private:
    static void Open(ComponentAudioBase& unit, float* const* io, int channels, int frames, const AudioBufferSet&);
    static void Close(ComponentAudioBase& unit, float* const* io, int channels, int frames, const AudioBufferSet&);
};

inline constexpr ComponentTypeRow kTrackMixerType{.typeId = 93000,
                                                  .displayName = u"TrackMixer",
                                                  .category = u"Tools",
                                                  .cidFileName = u"CrossOver.cid",
                                                  .pictureId = 900,
                                                  .largePictureId = 899,
                                                  .smallForm = 557,
                                                  .midForm = 557,
                                                  .bigForm = 557,
                                                  .views = &kTrackMixerViews};

class TrackMixer final : public TypedComponent<kTrackMixerType, TrackMixerAudio> {
public:
    static constexpr int kTracks = TrackMixerAudioData::kTracks;
    static constexpr std::int32_t kTracksBlockVersion = 1;

    struct Track {
        std::u16string name;
        std::unique_ptr<Combinator> container;
    };

    // Builds the four tracks, then the unit.
    std::unique_ptr<ComponentAudioBase> NewAudio() override;

    [[nodiscard]] int GetInnerChainCount() const override { return static_cast<int>(tracks.size()); }
    [[nodiscard]] DB::ComponentContainer* GetInnerChain(int index) const override;
    [[nodiscard]] bool ContainsComponent(const Component* c) const override;
    void OnRackTeardown() override;
    void OnBeforeRemove() override;
    // Back in the rack, the tracks' contents take up their modulation, automation and assignments again.
    void OnInserted() override;

    [[nodiscard]] int GetTrackCount() const { return static_cast<int>(tracks.size()); }
    [[nodiscard]] const Track& GetTrack(int index) const { return tracks[static_cast<std::size_t>(index)]; }
    [[nodiscard]] Combinator* GetTrackContainer(int index) const;
    [[nodiscard]] int GetSelectedTrack() const { return selected; }
    // Out-of-range indexes change nothing.
    void SetSelectedTrack(int index);
    [[nodiscard]] const Track* GetSelectedTrackRecord() const;
    [[nodiscard]] float GetTrackGain(int index) const;
    // A linear gain, at least 0.
    void SetTrackGain(int index, float gain);

    void WriteState(GP::XmlNode& parent) const override;
    void ReadState(const GP::XmlNode& element) override;
    void WriteChunk(GP::Stream& stream) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;

private:
    [[nodiscard]] std::atomic<float>* Gain(int index) const;
    [[nodiscard]] bool IsTrack(int index) const { return index >= 0 && index < GetTrackCount(); }

    std::vector<Track> tracks;
    int selected = 0;
};

} // namespace MV::TAV::COMP
