/*
 * Formats the tuner's values as text, runs its processing object in the audio chain and ties its
 * running state to its visibility. Audio enters through ProcessTuner, which passes the channel
 * pair and the click buffers on to the data object. SwitchOnAudio refuses a hidden tuner, so
 * OnParameterChanged shows it first, and both state readers call FollowVisibility once the base
 * class has read its part. The tuning mode is no parameter, so the XML and chunk methods carry it
 * beside the base class's data.
 */
#include "components/modulators/tools/Tuner.h"

#include "components/framework/StateIO.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "rack/database/Database.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr char16_t kTunerElement[] = u"tuner";
} // namespace

void NoteNameText(float normalised, std::u16string& out, const Component*) {
    static constexpr const char16_t* kNames[] = {u"C",  u"C#", u"D",  u"D#", u"E",  u"F",
                                                 u"F#", u"G",  u"G#", u"A",  u"A#", u"B"};
    // Number 61 gives 61 % 12 = 1, "C#", and 61 / 12 - 2 = 3, hence "C#3". The second modulo keeps
    // the index inside the table even for a negative number.
    const int n = LinearValueConverter<std::int32_t>(1, 127).FromNormalized(normalised);
    out = std::u16string(kNames[((n % 12) + 12) % 12]) + GP::IntToWString(n / 12 - 2);
}

void TransposeText(float normalised, std::u16string& out, const Component*) {
    // Maps 0..1 onto -7..7, so 0.5 reads "0". The span repeats the one in the parameter row and
    // has to change with it, as does 425..455 in ReferenceText.
    out = GP::FormatWideValue(u"%1.0f", normalised * 14.0f - 7.0f);
}

void ReferenceText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%3.0f Hz", normalised * 30.0f + 425.0f);
}

void TunerComponentAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    rows.CreateAll(*this);
    // The lookup can find this parameter only after CreateAll has made the rows.
    FindParameterById(u"sM")->SetVersionStamp(kSilentModeStamp);
    SetDefaults();
}

void TunerComponentAU::InitData() {
    ComponentAudioBase::InitData();
    if (GetOwner() != nullptr && !GetOwner()->IsVisible()) SwitchOffData(false);
}

void TunerComponentAU::ProcessTuner(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                    const AudioBufferSet& click) {
    auto& self = static_cast<TunerComponentAU&>(unit);
    if (channels < 2 || self.data.IsOff()) return;
    float* tone[2] = {nullptr, nullptr};
    const bool hasClick = click.buffers.size() >= 2 && click.buffers[0] != nullptr && click.buffers[1] != nullptr;
    if (hasClick) {
        tone[0] = click.buffers[0];
        tone[1] = click.buffers[1];
    }
    // Without both click buffers the detection and the muting still run; null leaves out only the
    // tone.
    self.data.Process(io, hasClick ? tone : nullptr, frames);
    // Cleared only when the tone was added, so a block without it keeps the mark it came with.
    if (hasClick && self.data.PlaysTone()) click.silent = false;
}

TunerComponent::TunerComponent() {
    SetInitialViewMode(ViewMode::Big);
    KeepViewModeAsStored();
    SetVisible(false);
}

void TunerComponent::SwitchOnAudio(bool ramp) {
    if (IsVisible()) Component::SwitchOnAudio(ramp);
}

void TunerComponent::OnParameterChanged(ParameterBase& parameter) {
    TypedComponent::OnParameterChanged(parameter);
    // The editor's thread only.
    if (!IsActivated() || AudioThread::IsCurrent()) return;
    if (parameter.GetShortId() != u"sM" || !parameter.GetValueBool()) return;
    DB::Database* db = GetDatabase();
    DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    GUI::UIDatabaseBase* window = ui != nullptr ? ui->GetUserInterface() : nullptr;
    if (window == nullptr) return;
    // The editor's own flag: the live page, which shows a tuner of its own, is the form manager's.
    if (GUI::TolvarFormManagerBase* manager = window->GetFormManager(); manager != nullptr && manager->IsLiveMode()) {
        manager->RefreshLiveMode();
        return;
    }
    if (IsVisible()) return;
    // Visibility comes first, because SwitchOnAudio does nothing while the tuner is hidden.
    SetVisible(true);
    SwitchOnAudio(true);
    window->RequestRackRebuild();
}

void TunerComponent::FollowVisibility() {
    if (IsVisible())
        SwitchOnAudio(false);
    else
        SwitchOffAudio(false);
}

void TunerComponent::WriteState(GP::XmlNode& parent) const {
    Component::WriteState(parent);
    // The element just written is the parent's last "component": the mode goes there, not to the first one.
    GP::XmlNode child = parent, written;
    bool found = false;
    for (bool more = child.FirstChildElement(); more; more = child.NextSiblingElement())
        if (child.GetName() == u"component") {
            written = child;
            found = true;
        }
    if (!found) return;
    GP::XmlNode tuner;
    if (written.AppendElement(kTunerElement, nullptr, &tuner)) tuner.SetAttribute(u"mode", GP::IntToWString(mode));
}

void TunerComponent::ReadState(const GP::XmlNode& element) {
    Component::ReadState(element);
    GP::XmlNode tuner;
    std::u16string text;
    // A missing, unreadable or too large mode leaves the present one in place: with eight modes
    // "7" is taken and "8" is not.
    if (GP::FindKeyedChild(element, kTunerElement, tuner) && tuner.GetAttribute(u"mode", text))
        if (const auto m = ParseUnsigned(text); m && *m < static_cast<std::uint32_t>(kTunerModes))
            mode = static_cast<int>(*m);
    FollowVisibility();
}

void TunerComponent::WriteChunk(GP::Stream& stream) const {
    GP::ChunkBlockWrite block(stream, kBlockVersion);
    Component::WriteChunk(stream);
    // The mode follows the base class's data inside the block; ReadChunk depends on this order.
    block.WriteInt32(mode);
    block.Close();
}

bool TunerComponent::ReadChunk(GP::Stream& stream) {
    GP::ChunkBlockRead block(stream);
    if (!Component::ReadChunk(stream)) {
        // The base class may have read the visibility before it failed, so the running state is
        // matched to it here too.
        FollowVisibility();
        return false;
    }
    std::int32_t m = mode;
    if (block.ReadInt32(m) && m >= 0 && m < kTunerModes) mode = m;
    FollowVisibility();
    block.Close();
    return true;
}

} // namespace MV::TAV::COMP
