/*
 * Builds the parameters of the two gate units and keeps thresholds from older states at the same
 * decibels. On loading, a hook notes the law a threshold was stored under and FromStoredForm
 * converts the value by it; saving writes the current law.
 */
#include "components/effects/dynamics/Gates.h"

#include "gp/storage/ChunkBlock.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"

namespace MV::TAV::COMP {
namespace {

constexpr char16_t kConverterElement[] = u"threshold-stream-converter";

// "Learn" is a button: two steps, never stored, offered to the host.
void MakeLearnButton(ParameterBase& learn) {
    learn.SetFlags(ParameterFlag::kTwoState | ParameterFlag::kHostFlag);
}

} // namespace

void NoiseGateAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    AddFloatParameter(&threshold, u"Threshold", u"T", SignedDecibelText<60.0f, -63.0f>, true, false)->SeedDefault(0.5f);
    times.CreateAll(*this);
    MakeLearnButton(*AddBoolParameter(&learn, u"Learn", u"L", OnOffText, false, false));
    gate.CreateAll(*this);
}

// Looks the threshold up by id, so CreateParameters must have run; 0.5 is 60 x 0.5 - 63 = -33 dB.
void NoiseGateAU::SetDefaults() {
    times.SetDefaults(*this);
    FindParameterById(u"T")->SetDefaultFloat(0.5f);
}

float ThresholdStreamConverter::FromStoredForm(float v) const {
    const std::int32_t law = version;
    version = kOldLaw;
    return law == kOldLaw ? (7.0f * v + 2.0f) / 9.0f : v;
}

void ThresholdStreamConverter::LoadXmlHook(const GP::XmlNode& parameter) {
    GP::XmlNode element;
    if (!GP::FindKeyedChild(parameter, kConverterElement, element)) return;
    std::u16string text;
    if (element.GetAttribute(u"version", text)) version = GP::ParseInt32FromWString(text);
}

// A failed read still returns true and leaves the law unchanged, so a block without the number
// counts as old.
bool ThresholdStreamConverter::ReadChunkHook(GP::ChunkBlockRead& block) {
    std::int32_t v = 0;
    if (block.ReadInt32(v)) version = v;
    return true;
}

void ThresholdStreamConverter::SaveXmlHook(GP::XmlNode& parameter) {
    GP::XmlNode element;
    if (parameter.AppendElement(kConverterElement, nullptr, &element))
        (void)element.SetAttribute(u"version", GP::IntToWString(kCurrentLaw));
}

void ThresholdStreamConverter::WriteChunkHook(GP::ChunkBlockWrite& block) {
    block.WriteInt32(kCurrentLaw);
}

void NoiseReductionAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    FloatParameter* t =
        AddFloatParameter(&threshold, u"Threshold", u"T", SignedDecibelText<90.0f, -80.0f>, true, false);
    t->SeedDefault(0.5f);
    t->SetStreamConverter(new ThresholdStreamConverter);
    // Nothing here deletes the converter; the flag marks the parameter as its owner.
    t->SetFlags(ParameterFlag::kOwnsConverter);
    knobs.CreateAll(*this);
    MakeLearnButton(*AddBoolParameter(&learn, u"Learn", u"L", OnOffText, false, false));
    gate.CreateAll(*this);
    StampParameters(5, 10, 5, 10, 16);
}

// The learn button and the lamp get no default here; 0.5 is 90 x 0.5 - 80 = -35 dB.
void NoiseReductionAU::SetDefaults() {
    knobs.SetDefaults(*this);
    FindParameterById(u"T")->SetDefaultFloat(0.5f);
}

} // namespace MV::TAV::COMP
