// Painting an editor-sized form of knobs: a turned knob repaints its own rectangle and nothing else, and the
// whole 1003 x 600 face repaints well inside one update tick.

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"

#include "tests/mgl/MglTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace MV::MGL::TEST {
namespace {

// Builds a form of picture knobs in memory and times two ways of painting it into an off-screen
// picture. Both benchmarks make a face of their own before the measured loop, invalidate part or
// all of it and let the form manager paint what is invalid. Each also reads pixels back and
// reports an error if the painting was not what the figure claims to measure.
constexpr std::int32_t kWidth = 1003;
constexpr std::int32_t kHeight = 600;
constexpr std::int32_t kKnobSize = 48;
constexpr std::int32_t kKnobFrames = 129;
constexpr std::int32_t kStrip = 60;
constexpr std::int32_t kPitch = 64;
// Fills the target before a partial repaint; a pixel that still has this value counts as not
// painted.
constexpr std::uint32_t kUntouched = 0x12345678;

// A face plate of 15 x 9 knobs with an alpha-blended strip, over a plain background.
struct KnobFace {
    KnobFace() {
        resources.Add(kStrip, "PICTURE",
                      PictureBytes(kKnobSize, kKnobSize * kKnobFrames, [](std::int32_t x, std::int32_t y) {
                          // The strip stacks 129 frames of 48 rows, so y % 48 is the row within a
                          // frame and y / 48 the frame. Row 100 is row 4 of frame 2.
                          const std::int32_t dx = x - kKnobSize / 2, dy = y % kKnobSize - kKnobSize / 2;
                          const bool inside = dx * dx + dy * dy < (kKnobSize / 2 - 2) * (kKnobSize / 2 - 2);
                          // The frame number goes into the lowest byte, from 0x40 to 0xC0 for
                          // frame 128. It never carries, so the upper three bytes are the same in
                          // every frame, which the check in BM_FullRepaint relies on.
                          return inside ? 0xFF303840u + static_cast<std::uint32_t>(y / kKnobSize) : 0x40000000u;
                      }));
        Bytes map;
        map.u32(3).u32(1).i32(kStrip).i32(1).u8(1).i32(1).i32(kKnobFrames).i32(0).i32(0).i32(0).i32(0).i32(0);
        resources.Add(1, "PM", map);
        resources.Add(1, "FM", Bytes{}.u32(3).u32(0));
        (void)resources.Init(1, 1);
        Bytes frm = FormHeader(0xFF202428, kWidth, kHeight, 0);
        resources.Add(100, "FRM", frm);
        form.SetResourceManager(&resources);
        (void)form.LoadFromResource(100);
        std::int32_t id = 1;
        // A knob is placed only if it fits whole. The last column starts at 8 + 14 x 64 = 904 and
        // the last row at 8 + 8 x 64 = 520, which gives 135 knobs.
        for (std::int32_t y = 8; y + kKnobSize <= kHeight; y += kPitch)
            for (std::int32_t x = 8; x + kKnobSize <= kWidth; x += kPitch) {
                auto* knob = new SelectorControl();
                knob->SetId(id++);
                knob->SetBounds({x, y, x + kKnobSize, y + kKnobSize});
                knob->SetKnob(true);
                knob->SetVisible(true);
                knob->SetEnabled(true);
                form.AddControl(knob);
                knob->SetPicture(kStrip);
                knobs.push_back(knob);
            }
        (void)manager.AddForm(&form, 0, 0, kWidth, kHeight, true);
        (void)target.SetSize(kWidth, kHeight);
    }
    // Members are destroyed in reverse order, the form before the manager, so the manager must let
    // go of the form first.
    ~KnobFace() { manager.RemoveAllForms(); }

    // Declared first so that it is made before the other members and destroyed after them.
    LibraryScope library;
    TestResources resources;
    FormManager manager;
    Form form;
    // Plain pointers for the benchmarks to reach the knobs; this struct does not delete them.
    std::vector<SelectorControl*> knobs;
    UIA::Picture target;
};

void BM_TurnOneKnob(benchmark::State& state) {
    KnobFace face;
    // Paints the whole face once, so that afterwards only the turned knob is left to repaint.
    face.form.InvalidateAll();
    (void)face.manager.PaintTo(face.target, true);
    // Index 67 of 135, the knob in the middle of the face, with neighbours on all sides.
    SelectorControl* knob = face.knobs[face.knobs.size() / 2];
    const GP::Rect r = knob->GetBounds();
    float value = 0.0f;
    std::int64_t outside = 0;
    for (auto _ : state) {
        state.PauseTiming();
        face.target.Clear(kUntouched);
        // Climbs by 0.01 and restarts at 0 once past 0.9, so every turn sets a value other than
        // the last.
        value = value > 0.9f ? 0.0f : value + 0.01f;
        knob->SetValue(value);
        state.ResumeTiming();
        (void)face.manager.PaintTo(face.target, true);
        state.PauseTiming();
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x)
                if (!r.ContainsPoint({x, y}) && face.target.GetPixel(x, y) != kUntouched) ++outside;
        state.ResumeTiming();
    }
    // The sum over all turns; a single stray pixel fails the benchmark.
    state.counters["pixels_outside_knob"] = static_cast<double>(outside);
    if (outside != 0) state.SkipWithError("a knob repaint touched pixels outside its rectangle");
}
// The pixel check outside the timing costs far more than the repaint: a fixed number of turns.
BENCHMARK(BM_TurnOneKnob)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_FullRepaint(benchmark::State& state) {
    KnobFace face;
    for (auto _ : state) {
        face.form.InvalidateAll();
        (void)face.manager.PaintTo(face.target, true);
        benchmark::DoNotOptimize(face.target.GetPixel(500, 300));
    }
    state.counters["knobs"] = static_cast<double>(face.knobs.size());
    // The knobs must really be drawn for the figure to mean anything.
    const GP::Rect first = face.knobs.front()->GetBounds();
    const std::uint32_t centre = face.target.GetPixel((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    // The first knob's centre is (32, 32), inside the disc. The mask drops the lowest byte, so the
    // check holds whichever frame is shown.
    if ((centre & 0xFFFFFF00u) != 0xFF303800u) state.SkipWithError("the knob strip was not drawn");
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace MV::MGL::TEST
