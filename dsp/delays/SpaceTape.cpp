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
constexpr float kPerSixteenBits = 1.5259e-5f; // 1 / 65536: sixteen random bits as a number in (0, 1]
constexpr float kLongestDropoutWait = 1e9f;   // frames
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

// Muting the input takes effect at once while the echo runs (the tape keeps what it has). Only the two input lanes
// jump, and only for a change: the other glides, the fade-in after switching on among them, run on.
void SpaceTape::setParamInMute(bool on) {
    const bool changed = on != inputMute;
    inputMute = on;
    inputFactor = on ? 0.0f : 3.0f;
    ramp.SetTarget(kInputGain, inputFactor * recordScale);
    ramp.SetTarget(kReverbInput, on ? 0.0f : 1.0f);
    if (IsOn() && changed) {
        ramp.SetCurrent(kInputGain, ramp.Target(kInputGain));
        ramp.SetCurrent(kReverbInput, ramp.Target(kReverbInput));
    }
    Apply();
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

[[gnu::always_inline]] inline SpaceTape::Block SpaceTape::LoadBlock() {
    Block b;
    b.r0 = ramp.current[0];
    b.r1 = ramp.current[1];
    b.r2 = ramp.current[2];
    b.r3 = ramp.current[3];
    b.s0 = ramp.step[0];
    b.s1 = ramp.step[1];
    b.s2 = ramp.step[2];
    b.s3 = ramp.step[3];
    b.input1 = k1;
    b.F1 = f1;
    b.F2 = f2;
    b.F3 = f3;
    b.B = band;
    b.Lo = low;
    b.sat = saturated;
    b.state = speedState;
    b.damping = Float4::Load(kDamping);
    b.lo = Float4(-centre);
    b.hi = Float4(kTableEntries - 1.0f - centre);
    b.phi = Float4(centreFraction);
    b.c2 = k2;
    b.c3 = k3;
    b.c4 = k4;
    b.rate = speedRate;
    b.lower = speedLower;
    b.upper = speedUpper;
    b.table = curve->WorkingTable();
    b.t = tape.Data();
    b.mask = tape.Mask();
    b.w = write;
    b.longest = static_cast<float>(b.mask - 2);
    b.shift = noise;
    b.countdown = dropoutCountdown;
    b.dropout = dropoutLength;
    b.treble = playbackTreble;
    b.trebleOn = tapeTrebleCoefficient;
    b.interval = dropoutInterval;
    b.hissLevel = hiss;
    b.warbleLevel = warbleAmount;
    b.delay0 = heads[0].baseDelay;
    b.delay1 = heads[1].baseDelay;
    b.correction0 = heads[0].correction;
    b.correction1 = heads[1].correction;
    b.motorGoal = motorTarget;
    b.inverse = 1.0f / motorTarget;
    b.leftSpeed = erasedSpeed;
    b.heard = audible;
    b.current = fresh;
    return b;
}

[[gnu::always_inline]] inline void SpaceTape::StoreBlock(const Block& b) {
    ramp.current[0] = b.r0;
    ramp.current[1] = b.r1;
    ramp.current[2] = b.r2;
    ramp.current[3] = b.r3;
    k1 = b.input1;
    f1 = b.F1;
    f2 = b.F2;
    f3 = b.F3;
    band = b.B;
    low = b.Lo;
    saturated = b.sat;
    speedState = b.state;
    write = b.w;
    audible = b.heard;
    fresh = b.current;
    noise = b.shift;
    dropoutCountdown = b.countdown;
    playbackTreble = b.treble;
}

// Hiss and warble from a 32-bit shift register, three bits a frame; the dropouts take the playback treble away for
// a moment at random intervals. Lanes: hiss left and right, warble, playback treble.
[[gnu::always_inline]] inline Float4 SpaceTape::Noise(Block& b) {
    int bits[3];
    for (int& bit : bits) {
        bit = static_cast<int>(((b.shift >> 31) ^ (b.shift >> 6)) & 1u);
        b.shift = (b.shift << 1) | static_cast<std::uint32_t>(bit);
    }
    if (b.countdown == 0) [[unlikely]] {
        if (b.treble == 0.0f) {
            const float r = static_cast<float>((b.shift & 0xFFFFu) + 1u);
            const float wait = std::log(r * kPerSixteenBits) * b.interval + 0.5f;
            const int next = static_cast<int>(std::clamp(wait, 0.0f, kLongestDropoutWait));
            b.treble = b.trebleOn;
            b.countdown = next - b.dropout;
            if (b.countdown <= 0) {
                b.treble = 0.0f;
                b.countdown = std::max(next, 1);
            }
        } else {
            b.treble = 0.0f;
            b.countdown = b.dropout;
        }
    }
    if (b.countdown > 0) --b.countdown;
    const Float4 noiseIn(static_cast<float>(bits[0]) - 0.5f, static_cast<float>(bits[1]) - 0.5f,
                         static_cast<float>(bits[2]) - 0.5f, 1.0f);
    return noiseIn * Float4(b.hissLevel, b.hissLevel, b.warbleLevel, b.treble);
}

// A playback head `wanted` samples behind the record head, linearly interpolated.
[[gnu::always_inline]] inline Float4 SpaceTape::PlayHead(const Block& b, float wanted) {
    const float distance = wanted >= 0.0f ? std::min(wanted, b.longest) : 0.0f; // NaN reads the newest
    const int i = static_cast<int>(distance);
    const float f = distance - static_cast<float>(i);
    Float4 e0 = b.t[(b.w - i) & b.mask], e1 = b.t[(b.w - i - 1) & b.mask];
    if (!b.current.Holds(i + 1)) [[unlikely]] {
        e0 = AsLeft(e0, i, b.heard, b.current, b.leftSpeed);
        e1 = AsLeft(e1, i + 1, b.heard, b.current, b.leftSpeed);
    }
    return e0 + Float4(f) * (e1 - e0);
}

// Input high-pass (20.6 Hz) beside the speed-dependent playback low-pass.
[[gnu::always_inline]] inline SpaceTape::Paths SpaceTape::InputAndPlaybackFilters(Block& b, float inL, float inR,
                                                                                  float mixL, float mixR) {
    const Float4 x1(inL, inR, mixL, mixR);
    const Float4 highPassed = x1 - b.F1;
    b.F1 += b.input1 * (x1 - b.F1);
    return {highPassed.Get<0>(), highPassed.Get<1>(), b.F1.Get<2>(), b.F1.Get<3>()};
}

// Record path: tape high-passes after the saturator and hiss; playback: treble and bass shelves (eL, eR). Then the
// record amplifier's 9.4 kHz low-pass beside the warble and dropout smoothers.
[[gnu::always_inline]] inline void SpaceTape::RecordAndShelves(Block& b, Float4 noiseVector, const Paths& p, float& eL,
                                                               float& eR) {
    const Float4 lowLanes(1.0f, 1.0f, 0.0f, 0.0f);
    const Float4 y(b.sat.Get<0>() + noiseVector.Get<0>(), b.sat.Get<1>() + noiseVector.Get<1>(), p.pL, p.pR);
    const Float4 d2 = y - b.F2;
    const Float4 z = Select(lowLanes > Float4(0.0f), d2, y + Float4(b.r1.Get<2>()) * d2);
    b.F2 += b.c2 * d2;
    const Float4 d3 = z - b.F3;
    b.F3 += b.c3 * d3;
    eL = z.Get<2>() + b.r1.Get<3>() * b.F3.Get<2>();
    eR = z.Get<3>() + b.r1.Get<3>() * b.F3.Get<3>();

    const Float4 x4(d3.Get<0>(), d3.Get<1>(), noiseVector.Get<2>(), noiseVector.Get<3>());
    b.B += b.c4 * (x4 - lowLanes * b.Lo - b.damping * b.B);
    b.Lo += lowLanes * b.c4 * b.B;
}

// Tape saturation (beyond the table the end entries' slopes continue); returns the record drive.
[[gnu::always_inline]] inline float SpaceTape::Saturate(Block& b, float recL, float recR) {
    const Float4 q = Float4(recL, recR, 0.0f, 0.0f) + b.phi;
    const Int4 index = Truncate(Clamp(q, b.lo, b.hi) - b.lo);
    Float4 value, slope;
    GatherPairs(&b.table->value, index, value, slope);
    b.sat = Float4(b.r2.Get<3>()) * (value + (q - b.lo - ToFloat(index)) * slope);
    return std::max(std::fabs(recL), std::fabs(recR));
}

// The tape equation: read distances move by 1 - v_now / v_recorded per sample and drift back to nominal; slower
// tape and dropouts darken the echoes from the next frame on. Then the record head writes the frame.
[[gnu::always_inline]] inline void SpaceTape::MoveTape(Block& b, Float4 a, Float4 c, float drive) {
    const float motor = b.state.Get<2>();
    const float now = motor + b.B.Get<2>();
    const Float4 target(b.inverse + (1.0f - now / std::max(kSlowestRecordedSpeed, a.Get<2>())) * b.correction0,
                        b.inverse + (1.0f - now / std::max(kSlowestRecordedSpeed, c.Get<2>())) * b.correction1,
                        b.motorGoal, drive);
    const float playback = std::min(motor * b.B.Get<3>(), 1.0f);
    b.input1 = Float4(b.input1.Get<0>(), b.input1.Get<1>(), playback, playback);
    b.state += Clamp((target - b.state) * b.rate, b.lower, b.upper);

    b.w = (b.w + 1) & b.mask;
    b.t[b.w] = Float4(b.Lo.Get<0>(), b.Lo.Get<1>(), now, 0.0f);
    b.heard.Wrote();
    b.current.Wrote();
}

int SpaceTape::Process(const float* const* in, float* const* out, int frames) {
    Block b = LoadBlock();
    const bool withReverb = reverbActive;
    for (int n = 0; n < frames; ++n) {
        b.r0 += b.s0;
        b.r1 += b.s1;
        b.r2 += b.s2;
        b.r3 += b.s3;

        const Float4 noiseVector = Noise(b);
        // The two playback heads: the distance follows the tape speed.
        const Float4 headA = PlayHead(b, b.delay0 * b.state.Get<0>());
        const Float4 headB = PlayHead(b, b.delay1 * b.state.Get<1>());
        const float mixL = b.r1.Get<0>() * headA.Get<0>() + b.r2.Get<0>() * headB.Get<0>();
        const float mixR = b.r1.Get<1>() * headA.Get<1>() + b.r2.Get<1>() * headB.Get<1>();

        const float inL = in[0][n], inR = in[1][n];
        const Paths p = InputAndPlaybackFilters(b, inL, inR, mixL, mixR);
        float eL, eR;
        RecordAndShelves(b, noiseVector, p, eL, eR);

        const float recL = b.r0.Get<kInputGain>() * p.hpL + b.r0.Get<kFeedback>() * p.pL;
        const float recR = b.r0.Get<kInputGain>() * p.hpR + b.r0.Get<kFeedback>() * p.pR;
        float oL = b.r0.Get<kEcho>() * eL + b.r0.Get<kDry>() * p.hpL;
        float oR = b.r0.Get<kEcho>() * eR + b.r0.Get<kDry>() * p.hpR;
        const float drive = Saturate(b, recL, recR);
        MoveTape(b, headA, headB, drive);

        if (withReverb) {
            float sl, sr;
            const float send = b.r3.Get<1>();
            spring.ProcessFrame(send * inL, send * inR, sl, sr);
            oL += b.r2.Get<2>() * sl;
            oR += b.r2.Get<2>() * sr;
        }
        const float fade = b.r3.Get<0>();
        out[0][n] = inL + fade * (oL - inL);
        out[1][n] = inR + fade * (oR - inR);
    }
    StoreBlock(b);
    return frames;
}

} // namespace MV::DSP
