/*
 * Shows, creates and stores the output stage's parameters and runs its audio with the click. The
 * parameter table builds the parameters, and defaults follow once they exist. Each audio block
 * lends the click's buffers to the data object for one call. The preset volume is written to and
 * read from both XML and a binary chunk, always through one lookup that may give null.
 */
#include "components/modulators/stages/AudioOut.h"

#include "components/effects/common/EffectTexts.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/xml/XmlDocument.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr char16_t kPresetPartElement[] = u"audio-out-preset-part";
constexpr std::int32_t kPresetPartVersion = 1;
} // namespace

void PresetVolumeText(float normalised, std::u16string& out, const Component* owner) {
    SignedDecibelText<40.0f, -20.0f>(normalised, out, owner);
}

void MasterVolumeText(float normalised, std::u16string& out, const Component*) {
    const float gain = AudioOutAudioData::MasterGain(normalised);
    // Caught before the logarithm, which has no finite value for a gain of 0.
    if (gain < AudioOutAudioData::kSilentGain) {
        out = u"-Inf dB";
        return;
    }
    out = GP::FormatWideValue(kSignedDecibelFormat, 20.0f * std::log10(gain));
}

void AudioOutComponentAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    rows.CreateAll(*this);
    const auto& s = kLearnVolumeStamp;
    // Two decimal digits for each part after the first: 5, 3, 2, 16, 47 gives 503021647, which
    // fits in 32 bits.
    const std::int32_t stamp = s[0] * 100000000 + s[1] * 1000000 + s[2] * 10000 + s[3] * 100 + s[4];
    FindParameterById(u"LL")->SetVersionStamp(stamp);
    SetDefaults();
}

void AudioOutComponentAU::SetDefaults() {
    rows.SetDefaults(*this);
    // Runs after the table's defaults, as the master volume's row names none. The lookup is not
    // checked, so the parameters must exist by now.
    FindParameterById(u"MV")->SetDefaultFloat(AudioOutAudioData::UnityMasterVolume());
}

void AudioOutComponentAU::ProcessWithClick(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                           const AudioBufferSet& click) {
    auto& self = static_cast<AudioOutComponentAU&>(unit);
    if (channels < 2 || self.data.IsOff()) return;
    // Fewer than two click buffers count as no click. The pointer is cleared after processing, so
    // it never outlives this block.
    self.data.SetClick(click.buffers.size() >= 2 ? click.buffers.data() : nullptr, click.silent);
    self.data.Process(io, io, frames);
    self.data.SetClick(nullptr);
}

ParameterBase* AudioOutComponent::PresetVolume() const {
    const ComponentAudioBase* unit = GetAudio();
    return unit ? unit->FindParameterById(u"PV") : nullptr;
}

void AudioOutComponent::WritePresetPartXml(GP::XmlNode& element) const {
    const ParameterBase* pv = PresetVolume();
    GP::XmlNode part;
    // The null test comes first, so no empty part element is appended.
    if (pv == nullptr || !element.AppendElement(kPresetPartElement, nullptr, &part)) return;
    pv->SaveXml(part);
}

void AudioOutComponent::ReadPresetPartXml(const GP::XmlNode& element) {
    ParameterBase* pv = PresetVolume();
    GP::XmlNode part;
    GP::XmlNode parameter;
    if (pv == nullptr || !GP::FindKeyedChild(element, kPresetPartElement, part) ||
        !GP::FindKeyedChild(part, u"parameter", parameter))
        return;
    (void)pv->LoadXml(parameter);
}

void AudioOutComponent::WritePresetPartChunk(GP::Stream& stream) const {
    // One item says whether the preset volume's own block follows.
    GP::ChunkBlockWrite block(stream, kPresetPartVersion);
    const ParameterBase* pv = PresetVolume();
    block.WriteInt32(pv != nullptr ? 1 : 0);
    if (pv != nullptr) pv->WriteChunk(stream);
    block.Close();
}

void AudioOutComponent::ReadPresetPartChunk(GP::Stream& stream, int blockVersion) {
    // Returns before touching the stream: blocks up to version 1 are taken to hold no preset part.
    if (blockVersion <= 1) return;
    GP::ChunkBlockRead block(stream);
    ParameterBase* pv = PresetVolume();
    std::int32_t follows = 0;
    if (block.ReadInt32(follows) && follows == 1 && pv != nullptr) (void)pv->ReadChunk(stream);
    // Reached even when the value was not read.
    block.Close();
}

} // namespace MV::TAV::COMP
