#pragma once
// Makes the library control of one line of a form description, with every setting its class takes applied, and
// the caption label below it. A setting that no class takes, or a value out of its range, is an error of its line.

#include "tools/formc/src/FormCompiler.h"
#include "tools/formc/src/FormSettings.h"
#include "tools/formc/src/Theme.h"

#include "gp/geometry/Rect.h"
#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/TextItem.h"
#include "mgl/src/Forms/Form.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace MV::MGL {
class ButtonMenuControl;
class LabelControl;
class ListControl;
class ScopeControl;
class SelectorControl;
class SwitchControl;
class TextEditControl;
class TreeControl;
class ValueEditControl;
namespace DETAIL {
class ListControlDefImpl;
} // namespace DETAIL
} // namespace MV::MGL

namespace MV::TOOLS {

// Between a control and its caption, in pixels.
constexpr std::int32_t kCaptionGap = 4;

// One control of a form as described: its class, id and settings, and where the layout puts it.
struct Item {
    TableLine line;
    std::string cls;
    std::int32_t id = 0;
    Settings settings;
    GP::Rect bounds{};
    bool placed = false;
    std::optional<std::string> caption;
    std::optional<std::int32_t> captionTop; // a row puts all its captions on one line
};

class ControlBuilder {
public:
    explicit ControlBuilder(const Theme& theme)
        : theme_(theme) {}

    // The control of an item with every setting applied; its size is settled here (into item.bounds), its place by
    // the form's layout.
    std::unique_ptr<MGL::Control> Make(Item& item);
    // A caption below its control, centred on it, as wide as the control and a little more.
    std::unique_ptr<MGL::Control> Caption(const Item& item);
    const PictureRow* Picture(const TableLine& line, const std::string& name) const;

private:
    // The font a setting names (an error when the theme has none of that name); null when not given.
    const FontRow* NamedFont(Settings& s, const std::string& key) const;
    // font=, or the theme's label font.
    const FontRow* FontOf(Settings& s) const;
    // What every class takes: id, application class, hint and layer.
    void ApplyCommon(MGL::Control& control, Item& item);
    void ApplyClassSettings(MGL::Control& control, Item& item, const PictureRow* picture,
                            std::optional<MGL::Size>& size);
    // The align= setting; without one, the class's own fallback.
    static MGL::DETAIL::HorizontalAlign HorizontalAlignOf(Settings& s, MGL::DETAIL::HorizontalAlign fallback);
    void Align(MGL::DETAIL::TextItem& text, Settings& s);
    void ButtonMenu(MGL::ButtonMenuControl& menu, Settings& s, const PictureRow* picture);
    void Switch(MGL::SwitchControl& sw, Settings& s, const PictureRow* picture);
    void Selector(MGL::SelectorControl& sel, Settings& s, const PictureRow* picture, const Item& item,
                  std::optional<MGL::Size>& size);
    void Label(MGL::LabelControl& label, Settings& s, const PictureRow* picture, std::optional<MGL::Size>& size);
    void ValueEdit(MGL::ValueEditControl& edit, Settings& s);
    std::uint32_t Colour(Settings& s, const std::string& key, std::uint32_t fallback);
    // The look of a list: fonts, header, selection, spacings, default cell size, colours and icon strips.
    void List(MGL::DETAIL::ListControlDefImpl& list, Settings& s);
    void Tree(MGL::TreeControl& tree, Settings& s, const PictureRow* picture);
    void OldList(MGL::ListControl& list, Settings& s, const PictureRow* picture);
    void TextEdit(MGL::TextEditControl& edit, Settings& s);
    void Scope(MGL::ScopeControl& scope, Settings& s);

    const Theme& theme_;
};

} // namespace MV::TOOLS
