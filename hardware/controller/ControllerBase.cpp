/*
 * Keeps one level per indicator lamp behind a lock and widens the text of two queries that derived
 * classes answer. A setter's result tells the caller whether a level really changed, and
 * CopyIndicatorLevels takes its snapshot under the same lock.
 */
#include "hardware/controller/ControllerBase.h"

#include "gp/text/Convert.h"

#include <algorithm>

namespace MV::MHL2 {

ControllerBase::ControllerBase(std::size_t indicatorCount)
    : levels_(indicatorCount, 0) {
    (void)levelsLock_.Create();
}

ControllerBase::~ControllerBase() = default;

bool ControllerBase::SetIndicatorLevel(std::size_t index, std::uint8_t level) {
    GP::MutexLock hold(levelsLock_);
    if (index >= levels_.size()) return false;
    level = std::min(level, kMaxIndicatorLevel);
    if (levels_[index] == level) return false;
    levels_[index] = level;
    return true;
}

bool ControllerBase::SetIndicatorFraction(std::size_t index, float fraction) {
    // The negated test also catches NaN, which fails every comparison and so becomes 0.
    if (!(fraction >= 0.0f)) fraction = 0.0f;
    fraction = std::min(fraction, 1.0f);
    // The conversion drops the fraction: 0.5 gives 63 * 0.5 = 31.5, which is set as level 31.
    return SetIndicatorLevel(index, static_cast<std::uint8_t>(kMaxIndicatorLevel * fraction));
}

void ControllerBase::CopyIndicatorLevels(std::span<std::uint8_t> out) const {
    GP::MutexLock hold(levelsLock_);
    std::copy_n(levels_.begin(), std::min(out.size(), levels_.size()), out.begin());
}

bool ControllerBase::QueryDgDWide(std::u16string& text) {
    std::string narrow;
    if (!QueryDgD(narrow)) return false;
    text = GP::WidenToWString(narrow.data(), narrow.size());
    return true;
}

bool ControllerBase::QueryCgSWide(std::u16string& text) {
    std::string narrow;
    if (!QueryCgS(narrow)) return false;
    text = GP::WidenToWString(narrow.data(), narrow.size());
    return true;
}

} // namespace MV::MHL2
