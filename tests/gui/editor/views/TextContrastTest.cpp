// Every caption of every view, drawn as the rack draws it: its text colour stands out from what lies under it by at
// least 4.5 to 1, the contrast a player reads in a dim room. What lies under a caption is the colour most of its
// rectangle shows once drawn: the text's own strokes cover far less of it than the plate they stand on.

#include "tests/gui/editor/views/support/ViewsRig.h"

#include "gp/text/Convert.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Fonts/Font.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace MV::TAV {
namespace {

// The relative luminance of an sRGB colour (0xRRGGBB).
double Luminance(std::uint32_t rgb) {
    const auto channel = [](std::uint32_t c) {
        const double v = static_cast<double>(c & 0xFF) / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb);
}

double Contrast(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most pixels of the rectangle have.
std::uint32_t CommonColour(const UIA::Picture& picture, const GP::Rect& r) {
    std::map<std::uint32_t, int> counts;
    for (std::int32_t y = std::max(r.top, 0); y < std::min(r.bottom, picture.GetHeight()); ++y)
        for (std::int32_t x = std::max(r.left, 0); x < std::min(r.right, picture.GetWidth()); ++x)
            ++counts[picture.GetRow(y)[x] & 0xFFFFFFu];
    std::uint32_t best = 0;
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            best = colour;
            most = n;
        }
    return best;
}

struct Caption {
    const MGL::Control* control;
    const std::u16string* text;
    const MGL::Font* font;
};

std::vector<Caption> Captions(const MGL::Form& form) {
    std::vector<Caption> out;
    for (const MGL::Control* c : form.GetControls()) {
        if (!c->IsVisible()) continue;
        if (const auto* label = dynamic_cast<const MGL::LabelControl*>(c))
            out.push_back({c, &label->GetText(), label->GetFont()});
    }
    return out;
}

using TextContrast = TEST::ViewsRig;

TEST_F(TextContrast, EveryCaptionOfEveryViewStandsOutFromItsPlate) {
    constexpr double kLeast = 4.5;
    int captions = 0;
    std::vector<std::string> faint;
    ForEachOpenView([&](const COMP::ComponentDescriptor& d, int form, COMP::ComponentUI& shown) {
        const MGL::Size size = shown.GetSize();
        UIA::Picture picture;
        ASSERT_TRUE(picture.SetSize(size.width, size.height));
        const GP::Region all(GP::Rect{0, 0, size.width, size.height});
        shown.InvalidateAll();
        ASSERT_TRUE(shown.Draw(picture, all));
        for (const Caption& caption : Captions(shown)) {
            if (caption.text->empty() || caption.font == nullptr) continue;
            ++captions;
            const std::uint32_t ink = caption.font->textColour & 0xFFFFFFu;
            const std::uint32_t plate = CommonColour(picture, caption.control->GetBounds());
            const double ratio = Contrast(ink, plate);
            if (ratio < kLeast) {
                char line[160];
                std::snprintf(line, sizeof line, "%s form %d: \"%s\" %06X on %06X is %.1f:1",
                              GP::WStringToUtf8(d.displayName).c_str(), form, GP::WStringToUtf8(*caption.text).c_str(),
                              ink, plate, ratio);
                faint.emplace_back(line);
            }
        }
    });
    EXPECT_GT(captions, 100);
    std::string report;
    for (const std::string& line : faint)
        report += line + "\n";
    EXPECT_TRUE(faint.empty()) << faint.size() << " captions read too faintly:\n" << report;
}

} // namespace
} // namespace MV::TAV
