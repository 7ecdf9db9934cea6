/*
 * Builds and resets the control room's mixer parameters, writes their texts and works out which
 * channel lamps are lit. The constructor binds each channel's adaptors to the DSP setters with the
 * channel index, and CreateParameters then hands those adaptors to the parameters. The lamp code
 * finds the parameters by the names given there, so the mute, solo and set-up names must agree in
 * both places.
 */
#include "components/amps/cabinets/ControlRoom.h"

#include "dsp/base/GainTable.h"
#include "dsp/cabinets/CabinetSetups.h"
#include "gp/text/Convert.h"
#include "mgl/src/Controls/LabelControl.h"

#include <cmath>
#include <tuple>

namespace MV::TAV::COMP {

namespace {

// Channels count from 0 in code and from 1 in names and ids: channel 0 gives Fader 1 and F1.
std::u16string Numbered(std::u16string_view name, int channel) {
    return std::u16string(name) + GP::IntToWString(channel + 1);
}

} // namespace

void CabinetSetupText(float normalised, std::u16string& out, const Component*) {
    const int number = RoundToInt(normalised * static_cast<float>(kLastCabinetSetup));
    out = GP::Utf8ToWString(DSP::Cabinets::FindCabinetSetup(number).name);
}

void FaderText(float normalised, std::u16string& out, const Component*) {
    // The mixer's fader law: a gain of 0 at the bottom, 1 at the top.
    const float gain = (DSP::DbGain(20.0f * normalised - 20.0f) - 0.1f) * 1.1111112f;
    // Catches the bottom before log10 sees 0; the negated test also takes NaN. At 0.5 the gain is
    // (0.316 - 0.1) * 1.111 = 0.24, shown as -12.4dB.
    if (!(gain > 1e-5f)) {
        out = u"-inf dB";
        return;
    }
    out = GP::FormatWideValue(u"%+5.1fdB", 20.0f * std::log10(gain));
}

ControlRoomAU::ControlRoomAU() {
    for (int i = 0; i < kChannels; ++i) {
        channels[i].fader.Bind(&DSP::ControlRoom::setParamFader, i);
        channels[i].pan.Bind(&DSP::ControlRoom::setParamPan, i);
        channels[i].mute.Bind(&DSP::ControlRoom::setParamMute, i);
        channels[i].solo.Bind(&DSP::ControlRoom::setParamSolo, i);
    }
}

void ControlRoomAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    setup.CreateAll(*this);
    for (int i = 0; i < kChannels; ++i) {
        Channel& c = channels[i];
        // SetDefaults repeats these seeds by id, so a changed default or id has to change in both.
        AddFloatParameter(&c.fader, Numbered(u"Fader ", i), Numbered(u"F", i), FaderText, true, false)
            ->SeedDefault(i == 0 ? kFirstFader : 0.0f);
        AddFloatParameter(&c.pan, Numbered(u"Pan ", i), Numbered(u"P", i), CabinetPanText, true, false)
            ->SeedDefault(0.5f);
        for (auto [adaptor, name, id] : {std::tuple{&c.mute, u"Mute ", u"M"}, std::tuple{&c.solo, u"Solo ", u"S"}}) {
            BoolParameter* b = AddBoolParameter(adaptor, Numbered(name, i), Numbered(id, i), OnOffText, true, false);
            b->SetFlags(ParameterFlag::kTwoState);
            b->SeedDefault(false);
        }
    }
    AddLearnButton();
    AddRows();
}

void ControlRoomAU::SetDefaults() {
    setup.SetDefaults(*this);
    for (int i = 0; i < kChannels; ++i) {
        if (ParameterBase* p = FindParameterById(Numbered(u"F", i))) p->SetDefaultFloat(i == 0 ? kFirstFader : 0.0f);
        if (ParameterBase* p = FindParameterById(Numbered(u"P", i))) p->SetDefaultFloat(0.5f);
        if (ParameterBase* p = FindParameterById(Numbered(u"M", i))) p->SetDefaultFloat(0.0f);
        if (ParameterBase* p = FindParameterById(Numbered(u"S", i))) p->SetDefaultFloat(0.0f);
    }
    SetRowDefaults();
}

bool ChangesWhatIsHeard(const ParameterBase& parameter) {
    const std::u16string_view name = parameter.GetLongName();
    // Setup counts because its microphone count limits which channels can be heard; faders and
    // pans do not enter into it.
    return name.starts_with(u"Mute ") || name.starts_with(u"Solo ") || name == u"Setup";
}

bool IsChannelHeard(const Component& room, int channel) {
    const ComponentAudioBase* unit = room.GetAudio();
    if (unit == nullptr || channel < 0 || channel >= ControlRoomAU::kChannels) return false;
    const auto on = [&](std::u16string_view name, int i) {
        const ParameterBase* p = unit->FindParameterByName(Numbered(name, i));
        return p != nullptr && p->GetValueFloat() >= 0.5f;
    };
    if (const ParameterBase* setup = unit->FindParameterByName(u"Setup")) {
        const int number = RoundToInt(setup->GetValueFloat());
        // Channels past the set-up's microphones are dark whatever their switches say: with 4
        // microphones, indices 4 to 7 give false.
        if (channel >= DSP::Cabinets::FindCabinetSetup(number).microphoneCount) return false;
    }
    bool anySolo = false;
    for (int i = 0; i < ControlRoomAU::kChannels; ++i)
        anySolo = anySolo || on(u"Solo ", i);
    // Once a solo is on, mutes no longer matter: a channel both soloed and muted is heard.
    return anySolo ? on(u"Solo ", channel) : !on(u"Mute ", channel);
}

void ShowHeardChannels(ComponentUI& view) {
    const Component* room = view.GetComponent();
    if (room == nullptr) return;
    for (int i = 0; i < ControlRoomAU::kChannels; ++i) {
        // A view without this lamp, or with another control type there, is passed over.
        auto* lamp = dynamic_cast<MGL::LabelControl*>(view.GetControl(kControlRoomFirstLamp + i));
        if (lamp == nullptr) continue;
        const std::uint32_t frame = IsChannelHeard(*room, i) ? 1u : 0u;
        // Only a changed lamp is redrawn.
        if (lamp->GetPictureFrame() == frame) continue;
        lamp->SetPictureFrame(frame);
        lamp->Invalidate();
    }
}

} // namespace MV::TAV::COMP
