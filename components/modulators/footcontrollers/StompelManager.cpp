/*
 * Runs the hardware side of the foot-controller manager and keeps the on-screen views of both
 * generations. Activation attaches the link to both interfaces, starts them and then the update
 * thread; control values from the hardware enter the shared control data through the link, and
 * controller events leave it for the engine through QueueEvent and HandleEvent. The update thread
 * reaches back through the hooks for remembered switch states and the preset number. StopHardware
 * undoes the start and serves both deactivation and destruction. The component half makes its
 * views on first request and picks between them by the panel style.
 */
#include "components/modulators/footcontrollers/StompelManager.h"

#include "components/modulators/footcontrollers/StompelController.h"
#include "components/modulators/footcontrollers/StompelMidView.h"

#include "gp/settings/Registry.h"
#include "rack/database/Database.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

#include <algorithm>
#include <variant>

namespace MV::TAV::COMP {

namespace {

// Read in OnDatabaseSet and written by SetPedalParameterMode, so both must use the same name.
constexpr const char* kPedalModeSetting = "PedalParameterMode";

} // namespace

// Both interfaces exist for the unit's whole life, which is why GetStompel2 and GetStompel3
// dereference them without a null check. Nothing is started before Activate.
StompelManagerAU::StompelManagerAU()
    : stompel2(std::make_unique<Stompel2Interface>())
    , stompel3(std::make_unique<Stompel3Interface>()) {}

StompelManagerAU::~StompelManagerAU() {
    // Covers a unit destroyed without Deactivate: the interfaces and the update thread hold
    // pointers to the link, the hooks and the control data, which are about to go.
    StopHardware();
}

// Also runs with a null database: the input source then counts as Off, no controller component is
// reported and the event target is cleared.
void StompelManagerAU::OnDatabaseSet() {
    DB::Database* db = GetDatabase();
    StompelSources sources{.stompel2 = stompel2.get(), .stompel3 = stompel3.get()};
    sources.firstGenerationInput =
        static_cast<std::uint32_t>(db != nullptr ? db->GetInputSource() : DB::InputSource::Off);
    // The rack creates its fixed controller components as far as the catalogue registers them.
    if (db != nullptr && db->GetComponentsDatabase() != nullptr) {
        const DB::ComponentsDatabase& registry = *db->GetComponentsDatabase();
        sources.rackHasControllerComponent = registry.GetDescriptor(kStompel2ComponentType) != nullptr ||
                                             registry.GetDescriptor(kStompel3ComponentType) != nullptr;
    }
    rackHasControllers = sources.rackHasControllerComponent;
    data.controls.SetSources(sources);
    // Without a database there is no engine to reach, so the control data gets no target at all.
    data.controls.SetEventTarget(db != nullptr ? this : nullptr);
    std::uint32_t mode = 0;
    (void)GP::ReadRegistryUInt32(kPedalModeSetting, 0, mode);
    // Only a stored 1 selects mode 1; a missing value leaves 0, and a stored 2, for instance, also
    // becomes 0.
    pedalParameterMode = mode == 1 ? 1 : 0;
    WriteModeToInterfaces();
}

void StompelManagerAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    rows.CreateAll(*this);
}

void StompelManagerAU::SetupData(float sampleRate, int blockSize) {
    ComponentAudio::SetupData(sampleRate, blockSize);
    stompel2->SetSampleRate(sampleRate);
    stompel3->SetSampleRate(sampleRate);
}

// The order matters: each interface gets its rate and link before it starts, and the update thread
// starts after both. The result is that of the base class alone; a missing controller does not
// show in it.
bool StompelManagerAU::Activate() {
    const bool ok = ComponentAudio::Activate();
    const float rate = GetDatabase() != nullptr ? GetDatabase()->GetSampleRate() : 44100.0f;
    for (StompelInterface* i :
         {static_cast<StompelInterface*>(stompel3.get()), static_cast<StompelInterface*>(stompel2.get())}) {
        i->SetSampleRate(rate);
        i->AttachManager(&link);
        i->Start();
    }
    // Only the second generation's interface is published here; StopHardware withdraws the pointer
    // before it stops that interface.
    data.pedalSmoothing.store(stompel2.get(), std::memory_order_release);
    updater.Start(data.controls, &hooks);
    // The sink does nothing but wake the update thread, so it is registered only if that thread is
    // running.
    if (DB::RealTimeControlDB* realTime = GetDatabase() != nullptr ? GetDatabase()->GetRealTimeControlDB() : nullptr;
        realTime != nullptr && updater.IsRunning()) {
        // The layer is kept so that the release goes to the one that was registered with, without
        // asking the database again.
        rememberedLayer = &realTime->GetLayer();
        rememberedLayer->SetRememberedStateSink(this);
    }
    return ok;
}

// The layer outlives the rack's components, and once the call returns it does not call this unit any more.
void StompelManagerAU::ReleaseRememberedStates() {
    // Makes a second call harmless: the rack's teardown releases through StopUpdateThread, and
    // deactivation and destruction come here again.
    if (rememberedLayer == nullptr) return;
    rememberedLayer->ReleaseRememberedStateSink(this);
    rememberedLayer = nullptr;
}

bool StompelManagerAU::DisplaysMayHaveChanged() {
    const std::uint32_t changes = data.controls.ChangeCount();
    // The optional is empty before the first publish and equals no count, so the first call
    // reports a change even when the count is 0.
    if (shownChanges == changes) return false;
    shownChanges = changes;
    return true;
}

void StompelManagerAU::Deactivate() {
    StopHardware();
    ComponentAudio::Deactivate();
}

// Takes things down in reverse: first no more wake-ups from the assignment layer, then no update
// thread that could wake the interfaces, then no pedal smoothing pointer, and last the interfaces.
// Each keeps its link until its Stop has returned.
void StompelManagerAU::StopHardware() {
    ReleaseRememberedStates();
    updater.Stop();
    data.pedalSmoothing.store(nullptr, std::memory_order_release);
    for (StompelInterface* i :
         {static_cast<StompelInterface*>(stompel3.get()), static_cast<StompelInterface*>(stompel2.get())}) {
        i->Stop();
        i->AttachManager(nullptr);
    }
}

void StompelManagerAU::WriteModeToInterfaces() {
    for (Stompel* i : {static_cast<Stompel*>(stompel2.get()), static_cast<Stompel*>(stompel3.get())}) {
        i->pedalParameterMode.store(pedalParameterMode, std::memory_order_relaxed);
        // Mode 1 requests one sending of the pedal; mode 0 withdraws a request still pending.
        i->sendPedalOnce.store(pedalParameterMode == 1, std::memory_order_relaxed);
    }
}

void StompelManagerAU::SetPedalParameterMode(int mode) {
    pedalParameterMode = mode == 1 ? 1 : 0;
    (void)GP::WriteRegistryUInt32(kPedalModeSetting, static_cast<std::uint32_t>(pedalParameterMode));
    WriteModeToInterfaces();
    // With no active hardware the kept pedal value is queued from here, so a pedal last set to 0.4
    // is sent as 0.4 again.
    if (!stompel2->IsHardwareActive() && !stompel3->IsHardwareActive() && pedalParameterMode == 1)
        data.controls.QueueControlEvent(kManagerPedal, data.controls.GetControlValue(kManagerPedal));
}

// Without hardware the pedal's position is the one the on-screen pedal last set: it is sent again as it stands,
// never replaced by a level read from a view that may not exist.
void StompelManagerAU::SyncPedalParameter() {
    // The second generation is asked first and so wins if both are active. Outside mode 1 nothing
    // is sent, and the second generation's pending request is cleared.
    if (stompel2->IsHardwareActive()) {
        stompel2->sendPedalOnce.store(stompel2->pedalParameterMode.load() == 1, std::memory_order_relaxed);
    } else if (stompel3->IsHardwareActive()) {
        if (pedalParameterMode == 1) data.controls.ResendPedal();
    } else if (pedalParameterMode == 1) {
        data.controls.QueueControlEvent(kManagerPedal, data.controls.GetControlValue(kManagerPedal));
    }
}

void StompelManagerAU::HardwareLink::SetHardwareActive(bool active) {
    // If the second generation reports false while the third is active, false || true passes on
    // true; false gets through only when neither is active.
    const bool any = unit.stompel3->IsHardwareActive() || unit.stompel2->IsHardwareActive();
    unit.data.controls.SetHardwareActive(active || any);
}

// Returns false for another kind of event, without a database or engine, or when the engine does
// not take the event. The engine is looked up on each call, so no pointer to a former one is kept.
bool StompelManagerAU::QueueEvent(const AUDIO::EventVariant& event) {
    const auto* control = std::get_if<AUDIO::Stompel3Event>(&event);
    DB::Database* db = GetDatabase();
    DB::EngineControl* engine = db != nullptr ? db->GetEngine() : nullptr;
    return control != nullptr && engine != nullptr && engine->QueueFootControl(control->control, control->value);
}

// The direct counterpart of QueueEvent: it has no result, so an event without an engine is dropped
// silently.
void StompelManagerAU::HandleEvent(const AUDIO::EventVariant& event) {
    const auto* control = std::get_if<AUDIO::Stompel3Event>(&event);
    DB::Database* db = GetDatabase();
    DB::EngineControl* engine = db != nullptr ? db->GetEngine() : nullptr;
    if (control != nullptr && engine != nullptr) engine->HandleFootControl(control->control, control->value);
}

// An empty result means that no state is known, which differs from a remembered false.
std::optional<bool> StompelManagerAU::UpdateHooks::RememberedState(int index) {
    DB::Database* db = unit.GetDatabase();
    DB::RealTimeControlDB* realTime = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    return realTime != nullptr ? realTime->GetLayer().GetRememberedState(index) : std::nullopt;
}

// Keeps two cases apart: without a number source the result is empty, while a source reporting
// kNoPreset gives 0. Preset number 12 gives 12.0.
std::optional<float> StompelManagerAU::UpdateHooks::DisplayNumber() {
    const std::optional<int> number = unit.ReadPresetNumber();
    if (!number) return std::nullopt;
    return *number == PresetNumberSource::kNoPreset ? 0.0f : static_cast<float>(*number);
}

// Wakes both interfaces, whichever generation is active.
void StompelManagerAU::UpdateHooks::LampsChanged() {
    unit.stompel3->WakeUpdate();
    unit.stompel2->WakeUpdate();
}

StompelManagerAU* FindStompelManager(const DB::Database* db) {
    const DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    if (rack == nullptr) return nullptr;
    // The search ends at the first component with the manager's type id; if its audio unit is of
    // another class or absent, the cast gives null.
    for (Component* c = rack->GetFirst(); c != nullptr; c = c->next)
        if (c->GetTypeId() == kStompelManagerType.typeId) return dynamic_cast<StompelManagerAU*>(c->GetAudio());
    return nullptr;
}

// Matches by class instead of type id, since the caller needs the component itself and not its
// audio unit.
StompelManagerComponent* FindStompelManagerComponent(const DB::Database* db) {
    const DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    if (rack == nullptr) return nullptr;
    for (Component* c = rack->GetFirst(); c != nullptr; c = c->next)
        if (auto* manager = dynamic_cast<StompelManagerComponent*>(c)) return manager;
    return nullptr;
}

StompelManagerComponent::StompelManagerComponent() {
    SetInitialViewMode(ViewMode::Mid);
}

StompelManagerComponent::~StompelManagerComponent() {
    // As the framework does with its own views: unbound and told to forget the component before they go.
    for (StompelView* view : {static_cast<StompelView*>(stompel2Mid.get()),
                              static_cast<StompelView*>(stompel3Mid.get()), stompel2Live.get(), stompel3Live.get()}) {
        // Views are made on demand, so a slot may still be empty here.
        if (view == nullptr) continue;
        view->ReleaseBindings();
        view->ClearComponent();
    }
    stompel2Mid.reset();
    stompel3Mid.reset();
    stompel2Live.reset();
    stompel3Live.reset();
}

// The downcast relies on each slot being filled with one view class only: a new getter must not
// pass an existing slot with a different View. The database is shared before the view learns its
// component.
template <class View, class Slot>
View* StompelManagerComponent::Made(Slot& slot) {
    if (!slot) {
        slot = std::make_unique<View>();
        ShareDatabaseWith(*slot);
        slot->SetComponent(this);
    }
    return static_cast<View*>(slot.get());
}

StompelMidView* StompelManagerComponent::GetStompel2MidView() {
    return Made<Stompel2MidUI>(stompel2Mid);
}

StompelMidView* StompelManagerComponent::GetStompel3MidView() {
    return Made<Stompel3MidUI>(stompel3Mid);
}

StompelView* StompelManagerComponent::GetStompel2LiveForm() {
    return Made<Stompel2LiveUI>(stompel2Live);
}

StompelView* StompelManagerComponent::GetStompel3LiveForm() {
    return Made<Stompel3LiveUI>(stompel3Live);
}

float StompelManagerComponent::GetPedalLevel() {
    // Reads the slots directly, because the getters would create a view merely to ask for its
    // level.
    StompelMidView* current = secondGeneration ? stompel2Mid.get() : stompel3Mid.get();
    StompelMidView* other = secondGeneration ? stompel3Mid.get() : stompel2Mid.get();
    if (current != nullptr) return current->GetPedalLevel();
    return other != nullptr ? other->GetPedalLevel() : -1.0f;
}

int StompelManagerComponent::CurrentMidForm() const {
    return secondGeneration ? kStompel2View.midForm : kStompel3View.midForm;
}

int StompelManagerComponent::GetLiveFormNumber() const {
    return secondGeneration ? kStompel2View.liveForm : kStompel3View.liveForm;
}

ComponentUI* StompelManagerComponent::GetCurrentView() {
    return secondGeneration ? GetStompel2MidView() : GetStompel3MidView();
}

// Looks at all four slots whatever the style, and creates none, unlike GetCurrentView.
bool StompelManagerComponent::HasCurrentView() const {
    return stompel2Mid || stompel3Mid || stompel2Live || stompel3Live;
}

// The view is already being destroyed, so its slot must let go with release(); a reset() would
// delete it a second time.
void StompelManagerComponent::OnViewDestroyed(ComponentUI* view) {
    Component::OnViewDestroyed(view);
    for (auto* slot : {&stompel2Live, &stompel3Live})
        if (slot->get() == view) (void)slot->release();
    for (auto* slot : {&stompel2Mid, &stompel3Mid})
        if (slot->get() == view) (void)slot->release();
}

// The live view takes precedence while shown, and its answer is final even if false. Asking
// creates the live view when it does not exist yet.
bool StompelManagerComponent::OnControlEvent(int controlId, int eventCode, void* data) {
    StompelView* live = secondGeneration ? GetStompel2LiveForm() : GetStompel3LiveForm();
    if (live->IsShown()) return live->HandleControlEvent(controlId, eventCode, data);
    ComponentUI* view = GetCurrentView();
    return view != nullptr && view->HandleControlEvent(controlId, eventCode, data);
}

// The caller owns this new view; it is separate from the kept ones and does not fill their slots.
// The small and big sizes come through here too.
std::unique_ptr<ComponentUI> StompelManagerComponent::NewMidView() {
    if (secondGeneration) return std::make_unique<Stompel2MidUI>();
    return std::make_unique<Stompel3MidUI>();
}

std::unique_ptr<ComponentUI> StompelManagerComponent::NewLiveView() {
    if (secondGeneration) return std::make_unique<Stompel2LiveUI>();
    return std::make_unique<Stompel3LiveUI>();
}

} // namespace MV::TAV::COMP
