#pragma once
// The parts every valve amplifier model is built from: four valve stages looked up side by side, the four-times
// resampler that runs the stage chain on sub-samples, the output bank that carries the cabinet's electrical
// response, the reservoir of the power supply with its mains ripple and sag, and the power-section knobs.

#include "dsp/amps/CabinetResponse.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/Float4.h"
#include "dsp/base/ParamRamp.h"
#include "dsp/curves/TableBase.h"
#include "gp/memory/SIMDImplClient.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace MV::DSP {

// The lowest supply voltage a stage divides by: an amplifier starved to nothing stays finite.
inline constexpr float kSupplyFloor = 0.01f;

// Up to four valve stages, each on its own working table, evaluated at once. Positions are in curve points relative
// to each table's operating point; beyond either end the end segment's line continues. The four tables are copied
// side by side into one block so that one gather fetches all four entries. Lane k's table lies k tables on from
// `tables`, a fixed distance that the loads' addresses carry, so that an index needs no add before its load.
struct ValveLanes {
    static constexpr int kEntries = 256;
    const WaveShapingTables::TableEntry* tables = nullptr; // four tables of kEntries, lane by lane
    Float4 inputScale, operatingFraction, feedbackScale, lower, upper;

    Float4 Lookup(Float4 position) const { return LookupFromStart(position - lower); }
    // The same with the position counted from each table's first point (position - lower): a stage chain that folds
    // `lower` into its own offsets saves a subtraction on its critical path.
    Float4 LookupFromStart(Float4 point) const {
        const Int4 index = Truncate(Clamp(point, Float4(0.0f), upper - lower));
        Float4 value, slope;
        GatherStridedPairs<kEntries>(&tables->value, index, value, slope);
        return value + (point - ToFloat(index)) * slope;
    }
    // LookupFromStart of `held`, a copy of `point` that the caller has limited further (a stage that holds its table's
    // ends), where the entry read for `held` is the one the lookup clamp picks for `point`: that is so when each lane
    // of `held` is `point` or lies at or beyond the same end of the table as `point`. The index then follows `point`
    // alone, so that the caller's own limit is formed beside the loads rather than ahead of them.
    Float4 LookupHeldFromStart(Float4 point, Float4 held) const {
        const Int4 index = Truncate(Clamp(point, Float4(0.0f), upper - lower));
        Float4 value, slope;
        GatherStridedPairs<kEntries>(&tables->value, index, value, slope);
        return value + (held - ToFloat(index)) * slope;
    }
    // LookupFromStart of lane `Lane` alone, for a stage that must not wait for the positions of the other lanes: the
    // same samples as that lane of the four-lane lookup, clamped as it clamps (a NaN position to the first point).
    template <int Lane>
    float LookupLaneFromStart(float point) const {
        const float top = upper.Get<Lane>() - lower.Get<Lane>();
        const int index = static_cast<int>(Clamp(Float4(point), Float4(0.0f), Float4(top)).First());
        const WaveShapingTables::TableEntry& e = tables[Lane * kEntries + index];
        return e.value + (point - static_cast<float>(index)) * e.slope;
    }
    // LookupLaneFromStart with the clamped index taken as an offset into lane `Lane`'s own table: it is never
    // negative, so it reaches the load's address as it is, with no add and no sign extension on the way.
    template <int Lane>
    float LookupLaneFromStartOffset(float point) const {
        const float top = upper.Get<Lane>() - lower.Get<Lane>();
        const Int4 index = Truncate(Clamp(Float4(point), Float4(0.0f), Float4(top)));
        const WaveShapingTables::TableEntry& e = (tables + Lane * kEntries)[static_cast<unsigned>(FirstLane(index))];
        return e.value + (point - ToFloat(index).First()) * e.slope;
    }
    // LookupFromStart of lanes 0 and 1 for a position whose lanes 2 and 3 repeat them (a push-pull pair on the tables
    // of lanes 0 and 1): half the loads, and lanes 2 and 3 of the result repeat lanes 0 and 1. Here the table's
    // distance is added to the index rather than carried by the address: the push-pull loops run faster so.
    Float4 LookupPairFromStart(Float4 point) const {
        const Int4 index = Truncate(Clamp(point, Float4(0.0f), upper - lower));
        Float4 value, slope;
        GatherTwoPairs(&tables->value, index + Int4(0, kEntries, 0, 0), value, slope);
        return value + (point - ToFloat(index)) * slope;
    }
    // LookupFromStart of lanes `Lane` and `Lane` + 1 with their positions given in lanes 0 and 1 (and repeated in 2
    // and 3, which the result repeats too): a pair of stages whose positions are formed in the lower half reaches its
    // loads with no move from the upper one, and the tables' distances are part of the addresses.
    template <int Lane>
    Float4 LookupPairOfLanesFromStart(Float4 point) const {
        static_assert(Lane == 0 || Lane == 2, "a lane pair is the lower or the upper half");
        const Float4 top = (upper - lower).Shuffle<Lane, Lane + 1, Lane, Lane + 1>();
        const Int4 index = Truncate(Clamp(point, Float4(0.0f), top));
        Float4 value, slope;
        GatherStridedTwoPairs<kEntries, 0>(&tables[Lane * kEntries].value, index, value, slope);
        return value + (point - ToFloat(index)) * slope;
    }
    // LookupFromStart of lanes 2 and 3 alone, for a stage whose lanes 0 and 1 are not read (a splitter's halves or a
    // power pair on the tables of lanes 2 and 3): half the loads. Lanes 0 and 1 of the result mix lanes 2 and 3's
    // entries with lanes 0 and 1's positions and mean nothing; they stay finite while every position is.
    Float4 LookupUpperPairFromStart(Float4 point) const {
        const Int4 index = Truncate(Clamp(point, Float4(0.0f), upper - lower));
        Float4 value, slope;
        GatherStridedTwoPairs<kEntries, 2>(&tables->value, index, value, slope);
        return value + (point - ToFloat(index)) * slope;
    }
};

// The storage behind a ValveLanes: owned by the model, filled in its Init.
class ValveLaneTables {
public:
    ValveLaneTables();
    // `gain` multiplies the table's input scale (a stage's fixed input gain).
    void Bind(int lane, const WaveShapingTables::TableBase& t, float gain = 1.0f);
    void BindAll(const WaveShapingTables::TableBase& t, float gain = 1.0f) {
        for (int lane = 0; lane < 4; ++lane)
            Bind(lane, t, gain);
    }
    const ValveLanes& Lanes() const { return lanes; }
    ValveLanes& Lanes() { return lanes; }

private:
    std::unique_ptr<WaveShapingTables::TableEntry[]> storage;
    ValveLanes lanes;
};

// The scalar form of one stage.
struct ValveStage {
    const WaveShapingTables::TableEntry* table = nullptr;
    float inputScale = 0.0f, operatingFraction = 0.0f, feedbackScale = 0.0f, lower = 0.0f, upper = 0.0f;

    void Bind(const WaveShapingTables::TableBase& t, float gain = 1.0f);
    float Lookup(float position) const {
        // In this operand order a NaN position is limited to `lower`, as in the four-lane lookup: the index stays
        // inside the table whatever an upstream fault hands on.
        const float limited = std::min(std::max(lower, position), upper);
        const int i = static_cast<int>(limited - lower);
        return table[i].value + (position - lower - static_cast<float>(i)) * table[i].slope;
    }
};

// Catmull-Rom interpolation of each input sample into four sub-samples (reaching the previous input at the last
// one: one to two samples of latency) and the 16-tap decimation back, unity gain at DC in both directions.
class Oversampler4x {
public:
    Oversampler4x();
    void Reset();

    // Takes the newest input and returns the four sub-samples, lane k being sub-sample k.
    Float4 Upsample(float x) {
        history = ShiftIn(history, x);
        return up[0] * history.Broadcast<0>() + up[1] * history.Broadcast<1>() + up[2] * history.Broadcast<2>() +
               up[3] * history.Broadcast<3>();
    }
    // Takes the four shaped sub-samples of this input (lane k sub-sample k) and returns the decimated sample.
    float Decimate(Float4 y) {
        const float a = HorizontalSum(down[0] * y + down[1] * group[0] + down[2] * group[1] + down[3] * group[2]);
        group[2] = group[1];
        group[1] = group[0];
        group[0] = y;
        return a;
    }

    static float InterpolationWeight(int subSample, int tap);
    static float DecimationWeight(int lag);

private:
    Float4 up[4];   // up[t] lane k: the weight of history tap t for sub-sample k
    Float4 down[4]; // down[g] lane k: the weight of sub-sample k of the group g inputs ago
    Float4 history; // inputs, newest first
    Float4 group[3];
};

// Transposed direct-form-II sections in one vector, all fed the power stage's output; the sum of their outputs is the
// model's output. Without a cabinet it is a plain gain in one section. (A cabinet record fills three sections; the
// second vector of four that the record layout allows for is never set by any model, so it is not kept.)
struct OutputBank {
    Float4 b0, b1, b2, a1, a2, s1, s2;
    float b0Sum = 0.0f; // the sum of b0's lanes, set with the coefficients

    // The sum of the outputs is x times the sum of b0 plus the sum of the states, which are known before x is: the
    // model's feedback loop waits for one multiply-add rather than for the lanes to be added up.
    float Process(float x) {
        if (plainAtRest) return b0Sum * x + 0.0f;
        const float held = HorizontalSum(s1);
        const Float4 v(x);
        const Float4 y = b0 * v + s1;
        s1 = b1 * v - a1 * y + s2;
        s2 = b2 * v - a2 * y;
        return b0Sum * x + held;
    }
    // The output less its feed-forward part: what the bank gives before the input is known.
    float Held() const { return HorizontalSum(s1); }
    // Process of the value in every lane of `x`, with the output in every lane: for a loop that goes on in vectors.
    Float4 ProcessSpread(Float4 x) {
        if (plainAtRest) return Float4(b0Sum) * x + Float4(0.0f);
        const float held = HorizontalSum(s1);
        const Float4 y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return Float4(b0Sum) * x + Float4(held);
    }
    void ResetState() {
        s1 = s2 = Float4(0.0f);
        plainAtRest = plain;
    }

    // The cabinet's coefficients sit in the first-order section alone: the second-order sections were given no gain,
    // so their states only ever hold zeros, and FirstOrderBank runs the same bank.
    bool FirstOrderOnly() const { return firstOrderOnly; }
    // The plain gain with its states at rest: Process gives b0Sum x + 0 and leaves every state at +0, so that
    // PlainBank runs the same bank.
    bool PlainAtRest() const { return plainAtRest; }

    // The model's gain factors for the sections of a cabinet record.
    struct Factors {
        float first = 1.0f, second = 1.0f, firstOrder = 1.0f;
    };
    // `rate` is the rate at which the bank runs; a null record or kNoCabinet loads the plain gain `level`. The
    // record's output multiplier scales the feed-forward coefficients unless the model applies it after the bank.
    void Apply(int type, const CabinetResponseRecord* record, float rate, float level, Factors factors,
               bool withMultiplier = true);

private:
    bool plain = false; // the coefficients are the plain gain
    // The plain gain with its states at rest: every section but the gain's passes zeros and the sum of the states
    // stays +0, so the output is b0Sum x + 0 and the states need no update.
    bool plainAtRest = false;
    bool firstOrderOnly = false;
};

// An OutputBank whose cabinet lies in its first-order section alone (FirstOrderOnly), as one scalar section: the same
// output, since the other lanes only add zeros to it, in a build that does not fuse multiply-adds (where one does, the
// two may fuse differently). A model loads it from the bank for a block and stores it back.
struct FirstOrderBank {
    float b0Sum, b1, a1, s1;

    static FirstOrderBank From(const OutputBank& bank) {
        return {bank.b0Sum, bank.b1.Get<2>(), bank.a1.Get<2>(), bank.s1.Get<2>()};
    }
    void StoreTo(OutputBank& bank) const { bank.s1.Set(2, s1); }
    float Held() const { return s1; }

    float Process(float x) {
        const float y = b0Sum * x + s1;
        s1 = b1 * x - a1 * y;
        return y;
    }
    // Process of the value in every lane of `x`, with the output in every lane.
    Float4 ProcessSpread(Float4 x) {
        const Float4 y = Float4(b0Sum) * x + Float4(s1);
        s1 = b1 * x.First() - a1 * y.First();
        return y;
    }
};

// An OutputBank that is its plain gain with its states at rest (PlainAtRest), as one product: the same output, and
// nothing held, for as long as it stays so. It keeps no state, so nothing is stored back.
struct PlainBank {
    float b0Sum;

    static PlainBank From(const OutputBank& bank) { return {bank.b0Sum}; }
    float Process(float x) const { return b0Sum * x + 0.0f; }
};

// The cabinet a model was last given, kept so that a change of rate maps its roots again.
struct CabinetSetting {
    int type = kNoCabinet;
    CabinetResponseRecord record{};

    void Store(int t, const CabinetResponseRecord* r) {
        type = r != nullptr ? t : kNoCabinet;
        if (r != nullptr && r != &record) record = *r;
    }
    const CabinetResponseRecord* Record() const { return type == kNoCabinet ? nullptr : &record; }
};

// The power supply's reservoir capacitor: charged through the rectifier while the full-wave peak of the mains lies
// above it, drawn down by the power valves' current. The phase runs over [-1, 1) at twice the mains frequency.
struct Reservoir {
    float phase = 0.0f;
    float voltage = 0.0f;

    void Step(float increment, float nominal, float kCharge, float kLoad, float current) {
        Draw(Charge(increment, nominal, kCharge), kLoad, current);
    }
    // Step in two parts. Charge moves the phase on and returns the voltage with this step's charge added and no draw
    // yet: never below the voltage before it, so at or above the floor. Draw then takes `current` from that voltage.
    float Charge(float increment, float nominal, float kCharge) {
        phase += increment;
        if (phase >= 1.0f) phase -= 2.0f;
        const float charge = std::max(nominal * (1.0f - phase * phase) - voltage, 0.0f);
        return voltage + kCharge * charge;
    }
    void Draw(float charged, float kLoad, float current) {
        // The valves stop drawing once the reservoir is empty: it never turns negative.
        voltage = std::max(charged + kLoad * current, kSupplyFloor);
    }
};

// The knobs of the power section that every valve model shares: mains frequency, Variac, bias, sag and response.
// The constants are each model's.
struct PowerSectionConstants {
    float variacCentre, variacSpan, variacFloor;
    float biasBase, biasSlope;         // bias factor = base - slope x knob
    float gridPerVolt, gridOffset;     // grid bias = (factor x V x gridPerVolt - gridOffset) x power input scale
    float chargeDb, loadDb, loadScale; // kCharge = T 1000 dB(R/2 + S - chargeDb), kLoad = -T loadScale dB(R/2 - loadDb)
    float sagSpan = 40.0f;             // S = -sagSpan (knob - 0.5) dB
};

class PowerSection {
public:
    explicit PowerSection(const PowerSectionConstants& c)
        : k(c)
        , variac(c.variacCentre) {}

    void SetRate(float fs4) { period = 1.0f / fs4, Update(); }
    void SetPowerInputScale(float s) { powerInputScale = s, Update(); }
    void SetHz(bool sixty) { mains60 = sixty, Update(); }
    void SetVariac(float x) { variac = std::max((x - 0.5f) * k.variacSpan + k.variacCentre, k.variacFloor), Update(); }
    void SetBias(float x) { biasFactor = k.biasBase - k.biasSlope * x, Update(); }
    void SetSag(float x) { sag = -k.sagSpan * (x - 0.5f), Update(); }
    void SetResponse(float x) { response = 48.0f * x - 24.0f, Update(); }

    float Variac() const { return variac; }
    float Response() const { return response; }
    float StartScale() const { return variac / k.variacCentre; } // the rest voltages are given at the centre
    float GridBias() const { return gridBias; }
    float KCharge() const { return kCharge; }
    float KLoad() const { return kLoad; }
    float RippleIncrement() const { return rippleIncrement; }

private:
    void Update();

    PowerSectionConstants k;
    float period = 0.0f;
    float powerInputScale = 0.0f;
    bool mains60 = false;
    float variac;
    float biasFactor = 1.0f;
    float sag = 0.0f;
    float response = 0.0f;
    float gridBias = 0.0f, kCharge = 0.0f, kLoad = 0.0f, rippleIncrement = 0.0f;
};

// Sets the switch mix's target to 1 (on) or 0 (off) and requests a glide; without smoothing the group jumps there.
template <class Ramp>
void SwitchMix(Ramp& ramp, int mixLane, bool on, bool smooth) {
    ramp.SetTarget(mixLane, on ? 1.0f : 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

// The frame of the valve models that run one ramp group over the shared power section: the switch crossfade on the
// group's mix lane, the power-section knobs, the internal rate, and the cabinet record kept so that a change of rate
// maps it again. A model supplies how its output bank takes a cabinet, and may refine what the power-section knobs
// move besides the power section. `Generation` is the SIMD generation the model is written for.
template <class Ramp, int Generation = 1>
class ValveAmpFrame : public GP::SIMD::SIMDImplClient<Generation, EffectBase> {
public:
    void setParamHz(bool sixty) {
        powerSection.SetHz(sixty);
        RestIfOff();
    }
    void setParamVariac(float x) {
        const float before = powerSection.Variac();
        powerSection.SetVariac(x);
        // Switched off, the supply jumps to its rest at the new voltage, as the other settings jump to their targets.
        if (this->IsOff() && powerSection.Variac() != before) RestAtVariac(powerSection.Variac() / before);
    }
    void setParamBias(float x) {
        powerSection.SetBias(x);
        RestIfOff();
    }
    void setParamSag(float x) {
        powerSection.SetSag(x);
        RestIfOff();
    }
    void setParamResponse(float x) {
        powerSection.SetResponse(x);
        UpdateResponse();
        RestIfOff();
    }

    // `type` is the cabinet number; kNoCabinet or a null record restore the plain output gain.
    void ApplySettings(int type, const CabinetResponseRecord* record) {
        cabinet.Store(type, record);
        MapCabinet();
    }

    void ProcessControl() { this->FinishSwitchOffAfterRamp(ramp); }

protected:
    ValveAmpFrame(const PowerSectionConstants& constants, int mixLane)
        : powerSection(constants)
        , mix(mixLane) {
        ramp.Reset();
    }

    // The rate-dependent part that every model shares; a model's Setup calls it first.
    void SetupFrame(float glideSeconds = 0.02f) {
        fs4 = 4.0f * this->sampleRate;
        period = 1.0f / fs4;
        omega = kTwoPiApprox * period;
        ramp.Configure(this->sampleRate, this->blockSize, glideSeconds, 4);
        powerSection.SetRate(fs4);
        MapCabinet();
    }

    // The power-section knobs at their defaults (centred, 50 Hz), in the order every model's Init sets them.
    void DefaultPowerSection() {
        setParamVariac(0.5f);
        setParamSag(0.5f);
        setParamResponse(0.5f);
        setParamBias(0.5f);
        setParamHz(false);
    }

    void DoSwitchOn(bool smooth) override { SwitchMix(ramp, mix, true, smooth); }
    void DoSwitchOff(bool smooth) override { SwitchMix(ramp, mix, false, smooth); }

    // Loads `cabinet` into the output bank at fs4 with the model's level and factors.
    virtual void MapCabinet() = 0;
    // The Variac moved by `ratio` while switched off.
    virtual void RestAtVariac(float /*ratio*/) {}
    // Mains, bias, sag or response changed while switched off: for models whose rest depends on them.
    virtual void RestAtPowerSettings() {}
    // The response knob's one-pole coefficients besides the supply's.
    virtual void UpdateResponse() {}

    void Request(int lane, float value) { ramp.Request(lane, value, this->IsOff()); }

    float fs4 = 0.0f, period = 0.0f, omega = 0.0f;
    PowerSection powerSection;
    Ramp ramp;
    CabinetSetting cabinet;
    OutputBank bank;
    Oversampler4x resampler;

private:
    void RestIfOff() {
        if (this->IsOff()) RestAtPowerSettings();
    }

    int mix;
};

// The supply of the models with a ladder of filter nodes after the reservoir: node 0 carries the current into the
// filter capacitor through its damping, nodes 1 to 3 are one-pole followers, each a fixed share of the one before;
// the rates come from the response knob. The stages read node 3, node 2 and node 1 (twice), the power valves the
// reservoir, each with its reciprocal. The nodes are stepped in double precision: at a third of a hertz a node's step
// is below a float's resolution at some 300 V for any error under a volt or so, and a float node would stay wherever
// a burst left it instead of returning to its rest.
struct LadderSupply {
    Reservoir reservoir;
    double node[4] = {}; // node-0 current, nodes 1 to 3 (volts)
    double filterCap = 0.0;
    Float4 stage, stageInverse; // (node 3, node 2, node 1, node 1), floored, and 1 / each
    float powerInverse = 0.0f;  // 1 / the reservoir's voltage

    // One sub-sample: the reservoir charges and feeds `current`; every node moves from the values before this step.
    void Step(float ripple, float nominal, float kCharge, float kLoad, float current, const float (&rate)[4],
              float damping, const float (&share)[3]) {
        StepLadder(rate, share);
        StepReservoir(ripple, nominal, kCharge, kLoad, current, rate, damping);
    }
    // Step's two sides, for a loop that runs them apart, the ladder side first: nodes 1 to 3 and the stage supplies,
    // which follow the values before the step alone (the filter capacitor among them, which the reservoir side then
    // moves); and the reservoir, node 0, the filter capacitor and the power reciprocal, which wait for `current`.
    void StepLadder(const float (&rate)[4], const float (&share)[3]) {
        const double n1 = node[1] + rate[1] * (share[0] * filterCap - node[1]);
        const double n2 = node[2] + rate[2] * (share[1] * node[1] - node[2]);
        const double n3 = node[3] + rate[3] * (share[2] * node[2] - node[3]);
        node[1] = n1, node[2] = n2, node[3] = n3;
        stage =
            Max(Float4(static_cast<float>(n3), static_cast<float>(n2), static_cast<float>(n1), static_cast<float>(n1)),
                Float4(kSupplyFloor));
        stageInverse = Reciprocal(stage);
    }
    void StepReservoir(float ripple, float nominal, float kCharge, float kLoad, float current, const float (&rate)[4],
                       float damping) {
        reservoir.Step(ripple, nominal, kCharge, kLoad, current);
        const double vs = reservoir.voltage;
        const double n0 = node[0] + rate[0] * (vs - damping * node[0] - filterCap);
        node[0] = n0;
        filterCap += rate[0] * n0;
        powerInverse = Reciprocal(std::max(reservoir.voltage, kSupplyFloor));
    }

    // The stage supplies and both reciprocals from the nodes and the reservoir as they stand, exactly: for rests.
    void Settle() {
        stage = Float4(static_cast<float>(node[3]), static_cast<float>(node[2]), static_cast<float>(node[1]),
                       static_cast<float>(node[1]));
        stageInverse = Float4(1.0f) / stage;
        powerInverse = 1.0f / std::max(reservoir.voltage, kSupplyFloor);
    }
    // Every voltage times `ratio`: the rest at another Variac voltage.
    void Scale(float ratio) {
        reservoir.voltage *= ratio;
        for (double& n : node)
            n *= ratio;
        filterCap *= ratio;
        Settle();
    }
};

// The long-tail splitter's halves (lanes 2 and 3 of a four-lane stage) coupled into a push-pull pair of power valves
// that also see the filter capacitor's ripple, the output bank on the pair's difference, and the one-pole low-pass
// that feeds the bank's output back. A model fills one per block; Step runs one sub-sample.
struct PushPullPower {
    ValveLanes valves; // the power valves, lanes 0 and 1
    Float4 coupling;   // the splitter couplings' one-pole coefficients, lanes 0 and 1
    Float4 start;      // the valves' operating fraction counted from their tables' first points
    float inputScale, splitterDrive, filterCapDrive, gridBias;
    float feedbackRate, denormalGuard = 0.0f;

    // From the power valves' lanes and the model's coefficients, once per block.
    static PushPullPower For(const ValveLanes& valves, Float4 coupling, float splitterDrive, float filterCapDrive,
                             float gridBias, float feedbackRate, float denormalGuard = 0.0f) {
        return {valves,
                coupling,
                valves.operatingFraction - valves.lower,
                valves.inputScale.First(),
                splitterDrive,
                filterCapDrive,
                gridBias,
                feedbackRate,
                denormalGuard};
    }

    struct Result {
        float out;     // the bank's output
        float current; // the pair's summed current, which draws the reservoir down
    };

    // `stage` is the lane stage's lookup; `gain` and `held` its output low-pass split into the factor of the lookup
    // and the part known before it, `stageOut` that low-pass's new value. `splitter` holds the couplings' states;
    // `supplyInverse` is 1 / Vs and `vs` the reservoir voltage. `feedback` moves to the low-passed new output: the
    // loop through it waits for one multiply-add after the valves, the rest being formed from the bank's held states.
    // `Bank` is an OutputBank or, where it runs the same bank, a FirstOrderBank.
    template <class Bank>
    Result Step(Float4 stage, Float4 gain, Float4 held, Float4 stageOut, Float4& splitter, float filterCap,
                float supplyInverse, float vs, Bank& bank, float& feedback) const {
        const Float4 drive = Float4(splitterDrive * inputScale) * Float4(supplyInverse);
        const Float4 rest =
            (Float4(filterCapDrive * filterCap) * Float4(inputScale) + Float4(gridBias)) * Float4(supplyInverse) +
            start;
        const Float4 k0 = HighHalves(held, held) - splitter;
        const Float4 v = valves.LookupPairFromStart(HighHalves(stage, stage) * (HighHalves(gain, gain) * drive) +
                                                    (k0 * drive + rest));
        splitter += coupling * (HighHalves(stageOut, stageOut) - splitter);
        const Float4 i = v * Float4(vs);
        const float i0 = i.Get<0>(), i1 = i.Get<1>();
        const float fb = feedback;
        const float feedbackRest = fb - feedbackRate * fb + feedbackRate * bank.Held() + denormalGuard;
        feedback = (v.Get<0>() - v.Get<1>()) * (feedbackRate * bank.b0Sum * vs) + feedbackRest;
        return {bank.Process(i0 - i1), i0 + i1};
    }
};

// A second-order section in transposed direct form II whose internal signal bends at a threshold: the grid of the
// next valve starts to conduct and loads the stage before it. Four lanes.
struct GridConductionSection {
    Float4 b0, b1, b2, a1, a2, c1, c2;
    Float4 threshold, linearSlope, conductingSlope, conductingOffset, loadSlope, loadOffset;
    Float4 s1, s2;

    // Returns the signal passed on; `internal` receives the section's unbent signal.
    Float4 Process(Float4 g, Float4& internal) {
        const Float4 x = b0 * g + s1;
        const Float4 conducting = x > threshold;
        // The signal passed on leads a model's loop: chosen with the comparison, so that the wide units blend it.
        const Float4 a = SelectAbove(x, threshold, conductingSlope * x + conductingOffset, linearSlope * x);
        const Float4 b = Select(conducting, loadSlope * x + loadOffset, Float4(0.0f));
        s1 = b1 * g - a1 * a + c1 * b + s2;
        s2 = b2 * g - a2 * a + c2 * b;
        internal = x;
        return a;
    }
    void Reset() { s1 = s2 = Float4(0.0f); }
};

// A polynomial in s, p[0] + p[1] s + ... + p[order] s^order, taken through the bilinear map s = K (1 - 1/z) / (1 + 1/z)
// and multiplied by (1 + 1/z)^order: v[k] is the coefficient of z^-k. Order at most 3.
void BilinearPolynomial(const double* p, int order, double K, double* v);

// One lane of a GridConductionSection from the node equation D(s) A = N(s) g + M(s) I of a valve's grid, where the grid
// current I = (A - threshold) / conduction flows once A passes the threshold. n, d and m are the bilinear coefficients
// of N, D and M (v0, v1, v2). Below the threshold the section is N/D; at it, the output is continuous.
void SetGridLane(GridConductionSection& g, int lane, const double* n, const double* d, const double* m,
                 double conduction, double threshold);

// The switch crossfade from the dry input to the model's output. Settled at either end it passes that signal exactly:
// formed as dry + (wet - dry) x mix, a fully switched-on model would carry the rounding of the dry input, one step of
// the input's resolution, which a quiet setting hears some 90 dB below its own peak.
inline float SwitchCrossfade(float dry, float wet, float mix) {
    return wet * mix + dry * (1.0f - mix);
}

// Runs `subSample(u)` on the four sub-samples of every frame, advancing `ramp` before each, decimates, and crossfades
// from the dry input by the ramp's switch-mix lane. Both outputs get the result.
template <class Ramp, class SubSample>
inline void RunOversampled(const float* const* in, float* const* out, int frames, Oversampler4x& resampler, Ramp& ramp,
                           int mixLane, SubSample&& subSample) {
    // The resampler's history is held in a local copy: the output stores could otherwise alias it, and every frame
    // would reload it.
    Oversampler4x rs = resampler;
    const float* left = in[0];
    const float* right = in[1];
    float* outLeft = out[0];
    float* outRight = out[1];
    for (int n = 0; n < frames; ++n) {
        const float x = 0.5f * (left[n] + right[n]);
        const Float4 u = rs.Upsample(x);
        alignas(16) float ui[4], y[4];
        u.Store(ui);
        for (int k = 0; k < 4; ++k) {
            ramp.Advance();
            y[k] = subSample(ui[k]);
        }
        const float a = rs.Decimate(Float4::Load(y));
        const float mix = ramp.Current(mixLane);
        const float o = SwitchCrossfade(x, a, mix);
        outLeft[n] = o;
        outRight[n] = o;
    }
    resampler = rs;
}

// RunOversampled in three passes over chunks of the block, with the same samples, for a stage chain whose
// sub-samples overlap: each may form part of the next one and finish part of the one before. A chunk's sub-samples
// are all formed first, the stage chain then runs over them in one loop, and the decimation and crossfade follow, so
// that the sub-sample loop carries neither the resampler's weights and histories nor its per-frame work. `head()`
// forms what the block's first sub-sample needs from the states; `subSample(u, Settles, FormsNext)` runs sub-sample
// u, finishing the one before where Settles (every sub-sample but the block's first) and forming the next where
// FormsNext (every one but the block's last), both std::bool_constant; `tail()` finishes the block's last. Nothing is
// formed ahead across a block's end, where the knobs, the ramps and the rate may change.
template <class Ramp, class Head, class SubSample, class Tail>
inline void RunPipelinedInPasses(const float* const* in, float* const* out, int frames, Oversampler4x& resampler,
                                 Ramp& ramp, int mixLane, Head&& head, SubSample&& subSample, Tail&& tail) {
    constexpr int kChunk = 64;
    Oversampler4x rs = resampler;
    const float* left = in[0];
    const float* right = in[1];
    float* outLeft = out[0];
    float* outRight = out[1];
    alignas(16) float sub[4 * kChunk];
    float mix[kChunk];
    if (frames > 0) head();
    for (int first = 0; first < frames; first += kChunk) {
        const int count = std::min(kChunk, frames - first);
        for (int n = 0; n < count; ++n)
            rs.Upsample(0.5f * (left[first + n] + right[first + n])).Store(sub + 4 * n);
        // Each sub-sample is replaced by the stage chain's output for it; the mix is taken after a frame's fourth.
        int j = 0;
        if (first == 0) {
            ramp.Advance();
            sub[0] = subSample(sub[0], std::false_type(), std::true_type());
            j = 1;
        }
        const bool lastChunk = first + count >= frames;
        const int end = lastChunk ? 4 * count - 1 : 4 * count;
        for (; j < end; ++j) {
            ramp.Advance();
            sub[j] = subSample(sub[j], std::true_type(), std::true_type());
            if ((j & 3) == 3) mix[j >> 2] = ramp.Current(mixLane);
        }
        if (lastChunk) {
            ramp.Advance();
            sub[end] = subSample(sub[end], std::true_type(), std::false_type());
            mix[end >> 2] = ramp.Current(mixLane);
        }
        // A frame's output is stored only after both its inputs are read: `out` may be `in`.
        for (int n = 0; n < count; ++n) {
            const float x = 0.5f * (left[first + n] + right[first + n]);
            const float o = SwitchCrossfade(x, rs.Decimate(Float4::Load(sub + 4 * n)), mix[n]);
            outLeft[first + n] = o;
            outRight[first + n] = o;
        }
    }
    if (frames > 0) tail();
    resampler = rs;
}

// RunOversampled in the same three passes for a stage chain whose sub-samples do not overlap. Whether the passes are
// faster than RunOversampled depends on how a model's loop is laid out: some gain, others lose, so a model takes them
// only where it gains. It keeps a loop of its own: run through RunPipelinedInPasses, the models' loops compile to
// other instruction counts (some more, some fewer), which each would have to be timed for.
template <class Ramp, class SubSample>
inline void RunOversampledInPasses(const float* const* in, float* const* out, int frames, Oversampler4x& resampler,
                                   Ramp& ramp, int mixLane, SubSample&& subSample) {
    constexpr int kChunk = 64;
    Oversampler4x rs = resampler;
    const float* left = in[0];
    const float* right = in[1];
    float* outLeft = out[0];
    float* outRight = out[1];
    alignas(16) float sub[4 * kChunk];
    float mix[kChunk];
    for (int first = 0; first < frames; first += kChunk) {
        const int count = std::min(kChunk, frames - first);
        for (int n = 0; n < count; ++n)
            rs.Upsample(0.5f * (left[first + n] + right[first + n])).Store(sub + 4 * n);
        // Each sub-sample is replaced by the stage chain's output for it; the mix is taken after a frame's fourth.
        for (int j = 0; j < 4 * count; ++j) {
            ramp.Advance();
            sub[j] = subSample(sub[j]);
            if ((j & 3) == 3) mix[j >> 2] = ramp.Current(mixLane);
        }
        // A frame's output is stored only after both its inputs are read: `out` may be `in`.
        for (int n = 0; n < count; ++n) {
            const float x = 0.5f * (left[first + n] + right[first + n]);
            const float o = SwitchCrossfade(x, rs.Decimate(Float4::Load(sub + 4 * n)), mix[n]);
            outLeft[first + n] = o;
            outRight[first + n] = o;
        }
    }
    resampler = rs;
}

} // namespace MV::DSP
