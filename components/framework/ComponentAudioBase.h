#pragma once
// The audio side of a component: it owns the parameters and the modulation outputs, embeds the DSP object (in the
// per-type template ComponentAudio) and keeps that object in one place for its whole life. The compiled chain
// points at the unit and calls its process and control callbacks there.
//
// Threads. While no chain runs, the writer (the GUI thread) reaches the DSP object directly. While a chain runs,
// only the audio thread touches the object: a parameter write or a switch from another thread is kept as pending
// (the adaptor's copy, a flag) and the audio thread applies it before its next block, so a setter never overlaps
// Process and a knob never costs a block of audio. Reads give the pending value. Display values and the on/off
// state are published by the audio thread after each block.

#include "components/framework/Parameter.h"
#include "gp/memory/Aligner.h"
#include "rack/database/Database.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace MV::TAV::COMP {

class Component;

// The running chain's thread marks itself for the length of a render, so that parameter writes made from inside
// it (automation events, modulation) reach the DSP object at once.
class AudioThread {
public:
    [[nodiscard]] static bool IsCurrent();

    // The marker is found once, on entry: its thread's copy is reached through a lookup in a shared module, and the
    // exit writes through the address found then.
    class Scope {
    public:
        Scope();
        ~Scope() { *marker = outer; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool* marker;
        bool outer;
    };
};

// A modulation output of a modifier component: one value in -1..1 written by its owner on the audio thread.
class Modulator {
public:
    virtual ~Modulator() = default;
    std::atomic<float> value{0.0f};
    Component* owner = nullptr;
    std::u16string longName;
    std::u16string shortId;
    std::u16string thirdName;
};

// Channel buffers handed to a unit when the chain is compiled: its scratch buffers, or a shared record.
struct AudioBufferSet {
    int key = 0;
    std::vector<float*> buffers;
    // The rack's click block only: true while its channels hold nothing but +0 at the unit's frames. A unit that adds
    // into them sets it false, so that the rack knows to clear them again.
    mutable bool silent = false;
};

// The host-automation description of one parameter.
struct HostParameterInfo {
    std::u16string name;
    std::u16string label;
    int stepped = 0;
    bool automatable = false;
    bool described = false;
    bool hostFlag = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    int stepCount = 0;
    int stepStyle = 0; // 0 continuous, 1 switch or many steps, 2 a few steps
};

class ComponentAudioBase : public GP::SIMD::Aligner, public DB::DatabaseOwner {
public:
    // Audio thread. io: the unit's in-place channels (two per pair); scratch: the buffers it asked for.
    using ProcessFunction = void (*)(ComponentAudioBase& unit, float* const* io, int channels, int frames,
                                     const AudioBufferSet& scratch);
    using ControlFunction = void (*)(ComponentAudioBase& unit);

    // The power adaptor: the value of "On/Off" is its own state, and a change switches the unit's DSP object.
    class ComponentOnOffAdaptor final : public ValueAdaptor<bool> {
    public:
        ComponentOnOffAdaptor() { copy.store(true, std::memory_order_relaxed); }
        float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
        bool FromNormalized(float n) const override { return RoundToInt(n) != 0; }
        void Set(ComponentAudioBase& unit, ParameterBase& parameter, bool value, bool apply) override;
    };

    ComponentAudioBase();
    ComponentAudioBase(const ComponentAudioBase&) = delete;
    ComponentAudioBase& operator=(const ComponentAudioBase&) = delete;
    ~ComponentAudioBase() override;

    [[nodiscard]] virtual bool Activate();
    virtual void Deactivate();

    // Stored state: "component-audio" with its "parameters", and the binary form.
    virtual void Load(const GP::XmlNode& component);
    virtual void Save(GP::XmlNode& component) const;
    // False, with every parameter unchanged, when the chunk is damaged. Throws GP::ChunkBlockError for a block
    // that cannot be right.
    [[nodiscard]] virtual bool ReadChunk(GP::Stream& stream);
    // ReadChunk in two steps: everything is read first, and set only once the whole chunk proved sound. A unit
    // that stores more than its parameters reads its own blocks after them and keeps them until ApplyStaged.
    using StagedValues = std::vector<std::pair<ParameterBase*, StagedParameter>>;
    [[nodiscard]] virtual bool ParseChunk(GP::Stream& stream, StagedValues& out);
    virtual void ApplyStaged(const StagedValues& staged);
    virtual void WriteChunk(GP::Stream& stream) const;

    [[nodiscard]] virtual ProcessFunction GetProcessFunction() const = 0;
    // A unit whose component carries inner chains: the step after them, on the channels of its process step.
    [[nodiscard]] virtual ProcessFunction GetCloseFunction() const { return nullptr; }
    // Such a unit while its chains hold nothing: one step on the outer pair alone in place of the process step,
    // the chains and the close step, giving the same samples. Null when the unit has none.
    [[nodiscard]] virtual ProcessFunction GetPassFunction() const { return nullptr; }
    [[nodiscard]] virtual ControlFunction GetControlFunction() const = 0;
    // How many scratch buffers the unit asks for when the chain is compiled.
    [[nodiscard]] virtual int GetScratchBufferCount() const { return 0; }
    // Whether the unit takes the rack's click block (two channels) in place of scratch buffers: the output stage.
    [[nodiscard]] virtual bool TakesClickBlock() const { return false; }
    // Audio thread: a MIDI channel message, for the units whose component answers WantsControllerEvents.
    virtual void OnControllerEvent(std::uint8_t /*status*/, std::uint8_t /*data1*/, std::uint8_t /*data2*/) {}

    virtual void CreateParameters();
    virtual void OnParametersCreated() {}
    [[nodiscard]] virtual bool IsStereo() const { return false; }
    // 1 amplifier, 2 cabinet, 0 anything else.
    [[nodiscard]] virtual int GetChainRole() const { return 0; }
    // Prepares the DSP object for the rate and block size. While a chain runs it is done when the chain lets the
    // unit go (preparing allocates, which the audio thread never does).
    virtual void SetupData(float sampleRate, int blockSize) = 0;
    [[nodiscard]] virtual DSP::EffectBase& GetEmbeddedData() = 0;
    [[nodiscard]] const DSP::EffectBase& GetEmbeddedData() const {
        return const_cast<ComponentAudioBase*>(this)->GetEmbeddedData();
    }
    virtual void OnParameterChanged(ParameterBase& /*parameter*/) {}
    // SetDefaults, then every parameter but "On/Off" takes its default.
    virtual void ResetToDefaults();
    virtual void SwitchOffData(bool ramp);
    virtual void SwitchOnData(bool ramp);
    virtual void DescribeParameter(HostParameterInfo& entry, const ParameterBase& parameter) const;
    virtual void Unregister();
    virtual void PrepareInsert() {}
    virtual void ReleaseData();
    virtual void InitData();
    // Each type sets its parameters' defaults here.
    virtual void SetDefaults() {}

    // The DSP object when the calling thread may touch it (no chain runs, or this is the audio thread), else null.
    [[nodiscard]] DSP::EffectBase* GetTouchableData();
    // Writers other than the audio thread: true while the object may be written directly (no chain holds the unit);
    // then EndDirectTouch must follow.
    [[nodiscard]] bool BeginDirectTouch();
    void EndDirectTouch();
    void LockDirectTouch();
    void UnlockDirectTouch();
    [[nodiscard]] const DSP::EffectBase* GetTouchableData() const {
        return const_cast<ComponentAudioBase*>(this)->GetTouchableData();
    }
    // Hands the parameter's new copy to the DSP object now, or marks it for the audio thread.
    void DeliverWrite(ParameterBase& parameter);

    // The engine. Audio thread, once per block: RunControl before RunProcess; each applies the pending writes
    // first, and the last of them publishes display values and the on/off state.
    void RunControl() {
        if (embedded == nullptr || anyPending.load(std::memory_order_acquire)) [[unlikely]]
            BeforeBlock();
        if (control != nullptr) control(*this);
        if (process == nullptr) {
            if (showsOnOffOnly)
                PublishOnOff();
            else
                PublishControlStep();
            return;
        }
        publishDue = true;
        if (!mayRest) return;
        resting = ProcessStepIdle();
        // A unit that rests publishes now what its first block would have published after it.
        if (resting) PublishAfterBlock();
    }
    // The audio thread enters a unit only through the chain that holds it, and leaves every unit of a chain before
    // the chain is swapped out: the swap is its own, between two segments, under the rack's lock, and the release of
    // the units that left follows only once the swap is seen done (the rack's pending slot, written with release
    // after the last segment of the old chain and read with acquire). So a block needs no barrier of its own for the
    // hand-over: a unit with nothing pending costs one load.
    void RunProcess(float* const* io, int channels, int frames, const AudioBufferSet& scratch) {
        resting = false;
        if (embedded == nullptr || anyPending.load(std::memory_order_acquire)) [[unlikely]]
            BeforeBlock();
        if (process != nullptr) process(*this, io, channels, frames, scratch);
        if (publishWanted || publishDue) [[unlikely]]
            PublishAfterBlock();
    }
    // The close step, after the inner chains; the pending writes were applied by the process step.
    void RunClose(float* const* io, int channels, int frames, const AudioBufferSet& scratch);
    // The pass step (GetPassFunction) in place of the process step, with what the process step does around it.
    void RunPass(float* const* io, int channels, int frames, const AudioBufferSet& scratch) {
        if (embedded == nullptr || anyPending.load(std::memory_order_acquire)) [[unlikely]]
            BeforeBlock();
        if (pass != nullptr) pass(*this, io, channels, frames, scratch);
        if (publishWanted || publishDue) [[unlikely]]
            PublishAfterBlock();
    }
    // The chain's view of the rest (ProcessStepIdle), read before each segment without a call: the audio thread's
    // word that the unit rests, and the word a write from another thread raises, which ends the rest at once.
    [[nodiscard]] const bool& RestingWord() const { return resting; }
    [[nodiscard]] const std::atomic<bool>& PendingWord() const { return anyPending; }
    // Audio thread: something reached the object outside the unit's own steps (a write, a controller event); the
    // unit runs its process step again from the next segment on.
    void EndRest() {
        // A unit outside the chain does not rest, and its rest is the attaching thread's until the chain takes it.
        if (!attached.load(std::memory_order_acquire) || !resting) return;
        resting = false;
        publishDue = true;
    }
    // GUI thread, once the new chain is installed: the unit now belongs to the audio thread.
    void OnChainAttached();
    [[nodiscard]] bool IsInChain() const { return attached.load(std::memory_order_acquire); }
    // GUI thread, after the chain without this unit replaced the old one, which the audio thread has left for good
    // (the rack's swap; a test's audio thread joined): takes the object back and applies what is still pending.
    void ReleaseFromChain();

    [[nodiscard]] bool IsActive() const { return active; }
    [[nodiscard]] bool IsDataOff() const;
    [[nodiscard]] bool IsFrozen() const { return frozen.load(std::memory_order_relaxed); }
    [[nodiscard]] bool WasFrozen() const { return wasFrozen.load(std::memory_order_relaxed); }
    void SetFrozen(bool f);
    [[nodiscard]] bool IsHostAutomated() const { return hostAutomated; }
    void SetHostAutomated(bool on);

    [[nodiscard]] Component* GetOwner() const { return owner; }
    void SetOwner(Component* c) { owner = c; }

    [[nodiscard]] ParameterBase* FindParameterByName(std::u16string_view longName) const;
    [[nodiscard]] ParameterBase* FindParameterById(std::u16string_view shortId) const;
    [[nodiscard]] const std::vector<std::unique_ptr<ParameterBase>>& GetParameters() const { return parameters; }
    [[nodiscard]] int CountStoredParameters() const;

    BoolParameter* AddBoolParameter(ValueAdaptor<bool>* adaptor, std::u16string longName, std::u16string shortId,
                                    TextFunction text, bool stored, bool ownsAdaptor);
    IntParameter* AddIntParameter(ValueAdaptor<std::int32_t>* adaptor, std::u16string longName, std::u16string shortId,
                                  TextFunction text, bool stored, bool ownsAdaptor);
    FloatParameter* AddFloatParameter(ValueAdaptor<float>* adaptor, std::u16string longName, std::u16string shortId,
                                      TextFunction text, bool stored, bool ownsAdaptor);
    void AddModulator(Modulator& modulator, std::u16string longName, std::u16string shortId);
    [[nodiscard]] const std::vector<Modulator*>& GetModulators() const { return modulators; }
    // The stamp reads year, month, day, hour and minute as two decimal digits each: a x 10^8 + ... + e.
    void StampParameters(int a, int b, int c, int d, int e);
    void ReapplyParameters();
    // Applies the first local component preset of the owner's type, when there is one.
    void ApplyDefaultPreset();

    static constexpr int kFootControllerManagerType = 89000;

protected:
    ComponentOnOffAdaptor& GetPowerAdaptor() { return *powerAdaptor; }
    // Prepares the embedded object at once; SetupData defers to it.
    void PrepareNow(float sampleRate, int blockSize);
    // Audio thread, at the control-rate publish: false when the values that the display parameters read cannot
    // have changed since the last publish, which then reads none of them. Called at every publish of a unit with
    // display parameters; a write to the unit, and the first publish after the unit joins a chain, read them anyway.
    [[nodiscard]] virtual bool DisplaysMayHaveChanged() { return true; }
    // Audio thread, at each control step after the control callback, for a type that answers CanRest: true when
    // the unit's process steps until its next control step would leave the channels as they are and change nothing
    // that a view, the host or a later block reads. The chain then leaves them out, and the unit publishes at its
    // control step. A write to the unit ends the rest. The default serves a process step that does nothing while the
    // object is off: state that other threads change without a write is seen at the next control step.
    [[nodiscard]] virtual bool ProcessStepIdle() { return embedded->IsOff(); }
    // Whether the type's process step can rest by ProcessStepIdle; learnt with the callbacks.
    [[nodiscard]] virtual bool CanRest() const { return false; }

private:
    enum class PowerOp : int { None = 0, Off, OffRamp, OffIfOn, On, OnRamp };

    template <class P, class T>
    P* AddParameter(ValueAdaptor<T>* adaptor, std::u16string longName, std::u16string shortId, TextFunction text,
                    bool stored, bool ownsAdaptor);
    void RunPowerOp(PowerOp op);
    void DeliverPowerOp(PowerOp op);
    void LearnCallbacks();
    void BeforeBlock();
    void AfterBlock();
    // A publish of a unit without display parameters writes its on/off state alone, which needs no call.
    void PublishAfterBlock() {
        if (showsOnOffOnly)
            PublishOnOff();
        else
            AfterBlock();
    }
    // The publish of a unit without display parameters: its on/off state, written when it moved, since that store
    // is all its publish does.
    void PublishOnOff() {
        publishWanted = publishDue = false;
        const int now = static_cast<int>(embedded->GetOnOff());
        if (publishedOnOff.load(std::memory_order_relaxed) != now) publishedOnOff.store(now, std::memory_order_relaxed);
    }
    // A unit without a process step publishes at its control step.
    void PublishControlStep();
    // A block mostly finds nothing written: one load then.
    void ApplyPendingWrites() {
        if (anyPending.load(std::memory_order_acquire)) TakePendingWrites();
    }
    void TakePendingWrites();
    // written: a write reached the object since the last publish.
    void Publish(bool written);
    // Every display parameter reads the object. Out of line, so that a publish that finds nothing moved saves and
    // restores no more registers than its test needs.
    [[gnu::noinline]] void PullDisplays();
    void SwitchDataOn(bool ramp);

    std::unique_ptr<ComponentOnOffAdaptor> powerAdaptor;
    Component* owner = nullptr;
    std::vector<std::unique_ptr<ParameterBase>> parameters;
    std::vector<Modulator*> modulators;
    std::vector<ParameterBase*> displays; // the parameters whose adaptors read the DSP object
    bool showsOnOffOnly = true;           // no displays: a publish is the on/off state alone
    bool active = false;
    bool hostAutomated = false;
    // The unit's callbacks and object, constant for its life: learnt when a chain takes the unit (or at its first
    // block outside one), so that a block calls no virtual function to find them.
    ProcessFunction process = nullptr;
    ProcessFunction pass = nullptr;
    ControlFunction control = nullptr;
    DSP::EffectBase* embedded = nullptr;
    bool mayRest = false;

    std::atomic<bool> attached{false};
    // The thread writing the object directly outside a chain, or releasing it from one; re-entrant for that thread.
    std::atomic<std::thread::id> toucher{};
    int touchDepth = 0;
    std::atomic<bool> anyPending{false};
    std::atomic<int> pendingPower{0};
    std::atomic<int> publishedOnOff{0};
    std::atomic<bool> frozen{false};
    std::atomic<bool> wasFrozen{false};
    bool setupPending = false;
    bool releasePending = false;
    bool publishWanted = false; // audio thread: writes reached the object since the last publish
    bool publishDue = true;     // audio thread: a control step came since the last publish
    bool resting = false;       // audio thread: the chain leaves the process step out until the next control step
    float pendingRate = 0.0f;
    int pendingBlockSize = 0;
};

template <class T>
void ValueAdaptor<T>::Set(ComponentAudioBase& unit, ParameterBase& parameter, T value, bool apply) {
    copy.store(value, std::memory_order_relaxed);
    if (apply) unit.DeliverWrite(parameter);
}

// The texts of switches and of the usual knob scale.
void OnOffText(float normalised, std::u16string& out, const Component* owner);
void TenScaleText(float normalised, std::u16string& out, const Component* owner);

} // namespace MV::TAV::COMP
