#pragma once
// The loop station: the loop machine as a rack tool, one per rack, at the head or the tail of the user's chain.
// Its recorded loops are not part of the stored state (loop files hold them); its knobs and switches are, and so
// is its place in the rack, as "head-tail-state" on its "loopstation" element.

#include "components/framework/ComponentAudio.h"
#include "components/framework/ComponentType.h"
#include "components/recorders/loopstation/LoopStationAudioData.h"
#include "components/recorders/loopstation/LoopStationViews.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kLoopStationType{.typeId = 53000,
                                                   .displayName = u"Loop Machine",
                                                   .category = u"Tools",
                                                   .cidFileName = u"LoopStation.cid",
                                                   .pictureId = 15040,
                                                   .largePictureId = 15001,
                                                   .smallForm = 22,
                                                   .midForm = 21,
                                                   .bigForm = 3,
                                                   .powerSwitch = true,
                                                   .views = &kLoopStationViews};

inline constexpr int kLoopStationLiveForm = 512;
inline constexpr std::u16string_view kLoopStationElement = u"loopstation";

void LoopStateText(float normalised, std::u16string& out, const Component* owner);
void StopNewText(float normalised, std::u16string& out, const Component* owner);
void LoopVolumeText(float normalised, std::u16string& out, const Component* owner);
void LoopPanText(float normalised, std::u16string& out, const Component* owner);
void LoopSelectText(float normalised, std::u16string& out, const Component* owner);

namespace LoopStationRows {
using D = LoopStationAudioData;
inline constexpr std::uint32_t kButton = ParameterFlag::kTwoState | ParameterFlag::kMomentary;
inline constexpr std::uint32_t kNotStored = ParameterFlag::kStored;
} // namespace LoopStationRows

inline constexpr ParameterRow<LoopStationAudioData> kLoopStationParameters[] = {
    toggle(u"Rec/Play/Dub", u"rpd", &LoopStationRows::D::setRecordPlayOverdub, LoopStateText)
        .Flags(LoopStationRows::kButton, LoopStationRows::kNotStored),
    toggle(u"Stop/New", u"sN", &LoopStationRows::D::setStopNew, StopNewText)
        .Flags(LoopStationRows::kButton, LoopStationRows::kNotStored),
    lamp(u"Play Lamp", u"pl", &LoopStationRows::D::getPlayLamp),
    lamp(u"Record Lamp", u"rl", &LoopStationRows::D::getRecordLamp),
    lamp(u"Overdub Lamp", u"ol", &LoopStationRows::D::getOverdubLamp),
    lamp(u"Is Empty", u"iE", &LoopStationRows::D::getIsEmpty),
    lamp(u"Beat", u"by", &LoopStationRows::D::getBeat),
    toggle(u"Undo", u"u", &LoopStationRows::D::doUndo)
        .Flags(LoopStationRows::kButton, LoopStationRows::kNotStored | ParameterFlag::kDrawsRange),
    toggle(u"Redo", u"r", &LoopStationRows::D::doRedo)
        .Flags(LoopStationRows::kButton, LoopStationRows::kNotStored | ParameterFlag::kDrawsRange),
    knob(u"Record Volume", u"iv", &LoopStationRows::D::setRecordVolume, LoopVolumeText).Default(0.5f),
    knob(u"Playback Volume", u"ov", &LoopStationRows::D::setPlaybackVolume, LoopVolumeText).Default(0.5f),
    toggle(u"Reverse", u"rEv", &LoopStationRows::D::setReverse),
    toggle(u"Multiply Overdub", u"Mo", &LoopStationRows::D::setMultiplyOverdub),
    toggle(u"Sync", u"sy", &LoopStationRows::D::setSync),
    toggle(u"Auto Start Record", u"aSr", &LoopStationRows::D::setAutoStart).Flags(ParameterFlag::kHostFlag, 0),
    knob(u"Record Pan", u"rp", &LoopStationRows::D::setRecordPan, LoopPanText).Default(0.5f),
    toggle(u"Loop Select", u"pAB", &LoopStationRows::D::doPhraseSelect, LoopSelectText),
    toggle(u"Beat Lamp", u"_bl", &LoopStationRows::D::setBeatLamp).Flags(0, ParameterFlag::kAutomatable),
};

class LoopStationAU final : public ComponentAudio<LoopStationAudioData> {
public:
    void CreateParameters() override;
    void SetDefaults() override { rows.SetDefaults(*this); }
    int GetScratchBufferCount() const override { return 2; }
    ProcessFunction GetProcessFunction() const override { return &ProcessStation; }
    void OnDatabaseSet() override { data.SetWorkHub(GetDatabase()); }

private:
    static void ProcessStation(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                               const AudioBufferSet& scratch);

    ParameterTableAdaptors<MonoTarget<LoopStationAudioData>, LoopStationAudioData, std::size(kLoopStationParameters)>
        rows{kLoopStationParameters};
};

class LoopStation final : public TypedComponent<kLoopStationType, LoopStationAU> {
public:
    enum class Placement : std::int32_t { Undecided = 0, Head = 1, Tail = 2 };

    bool IsStereoCapable() const override { return false; }
    int GetLiveFormNumber() const override { return kLoopStationLiveForm; }

    // The place follows the nearest user component: one before it puts the station at the tail.
    void OnMoved() override { UpdatePlacement(); }
    void UpdatePlacement();
    [[nodiscard]] Placement GetPlacement() const { return placement; }

    // The station keeps to its end of the user's chain. At the tail it takes any predecessor, at the head any
    // successor; on its inner side only the chain's own neighbour (nothing may come between), and on its outer
    // side nothing but another loop station. With no user component in the rack it takes anything, and the first
    // question asked with one there decides its place.
    [[nodiscard]] bool AcceptsPredecessor(const Component* c) const override;
    [[nodiscard]] bool AcceptsSuccessor(const Component* c) const override;
    // Dropped in front of the candidate: only at either end of the user's chain.
    [[nodiscard]] bool IsValidNeighbour(const Component* candidate) const override;

    // Out of the rack its faces let their controls go (their next showing loads them again), then its data goes.
    void ReleaseAudio() override;

    void WriteState(GP::XmlNode& parent) const override;
    void ReadState(const GP::XmlNode& element) override;
    void WriteChunk(GP::Stream& stream) const override;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream) override;

    // A double press of Stop/New clears the loop here, on a thread that may wait for the open take to close; the
    // press raises the hub's component-work request, which is what the audio thread looks at.
    [[nodiscard]] bool HasPendingWork() const override;
    void RunPendingWork() override;

    [[nodiscard]] LoopStationAudioData* GetStationData() const;

private:
    // Not part of the user's chain that the station stands at the end of: the rack's fixed components and the
    // station itself.
    [[nodiscard]] bool IsChainEnd(const Component* c) const { return c == this || c->IsFixed(); }
    [[nodiscard]] bool HasUserComponents() const;
    // Decides an undecided place once the rack holds a user component.
    void DecidePlacement() const;
    [[nodiscard]] bool Accepts(const Component* c, bool predecessor) const;

    // Decided on the first question about neighbours; the rack's answers are const, the place is the station's.
    mutable Placement placement = Placement::Undecided;
};

void RegisterLoopStation(DB::ComponentsDatabase& registry);

} // namespace MV::TAV::COMP
