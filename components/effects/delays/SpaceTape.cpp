#include "components/effects/delays/SpaceTape.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {
namespace {

constexpr std::uint32_t kShortestTapMs = 60;  // head 1 at full speed
constexpr std::uint32_t kHeadOneUpToMs = 240; // head 1 at the slowest speed
constexpr std::uint32_t kHeadTwoUpToMs = 480;
constexpr std::uint32_t kLongestTapMs = 960; // head 4 at the slowest speed
constexpr float kHeadDelayMs = 60.0f;        // a head's delay per head number at full speed

} // namespace

void SpaceTapeAU::CreateParameters() {
    ComponentAudioBase::CreateParameters();
    first.CreateAll(*this);
    BoolParameter* tapButton = AddBoolParameter(&tapAdaptor, u"Tap Tempo", u"tp", OnOffText, false, false);
    tapButton->SetFlags(ParameterFlag::kTwoState | ParameterFlag::kMomentary);
    more.CreateAll(*this);
    StampParameters(7, 1, 22, 13, 0);
}

void SpaceTapeAU::SetDefaults() {
    first.SetDefaults(*this);
    more.SetDefaults(*this);
}

void SpaceTapeAU::TapAt(std::uint64_t milliseconds) {
    tap.TapAt(milliseconds);
    if (!tap.HasTempo()) return;
    std::uint32_t interval = tap.GetAverageInterval();
    int head = 4;
    if (interval <= kHeadOneUpToMs) {
        head = 1;
        interval = std::max(interval, kShortestTapMs);
    } else if (interval <= kHeadTwoUpToMs) {
        head = 2;
    } else {
        interval = std::min(interval, kLongestTapMs);
    }
    // H x 60 x 4^(1 - s) = I, so s = 1 + log4(H x 60 / I).
    const float ratio = static_cast<float>(head) * kHeadDelayMs / static_cast<float>(interval);
    const float speed = 1.0f + std::log(ratio) / std::log(4.0f);
    FindParameterById(u"h1")->SetValueInt(head);
    FindParameterById(u"h2")->SetValueInt(head);
    FindParameterById(u"s")->SetValueFloat(speed);
}

} // namespace MV::TAV::COMP
