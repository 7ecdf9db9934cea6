/*
 * Joins the component rack held by the database to the audio engine. Edits change the rack's
 * linked list; BuildChain walks that list into a new chain, which InstallInto hands to the audio
 * rack. Host automation reaches its parameters through HandleEvent or, when the automation lock is
 * taken, through a store per slot that is emptied later. Where several locks are held, the order
 * is undo history, edit lock, automation lock, audio rack. Removed components are deleted by
 * RunPendingWork, once the rack has settled on a chain built without them.
 */
#include "engine/components/DatabaseRackModel.h"

#include "components/framework/Component.h"
#include "dsp/base/Peak.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/ChainRouter.h"
#include "gp/files/FileOperations.h"
#include "gp/threads/MainThread.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MV::TAV::AUDIO {

namespace {

// The fixed components that run after the user's chain, in their order: tape deck 2, the global effects, the
// preset volume and the output stage last. Every other fixed component runs before it, in the rack's order.
constexpr int kBackGroup[] = {DB::Rack::kTapeDeck2Type, DB::Rack::kGlobalFxType, DB::Rack::kPresetVolumeType,
                              DB::Rack::kAudioOutType};

constexpr std::uint8_t kControlChange = 0xB0;
constexpr float kControllerSteps = 127.0f;
// NaN marks a slot with no value waiting, since zero is itself a value the host can send. NaN
// compares unequal even to itself, so it is tested with isnan.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// Set while the host's own automation value is written, so that it is not told back to the host as an edit.
thread_local bool tWritingHostValue = false;

// The destructor clears the flag outright and restores no earlier state, so two scopes must not be
// nested on one thread. The flag is per thread: an edit on the main thread is still told to the
// host while the audio thread writes a host value.
class HostValueScope {
public:
    HostValueScope() { tWritingHostValue = true; }
    ~HostValueScope() { tWritingHostValue = false; }
    HostValueScope(const HostValueScope&) = delete;
    HostValueScope& operator=(const HostValueScope&) = delete;
};

} // namespace

// Once per control step, after every other unit's control callback: the modulators' values reach their targets,
// and automation values kept during an edit reach their parameters.
class DatabaseRackModel::ModulationStage final : public ChainUnit {
public:
    explicit ModulationStage(DatabaseRackModel& m)
        : model(m) {}
    void RunControl() override {
        if (DB::RealTimeControlDB* rt = model.database.GetRealTimeControlDB()) rt->GetModulation().ApplyModulation();
        if (model.automationPending.load(std::memory_order_acquire)) {
            // The audio thread must not wait here. If an edit holds the lock, the flag stays up
            // and the next control step tries again.
            GP::MutexTryLock hold(model.automationLock);
            if (hold.owns()) model.ApplyPendingAutomation();
        }
    }
    void RunProcess(float* const*, int, int) override {}

private:
    DatabaseRackModel& model;
};

// The held output peaks of the meters, raised to each sub-block's largest sample while a meter reads them. The chain
// adds it after the user's components, as the last of those that follow them, so it reads the output stage's
// samples (before the rack bounds them to full scale for the host).
class DatabaseRackModel::OutputMeter final : public ChainUnit {
public:
    static constexpr int kLeftPeak = 2, kRightPeak = 3; // the UI database's output pair

    explicit OutputMeter(DB::UIDatabase* u)
        : ui(u) {}
    void RunControl() override {
        if (ui != nullptr) ui->CountPeakStep();
    }
    void RunProcess(float* const* io, int channels, int frames) override {
        if (ui == nullptr || channels < 2 || !ui->PeaksWanted()) return;
        ui->RaisePeak(kLeftPeak, DSP::PeakOf(io[0], frames));
        ui->RaisePeak(kRightPeak, DSP::PeakOf(io[1], frames));
    }

private:
    DB::UIDatabase* ui;
};

// The model's own edits hold the undo history's lock around the edit lock, as the rack's edits do.
class DatabaseRackModel::EditScope {
public:
    // The undo buffer may be absent. It is looked up once and kept, so the buffer that was locked
    // is the one unlocked, after the edit lock is released.
    explicit EditScope(DatabaseRackModel& m)
        : model(m)
        , undo(m.database.GetUndoBuffer()) {
        if (undo) undo->Lock();
        model.editLock.Lock();
    }
    ~EditScope() {
        model.editLock.Unlock();
        if (undo) undo->Unlock();
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    DatabaseRackModel& model;
    PM::UndoBuffer* undo;
};

DatabaseRackModel::DatabaseRackModel(std::unique_ptr<DB::ComponentsDatabase> registry) {
    if (!editLock.Create() || !automationLock.Create()) throw std::runtime_error("no lock for the rack model");
    for (auto& slot : pendingAutomation)
        slot.store(kNoValue, std::memory_order_relaxed);
    // The stage only keeps a reference to the model, so it can be made before the database is set
    // up. The meter takes the UI database's pointer and has to wait for Setup.
    modulation = std::make_unique<ModulationStage>(*this);
    database.Setup(std::move(registry));
    AttachLocalPresets();
    meter = std::make_unique<OutputMeter>(database.GetUIDatabase());
    GetRack().AddFixedComponents();
}

DatabaseRackModel::~DatabaseRackModel() {
    // The engine's links and the registry's presets pointer are taken out while the database still
    // stands, since both are reached through it.
    AttachEngine(nullptr, nullptr);
    GetRegistry().SetLocalPresets(nullptr);
    database.Teardown();
}

void DatabaseRackModel::AttachLocalPresets() {
    // The presets database is given the type names at construction, so those are made first. If no
    // presets folder is found, it is registered all the same, with no folder set.
    presetTypes = std::make_unique<DB::RegistryTypeNames>(GetRegistry());
    localPresets = std::make_unique<DB::LocalPresetsDB>(*presetTypes);
    GP::FilePath folder;
    if (GP::GetComponentPresetsFolder(folder)) localPresets->SetPresetsFolder(folder);
    localPresets->SetUndoBuffer(database.GetUndoBuffer());
    GetRegistry().SetLocalPresets(localPresets.get());
}

COMP::Component* DatabaseRackModel::InsertComponent(int typeId) {
    const EditScope edit(*this);
    DB::Rack& r = GetRack();
    r.ClearSelection();
    return r.InsertNewComponent(typeId, {}, false);
}

// Only user components count n down. In a rack of a fixed component, A, another fixed one and B, n
// = 1 passes A and returns B. An n past the last user component gives null.
COMP::Component* DatabaseRackModel::GetUserComponent(int n) const {
    for (COMP::Component* c = GetRack().GetFirst(); c != nullptr; c = c->next)
        if (c->IsUserComponent() && n-- == 0) return c;
    return nullptr;
}

// Two nulls detach the model again. It is registered as the database's engine, the rack's audio
// link and the host listener only while the matching pointer is set. eventQueue repeats the engine
// pointer as an atomic, so QueueFootControl can read it without the edit lock.
void DatabaseRackModel::AttachEngine(Rack* audioRack, TolvarAudioClassTV* audioClass) {
    GP::MutexLock hold(editLock);
    rack = audioRack;
    engine = audioClass;
    eventQueue.store(audioClass, std::memory_order_release);
    database.SetEngine(audioClass != nullptr ? this : nullptr);
    GetRack().SetAudioLink(audioRack != nullptr ? this : nullptr);
    if (DB::RealTimeControlDB* rt = database.GetRealTimeControlDB())
        rt->GetHostAutomation().SetHostListener(audioClass != nullptr ? this : nullptr);
}

// Null means that nothing is told to the host: there is no engine, the value being written came
// from the host, the call is off the main thread or on the audio thread, or the parameter lies
// beyond the slots the host is given.
AB::InterfaceBase* DatabaseRackModel::HostToTell(int index) const {
    if (engine == nullptr || tWritingHostValue || !GP::IsMainThread() || COMP::AudioThread::IsCurrent()) return nullptr;
    if (index >= kAutomationSlots) return nullptr;
    return engine->GetHost();
}

void DatabaseRackModel::OnAutomationSetChanged() {
    if (AB::InterfaceBase* host = HostToTell(0)) host->ParameterInfoChanged(-1, AB::ParameterInfoChange::All);
}

void DatabaseRackModel::OnAutomationValue(int index, float normalised) {
    if (AB::InterfaceBase* host = HostToTell(index)) host->SetEditValue(index, normalised);
}

void DatabaseRackModel::OnTouch(int index, bool begin) {
    AB::InterfaceBase* host = HostToTell(index);
    if (host == nullptr) return;
    if (begin)
        host->BeginEdit(index);
    else
        host->EndEdit(index);
}

void DatabaseRackModel::SetSampleRate(float rate) {
    GP::MutexLock hold(editLock);
    database.SetSampleRate(rate);
    for (COMP::Component* c = GetRack().GetFirst(); c != nullptr; c = c->next)
        if (COMP::ComponentAudioBase* audio = c->GetAudio()) audio->SetupData(rate, database.GetBlockSize());
}

ComponentChainUnit& DatabaseRackModel::UnitFor(COMP::ComponentAudioBase& unit) {
    // A unit seen for the first time leaves an empty pointer in the map, which is filled here.
    // Later builds get the same link back, so its scratch buffers are not allocated anew at each
    // rebuild.
    auto& link = units[&unit];
    if (!link) link = std::make_unique<ComponentChainUnit>(unit, rack);
    return *link;
}

// Fixed components outside the back group are placed ahead of the user's, which the router
// compiles because they can open lanes and containers. Those of the back group are set aside
// during the walk and added afterwards in kBackGroup's order, whatever their order in the rack.
std::unique_ptr<ProcessingChain> DatabaseRackModel::BuildChain() {
    GP::MutexLock hold(editLock);
    auto chain = std::make_unique<ProcessingChain>();
    std::vector<const COMP::ComponentAudioBase*> built;
    ChainRouter router(
        *chain, [this](COMP::ComponentAudioBase& unit) -> ComponentChainUnit& { return UnitFor(unit); }, built);
    const ChainRouter::Emit toUser = [&chain](ChainUnit& u) { chain->AddUser(u); };
    const ChainRouter::Emit afterUser = [&chain](ChainUnit& u) { chain->AddFixed(u, FixedPlace::AfterUser); };
    COMP::Component* back[std::size(kBackGroup)] = {};
    for (COMP::Component* c = GetRack().GetFirst(); c != nullptr; c = c->next) {
        COMP::ComponentAudioBase* audio = c->GetAudio();
        if (audio == nullptr || !audio->IsActive()) continue;
        const int type = c->GetTypeId();
        if (c->IsFixed() && DB::Rack::IsBackGroupType(type)) {
            // The index is the type's place in kBackGroup: the global effects land at 1 wherever
            // they stand in the rack. IsBackGroupType must accept no type that the array lacks, as
            // the index would then lie past the end of back.
            back[std::find(std::begin(kBackGroup), std::end(kBackGroup), type) - std::begin(kBackGroup)] = c;
            continue;
        }
        if (c->IsFixed()) {
            ComponentChainUnit& link = UnitFor(*audio);
            chain->AddFixed(link, FixedPlace::BeforeUser);
            // The metronome keeps the rack's time while it runs free.
            if (type == DB::Rack::kMetronomeType) chain->SetClock(&link);
            built.push_back(audio);
        } else {
            router.Add(*c, toUser);
        }
    }
    // A split group the user left open must not carry its lane over to the components that follow.
    router.Restart();
    for (COMP::Component* c : back)
        if (c != nullptr) router.Add(*c, afterUser);
    chain->AddFixed(*meter, FixedPlace::AfterUser);
    chain->SetModulation(modulation.get());
    // RunPendingWork compares the links with this list, so it has to name the units of the newest
    // chain.
    lastBuilt = std::move(built);
    return chain;
}

void DatabaseRackModel::InstallInto(Rack& audioRack) {
    GP::MutexLock hold(editLock);
    audioRack.InstallChain(BuildChain());
}

// RebuildChain, InstallInto and BuildChain each take the edit lock while the caller before them
// holds it, so it has to be a lock that one thread can take more than once.
void DatabaseRackModel::RebuildChain() {
    GP::MutexLock hold(editLock);
    if (rack != nullptr) InstallInto(*rack);
}

void DatabaseRackModel::WakeSuspendResumeThread() {
    if (rack != nullptr) rack->Wake();
}

// Each call needs its UnlockAudio on the same thread. Holding the edit lock also keeps
// AttachEngine from changing rack in between, so the rack that is unlocked is the one that was
// locked.
void DatabaseRackModel::LockAudio() {
    editLock.Lock();
    automationLock.Lock();
    if (rack != nullptr) rack->Lock();
}

void DatabaseRackModel::UnlockAudio() {
    if (rack != nullptr) rack->Unlock();
    automationLock.Unlock();
    editLock.Unlock();
}

void DatabaseRackModel::SetBypassRouting(int routing) {
    if (engine != nullptr && routing >= 0 && routing <= 3)
        engine->SetBypassRouting(static_cast<BypassRouting>(routing));
}

int DatabaseRackModel::GetPlayMode() const {
    return engine != nullptr ? static_cast<int>(engine->GetPlayMode()) : static_cast<int>(PlayMode::NotReady);
}

void DatabaseRackModel::SetPlayMode(int mode) {
    switch (static_cast<PlayMode>(mode)) {
    case PlayMode::Route:
    case PlayMode::Process:
    case PlayMode::Recovering:
    case PlayMode::Silent:
    case PlayMode::NotReady:
        if (engine != nullptr) engine->SetPlayMode(static_cast<PlayMode>(mode));
        break;
    }
}

void DatabaseRackModel::ResetOverloadRetries() {
    if (engine != nullptr) engine->ResetOverloadRetries();
}

float DatabaseRackModel::GetLoad() const {
    return engine != nullptr ? engine->GetLoad() : 0.0f;
}

bool DatabaseRackModel::IsHiRes() const {
    return engine != nullptr && engine->IsHiRes();
}

void DatabaseRackModel::SetHiRes(bool on) {
    if (engine != nullptr) engine->SetHiRes(on);
}

void DatabaseRackModel::SetMidiChannel(int channel) {
    if (engine != nullptr) engine->SetMidiChannel(channel);
}

namespace {

EventVariant FootControlEvent(int control, float value) {
    Stompel3Event event;
    event.Set(control, value);
    return EventVariant(std::in_place_type<Stompel3Event>, event);
}

} // namespace

// Leaves the event to the engine's queue and returns false when there is no engine or QueueEvent
// does. HandleFootControl applies the same event at once, on the calling thread.
bool DatabaseRackModel::QueueFootControl(int control, float value) {
    TolvarAudioClassTV* queue = eventQueue.load(std::memory_order_acquire);
    return queue != nullptr && queue->QueueEvent(FootControlEvent(control, value));
}

void DatabaseRackModel::HandleFootControl(int control, float value) {
    HandleEvent(FootControlEvent(control, value));
}

void DatabaseRackModel::WriteContent(GP::XmlNode& root) const {
    GP::MutexLock hold(editLock);
    database.WriteContent(root);
}

bool DatabaseRackModel::CheckContent(const GP::XmlNode& root, std::u16string& error) const {
    GP::MutexLock hold(editLock);
    if (GetRack().CanLoad(root)) return true;
    error = u"The saved sound's rack is damaged or holds components this version does not know.";
    return false;
}

bool DatabaseRackModel::ReadContent(const GP::XmlNode& root, std::u16string& error) {
    const EditScope edit(*this);
    LockAudio();
    const bool read = database.ReadContent(root);
    UnlockAudio();
    if (!read) {
        error = u"The saved sound's rack is damaged or holds components this version does not know.";
        return false;
    }
    for (COMP::Component* c = GetRack().GetFirst(); c != nullptr; c = c->next)
        c->OnSoundLoaded();
    return true;
}

// The caller must hold the automation lock. The flag is cleared before the slots are read: a value
// stored behind the loop raises it again and is taken next time, whereas clearing it at the end
// could leave that value waiting. The exchange takes a value and empties its slot in one step, so
// of several values kept for a slot only the last is applied.
void DatabaseRackModel::ApplyPendingAutomation() {
    automationPending.store(false, std::memory_order_release);
    DB::HostAutomationDB& automation = database.GetRealTimeControlDB()->GetHostAutomation();
    for (int slot = 0; slot < kAutomationSlots; ++slot) {
        const float value = pendingAutomation[static_cast<std::size_t>(slot)].exchange(kNoValue);
        if (std::isnan(value)) continue;
        const HostValueScope fromHost;
        (void)automation.SetFromHost(slot, value);
    }
}

void DatabaseRackModel::HandleEvent(const EventVariant& event) {
    const bool mayWait = !COMP::AudioThread::IsCurrent();
    DB::RealTimeControlDB* rt = database.GetRealTimeControlDB();
    if (rt == nullptr) return;
    if (const auto* a = std::get_if<AutomationEvent>(&event)) {
        if (a->slot < 0 || a->slot >= kAutomationSlots) return;
        if (mayWait) automationLock.Lock();
        if (!mayWait && !automationLock.TryLock()) {
            // An edit holds the list: the value waits for the next control step or event.
            pendingAutomation[static_cast<std::size_t>(a->slot)].store(a->value, std::memory_order_relaxed);
            automationPending.store(true, std::memory_order_release);
            return;
        }
        // Values kept earlier go in first, so that they cannot overwrite the one that has just
        // arrived. The scope below opens after this call, because the scopes inside it would clear
        // the flag.
        if (automationPending.load(std::memory_order_acquire)) ApplyPendingAutomation();
        const HostValueScope fromHost;
        (void)rt->GetHostAutomation().SetFromHost(a->slot, a->value);
        automationLock.Unlock();
        return;
    }
    // The mask drops the channel, so a status of 0xB3 passes as a control change. A data byte of
    // 127 becomes 1.0 and 64 about 0.504. Foot control values pass unscaled, and control 2 becomes
    // controller kFootControllerBase + 2.
    int controller = -1;
    float value = 0.0f;
    if (const auto* midi = std::get_if<MidiEvent>(&event);
        midi != nullptr && (midi->status & 0xF0) == kControlChange && midi->data1 < DB::AELayer::kControllerCount) {
        controller = midi->data1;
        value = static_cast<float>(midi->data2) / kControllerSteps;
    } else if (const auto* foot = std::get_if<Stompel3Event>(&event);
               foot != nullptr && foot->control >= 0 && foot->control < DB::AELayer::kFootControlCount) {
        controller = DB::AELayer::kFootControllerBase + foot->control;
        value = foot->value;
    }
    if (controller < 0) return;
    // Assigned parameters report to host automation, whose list an edit may be changing.
    if (mayWait)
        automationLock.Lock();
    else if (!automationLock.TryLock())
        return;
    rt->GetLayer().HandleController(controller, value, mayWait);
    automationLock.Unlock();
}

int DatabaseRackModel::GetAutomationSlotCount() const {
    GP::MutexLock hold(automationLock);
    // The list can be longer than the slots the host is given, so the count is capped;
    // GetAutomationSlotName applies the same bound.
    return std::min(database.GetRealTimeControlDB()->GetHostAutomation().GetSlotCount(), kAutomationSlots);
}

std::u16string DatabaseRackModel::GetAutomationSlotName(int slot) const {
    GP::MutexLock hold(automationLock);
    const DB::HostAutomationDB& automation = database.GetRealTimeControlDB()->GetHostAutomation();
    if (slot < 0 || slot >= std::min(automation.GetSlotCount(), kAutomationSlots)) return {};
    const COMP::ParameterBase* p = automation.GetSlot(slot).parameter;
    return p ? p->GetLongName() : std::u16string{};
}

std::vector<PM::MGR::PresetRackComponent> DatabaseRackModel::ListUserComponents() const {
    GP::MutexLock hold(editLock);
    std::vector<PM::MGR::PresetRackComponent> list;
    for (const COMP::Component* c = GetRack().GetFirst(); c != nullptr; c = c->next)
        if (c->IsUserComponent()) list.push_back({c->GetTypeId(), c->GetName()});
    return list;
}

// The audio thread's look reads only words of the hub, its real-time database and its registry, which live as long
// as the model; never a component, which an edit on another thread may be taking out of the rack meanwhile.
bool DatabaseRackModel::HasPendingWork() const {
    DB::RealTimeControlDB* rt = database.GetRealTimeControlDB();
    return database.IsWorkRequested() || (rt != nullptr && rt->GetLayer().HasPending()) ||
           GetRegistry().HasDisposedComponents();
}

void DatabaseRackModel::RunPendingWork() {
    const EditScope edit(*this);
    database.GetRealTimeControlDB()->GetRemoteControl().ProcessPending();
    if (database.TakeFileWorkRequest())
        for (COMP::Component* c = GetRack().GetFirst(); c != nullptr; c = c->next)
            c->RunFileWork();
    // The request is taken before the walk, so one raised while the components work stays for the
    // next run.
    if (database.TakeComponentWorkRequest())
        for (COMP::Component* c = GetRack().GetFirst(); c != nullptr; c = c->next) {
            c->RunPendingWork();
            // A clear that waits for its take to close is asked for again.
            if (c->HasPendingWork()) database.RequestComponentWork();
        }
    // Removed components are deleted once the chain built after their removal runs alone: every one of them left
    // the rack before the last build, so no chain holds them any more.
    if (!GetRegistry().HasDisposedComponents() || (rack != nullptr && !rack->WaitUntilSettled(0))) return;
    // The links go before their components. The map is keyed by address, and a new unit placed at
    // a freed address would otherwise find the old link, whose pointers refer to the deleted
    // object.
    std::erase_if(units, [this](const auto& entry) {
        return std::find(lastBuilt.begin(), lastBuilt.end(), entry.first) == lastBuilt.end();
    });
    (void)GetRegistry().DrainDisposedComponents();
}

} // namespace MV::TAV::AUDIO
