#pragma once
// The multi-microphone set-ups of the control room and the matched cabinets: which cabinet, which microphones where.
// Their responses are rendered from the cabinet rows (dsp/cabinets/CabinetModel.h) at the host's rate; a set-up's
// cabinet number is also the amplifier-settings code, the number of its electrical response.

#include "dsp/cabinets/CabinetResponseRecord.h"

namespace MV::DSP::Cabinets {

// One microphone of a set-up: its type and position on the set-up's cabinet.
struct MicrophonePlacement {
    int microphone;
    int position;
};

struct CabinetSetup {
    int number;
    const char* name;
    int cabinet;
    int microphoneCount; // 6 or 7
    MicrophonePlacement microphones[8];
};

struct MatchedCabinetRecord {
    int number;
    const char* name;
    int cabinet;
    MicrophonePlacement microphoneA, microphoneB;
    float gainDb;
};

// The nominal form of a response: 4,096 frames at 96 kHz. It is rendered at the host's rate for the same duration.
inline constexpr int kResponseRate = 96000;
inline constexpr int kResponseFrames = 4096;
int ResponseFrames(float sampleRate);

inline constexpr int kCabinetSetupCount = 10;
extern const CabinetSetup kCabinetSetups[kCabinetSetupCount];
extern const int kMatchedCabinetCount;
extern const MatchedCabinetRecord kMatchedCabinets[];

// Lookup by number; a number that is not found gives the first record.
const CabinetSetup& FindCabinetSetup(int number);
const MatchedCabinetRecord& FindMatchedCabinet(int number);

// The impulse of one microphone of `cabinet` at `sampleRate`, `length` frames, delayed by the microphone's distance
// beyond the closest position (the time of flight, so that close and distant microphones comb when mixed).
void RenderPlacement(int cabinet, MicrophonePlacement placement, float sampleRate, float* out, int length);

} // namespace MV::DSP::Cabinets
