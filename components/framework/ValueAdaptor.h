#pragma once
// How a parameter reaches the value it stands for. A value adaptor keeps the parameter's copy of the value (an
// atomic, so that any thread may read it) and knows the one DSP setter or getter behind it. Writing is split in
// two: the writer's thread stores the copy at once, and Push hands the copy to the DSP object on the thread that
// may touch it: the audio thread before its next block while a chain runs, the writer itself otherwise. Read-only
// adaptors publish what the DSP object reports (Pull, on that same thread) and hand out the published value.

#include "dsp/base/EffectBase.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace MV::GP {
class XmlNode;
class ChunkBlockRead;
class ChunkBlockWrite;
} // namespace MV::GP

namespace MV::TAV::COMP {

class ComponentAudioBase;
class ParameterBase;

// Nearest integer, ties to even, as every conversion to an integer or a switch rounds.
inline std::int32_t RoundToInt(float v) {
    return static_cast<std::int32_t>(std::nearbyint(v));
}

template <class T>
class ValueConverter {
public:
    virtual ~ValueConverter() = default;
    [[nodiscard]] virtual float ToNormalized(T value) const = 0;
    [[nodiscard]] virtual T FromNormalized(float normalised) const = 0;
};

// The identity conversions: a float passes unchanged, a switch is 0 or 1 and back by rounding, an integer is
// mapped over its range.
template <class T>
class IdentityConverter;

template <>
class IdentityConverter<float> : public ValueConverter<float> {
public:
    float ToNormalized(float v) const override { return v; }
    float FromNormalized(float n) const override { return n; }
};

template <>
class IdentityConverter<bool> : public ValueConverter<bool> {
public:
    float ToNormalized(bool v) const override { return v ? 1.0f : 0.0f; }
    bool FromNormalized(float n) const override { return RoundToInt(n) != 0; }
};

// min + (max - min) x n, and back; the integer form rounds to the nearest integer.
template <class T>
class LinearValueConverter : public ValueConverter<T> {
public:
    constexpr LinearValueConverter(T low, T high)
        : minimum(low)
        , maximum(high) {}
    float ToNormalized(T v) const override {
        const float span = static_cast<float>(maximum) - static_cast<float>(minimum);
        return span == 0.0f ? 0.0f : (static_cast<float>(v) - static_cast<float>(minimum)) / span;
    }
    T FromNormalized(float n) const override {
        const float v = static_cast<float>(minimum) + (static_cast<float>(maximum) - static_cast<float>(minimum)) * n;
        if constexpr (std::is_integral_v<T>)
            return static_cast<T>(RoundToInt(v));
        else
            return static_cast<T>(v);
    }

private:
    T minimum;
    T maximum;
};

template <class T>
class ValueAdaptor {
public:
    virtual ~ValueAdaptor() = default;

    [[nodiscard]] virtual float ToNormalized(T value) const = 0;
    [[nodiscard]] virtual T FromNormalized(float normalised) const = 0;

    // The adaptor's own stored data beside the value; none of the effect adaptors has any.
    virtual bool ReadChunkHook(GP::ChunkBlockRead& /*block*/) { return true; }
    virtual void SaveXmlHook(GP::XmlNode& /*parameter*/) {}
    virtual void LoadXmlHook(const GP::XmlNode& /*parameter*/) {}
    virtual void WriteChunkHook(GP::ChunkBlockWrite& /*block*/) {}

    // Writer's thread: keeps the value; with apply, the unit delivers it to the DSP object (now or before the next
    // block). The power adaptor switches the unit instead.
    virtual void Set(ComponentAudioBase& unit, ParameterBase& parameter, T value, bool apply);
    // The value. `data` is the DSP object when the caller's thread may touch it, else null; modulated is true while
    // the parameter carries a modulation offset.
    [[nodiscard]] virtual T Get(DSP::EffectBase* data, bool modulated) const {
        (void)data;
        (void)modulated;
        return copy.load(std::memory_order_relaxed);
    }

    // On the thread that may touch the DSP object: hands the copy to it.
    virtual void Push(DSP::EffectBase& /*data*/) {}
    // Read-only adaptors: takes the DSP object's value for readers on other threads.
    virtual void Pull(DSP::EffectBase& /*data*/) {}
    [[nodiscard]] virtual bool ReadsData() const { return false; }

    // The copy a new parameter starts from, before any DSP object is written.
    void Seed(T value) { copy.store(value, std::memory_order_relaxed); }

protected:
    std::atomic<T> copy{};
};

// A value adaptor over a converter and a setter and/or getter reached through a callable: the shape every
// table-built and hand-written effect adaptor shares.
template <class T, class Target>
class EffectValueChangeAdaptor : public ValueAdaptor<T> {
public:
    using Setter = void (*)(Target&, T);
    EffectValueChangeAdaptor(const ValueConverter<T>& c, Setter s)
        : converter(c)
        , setter(s) {}
    float ToNormalized(T v) const override { return converter.ToNormalized(v); }
    T FromNormalized(float n) const override { return converter.FromNormalized(n); }
    void Push(DSP::EffectBase& data) override {
        setter(static_cast<Target&>(data), this->copy.load(std::memory_order_relaxed));
    }

private:
    const ValueConverter<T>& converter;
    Setter setter;
};

// Reads a display value (a lamp, a meter) from the DSP object; writing does nothing.
template <class T, class Target>
class EffectGetValueAdaptor : public ValueAdaptor<T> {
public:
    using Getter = T (*)(const Target&);
    EffectGetValueAdaptor(const ValueConverter<T>& c, Getter g)
        : converter(c)
        , getter(g) {}
    float ToNormalized(T v) const override { return converter.ToNormalized(v); }
    T FromNormalized(float n) const override { return converter.FromNormalized(n); }
    void Set(ComponentAudioBase&, ParameterBase&, T, bool) override {}
    T Get(DSP::EffectBase* data, bool) const override {
        if (data != nullptr) return getter(static_cast<const Target&>(*data));
        return published.load(std::memory_order_relaxed);
    }
    void Pull(DSP::EffectBase& data) override {
        published.store(getter(static_cast<const Target&>(data)), std::memory_order_relaxed);
    }
    bool ReadsData() const override { return true; }

private:
    const ValueConverter<T>& converter;
    Getter getter;
    std::atomic<T> published{};
};

// Converts between a value's current meaning and the meaning it had in older stored states.
template <class T>
class StreamValueConverter {
public:
    virtual ~StreamValueConverter() = default;
    [[nodiscard]] virtual T ToStoredForm(T value) const { return value; }
    [[nodiscard]] virtual T FromStoredForm(T value) const { return value; }
    virtual void LoadXmlHook(const GP::XmlNode& /*parameter*/) {}
    virtual bool ReadChunkHook(GP::ChunkBlockRead& /*block*/) { return true; }
    virtual void SaveXmlHook(GP::XmlNode& /*parameter*/) {}
    virtual void WriteChunkHook(GP::ChunkBlockWrite& /*block*/) {}
};

} // namespace MV::TAV::COMP
