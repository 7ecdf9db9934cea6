// Scrolling a list: painting after each scroll step draws only the rows in view, so a list of 10,000 rows scrolls
// as fast as one of 100.

#include "mgl/src/Lists/ListControlBase.h"

#include "tests/mgl/MglTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace MV::MGL::TEST {
namespace {

constexpr std::int32_t kWidth = 300;
constexpr std::int32_t kHeight = 400;
constexpr std::int32_t kRowPitch = 25;

class BenchList : public DETAIL::ListControlBase {
public:
    explicit BenchList(std::int32_t rows)
        : selected_(static_cast<std::size_t>(rows), false) {}
    [[nodiscard]] std::int32_t GetColumnCount() const override { return 2; }
    [[nodiscard]] std::int32_t GetRowCount() const override { return static_cast<std::int32_t>(selected_.size()); }
    void SetRowSelected(std::int32_t row, bool on) override { selected_[static_cast<std::size_t>(row)] = on; }
    [[nodiscard]] bool IsRowSelected(std::int32_t row) const override {
        return selected_[static_cast<std::size_t>(row)];
    }
    void DrawCell(UIA::Picture& picture, std::int32_t row, std::int32_t, const GP::Rect& rect) override {
        picture.FillRectangle(rect, 0xFF303030u + static_cast<std::uint32_t>(row & 0xFF));
    }
    std::vector<bool> selected_;
};

void BM_ScrollList(benchmark::State& state) {
    const auto rows = static_cast<std::int32_t>(state.range(0));
    LibraryScope library;
    TestResources resources;
    FormManager manager;
    Form form;
    resources.Add(100, "FRM", FormHeader(0xFF202428, kWidth, kHeight, 0));
    form.SetResourceManager(&resources);
    (void)form.LoadFromResource(100);
    auto* list = new BenchList(rows);
    list->SetBounds({0, 0, kWidth, kHeight});
    form.AddControl(list);
    (void)manager.AddForm(&form, 0, 0, kWidth, kHeight, true);
    UIA::Picture target;
    (void)target.SetSize(kWidth, kHeight);
    std::int32_t contentHeight = 0, contentWidth = 0;
    list->GetContentSize(contentWidth, contentHeight);
    const std::int32_t range = contentHeight - list->GetViewRect().Height();
    std::int32_t step = 0;
    for (auto _ : state) {
        // One row further each time, over the whole list.
        step = (step + 1) % (range / kRowPitch);
        list->ScrollTo(list->GetScrollX(), -step * kRowPitch, false);
        form.InvalidateAll();
        (void)manager.PaintTo(target, true);
        benchmark::DoNotOptimize(target.GetPixel(kWidth / 2, kHeight / 2));
    }
    state.counters["rows"] = rows;
    manager.RemoveAllForms();
}
BENCHMARK(BM_ScrollList)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace MV::MGL::TEST
