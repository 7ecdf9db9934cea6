#include "dsp/cabinets/CabinetModel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>

namespace MV::DSP::Cabinets {
namespace {

using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kSpeedOfSound = 343.0; // m/s
constexpr double kMicHeight = 0.5;      // metres above the floor, for the floor reflection of distant positions
constexpr int kBreakupModes = 7;
constexpr float kLoudnessLowHz = 80.0f;
constexpr float kLoudnessHighHz = 5000.0f;
constexpr double kFarZeroHz = 60000.0; // a transmission zero far above the band: the section is a plain low-pass

// A deterministic hash of a few small integers: the irregular but repeatable detail of cone break-up.
double Scatter(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t x = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return static_cast<double>(x) / 4294967296.0; // [0, 1)
}

// Roots of s^2 + b s + c (s in hertz), upper root first.
void QuadraticRoots(double b, double c, float& re1, float& im1, float& re2, float& im2) {
    const double d = b * b / 4.0 - c;
    if (d < 0.0) {
        re1 = re2 = static_cast<float>(-b / 2.0);
        im1 = static_cast<float>(std::sqrt(-d));
        im2 = -im1;
    } else {
        re1 = static_cast<float>(-b / 2.0 + std::sqrt(d));
        re2 = static_cast<float>(-b / 2.0 - std::sqrt(d));
        im1 = im2 = 0.0f;
    }
}

class SectionList {
public:
    explicit SectionList(CabinetEntry& e)
        : entry(e) {
        for (auto& s : entry.sections)
            s = {-1000.0f, 0.0f, -1000.0f, 0.0f, -1000.0f, 0.0f, -1000.0f, 0.0f}; // identity
    }
    // (s^2 + zb s + zc) / (s^2 + pb s + pc)
    void Quadratic(double zb, double zc, double pb, double pc) {
        if (count >= kSectionsPerEntry) return;
        SectionRecord& s = entry.sections[count++];
        QuadraticRoots(zb, zc, s.zero1Re, s.zero1Im, s.zero2Re, s.zero2Im);
        QuadraticRoots(pb, pc, s.pole1Re, s.pole1Im, s.pole2Re, s.pole2Im);
    }
    // (s - zero) / (s - pole), both real.
    void FirstOrder(double zero, double pole) {
        if (count >= kSectionsPerEntry) return;
        entry.sections[count++] = {static_cast<float>(zero), 0.0f, 0.0f, 0.0f,
                                   static_cast<float>(pole), 0.0f, 0.0f, 0.0f};
    }
    // A bell of `db` at `hz` with quality q, symmetric for boost and cut.
    void Peak(double hz, double db, double q) {
        if (hz <= 0.0 || std::fabs(db) < 0.05) return;
        const double a = std::pow(10.0, db / 40.0);
        Quadratic(hz / q * a, hz * hz, hz / q / a, hz * hz);
    }
    // Second-order high-pass: s^2 / (s^2 + (f/q) s + f^2).
    void HighPass2(double hz, double q) { Quadratic(0.0, 0.0, hz / q, hz * hz); }
    // Second-order low-pass with a transmission zero on the axis at `notchHz`.
    void LowPass2(double hz, double q, double notchHz) { Quadratic(0.0, notchHz * notchHz, hz / q, hz * hz); }
    // First-order shelf below `hz`: `db` at low frequencies, unity above.
    void LowShelf(double hz, double db) {
        if (std::fabs(db) < 0.05) return;
        const double g = std::sqrt(std::pow(10.0, db / 20.0));
        FirstOrder(-hz * g, -hz / g);
    }
    int Count() const { return count; }

private:
    CabinetEntry& entry;
    int count = 0;
};

// The loudspeaker in its enclosure, as a close microphone on the cone's axis hears it.
void AddCabinet(SectionList& s, int index, int position) {
    const CabinetRow& c = kCabinetRows[index];
    if (c.kind == Kind::DirectBox) {
        s.HighPass2(20.0, 0.707);
        s.LowPass2(18000.0, 0.707, 60000.0);
        return;
    }
    s.HighPass2(c.resonanceHz, c.resonanceQ);
    // An open back lets the rear wave round the cabinet: below the resonance it cancels the front one.
    if (c.back == Back::Open) s.FirstOrder(0.0, -0.5 * c.resonanceHz);
    s.Peak(c.bodyHz, c.bodyDb, c.back == Back::Closed ? 1.2 : 1.8);
    s.Peak(c.midHz, c.midDb, 1.0);
    s.Peak(c.presenceHz, c.presenceDb, 2.2);
    // Cone break-up: modes spread over the octaves above the break-up frequency, alternating peaks and dips of
    // irregular size and sharpness. A microphone at another spot on the cone hears another mix of the same modes.
    const double span = std::log(1.4 * c.topHz / c.breakupHz);
    const bool room = kPositionRows[position].room;
    for (int k = 0; k < kBreakupModes; ++k) {
        const auto cab = static_cast<std::uint32_t>(index);
        const double place = (k + 0.25 + 0.5 * Scatter(cab, 0, k)) / kBreakupModes;
        const double hz = c.breakupHz * std::exp(span * place);
        const double size = 0.6 + 0.8 * Scatter(cab, 1, k);
        const double spot = room ? 0.4 : 0.7 + 0.6 * Scatter(cab, 10 + position, k);
        const double sign = (k % 2 == 0) ? 1.0 : -1.0;
        s.Peak(hz, sign * c.breakupDb * size * spot, 5.0 + 7.0 * Scatter(cab, 2, k));
    }
    // The cone's upper limit: a fourth-order fall with no transmission zero in the audible band. A cone that has
    // broken up does not stop like a filter; its mass rolls it off at about 24 dB per octave.
    s.LowPass2(c.topHz, 0.62, kFarZeroHz);
    s.LowPass2(1.6 * c.topHz, 0.8, kFarZeroHz);
}

void AddMicrophone(SectionList& s, const MicrophoneRow& m, const PositionRow& p, const CabinetRow& c) {
    s.FirstOrder(0.0, -m.lowCutHz);
    // Proximity effect of a directional capsule: strong within a few centimetres, gone at a metre.
    const double near = std::clamp(0.05 / p.distanceMetres, 0.0, 1.0);
    s.LowShelf(200.0, m.proximityDb * near);
    s.Peak(m.presenceHz, m.presenceDb, 1.4);
    s.LowPass2(m.topHz, m.topQ, 4.0 * m.topHz);
    // Away from the axis the cone beams its highs past the microphone; a small cone beams later.
    const double inches = c.speakerInches > 0.0f ? c.speakerInches : 8.0;
    const double angle = p.offAxisDegrees * kPi / 180.0;
    if (angle > 0.0) {
        const double beam = 3000.0 * (12.0 / inches) / std::sqrt(std::sin(angle));
        s.LowPass2(std::min(beam, 0.9 * c.topHz + 2000.0), 0.6, 4.0 * beam);
    } else if (!p.room && p.distanceMetres < 0.5f) {
        s.Peak(1.5 * c.presenceHz, 2.0, 1.5); // the dust cap, straight on
    }
    // A distant microphone also hears the floor: the reflection's longer path cuts a notch.
    if (p.distanceMetres >= 0.5f) {
        const double d = p.distanceMetres;
        const double extra = std::sqrt(d * d + 4.0 * kMicHeight * kMicHeight) - d;
        s.Peak(kSpeedOfSound / (2.0 * extra), -6.0 / d, 2.0);
    }
    if (p.room) {
        s.Peak(110.0, 2.5, 0.8);
        s.LowPass2(3500.0, 0.5, 12000.0);
    }
}

Complex SectionResponse(const SectionRecord& s, double hz) {
    const Complex jf(0.0, hz);
    auto factor = [&](float re, float im) { return jf - Complex(re, im); };
    // The same order reduction as the filter design: equal roots cancel.
    if (s.pole2Re == s.zero2Re && s.pole2Im == s.zero2Im) {
        if (s.pole1Re == s.zero1Re && s.pole1Im == s.zero1Im) return 1.0;
        return factor(s.zero1Re, s.zero1Im) / factor(s.pole1Re, s.pole1Im);
    }
    return factor(s.zero1Re, s.zero1Im) * factor(s.zero2Re, s.zero2Im) /
           (factor(s.pole1Re, s.pole1Im) * factor(s.pole2Re, s.pole2Im));
}

double MonicMagnitude(const CabinetEntry& e, double hz) {
    Complex h = 1.0;
    for (const auto& s : e.sections)
        h *= SectionResponse(s, hz);
    return std::abs(h);
}

double EntryLoudnessDb(const CabinetEntry& e, double gain) {
    std::vector<double> hz, magnitude;
    for (int i = 0; i <= 200; ++i) {
        const double f = kLoudnessLowHz * std::pow(kLoudnessHighHz / kLoudnessLowHz, i / 200.0);
        hz.push_back(f);
        magnitude.push_back(gain * MonicMagnitude(e, f));
    }
    return LoudnessDb(hz, magnitude);
}

CabinetEntry Design(int cabinet, int microphone, int position) {
    CabinetEntry e{};
    SectionList s(e);
    const PositionRow& p = kPositionRows[position];
    // Rooms are heard through an omnidirectional measurement capsule whatever microphone is chosen.
    static constexpr MicrophoneRow kRoomMicrophone{"ROOM", Capsule::Measurement, 20, 0.0f, 8000, 0.0f, 20000, 0.7f};
    const MicrophoneRow& m = p.room ? kRoomMicrophone : kMicrophoneRows[microphone];
    AddCabinet(s, cabinet, position);
    if (kCabinetRows[cabinet].kind != Kind::DirectBox) AddMicrophone(s, m, p, kCabinetRows[cabinet]);
    e.gain = 1.0f;
    e.gain = static_cast<float>(std::pow(10.0, -EntryLoudnessDb(e, 1.0) / 20.0));
    return e;
}

EntryTable Build() {
    EntryTable t{};
    for (int cabinet = 0; cabinet < kCabinetCount; ++cabinet) {
        const Kind kind = kCabinetRows[cabinet].kind;
        const bool rotator = kind == Kind::RotatorHorn || kind == Kind::RotatorDrum;
        for (int microphone = 0; microphone < kMicrophoneCount; ++microphone) {
            for (int position = 0; position < kPositionCount; ++position) {
                const int slot = position + 25 * cabinet + 5 * microphone;
                // Shared entries: one for the direct box, one per position for the rotors, one room position per
                // guitar cabinet for every microphone; bass cabinets repeat their distant position for the room.
                int same = -1;
                if (kind == Kind::DirectBox && (microphone > 0 || position > 0))
                    same = 25 * cabinet;
                else if (rotator && microphone > 0)
                    same = position + 25 * cabinet;
                else if (kind == Kind::Guitar && position == 4 && microphone > 0)
                    same = 4 + 25 * cabinet;
                else if (kind == Kind::Bass && position == 4)
                    same = 3 + 25 * cabinet + 5 * microphone;
                if (same >= 0) {
                    t.selection[static_cast<std::size_t>(slot)] = t.selection[static_cast<std::size_t>(same)];
                    continue;
                }
                t.selection[static_cast<std::size_t>(slot)] = static_cast<int>(t.entries.size());
                t.entries.push_back(Design(cabinet, microphone, kind == Kind::Bass && position == 4 ? 3 : position));
            }
        }
    }
    return t;
}

// In-place radix-2 transform; `inverse` without the 1/n scale.
void Fft(std::vector<Complex>& x, bool inverse) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? 2.0 : -2.0) * kPi / static_cast<double>(len);
        const Complex w(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            Complex wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Complex a = x[i + k];
                const Complex b = x[i + k + len / 2] * wk;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                wk *= w;
            }
        }
    }
}

} // namespace

const EntryTable& Entries() {
    static const EntryTable table = Build();
    return table;
}

int EntryIndex(int cabinet, int microphone, int position) {
    cabinet = std::clamp(cabinet, 0, kCabinetCount - 1);
    microphone = std::clamp(microphone, 0, kMicrophoneCount - 1);
    position = std::clamp(position, 0, kPositionCount - 1);
    return Entries().selection[static_cast<std::size_t>(position + 25 * cabinet + 5 * microphone)];
}

const CabinetEntry& Entry(int cabinet, int microphone, int position) {
    return Entries().entries[static_cast<std::size_t>(EntryIndex(cabinet, microphone, position))];
}

double Magnitude(const CabinetEntry& entry, double hz) {
    return entry.gain * MonicMagnitude(entry, hz);
}

double LoudnessDb(const std::vector<double>& hz, const std::vector<double>& magnitude) {
    double sum = 0.0, weight = 0.0;
    for (std::size_t i = 0; i < hz.size(); ++i) {
        if (hz[i] < kLoudnessLowHz || hz[i] > kLoudnessHighHz) continue;
        // Equal weight per octave: each point stands for the logarithmic width around it.
        const double lo = i > 0 ? std::log(hz[i] / hz[i - 1]) : 0.0;
        const double hi = i + 1 < hz.size() ? std::log(hz[i + 1] / hz[i]) : 0.0;
        const double w = 0.5 * (lo + hi);
        sum += w * magnitude[i] * magnitude[i];
        weight += w;
    }
    return weight > 0.0 ? 10.0 * std::log10(std::max(sum / weight, 1e-30)) : -300.0;
}

void RenderResponse(const CabinetEntry& entry, double sampleRate, float* out, int length, int delayFrames) {
    if (length <= 0) return;
    std::fill(out, out + length, 0.0f);
    delayFrames = std::clamp(delayFrames, 0, length - 1);
    const int frames = length - delayFrames;
    // The minimum-phase response of the band-limited magnitude through the real cepstrum: all the energy at the
    // start, nothing before it, whatever the rate.
    std::size_t n = 1;
    while (n < static_cast<std::size_t>(8 * frames) || n < 8192)
        n <<= 1;
    std::vector<Complex> x(n);
    constexpr double kFloor = 1e-7; // -140 dB: the logarithm of a transmission zero stays finite
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const double hz = static_cast<double>(k) * sampleRate / static_cast<double>(n);
        x[k] = std::log(std::max(Magnitude(entry, hz), kFloor));
        if (k > 0 && k < n / 2) x[n - k] = x[k];
    }
    Fft(x, true);
    for (auto& v : x)
        v = Complex(v.real() / static_cast<double>(n), 0.0);
    for (std::size_t k = 1; k < n / 2; ++k) {
        x[k] *= 2.0;
        x[n - k] = 0.0;
    }
    Fft(x, false);
    for (auto& v : x)
        v = std::exp(v);
    Fft(x, true);
    const int fade = std::max(1, frames / 8);
    for (int t = 0; t < frames; ++t) {
        double v = x[static_cast<std::size_t>(t)].real() / static_cast<double>(n);
        const int left = frames - t;
        if (left <= fade) v *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(left) / fade);
        out[delayFrames + t] = static_cast<float>(v);
    }
}

} // namespace MV::DSP::Cabinets

namespace MV::DSP {
namespace {

std::array<CabinetResponseRecord, kCabinetResponseCount> BuildResponses() {
    std::array<CabinetResponseRecord, kCabinetResponseCount> records{};
    // A peak of `height` at the resonance: gain * s (s + 1e5) / ((s + damping)^2 + hz^2) reaches
    // gain * 1e5 / (2 damping) there.
    constexpr float kFarZero = -100000.0f;
    for (int i = 0; i < kNoCabinet; ++i) {
        const Cabinets::ElectricalRow& e = Cabinets::kElectricalRows[i];
        CabinetResponseRecord& r = records[static_cast<std::size_t>(i)];
        r.zero2 = {kFarZero, 0.0f};
        r.pole1 = {-e.resonanceDamping, e.resonanceHz};
        r.pole2 = {-e.resonanceDamping, -e.resonanceHz};
        r.gain1 = e.resonanceHeight * 2.0f * e.resonanceDamping / -kFarZero;
        r.zero4 = {kFarZero, 0.0f};
        r.pole3 = {-e.secondDamping, e.secondHz};
        r.pole4 = {-e.secondDamping, -e.secondHz};
        r.gain2 = e.secondHeight * 2.0f * e.secondDamping / -kFarZero;
        r.zero5 = {-e.coilZeroHz, 0.0f};
        r.pole5 = {-e.coilPoleHz, 0.0f};
        r.gain3 = e.coilGain;
        r.outputMultiplier = e.outputMultiplier;
    }
    return records;
}

} // namespace

const CabinetResponseRecord& CabinetResponse(int cabinet) {
    static const auto records = BuildResponses();
    if (cabinet < 0 || cabinet >= kCabinetResponseCount) cabinet = kNoCabinet;
    return records[static_cast<std::size_t>(cabinet)];
}

} // namespace MV::DSP
