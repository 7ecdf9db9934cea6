// The envelope editor on the envelope modulator's own data: the mapping and the ruler, point, loop and curve editing
// with injected mouse events, what the audio side plays afterwards, and what the editor draws.

#include "gui/controls/envelope/EnvelopeControls.h"
#include "gui/controls/envelope/MultiStepEnvelope.h"
#include "tests/components/modulators/modifiers/ModifierRig.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "components/modulators/modifiers/MultiStepEnvelope.h"
#include "mgl/src/Framework/ClassRegistry.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace MV::TAV::GUI::TEST {
namespace {

using COMP::MultiStepEnvelopeAU;
using COMP::Test::ModifierRig;

// The tests put a real envelope modulator in a rig and let the editor work directly on that
// modulator's data, so an edit can be checked in the points, in the notifications, in the played
// output and in the drawn pixels. Points store durations, while the editor shows the running sums
// as times. The new envelope has points at 200, 700 and 1000 ms with levels 1.0, 0.75 and 0.0, and
// most expected numbers follow from these and from the scale of 4 ms per pixel set up here. Scale
// and offset live in the data as well, so the editor needs its envelope before its view is set.
constexpr std::int32_t kRulerFont = 21;
constexpr GP::Rect kEditorBounds{20, 20, 420, 220};

struct EnvelopeEditorTest : SkinFormFixture {
    void SetUp() override {
        SkinFormFixture::SetUp();
        component = rig.Insert(COMP::kMultiStepEnvelopeType.typeId);
        ASSERT_NE(component, nullptr);
        editor = new MultiStepEnvelope();
        editor->SetId(7);
        editor->SetRulerFontId(kRulerFont);
        editor->SetBounds(kEditorBounds);
        form->AddControl(editor);
        // The data has to be attached before the scale and offset: an editor without data ignores
        // SetScale and stays at 1.
        editor->SetEnvelope(&Data());
        editor->SetScale(4.0f);
        editor->SetOffset(0.0f);
        // A new envelope starts on the beat grid; most cases here want free times.
        editor->SetSynced(false);
        // The listener is added last, so the log starts empty and holds only what the test itself
        // causes.
        editor->AddListener(&log);
    }
    // The cast is unchecked and holds because SetUp inserted a component of exactly this type.
    MultiStepEnvelopeAU& Unit() { return static_cast<MultiStepEnvelopeAU&>(*component->GetAudio()); }
    // This is the modulator's own envelope and not a copy. Tests that change it directly change
    // what the editor shows and hits from then on.
    EnvelopeData& Data() { return Unit().Envelope(); }
    std::vector<EnvelopePoint>& Points() { return Data().points; }
    // Where point i is drawn.
    GP::Point At(std::int32_t i) {
        // The time is the sum of the durations up to and including point i: 200, 500 and 300 give
        // 200, 700 and 1000. Positions must be asked for again after an edit, since moving one
        // point can shift others.
        return {editor->TimeToX(editor->GetPointTime(i)),
                editor->LevelToY(Points()[static_cast<std::size_t>(i)].level)};
    }
    float Time(std::int32_t i) { return editor->GetPointTime(i); }
    void RightClick(GP::Point p) {
        Press(p.x, p.y, UIA::MouseButtonBit::Right);
        Release(p.x, p.y, UIA::MouseButtonBit::Right);
    }
    void DragBy(GP::Point from, std::int32_t dx, std::int32_t dy) { Drag(from, {from.x + dx, from.y + dy}); }
    // The modulator's output after the gate has been held for the time.
    float PlayedAfter(double seconds) {
        // This raises the gate and leaves it up. A second measurement needs the gate lowered in
        // between, or there is no new trigger to start from.
        Unit().FindParameterById(u"tr")->SetValueBool(true);
        // The time is rounded to whole blocks, as the rig can only advance by a block.
        const auto blocks = static_cast<int>(std::lround(seconds * ModifierRig::kBlocksPerSecond));
        for (int n = 0; n < blocks; ++n)
            rig.Step();
        return ModifierRig::Value(component);
    }

    ModifierRig rig;
    COMP::Component* component = nullptr;
    MultiStepEnvelope* editor = nullptr;
    ControlLog log;
};

TEST_F(EnvelopeEditorTest, RegisteredByItsClassName) {
    RegisterEnvelopeControls();
    EXPECT_NE(dynamic_cast<MultiStepEnvelope*>(MGL::CreateControlByClassName("MultiStepEnvelope").get()), nullptr);
}

TEST_F(EnvelopeEditorTest, MapsTimeAndLevelAndKeepsItsViewInTheData) {
    const GP::Rect& plot = editor->GetPlotRect();
    EXPECT_EQ(plot.left, kEditorBounds.left + 6);
    EXPECT_EQ(plot.top, kEditorBounds.top + 3);
    EXPECT_EQ(plot.right, kEditorBounds.right - 4);
    EXPECT_GT(editor->GetRulerRect().Height(), 0);
    EXPECT_EQ(editor->GetRulerRect().top, plot.bottom + 3);

    editor->SetScale(2.0f);
    editor->SetOffset(100.0f);
    // At 2 ms per pixel and an offset of 100 ms, time 300 lies (300 - 100) / 2 = 100 pixels into
    // the plot. The other way, pixel 50 stands for 100 + 50 * 2 = 200 ms.
    EXPECT_EQ(editor->TimeToX(300.0f), plot.left + 100);
    EXPECT_EQ(editor->XToTime(plot.left + 50), 200.0f);
    // The bottom edge lies outside the plot, so level -1 is on the last row inside it, one above.
    EXPECT_EQ(editor->LevelToY(-1.0f), plot.bottom - 1);
    EXPECT_EQ(editor->LevelToY(1.0f), plot.top);
    EXPECT_EQ(editor->YToLevel(plot.bottom - 1), -1.0f);
    // A pointer above the plot gives the highest level and nothing beyond it.
    EXPECT_EQ(editor->YToLevel(plot.top - 50), 1.0f);

    // The scale is kept within 0.1 to 999999 and the offset at 0 or more; values outside are moved
    // to the nearest limit.
    editor->SetScale(0.05f);
    EXPECT_EQ(Data().scale, 0.1f);
    editor->SetScale(2e6f);
    EXPECT_EQ(Data().scale, 999999.0f);
    editor->SetOffset(-10.0f);
    EXPECT_EQ(Data().offset, 0.0f);

    // A second editor on the same data shows the same view; one without data has the documented answers.
    MultiStepEnvelope other;
    other.SetEnvelope(&Data());
    EXPECT_EQ(other.GetScale(), 999999.0f);
    MultiStepEnvelope bare;
    bare.SetScale(3.0f);
    EXPECT_EQ(bare.GetScale(), 1.0f);
    EXPECT_EQ(bare.GetOffset(), 0.0f);
    EXPECT_EQ(bare.GetLoopEnd(), 0);
    EXPECT_TRUE(bare.IsSlideMode());

    // A view the data asks to fit (an older state) is fitted to the points.
    Data().scale = MultiStepEnvelopeAU::kFitView;
    // The flag tells the editor that the data changed from outside. The next tick acts on it and
    // clears it.
    Data().changed = true;
    Tick();
    EXPECT_FALSE(Data().changed);
    // This fit divides by the full plot width: 1000 ms over 390 pixels. The double-click fit
    // tested further down divides by one pixel less.
    EXPECT_FLOAT_EQ(Data().scale, 1000.0f / static_cast<float>(plot.Width()));
}

TEST_F(EnvelopeEditorTest, BeatGridAndRulerFollowTheScale) {
    struct Case {
        float scale, step, divisions;
    };
    // Step times divisions is 2000 ms in all three cases: 15.625 * 128, 1000 * 2 and 62.5 * 32.
    // The divisions are chosen so that grid lines stay 8 to 16 pixels apart; here they are 15.625,
    // 10 and 15.625.
    for (const Case& c : {Case{1.0f, 15.625f, 128.0f}, Case{100.0f, 1000.0f, 2.0f}, Case{4.0f, 62.5f, 32.0f}}) {
        editor->SetScale(c.scale);
        EXPECT_FLOAT_EQ(editor->GetGridStep(), c.step) << c.scale;
        EXPECT_FLOAT_EQ(editor->GetGridDivisions(), c.divisions) << c.scale;
        const float pixels = c.step / c.scale;
        EXPECT_TRUE(pixels >= 8.0f && pixels <= 16.0f) << c.scale;
    }
    // A 300-pixel plot showing 0 .. 1 s: labels every 0.1 or 0.2 s, ticks in halves or fifths.
    editor->SetBounds({20, 20, 330, 220});
    // The plot loses 6 pixels on the left and 4 on the right, so bounds 310 wide leave the 300
    // that the next scale relies on.
    ASSERT_EQ(editor->GetPlotRect().Width(), 300);
    editor->SetScale(1000.0f / 300.0f);
    const float step = editor->GetLabelStep();
    EXPECT_TRUE(std::fabs(step - 0.1f) < 1e-6f || std::fabs(step - 0.2f) < 1e-6f) << step;
    EXPECT_TRUE(editor->GetTicksPerLabel() == 2 || editor->GetTicksPerLabel() == 5);
}

TEST_F(EnvelopeEditorTest, CurveShapeIsFiniteAtStraightAndBendsBothWays) {
    // 0.5 is a hair off straight, never a division by zero.
    EXPECT_NEAR(editor->SegmentY(50.0f, 0.0f, 0.0f, 100.0f, 100.0f, 0.5f), 50.0f, 0.01f);
    // Both ends are at x = 3, so the segment has no width to divide by. The start level is the
    // answer, even for an x outside it.
    EXPECT_EQ(editor->SegmentY(7.0f, 3.0f, 9.0f, 3.0f, 20.0f, 0.7f), 9.0f);
    // Half way along, the curve has come its weight of the way.
    for (float c : {0.1f, 0.3f, 0.75f, 0.95f})
        EXPECT_NEAR(editor->SegmentY(50.0f, 0.0f, 0.0f, 100.0f, 100.0f, c), 100.0f * editor->CurveWeight(c), 1e-3f);
    // A curve below 0.5 has covered less than half the way at its middle, one above 0.5 more. The
    // bending test depends on this direction.
    EXPECT_LT(editor->CurveWeight(0.2f), 0.5f);
    EXPECT_GT(editor->CurveWeight(0.8f), 0.5f);
}

TEST_F(EnvelopeEditorTest, DraggingAPointInSlideModeMovesEveryLaterPoint) {
    editor->SetEditMode(1);
    const float before2 = Time(2);
    const GP::Point p = At(1);
    DragBy(p, 25, -40);
    EXPECT_FLOAT_EQ(Time(1), 800.0f); // 25 pixels at 4 ms each
    // The later point keeps its own duration, so it is carried along by the same 100 ms.
    EXPECT_FLOAT_EQ(Time(2), before2 + 100.0f);
    EXPECT_EQ(Points()[1].level, editor->YToLevel(p.y - 40));
    EXPECT_EQ(editor->GetSelectedIndex(), 1);
    EXPECT_EQ(editor->GetDragMode(), MultiStepEnvelope::DragMode::None);
    // The drag as a whole is reported once.
    EXPECT_EQ(log.codes, (std::vector<std::uint32_t>{EnvelopeNotify::PointsChanged}));
}

TEST_F(EnvelopeEditorTest, DraggingAPointInFixedModeKeepsTheNextOneInPlace) {
    editor->SetEditMode(0);
    Points().push_back({300.0f, -0.5f, 0.5f, false}); // times 200, 700, 1000, 1300
    DragBy(At(2), 25, 0);
    EXPECT_FLOAT_EQ(Time(2), 1100.0f);
    // The next point gives up what the dragged one gains: its duration falls from 300 to 200 ms,
    // and 1100 + 200 is still 1300.
    EXPECT_FLOAT_EQ(Points()[3].duration, 200.0f);
    EXPECT_FLOAT_EQ(Time(3), 1300.0f);
    // Past the next point: it stops at 1 ms.
    DragBy(At(2), 100, 0);
    EXPECT_FLOAT_EQ(Points()[3].duration, 1.0f);
    EXPECT_FLOAT_EQ(Time(3), 1300.0f);
    EXPECT_FLOAT_EQ(Time(2), 1299.0f);
}

TEST_F(EnvelopeEditorTest, LockedPointsAndTheCyclicStartHandleKeepTheirTime) {
    Points()[1].locked = true;
    const float t1 = Time(1);
    // The drag goes both ways on purpose: the sideways part must be ignored, while the upward part
    // still changes the level.
    DragBy(At(1), 30, -20);
    EXPECT_EQ(Time(1), t1);
    EXPECT_NE(Points()[1].level, 0.75f);

    // The start handle at time 0 stands for the last point: its level moves, its time stays.
    const GP::Point start{editor->TimeToX(0.0f), editor->LevelToY(Points().back().level)};
    const float t2 = Time(2);
    DragBy(start, 40, -30);
    EXPECT_EQ(editor->GetSelectedIndex(), 2);
    EXPECT_EQ(Time(2), t2);
    EXPECT_EQ(Points()[2].level, editor->YToLevel(start.y - 30));
}

TEST_F(EnvelopeEditorTest, RightClickAddsAPointBetweenTwoAndTheNextKeepsItsTime) {
    Data().loopStart = 1;
    Data().loopEnd = 2;
    Points().push_back({300.0f, -0.5f, 0.5f, false}); // times 200, 700, 1000, 1300
    const std::int32_t x = editor->TimeToX(400.0f), y = editor->LevelToY(-0.5f);
    RightClick({x, y});
    ASSERT_EQ(Points().size(), 5u);
    // The new point splits the 500 ms before the old point 1 into 200 and 300, so that point, now
    // number 2, stays at 700.
    EXPECT_FLOAT_EQ(Time(1), 400.0f);
    EXPECT_FLOAT_EQ(Time(2), 700.0f);
    EXPECT_EQ(Points()[1].level, editor->YToLevel(y));
    EXPECT_EQ(Points()[1].curve, 0.5f);
    EXPECT_EQ(editor->GetSelectedIndex(), 1);
    // Both loop ends lay at or after the insertion, so both move up by one and still mark the same
    // points.
    EXPECT_EQ(Data().loopStart, 2);
    EXPECT_EQ(Data().loopEnd, 3);
    // The order is part of what is checked: listeners hear of the changed structure and count
    // before the general report of an edit.
    EXPECT_EQ(log.codes, (std::vector<std::uint32_t>{EnvelopeNotify::StructureChanged, EnvelopeNotify::CountChanged,
                                                     EnvelopeNotify::PointsChanged}));

    // After the last point: the new point is the last, the rest stay.
    RightClick({editor->TimeToX(1500.0f), y});
    ASSERT_EQ(Points().size(), 6u);
    EXPECT_FLOAT_EQ(Time(5), 1500.0f);
    EXPECT_FLOAT_EQ(Time(4), 1300.0f);
}

TEST_F(EnvelopeEditorTest, SnapsToTheBeatGridWhenSynced) {
    editor->SetSynced(true);
    ASSERT_TRUE(editor->IsSynced());
    const float grid = editor->GetGridStep();
    // 13 pixels are 52 ms, which would put the point at 752 ms, off the 62.5 ms grid.
    DragBy(At(1), 13, 0);
    EXPECT_FLOAT_EQ(std::fmod(Time(1), grid), 0.0f);
    RightClick({editor->TimeToX(430.0f), editor->LevelToY(-0.8f)});
    EXPECT_FLOAT_EQ(Time(1), std::floor((grid / 2 + 430.0f) / grid) * grid);
}

TEST_F(EnvelopeEditorTest, RightClickRemovesAPointWithinTheLimits) {
    // Three points: none is removed, and the edit is still reported.
    RightClick(At(1));
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_EQ(log.codes, (std::vector<std::uint32_t>{EnvelopeNotify::PointsChanged}));

    Points().push_back({300.0f, -0.5f, 0.5f, false});
    Points().push_back({100.0f, 0.2f, 0.5f, false}); // times 200, 700, 1000, 1300, 1400
    Data().loopStart = 1;
    Data().loopEnd = 3;
    RightClick(At(2));
    ASSERT_EQ(Points().size(), 4u);
    // The point after the removed one takes over its duration, 300 + 300 = 600, and so stays at
    // 1300 ms with the new index 2.
    EXPECT_FLOAT_EQ(Time(2), 1300.0f);
    EXPECT_EQ(Data().loopStart, 1);
    // The loop end was point 3 and is the same point under its new number; the start lies before
    // the removal and is unchanged.
    EXPECT_EQ(Data().loopEnd, 2);

    // A locked point stays.
    Points()[1].locked = true;
    RightClick(At(1));
    EXPECT_EQ(Points().size(), 4u);

    // The last point has no point after it to take its time: the envelope just ends earlier.
    RightClick(At(3));
    ASSERT_EQ(Points().size(), 3u);
    EXPECT_FLOAT_EQ(editor->GetTotalTime(), 1300.0f);
}

TEST_F(EnvelopeEditorTest, RightClickOnTheCyclicStartHandleRemovesTheLastPoint) {
    Points().push_back({300.0f, -0.5f, 0.5f, false});
    const GP::Point start{editor->TimeToX(0.0f), editor->LevelToY(Points().back().level)};
    // The start handle is reported as one past the last index, 4 for four points, which tells it
    // apart from the last point's own handle at 3.
    ASSERT_EQ(editor->HitPoint(start.x, start.y), 4);
    RightClick(start);
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_FLOAT_EQ(editor->GetTotalTime(), 1000.0f);
}

TEST_F(EnvelopeEditorTest, NoMoreThan255Points) {
    // The 255 points end at 510 ms, so the click at 900 ms is clear of them all and would add a
    // point after the last if the limit allowed it.
    Points().assign(255, {2.0f, 0.0f, 0.5f, false});
    RightClick({editor->TimeToX(900.0f), editor->LevelToY(0.9f)});
    EXPECT_EQ(Points().size(), 255u);
    EXPECT_EQ(log.codes, (std::vector<std::uint32_t>{EnvelopeNotify::PointsChanged}));
}

TEST_F(EnvelopeEditorTest, LoopRangeIsNormalised) {
    struct Case {
        int count, start, end, wantStart, wantEnd;
    };
    // The rule is 0 <= start < end <= count - 2. Swapped ends are exchanged (3, 1 becomes 1, 3),
    // an end on the last point moves back one (4 becomes 3 of five points), and equal ends pull
    // the start down, or push the end up when the start is already 0. The last case is valid and
    // must be left alone.
    for (const Case& c : {Case{5, 3, 1, 1, 3}, Case{5, 0, 4, 0, 3}, Case{5, 2, 2, 1, 2}, Case{5, 0, 0, 0, 1},
                          Case{3, -2, 1, 0, 1}, Case{4, 1, 2, 1, 2}}) {
        Points().assign(static_cast<std::size_t>(c.count), {100.0f, 0.0f, 0.5f, false});
        Data().loopStart = c.start;
        Data().loopEnd = c.end;
        const bool changed = editor->NormalizeLoop();
        EXPECT_EQ(Data().loopStart, c.wantStart) << c.count << " " << c.start << " " << c.end;
        EXPECT_EQ(Data().loopEnd, c.wantEnd) << c.count << " " << c.start << " " << c.end;
        // The return value says whether anything had to be corrected.
        EXPECT_EQ(changed, c.start != c.wantStart || c.end != c.wantEnd);
    }
}

TEST_F(EnvelopeEditorTest, DraggingTheLoopEndOntoTheStartLeavesOnePoint) {
    Points() = {{100.0f, 0.2f, 0.5f, false},
                {100.0f, 0.9f, 0.5f, false},
                {100.0f, 0.4f, 0.5f, false},
                {100.0f, 0.6f, 0.5f, false},
                {100.0f, 0.0f, 0.5f, false}};
    editor->SetScale(2.0f);
    Data().loopStart = 0;
    Data().loopEnd = 3;
    // Near the bottom of the plot the press is far from the point handles, whose levels here are 0
    // or higher, so it takes the loop marker instead.
    const std::int32_t y = editor->LevelToY(-0.9f);
    const std::int32_t from = editor->TimeToX(Time(3));
    Press(from, y);
    ASSERT_EQ(editor->GetDragMode(), MultiStepEnvelope::DragMode::MoveLoopMarker);
    // The pointer goes back in steps of 20 pixels, less than the 50 between two points, so the
    // marker passes each point on its way.
    for (std::int32_t x = from; x >= editor->TimeToX(Time(0)); x -= 20)
        Move(x, y);
    Move(editor->TimeToX(Time(0)), y);
    Release(editor->TimeToX(Time(0)), y);
    EXPECT_EQ(Data().loopStart, 0);
    // The pointer ends on the start marker's point, but the end stops one point after it, as a
    // loop needs two different ends.
    EXPECT_EQ(Data().loopEnd, 1);
    EXPECT_NE(std::find(log.codes.begin(), log.codes.end(), EnvelopeNotify::StructureChanged), log.codes.end());

    // The start marker follows the pointer up to the point before the end.
    Data().loopEnd = 3;
    Press(editor->TimeToX(Time(0)), y);
    Move(editor->TimeToX(Time(2)), y);
    Move(editor->TimeToX(Time(3)), y);
    Release(editor->TimeToX(Time(3)), y);
    // The pointer went as far as the end marker at point 3; the start stops at 2.
    EXPECT_EQ(Data().loopStart, 2);
    EXPECT_EQ(Data().loopEnd, 3);
}

TEST_F(EnvelopeEditorTest, BendingFollowsTheSegmentsDirection) {
    // Segment 1 falls (1.0 to 0.75), segment 0 rises (from the last point's 0.0 to 1.0).
    const std::int32_t y = editor->LevelToY(-0.9f);
    // Midway between two points and near the bottom there is neither a handle nor a loop marker,
    // so the press takes hold of the segment itself.
    const std::int32_t mid1 = (editor->TimeToX(Time(0)) + editor->TimeToX(Time(1))) / 2;
    Press(mid1, y);
    ASSERT_EQ(editor->GetDragMode(), MultiStepEnvelope::DragMode::Bend);
    Move(mid1, y - 10);
    Release(mid1, y - 10);
    // Ten pixels change the curve by 0.1. On a falling segment a smaller value keeps the line near
    // its higher start for longer, so it bends upwards with the pointer.
    EXPECT_NEAR(Points()[1].curve, 0.75f - 0.1f, 1e-6f);

    const std::int32_t mid0 = (editor->TimeToX(0.0f) + editor->TimeToX(Time(0))) / 2;
    Press(mid0, y);
    Move(mid0, y - 10);
    Move(mid0, y - 200);
    Release(mid0, y - 200);
    // On a rising segment the same upward movement raises the value. 210 pixels would take it well
    // past 1, and it stops at 0.999.
    EXPECT_EQ(Points()[0].curve, 0.999f);
}

TEST_F(EnvelopeEditorTest, RulerScrollsAndDoubleClickFitsTheView) {
    const GP::Rect& ruler = editor->GetRulerRect();
    const std::int32_t y = ruler.top + 2;
    Drag({200, y}, {150, y});
    // Dragging the ruler 50 pixels to the left brings later times into view, 50 * 4 = 200 ms of
    // them.
    EXPECT_FLOAT_EQ(Data().offset, 50.0f * 4.0f);
    EXPECT_EQ(log.codes.back(), EnvelopeNotify::ViewChanged);
    Drag({150, y}, {400, y});
    // 250 pixels back would be 1000 ms, more than the 200 there are, so the offset stops at 0.
    EXPECT_EQ(Data().offset, 0.0f);

    Button(200, 100, UIA::ButtonAction::DoubleClick);
    EXPECT_FLOAT_EQ(Data().scale, 1000.0f / static_cast<float>(editor->GetPlotRect().Width() - 1));
    EXPECT_EQ(log.codes.back(), EnvelopeNotify::ViewChanged);
}

TEST_F(EnvelopeEditorTest, EditsReachTheAudioSide) {
    // The first point's level is where the envelope stands 0.2 s after the trigger.
    ASSERT_NEAR(PlayedAfter(0.2), 1.0f, 1e-4f);
    // The gate goes down and the envelope gets 200 blocks to run out, so that the second
    // measurement starts from a new trigger.
    Unit().FindParameterById(u"tr")->SetValueBool(false);
    for (int n = 0; n < 200; ++n)
        rig.Step();
    const GP::Point p = At(0);
    DragBy(p, 0, 60);
    const float edited = Points()[0].level;
    // If the drag had missed the point, the level would still be 1 and the comparison below would
    // prove nothing.
    ASSERT_LT(edited, 0.9f);
    EXPECT_NEAR(PlayedAfter(0.2), edited, 1e-3f);
}

TEST_F(EnvelopeEditorTest, EditingWhileTheAudioRunsThreads) {
    // The audio thread plays the envelope while the editor inserts and deletes points: it only ever reads what was
    // handed over, never the vector being resized.
    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    std::thread audio([&] {
        while (!stop.load()) {
            rig.Step();
            steps.fetch_add(1);
        }
    });
    // No edit is made until the audio thread has taken its first step; otherwise the edits could
    // all be over before it starts.
    while (steps.load() == 0)
        std::this_thread::yield();
    int round = 0;
    // At least 60 rounds are made, and more if needed until the audio thread has taken 50 further
    // steps. This ensures that the two really overlap, whichever of them runs faster.
    for (const int started = steps.load(); round < 60 || steps.load() < started + 50; ++round) {
        // The click falls between 350 and 449 ms, after point 0 and before the next one, so the
        // new point has index 1. The two lines below move it and remove it again, and each round
        // ends with the three points it began with.
        RightClick({editor->TimeToX(350.0f + static_cast<float>(round % 100)), editor->LevelToY(0.3f)});
        DragBy(At(1), 2, -3);
        RightClick(At(1));
    }
    stop.store(true);
    // The thread must be finished before the test looks at the points and before the fixture
    // destroys the rig it uses.
    audio.join();
    EXPECT_EQ(Points().size(), 3u);
}

TEST_F(EnvelopeEditorTest, PlayLineRedrawsTwoColumnsOnly) {
    (void)editor->TakeInvalidation();
    // What was invalid from setting up has just been taken away, so the region asked for below
    // comes from this move alone.
    editor->SetPlayPosition(400.0f);
    const std::uint32_t flags = editor->TakeInvalidation();
    GP::Region region;
    ASSERT_TRUE(editor->GetUpdateRegion(region, flags));
    // The line moves from time 0 to 400 ms, 100 pixels apart. The region reaches from the old
    // column to the new one, 101 pixels with both counted, but consists of two separate rectangles
    // and not the area between.
    EXPECT_EQ(region.bounds().Width(), editor->TimeToX(400.0f) - editor->TimeToX(0.0f) + 1);
    EXPECT_EQ(region.RectCount(), 2u);
    const UIA::Picture drawn = DrawnAlone(*editor, &region);
    EXPECT_EQ(Rgb(drawn, editor->TimeToX(400.0f), editor->GetPlotRect().top + 5), 0xFF0000u);
    // Nothing drawn beside the two columns.
    EXPECT_EQ(Rgb(drawn, editor->TimeToX(400.0f) + 1, editor->GetPlotRect().top + 5), 0u);
}

TEST_F(EnvelopeEditorTest, DrawsHandlesCurveLoopAndRuler) {
    editor->SetSelectedIndex(1);
    const UIA::Picture drawn = DrawnAlone(*editor);
    constexpr std::uint32_t kCurve = 0x318FB2;
    const GP::Point p1 = At(1), p2 = At(2);
    // The selected handle is filled, the others outlined.
    EXPECT_EQ(Rgb(drawn, p1.x + 2, p1.y + 2), kCurve);
    EXPECT_EQ(Rgb(drawn, p2.x - 3, p2.y - 3), kCurve);
    EXPECT_NE(Rgb(drawn, p2.x + 2, p2.y + 2), kCurve);
    // The curve passes half way between points 1 and 2, on the segment's shape.
    const std::int32_t mx = (p1.x + p2.x) / 2 + 7;
    // The expected row comes from the editor's own curve function in pixel coordinates. A point's
    // curve shapes the segment leading to it, so the one between points 1 and 2 uses point 2.
    const auto my = static_cast<std::int32_t>(
        std::lround(editor->SegmentY(static_cast<float>(mx), static_cast<float>(p1.x), static_cast<float>(p1.y),
                                     static_cast<float>(p2.x), static_cast<float>(p2.y), Points()[2].curve)));
    EXPECT_EQ(Rgb(drawn, mx, my), kCurve);
    // Loop 0 .. 1 is one step: its start marker is the dim one.
    EXPECT_EQ(Rgb(drawn, At(0).x, editor->GetPlotRect().bottom - 2), 0x63686Bu);
    EXPECT_EQ(Rgb(drawn, p1.x, editor->GetPlotRect().bottom - 2), 0xB4B4B4u);
    // Ticks under the plot.
    bool tick = false;
    // Where the ticks fall depends on the scale, so the whole row is searched for one pixel of
    // their colour.
    for (std::int32_t x = editor->GetPlotRect().left; x < editor->GetPlotRect().right; ++x)
        tick = tick || Rgb(drawn, x, editor->GetRulerRect().top + 1) == 0x777C7Fu;
    EXPECT_TRUE(tick);

    // Without data: the zero line only.
    MultiStepEnvelope& bare = Add<MultiStepEnvelope>({20, 230, 420, 290}, 8);
    const UIA::Picture empty = DrawnAlone(bare);
    const std::int32_t zero = (bare.GetPlotRect().top + bare.GetPlotRect().bottom) / 2;
    EXPECT_EQ(Rgb(empty, 100, zero), 0x4F5457u);
    // Ten rows above the zero line nothing is painted: without points there is no curve and no
    // grid.
    EXPECT_EQ(Rgb(empty, 100, zero - 10), 0u);
}

TEST_F(EnvelopeEditorTest, ShipsLookingRight) {
    // An envelope of a few steps with a loop, synced and not, for a person to look at.
    form->SetBackgroundColour(0xFF111317);
    Points() = {{150.0f, 1.0f, 0.8f, false},   {250.0f, 0.4f, 0.3f, false}, {200.0f, 0.7f, 0.5f, false},
                {300.0f, -0.3f, 0.65f, false}, {250.0f, 0.2f, 0.2f, true},  {350.0f, -1.0f, 0.7f, false}};
    Data().loopStart = 1;
    Data().loopEnd = 4;
    editor->SetSelectedIndex(2);
    // The view is fitted after the points are replaced, as it is worked out from their total time,
    // here 1500 ms.
    editor->ZoomToFit();
    editor->SetPlayPosition(610.0f);
    auto* synced = new MultiStepEnvelope();
    synced->SetRulerFontId(kRulerFont);
    synced->SetBounds({20, 230, 460, 295});
    form->AddControl(synced);
    // The second editor gets a modulator of its own. Two editors on one envelope would share scale
    // and offset, and setting this one to 3 would undo the fit of the first.
    MultiStepEnvelopeAU& other =
        static_cast<MultiStepEnvelopeAU&>(*rig.Insert(COMP::kMultiStepEnvelopeType.typeId)->GetAudio());
    synced->SetEnvelope(&other.Envelope());
    synced->SetSynced(true);
    synced->SetScale(3.0f);
    const UIA::Picture picture = Painted();
    // Only the writing of the file is checked; how the picture looks is left to the person who
    // opens it.
    EXPECT_TRUE(WritePng(picture, TOLVAR_BUILD_DIR "/envelope-editor.png"));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
