#include "components/framework/ComponentAudioBase.h"

#include "components/framework/Component.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <thread>

namespace MV::TAV::COMP {

namespace {
thread_local bool onAudioThread = false;
constexpr std::u16string_view kPowerName = u"On/Off";
constexpr std::u16string_view kPowerId = u"Pwr";
} // namespace

bool AudioThread::IsCurrent() {
    return onAudioThread;
}

AudioThread::Scope::Scope()
    : marker(&onAudioThread)
    , outer(*marker) {
    *marker = true;
}

void OnOffText(float normalised, std::u16string& out, const Component*) {
    out = normalised < 0.5f ? u"off" : u"on";
}

void TenScaleText(float normalised, std::u16string& out, const Component*) {
    out = GP::FormatWideValue(u"%2.2f", normalised * 10.0f);
}

void ComponentAudioBase::ComponentOnOffAdaptor::Set(ComponentAudioBase& unit, ParameterBase&, bool value, bool apply) {
    if (copy.load(std::memory_order_relaxed) == value) return;
    copy.store(value, std::memory_order_relaxed);
    if (!apply) return;
    if (value)
        unit.SwitchOnData(true);
    else
        unit.SwitchOffData(true);
}

ComponentAudioBase::ComponentAudioBase()
    : powerAdaptor(std::make_unique<ComponentOnOffAdaptor>()) {}

ComponentAudioBase::~ComponentAudioBase() {
    // Parameters go before the power adaptor they may point at.
    parameters.clear();
}

bool ComponentAudioBase::Activate() {
    active = true;
    hostAutomated = owner == nullptr || !owner->IsFixed();
    return true;
}

void ComponentAudioBase::Deactivate() {
    active = false;
}

void ComponentAudioBase::CreateParameters() {
    if (owner == nullptr || !owner->HasPowerSwitch()) return;
    BoolParameter* power = AddBoolParameter(powerAdaptor.get(), std::u16string(kPowerName), std::u16string(kPowerId),
                                            OnOffText, true, false);
    power->SetFlags(ParameterFlag::kTwoState | ParameterFlag::kDrawsRange);
}

void ComponentAudioBase::ResetToDefaults() {
    SetDefaults();
    for (const auto& p : parameters)
        if (p->GetLongName() != kPowerName) p->ApplyDefault();
}

DSP::EffectBase* ComponentAudioBase::GetTouchableData() {
    if (AudioThread::IsCurrent() || !attached.load(std::memory_order_acquire)) return &GetEmbeddedData();
    return nullptr;
}

void ComponentAudioBase::LockDirectTouch() {
    const std::thread::id self = std::this_thread::get_id();
    if (toucher.load(std::memory_order_acquire) == self) {
        ++touchDepth;
        return;
    }
    std::thread::id none;
    while (!toucher.compare_exchange_weak(none, self, std::memory_order_acq_rel)) {
        none = std::thread::id();
        std::this_thread::yield();
    }
    touchDepth = 1;
}

void ComponentAudioBase::UnlockDirectTouch() {
    if (--touchDepth == 0) toucher.store(std::thread::id(), std::memory_order_release);
}

bool ComponentAudioBase::BeginDirectTouch() {
    if (AudioThread::IsCurrent()) return true;
    // Held across the write, so that neither an attach nor the work of a release meets it half done.
    LockDirectTouch();
    if (!attached.load(std::memory_order_acquire)) return true;
    UnlockDirectTouch();
    return false;
}

void ComponentAudioBase::EndDirectTouch() {
    if (!AudioThread::IsCurrent()) UnlockDirectTouch();
}

void ComponentAudioBase::DeliverWrite(ParameterBase& parameter) {
    if (BeginDirectTouch()) {
        if (AudioThread::IsCurrent()) EndRest();
        parameter.PushToData(GetEmbeddedData());
        EndDirectTouch();
        return;
    }
    parameter.MarkPending();
    anyPending.store(true, std::memory_order_release);
}

void ComponentAudioBase::RunPowerOp(PowerOp op) {
    DSP::EffectBase& data = GetEmbeddedData();
    switch (op) {
    case PowerOp::None:
        break;
    case PowerOp::Off:
    case PowerOp::OffRamp:
        if (!data.IsOff()) data.SwitchOff(op == PowerOp::OffRamp);
        break;
    case PowerOp::OffIfOn:
        if (data.IsOn()) data.SwitchOff(false);
        break;
    case PowerOp::On:
    case PowerOp::OnRamp:
        if (data.IsOff()) data.Reset();
        data.SwitchOn(op == PowerOp::OnRamp);
        break;
    }
    publishedOnOff.store(static_cast<int>(data.GetOnOff()), std::memory_order_relaxed);
}

void ComponentAudioBase::DeliverPowerOp(PowerOp op) {
    if (BeginDirectTouch()) {
        if (AudioThread::IsCurrent()) EndRest();
        RunPowerOp(op);
        EndDirectTouch();
        return;
    }
    // The latest switch wins: an off and an on between two blocks leave the unit on.
    pendingPower.store(static_cast<int>(op), std::memory_order_release);
    anyPending.store(true, std::memory_order_release);
}

void ComponentAudioBase::TakePendingWrites() {
    if (!anyPending.exchange(false, std::memory_order_acq_rel)) return;
    publishWanted = true;
    DSP::EffectBase& data = GetEmbeddedData();
    for (const auto& p : parameters)
        if (p->TakePending()) p->PushToData(data);
    const int op = pendingPower.exchange(static_cast<int>(PowerOp::None), std::memory_order_acq_rel);
    if (op != static_cast<int>(PowerOp::None)) RunPowerOp(static_cast<PowerOp>(op));
}

void ComponentAudioBase::Publish(bool written) {
    // The unit's own test sees every publish, a written one too, so that what it compares against is what the
    // display parameters last read.
    if (!displays.empty() && (DisplaysMayHaveChanged() || written)) PullDisplays();
    publishedOnOff.store(static_cast<int>(embedded->GetOnOff()), std::memory_order_relaxed);
}

void ComponentAudioBase::PullDisplays() {
    DSP::EffectBase& data = *embedded;
    for (ParameterBase* p : displays)
        p->PullFromData(data);
}

void ComponentAudioBase::LearnCallbacks() {
    process = GetProcessFunction();
    pass = GetPassFunction();
    control = GetControlFunction();
    embedded = &GetEmbeddedData();
    mayRest = CanRest();
}

void ComponentAudioBase::PublishControlStep() {
    const bool written = publishWanted;
    publishWanted = false;
    Publish(written);
}

void ComponentAudioBase::BeforeBlock() {
    if (embedded == nullptr) LearnCallbacks();
    ApplyPendingWrites();
}

void ComponentAudioBase::AfterBlock() {
    // Display values follow at the control rate, and at once after a write; a unit that stays switched off, with
    // nothing written to it, has nothing new to show.
    if (publishWanted || (publishDue && (!embedded->IsOff() || publishedOnOff.load(std::memory_order_relaxed) !=
                                                                   static_cast<int>(DSP::OnOff::Off)))) {
        const bool written = publishWanted;
        publishWanted = publishDue = false;
        Publish(written);
    }
}

void ComponentAudioBase::RunClose(float* const* io, int channels, int frames, const AudioBufferSet& scratch) {
    if (ProcessFunction close = GetCloseFunction()) close(*this, io, channels, frames, scratch);
}

void ComponentAudioBase::OnChainAttached() {
    LearnCallbacks();
    resting = false;
    // The first publish in the chain reads every display parameter: the values read when the unit last left a chain
    // may differ from those its own test last compared against.
    publishWanted = true;
    displays.clear();
    for (const auto& p : parameters)
        if (p->ReadsData()) displays.push_back(p.get());
    showsOnOffOnly = displays.empty();
    // A write that found the unit free a moment ago finishes on the object before the audio thread may run it.
    LockDirectTouch();
    attached.store(true, std::memory_order_release);
    UnlockDirectTouch();
}

void ComponentAudioBase::ReleaseFromChain() {
    if (!attached.load(std::memory_order_acquire)) return;
    // The object is this thread's until the writes kept for it are applied and its values read back.
    LockDirectTouch();
    attached.store(false, std::memory_order_release);
    ApplyPendingWrites();
    for (const auto& p : parameters)
        if (p->ReadsData()) p->PullFromData(GetEmbeddedData());
    publishedOnOff.store(static_cast<int>(GetEmbeddedData().GetOnOff()), std::memory_order_relaxed);
    if (setupPending) {
        setupPending = false;
        PrepareNow(pendingRate, pendingBlockSize);
    }
    if (releasePending) {
        releasePending = false;
        GetEmbeddedData().Release();
    }
    UnlockDirectTouch();
}

void ComponentAudioBase::PrepareNow(float sampleRate, int blockSize) {
    if (attached.load(std::memory_order_acquire) && !AudioThread::IsCurrent()) {
        setupPending = true;
        pendingRate = sampleRate;
        pendingBlockSize = blockSize;
        return;
    }
    DSP::EffectBase& data = GetEmbeddedData();
    // A unit that already plays when it learns a new rate or block size (a sound loaded into a running rack is made
    // before the host's rate reaches it) starts again from rest, as a unit made at that rate does: set up while
    // switched off, its parameters applied anew, then switched on. Set up while playing, a model would keep ramps,
    // phases and rests worked out for the old rate.
    const bool restart = !data.IsOff() && (!(data.GetSampleRate() == sampleRate) || data.GetBlockSize() != blockSize);
    if (restart) data.SwitchOff(false);
    data.Prepare(sampleRate, blockSize);
    if (!restart) return;
    ReapplyParameters();
    data.SwitchOn(false);
}

bool ComponentAudioBase::IsDataOff() const {
    switch (static_cast<PowerOp>(pendingPower.load(std::memory_order_acquire))) {
    case PowerOp::On:
    case PowerOp::OnRamp:
    case PowerOp::OffRamp:
        return false;
    case PowerOp::Off:
        return true;
    case PowerOp::OffIfOn:
    case PowerOp::None:
        break;
    }
    if (const DSP::EffectBase* data = GetTouchableData()) return data->IsOff();
    return publishedOnOff.load(std::memory_order_relaxed) == static_cast<int>(DSP::OnOff::Off);
}

void ComponentAudioBase::SetFrozen(bool f) {
    wasFrozen.store(frozen.load(std::memory_order_relaxed), std::memory_order_relaxed);
    frozen.store(f, std::memory_order_relaxed);
}

void ComponentAudioBase::SwitchOffData(bool ramp) {
    if (IsFrozen()) {
        DeliverPowerOp(PowerOp::OffIfOn);
        return;
    }
    DeliverPowerOp(ramp ? PowerOp::OffRamp : PowerOp::Off);
}

void ComponentAudioBase::SwitchDataOn(bool ramp) {
    DeliverPowerOp(ramp ? PowerOp::OnRamp : PowerOp::On);
}

void ComponentAudioBase::SwitchOnData(bool ramp) {
    if (IsFrozen()) return;
    ParameterBase* power = FindParameterByName(kPowerName);
    const bool hasSwitch = owner != nullptr && owner->HasPowerSwitch();
    if (WasFrozen()) {
        wasFrozen.store(false, std::memory_order_relaxed);
        const bool on = power ? power->GetValueBool() : !hasSwitch;
        if (on) SwitchDataOn(ramp);
        return;
    }
    SwitchDataOn(ramp);
    if (power && hasSwitch) power->SetValueBool(true);
}

void ComponentAudioBase::DescribeParameter(HostParameterInfo& entry, const ParameterBase& parameter) const {
    entry.name.clear();
    entry.label.clear();
    entry.stepped = 0;
    entry.automatable = parameter.HasFlag(ParameterFlag::kAutomatable);
    entry.described = true;
    entry.hostFlag = parameter.HasFlag(ParameterFlag::kHostFlag);
    entry.minimum = 0.0f;
    entry.maximum = 1.0f;
    entry.defaultValue = parameter.GetDefaultFloat();
    if (parameter.HasFlag(ParameterFlag::kTwoState)) {
        entry.stepCount = 2;
        entry.stepStyle = 1;
    } else if (const int n = parameter.GetStepCount(); n > 0) {
        entry.stepped = 1;
        entry.stepCount = n;
        entry.stepStyle = n <= 5 ? 2 : 1;
    } else {
        entry.stepCount = 0;
        entry.stepStyle = 0;
    }
}

void ComponentAudioBase::InitData() {
    if (DB::Database* db = GetDatabase()) db->GetListener().OnUnitInserted(*this);
    // Back in a rack before the chain that still held it let it go: what it plays with stays.
    LockDirectTouch();
    releasePending = false;
    UnlockDirectTouch();
    if (DSP::EffectBase* data = GetTouchableData()) {
        (void)data->Initialize();
        publishedOnOff.store(static_cast<int>(data->GetOnOff()), std::memory_order_relaxed);
    }
    DB::Database* db = GetDatabase();
    SetupData(db ? db->GetSampleRate() : 44100.0f, db ? db->GetBlockSize() : DB::Database::kBlockSize);
    ReapplyParameters();
    // The unit joins the rack running when its power switch reads on (always, without one): the switch's value
    // alone does not move the object, which starts off.
    if (owner == nullptr || !owner->HasPowerSwitch()) {
        SwitchOnData(true);
    } else if (const ParameterBase* power = FindParameterByName(kPowerName);
               power && power->GetValueBool() && !IsFrozen()) {
        SwitchDataOn(false);
    }
}

void ComponentAudioBase::Unregister() {
    if (DB::Database* db = GetDatabase()) db->GetListener().OnUnitRemoved(*this);
}

void ComponentAudioBase::ReleaseData() {
    // Releasing frees memory, which the audio thread never does: while a chain holds the unit it happens when the
    // chain lets it go. Decided under the touch lock, so that a release that lets the unit go meanwhile sees it.
    LockDirectTouch();
    if (attached.load(std::memory_order_acquire))
        releasePending = true;
    else
        GetEmbeddedData().Release();
    UnlockDirectTouch();
}

void ComponentAudioBase::SetHostAutomated(bool on) {
    if (on == hostAutomated) return;
    DB::Database* db = GetDatabase();
    if (on) {
        hostAutomated = true;
        if (db) db->GetListener().RegisterAutomation(*this);
    } else {
        if (db) db->GetListener().UnregisterAutomation(*this);
        hostAutomated = false;
    }
}

ParameterBase* ComponentAudioBase::FindParameterByName(std::u16string_view longName) const {
    for (const auto& p : parameters)
        if (p->GetLongName() == longName) return p.get();
    return nullptr;
}

ParameterBase* ComponentAudioBase::FindParameterById(std::u16string_view shortId) const {
    for (const auto& p : parameters)
        if (p->GetShortId() == shortId) return p.get();
    return nullptr;
}

int ComponentAudioBase::CountStoredParameters() const {
    return static_cast<int>(std::count_if(parameters.begin(), parameters.end(),
                                          [](const auto& p) { return p->HasFlag(ParameterFlag::kStored); }));
}

template <class P, class T>
P* ComponentAudioBase::AddParameter(ValueAdaptor<T>* adaptor, std::u16string longName, std::u16string shortId,
                                    TextFunction text, bool stored, bool ownsAdaptor) {
    auto parameter = std::make_unique<P>(std::move(longName), std::move(shortId), owner, this, adaptor);
    ShareDatabaseWith(*parameter);
    if (ownsAdaptor) parameter->SetFlags(ParameterFlag::kOwnsAdaptor);
    if (stored) parameter->SetFlags(ParameterFlag::kStored);
    parameter->SetTextFunction(text);
    P* raw = parameter.get();
    parameters.push_back(std::move(parameter));
    return raw;
}

BoolParameter* ComponentAudioBase::AddBoolParameter(ValueAdaptor<bool>* adaptor, std::u16string longName,
                                                    std::u16string shortId, TextFunction text, bool stored,
                                                    bool ownsAdaptor) {
    return AddParameter<BoolParameter>(adaptor, std::move(longName), std::move(shortId), text, stored, ownsAdaptor);
}

IntParameter* ComponentAudioBase::AddIntParameter(ValueAdaptor<std::int32_t>* adaptor, std::u16string longName,
                                                  std::u16string shortId, TextFunction text, bool stored,
                                                  bool ownsAdaptor) {
    return AddParameter<IntParameter>(adaptor, std::move(longName), std::move(shortId), text, stored, ownsAdaptor);
}

FloatParameter* ComponentAudioBase::AddFloatParameter(ValueAdaptor<float>* adaptor, std::u16string longName,
                                                      std::u16string shortId, TextFunction text, bool stored,
                                                      bool ownsAdaptor) {
    return AddParameter<FloatParameter>(adaptor, std::move(longName), std::move(shortId), text, stored, ownsAdaptor);
}

void ComponentAudioBase::AddModulator(Modulator& modulator, std::u16string longName, std::u16string shortId) {
    modulator.longName = std::move(longName);
    modulator.shortId = std::move(shortId);
    modulator.owner = owner;
    modulators.push_back(&modulator);
}

void ComponentAudioBase::StampParameters(int a, int b, int c, int d, int e) {
    const std::int32_t stamp = a * 100000000 + b * 1000000 + c * 10000 + d * 100 + e;
    for (const auto& p : parameters)
        p->SetVersionStamp(stamp);
}

void ComponentAudioBase::ReapplyParameters() {
    if (owner != nullptr && owner->GetTypeId() == kFootControllerManagerType) return;
    for (const auto& p : parameters)
        p->Reapply();
}

} // namespace MV::TAV::COMP
