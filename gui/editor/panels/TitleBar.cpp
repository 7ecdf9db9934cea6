/*
 * Binds the title bar's knobs and switches to parameters of the rack's input and output
 * components, and polls what has no binding. FetchControls takes the control pointers of the
 * current layout, Bind connects parameters once a database is set, and each timer event then
 * refreshes the state text, meters, lamps and switch values. Clicks go the other way:
 * OnControlEvent writes to the engine, the sound database, a channel parameter or the form
 * manager, and a later tick shows the result. A change of layout must run both steps again,
 * because the same id can mean another control.
 */
#include "gui/editor/panels/TitleBar.h"

#include "gui/controls/hints/HintControls.h"
#include "gui/editor/controls/TavSelectorControlMod.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/panels/PanelSupport.h"
#include "gui/editor/panels/TitleBarMeters.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "components/framework/ui/CapsulePoller.h"
#include "components/modulators/stages/AudioIn.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace MV::TAV::GUI {
namespace {

constexpr std::int32_t kPlayPassThrough = static_cast<std::int32_t>(DB::PlayMode::PassThrough);
constexpr std::int32_t kPlayProcessing = static_cast<std::int32_t>(DB::PlayMode::Processing);
constexpr std::int32_t kPlayFadingOut = static_cast<std::int32_t>(DB::PlayMode::FadingOut);
constexpr std::int32_t kPlaySilence = static_cast<std::int32_t>(DB::PlayMode::Silence);
constexpr std::int32_t kPlayNotReady = static_cast<std::int32_t>(DB::PlayMode::NotReady);

// A control that is absent or is no CapsulePoller is skipped; a parameter that was not found is
// passed on as null.
void BindControl(MGL::Control* control, COMP::ParameterBase* parameter) {
    if (auto* poller = dynamic_cast<CapsulePoller*>(control)) poller->SetCapsule(parameter);
}

// Peaks are powers; the meters show their square root, at most full scale.
float MeterLevel(float peak) {
    // A peak of 0.25 shows as 0.5 and a peak of 4 as 1. Zero, negative and NaN peaks fail the
    // comparison and show 0.
    return peak > 0.0f ? std::min(std::sqrt(peak), 1.0f) : 0.0f;
}

} // namespace

// A missing link anywhere from the database to the component's audio part gives null, so callers
// must expect it. Bind looks the two gate parameters up by name and the others by id.
COMP::ParameterBase* TitleBar::InputParameter(std::u16string_view id, bool byName) const {
    const DB::Database* db = GetDatabase();
    const DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    const COMP::Component* in = rack != nullptr ? rack->GetComponentOfType(DB::Rack::kAudioInType) : nullptr;
    if (in == nullptr || in->GetAudio() == nullptr) return nullptr;
    return byName ? in->GetAudio()->FindParameterByName(id) : in->GetAudio()->FindParameterById(id);
}

COMP::ParameterBase* TitleBar::OutputParameter(std::u16string_view id) const {
    const DB::Database* db = GetDatabase();
    const DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    const COMP::Component* out = rack != nullptr ? rack->GetAudioOut() : nullptr;
    return out != nullptr && out->GetAudio() != nullptr ? out->GetAudio()->FindParameterById(id) : nullptr;
}

void TitleBar::OnLoaded() {
    MGL::Form::OnLoaded();
    FetchControls();
}

void TitleBar::SetNarrow(bool on) {
    if (narrow == on) return;
    narrow = on;
    // Before loading just the flag is stored, and OnLoaded later fetches with it. Afterwards the
    // controls are fetched first, and OnDatabaseSet then binds the parameters to the new layout's
    // controls.
    if (!IsLoaded()) return;
    FetchControls();
    OnDatabaseSet();
}

void TitleBar::FetchControls() {
    const Layout& ids = GetLayout();
    for (std::size_t m = 0; m < kMeterCount; ++m) {
        meters[m] = ControlAs<TitleBarLevelMeter2>(*this, ids.meters[m]);
        // Meters 0 and 1 are the inputs, 2 and 3 the outputs, so comparing with kOutLeft picks the
        // background of the right side.
        const std::int32_t backgroundId = m < kOutLeft ? ids.inBackground : ids.outBackground;
        if (meters[m] != nullptr) meters[m]->SetBackground(GetControl(backgroundId));
        clipLamps[m] = GetControl(ids.clipLamps[m]);
        clipHold[m] = 0;
        SetControlShown(*this, ids.clipLamps[m], false);
    }
    // The bar listens to the clickable controls of its layout only.
    for (MGL::Control* c : GetControls())
        c->RemoveListener(this);
    // The listener was taken off all controls first because ids change meaning with the layout: 14
    // is an about area in the wide one and the hi-res switch in the narrow one. An id of 0 marks
    // an unused area.
    for (std::int32_t id : ids.aboutAreas)
        if (MGL::Control* c = id != 0 ? GetControl(id) : nullptr) c->AddListener(this);
    for (std::int32_t id : {static_cast<std::int32_t>(kAudio), static_cast<std::int32_t>(kLiveMode), ids.hiRes,
                            static_cast<std::int32_t>(kChannelLeft), static_cast<std::int32_t>(kChannelRight)})
        if (MGL::Control* c = GetControl(id)) c->AddListener(this);
    SetControlShown(*this, ids.channelLabelLeft, false);
    SetControlShown(*this, ids.channelLabelRight, false);
    SetControlHint(*this, kAudio, u"turn on/bypass audio");
    SetControlHint(*this, ids.hiRes, u"Run the rack at twice the host's sample rate");
    for (std::int32_t id : {ids.limiterLamp1, ids.limiterLamp2, ids.displayOnly1, ids.displayOnly2})
        if (MGL::Control* c = GetControl(id)) c->SetEnabled(false);
    // The live page is not part of this editor: its switch has nothing to open.
    SetControlShown(*this, kLiveMode, false);
}

void TitleBar::OnDatabaseSet() {
    // The parameters kept from the previous database are dropped before the new one is bound.
    // While bound is false, UpdateMeters returns early and does not touch them.
    bound = false;
    leftChannelParameter = rightChannelParameter = limiterLampParameter = nullptr;
    limiterSwitch = nullptr;
    if (GetDatabase() != nullptr) Bind();
}

void TitleBar::Bind() {
    const Layout& ids = GetLayout();
    BindControl(GetControl(kInputGain), InputParameter(u"A"));
    BindControl(GetControl(kOutputVolume), OutputParameter(u"MV"));
    limiterLampParameter = OutputParameter(u"L");
    BindControl(GetControl(ids.limiterLamp1), limiterLampParameter);
    BindControl(GetControl(ids.limiterLamp2), limiterLampParameter);
    if (auto* gate = ControlAs<TavSelectorControlMod>(*this, ids.gateThreshold)) {
        DB::Database* db = GetDatabase();
        gate->SetDoubleClickAction([db] {
            if (db != nullptr && db->GetRack() != nullptr) db->GetRack()->LearnInputGate();
        });
        gate->SetMaximum(kGateThresholdMaximum);
        BindControl(gate, InputParameter(u"Gate Threshold", true));
    }
    // The channel parameters are kept rather than bound to their switches, because
    // UpdateChannelSwitches overrides what the switches show when the input source fixes the
    // channel.
    leftChannelParameter = InputParameter(u"LC");
    rightChannelParameter = InputParameter(u"RC");
    BindControl(GetControl(ids.gateSwitch), InputParameter(u"Gate On/Off", true));
    // Kept as a pointer as well, because UpdateMeters reads the switch to learn whether the
    // limiter is on.
    limiterSwitch = GetControl(kLimiter);
    BindControl(limiterSwitch, OutputParameter(u"LP"));
    bound = true;
}

// The engine's mode wins when there is an engine; otherwise the sound database answers. No
// database counts as not ready.
int TitleBar::GetPlayMode() const {
    const DB::Database* db = GetDatabase();
    if (db == nullptr) return kPlayNotReady;
    if (const DB::EngineControl* engine = db->GetEngine()) return engine->GetPlayMode();
    return static_cast<int>(db->GetSoundDatabase()->GetPlayMode());
}

bool TitleBar::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer && GetDatabase() != nullptr) {
        UpdateStateText();
        UpdateMeters();
        const int mode = GetPlayMode();
        // The audio switch has three states: 1 while processing, 2 while fading out or silent, 0
        // for bypass and not ready.
        SetSwitchValue(*this, kAudio,
                       mode == kPlayProcessing                          ? 1
                       : mode == kPlayFadingOut || mode == kPlaySilence ? 2
                                                                        : 0);
        const DB::EngineControl* engine = GetDatabase()->GetEngine();
        SetSwitchValue(*this, GetLayout().hiRes, engine != nullptr && engine->IsHiRes() ? 1 : 0);
        if (TolvarFormManagerTV* manager = FindEditorFormManager(*this))
            SetSwitchValue(*this, kLiveMode, manager->IsLiveMode() ? 1 : 0);
    }
    // The event is passed on whether or not it was a timer tick, so the base form still gets its
    // ticks.
    return MGL::Form::HandleEvent(code, data);
}

void TitleBar::UpdateStateText() {
    DB::Database* db = GetDatabase();
    auto* label = ControlAs<MGL::LabelControl>(*this, GetLayout().stateText);
    if (db == nullptr || label == nullptr) return;
    std::u16string text;
    switch (GetPlayMode()) {
    case kPlayPassThrough:
        text = u"BYP";
        break;
    case kPlaySilence:
        text = u"OVER";
        break;
    case kPlayNotReady:
        text = u"OFF";
        break;
    // Processing and fading out both land here and show the load: 37.4 gives 37 %. A load that is
    // not finite shows 0 %.
    default: {
        const DB::EngineControl* engine = db->GetEngine();
        const float load = engine != nullptr ? engine->GetLoad() : 0.0f;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f %%", std::isfinite(load) ? std::clamp(load, 0.0f, 999.0f) : 0.0f);
        for (const char* c = buffer; *c != '\0'; ++c)
            text.push_back(static_cast<char16_t>(*c));
        break;
    }
    }
    label->SetText(text);
}

void TitleBar::UpdateMeters() {
    DB::Database* db = GetDatabase();
    if (db == nullptr || !bound) return;
    // The levels start at zero, so a meter whose source is missing falls to 0 instead of keeping
    // its last value.
    std::array<float, kMeterCount> levels{};
    float held[DB::UIDatabase::kPeakCount] = {};
    if (db->GetUIDatabase() != nullptr) db->GetUIDatabase()->TakePeaks(held, DB::UIDatabase::PeakReader::TitleBar);
    const DB::Rack* rack = db->GetRack();
    COMP::Component* in = rack != nullptr ? rack->GetComponentOfType(DB::Rack::kAudioInType) : nullptr;
    // Input levels come from the audio input component itself, output levels from entries 2 and 3
    // of the UI database's peaks.
    if (auto* input = in != nullptr ? dynamic_cast<COMP::AudioInComponentAU*>(in->GetAudio()) : nullptr) {
        float taken[2];
        input->TakeInputPeaks(taken, COMP::AudioInComponentAU::PeakReader::TitleBar);
        levels[kInLeft] = MeterLevel(taken[0]);
        levels[kInRight] = MeterLevel(taken[1]);
    }
    levels[kOutLeft] = MeterLevel(held[2]);
    levels[kOutRight] = MeterLevel(held[3]);
    const auto* limiter = dynamic_cast<const MGL::SwitchControl*>(limiterSwitch);
    const bool limiterOn = limiter != nullptr && limiter->GetValue() != 0;
    for (std::size_t m = 0; m < kMeterCount; ++m) {
        if (meters[m] != nullptr) meters[m]->SetLevel(levels[m]);
        // A level above 0.95 sets the count to 25 and the same update lowers it to 24, so the
        // count is already running when the lamp is set. The lamp's condition ends on the update
        // that brings the count to 0, and another loud level starts it afresh.
        if (levels[m] > kClipThreshold) clipHold[m] = kClipHoldUpdates;
        if (clipHold[m] > 0) --clipHold[m];
        // While the limiter holds the output below full scale its lamps say more than the clip lamps would.
        const bool output = m >= kOutLeft;
        if (clipLamps[m] != nullptr && !(output && limiterOn)) {
            clipLamps[m]->SetVisible(clipHold[m] > 0);
        }
    }
    // The lamp parameter is read as on or off: 0.5 and above shows both lamps, and a missing
    // parameter hides them.
    const bool limiting = limiterLampParameter != nullptr && limiterLampParameter->GetNormalized() >= 0.5f;
    const Layout& ids = GetLayout();
    for (std::int32_t id : {ids.limiterLamp1, ids.limiterLamp2})
        if (MGL::Control* c = GetControl(id)) c->SetVisible(limiting);
    UpdateChannelSwitches();
}

void TitleBar::UpdateChannelSwitches() {
    DB::Database* db = GetDatabase();
    if (db == nullptr) return;
    const Layout& ids = GetLayout();
    auto set = [this](std::int32_t id, bool enabled, bool visible, bool on) {
        if (auto* s = ControlAs<MGL::SwitchControl>(*this, id)) {
            s->SetEnabled(enabled);
            s->SetVisible(visible);
            s->SetValue(on ? 1 : 0);
        }
    };
    auto label = [this](std::int32_t id, bool visible) {
        if (MGL::Control* c = GetControl(id)) c->SetVisible(visible);
    };
    // With a fixed input source the switches only display it: both are disabled and one is hidden.
    // The channel parameters are not written here, so their own values show again once the source
    // is Off.
    switch (db->GetInputSource()) {
    case DB::InputSource::SecondInput: // the left input carries the foot controller's signal
        set(kChannelLeft, false, false, false);
        set(kChannelRight, false, true, true);
        label(ids.channelLabelLeft, true);
        label(ids.channelLabelRight, false);
        break;
    case DB::InputSource::FirstInput:
        set(kChannelLeft, false, true, true);
        set(kChannelRight, false, false, false);
        label(ids.channelLabelLeft, false);
        label(ids.channelLabelRight, true);
        break;
    case DB::InputSource::Off:
        set(kChannelLeft, true, true, leftChannelParameter != nullptr && leftChannelParameter->GetNormalized() == 1.0f);
        set(kChannelRight, true, true,
            rightChannelParameter != nullptr && rightChannelParameter->GetNormalized() == 1.0f);
        label(ids.channelLabelLeft, false);
        label(ids.channelLabelRight, false);
        break;
    }
}

bool TitleBar::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (code != MGL::Notify::Action) return false;
    DB::Database* db = GetDatabase();
    const Layout& ids = GetLayout();
    // The test for 0 is needed because the narrow layout fills its third about area with 0, which
    // would otherwise match a control id of 0.
    if (controlId != 0 && std::find(ids.aboutAreas.begin(), ids.aboutAreas.end(), controlId) != ids.aboutAreas.end()) {
        if (db != nullptr && db->GetUIDatabase() != nullptr)
            if (UIDatabaseBase* ui = db->GetUIDatabase()->GetUserInterface()) ui->ShowAbout();
        return true;
    }
    // The hi-res and channel switches use this new value; a null record counts as off.
    const auto* record = static_cast<const MGL::SwitchEventData*>(data);
    const bool on = record != nullptr && record->value != 0;
    DB::EngineControl* engine = db != nullptr ? db->GetEngine() : nullptr;
    auto setPlayMode = [&](int mode) {
        if (engine != nullptr)
            engine->SetPlayMode(mode);
        else if (db != nullptr)
            db->GetSoundDatabase()->SetPlayMode(static_cast<DB::PlayMode>(mode));
    };
    // The current play mode decides what a press does, not the switch's new value. Bypass goes to
    // processing, processing or a fade goes to bypass, and silence goes back to processing with
    // the engine's overload retries reset. When not ready, the press is consumed without effect.
    if (controlId == kAudio) {
        switch (GetPlayMode()) {
        case kPlayPassThrough:
            setPlayMode(kPlayProcessing);
            break;
        case kPlayProcessing:
        case kPlayFadingOut:
            setPlayMode(kPlayPassThrough);
            break;
        case kPlaySilence:
            setPlayMode(kPlayProcessing);
            if (engine != nullptr) engine->ResetOverloadRetries();
            break;
        default:
            break;
        }
        return true;
    }
    if (controlId == kLiveMode) {
        if (TolvarFormManagerTV* manager = FindEditorFormManager(*this)) manager->ToggleLiveMode();
        return true;
    }
    if (controlId == ids.hiRes) {
        if (engine != nullptr) engine->SetHiRes(on);
        return true;
    }
    if (controlId == kChannelLeft || controlId == kChannelRight) {
        COMP::ParameterBase* p = controlId == kChannelLeft ? leftChannelParameter : rightChannelParameter;
        if (p != nullptr) p->SetNormalized(on ? 1.0f : 0.0f);
        return true;
    }
    return false;
}

} // namespace MV::TAV::GUI
