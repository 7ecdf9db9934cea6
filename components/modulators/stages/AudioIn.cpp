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
    const DB::Database* db = GetDatabase();
    if (db == nullptr || db->GetInputSource() == DB::InputSource::Off) FindParameterById(u"LC")->SetDefaultBool(true);
}

int AudioInComponent::GetMidFormNumber() const {
    const DB::Database* db = GetDatabase();
    return db == nullptr || db->GetInputSource() != DB::InputSource::SecondInput ? kAudioInType.midForm
                                                                                 : kAudioInSecondInputMidForm;
}

} // namespace MV::TAV::COMP
