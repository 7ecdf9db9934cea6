#include "tools/formc/src/ControlBuilder.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/LevelMonitorControl.h"
#include "mgl/src/Controls/ListControl.h"
#include "mgl/src/Controls/ScopeControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/ShadeAreaControl.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Controls/TreeControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Lists/ListControlDefImpl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

#include "gp/text/Convert.h"

#include <algorithm>
#include <cmath>

namespace MV::TOOLS {
namespace {

// A continuous control steps this finely unless the description says otherwise; the library's own default of one
// step would make every knob a two-position switch.
constexpr std::uint32_t kContinuousSteps = 1000;
// Cell and header texts of a list keep this far from the cell's left edge, in pixels.
constexpr std::int32_t kListTextInset = 4;
// A caption is wider than its control by this, and never narrower than the minimum, so that a short control's
// caption still reads; its height is the font's and the room of the glyphs below the line (all in pixels).
constexpr std::int32_t kCaptionExtraWidth = 24;
constexpr std::int32_t kCaptionMinWidth = 64;
constexpr std::int32_t kCaptionExtraHeight = 6;

// A number in the edit's kind: integer kinds are rounded (and kept to 32 bits).
MGL::Value ValueOfKind(MGL::ValueKind kind, double v) {
    switch (kind) {
    case MGL::ValueKind::Float:
        return MGL::Value::MakeFloat(static_cast<float>(v));
    case MGL::ValueKind::Double:
        return MGL::Value::MakeDouble(v);
    default:
        return MGL::Value::MakeInteger(static_cast<std::int32_t>(std::lround(std::clamp(v, -2e9, 2e9))), kind);
    }
}

} // namespace

const PictureRow* ControlBuilder::Picture(const TableLine& line, const std::string& name) const {
    const PictureRow* row = theme_.FindPicture(name);
    if (row == nullptr) throw TableError(line, "unknown picture " + name);
    return row;
}

const FontRow* ControlBuilder::NamedFont(Settings& s, const std::string& key) const {
    const auto name = s.Text(key);
    if (!name) return nullptr;
    const FontRow* row = theme_.FindFont(*name);
    if (row == nullptr) throw TableError(*s.LineOf(key), "unknown font " + *name);
    return row;
}

const FontRow* ControlBuilder::FontOf(Settings& s) const {
    const FontRow* named = NamedFont(s, "font");
    return named != nullptr ? named : theme_.FindFont("label");
}

std::unique_ptr<MGL::Control> ControlBuilder::Make(Item& item) {
    std::unique_ptr<MGL::Control> control = MGL::CreateControlByClassName(item.cls);
    if (!control) throw TableError(item.line, "unknown class " + item.cls);
    Settings& s = item.settings;
    ApplyCommon(*control, item);
    const PictureRow* picture = nullptr;
    if (auto name = s.Text("picture")) picture = Picture(*s.LineOf("picture"), *name);
    std::optional<MGL::Size> size;
    if (auto given = s.WholePair("size")) size = MGL::Size{given->first, given->second};
    ApplyClassSettings(*control, item, picture, size);
    if (!size) {
        if (picture == nullptr) throw TableError(item.line, "a " + item.cls + " without a picture needs size=W,H");
        size = MGL::Size{picture->width, picture->height};
    }
    if (size->width <= 0 || size->height <= 0) throw TableError(item.line, "a control's size is positive");
    item.bounds.right = item.bounds.left + size->width;
    item.bounds.bottom = item.bounds.top + size->height;
    s.CheckAllUsed(item.cls);
    return control;
}

void ControlBuilder::ApplyCommon(MGL::Control& control, Item& item) {
    Settings& s = item.settings;
    control.SetId(item.id);
    // An application class (a parameter-bound knob, say) is stored with the record of its library class; the
    // reader makes the application class when it is registered and the library class otherwise.
    if (auto app = s.Text("class")) {
        if (app->empty() || app->find_first_of(" \t\"") != std::string::npos)
            throw TableError(*s.LineOf("class"), "class= takes a class name");
        control.SetCustomClassName(*app);
    }
    if (auto hint = s.Text("hint")) control.SetHintText(GP::Utf8ToWString(*hint));
    // Every class lies on the middle layer unless told otherwise: backgrounds go below, popups above.
    control.SetLayer(static_cast<std::uint32_t>(
        s.Whole("layer", 0, static_cast<std::int32_t>(MGL::kTopResourceLayer)).value_or(MGL::kDefaultLayer)));
}

void ControlBuilder::ApplyClassSettings(MGL::Control& control, Item& item, const PictureRow* picture,
                                        std::optional<MGL::Size>& size) {
    Settings& s = item.settings;
    // The most derived class first: a button menu is a switch, a tree and the lists share nothing.
    if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(&control)) {
        ButtonMenu(*menu, s, picture);
    } else if (auto* sw = dynamic_cast<MGL::SwitchControl*>(&control)) {
        Switch(*sw, s, picture);
    } else if (auto* selector = dynamic_cast<MGL::SelectorControl*>(&control)) {
        Selector(*selector, s, picture, item, size);
    } else if (auto* label = dynamic_cast<MGL::LabelControl*>(&control)) {
        Label(*label, s, picture, size);
    } else if (auto* edit = dynamic_cast<MGL::ValueEditControl*>(&control)) {
        ValueEdit(*edit, s);
    } else if (auto* list = dynamic_cast<MGL::DETAIL::ListControlDefImpl*>(&control)) {
        List(*list, s);
    } else if (auto* tree = dynamic_cast<MGL::TreeControl*>(&control)) {
        Tree(*tree, s, picture);
    } else if (auto* old = dynamic_cast<MGL::ListControl*>(&control)) {
        OldList(*old, s, picture);
    } else if (auto* text = dynamic_cast<MGL::TextEditControl*>(&control)) {
        TextEdit(*text, s);
    } else if (auto* scope = dynamic_cast<MGL::ScopeControl*>(&control)) {
        Scope(*scope, s);
    } else if (auto* shade = dynamic_cast<MGL::ShadeAreaControl*>(&control)) {
        if (auto colour = s.Text("colour")) shade->SetColour(ToColour(*s.LineOf("colour"), *colour));
        shade->SetFilled(!s.Take("unfilled"));
    } else if (auto* meter = dynamic_cast<MGL::LevelMonitorControl*>(&control)) {
        if (picture == nullptr) throw TableError(item.line, "a LevelMonitor needs picture=");
        meter->SetPicture(static_cast<std::uint32_t>(picture->id));
    } else if (auto* sub = dynamic_cast<MGL::SubFormControl*>(&control)) {
        if (auto frm = s.Whole("form", 0, 0x7FFFFFFF)) sub->SetFormId(static_cast<std::uint32_t>(*frm));
        if (auto cls = s.Text("formclass")) sub->SetFormClassName(*cls);
    }
}

void ControlBuilder::ButtonMenu(MGL::ButtonMenuControl& menu, Settings& s, const PictureRow* picture) {
    Switch(menu, s, picture);
    if (auto items = s.Text("items")) menu.SetItemsFromText(GP::Utf8ToWString(*items));
    menu.SetCaptionFollowsSelection(!s.Take("fixedcaption"));
    if (auto selected = s.Whole("selected", -1, menu.GetMenu().GetEntryCount() - 1)) menu.SetSelectedItem(*selected);
    if (auto place = s.Take("placement"))
        menu.SetPlacement(Choose<MGL::MenuPlacement>(
            *place, {{"over", MGL::MenuPlacement::OverButton}, {"below", MGL::MenuPlacement::BelowButton}}));
}

void ControlBuilder::Label(MGL::LabelControl& label, Settings& s, const PictureRow* picture,
                           std::optional<MGL::Size>& size) {
    if (auto text = s.Text("text")) label.SetText(GP::Utf8ToWString(*text));
    label.SetFont(FontOf(s)->id);
    Align(label.GetItem(), s);
    if (picture != nullptr) {
        const bool stretched = picture->fixedBorder > 0;
        label.SetPanelType(static_cast<std::uint32_t>(stretched ? MGL::DETAIL::PanelKind::StretchedPicture
                                                                : MGL::DETAIL::PanelKind::PictureFrame));
        label.SetBackgroundPicture(static_cast<std::uint32_t>(picture->id));
        if (auto frame = s.Whole("frame", 0, picture->frames - 1)) {
            label.SetPictureFrame(static_cast<std::uint32_t>(*frame));
        }
        if (!stretched && !size) size = MGL::Size{picture->width, picture->height};
        label.SetTransparent(true);
    } else if (auto colour = s.Text("colour")) {
        label.SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        label.SetBackgroundColour(ToColour(*s.LineOf("colour"), *colour));
        label.SetTransparent(false);
    } else {
        label.SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::None));
        label.SetTransparent(true);
    }
}

MGL::DETAIL::HorizontalAlign ControlBuilder::HorizontalAlignOf(Settings& s, MGL::DETAIL::HorizontalAlign fallback) {
    Setting* a = s.Take("align");
    if (a == nullptr) return fallback;
    return Choose<MGL::DETAIL::HorizontalAlign>(*a, {{"left", MGL::DETAIL::HorizontalAlign::Left},
                                                     {"centre", MGL::DETAIL::HorizontalAlign::Centre},
                                                     {"right", MGL::DETAIL::HorizontalAlign::Right}});
}

void ControlBuilder::Align(MGL::DETAIL::TextItem& text, Settings& s) {
    (void)text.SetAlignment(HorizontalAlignOf(s, MGL::DETAIL::HorizontalAlign::Centre),
                            MGL::DETAIL::VerticalAlign::Centre);
}

void ControlBuilder::Switch(MGL::SwitchControl& sw, Settings& s, const PictureRow* picture) {
    if (auto text = s.Text("text")) sw.SetText(GP::Utf8ToWString(*text));
    sw.SetFont(FontOf(s)->id);
    Align(sw.GetItem(), s);
    if (picture != nullptr) {
        sw.SetPanelType(static_cast<std::int32_t>(MGL::DETAIL::PanelKind::PictureFrame));
        sw.SetPicture(picture->id);
        // Switch and button strips hold every state; two-frame strips (lamps, icons) only off and on.
        const bool allStates = picture->frames == Theme::kSwitchFrames;
        sw.SetPressedGroup(allStates);
        sw.SetHoverGroup(allStates);
        sw.SetDisabledFrame(allStates);
    } else if (auto colour = s.Text("colour")) {
        sw.GetItem().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        (void)sw.GetItem().SetColour(ToColour(*s.LineOf("colour"), *colour));
    }
    if (auto insets = s.WholePair("insets")) {
        sw.GetItem().SetTextInsetLeft(insets->first);
        sw.GetItem().SetTextInsetRight(insets->second);
    }
    sw.SetToggle(s.Flag("toggle"));
    if (Setting* mode = s.Take("mode"))
        sw.SetMode(Choose<MGL::SwitchMode>(*mode, {{"plain", MGL::SwitchMode::Plain},
                                                   {"press", MGL::SwitchMode::PressAndRelease},
                                                   {"repeat", MGL::SwitchMode::AutoRepeat},
                                                   {"pass", MGL::SwitchMode::PassThrough},
                                                   {"release", MGL::SwitchMode::ReleaseInside},
                                                   {"link", MGL::SwitchMode::Link}}));
    if (auto repeat = s.WholePair("repeat")) sw.SetRepeat(repeat->first, repeat->second);
    if (auto value = s.Whole("value", 0, kMaxSteps)) sw.SetValue(static_cast<std::uint32_t>(*value));
    if (auto link = s.Text("link")) sw.SetLink(*link);
    sw.SetHighlightCaptionWhenOn(s.Flag("highlight"));
}

void ControlBuilder::Selector(MGL::SelectorControl& sel, Settings& s, const PictureRow* picture, const Item& item,
                              std::optional<MGL::Size>& size) {
    if (picture == nullptr) throw TableError(item.line, "a Selector needs picture=");
    sel.SetPicture(picture->id);
    // A rocker pedal and a rating show their position as a frame of their strip, as a knob does.
    const bool knob = picture->kind == PictureKind::Knob || picture->kind == PictureKind::Rocker ||
                      picture->kind == PictureKind::Stars;
    sel.SetKnob(knob);
    const auto range = s.Pair("range").value_or(std::pair{0.0, 1.0});
    sel.SetMinimum(static_cast<float>(range.first));
    sel.SetMaximum(static_cast<float>(range.second));
    sel.SetStepCount(static_cast<std::uint32_t>(s.Whole("steps", 1, kMaxSteps).value_or(kContinuousSteps)));
    if (auto def = s.Number("default")) sel.SetDefaultValue(static_cast<float>(*def));
    if (Setting* drag = s.Take("drag"))
        sel.SetDragMode(Choose<MGL::SelectorDrag>(*drag, {{"relative", MGL::SelectorDrag::Relative},
                                                          {"absolute", MGL::SelectorDrag::Absolute},
                                                          {"rotary", MGL::SelectorDrag::Rotary}}));
    if (auto sens = s.Number("sensitivity")) sel.SetSensitivity(static_cast<float>(*sens));
    if (Setting* reset = s.Take("reset"))
        sel.SetResetMode(Choose<MGL::SelectorReset>(*reset, {{"zero", MGL::SelectorReset::DoubleClickToZero},
                                                             {"none", MGL::SelectorReset::None},
                                                             {"double", MGL::SelectorReset::DoubleClickToDefault},
                                                             {"ctrl", MGL::SelectorReset::CtrlClickToDefault},
                                                             {"right", MGL::SelectorReset::RightClickToDefault}}));
    sel.SetKeyboard(!s.Take("nokeys"));
    sel.SetWrap(s.Flag("wrap"));
    const bool horizontal = s.Flag("horizontal");
    sel.SetVertical(!horizontal);
    // Knob strips and fader handles both end in a disabled frame, shown in place of the position.
    sel.SetDisabledFrame(true);
    if (!knob && !size) throw TableError(item.line, "a fader needs size=W,H for its travel");
    if (!knob && size) {
        // The handle fills the fader across its travel.
        if (horizontal)
            size->height = picture->height;
        else
            size->width = picture->width;
    }
}

void ControlBuilder::ValueEdit(MGL::ValueEditControl& edit, Settings& s) {
    MGL::ValueKind kind = MGL::ValueKind::Float;
    if (Setting* k = s.Take("kind"))
        kind = Choose<MGL::ValueKind>(*k, {{"float", MGL::ValueKind::Float},
                                           {"integer", MGL::ValueKind::Integer},
                                           {"note", MGL::ValueKind::Note},
                                           {"channel", MGL::ValueKind::Channel},
                                           {"double", MGL::ValueKind::Double}});
    edit.SetKind(kind);
    const auto range = s.Pair("range").value_or(std::pair{0.0, 1.0});
    edit.SetMinimum(ValueOfKind(kind, range.first));
    edit.SetMaximum(ValueOfKind(kind, range.second));
    if (auto format = s.Text("format")) edit.SetFormat(*format);
    if (Setting* drag = s.Take("drag"))
        edit.SetDragMode(Choose<MGL::ValueDrag>(*drag, {{"none", MGL::ValueDrag::None},
                                                        {"linear", MGL::ValueDrag::Linear},
                                                        {"log", MGL::ValueDrag::Logarithmic}}));
    edit.SetEditable(!s.Take("readonly"));
    edit.SetFont(FontOf(s)->id);
    Align(edit.GetTextPanelItem(), s);
    if (auto colour = s.Text("colour")) {
        edit.GetTextPanelItem().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        (void)edit.GetTextPanelItem().SetColour(ToColour(*s.LineOf("colour"), *colour));
    }
}

std::uint32_t ControlBuilder::Colour(Settings& s, const std::string& key, std::uint32_t fallback) {
    const auto value = s.Text(key);
    return value ? ToColour(*s.LineOf(key), *value) : fallback;
}

// The look of a list: fonts, header, selection, spacings, default cell size, colours and icon strips.
void ControlBuilder::List(MGL::DETAIL::ListControlDefImpl& list, Settings& s) {
    const FontRow* font = FontOf(s);
    list.SetCellFont(font->id);
    const FontRow* header = NamedFont(s, "headerfont");
    list.SetHeaderFont((header != nullptr ? header : font)->id);
    if (const FontRow* selected = NamedFont(s, "selectedfont")) list.SetSelectedFont(selected->id);
    list.SetHeaderHidden(s.Flag("noheader"));
    if (Setting* mode = s.Take("selection"))
        list.SetSelectionMode(
            Choose<MGL::DETAIL::SelectionMode>(*mode, {{"none", MGL::DETAIL::SelectionMode::None},
                                                       {"single", MGL::DETAIL::SelectionMode::Single},
                                                       {"multiple", MGL::DETAIL::SelectionMode::Multiple}}));
    if (auto n = s.Whole("rowspacing", 0, kMaxPixels)) list.SetRowSpacing(*n);
    if (auto n = s.Whole("columnspacing", 0, kMaxPixels)) list.SetColumnSpacing(*n);
    if (auto n = s.Whole("columnwidth", 1, kMaxPixels)) list.SetDefaultColumnWidth(*n);
    if (s.Take("unsortable")) list.SetColumnsSortable(false);
    list.SetCellsDraggable(s.Flag("drag"));
    list.SetDropOnCells(s.Flag("drop"));
    // Cells read from the left unless told otherwise.
    list.SetCellTextAlignment(HorizontalAlignOf(s, MGL::DETAIL::HorizontalAlign::Left));
    list.SetCellTextVerticalAlignment(MGL::DETAIL::VerticalAlign::Centre);
    list.GetCellItem().SetTextInsetLeft(kListTextInset);
    list.GetHeaderItem().SetTextInsetLeft(kListTextInset);
    (void)list.GetHeaderItem().SetAlignment(MGL::DETAIL::HorizontalAlign::Left, MGL::DETAIL::VerticalAlign::Centre);
    list.SetBackgroundKind(MGL::DETAIL::PanelKind::Colour);
    list.SetBackgroundColour(Colour(s, "colour", theme_.Colour("plate.dark")));
    list.SetCellBackgroundKind(MGL::DETAIL::PanelKind::Colour);
    list.SetCellBackgroundColour(Colour(s, "cellcolour", 0));
    list.GetHeaderItem().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
    (void)list.GetHeaderItem().SetColour(Colour(s, "headercolour", theme_.Colour("plate.light")));
    list.SetSelectionColour(Colour(s, "selectioncolour", theme_.Colour("selection")));
    list.SetDisabledColour(Colour(s, "disabledcolour", 0));
    list.SetPartColours(Colour(s, "barcolour", theme_.Colour("scroll")));
    if (auto icons = s.Text("icons")) {
        const auto pair = ToPair(*s.LineOf("icons"), *icons);
        const auto strip = [&](double v) -> std::uint32_t {
            if (v == 0) return 0;
            for (const PictureRow& row : theme_.Pictures())
                if (row.id == static_cast<std::int32_t>(v)) return static_cast<std::uint32_t>(row.id);
            throw TableError(*s.LineOf("icons"), "icons= names pictures of the theme by id");
        };
        list.SetIconStrips(strip(pair.first), strip(pair.second));
    }
    if (auto gap = s.Whole("icongap", 0, kMaxPixels)) list.SetIconGap(*gap);
    list.SetTransparent(false);
}

void ControlBuilder::Tree(MGL::TreeControl& tree, Settings& s, const PictureRow* picture) {
    tree.SetFont(FontOf(s)->id);
    if (picture != nullptr) tree.SetIconPicture(static_cast<std::uint32_t>(picture->id));
    tree.SetRowHeight(s.Whole("rowheight", 0, kMaxPixels).value_or(0));
    if (auto n = s.Whole("rowspacing", 0, kMaxPixels)) tree.SetRowSpacing(*n);
    if (auto n = s.Whole("indent", 0, kMaxPixels)) tree.SetIndent(*n);
    if (auto n = s.Whole("icongap", 0, kMaxPixels)) tree.SetIconGap(*n);
    tree.SetMultiSelect(s.Flag("multiselect"));
    tree.GetBackground().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
    (void)tree.GetBackground().SetColour(Colour(s, "colour", theme_.Colour("plate.dark")));
    tree.GetItem().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
    (void)tree.GetItem().SetColour(Colour(s, "rowcolour", 0));
    tree.GetItem().SetSelectionColour(Colour(s, "selectioncolour", theme_.Colour("selection")));
    tree.GetItem().SetSelectionOverText(false);
    (void)tree.GetItem().SetAlignment(MGL::DETAIL::HorizontalAlign::Left, MGL::DETAIL::VerticalAlign::Centre);
    tree.SetPartColours(Colour(s, "barcolour", theme_.Colour("scroll")));
    tree.SetTransparent(false);
}

void ControlBuilder::OldList(MGL::ListControl& list, Settings& s, const PictureRow* picture) {
    const FontRow* font = FontOf(s);
    list.SetFonts(font->id, font->id);
    if (Setting* mode = s.Take("selection"))
        list.SetSelectionMode(Choose<std::int32_t>(*mode, {{"none", 0}, {"single", 1}, {"multiple", 2}}));
    if (auto n = s.Whole("rowspacing", 0, kMaxPixels)) list.SetRowSpacing(*n);
    if (auto n = s.Whole("columnspacing", 0, kMaxPixels)) list.SetColumnSpacing(*n);
    // Its record keeps no header switch: the older list always shows its header.
    list.SetGridLines(s.Flag("grid"));
    list.SetSortable(!s.Take("unsortable"));
    list.SetBackgroundColours(Colour(s, "colour", theme_.Colour("plate.dark")),
                              Colour(s, "headercolour", theme_.Colour("plate.light")));
    list.SetSelectionColour(Colour(s, "selectioncolour", theme_.Colour("selection")));
    // An opaque selection colour goes behind the text, or it would hide it.
    list.SetSelectionBehindCells(!s.Take("selectionovertext"));
    if (picture != nullptr) list.SetIconPictures(static_cast<std::uint32_t>(picture->id), 0);
}

void ControlBuilder::TextEdit(MGL::TextEditControl& edit, Settings& s) {
    if (auto text = s.Text("text")) edit.SetText(GP::Utf8ToWString(*text));
    edit.SetFont(FontOf(s)->id);
    edit.SetHorizontalAlignment(static_cast<std::int32_t>(HorizontalAlignOf(s, MGL::DETAIL::HorizontalAlign::Left)));
    edit.SetVerticalAlignment(static_cast<std::int32_t>(MGL::DETAIL::VerticalAlign::Centre));
    if (auto colour = s.Text("colour")) {
        edit.GetTextPanelItem().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        (void)edit.GetTextPanelItem().SetColour(ToColour(*s.LineOf("colour"), *colour));
        edit.SetTransparent(false);
    }
    edit.SetMultiLine(s.Flag("multiline"));
    edit.SetReadOnly(s.Flag("readonly"));
    edit.SetPassword(s.Flag("password"));
}

void ControlBuilder::Scope(MGL::ScopeControl& scope, Settings& s) {
    if (auto colour = s.Text("trace")) scope.SetTraceColour(ToColour(*s.LineOf("trace"), *colour));
    if (auto colour = s.Text("line")) scope.SetLineColour(ToColour(*s.LineOf("line"), *colour));
    if (Setting* mode = s.Take("mode"))
        scope.SetDrawMode(
            static_cast<std::int32_t>(Choose<MGL::ScopeMode>(*mode, {{"line", MGL::ScopeMode::Line},
                                                                     {"bars", MGL::ScopeMode::Bars},
                                                                     {"barsline", MGL::ScopeMode::BarsAndLine},
                                                                     {"middle", MGL::ScopeMode::MiddleBarsAndLine}})));
    if (auto colour = s.Text("colour")) {
        scope.GetBackground().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        (void)scope.GetBackground().SetColour(ToColour(*s.LineOf("colour"), *colour));
    }
}

// A caption below its control, centred on it, as wide as the control and a little more.
std::unique_ptr<MGL::Control> ControlBuilder::Caption(const Item& item) {
    auto label = std::make_unique<MGL::LabelControl>();
    label->SetClassName("Label");
    label->SetId(item.id + kCaptionIdOffset);
    label->SetText(GP::Utf8ToWString(*item.caption));
    const FontRow* font = theme_.FindFont("caption");
    if (font == nullptr) throw TableError(item.line, "the theme has no font named caption");
    label->SetFont(font->id);
    label->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::None));
    label->SetTransparent(true);
    label->SetLayer(MGL::kDefaultLayer);
    (void)label->GetItem().SetAlignment(MGL::DETAIL::HorizontalAlign::Centre, MGL::DETAIL::VerticalAlign::Top);
    const std::int32_t width = std::max(item.bounds.Width() + kCaptionExtraWidth, kCaptionMinWidth);
    const std::int32_t left = item.bounds.left + item.bounds.Width() / 2 - width / 2;
    const std::int32_t top = item.captionTop.value_or(item.bounds.bottom + kCaptionGap);
    label->SetBounds({left, top, left + width, top + font->pixels + kCaptionExtraHeight});
    return label;
}

} // namespace MV::TOOLS
