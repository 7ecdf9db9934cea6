// Scrolling a row list of the driver's widget library: each step rebinds the row widgets in view and repaints the
// list, so a list of 10,000 rows scrolls as fast as one of 10 (the rows counter is the only difference).

#include "driver/mwl/controls/Vector.h"

#include "tests/driver/mwl/MwlTestSupport.h"

#include "uia/picture/Painter.h"
#include "uia/picture/Picture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace MV::MWL {
namespace {

constexpr std::int32_t kWidth = 240;
constexpr std::int32_t kHeight = 160; // eight rows in view: every list here scrolls
constexpr std::int32_t kRowHeight = 20;

void ScrollAndRepaint(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    Support::MwlLibrary library;
    Support::TestPane pane;
    StyleSheet sheet(&library.Resources());
    (void)sheet.ParseText("Button { background-color: #303840; foreground-color: #e0e0e0; margin: 2 }", false);
    pane.SetStyleSheet(&sheet);
    auto* root = new Bar();
    root->Init(BarDirection::TopToBottom, nullptr);
    pane.SetSize(kWidth, kHeight);
    pane.SetRoot(root, u"root", true);
    auto* list = new Vector<Button>();
    list->rowCount = [rows] { return rows; };
    list->createRow = [](Button& b) {
        b.Init(u"", nullptr);
        b.SetMinimumSize(10, kRowHeight);
        b.SetMaximumSize(0, kRowHeight);
    };
    list->updateRow = [](Button& b, std::size_t i) {
        char text[32]; // one length of caption for every list, so that only the row count differs
        std::snprintf(text, sizeof text, "Row %05zu", i % 100000);
        b.SetText(std::u16string(text, text + std::strlen(text)));
    };
    list->Init(false, nullptr);
    root->AddChild(list, u"list");
    root->SetStretchChild(0);
    Support::Settle(pane);
    UIA::Picture target;
    (void)target.SetSize(kWidth, kHeight);
    const GP::Region whole(GP::Rect{0, 0, kWidth, kHeight});
    std::int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % std::max(list->GetScrollbar()->GetMaxValue() + 1, 1);
        list->GetScrollbar()->SetValue(step, true);
        GP::Region dirty;
        pane.Update(dirty);
        UIA::Painter painter(target);
        pane.Paint(painter, whole);
        benchmark::DoNotOptimize(target.GetPixel(kWidth / 2, kRowHeight / 2));
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["row widgets"] = list->GetRows()->GetChildCount();
    pane.SetStyleSheet(nullptr);
}
BENCHMARK(ScrollAndRepaint)->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace MV::MWL
