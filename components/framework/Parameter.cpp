/*
 * Carries a set through the value adaptor and out to everyone who watches the value. A set stores
 * the last value, adds the modulation offset in normalised form, hands the result to the adaptor
 * and then notifies host automation, the owner and the polling controls, in that order. Reading
 * runs the other way and takes the applied offset out again, so callers see the unmodulated value.
 * Poll compares that reading with the last value to find changes that did not come through a set.
 * The shared words are relaxed atomics, each consistent by itself but not as a group.
 */
#include "components/framework/Parameter.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {
// Far below the spacing of floats near 1, so in practice this is exact equality except for values
// next to zero.
constexpr float kFloatEpsilon = 1e-20f;
// Bit 31 stays unused, so 1 << i never reaches the sign bit.
constexpr std::int32_t kPollerBitCount = 31;

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
} // namespace

ParameterBase::ParameterBase(std::u16string longName_, std::u16string shortId_, Component* owner_,
                             ComponentAudioBase* unit_)
    : longName(std::move(longName_))
    , shortId(std::move(shortId_))
    , owner(owner_)
    , unit(unit_) {}

void ParameterBase::SetModulationOffset(float offset) {
    if (std::isfinite(offset)) modulationOffset.store(offset, std::memory_order_relaxed);
}

void ParameterBase::SetRemoteRange(float low, float high) {
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    remoteMin.store(low, std::memory_order_relaxed);
    remoteMax.store(high, std::memory_order_relaxed);
}

std::u16string ParameterBase::GetValueText() const {
    std::u16string text;
    if (textFunction != nullptr) textFunction(GetNormalized(), text, owner);
    return text;
}

// Takes the lowest free bit: with 0b1011 taken, the result is 0b0100. When another thread gets in
// between, the failed exchange reloads the taken bits and the search starts over.
std::int32_t ParameterBase::AllocatePollerBit() {
    std::int32_t taken = pollerBits.load(std::memory_order_relaxed);
    for (;;) {
        std::int32_t bit = 0;
        for (std::int32_t i = 0; i < kPollerBitCount; ++i) {
            if ((taken & (1 << i)) == 0) {
                bit = 1 << i;
                break;
            }
        }
        if (bit == 0) return 0;
        if (pollerBits.compare_exchange_weak(taken, taken | bit, std::memory_order_relaxed)) return bit;
    }
}

void ParameterBase::ReleasePollerBit(std::int32_t bits) {
    pollerBits.fetch_and(~bits, std::memory_order_relaxed);
}

// The test uses the word as it was before the clear, so a mark is consumed once and the other
// controls keep theirs.
bool ParameterBase::TakeChanged(std::int32_t bit) {
    return (changedBits.fetch_and(~bit, std::memory_order_relaxed) & bit) != 0;
}

// While an offset is in force the listener hears nothing, not even of a set made by hand.
void ParameterBase::NotifyParameterChanged() {
    if (GetModulationOffset() != 0.0f) return;
    if (DB::Database* db = GetDatabase()) db->GetListener().OnParameterChanged(*this);
}

void ParameterBase::Notify() {
    if (!HasFlag(ParameterFlag::kSilent)) NotifyParameterChanged();
    NotifyOwner();
}

// The owner hears first; the polling controls find their marks only after its callback has
// returned.
void ParameterBase::NotifyOwner() {
    if (owner != nullptr) owner->OnParameterChanged(*this);
    MarkAllChanged();
}

// Nothing is applied until the whole block has parsed; a throw from ParseChunk also leaves the
// parameter as it was.
bool ParameterBase::ReadChunk(GP::Stream& stream) {
    StagedParameter staged;
    if (!ParseChunk(stream, staged)) return false;
    ApplyStaged(staged);
    return true;
}

// The range ends are the adaptor's values at 0 and 1, so the adaptor must be non-null and ready to
// convert at this point.
template <class T>
Parameter<T>::Parameter(std::u16string longName_, std::u16string shortId_, Component* owner_, ComponentAudioBase* unit_,
                        ValueAdaptor<T>* adaptor_)
    : ParameterBase(std::move(longName_), std::move(shortId_), owner_, unit_)
    , rangeLow(adaptor_->FromNormalized(0.0f))
    , rangeHigh(adaptor_->FromNormalized(1.0f))
    , adaptor(adaptor_) {}

template <class T>
Parameter<T>::~Parameter() {
    if (HasFlag(ParameterFlag::kOwnsAdaptor)) delete adaptor;
    if (HasFlag(ParameterFlag::kOwnsConverter)) delete converter;
}

template <class T>
ParameterKind Parameter<T>::GetKind() const {
    if constexpr (std::is_same_v<T, bool>)
        return ParameterKind::Bool;
    else if constexpr (std::is_same_v<T, float>)
        return ParameterKind::Float;
    else
        return ParameterKind::Int;
}

template <class T>
T Parameter<T>::FromInt(std::int32_t v) {
    if constexpr (std::is_same_v<T, bool>)
        return v != 0;
    else
        return static_cast<T>(v);
}

template <class T>
T Parameter<T>::FromBool(bool v) {
    if constexpr (std::is_same_v<T, float>)
        return v ? 1.0f : 0.0f;
    else
        return static_cast<T>(v ? 1 : 0);
}

template <class T>
bool Parameter<T>::Same(T a, T b) {
    if constexpr (std::is_same_v<T, float>)
        return std::fabs(a - b) < kFloatEpsilon;
    else
        return a == b;
}

template <class T>
void Parameter<T>::SetValueFloat(float v) {
    // A value that is not a number reaches no DSP object: it would stick in every filter it touches.
    if (!std::isfinite(v)) return;
    if constexpr (std::is_same_v<T, float>)
        SetValue(v);
    else if constexpr (std::is_same_v<T, bool>)
        SetValue(RoundToInt(v) != 0);
    else
        SetValue(RoundToInt(v));
}

template <class T>
void Parameter<T>::SetDefaultFloat(float v) {
    if (!std::isfinite(v)) return;
    if constexpr (std::is_same_v<T, float>)
        SetDefault(v);
    else if constexpr (std::is_same_v<T, bool>)
        SetDefault(RoundToInt(v) != 0);
    else
        SetDefault(RoundToInt(v));
}

// Cuts towards zero: a float value of -2.7 reads as -2.
template <class T>
std::int32_t Parameter<T>::GetValueInt() const {
    const T v = GetValue();
    if constexpr (std::is_same_v<T, float>)
        return static_cast<std::int32_t>(std::trunc(v));
    else
        return static_cast<std::int32_t>(v);
}

template <class T>
std::int32_t Parameter<T>::GetDefaultInt() const {
    const T v = GetDefault();
    if constexpr (std::is_same_v<T, float>)
        return static_cast<std::int32_t>(std::trunc(v));
    else
        return static_cast<std::int32_t>(v);
}

template <class T>
void Parameter<T>::SetNormalized(float n) {
    if (!std::isfinite(n)) return;
    SetValue(adaptor->FromNormalized(n));
}

// Keeps the offset that took effect after clamping, not the one requested. With n = 0.75 and an
// offset of 0.5, t is 1 and 0.25 is stored; ReadBack then gets 1 - 0.25 = 0.75, where subtracting
// 0.5 would give 0.25.
template <class T>
void Parameter<T>::Write(T v) {
    const float n = adaptor->ToNormalized(v);
    const float t = Clamp01(n + GetModulationOffset());
    appliedOffset.store(t - n, std::memory_order_relaxed);
    adaptor->Set(*GetUnit(), *this, adaptor->FromNormalized(t), !HasFlag(ParameterFlag::kCacheOnly));
    CountWrite();
}

template <class T>
T Parameter<T>::ReadBack() const {
    const float offset = GetModulationOffset();
    const T g = adaptor->Get(GetUnit()->GetTouchableData(), offset != 0.0f);
    // Without modulation the value skips the trip through the normalised form, which could round
    // it. Both offsets must be zero: after the requested one returns to 0, the adaptor still holds
    // the modulated value until the next Write.
    if (offset == 0.0f && appliedOffset.load(std::memory_order_relaxed) == 0.0f) return g;
    const float u = Clamp01(adaptor->ToNormalized(g) - appliedOffset.load(std::memory_order_relaxed));
    return adaptor->FromNormalized(u);
}

template <class T>
void Parameter<T>::SetValue(T v) {
    const T current = ReadBack();
    // Both must match. If the value already equals v but the last value does not, the change has
    // not been announced yet, and the set goes on to do so.
    if (Same(current, v) && Same(GetLastValue(), v)) return;
    lastValue.store(v, std::memory_order_relaxed);
    Write(v);
    Notify();
}

template <class T>
void Parameter<T>::Poll() {
    const T current = ReadBack();
    if (Same(current, GetLastValue())) return;
    lastValue.store(current, std::memory_order_relaxed);
    // Only the owner and the polling controls learn of the change here; host automation is not
    // told and the write count stays put.
    if (HasFlag(ParameterFlag::kNoPollWrite)) {
        NotifyOwner();
        return;
    }
    Write(current);
    Notify();
}

// Unlike SetValue, writes and notifies even when nothing differs. The last value moves along, so
// that a later Poll does not take the new default for an outside change.
template <class T>
void Parameter<T>::SetDefault(T v) {
    defaultValue.store(v, std::memory_order_relaxed);
    lastValue.store(v, std::memory_order_relaxed);
    Write(v);
    Notify();
}

// The header declares these three extern, and the template bodies above are visible only here, so
// another value type needs its own line in both places.
template class Parameter<bool>;
template class Parameter<std::int32_t>;
template class Parameter<float>;

} // namespace MV::TAV::COMP
