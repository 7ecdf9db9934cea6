// Stylesheet texts as the widget library reads them: parsed whole or not at all, stored with the fonts, pictures
// and displacements their rules make, looked up and described for a small tree, and restyled into it.
#include "MwlFuzzing.h"

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetResources.h"
#include "driver/mwl/style/WidgetStyleCache.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MV::FUZZ::MwlModule module;
    static const bool started = (module.Start({}), true);
    (void)started;
    using namespace MV::MWL;
    StyleSheet sheet(GetWidgetResources());
    if (!sheet.ParseText(std::string_view(reinterpret_cast<const char*>(data), size), false)) return 0;
    MV::FUZZ::MwlTree tree;
    tree.root.SetStyleRules(&sheet);
    tree.root.ApplyStyle();
    const Widget* leaf = tree.root.GetChild(0)->GetChild(0);
    for (const char* property : {"background-color", "font", "picture", "margin", "spacing"})
        (void)sheet.FindValue(*leaf, property);
    std::vector<std::string> lines;
    sheet.DescribeProperties(*leaf, lines);
    sheet.DescribeRules(*leaf, "background-color", lines);
    WidgetStyleCache& cache = GetStyleSheetRegistry().GetStyleCache(*leaf);
    cache.Update();
    (void)cache.GetColour(0, false);
    (void)cache.GetFont();
    GetStyleSheetRegistry().DropStyleCache(leaf);
    tree.root.SetStyleRules(nullptr);
    return 0;
}
