/*
 * Varies LevelMeter purely by overriding its virtual getters; level handling and painting stay in
 * the base class. PedalLevelMeter switches off the clip indicator and the gradual fall, and the
 * two horizontal meters inherit both choices while changing pictures, segment width and
 * orientation. Their constructors also move the warn threshold, which the getters do not cover.
 */
#pragma once
// The meters of the pedal views: a plain lit column without warning colours or clip indicator that follows the
// level without fall-back, and two horizontal rows of larger segments for the pedal and live views.

#include "gui/controls/meters/LevelMeter.h"

namespace MV::TAV::GUI {

class PedalLevelMeter : public LevelMeter {
public:
    static constexpr const char* kClassName = "PedalLevelMeter";

    [[nodiscard]] std::int32_t GetOffPicture() const override { return 241; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return 3; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return 241; }
    // Same picture as the lit segment, so crossing the warn level, still at its default here,
    // changes nothing on screen.
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return 3; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return 241; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return 3; }
    [[nodiscard]] std::int32_t GetSegmentHeight() const override { return 2; }
    [[nodiscard]] std::int32_t GetSegmentWidth() const override { return 2; }
    [[nodiscard]] bool IsVertical() const override { return true; }
    [[nodiscard]] bool HasClipIndicator() const override { return false; }
    // A fall of a whole bar per update lets SetLevel take the new level at once. The value stored
    // by SetDecay has no effect here.
    [[nodiscard]] float GetDecay() const override { return 1.0f; }
    [[nodiscard]] std::int32_t GetClipHoldUpdates() const override { return 0; }
};

// Warn and clip levels beyond the bar: no warning zone.
class HorizPedalLevelMeter : public PedalLevelMeter {
public:
    static constexpr const char* kClassName = "HorizPedalLevelMeter";
    // At twice the bar's length the threshold lies past the last segment, whatever the width.
    static constexpr float kUnreachedLevel = 2.0f;

    HorizPedalLevelMeter();

    [[nodiscard]] std::int32_t GetOffPicture() const override { return 1227; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return 1226; }
    // A segment in the warning zone would be left blank, so these meters rely on the warn level
    // staying out of reach.
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetSegmentWidth() const override { return 6; }
    [[nodiscard]] bool IsVertical() const override { return false; }
};

// Derives from PedalLevelMeter, not from the other horizontal meter, and borrows only its
// kUnreachedLevel. A bar 80 pixels wide holds ten segments, five of them lit at level 0.5.
class LiveHorizPedalLevelMeter : public PedalLevelMeter {
public:
    static constexpr const char* kClassName = "LiveHorizPedalLevelMeter";

    LiveHorizPedalLevelMeter();

    [[nodiscard]] std::int32_t GetOffPicture() const override { return 1253; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return 1252; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetSegmentWidth() const override { return 8; }
    [[nodiscard]] bool IsVertical() const override { return false; }
};

} // namespace MV::TAV::GUI
