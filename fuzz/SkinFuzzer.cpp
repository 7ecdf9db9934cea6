// A skin as the widget library reads it from the module: the input up to its first NUL is the stylesheet
// "main.css", the rest is served as the picture "p" and the font "f". The stylesheet is loaded by name and
// restyles a small tree; the picture and the font are opened as the rules would open them, then reloaded.
#include "MwlFuzzing.h"

#include "driver/mwl/style/StyleSheet.h"
#include "driver/mwl/style/WidgetResources.h"

#include "uia/fonts/Font.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace MV;
    const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
    const std::size_t sheetSize = nul ? static_cast<std::size_t>(nul - data) : size;
    const std::span<const unsigned char> sheetBytes(data, sheetSize);
    const std::span<const unsigned char> rest(nul ? nul + 1 : data + size, nul ? size - sheetSize - 1 : 0);
    FUZZ::MwlModule module;
    module.Start({{"STYLESHEET", 0, "main.css", sheetBytes}, {"PICTURE", 0, "p", rest}, {"TTFd", 0, "f", rest}});
    {
        MWL::WidgetResources& resources = *MWL::GetWidgetResources();
        MWL::StyleSheet& sheet = resources.GetRegistry().GetOrLoad("main.css");
        FUZZ::MwlTree tree;
        tree.root.SetStyleRules(&sheet);
        tree.root.ApplyStyle();
        UIA::PictureProperties properties;
        properties.SetFrameCount(3);
        properties.SetFixedVertical(true);
        properties.SetFixedTop(2);
        (void)resources.GetPicture("p", properties);
        UIA::FontSpec font = MWL::GetDefaultFontSpec();
        font.resourceId = 0;
        font.faceName = u"f";
        if (UIA::Font* f = resources.GetFont(font)) (void)f->MeasureText(u"Skin 123");
        resources.GetRegistry().ReloadAll();
        resources.ReloadPictures();
        std::ostringstream script, copy;
        (void)resources.ExportSkin(script, copy);
        tree.root.SetStyleRules(nullptr);
    }
    module.Stop();
    return 0;
}
