/*
 * Supplies the first tape deck's parameter texts and connects its component to the audio unit for
 * visibility and file work. The texts ignore the value passed in and read the deck itself.
 */
#include "components/recorders/tapedeck/TapeDeck1.h"

#include "gp/text/Numbers.h"

namespace MV::TAV::COMP {

namespace {
const TapeDeck1AudioData* FindFirstDeck(const Component* owner) {
    // Null when the owner's deck is of another type; the texts then show their fallbacks, 100 for
    // speed and 0 for transpose and tune.
    return dynamic_cast<const TapeDeck1AudioData*>(FindDeck(owner));
}

void WholeNumberText(int value, std::u16string& out) {
    out = GP::IntToWString(value);
}
} // namespace

void DeckSpeedText(float, std::u16string& out, const Component* owner) {
    const TapeDeck1AudioData* deck = FindFirstDeck(owner);
    WholeNumberText(deck ? deck->getSpeed() : 100, out);
}

void DeckTransposeText(float, std::u16string& out, const Component* owner) {
    const TapeDeck1AudioData* deck = FindFirstDeck(owner);
    WholeNumberText(deck ? deck->getPitch() : 0, out);
}

void DeckTuneText(float, std::u16string& out, const Component* owner) {
    const TapeDeck1AudioData* deck = FindFirstDeck(owner);
    WholeNumberText(deck ? deck->getTune() : 0, out);
}

void TapeDeck1AU::CreateParameters() {
    TapeDeckUnit::CreateParameters();
    StampLoopHere(*this);
    SetDefaults();
}

void TapeDeck1::SetVisible(bool visible) {
    // The old visibility is compared before the base class receives the new one, so the deck hears
    // only of real changes.
    if (auto* unit = static_cast<TapeDeck1AU*>(GetAudio()); unit != nullptr && visible != IsVisible())
        unit->GetData().SetHidden(!visible);
    TypedComponent::SetVisible(visible);
}

void TapeDeck1::RunFileWork() {
    if (auto* unit = static_cast<TapeDeck1AU*>(GetAudio())) unit->RunFileWork();
}

} // namespace MV::TAV::COMP
