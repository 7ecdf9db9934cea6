/*
 * Measures a tempo from the spacing of taps. TapAt lets IsSeriesContinuingAt decide whether a tap
 * extends the running series or starts a new one; interval, tempo and window then follow from the
 * first tap, the last tap and the count.
 */
#include "dsp/time/TempoTap.h"

#include "gp/threads/Timing.h"

namespace MV::DSP {

std::uint64_t TempoTap::NowMilliseconds() {
    return static_cast<std::uint64_t>(GP::TicksToMilliseconds(GP::ReadPerformanceCounter()));
}

void TempoTap::TapAt(std::uint64_t now) {
    if (IsSeriesContinuingAt(now)) {
        ++tapCount;
        lastTap = now;
        return;
    }
    tapCount = 1;
    firstTap = now;
    lastTap = 0;
}

bool TempoTap::IsSeriesContinuingAt(std::uint64_t now) const {
    if (tapCount == 0) return false;
    if (tapCount == 1) {
        // lastTap is still 0 after one tap, so the gap runs from firstTap. A limit of 20 allows up
        // to 3000 ms.
        const auto dt = static_cast<std::uint32_t>(now - firstTap);
        return dt == 0 || 60000.0 / dt >= tempoLimit;
    }
    const auto dt = static_cast<std::uint32_t>(now - lastTap);
    // With a 500 ms average, a gap of 520 ms continues the series and 530 ms ends it.
    return dt == 0 || kTolerance * 60000.0 / dt > GetTempo();
}

std::uint32_t TempoTap::GetAverageInterval() const {
    if (tapCount < 2) return 0;
    return static_cast<std::uint32_t>(lastTap - firstTap) / static_cast<std::uint32_t>(tapCount - 1);
}

double TempoTap::GetTempo() const {
    const std::uint32_t interval = GetAverageInterval();
    return interval == 0 ? 0.0 : 60000.0 / interval;
}

// The factor is 1 / 1.05, so a 500 ms average gives a window of 525 ms.
double TempoTap::GetTapWindow() const {
    const double tempo = GetTempo();
    return tempo > 0.0 ? 60000.0 / (tempo * 0.9523809523809523) : 0.0;
}

} // namespace MV::DSP
