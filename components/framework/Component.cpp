/*
 * Links a component to its views, its audio unit and its place in the rack. Views are made on
 * first request by the type's factories and kept until the component goes; the current one follows
 * the view mode, with a fallback when the type lacks that size. The audio unit arrives through
 * AttachAudio, and most audio calls pass straight to it, so a component without one mostly ignores
 * them. Edits, events and parameter changes reach a view only if it already exists. The code at
 * the end applies local presets to cabinets and to a unit's owner.
 */
#include "components/framework/Component.h"

namespace MV::TAV::COMP {

namespace {
constexpr std::u16string_view kPowerId = u"Pwr";
constexpr std::u16string_view kStereoId = u"CASSt";
} // namespace

Component::Component() = default;

Component::~Component() {
    // The component owns every view it made: each is unbound and told to forget it before it goes.
    for (auto& view : views) {
        // Slots stay empty for sizes nobody asked for. The views go before the audio unit here;
        // left to member order the unit would go first, since members are destroyed in reverse.
        if (!view) continue;
        view->ReleaseBindings();
        view->ClearComponent();
        view.reset();
    }
    if (audio && audio->IsActive()) audio->Deactivate();
    audio.reset();
}

// An explicit mode is taken without asking whether the type has that view. None keeps a mode
// chosen earlier, and stays None for a type without views. The form number getters are virtual, so
// a constructor calling this must belong to the class that overrides them, or to one derived from
// it.
void Component::SetInitialViewMode(ViewMode mode) {
    if (mode != ViewMode::None) {
        viewMode = mode;
        return;
    }
    if (viewMode != ViewMode::None) return;
    if (HasMidView())
        viewMode = ViewMode::Mid;
    else if (HasBigView())
        viewMode = ViewMode::Big;
    else if (HasSmallView())
        viewMode = ViewMode::Small;
}

void Component::AttachAudio(std::unique_ptr<ComponentAudioBase> unit) {
    audio = std::move(unit);
    // A null unit leaves the component without audio.
    if (!audio) return;
    audio->SetOwner(this);
    ShareDatabaseWith(*audio);
}

bool Component::ActivateAudio() {
    if (!audio) return false;
    const bool ok = audio->Activate();
    // Records the attempt, not its success: IsActivated is true even when this returns false.
    activated = true;
    return ok;
}

ComponentUI* Component::GetView(ViewMode mode) {
    const int slot = static_cast<int>(mode);
    // None is 4, one past the last slot, and must be stopped before it indexes the array.
    if (slot < kSmall || slot > kLive) return nullptr;
    if (!views[slot]) {
        std::unique_ptr<ComponentUI> view;
        switch (mode) {
        case ViewMode::Small:
            view = NewSmallView();
            break;
        case ViewMode::Mid:
            view = NewMidView();
            break;
        case ViewMode::Big:
            view = NewBigView();
            break;
        default:
            view = NewLiveView();
            break;
        }
        // A missing view is not remembered, so the factory is asked again next time.
        if (!view) return nullptr;
        view->SetComponent(this);
        views[slot] = std::move(view);
    }
    return views[slot].get();
}

bool Component::HasViewFor(ViewMode mode) const {
    switch (mode) {
    case ViewMode::Small:
        return HasSmallView();
    case ViewMode::Mid:
        return HasMidView();
    case ViewMode::Big:
        return HasBigView();
    case ViewMode::Live:
        return HasLiveView();
    default:
        return false;
    }
}

ComponentUI* Component::GetCurrentView() {
    // A live view counts only once GetLiveView has made it; until then Live falls back like None.
    // The fallback leaves viewMode alone and notes the size used in storedViewMode.
    if (HasViewFor(viewMode)) return GetView(viewMode);
    if (HasMidView()) {
        storedViewMode = ViewMode::Mid;
        return GetView(ViewMode::Mid);
    }
    if (HasBigView()) {
        storedViewMode = ViewMode::Big;
        return GetView(ViewMode::Big);
    }
    if (HasSmallView()) {
        storedViewMode = ViewMode::Small;
        return GetView(ViewMode::Small);
    }
    return nullptr;
}

// Makes no view, unlike GetCurrentView. A live view on screen counts whatever the mode is;
// otherwise the mode's own slot must be filled, so None gives false.
bool Component::HasCurrentView() const {
    if (views[kLive] && views[kLive]->IsShown()) return true;
    if (!views[kSmall] && !views[kMid] && !views[kBig]) return false;
    const int slot = static_cast<int>(viewMode);
    return slot >= kSmall && slot <= kLive && views[slot] != nullptr;
}

// Same fallback order as GetCurrentView, but it changes nothing. 0 means there is no form.
int Component::GetCurrentFormNumber() const {
    switch (viewMode) {
    case ViewMode::Small:
        if (HasSmallView()) return GetSmallFormNumber();
        break;
    case ViewMode::Mid:
        if (HasMidView()) return GetMidFormNumber();
        break;
    case ViewMode::Big:
        if (HasBigView()) return GetBigFormNumber();
        break;
    case ViewMode::Live:
        if (HasLiveView()) return GetLiveFormNumber();
        break;
    default:
        break;
    }
    if (HasMidView()) return GetMidFormNumber();
    if (HasBigView()) return GetBigFormNumber();
    if (HasSmallView()) return GetSmallFormNumber();
    return 0;
}

void Component::MarkSoundModified() const {
    if (DB::Database* db = GetDatabase()) db->GetListener().OnSoundModified();
}

void Component::SetViewMode(ViewMode mode) {
    if (!IsValidMode(static_cast<std::int64_t>(mode))) return;
    // Compared before the assignment below, so setting the same mode again does not mark the sound
    // modified. The layout notice goes out even then.
    if (mode != viewMode && !IsFixed()) MarkSoundModified();
    viewMode = mode;
    if (DB::Database* db = GetDatabase()) db->GetListener().OnLayoutChanged(*this);
}

void Component::OnViewDestroyed(ComponentUI* view) {
    for (auto& v : views)
        if (v.get() == view) (void)v.release();
}

bool Component::OnControlEvent(int controlId, int eventCode, void* data) {
    // Without this test GetCurrentView could build a view just to receive the event.
    if (!HasCurrentView()) return false;
    if (views[kLive] && views[kLive]->IsShown()) return views[kLive]->HandleControlEvent(controlId, eventCode, data);
    ComponentUI* view = GetCurrentView();
    return view && view->HandleControlEvent(controlId, eventCode, data);
}

void Component::RefreshCurrentLabel() {
    if (HasCurrentView())
        if (ComponentUI* view = GetCurrentView()) view->RefreshLabel();
}

bool Component::IsValidNeighbour(const Component* candidate) const {
    if (candidate == nullptr || candidate == this || candidate->previous == this) return false;
    // Rejects a candidate right behind a member of this component's group if its own chain of
    // heads ends in a self-headed component, as a plain component's does. With A heading B and C
    // after B, A refuses a plain C.
    if (candidate->previous != nullptr && candidate->previous->GetGroupHead() == this && candidate->IsGroupHeadSelf())
        return false;
    return true;
}

// Both ends count. In A B C D, from B to C, the answer is true for B and C and false for A and D.
// If last is null or not met, the walk runs to the end of the list.
bool Component::LiesBetween(const Component* first, const Component* last) const {
    for (const Component* c = first; c != nullptr; c = c->next) {
        if (c == this) return true;
        if (c == last) return false;
    }
    return false;
}

bool Component::HasCabinetFrom() const {
    // The search starts at the component itself and covers everything after it, not just the next
    // one.
    for (const Component* c = this; c != nullptr; c = c->next) {
        const int type = c->GetTypeId();
        if (type == kCabinetHeadType || type == kMatchedCabinetType || type == kControlRoomType) return true;
    }
    return false;
}

bool Component::IsGroupHeadSelf() const {
    const Component* head = GetGroupHead();
    // Follows heads of heads: if B's head is A and A heads itself, B gives true as well. The chain
    // must not loop, or this never returns.
    return head == this || (head != nullptr && head->IsGroupHeadSelf());
}

void Component::SwitchOffAudio(bool ramp) {
    if (audio) audio->SwitchOffData(ramp);
}

void Component::SwitchOnAudio(bool ramp) {
    if (audio) audio->SwitchOnData(ramp);
}

void Component::EnterBypass() {
    if (!audio) return;
    audio->SetFrozen(true);
    // Off at once, while LeaveBypass comes back with a ramp. Both skip the switch when the data is
    // already in the wanted state.
    if (!audio->IsDataOff()) audio->SwitchOffData(false);
}

void Component::LeaveBypass() {
    if (!audio) return;
    audio->SetFrozen(false);
    if (audio->IsDataOff()) audio->SwitchOnData(true);
}

// The attached state lives in the unit if there is one, else in the flag here. A unit must
// therefore be in place before the component is attached, as IsAttached stops reading the flag
// once it is.
void Component::SetAttached() {
    if (audio)
        audio->OnChainAttached();
    else
        attached.store(true, std::memory_order_release);
}

void Component::ClearAttached() {
    if (audio)
        audio->ReleaseFromChain();
    else
        attached.store(false, std::memory_order_release);
}

bool Component::IsAttached() const {
    return audio ? audio->IsInChain() : attached.load(std::memory_order_acquire);
}

bool Component::IsAudioOff() const {
    if (!audio) return false;
    return IsDetached() || audio->IsDataOff();
}

void Component::OnBeforeRemove() {
    if (audio) audio->Unregister();
}

void Component::OnBeforeInsert() {
    if (audio) audio->PrepareInsert();
}

void Component::OnInserted() {
    if (audio) audio->InitData();
}

void Component::ReleaseAudio() {
    // Goes through the virtual call, so a type that extends the switch-off takes part here too.
    SwitchOffAudio(false);
    if (audio) audio->ReleaseData();
}

void Component::OnParameterChanged(ParameterBase& parameter) {
    if (audio) audio->OnParameterChanged(parameter);
    if (HasCurrentView())
        if (ComponentUI* view = GetCurrentView()) view->OnParameterChanged(parameter);
}

void Component::SetStereo(bool on) {
    // An override that claims stereo needs a unit, since audio is used below without a test.
    if (!IsStereoCapable()) return;
    if (ParameterBase* p = audio->FindParameterById(kStereoId)) p->SetValueBool(on);
}

bool Component::IsPowerOn() const {
    if (!audio) return false;
    const ParameterBase* power = audio->FindParameterById(kPowerId);
    return power != nullptr && power->GetValueBool();
}

bool Component::IsNamedPreset() const {
    DB::Database* db = GetDatabase();
    ComponentPresetSource* presets = db ? db->GetLocalPresets() : nullptr;
    return presets != nullptr && !name.empty() && presets->FindPreset(GetTypeId(), name) != nullptr;
}

void ComponentAmp::SetupMatchedCabinet(int, Component* cabinet, int cabinetNumber, float crossfade, float masterVolume,
                                       float air, std::u16string_view presetName) {
    if (cabinet == nullptr) return;
    if (ComponentAudioBase* unit = cabinet->GetAudio()) {
        // A parameter that is absent or of another type under the same id is left alone.
        if (ParameterBase* p = unit->FindParameterById(u"Cab"); p && p->IsInt()) p->SetValueInt(cabinetNumber);
        if (ParameterBase* p = unit->FindParameterById(u"c"); p && p->IsFloat()) p->SetValueFloat(crossfade);
        if (ParameterBase* p = unit->FindParameterById(u"MV"); p && p->IsFloat()) p->SetValueFloat(masterVolume);
        if (ParameterBase* p = unit->FindParameterById(u"a"); p && p->IsFloat()) p->SetValueFloat(air);
    }
    DB::Database* db = GetDatabase();
    ComponentPresetSource* presets = db ? db->GetLocalPresets() : nullptr;
    // Loaded after the parameters, so a value the preset sets is the one that stays. Without a
    // database only the parameters are set.
    if (presets != nullptr) (void)presets->LoadComponentPreset(*cabinet, presetName);
}

void ComponentAudioBase::ApplyDefaultPreset() {
    DB::Database* db = GetDatabase();
    ComponentPresetSource* presets = db ? db->GetLocalPresets() : nullptr;
    if (presets == nullptr || owner == nullptr) return;
    // The first preset of the owner's type, index 0, serves as the default. It is applied through
    // the owner, so AttachAudio must have run; with no presets the unit keeps its values.
    if (presets->GetPresetCount(owner->GetTypeId()) <= 0) return;
    if (const ComponentPreset* preset = presets->GetPreset(owner->GetTypeId(), 0)) (void)owner->ApplyPreset(*preset);
}

} // namespace MV::TAV::COMP
