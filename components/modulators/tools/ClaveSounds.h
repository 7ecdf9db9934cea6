#pragma once
// The metronome's own click sounds: two short clave strokes, a high one for accented beats and a low one for the
// others, each a few decaying partials behind a short attack. They are made deterministically, at the rate they will
// play at, as 16-bit mono WAV images in memory, so that they take the same decoding path as a click file chosen by
// the user. A stroke sounds from its first sample: the click falls on the beat's own frame.

#include "media/stream/AudioStream.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MV::TAV::COMP {

enum class ClaveSound { High, Low };

struct ClavePartial {
    float hz;
    float level; // relative to the stroke's first partial
    float decay; // seconds to fall by 1/e
};

struct ClaveRecipe {
    ClavePartial partials[3];
    float attack; // seconds of raised-cosine rise
    float length; // seconds
    float peak;   // linear peak of the whole stroke
};

// Hard wood struck on hard wood: a strong body mode and two weaker, faster inharmonic ones above it.
inline constexpr ClaveRecipe kHighClave{
    {{2500.0f, 1.0f, 0.012f}, {5230.0f, 0.30f, 0.006f}, {7910.0f, 0.10f, 0.004f}}, 0.0005f, 0.060f, 0.7f};
inline constexpr ClaveRecipe kLowClave{
    {{1720.0f, 1.0f, 0.018f}, {3610.0f, 0.35f, 0.009f}, {5790.0f, 0.12f, 0.005f}}, 0.0005f, 0.080f, 0.7f};

// The stroke as samples at `rate` Hz, normalised to its recipe's peak.
[[nodiscard]] std::vector<float> RenderClave(const ClaveRecipe& recipe, int rate);
// The stroke as a complete WAV file image.
[[nodiscard]] std::vector<std::uint8_t> ClaveWaveImage(ClaveSound sound, int rate);
// A decoder over its own copy of that image; null when the image does not parse.
[[nodiscard]] std::unique_ptr<MEDIA::AudioDecoderStream> OpenClave(ClaveSound sound, int rate);

} // namespace MV::TAV::COMP
