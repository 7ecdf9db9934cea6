/*
 * Feeds a signal held in memory through an instrument block by block and gathers the result in
 * memory. The settings are checked first, then the instrument is set up and must settle before its
 * latency is read, since that figure fixes both the number of frames to render and the shift of
 * the output. The loop then refills one set of scratch buffers, moves the transport on and
 * renders, until input and latency are both used up. Each refusal comes before `output` is
 * touched.
 */
#include "host/command/OfflineRender.h"

#include "dsp/base/RenderControlWord.h"

#include <algorithm>

namespace MV::HOST {

namespace {
constexpr int kOutputs = 2;
constexpr std::size_t kProgressSteps = 100;
} // namespace

bool RenderOffline(TAV::AUDIO::TolvarAudioClassTV& instrument, const std::vector<std::vector<float>>& input,
                   double sampleRate, const OfflineRenderOptions& options, std::vector<std::vector<float>>& output,
                   std::u16string& error) {
    if (input.empty() || input.size() > 2 || (input.size() == 2 && input[0].size() != input[1].size())) {
        error = u"the input must have one or two channels of one length";
        return false;
    }
    if (options.blockSize < 1 || options.blockSize > AB::IInstrument::kMaxBlockFrames) {
        error = u"the block size must lie between 1 and 8192 frames";
        return false;
    }
    if (!AB::IInstrument::RunsAt(sampleRate)) {
        error = u"the sample rate must lie between 8000 and 384000 Hz";
        return false;
    }
    instrument.SetSampleRate(sampleRate);
    instrument.SetOverloadProtection(false);
    if (!instrument.WaitUntilSettled(options.settleMilliseconds)) {
        error = u"the rack did not finish loading its cabinets in time";
        return false;
    }

    const std::size_t length = input[0].size();
    const auto latency = static_cast<std::size_t>(std::max(0, instrument.GetLatency()));
    // With 1000 input frames, a latency of 64 and blocks of 512, total is 1064, rendered as 512,
    // 512 and 40 frames.
    const std::size_t total = length + latency; // the tail of silence brings the delayed end out
    output.assign(kOutputs, std::vector<float>(length, 0.0f));
    const auto block = static_cast<std::size_t>(options.blockSize);
    std::vector<float> in[2], out[kOutputs];
    // With a one-channel input the loop never writes in[1], so it keeps these zeros. The pointers
    // taken below hold only while none of these vectors is resized.
    for (auto& b : in)
        b.assign(block, 0.0f);
    for (auto& b : out)
        b.assign(block, 0.0f);
    const float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[kOutputs] = {out[0].data(), out[1].data()};

    DSP::TransportInfo transport;
    transport.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid |
                      DSP::TransportInfo::kPositionValid | DSP::TransportInfo::kMeterValid;
    transport.tempo = options.tempo;

    instrument.Activate();
    // The plug-in renders under this control word; so does the command, so that both give the same bytes.
    const DSP::RenderControlWordScope controlWord;
    std::size_t nextReport = 0;
    for (std::size_t at = 0; at < total; at += block) {
        const std::size_t n = std::min(block, total - at);
        for (std::size_t c = 0; c < input.size(); ++c)
            for (std::size_t i = 0; i < n; ++i)
                in[c][i] = at + i < length ? input[c][at + i] : 0.0f;
        // The position is in quarter notes: frame 24000 at 48000 Hz and tempo 120 is 0.5 * 120 /
        // 60 = 1.
        transport.SetPosition(static_cast<double>(at) / sampleRate * options.tempo / 60.0);
        transport.samplePosition = static_cast<std::int32_t>(at);
        instrument.Render(inputs, outputs, static_cast<int>(n), {}, transport);
        // The first `latency` frames rendered are dropped. With 1000 frames and a latency of 64,
        // rendered frame 64 lands at 0 and frame 1063 at 999, so the index stays inside `output`.
        for (int c = 0; c < kOutputs; ++c)
            for (std::size_t i = 0; i < n; ++i)
                if (at + i >= latency) output[static_cast<std::size_t>(c)][at + i - latency] = out[c][i];
        // At most one report a block and 100 in the loop, as `at` stays below `total`; the final
        // 1.0 comes after it.
        if (options.progress && at * kProgressSteps >= nextReport * total) {
            options.progress(static_cast<double>(at) / static_cast<double>(total));
            ++nextReport;
        }
    }
    instrument.Deactivate();
    if (options.progress) options.progress(1.0);
    return true;
}

} // namespace MV::HOST
