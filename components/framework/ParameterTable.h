#pragma once
// A component type's parameters, described once: one row per parameter names it, says what kind it is, which DSP
// setter or getter it feeds, how its value reads as text and which flags differ from the usual ones. The audio unit
// creates its parameters and their adaptors from the rows, and stored state, automation, value texts, the views and
// the tests all read the same rows.
//
//   inline constexpr ParameterRow<DSP::Demon> kDemonParameters[] = {
//       knob(u"Volume", u"V", &DSP::Demon::setParamVolume),
//       toggle(u"Scoop", u"S", &DSP::Demon::setParamScoop),
//       lamp(u"Lamp", u"L", &DSP::Demon::displayDriveLamp, TenScaleText).TwoState(),
//   };

#include "components/framework/ComponentAudioBase.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace MV::TAV::COMP {

enum class RowKind : int { Knob, Toggle, Selector, Lamp };

template <class D>
struct ParameterRow {
    RowKind kind = RowKind::Knob;
    std::u16string_view longName;
    std::u16string_view shortId;
    void (D::*setFloat)(float) = nullptr;
    void (D::*setBool)(bool) = nullptr;
    void (D::*setInt)(int) = nullptr;
    float (D::*getFloat)() const = nullptr;
    int (D::*getInt)() const = nullptr;
    TextFunction text = nullptr;
    std::uint32_t setFlags = 0;
    std::uint32_t clearFlags = 0;
    float defaultValue = 0.5f; // knobs, in their range's units; switches and selectors use it rounded
    int minimum = 0;           // selectors, and lamps that read a value in units of their own
    int maximum = 1;
    float low = 0.0f; // a knob's value at the ends of its travel
    float high = 1.0f;
    bool stepped = false; // the knob's value is a whole number of its range's units
    int stepCount = 0;    // steps described to the host; 0 continuous

    constexpr ParameterRow() = default;
    // A row made from a setter that the DSP class inherits (a shared amplifier frame's supply knobs) joins the
    // table of the class itself.
    template <class B>
    requires(std::is_base_of_v<B, D> && !std::is_same_v<B, D>) constexpr ParameterRow(const ParameterRow<B>& o)
        : kind(o.kind)
        , longName(o.longName)
        , shortId(o.shortId)
        , setFloat(o.setFloat)
        , setBool(o.setBool)
        , setInt(o.setInt)
        , getFloat(o.getFloat)
        , getInt(o.getInt)
        , text(o.text)
        , setFlags(o.setFlags)
        , clearFlags(o.clearFlags)
        , defaultValue(o.defaultValue)
        , minimum(o.minimum)
        , maximum(o.maximum)
        , low(o.low)
        , high(o.high)
        , stepped(o.stepped)
        , stepCount(o.stepCount) {}

    [[nodiscard]] constexpr ParameterRow TwoState() const {
        ParameterRow r = *this;
        r.setFlags |= ParameterFlag::kTwoState;
        return r;
    }
    [[nodiscard]] constexpr ParameterRow Default(float v) const {
        ParameterRow r = *this;
        r.defaultValue = v;
        return r;
    }
    [[nodiscard]] constexpr ParameterRow Flags(std::uint32_t set, std::uint32_t clear) const {
        ParameterRow r = *this;
        r.setFlags |= set;
        r.clearFlags |= clear;
        return r;
    }
    // The knob's value runs over low..high instead of 0..1; defaults are given in those units.
    [[nodiscard]] constexpr ParameterRow Range(float lo, float hi) const {
        ParameterRow r = *this;
        r.low = lo;
        r.high = hi;
        return r;
    }
    // The knob holds whole units of its range only, so that what is stored is what is set.
    [[nodiscard]] constexpr ParameterRow Stepped() const {
        ParameterRow r = *this;
        r.stepped = true;
        return r;
    }
    [[nodiscard]] constexpr ParameterRow Steps(int n) const {
        ParameterRow r = *this;
        r.stepCount = n;
        return r;
    }
    // A knob whose value the effect may move by itself (a rate snapped to a note value): reads come from the
    // getter, except while the knob is modulated or a write has not reached the effect yet.
    [[nodiscard]] constexpr ParameterRow ReadBack(float (D::*getter)() const) const {
        ParameterRow r = *this;
        r.getFloat = getter;
        return r;
    }
    // The same for a selector whose position the effect may set by itself (a deck's tempo, reset by a new file).
    [[nodiscard]] constexpr ParameterRow ReadBack(int (D::*getter)() const) const {
        ParameterRow r = *this;
        r.getInt = getter;
        return r;
    }
    // A lamp that reads low..high rather than 0..1.
    [[nodiscard]] constexpr ParameterRow Span(int lo, int hi) const {
        ParameterRow r = *this;
        r.minimum = lo;
        r.maximum = hi;
        return r;
    }
    [[nodiscard]] constexpr bool IsStored() const { return kind != RowKind::Lamp; }
    [[nodiscard]] constexpr bool ReadsBack() const {
        return (kind == RowKind::Knob && getFloat != nullptr) || (kind == RowKind::Selector && getInt != nullptr);
    }
    [[nodiscard]] constexpr bool IsRanged() const { return low != 0.0f || high != 1.0f || stepped; }
};

// A float knob 0..1.
template <class D>
constexpr ParameterRow<D> knob(std::u16string_view longName, std::u16string_view shortId, void (D::*setter)(float),
                               TextFunction text = TenScaleText) {
    ParameterRow<D> r;
    r.kind = RowKind::Knob;
    r.longName = longName;
    r.shortId = shortId;
    r.setFloat = setter;
    r.text = text;
    return r;
}

// A switch.
template <class D>
constexpr ParameterRow<D> toggle(std::u16string_view longName, std::u16string_view shortId, void (D::*setter)(bool),
                                 TextFunction text = OnOffText) {
    ParameterRow<D> r;
    r.kind = RowKind::Toggle;
    r.longName = longName;
    r.shortId = shortId;
    r.setBool = setter;
    r.text = text;
    r.defaultValue = 0.0f;
    return r;
}

// A switch that only keeps its value (the unit reads it, or no effect takes it yet).
template <class D>
constexpr ParameterRow<D> toggle(std::u16string_view longName, std::u16string_view shortId, std::nullptr_t,
                                 TextFunction text = OnOffText) {
    return toggle(longName, shortId, static_cast<void (D::*)(bool)>(nullptr), text);
}

// A switch whose effect takes it as 0 or 1.
template <class D>
constexpr ParameterRow<D> toggle(std::u16string_view longName, std::u16string_view shortId, void (D::*setter)(int),
                                 TextFunction text = OnOffText) {
    ParameterRow<D> r;
    r.kind = RowKind::Toggle;
    r.longName = longName;
    r.shortId = shortId;
    r.setInt = setter;
    r.text = text;
    r.defaultValue = 0.0f;
    return r;
}

// An integer position minimum..maximum.
template <class D>
constexpr ParameterRow<D> selector(std::u16string_view longName, std::u16string_view shortId, void (D::*setter)(int),
                                   int minimum, int maximum, TextFunction text = nullptr) {
    ParameterRow<D> r;
    r.kind = RowKind::Selector;
    r.longName = longName;
    r.shortId = shortId;
    r.setInt = setter;
    r.text = text;
    r.minimum = minimum;
    r.maximum = maximum;
    r.defaultValue = static_cast<float>(minimum);
    return r;
}

// A display value read from the DSP object: never stored, never offered to the host.
template <class D>
constexpr ParameterRow<D> lamp(std::u16string_view longName, std::u16string_view shortId, float (D::*getter)() const,
                               TextFunction text = OnOffText) {
    ParameterRow<D> r;
    r.kind = RowKind::Lamp;
    r.longName = longName;
    r.shortId = shortId;
    r.getFloat = getter;
    r.text = text;
    r.clearFlags = ParameterFlag::kStored | ParameterFlag::kAutomatable;
    return r;
}

// How a row's setter reaches the effect object: a plain unit calls it on its one object, a stereo unit on both of
// its wrapper's objects, and a getter reads the left object (the mean of both while stereo runs).
template <class D>
struct MonoTarget {
    using Object = D;
    template <class V>
    static void Call(Object& o, void (D::*setter)(V), V v) {
        (o.*setter)(v);
    }
    static float Read(const Object& o, float (D::*getter)() const) { return (o.*getter)(); }
    static int Read(const Object& o, int (D::*getter)() const) { return (o.*getter)(); }
};

template <class D>
struct StereoTarget {
    using Object = DSP::EffectBaseStereo<D>;
    template <class V>
    static void Call(Object& o, void (D::*setter)(V), V v) {
        (o.First().*setter)(v);
        (o.Second().*setter)(v);
    }
    static float Read(const Object& o, float (D::*getter)() const) {
        const float left = (o.First().*getter)();
        return o.IsStereo() ? 0.5f * (left + (o.Second().*getter)()) : left;
    }
    // Both objects take every write: the left one's position stands for both.
    static int Read(const Object& o, int (D::*getter)() const) { return (o.First().*getter)(); }
};

// The adaptor behind one row: the converter of its kind, the row's setter or getter.
template <class T, class Target, class D>
class RowAdaptor final : public ValueAdaptor<T> {
public:
    using Object = typename Target::Object;

    void Bind(const ParameterRow<D>& r) {
        row = &r;
        minimum = r.minimum;
        maximum = r.maximum;
    }

    float ToNormalized(T v) const override {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return LinearValueConverter<std::int32_t>(minimum, maximum).ToNormalized(v);
        else if constexpr (std::is_same_v<T, bool>)
            return v ? 1.0f : 0.0f;
        else if (row->IsRanged())
            return LinearValueConverter<float>(row->low, row->high).ToNormalized(v);
        else if (row->kind == RowKind::Lamp)
            return LinearValueConverter<float>(static_cast<float>(minimum), static_cast<float>(maximum))
                .ToNormalized(v);
        else
            return v;
    }
    T FromNormalized(float n) const override {
        if constexpr (std::is_same_v<T, std::int32_t>)
            return LinearValueConverter<std::int32_t>(minimum, maximum).FromNormalized(n);
        else if constexpr (std::is_same_v<T, bool>)
            return RoundToInt(n) != 0;
        else if (row->IsRanged()) {
            const float v = LinearValueConverter<float>(row->low, row->high).FromNormalized(n);
            return row->stepped ? static_cast<float>(RoundToInt(v)) : v;
        } else if (row->kind == RowKind::Lamp)
            return LinearValueConverter<float>(static_cast<float>(minimum), static_cast<float>(maximum))
                .FromNormalized(n);
        else
            return n;
    }

    void Set(ComponentAudioBase& unit, ParameterBase& parameter, T value, bool apply) override {
        if (row->kind == RowKind::Lamp) return;
        written.fetch_add(1, std::memory_order_acq_rel);
        // A press is a change to on; writing on again while held (a reapplied value) is none.
        if constexpr (std::is_same_v<T, bool>)
            if (IsMomentary() && held.exchange(value, std::memory_order_relaxed) != value && value)
                presses.fetch_add(1, std::memory_order_relaxed);
        ValueAdaptor<T>::Set(unit, parameter, value, apply);
    }
    T Get(DSP::EffectBase* data, bool modulated) const override {
        if constexpr (std::is_same_v<T, float>) {
            if (row->kind == RowKind::Lamp) {
                if (data != nullptr) return Target::Read(static_cast<const Object&>(*data), row->getFloat);
                return published.load(std::memory_order_relaxed);
            }
        }
        if constexpr (!std::is_same_v<T, bool>) {
            // A read-back knob or selector: the effect's value once it has taken the last write; the written one
            // before, so that an effect which has not been given the value yet cannot replace it with its own.
            if (row->ReadsBack() && !modulated) {
                const std::uint32_t last = written.load(std::memory_order_acquire);
                if (data != nullptr) {
                    if (pushedWrite.load(std::memory_order_relaxed) == last)
                        return Moved(ReadEffect(static_cast<const Object&>(*data)));
                } else if (publishedWrite.load(std::memory_order_acquire) == last) {
                    return Moved(published.load(std::memory_order_relaxed));
                }
            }
        }
        return ValueAdaptor<T>::Get(data, modulated);
    }
    void Push(DSP::EffectBase& data) override {
        pushedWrite.store(written.load(std::memory_order_acquire), std::memory_order_relaxed);
        const T v = this->copy.load(std::memory_order_relaxed);
        auto& object = static_cast<Object&>(data);
        if constexpr (std::is_same_v<T, float>) {
            if (row->setFloat) Target::Call(object, row->setFloat, v);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (row->setBool && IsMomentary()) {
                // Every press reaches the effect, also one released again before the audio thread came round.
                for (std::uint32_t n = presses.exchange(0, std::memory_order_relaxed); n > 0; --n)
                    Target::Call(object, row->setBool, true);
                if (!v) Target::Call(object, row->setBool, false);
            } else if (row->setBool)
                Target::Call(object, row->setBool, v);
            else if (row->setInt)
                Target::Call(object, row->setInt, v ? 1 : 0);
        } else {
            if (row->setInt) Target::Call(object, row->setInt, static_cast<int>(v));
        }
    }
    void Pull(DSP::EffectBase& data) override {
        if constexpr (!std::is_same_v<T, bool>) {
            if (row->kind == RowKind::Lamp || row->ReadsBack()) {
                published.store(ReadEffect(static_cast<const Object&>(data)), std::memory_order_relaxed);
                publishedWrite.store(pushedWrite.load(std::memory_order_relaxed), std::memory_order_release);
            }
        }
    }
    bool ReadsData() const override {
        return !std::is_same_v<T, bool> && (row->kind == RowKind::Lamp || row->ReadsBack());
    }

private:
    [[nodiscard]] bool IsMomentary() const { return (row->setFlags & ParameterFlag::kMomentary) != 0; }

    static constexpr std::uint32_t kNothingPublished = ~std::uint32_t{0};
    // Far below a knob's resolution, far above the rounding of an effect's way from the value to its rate and back.
    static constexpr float kReadBackTolerance = 1e-5f;

    // The effect's value where it moved the knob; the written one where it only rounded it, so that reading and
    // writing back a value never drifts.
    [[nodiscard]] T Moved(float fromEffect) const {
        const T w = this->copy.load(std::memory_order_relaxed);
        if (std::fabs(fromEffect - static_cast<float>(w)) <= kReadBackTolerance) return w;
        if constexpr (std::is_same_v<T, float>)
            return fromEffect;
        else
            return static_cast<T>(std::lround(fromEffect));
    }
    // What the effect holds: a selector's whole number, a knob's or a lamp's value.
    [[nodiscard]] float ReadEffect(const Object& o) const {
        if (row->getInt != nullptr) return static_cast<float>(Target::Read(o, row->getInt));
        return Target::Read(o, row->getFloat);
    }

    const ParameterRow<D>* row = nullptr;
    int minimum = 0;
    int maximum = 1;
    std::atomic<float> published{0.0f};
    // Writes counted by the writer, the count the effect last took, and the count its published value follows.
    std::atomic<std::uint32_t> written{0};
    std::atomic<std::uint32_t> pushedWrite{kNothingPublished};
    std::atomic<std::uint32_t> publishedWrite{kNothingPublished};
    std::atomic<std::uint32_t> presses{0}; // momentary switches: presses not yet handed to the effect
    std::atomic<bool> held{false};
};

// The adaptors of a whole table, one per row, members of the unit; CreateAll adds the parameters in row order.
template <class Target, class D, std::size_t N>
class ParameterTableAdaptors {
public:
    explicit ParameterTableAdaptors(const ParameterRow<D> (&rows)[N])
        : table(rows) {
        for (std::size_t i = 0; i < N; ++i) {
            floats[i].Bind(rows[i]);
            bools[i].Bind(rows[i]);
            ints[i].Bind(rows[i]);
        }
    }

    void CreateAll(ComponentAudioBase& unit) {
        for (std::size_t i = 0; i < N; ++i) {
            const ParameterRow<D>& r = table[i];
            ParameterBase* p = nullptr;
            const std::u16string longName(r.longName);
            const std::u16string shortId(r.shortId);
            switch (r.kind) {
            case RowKind::Knob:
            case RowKind::Lamp: {
                auto* f = unit.AddFloatParameter(&floats[i], longName, shortId, r.text, true, false);
                f->SeedDefault(r.kind == RowKind::Lamp ? 0.0f : r.defaultValue);
                p = f;
                break;
            }
            case RowKind::Toggle: {
                auto* b = unit.AddBoolParameter(&bools[i], longName, shortId, r.text, true, false);
                b->SeedDefault(RoundToInt(r.defaultValue) != 0);
                p = b;
                break;
            }
            case RowKind::Selector: {
                auto* n = unit.AddIntParameter(&ints[i], longName, shortId, r.text, true, false);
                n->SeedDefault(RoundToInt(r.defaultValue));
                p = n;
                break;
            }
            }
            p->SetFlags(r.setFlags);
            p->ClearFlags(r.clearFlags);
            if (r.stepCount != 0) p->SetStepCount(r.stepCount);
        }
    }

    // Each parameter's default from its row (the unit's SetDefaults).
    void SetDefaults(ComponentAudioBase& unit) const {
        for (std::size_t i = 0; i < N; ++i) {
            const ParameterRow<D>& r = table[i];
            if (r.kind == RowKind::Lamp) continue;
            ParameterBase* p = unit.FindParameterById(r.shortId);
            if (p == nullptr) continue;
            // In the parameter's own type, as the row seeded it.
            if (r.kind == RowKind::Selector)
                p->SetDefaultInt(RoundToInt(r.defaultValue));
            else if (r.kind == RowKind::Toggle)
                p->SetDefaultBool(RoundToInt(r.defaultValue) != 0);
            else
                p->SetDefaultFloat(r.defaultValue);
        }
    }

private:
    const ParameterRow<D> (&table)[N];
    RowAdaptor<float, Target, D> floats[N];
    RowAdaptor<bool, Target, D> bools[N];
    RowAdaptor<std::int32_t, Target, D> ints[N];
};

} // namespace MV::TAV::COMP
