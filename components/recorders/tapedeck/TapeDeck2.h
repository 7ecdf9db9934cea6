#pragma once
// The recorder and player at the end of the rack, a fixed and hidden component: it records what the rack plays,
// adds the first deck's playback that bypasses the rack, and can follow the first deck's transport.

#include "components/framework/ComponentType.h"
#include "components/recorders/tapedeck/TapeDeck1.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kTapeDeck2Type{.typeId = 70000,
                                                 .displayName = u"TapeDeck 2",
                                                 .category = u"Hidden",
                                                 .pictureId = 489,
                                                 .largePictureId = 489,
                                                 .smallForm = 418,
                                                 .midForm = 445,
                                                 .bigForm = 445,
                                                 .views = &kTapeDeck2Views};

inline const ParameterRow<TapeDeck2AudioData> kTapeDeck2Parameters[] = {
    kDeckVolumeRow,
    kDeckPlayRow,
    kDeckStopRow,
    kDeckRecordRow,
    kDeckLoopRow,
    kDeckPositionRow,
    kDeckLimitingRow,
    toggle(u"Sync To Master", u"iS", &TapeDeck2AudioData::setSyncToMaster).Flags(0, ParameterFlag::kAutomatable),
    kDeckLoopStartRow,
    kDeckLoopEndRow,
    kDeckLoopStartsHereRow,
    kDeckLoopEndsHereRow,
    kDeckRecordVolumeRow,
};

class TapeDeck2AU final : public TapeDeckUnit<TapeDeck2AudioData, kTapeDeck2Parameters> {
public:
    TapeDeck2AU()
        : TapeDeckUnit(u"tapedeck2au") {}
    void CreateParameters() override;
    // Finds the rack's first deck, whose link and bus this deck uses.
    void SetupData(float sampleRate, int blockSize) override;

protected:
    // A deck that neither records nor plays rests while the first deck's bus is empty; the first deck ends the rest
    // as it puts a segment on the bus.
    [[nodiscard]] bool CanRest() const override { return true; }
    [[nodiscard]] bool ProcessStepIdle() override {
        if (TapeDeck1AudioData* deck = data.Master()) deck->GetBus().SetTaker(this);
        return data.IdleInRack();
    }
};

class TapeDeck2 final : public TypedComponent<kTapeDeck2Type, TapeDeck2AU> {
public:
    bool IsFixed() const override { return true; }
    bool IsStereoCapable() const override { return false; }
    void RunFileWork() override;
    // Hidden from the rack, the deck pauses and leaves the sync with the other deck until it is shown again.
    void SetVisible(bool visible) override;
};

} // namespace MV::TAV::COMP
