#pragma once
// The practice player near the rack's input, a fixed and hidden component: it records the guitar as it arrives and
// plays a file back with its own tempo and pitch, into the rack or past it to the output.

#include "components/framework/ComponentType.h"
#include "components/recorders/tapedeck/TapeDeckUnit.h"
#include "components/recorders/tapedeck/TapeDeckViews.h"

namespace MV::TAV::COMP {

inline constexpr ComponentTypeRow kTapeDeck1Type{.typeId = 69000,
                                                 .displayName = u"TapeDeck 1",
                                                 .category = u"Hidden",
                                                 .pictureId = 489,
                                                 .largePictureId = 489,
                                                 .smallForm = 417,
                                                 .midForm = 415,
                                                 .bigForm = 415,
                                                 .views = &kTapeDeck1Views};

// Texts of the integer knobs: the deck's own current value.
void DeckSpeedText(float value, std::u16string& out, const Component* owner);
void DeckTransposeText(float value, std::u16string& out, const Component* owner);
void DeckTuneText(float value, std::u16string& out, const Component* owner);

inline const ParameterRow<TapeDeck1AudioData> kTapeDeck1Parameters[] = {
    kDeckPlayRow,
    kDeckStopRow,
    kDeckRecordRow,
    kDeckLoopRow,
    // A new file resets the three: the knobs then read what the deck plays at.
    selector(u"Tempo", u"te", &TapeDeck1AudioData::setSpeed, 50, 150, DeckSpeedText)
        .ReadBack(&TapeDeck1AudioData::getSpeed)
        .Default(100.0f)
        .Flags(0, ParameterFlag::kDrawsRange),
    selector(u"Transpose", u"tr", &TapeDeck1AudioData::setPitch, -12, 12, DeckTransposeText)
        .ReadBack(&TapeDeck1AudioData::getPitch)
        .Default(0.0f)
        .Flags(0, ParameterFlag::kDrawsRange),
    selector(u"Tune", u"tu", &TapeDeck1AudioData::setTune, -50, 50, DeckTuneText)
        .ReadBack(&TapeDeck1AudioData::getTune)
        .Default(0.0f)
        .Flags(0, ParameterFlag::kDrawsRange),
    kDeckVolumeRow,
    kDeckRecordVolumeRow,
    kDeckPositionRow,
    toggle(u"Insert Position", u"iP", &TapeDeck1AudioData::setInsertAtInput).Flags(0, ParameterFlag::kAutomatable),
    kDeckLimitingRow,
    kDeckLoopStartRow,
    kDeckLoopEndRow,
    kDeckLoopStartsHereRow,
    kDeckLoopEndsHereRow,
};

class TapeDeck1AU final : public TapeDeckUnit<TapeDeck1AudioData, kTapeDeck1Parameters> {
public:
    TapeDeck1AU()
        : TapeDeckUnit(u"tapedeck1au") {}
    void CreateParameters() override;

protected:
    // A deck that neither records nor plays rests. A take that the pending-work thread starts, or a transport request
    // of the other deck, reaches it at its next control step, where it takes its requests.
    [[nodiscard]] bool CanRest() const override { return true; }
    [[nodiscard]] bool ProcessStepIdle() override { return data.IdleInRack(); }
};

class TapeDeck1 final : public TypedComponent<kTapeDeck1Type, TapeDeck1AU> {
public:
    bool IsFixed() const override { return true; }
    bool IsStereoCapable() const override { return false; }
    void RunFileWork() override;
    // Hidden from the rack, the deck pauses and leaves the sync with the other deck until it is shown again.
    void SetVisible(bool visible) override;
};

} // namespace MV::TAV::COMP
