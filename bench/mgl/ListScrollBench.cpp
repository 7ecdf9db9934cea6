// Scrolling a list: painting after each scroll step draws only the rows in view, so a list of 10,000 rows scrolls
// as fast as one of 100.

#include "mgl/src/Controls/ListControl.h"
#include "mgl/src/Lists/ListControl2.h"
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

// Scrolls `list` one row pitch per step over its whole length, painting each step.
template <class List, class Fill>
void ScrollAndPaint(benchmark::State& state, Fill&& fill) {
    const auto rows = static_cast<std::int32_t>(state.range(0));
    LibraryScope library;
    TestResources resources;
    FormManager manager;
    Form form;
    resources.Add(100, "FRM", FormHeader(0xFF202428, kWidth, kHeight, 0));
    form.SetResourceManager(&resources);
    (void)form.LoadFromResource(100);
    auto* list = fill(rows);
    list->SetBounds({0, 0, kWidth, kHeight});
    form.AddControl(list);
    (void)manager.AddForm(&form, 0, 0, kWidth, kHeight, true);
    UIA::Picture target;
    (void)target.SetSize(kWidth, kHeight);
    std::int32_t contentHeight = 0, contentWidth = 0;
    list->GetContentSize(contentWidth, contentHeight);
    const std::int32_t pitch = list->GetLineStepY();
    const std::int32_t range = std::max(contentHeight - list->GetViewRect().Height(), pitch);
    std::int32_t step = 0;
    for (auto _ : state) {
        // One row further each time, over the whole list.
        step = (step + 1) % std::max(range / pitch, 1);
        list->ScrollTo(list->GetScrollX(), -step * pitch, false);
        form.InvalidateAll();
        (void)manager.PaintTo(target, true);
        benchmark::DoNotOptimize(target.GetPixel(kWidth / 2, kHeight / 2));
    }
    state.counters["rows"] = rows;
    manager.RemoveAllForms();
}

// The list base with cells that only fill: the cost of finding the rows in view.
class PitchedBenchList : public BenchList {
public:
    using BenchList::BenchList;
    [[nodiscard]] std::int32_t GetLineStepY() const override { return kRowPitch; }
};

void BM_ScrollList(benchmark::State& state) {
    ScrollAndPaint<PitchedBenchList>(state, [](std::int32_t rows) { return new PitchedBenchList(rows); });
}

// The list that keeps its own rows: two text columns and a number.
void BM_ScrollList2(benchmark::State& state) {
    ScrollAndPaint<ListControl2>(state, [](std::int32_t rows) {
        auto* list = new ListControl2();
        list->SetColumnCount(3);
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int32_t row = list->AddRow();
            (void)list->SetCellText(row, 0, u"Row");
            (void)list->SetCellText(row, 1, u"Text");
            (void)list->GetRow(row)->SetCellValue(2, Value::MakeInteger(r), 3);
        }
        return list;
    });
}

// The older list with two visible columns.
void BM_ScrollOldList(benchmark::State& state) {
    ScrollAndPaint<ListControl>(state, [](std::int32_t rows) {
        auto* list = new ListControl();
        list->SetColumnWidth(0, 120);
        list->SetColumnWidth(1, 120);
        for (std::int32_t r = 0; r < rows; ++r) {
            const std::int32_t row = list->AddRow();
            list->SetCellText(row, 0, u"Row");
            list->SetCellText(row, 1, u"Text");
        }
        return list;
    });
}

BENCHMARK(BM_ScrollList)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollList2)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollOldList)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace MV::MGL::TEST
