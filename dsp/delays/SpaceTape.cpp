#include "dsp/delays/SpaceTape.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace MV::DSP {
namespace {

constexpr float kUnlimited = 1e38f;
constexpr float kSpeedPerHz = 0.06f; // motor speed per Hz of the speed rate: 16.67 Hz is full speed
constexpr float kHeadRate = 0.5f;    // per second: how fast the read distances follow the tape equation
constexpr float kSlowestRecordedSpeed = 0.1f;
constexpr float kDamping[4] = {0.92f, 0.92f, 1.0f, 1.0f};

// A tape entry `back` frames behind the record head as the last erase, or change of speed while stopped, left it:
// silent when written before the erase, recorded at `speed` when written before either.
Float4 AsLeft(Float4 e, int back, const WrittenSpan& audible, const WrittenSpan& fresh, float speed) {
    if (fresh.Holds(back)) return e;
    if (!audible.Holds(back)) return Float4(0.0f, 0.0f, speed, 0.0f);
    return Float4(e[0], e[1], speed, e[3]);
}

} // namespace

SpaceTape::SpaceTape() {
    speed.SetRange(4.1666665f, 16.666666f);
    speed.SetNoteRange(13, 19);
    speed.SetCurve(SyncHelper::kExponential, 2.0f);
    speed.SetNormalised(1.0);
}

bool SpaceTape::DoInit() {
    curve = std::make_unique<WaveShapingTables::RE201>();
    curve->BuildWorkingTable(true, 0.581f, 1.0f, 0.0f, true);
    centreFraction = curve->CentreFraction();
    centre = static_cast<float>(curve->CentreIndex());
    const bool ok = spring.Initialize();
    spring.setParamHighDamping(0.336f);
    spring.setParamLowDamping(0.0f);
    spring.setParamBass(0.481f);
    spring.setParamReverb(1.0f);
    reverbActive = false;
    ramp.Reset();
    omega0 = 1.0f;
    dropoutInterval = -100000.0f;
    playbackTreble = tapeTrebleCoefficient = 0.0f;
    dropoutCountdown = 0;
    dropoutLength = 0;
    noise = 1;
    speedLower = Float4(-kUnlimited, -kUnlimited, 0.0f, -kUnlimited);
    speedUpper = Float4(kUnlimited, kUnlimited, 0.0f, kUnlimited);
    hiss = warbleAmount = 0.0f;
    // A fresh unit passes its input at unity: 0 dB headroom, input and dry path open, heads 1 and 2.
    inputMute = false;
    setParamHeadroom(0.25f);
    setParamInMute(false);
    setParamDryMute(false);
    setParamHead1(1);
    setParamHead2(2);
    setParamTreble(0.5f);
    setParamBass(0.5f);
    UpdateHeadMatrix();
    return ok;
}

void SpaceTape::DoRelease() {
    spring.Release();
    curve.reset();
    tape.Release();
    audible.Restart(tape.Size());
    fresh.Restart(tape.Size());
}

void SpaceTape::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    speed.SetSampleRate(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    spring.Prepare(sampleRate, blockSize);
    tape.Allocate(PowerOfTwoAbove(kMaxTapeMs * 0.001 * sampleRate));
    audible.Restart(tape.Size());
    fresh.Restart(tape.Size());
    write = 0;
    UpdateSpeed();
    DoReset();
    dropoutLength = static_cast<int>(0.0316f * sampleRate);
    const float inputHighPass = OnePoleCoefficient(omega0, NoteHz(16.0f));
    k1.Set(0, inputHighPass);
    k1.Set(1, inputHighPass);
    const float lowPass = OnePoleCoefficient(omega0, NoteHz(122.0f), 1.0275115f);
    const float dropoutSmoothing = OnePoleCoefficient(omega0, NoteHz(-10.0f));
    k4 = Float4(lowPass, lowPass, k4[2], dropoutSmoothing);
    const float headRate = kHeadRate / sampleRate;
    speedRate = Float4(headRate, headRate, speedRate[2], OnePoleCoefficient(omega0, NoteHz(0.0f)));
    setParamAcceleration(acceleration);
    setParamDropouts(dropouts);
    setParamWarble(warble);
    setParamTapeTreble(tapeTreble);
    setParamTapeBass(tapeBass);
    setParamTreble(treble);
    setParamBass(bass);
    setParamHead1(heads[0].position);
    setParamHead2(heads[1].position);
}

// The whole tape is erased, so that nothing recorded before can come back through a head, however far back a
// slower motor lets the heads reach: it reads as silence recorded at the present speed. The spring's tail goes too.
void SpaceTape::DoReset() {
    spring.Reset();
    f1 = f2 = f3 = band = low = saturated = Float4(0.0f);
    const float inverse = 1.0f / motorTarget;
    speedState = Float4(inverse, inverse, motorTarget, speedState[3]);
    audible.Restart();
    fresh.Restart();
    erasedSpeed = motorTarget;
}

void SpaceTape::DoSwitchOn(bool smooth) {
    spring.SwitchOn(smooth);
    ramp.SetTarget(kFade, 1.0f);
    setParamReverb(reverb);
    setParamEcho(echo);
    if (!smooth) ramp.JumpToTarget();
    ramp.SetCurrent(kInputGain, 0.0f);
    ramp.MarkPending();
}

void SpaceTape::DoSwitchOff(bool smooth) {
    spring.SwitchOff(smooth);
    ramp.SetTarget(kEcho, 0.0f);
    ramp.SetTarget(kReverb, 0.0f);
    ramp.SetTarget(kFade, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void SpaceTape::Apply() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

void SpaceTape::ProcessControl() {
    ramp.Tick();
    if (reverbActive) spring.ProcessControl();
    CompleteSwitchOffIfFinished(ramp);
}

void SpaceTape::UpdateSpeed() {
    motorTarget = kSpeedPerHz * static_cast<float>(speed.GetValue(SyncHelper::kRate));
    if (!(motorTarget > 0.0f)) motorTarget = 1.0f;
    const float inverse = 1.0f / motorTarget;
    speedTarget = Float4(inverse, inverse, motorTarget, speedTarget[3]);
    // A stopped transport takes a new speed at once, as if the tape had been recorded at it.
    if (IsOff()) {
        speedState = Float4(inverse, inverse, motorTarget, speedState[3]);
        fresh.Restart();
        erasedSpeed = motorTarget;
    }
}

void SpaceTape::setParamSpeed(float x) {
    speed.SetNormalised(x);
    UpdateSpeed();
}

void SpaceTape::setParamSync(bool on) {
    speed.SetSync(on);
    UpdateSpeed();
}

void SpaceTape::OnTempo(double beatsPerMinute) {
    speed.OnTempo(beatsPerMinute);
    UpdateSpeed();
}

// A head at position n sits 60 n ms behind the record head at full speed; position 0 reads the newest entry.
void SpaceTape::SetHead(Head& h, int n) {
    h.position = std::max(0, n);
    const float longest = static_cast<float>(tape.Mask() - 2);
    h.baseDelay = std::min(0.06f * static_cast<float>(h.position) * sampleRate, longest * 0.25f);
    h.correction = h.position > 0 ? 2000.0f / (60.0f * static_cast<float>(h.position)) : 0.0f;
}

void SpaceTape::setParamHead1(int n) {
    SetHead(heads[0], n);
}

void SpaceTape::setParamHead2(int n) {
    SetHead(heads[1], n);
}

void SpaceTape::setParamNoise(float x) {
    hiss = (DbGain(37.94f * x - 37.94f) - 0.012676518f) * 0.04492884f;
}

void SpaceTape::setParamWarble(float x) {
    warble = x;
    warbleAmount = std::max(0.0f, (DbGain(68.25f * x - 68.25f) - 0.00038681205f) * 1.000387f);
    k4.Set(2, warbleAmount > 0.0f ? std::min(1.0f, omega0 * 34.6478f / warbleAmount) : 1.0f);
}

void SpaceTape::setParamAcceleration(float x) {
    acceleration = x;
    const float e = DbGain(80.0f * x - 40.0f);
    motorRate = 1000.0f * DbGain(80.0f * x - 40.0f - 60.909f) / sampleRate;
    speedRate.Set(2, motorRate);
    speedUpper.Set(2, 0.34f * e / sampleRate);
    speedLower.Set(2, -0.18f * e / sampleRate);
}

void SpaceTape::setParamTapeTreble(float x) {
    tapeTreble = x;
    tapeTrebleCoefficient = omega0 * NoteHz(70.0f * x + 80.0f);
    playbackTreble = tapeTrebleCoefficient;
}

void SpaceTape::setParamTapeBass(float x) {
    tapeBass = x;
    const float first = OnePoleCoefficient(omega0, NoteHz(100.0f - 90.0f * x));
    const float second = OnePoleCoefficient(omega0, NoteHz(88.0f - 90.0f * x));
    k2.Set(0, first);
    k2.Set(1, first);
    k3.Set(0, second);
    k3.Set(1, second);
}

// Dropouts come at random, geometrically spaced intervals with a mean of fs / f samples; none at 0.
void SpaceTape::setParamDropouts(float x) {
    dropouts = x;
    if (x > 0.0f) {
        const double p = static_cast<double>(NoteHz(80.0f * x - 90.0f)) / sampleRate;
        if (p < 1.0) {
            dropoutInterval = static_cast<float>(1.0 / std::log1p(-p));
            if (dropoutCountdown < 0 || static_cast<float>(dropoutCountdown) > -11.0f * dropoutInterval)
                dropoutCountdown = 0;
        } else {
            dropoutInterval = 0.0f;
        }
    } else {
        playbackTreble = tapeTrebleCoefficient;
        dropoutCountdown = -1;
        dropoutInterval = 1.0f;
    }
}

void SpaceTape::setParamRevTime(float x) {
    spring.setParamReverbTime(0.9296f * x);
}

void SpaceTape::setParamSprLen(float x) {
    spring.setParamSpringLength(0.574f * x);
}

float SpaceTape::displayDriveLamp() const {
    if (IsOff()) return 0.0f;
    return std::clamp((speedState.Get<3>() / (kTableEntries * kRecordLevel) - 0.3f) * 1.3f, 0.0f, 1.0f);
}

// Muting the input takes effect at once while the echo runs (the tape keeps what it has).
void SpaceTape::setParamInMute(bool on) {
    inputMute = on;
    inputFactor = on ? 0.0f : 3.0f;
    ramp.SetTarget(kInputGain, inputFactor * recordScale);
    ramp.SetTarget(kReverbInput, on ? 0.0f : 1.0f);
    ramp.MarkPending();
    if (IsOn()) ramp.JumpToTarget();
}

void SpaceTape::setParamDryMute(bool on) {
    ramp.SetTarget(kDry, on ? 0.0f : 1.0f);
    Apply();
}

void SpaceTape::setParamFeedback(float x) {
    feedbackFactor = 1.4f * x;
    ramp.SetTarget(kFeedback, feedbackFactor * recordScale);
    Apply();
}

void SpaceTape::setParamEcho(float x) {
    echo = x;
    ramp.SetTarget(kEcho, 0.33333334f * x);
    Apply();
}

void SpaceTape::setParamReverb(float x) {
    reverb = x;
    ramp.SetTarget(kReverb, x);
    if (x > 0.0f) {
        if (!reverbActive && GetLifecycle() == Lifecycle::Prepared) spring.SwitchOn(false);
        reverbActive = true;
    } else {
        spring.SwitchOff(false);
        reverbActive = false;
    }
    Apply();
}

// Headroom moves the record level on the tape curve (-8 .. +24 dB) and compensates it on playback.
void SpaceTape::setParamHeadroom(float x) {
    headroom = DbGain(32.0f * x - 8.0f);
    recordScale = kTableEntries * kRecordLevel / headroom;
    ramp.SetTarget(kInputGain, inputFactor * recordScale);
    ramp.SetTarget(kFeedback, feedbackFactor * recordScale);
    ramp.SetTarget(kHeadroom, headroom);
    Apply();
}

void SpaceTape::UpdateHeadMatrix() {
    const float m = headMix, s = stereo;
    ramp.SetTarget(kHeadALeft, s * m + (1.0f - m));
    ramp.SetTarget(kHeadARight, (1.0f - s) * (1.0f - m));
    ramp.SetTarget(kHeadBLeft, (1.0f - s) * m);
    ramp.SetTarget(kHeadBRight, (1.0f - m) * s + m);
    Apply();
}

void SpaceTape::setParamHeadMix(float x) {
    headMix = x;
    UpdateHeadMatrix();
}

void SpaceTape::setParamStereo(float x) {
    stereo = x;
    UpdateHeadMatrix();
}

void SpaceTape::setParamTreble(float x) {
    treble = x;
    trebleGain = DbGain(40.0f * x - 20.0f);
    ramp.SetTarget(kTrebleGain, trebleGain - 1.0f);
    const float k = std::min((trebleGain + 1.0f) * 0.5f * omega0 * NoteHz(101.0f), std::min(2.0f * trebleGain, 1.5f));
    k2.Set(2, k);
    k2.Set(3, k);
    Apply();
}

void SpaceTape::setParamBass(float x) {
    bass = x;
    bassGain = DbGain(40.0f * x - 20.0f);
    ramp.SetTarget(kBassGain, bassGain - 1.0f);
    const float k = std::min(omega0 * NoteHz(50.0f) / ((bassGain + 1.0f) * 0.5f), bassGain >= 1.0f ? 1.5f : 1.0f);
    k3.Set(2, k);
    k3.Set(3, k);
    Apply();
}

void SpaceTape::GetSpeedText(float x, std::u16string& out) const {
    if (speed.IsSync())
        speed.GetValueText(x, out);
    else
        out = GP::FormatWideValue(u"%5.2f", static_cast<float>(10.0 * speed.GetValue(SyncHelper::kPosition)));
}

int SpaceTape::Process(const float* const* in, float* const* out, int frames) {
    Float4 r0 = ramp.current[0], r1 = ramp.current[1], r2 = ramp.current[2], r3 = ramp.current[3];
    const Float4 s0 = ramp.step[0], s1 = ramp.step[1], s2 = ramp.step[2], s3 = ramp.step[3];
    Float4 input1 = k1;
    Float4 F1 = f1, F2 = f2, F3 = f3, B = band, Lo = low, sat = saturated, state = speedState;
    const Float4 damping = Float4::Load(kDamping), lowLanes(1.0f, 1.0f, 0.0f, 0.0f);
    const Float4 lo(-centre), hi(kTableEntries - 1.0f - centre), phi(centreFraction);
    const WaveShapingTables::TableEntry* table = curve->WorkingTable();
    Float4* t = tape.Data();
    const int mask = tape.Mask();
    const float longest = static_cast<float>(mask - 2);
    int w = write;
    // The tape writes are Float4 stores that may alias any member: what the loop reads and writes is a local.
    std::uint32_t shift = noise;
    int countdown = dropoutCountdown;
    float treble = playbackTreble;
    const float trebleOn = tapeTrebleCoefficient, interval = dropoutInterval;
    const int dropout = dropoutLength;
    const float hissLevel = hiss, warbleLevel = warbleAmount;
    const Float4 c2 = k2, c3 = k3, c4 = k4, rate = speedRate, lower = speedLower, upper = speedUpper;
    const float delay0 = heads[0].baseDelay, delay1 = heads[1].baseDelay;
    const float correction0 = heads[0].correction, correction1 = heads[1].correction;
    const float motorGoal = motorTarget, inverse = 1.0f / motorGoal;
    const bool withReverb = reverbActive;
    WrittenSpan heard = audible, current = fresh;
    const float leftSpeed = erasedSpeed;

    for (int n = 0; n < frames; ++n) {
        r0 += s0;
        r1 += s1;
        r2 += s2;
        r3 += s3;

        // Hiss and warble from a 32-bit shift register, three bits a frame.
        int bits[3];
        for (int& b : bits) {
            b = static_cast<int>(((shift >> 31) ^ (shift >> 6)) & 1u);
            shift = (shift << 1) | static_cast<std::uint32_t>(b);
        }
        // Dropouts: the playback treble vanishes for a moment at random intervals.
        if (countdown == 0) [[unlikely]] {
            if (treble == 0.0f) {
                const float r = static_cast<float>((shift & 0xFFFFu) + 1u);
                const float wait = std::log(r * 1.5259e-5f) * interval + 0.5f;
                const int next = static_cast<int>(std::clamp(wait, 0.0f, 1e9f));
                treble = trebleOn;
                countdown = next - dropout;
                if (countdown <= 0) {
                    treble = 0.0f;
                    countdown = std::max(next, 1);
                }
            } else {
                treble = 0.0f;
                countdown = dropout;
            }
        }
        if (countdown > 0) --countdown;
        const Float4 noiseIn(static_cast<float>(bits[0]) - 0.5f, static_cast<float>(bits[1]) - 0.5f,
                             static_cast<float>(bits[2]) - 0.5f, 1.0f);
        const Float4 noiseVector = noiseIn * Float4(hissLevel, hissLevel, warbleLevel, treble);

        // The two playback heads: the distance follows the tape speed, linearly interpolated.
        Float4 taps[2];
        for (int h = 0; h < 2; ++h) {
            const float wanted = h == 0 ? delay0 * state.Get<0>() : delay1 * state.Get<1>();
            const float distance = wanted >= 0.0f ? std::min(wanted, longest) : 0.0f; // NaN reads the newest
            const int i = static_cast<int>(distance);
            const float f = distance - static_cast<float>(i);
            Float4 e0 = t[(w - i) & mask], e1 = t[(w - i - 1) & mask];
            if (!current.Holds(i + 1)) [[unlikely]] {
                e0 = AsLeft(e0, i, heard, current, leftSpeed);
                e1 = AsLeft(e1, i + 1, heard, current, leftSpeed);
            }
            taps[h] = e0 + Float4(f) * (e1 - e0);
        }
        const Float4 a = taps[0], b = taps[1];
        const float mixL = r1.Get<0>() * a.Get<0>() + r2.Get<0>() * b.Get<0>();
        const float mixR = r1.Get<1>() * a.Get<1>() + r2.Get<1>() * b.Get<1>();

        // Input high-pass (20.6 Hz) beside the speed-dependent playback low-pass.
        const float inL = in[0][n], inR = in[1][n];
        const Float4 x1(inL, inR, mixL, mixR);
        const Float4 highPassed = x1 - F1;
        F1 += input1 * (x1 - F1);
        const float hpL = highPassed.Get<0>(), hpR = highPassed.Get<1>();
        const float pL = F1.Get<2>(), pR = F1.Get<3>();

        // Record path: tape high-passes after the saturator and hiss; playback: treble and bass shelves.
        const Float4 y(sat.Get<0>() + noiseVector.Get<0>(), sat.Get<1>() + noiseVector.Get<1>(), pL, pR);
        const Float4 d2 = y - F2;
        const Float4 z = Select(lowLanes > Float4(0.0f), d2, y + Float4(r1.Get<2>()) * d2);
        F2 += c2 * d2;
        const Float4 d3 = z - F3;
        F3 += c3 * d3;
        const float eL = z.Get<2>() + r1.Get<3>() * F3.Get<2>(), eR = z.Get<3>() + r1.Get<3>() * F3.Get<3>();

        // The record amplifier's 9.4 kHz low-pass beside the warble and dropout smoothers.
        const Float4 x4(d3.Get<0>(), d3.Get<1>(), noiseVector.Get<2>(), noiseVector.Get<3>());
        B += c4 * (x4 - lowLanes * Lo - damping * B);
        Lo += lowLanes * c4 * B;

        const float recL = r0.Get<kInputGain>() * hpL + r0.Get<kFeedback>() * pL;
        const float recR = r0.Get<kInputGain>() * hpR + r0.Get<kFeedback>() * pR;
        float oL = r0.Get<kEcho>() * eL + r0.Get<kDry>() * hpL;
        float oR = r0.Get<kEcho>() * eR + r0.Get<kDry>() * hpR;

        // Tape saturation; beyond the table the end entries' slopes continue.
        const Float4 q = Float4(recL, recR, 0.0f, 0.0f) + phi;
        const Int4 index = Truncate(Clamp(q, lo, hi) - lo);
        Float4 value, slope;
        GatherPairs(&table->value, index, value, slope);
        sat = Float4(r2.Get<3>()) * (value + (q - lo - ToFloat(index)) * slope);
        const float drive = std::max(std::fabs(recL), std::fabs(recR));

        // The tape equation: read distances move by 1 - v_now / v_recorded per sample and drift back to nominal.
        const float motor = state.Get<2>();
        const float now = motor + B.Get<2>();
        const Float4 target(inverse + (1.0f - now / std::max(kSlowestRecordedSpeed, a.Get<2>())) * correction0,
                            inverse + (1.0f - now / std::max(kSlowestRecordedSpeed, b.Get<2>())) * correction1,
                            motorGoal, drive);
        // Slower tape and dropouts darken the echoes, from the next frame on.
        const float playback = std::min(motor * B.Get<3>(), 1.0f);
        input1 = Float4(input1.Get<0>(), input1.Get<1>(), playback, playback);
        state += Clamp((target - state) * rate, lower, upper);

        w = (w + 1) & mask;
        t[w] = Float4(Lo.Get<0>(), Lo.Get<1>(), now, 0.0f);
        heard.Wrote();
        current.Wrote();

        if (withReverb) {
            float sl, sr;
            const float send = r3.Get<1>();
            spring.ProcessFrame(send * inL, send * inR, sl, sr);
            oL += r2.Get<2>() * sl;
            oR += r2.Get<2>() * sr;
        }
        const float fade = r3.Get<0>();
        out[0][n] = inL + fade * (oL - inL);
        out[1][n] = inR + fade * (oR - inR);
    }

    ramp.current[0] = r0;
    ramp.current[1] = r1;
    ramp.current[2] = r2;
    ramp.current[3] = r3;
    k1 = input1;
    f1 = F1;
    f2 = F2;
    f3 = F3;
    band = B;
    low = Lo;
    saturated = sat;
    speedState = state;
    write = w;
    audible = heard;
    fresh = current;
    noise = shift;
    dropoutCountdown = countdown;
    playbackTreble = treble;
    return frames;
}

} // namespace MV::DSP
