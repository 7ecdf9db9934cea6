// The valve stages of the amplifier models: triode gain stages and phase-splitter halves as S-curves from cut-off
// to grid current, power valves convex from cut-off and then straight. Each row gives the curve's value at its first,
// middle and last point and the steepness (per point) that sets the stage's small-signal gain; the generator fits
// its shape through them. Two curves whose course is known in more detail are drawn through all their points.
// Steepness 0.03 gives a triode stage a gain of about 30 about its middle; rows whose middle value lies close to
// one end need a steeper curve to reach it. A few stages are steeper again so that their amplifiers' default levels
// lie near the others': the splitter halves of TavUeberschall (0.08), the triodes of TavFender (0.052) and the gain
// triode of TavSVT (0.1). Two clean amplifiers have gentler stages so that they stay under 3 % distortion with their
// volumes low and still break up when turned up: the power valves of TavAC30 (0.015) and the two triodes of
// TavTweedLux (0.015).

#include "dsp/curves/CurveRows.h"

#include <array>

namespace MV::DSP::WaveShapingTables {
namespace {

// A power of two, so the constant is exact in binary: about 0.0000153. Every valve row is built
// with this same value, whatever its shape.
constexpr double kSixteenBit = 1.0 / 65536.0;

// The short form in which a stage is written down. The constructor of ValveCurves expands each one
// into a full CurveRow, supplying what all rows share: the table length of 256, the anchor
// positions and kSixteenBit.
struct ValveRow {
    // Must match the row's place in the table: the lookup goes by position, counted from
    // UeberschallInput, and does not compare this field. A row inserted out of step with the enum
    // order would shift the curves of all rows after it.
    CurveId id;
    const char* name;
    // The two Monotone rows are the ones that DetailedPoints knows. A further row drawn through
    // many points needs both this shape and a case in that function.
    CurveShape shape;
    // The middle value lies strictly between the other two in every row, so a row either rises or
    // falls throughout. UeberschallInput falls from 0.8389 through 0.2797 to 0.2073, while
    // UeberschallSplitterP rises from 0.5009 through 0.6568 to 0.8743.
    double first, middle, last; // values at points 0, 128 and 255
    // Positive in falling rows as well: the direction of a curve shows only in the order of its
    // three values, not in a sign here.
    double steepness;
    // An end segment with two equal values gets slope 0 in the working table of TableBase, so
    // extending that segment holds the end value instead of running on. The detailed point lists
    // agree with their rows: the Both row repeats its value at each end, the Low row at entries 0
    // and 1 only.
    FlatEnds flat;
};

// clang-format off
constexpr ValveRow kValveRows[] = {
    // Ultraschall
    {CurveId::UeberschallInput, "UeberschallInput", CurveShape::Logistic, 0.8389, 0.2797, 0.2073, 0.03, FlatEnds::None},
    {CurveId::UeberschallDrive1, "UeberschallDrive1", CurveShape::Logistic, 0.862, 0.4012, 0.3489, 0.03, FlatEnds::Both},
    {CurveId::UeberschallDrive2, "UeberschallDrive2", CurveShape::Logistic, 0.8569, 0.4054, 0.3329, 0.03, FlatEnds::Low},
    {CurveId::UeberschallDrive3, "UeberschallDrive3", CurveShape::Logistic, 0.7784, 0.4218, 0.3632, 0.03, FlatEnds::Both},
    {CurveId::UeberschallClean, "UeberschallClean", CurveShape::Logistic, 0.7994, 0.7435, 0.4243, 0.03, FlatEnds::Low},
    {CurveId::UeberschallCommon, "UeberschallCommon", CurveShape::Logistic, 0.825, 0.6767, 0.4938, 0.03, FlatEnds::None},
    {CurveId::UeberschallSplitterP, "UeberschallSplitterP", CurveShape::Logistic, 0.5009, 0.6568, 0.8743, 0.08, FlatEnds::Both},
    {CurveId::UeberschallSplitterN, "UeberschallSplitterN", CurveShape::Logistic, 0.9249, 0.7187, 0.5324, 0.08, FlatEnds::Low},
    // Rectifier
    {CurveId::RectifierA2btoA3a, "RectifierA2btoA3a", CurveShape::Logistic, 0.7175, 0.5908, 0.2829, 0.03, FlatEnds::Both},
    {CurveId::RectifierR_G2atoA2a, "RectifierR_G2atoA2a", CurveShape::Logistic, 0.9298, 0.7223, 0.4298, 0.03, FlatEnds::Both},
    {CurveId::RectifierG2btoA2b, "RectifierG2btoA2b", CurveShape::Logistic, 0.9874, 0.9722, 0.9309, 0.03, FlatEnds::Low},
    {CurveId::RectifierG5batoA5a, "RectifierG5batoA5a", CurveShape::Logistic, 0.3, 0.5474, 0.9, 0.03, FlatEnds::Both},
    {CurveId::RectifierG5batoA5b, "RectifierG5batoA5b", CurveShape::Logistic, 0.9, 0.6274, 0.3, 0.03, FlatEnds::Both},
    {CurveId::RectifierR_G7toI67, "RectifierR_G7toI67", CurveShape::Softplus, 0.04096, 0.1635, 1.0, 0.03, FlatEnds::Low},
    // HotPlexi
    {CurveId::ModPlexiStage1, "ModPlexiStage1", CurveShape::Logistic, 0.933, 0.9291, 0.4443, 0.0402, FlatEnds::None},
    {CurveId::ModPlexiStage2, "ModPlexiStage2", CurveShape::Logistic, 0.8366, 0.6961, 0.4399, 0.03, FlatEnds::None},
    {CurveId::ModPlexiStage3, "ModPlexiStage3", CurveShape::Logistic, 0.7602, 0.7172, 0.3146, 0.03, FlatEnds::None},
    {CurveId::ModPlexiSplitterP, "ModPlexiSplitterP", CurveShape::Logistic, 0.48, 0.6215, 0.8553, 0.03, FlatEnds::None},
    {CurveId::ModPlexiSplitterN, "ModPlexiSplitterN", CurveShape::Logistic, 0.8995, 0.6344, 0.4839, 0.03, FlatEnds::None},
    {CurveId::ModPlexiPowerTube, "ModPlexiPowerTube", CurveShape::Softplus, 0.000906, 0.045, 0.3547, 0.03, FlatEnds::None},
    // Plexi
    {CurveId::PlexiInItoA1B, "PlexiInItoA1B", CurveShape::Logistic, 0.9059, 0.5767, 0.3807, 0.03, FlatEnds::Both},
    {CurveId::PlexiA1BtoK2B, "PlexiA1BtoK2B", CurveShape::Logistic, 0.9267, 0.7046, 0.2964, 0.03, FlatEnds::Both},
    {CurveId::PlexiG3AtoA3A, "PlexiG3AtoA3A", CurveShape::Logistic, 0.8982, 0.7839, 0.541, 0.03, FlatEnds::Low},
    {CurveId::PlexiG3AtoA3B, "PlexiG3AtoA3B", CurveShape::Logistic, 0.5275, 0.6678, 0.8432, 0.03, FlatEnds::Low},
    {CurveId::PlexiG4toIA4, "PlexiG4toIA4", CurveShape::Monotone, 1.573e-06, 0.1293, 0.6858, 0.03, FlatEnds::Low},
    // Lead800MK2
    {CurveId::JCM800Stage1, "JCM800Stage1", CurveShape::Logistic, 0.98, 0.4, 0.02, 0.02, FlatEnds::None},
    {CurveId::JCM800Stage2, "JCM800Stage2", CurveShape::Logistic, 0.98, 0.75, 0.02, 0.02, FlatEnds::None},
    {CurveId::JCM800BoostStage, "JCM800BoostStage", CurveShape::Logistic, 0.98, 0.842, 0.02, 0.03, FlatEnds::None},
    {CurveId::JCM800SplitterP, "JCM800SplitterP", CurveShape::Logistic, 0.02, 0.3788, 0.98, 0.08, FlatEnds::None},
    {CurveId::JCM800SplitterN, "JCM800SplitterN", CurveShape::Logistic, 0.98, 0.2788, 0.02, 0.08, FlatEnds::None},
    {CurveId::JCM800PowerTube, "JCM800PowerTube", CurveShape::Softplus, 0, 0.1604, 1, 0.038, FlatEnds::Low},
    // CitrusDrive
    {CurveId::OrangeStage1, "OrangeStage1", CurveShape::Logistic, 0.837, 0.3075, 0.1626, 0.03, FlatEnds::Low},
    {CurveId::OrangeStage2, "OrangeStage2", CurveShape::Logistic, 0.9, 0.7803, 0.05, 0.03, FlatEnds::Low},
    {CurveId::OrangeStage3, "OrangeStage3", CurveShape::Logistic, 0.9, 0.09741, 0.02, 0.03, FlatEnds::Low},
    {CurveId::OrangeSplitterP, "OrangeSplitterP", CurveShape::Logistic, 0.06922, 0.2705, 0.4755, 0.03, FlatEnds::None},
    {CurveId::OrangeSplitterN, "OrangeSplitterN", CurveShape::Logistic, 0.9, 0.514, 0.3, 0.03, FlatEnds::High},
    // AC30
    {CurveId::AC30IntoA1a, "AC30IntoA1a", CurveShape::Logistic, 0.8491, 0.636, 0.2602, 0.03, FlatEnds::Both},
    {CurveId::AC30A1atoK2a, "AC30A1atoK2a", CurveShape::Logistic, 0.7128, 0.532, 0.361, 0.03, FlatEnds::Both},
    {CurveId::AC30MixtoA5A, "AC30MixtoA5A", CurveShape::Logistic, 0.1, 0.6037, 0.98, 0.03, FlatEnds::Both},
    {CurveId::AC30MixtoA5B, "AC30MixtoA5B", CurveShape::Logistic, 0.98, 0.6124, 0.1, 0.03, FlatEnds::Both},
    {CurveId::AC30G89toI89, "AC30G89toI89", CurveShape::Logistic, 0, 0.2959, 1, 0.015, FlatEnds::Both},
    // Bassman, TweedLux, Fender
    {CurveId::BassmanBright1toV11, "BassmanBright1toV11", CurveShape::Monotone, 0.8869, 0.491, 0.2082, 0.03, FlatEnds::Both},
    {CurveId::BassmanV11toV28, "BassmanV11toV28", CurveShape::Logistic, 0.812, 0.6111, 0.341, 0.03, FlatEnds::Low},
    {CurveId::TweedLuxStage1, "TweedLuxStage1", CurveShape::Logistic, 0.7361, 0.492, 0.2629, 0.015, FlatEnds::Both},
    {CurveId::TweedLuxStage2, "TweedLuxStage2", CurveShape::Logistic, 0.9208, 0.7987, 0.4075, 0.015, FlatEnds::Low},
    {CurveId::TweedLuxSplitterP, "TweedLuxSplitterP", CurveShape::Logistic, 0.05264, 0.0955, 0.3402, 0.03, FlatEnds::None},
    {CurveId::TweedLuxSplitterN, "TweedLuxSplitterN", CurveShape::Logistic, 0.9123, 0.8044, 0.6782, 0.03, FlatEnds::Low},
    {CurveId::TweedLuxPowerTube, "TweedLuxPowerTube", CurveShape::Softplus, 0.0, 0.07099, 0.4993, 0.03, FlatEnds::Low},
    {CurveId::TwinA1atoA1b, "TwinA1atoA1b", CurveShape::Logistic, 0.8993, 0.7223, 0.4572, 0.052, FlatEnds::Both},
    {CurveId::TwinG7atoA7a, "TwinG7atoA7a", CurveShape::Logistic, 0.9246, 0.5932, 0.3506, 0.03, FlatEnds::Both},
    {CurveId::TwinG7atoA7b, "TwinG7atoA7b", CurveShape::Logistic, 0.326, 0.591, 0.8997, 0.03, FlatEnds::Both},
    // KiloWatt, SVT
    {CurveId::HiWattStage1Norm, "HiWattStage1Norm", CurveShape::Logistic, 0.98, 0.4492, 0.02, 0.03, FlatEnds::High},
    {CurveId::HiWattStage1Bril, "HiWattStage1Bril", CurveShape::Logistic, 0.98, 0.4636, 0.02, 0.03, FlatEnds::High},
    {CurveId::HiWattStage2, "HiWattStage2", CurveShape::Logistic, 0.98, 0.9329, 0.02, 0.045, FlatEnds::High},
    {CurveId::HiWattStage3, "HiWattStage3", CurveShape::Logistic, 0.98, 0.09851, 0.02, 0.1, FlatEnds::Both},
    {CurveId::HiWattSplitterP, "HiWattSplitterP", CurveShape::Logistic, 0.02, 0.2875, 0.98, 0.06, FlatEnds::Both},
    {CurveId::HiWattSplitterN, "HiWattSplitterN", CurveShape::Logistic, 0.98, 0.1667, 0.02, 0.04, FlatEnds::Low},
    {CurveId::HiWattPowerTube, "HiWattPowerTube", CurveShape::Logistic, 0.0, 0.2161, 1.0, 0.04, FlatEnds::Both},
    {CurveId::SVTIntoV16, "SVTIntoV16", CurveShape::Logistic, 0.8373, 0.7148, 0.4172, 0.03, FlatEnds::Low},
    {CurveId::SVTV16toV11, "SVTV16toV11", CurveShape::Logistic, 0.6341, 0.3342, 0.1797, 0.1, FlatEnds::Both},
    {CurveId::SVTR35toV33, "SVTR35toV33", CurveShape::Logistic, 0.8101, 0.6943, 0.277, 0.03, FlatEnds::Both},
    // RectifierGrollwerk
    {CurveId::RectifierGrWkStage1, "RectifierGrWkStage1", CurveShape::Logistic, 0.8469, 0.777, 0.276, 0.03, FlatEnds::None},
    {CurveId::RectifierGrWkStage2, "RectifierGrWkStage2", CurveShape::Logistic, 0.9116, 0.8861, 0.4348, 0.03, FlatEnds::None},
    {CurveId::RectifierGrWkStage3, "RectifierGrWkStage3", CurveShape::Logistic, 0.962, 0.8849, 0.7533, 0.03, FlatEnds::None},
    {CurveId::RectifierGrWkStage4, "RectifierGrWkStage4", CurveShape::Logistic, 0.712, 0.6797, 0.3379, 0.03, FlatEnds::None},
    {CurveId::RectifierGrWkSplitterP, "RectifierGrWkSplitterP", CurveShape::Logistic, 0.5081, 0.6675, 0.8742, 0.03, FlatEnds::None},
    {CurveId::RectifierGrWkSplitterN, "RectifierGrWkSplitterN", CurveShape::Logistic, 0.8991, 0.6953, 0.4809, 0.03, FlatEnds::None},
    {CurveId::RectifierGrWkPowerTube, "RectifierGrWkPowerTube", CurveShape::Softplus, 0.0, 0.1129, 0.6307, 0.03, FlatEnds::Low},
};
// clang-format on

constexpr CurvePoint kBassmanBright1toV11Points[] = {
    {0, 0.886926},   {1, 0.886926},   {2, 0.886898},   {32, 0.866232},  {64, 0.781284},
    {96, 0.649632},  {128, 0.490996}, {160, 0.315472}, {192, 0.229871}, {224, 0.212813},
    {253, 0.208163}, {254, 0.208153}, {255, 0.208153},
};
// The first value is given twice, which makes the lowest segment flat. The top end keeps its
// slope: from 232 to 255 the curve gains 0.1121 over 23 entries, about 0.0049 per entry, much as
// between 210 and 232. The values at 0, 128 and 255 agree, after rounding, with the three in the
// row.
constexpr CurvePoint kPlexiG4toIA4Points[] = {
    {0, 1.573e-06},  {1, 1.573e-06},    {64, 0.0162445},    {128, 0.129294},
    {192, 0.380258}, {210, 0.46647423}, {232, 0.573700162}, {255, 0.6858},
};

// Returns a view, not a copy. That is sound because the lists are constants at namespace scope and
// live as long as the program; a list local to this function would leave the view dangling.
constexpr std::span<const CurvePoint> DetailedPoints(CurveId id) {
    switch (id) {
    case CurveId::BassmanBright1toV11:
        return kBassmanBright1toV11Points;
    case CurveId::PlexiG4toIA4:
        return kPlexiG4toIA4Points;
    // The empty view is the signal to the constructor of ValveCurves that the row's own three
    // anchors are to be used.
    default:
        return {};
    }
}

// Turns an id into a row position by subtraction. This needs the valve ids to follow one another
// without gaps, from this one on, in the order of the table.
constexpr int kFirstValve = static_cast<int>(CurveId::UeberschallInput);
// Taken from the table itself, so that an added row enlarges both arrays of ValveCurves and the
// range check of the lookup together.
constexpr std::size_t kValveCount = std::size(kValveRows);

// Keeps the anchors next to the rows that are built from views of them. A view kept by a row would
// point into the object it was built in, so the object is meant to stay in place: the one instance
// is a static that is handed out only by reference to its rows.
struct ValveCurves {
    std::array<std::array<CurvePoint, 3>, kValveCount> anchors{};
    // Starts out as default rows that the constructor then overwrites one by one, so CurveRow has
    // to remain default-constructible and assignable.
    std::array<CurveRow, kValveCount> rows{};

    // Fills position i of both arrays from position i of the table, which carries the table's
    // order over to the lookup.
    ValveCurves() {
        for (std::size_t i = 0; i < kValveCount; ++i) {
            const ValveRow& v = kValveRows[i];
            // For the first row this gives (0, 0.8389), (128, 0.2797) and (255, 0.2073). The
            // middle anchor has 128 steps below it and 127 above, since a table of 256 entries
            // ends at 255.
            anchors[i] = {CurvePoint{0, v.first}, CurvePoint{128, v.middle}, CurvePoint{255, v.last}};
            const std::span<const CurvePoint> detail = DetailedPoints(v.id);
            // The choice is between two views, hence the explicit conversion of the array. It
            // views the member, not a temporary, so the points outlast this pass of the loop.
            const std::span<const CurvePoint> points =
                detail.empty() ? std::span<const CurvePoint>(anchors[i]) : detail;
            // BassmanBright1toV11 arrives here with its 13 detailed points, UeberschallInput with
            // its 3 anchors. Steepness and flat ends are handed over in both cases.
            rows[i] = CurveRow{v.id, v.name, 256, v.shape, kSixteenBit, points, v.steepness, v.flat};
        }
    }
};

} // namespace

// Gives access to the rows by id. The reference stays valid until the program's statics are
// destroyed, so a caller may keep it.
const CurveRow& ValveCurveDefinition(CurveId id) {
    // Built in full by the first call, whichever id it asks for; the language guarantees that
    // concurrent first calls wait for a single construction. Later calls only read. Building on
    // demand also makes the function usable from the initialisers of other files' statics.
    static const ValveCurves curves;
    // Signed on purpose: an id that comes before the first valve gives a negative number, which
    // the check below can recognise.
    const int index = static_cast<int>(id) - kFirstValve;
    const bool valid = index >= 0 && index < static_cast<int>(kValveCount);
    // An id outside the valve range gets the first row, UeberschallInput, so the array is never
    // indexed out of bounds. There is no error to test for; a caller that must know can check the
    // id beforehand.
    return curves.rows[static_cast<std::size_t>(valid ? index : 0)];
}

} // namespace MV::DSP::WaveShapingTables
