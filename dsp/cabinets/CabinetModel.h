#pragma once
// The physical description of every cabinet, microphone and microphone position, and the one generator that turns it
// into what the cabinet effects need: analogue pole/zero sections (the filter cabinet), minimum-phase impulse
// responses at any sample rate (the convolution cabinets) and the loudspeaker's electrical response (the amplifiers).
// The tables are readable rows of physical values in dsp/cabinets/data/; everything else is computed from them on
// first use, deterministically, and never changes afterwards.

#include "dsp/cabinets/CabinetResponseRecord.h"

#include <array>
#include <vector>

namespace MV::DSP::Cabinets {

enum class Kind { Guitar, Bass, RotatorHorn, RotatorDrum, DirectBox };
enum class Back { Closed, Open };
enum class Capsule { Dynamic, Condenser, Ribbon, Measurement };

// One cabinet: its speakers, its enclosure and the acoustic response of the cone as a close microphone hears it.
struct CabinetRow {
    const char* name;
    Kind kind;
    int speakers;
    float speakerInches;
    Back back;
    float resonanceHz; // the low resonance of the cone in the enclosure
    float resonanceQ;
    float bodyHz; // low-mid body: the thump of a closed box, the cancellation dip of an open one
    float bodyDb;
    float midHz; // the mid-range colour of the speaker
    float midDb;
    float presenceHz; // the cone's presence peak
    float presenceDb;
    float breakupHz; // where the cone stops moving as one piece
    float breakupDb; // size of the break-up peaks and dips
    float topHz;     // the cone's upper limit, above which it falls steeply
};

struct MicrophoneRow {
    const char* name;
    Capsule capsule;
    float lowCutHz;    // the capsule's low-frequency limit
    float proximityDb; // bass rise at 10 cm on axis (0 for omni capsules)
    float presenceHz;
    float presenceDb;
    float topHz; // upper limit of the capsule
    float topQ;
};

struct PositionRow {
    const char* name;
    float offAxisDegrees; // angle between the cone's axis and the microphone
    float distanceMetres; // from the grille
    bool room;            // a room position: the microphone type hardly matters there
};

// The electrical side: the impedance peaks of the loudspeaker in its enclosure and the voice coil's rise.
struct ElectricalRow {
    float resonanceHz, resonanceDamping, resonanceHeight;     // main peak: pole -damping +- j resonance
    float secondHz, secondDamping, secondHeight;              // second peak
    float coilZeroHz, coilPoleHz, coilGain, outputMultiplier; // first-order shelf
};

inline constexpr int kCabinetCount = 28;
inline constexpr int kMicrophoneCount = 5;
inline constexpr int kPositionCount = 5;
inline constexpr int kSectionsPerEntry = 23;
inline constexpr int kSelectionSize = kCabinetCount * kMicrophoneCount * kPositionCount;

extern const CabinetRow kCabinetRows[kCabinetCount];
extern const MicrophoneRow kMicrophoneRows[kMicrophoneCount];
extern const PositionRow kPositionRows[kPositionCount];
extern const ElectricalRow kElectricalRows[kNoCabinet];

// One second-order section of an analogue prototype in hertz (s / 2 pi): two zeros, then two poles, each (re, im).
// A first-order section has zero 2 equal to pole 2; an identity section has all four roots equal.
struct SectionRecord {
    float zero1Re, zero1Im, zero2Re, zero2Im;
    float pole1Re, pole1Im, pole2Re, pole2Im;
};

// The response of one cabinet, microphone and position: gain times the product of the sections' monic factors.
struct CabinetEntry {
    SectionRecord sections[kSectionsPerEntry];
    float gain;
};

struct EntryTable {
    std::vector<CabinetEntry> entries;
    // Indexed by position + 25 * cabinet + 5 * microphone.
    std::array<int, kSelectionSize> selection;
};

// Built on first use; safe to call from any thread.
const EntryTable& Entries();

// The entry of a cabinet, microphone and position, each clamped to its range.
int EntryIndex(int cabinet, int microphone, int position);
const CabinetEntry& Entry(int cabinet, int microphone, int position);

// |H(j f)| of an entry, gain included.
double Magnitude(const CabinetEntry& entry, double hz);

// The loudness measure all entries are matched to: the mean power of |H| over 80 Hz .. 5 kHz on a logarithmic
// frequency axis (the band where a guitar's energy lies), in decibels.
double LoudnessDb(const std::vector<double>& hz, const std::vector<double>& magnitude);

// Writes `length` samples of the entry's minimum-phase impulse response at `sampleRate`, delayed by `delayFrames`,
// with its tail faded over the last eighth. The gain of the response is independent of the rate. Allocates.
void RenderResponse(const CabinetEntry& entry, double sampleRate, float* out, int length, int delayFrames = 0);

} // namespace MV::DSP::Cabinets
