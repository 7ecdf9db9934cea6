#include "components/modulators/stages/AudioIn.h"

#include "components/effects/common/EffectTexts.h"

namespace MV::TAV::COMP {

void InputGainText(float normalised, std::u16string& out, const Component* owner) {
    SignedDecibelText<40.0f, -20.0f>(normalised, out, owner);
}

void GateThresholdText(float normalised, std::u16string& out, const Component* owner) {
    SignedDecibelText<60.0f, -80.0f>(normalised, out, owner);
}

void AudioInComponentAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    rows.CreateAll(*this);
    AddFloatParameter(&threshold, u"Gate Threshold", u"T", GateThresholdText, true, false)
        ->SeedDefault(kDefaultThreshold);
    BoolParameter* button = AddBoolParameter(&learn, u"Learn", u"Lrn", OnOffText, false, false);
    button->SetFlags(ParameterFlag::kTwoState | ParameterFlag::kHostFlag);
    button->ClearFlags(ParameterFlag::kAutomatable);
    SetDefaults();
}

// The gate starts on. It passes a playing guitar untouched and closes on what lies below its threshold; from
// closed it opens within 10 ms of the first note.
void AudioInComponentAU::SetDefaults() {
    FindParameterById(u"G")->SetDefaultBool(true);
    FindParameterById(u"A")->SetDefaultFloat(0.5f);
    FindParameterById(u"T")->SetDefaultFloat(kDefaultThreshold);
    // The channel that carries the guitar is on, as the preferences page sets it: the right one while the
    // first-generation foot controller's tone comes in on the left input, else the left one.
    const DB::Database* db = GetDatabase();
    const bool toneOnLeft = db != nullptr && db->GetInputSource() == DB::InputSource::SecondInput;
    FindParameterById(u"LC")->SetDefaultBool(!toneOnLeft);
    FindParameterById(u"RC")->SetDefaultBool(toneOnLeft);
}

int AudioInComponent::GetMidFormNumber() const {
    const DB::Database* db = GetDatabase();
    return db == nullptr || db->GetInputSource() != DB::InputSource::SecondInput ? kAudioInType.midForm
                                                                                 : kAudioInSecondInputMidForm;
}

} // namespace MV::TAV::COMP
