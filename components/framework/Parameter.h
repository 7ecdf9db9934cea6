#pragma once
// One named, typed setting of a component: a knob, a switch, a selector position. The value itself lives behind
// the value adaptor (its copy) and in the DSP object; the parameter adds the names, the default, the modulation
// offset, the remote range for controllers, change tracking for polling controls, notification and stored state.
//
// Threads: values are set from the GUI thread (views, undo, presets) and from the audio thread (automation events,
// modulation). Every field that more than one thread touches is an atomic word; the DSP object is only reached
// through the unit, which defers writes from other threads while a chain runs.

#include "components/framework/ValueAdaptor.h"
#include "rack/database/Database.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace MV::GP {
class Stream;
}

namespace MV::TAV::COMP {

class Component;
class ComponentAudioBase;

namespace ParameterFlag {
constexpr std::uint32_t kTwoState = 0x001;      // the host sees two steps; controllers switch it by threshold
constexpr std::uint32_t kMomentary = 0x002;     // with kTwoState: a controller sets it, never toggles it
constexpr std::uint32_t kStored = 0x004;        // value and remote range belong to the stored state
constexpr std::uint32_t kSilent = 0x008;        // changes are not reported to host automation
constexpr std::uint32_t kOwnsAdaptor = 0x010;   // the parameter deletes its adaptor
constexpr std::uint32_t kOwnsConverter = 0x020; // the parameter deletes its stream converter
constexpr std::uint32_t kAutomatable = 0x040;   // offered to host automation and controller assignment
constexpr std::uint32_t kHostFlag = 0x080;      // passed on to the host-automation entry
constexpr std::uint32_t kDrawsRange = 0x100;    // a selector draws its modulation range
constexpr std::uint32_t kNoPollWrite = 0x200;   // a polled change is not written back
constexpr std::uint32_t kCacheOnly = 0x400;     // writes stop at the adaptor's copy
constexpr std::uint32_t kInitial = kAutomatable | kDrawsRange;
} // namespace ParameterFlag

// Formats a normalised value as the text shown for it outside the views (the host, hints).
using TextFunction = void (*)(float normalised, std::u16string& out, const Component* owner);

enum class ParameterKind : int { Bool, Int, Float };

// A parameter's stored value read from a chunk before anything is applied, so that a damaged state changes nothing.
struct StagedParameter {
    float remoteMin = 0.0f;
    float remoteMax = 1.0f;
    bool hasRemoteMin = false;
    bool hasRemoteMax = false;
    bool hasValue = false;
    float value = 0.0f; // in the parameter's own type, widened: a switch is 0 or 1, an integer exact up to 2^24
    std::int32_t intValue = 0;
};

class ParameterBase : public DB::DatabaseOwner {
public:
    ParameterBase(std::u16string longName, std::u16string shortId, Component* owner, ComponentAudioBase* unit);
    ~ParameterBase() override = default;

    [[nodiscard]] virtual ParameterKind GetKind() const = 0;
    [[nodiscard]] bool IsFloat() const { return GetKind() == ParameterKind::Float; }
    [[nodiscard]] bool IsInt() const { return GetKind() == ParameterKind::Int; }
    [[nodiscard]] bool IsBool() const { return GetKind() == ParameterKind::Bool; }

    virtual void SetValueInt(std::int32_t v) = 0;
    virtual void SetValueBool(bool v) = 0;
    virtual void SetValueFloat(float v) = 0;
    [[nodiscard]] virtual std::int32_t GetValueInt() const = 0;
    [[nodiscard]] virtual bool GetValueBool() const = 0;
    [[nodiscard]] virtual float GetValueFloat() const = 0;
    [[nodiscard]] virtual float GetNormalized() const = 0;
    virtual void SetNormalized(float n) = 0;
    // Turns a change made inside the DSP object (or through the adaptor) into the notifications of a set.
    virtual void Poll() = 0;

    virtual void SetDefaultInt(std::int32_t v) = 0;
    virtual void SetDefaultBool(bool v) = 0;
    virtual void SetDefaultFloat(float v) = 0;
    [[nodiscard]] virtual std::int32_t GetDefaultInt() const = 0;
    [[nodiscard]] virtual bool GetDefaultBool() const = 0;
    [[nodiscard]] virtual float GetDefaultFloat() const = 0;
    // Writes the current value to the DSP object again; the modulation pass calls it after moving the offset.
    virtual void Reapply() = 0;
    // Writes the default to the DSP object without touching the last value and without notification.
    virtual void ApplyDefault() = 0;

    // Stored state. The chunk form is read in two steps so that a damaged state is refused whole.
    virtual void SaveXml(GP::XmlNode& parameters) const = 0;
    [[nodiscard]] virtual bool LoadXml(const GP::XmlNode& parameter) = 0;
    virtual void WriteChunk(GP::Stream& stream) const = 0;
    // Throws GP::ChunkBlockError for a block that cannot be right; false when a nested block ends on a failed stream.
    [[nodiscard]] virtual bool ParseChunk(GP::Stream& stream, StagedParameter& out) = 0;
    virtual void ApplyStaged(const StagedParameter& staged) = 0;
    [[nodiscard]] bool ReadChunk(GP::Stream& stream);

    // The deferred write: the writer marks it, the audio thread takes the mark and pushes the copy.
    void MarkPending() { pendingWrite.store(true, std::memory_order_release); }
    bool TakePending() { return pendingWrite.exchange(false, std::memory_order_acquire); }
    // The unit calls these where the DSP object may be touched.
    virtual void PushToData(DSP::EffectBase& data) = 0;
    virtual void PullFromData(DSP::EffectBase& data) = 0;
    [[nodiscard]] virtual bool ReadsData() const = 0;

    [[nodiscard]] const std::u16string& GetLongName() const { return longName; }
    [[nodiscard]] const std::u16string& GetShortId() const { return shortId; }
    [[nodiscard]] Component* GetOwner() const { return owner; }
    [[nodiscard]] ComponentAudioBase* GetUnit() const { return unit; }

    [[nodiscard]] std::uint32_t GetFlags() const { return flags.load(std::memory_order_relaxed); }
    [[nodiscard]] bool HasFlag(std::uint32_t f) const { return (GetFlags() & f) != 0; }
    void SetFlags(std::uint32_t f) { flags.fetch_or(f, std::memory_order_relaxed); }
    void ClearFlags(std::uint32_t f) { flags.fetch_and(~f, std::memory_order_relaxed); }

    [[nodiscard]] float GetModulationOffset() const { return modulationOffset.load(std::memory_order_relaxed); }
    // The modulation pass (audio thread) writes it and then calls Reapply.
    void SetModulationOffset(float offset);

    // Grows with every write of the value, after it: a set, a default, a seed, a poll written back, and the reapply
    // that follows every move of the modulation offset. Where the value is the adaptor's own copy (ReadsData
    // false, and no adaptor state shared with other parameters, as for a table row without a getter or a plain
    // switch), a reader that finds the count where it last read finds the value where it was.
    [[nodiscard]] std::uint32_t GetWriteCount() const { return writeCount.load(std::memory_order_acquire); }

    [[nodiscard]] float GetRemoteMin() const { return remoteMin.load(std::memory_order_relaxed); }
    [[nodiscard]] float GetRemoteMax() const { return remoteMax.load(std::memory_order_relaxed); }
    // Non-finite ends are refused.
    void SetRemoteRange(float low, float high);

    [[nodiscard]] int GetStepCount() const { return stepCount; }
    void SetStepCount(int n) { stepCount = n; }
    [[nodiscard]] std::int32_t GetVersionStamp() const { return versionStamp; }
    void SetVersionStamp(std::int32_t s) { versionStamp = s; }
    [[nodiscard]] TextFunction GetTextFunction() const { return textFunction; }
    void SetTextFunction(TextFunction f) { textFunction = f; }
    // The display text of the current value; empty without a text function.
    [[nodiscard]] std::u16string GetValueText() const;

    // Polling controls: one bit each, 31 at most; 0 when none is left.
    [[nodiscard]] std::int32_t AllocatePollerBit();
    void ReleasePollerBit(std::int32_t bits);
    // Tests and clears the caller's bit; true when the value changed since that control last looked.
    bool TakeChanged(std::int32_t bit);
    [[nodiscard]] std::int32_t GetChangedBits() const { return changedBits.load(std::memory_order_relaxed); }
    void MarkAllChanged() { changedBits.store(-1, std::memory_order_relaxed); }

protected:
    // Steps 3 to 5 of a set: host automation, the owner and its view, the polling controls.
    void Notify();
    void NotifyOwner();
    void NotifyParameterChanged();
    // The remote range's parts of the stored state.
    void SaveBase(GP::XmlNode& parameter) const;
    [[nodiscard]] bool LoadBase(const GP::XmlNode& parameter);
    void WriteBaseChunk(GP::Stream& stream) const;
    void ReadBaseChunk(GP::Stream& stream, StagedParameter& out) const;

    std::atomic<float> appliedOffset{0.0f};
    void CountWrite() { writeCount.fetch_add(1, std::memory_order_acq_rel); }

private:
    std::atomic<bool> pendingWrite{false};
    std::atomic<std::uint32_t> writeCount{0};
    std::atomic<std::int32_t> changedBits{-1};
    std::atomic<std::int32_t> pollerBits{0};
    std::atomic<float> modulationOffset{0.0f};
    std::atomic<std::uint32_t> flags{ParameterFlag::kInitial};
    std::u16string longName;
    std::u16string shortId;
    Component* owner;
    ComponentAudioBase* unit;
    std::atomic<float> remoteMin{0.0f};
    std::atomic<float> remoteMax{1.0f};
    int stepCount = 0;
    std::int32_t versionStamp = 0;
    TextFunction textFunction = nullptr;
};

// T is bool, std::int32_t or float.
template <class T>
class Parameter final : public ParameterBase {
public:
    // The adaptor is owned when kOwnsAdaptor is set (the unit sets it after construction); otherwise it is a
    // member of the unit and outlives the parameter.
    Parameter(std::u16string longName, std::u16string shortId, Component* owner, ComponentAudioBase* unit,
              ValueAdaptor<T>* adaptor);
    ~Parameter() override;

    ParameterKind GetKind() const override;

    void SetValueInt(std::int32_t v) override { SetValue(FromInt(v)); }
    void SetValueBool(bool v) override { SetValue(FromBool(v)); }
    void SetValueFloat(float v) override;
    std::int32_t GetValueInt() const override;
    bool GetValueBool() const override { return GetValue() != T{}; }
    float GetValueFloat() const override { return static_cast<float>(GetValue()); }
    float GetNormalized() const override { return adaptor->ToNormalized(GetValue()); }
    void SetNormalized(float n) override;
    void Poll() override;

    void SetDefaultInt(std::int32_t v) override { SetDefault(FromInt(v)); }
    void SetDefaultBool(bool v) override { SetDefault(FromBool(v)); }
    void SetDefaultFloat(float v) override;
    std::int32_t GetDefaultInt() const override;
    bool GetDefaultBool() const override { return GetDefault() != T{}; }
    float GetDefaultFloat() const override { return static_cast<float>(GetDefault()); }
    void Reapply() override { Write(ReadBack()); }
    void ApplyDefault() override { Write(GetDefault()); }

    void SaveXml(GP::XmlNode& parameters) const override;
    bool LoadXml(const GP::XmlNode& parameter) override;
    void WriteChunk(GP::Stream& stream) const override;
    bool ParseChunk(GP::Stream& stream, StagedParameter& out) override;
    void ApplyStaged(const StagedParameter& staged) override;

    void PushToData(DSP::EffectBase& data) override { adaptor->Push(data); }
    void PullFromData(DSP::EffectBase& data) override { adaptor->Pull(data); }
    bool ReadsData() const override { return adaptor->ReadsData(); }

    // The value, read back from the adaptor without the modulation offset.
    [[nodiscard]] T GetValue() const { return ReadBack(); }
    void SetValue(T v);
    [[nodiscard]] T GetDefault() const { return defaultValue.load(std::memory_order_relaxed); }
    void SetDefault(T v);
    // A new parameter's default and last value, set without writing or notifying; the adaptor is seeded alike.
    void SeedDefault(T v) {
        defaultValue.store(v, std::memory_order_relaxed);
        lastValue.store(v, std::memory_order_relaxed);
        adaptor->Seed(v);
        CountWrite();
    }
    [[nodiscard]] T GetLastValue() const { return lastValue.load(std::memory_order_relaxed); }
    [[nodiscard]] T GetRangeLow() const { return rangeLow; }
    [[nodiscard]] T GetRangeHigh() const { return rangeHigh; }
    [[nodiscard]] ValueAdaptor<T>& GetAdaptor() const { return *adaptor; }
    // Owned when kOwnsConverter is set.
    void SetStreamConverter(StreamValueConverter<T>* c) { converter = c; }

private:
    static T FromInt(std::int32_t v);
    static T FromBool(bool v);
    static bool Same(T a, T b);
    void Write(T v);
    [[nodiscard]] T ReadBack() const;

    static constexpr T kInitialValue = std::is_same_v<T, float> ? T(0.5f) : T{};

    std::atomic<T> lastValue{kInitialValue};
    std::atomic<T> defaultValue{kInitialValue};
    T rangeLow;
    T rangeHigh;
    ValueAdaptor<T>* adaptor;
    StreamValueConverter<T>* converter = nullptr;
};

extern template class Parameter<bool>;
extern template class Parameter<std::int32_t>;
extern template class Parameter<float>;

using BoolParameter = Parameter<bool>;
using IntParameter = Parameter<std::int32_t>;
using FloatParameter = Parameter<float>;

} // namespace MV::TAV::COMP
