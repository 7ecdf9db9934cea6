#include "tools/formc/src/FormCompiler.h"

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
#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Fonts/FontManager.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/PictureManager.h"
#include "mgl/src/Lists/ListControlDefImpl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"

#include "gp/storage/Stream.h"
#include "gp/text/Convert.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace MV::TOOLS {
namespace {

// A continuous control steps this finely unless the description says otherwise; the library's own default of one
// step would make every knob a two-position switch.
constexpr std::uint32_t kContinuousSteps = 1000;
constexpr std::int32_t kCaptionGap = 4;
// No form is larger than this on either side.
constexpr std::int32_t kMaxPixels = 16384;
constexpr std::int32_t kMaxSteps = 1 << 20;

std::vector<unsigned char> BytesOf(GP::MemoryStream& stream) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    if (!bytes.empty()) (void)stream.Read(bytes.data(), bytes.size());
    return bytes;
}

// Writes with `write` into a growing memory stream and gives the bytes.
template <class F>
std::vector<unsigned char> Record(F&& write) {
    GP::MemoryStream out;
    if (!out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096))
        throw std::runtime_error("out of memory");
    if (!write(out) || !out.IsGood()) throw std::runtime_error("a record could not be written");
    return BytesOf(out);
}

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

struct Setting {
    std::string value;
    bool bare = false; // a flag written without "="
    TableLine line;
    bool used = false;
};

// The settings of one control: its style's, then its own; each must be taken by the class, or it is an error.
class Settings {
public:
    void Add(const TableLine& line, std::size_t from) {
        for (std::size_t i = from; i < line.words.size(); ++i) {
            const std::string& w = line.words[i];
            const std::size_t eq = w.find('=');
            Setting s;
            s.line = line;
            if (eq == std::string::npos) {
                s.bare = true;
                values_[w] = s;
            } else {
                s.value = w.substr(eq + 1);
                values_[w.substr(0, eq)] = s;
            }
        }
    }
    void Merge(const Settings& other) {
        for (const auto& [k, v] : other.values_)
            values_[k] = v;
    }
    Setting* Take(const std::string& key) {
        auto found = values_.find(key);
        if (found == values_.end()) return nullptr;
        found->second.used = true;
        return &found->second;
    }
    std::optional<std::string> Text(const std::string& key) {
        Setting* s = Take(key);
        if (s == nullptr) return std::nullopt;
        if (s->bare) throw TableError(s->line, key + " needs a value");
        return s->value;
    }
    bool Flag(const std::string& key) {
        Setting* s = Take(key);
        if (s == nullptr) return false;
        if (s->bare || s->value == "yes" || s->value == "on") return true;
        if (s->value == "no" || s->value == "off") return false;
        throw TableError(s->line, key + " is yes or no");
    }
    std::optional<double> Number(const std::string& key) {
        Setting* s = Take(key);
        if (s == nullptr) return std::nullopt;
        return ToNumber(s->line, s->value);
    }
    std::optional<std::pair<double, double>> Pair(const std::string& key) {
        Setting* s = Take(key);
        if (s == nullptr) return std::nullopt;
        return ToPair(s->line, s->value);
    }
    // A whole number in [low, high]: counts, ids, pixels.
    std::optional<std::int32_t> Whole(const std::string& key, std::int32_t low, std::int32_t high) {
        Setting* s = Take(key);
        if (s == nullptr) return std::nullopt;
        const std::int32_t v = ToInt(s->line, s->value);
        if (v < low || v > high)
            throw TableError(s->line, key + " is " + std::to_string(low) + " to " + std::to_string(high));
        return v;
    }
    // Two whole numbers of at most kMaxPixels in size: places and sizes.
    std::optional<std::pair<std::int32_t, std::int32_t>> WholePair(const std::string& key) {
        const auto pair = Pair(key);
        if (!pair) return std::nullopt;
        const auto whole = [&](double v) {
            if (v != std::floor(v) || std::abs(v) > kMaxPixels)
                throw TableError(*LineOf(key), key + " takes whole numbers up to " + std::to_string(kMaxPixels));
            return static_cast<std::int32_t>(v);
        };
        return std::pair{whole(pair->first), whole(pair->second)};
    }
    const TableLine* LineOf(const std::string& key) const {
        auto found = values_.find(key);
        return found == values_.end() ? nullptr : &found->second.line;
    }
    void CheckAllUsed(const std::string& cls) const {
        for (const auto& [k, v] : values_)
            if (!v.used) throw TableError(v.line, "a " + cls + " has no setting " + k);
    }

private:
    std::map<std::string, Setting> values_;
};

struct Style {
    std::string cls;
    Settings settings;
};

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

enum class GroupKind { Row, Grid };

struct Group {
    GroupKind kind = GroupKind::Row;
    TableLine line;
    std::int32_t x = 0, y = 0, gap = 0, columns = 1, cellWidth = 0, cellHeight = 0;
    std::vector<std::size_t> items;
};

template <class E>
E Choose(const Setting& s, std::initializer_list<std::pair<const char*, E>> choices) {
    std::string all;
    for (const auto& [name, value] : choices) {
        if (s.value == name) return value;
        all += all.empty() ? name : std::string(", ") + name;
    }
    throw TableError(s.line, "expected one of: " + all);
}

class FormBuilder {
public:
    FormBuilder(const Theme& theme, const TableLine& line, const std::map<std::string, Style>& styles)
        : theme_(theme)
        , line_(line)
        , styles_(styles) {
        Settings s;
        s.Add(line, 2);
        id_ = ToInt(line, line.words[1]);
        if (id_ <= 0) throw TableError(line, "a form id is 1 or more");
        const auto size = s.WholePair("size");
        if (!size) throw TableError(line, "a form needs size=W,H");
        size_ = {size->first, size->second};
        if (size_.width <= 0 || size_.height <= 0) throw TableError(line, "a form's size is positive");
        if (auto bg = s.Text("background")) {
            background_ = Picture(line, *bg);
            if (background_->fixedBorder == 0) throw TableError(line, "a background is a plate picture");
        }
        if (auto colour = s.Text("colour")) colour_ = ToColour(line, *colour);
        if (auto hint = s.Text("hint")) hint_ = *hint;
        s.CheckAllUsed("form");
    }

    std::int32_t Id() const { return id_; }

    void AddItem(const TableLine& line) {
        Item item;
        item.line = line;
        if (line.words.size() < 2) throw TableError(line, "expected: CLASS ID [settings]");
        item.cls = ResolveClass(line, line.words[0], item.settings);
        item.settings.Add(line, 2);
        item.id = ToInt(line, line.words[1]);
        if (item.id == 0) throw TableError(line, "id 0 is no control's");
        Claim(line, item.id);
        item.caption = item.settings.Text("caption");
        if (item.caption) Claim(line, item.id + kCaptionIdOffset);
        if (auto at = item.settings.WholePair("at")) {
            item.bounds.left = at->first;
            item.bounds.top = at->second;
            item.placed = true;
        }
        if (!groups_.empty() && open_) {
            if (item.placed) throw TableError(line, "a control inside a row or grid takes no at=");
            groups_.back().items.push_back(items_.size());
        } else if (!item.placed) {
            throw TableError(line, "a control outside a row or grid needs at=X,Y");
        }
        items_.push_back(std::move(item));
    }

    void OpenGroup(const TableLine& line, GroupKind kind) {
        if (open_) throw TableError(line, "rows and grids do not nest");
        Settings s;
        s.Add(line, 1);
        Group g;
        g.kind = kind;
        g.line = line;
        const auto at = s.WholePair("at");
        if (!at) throw TableError(line, "a row or grid needs at=X,Y");
        g.x = at->first;
        g.y = at->second;
        g.gap = s.Whole("gap", -kMaxPixels, kMaxPixels).value_or(0);
        if (kind == GroupKind::Grid) {
            g.columns = s.Whole("columns", 1, kMaxPixels).value_or(0);
            const auto cell = s.WholePair("cell");
            if (g.columns <= 0 || !cell) throw TableError(line, "a grid needs columns=N and cell=W,H");
            g.cellWidth = cell->first;
            g.cellHeight = cell->second;
        }
        s.CheckAllUsed(kind == GroupKind::Row ? "row" : "grid");
        groups_.push_back(std::move(g));
        open_ = true;
    }

    void CloseGroup(const TableLine& line) {
        if (!open_) throw TableError(line, "end without a row or grid");
        open_ = false;
    }

    CompiledResource Finish() {
        if (open_) throw TableError(groups_.back().line, "a row or grid without its end");
        MGL::Form form;
        form.SetSize(size_);
        if (background_) {
            form.SetBackgroundKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::StretchedPicture));
            form.SetBackgroundPicture(static_cast<std::uint32_t>(background_->id));
        } else {
            form.SetBackgroundKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
            form.SetBackgroundColour(colour_.value_or(theme_.Colour("rack")));
        }
        form.SetHintText(GP::Utf8ToWString(hint_));
        // Sizes first (they come from pictures), then places, then the controls themselves.
        std::vector<std::unique_ptr<MGL::Control>> made;
        for (Item& item : items_)
            made.push_back(Make(item));
        Layout();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& item = items_[i];
            const GP::Rect r = item.bounds;
            if (r.right > size_.width || r.bottom > size_.height || r.left < 0 || r.top < 0)
                throw TableError(item.line, "the control lies outside its form");
            made[i]->SetBounds(r);
            form.AddControl(made[i].release());
            if (item.caption) form.AddControl(Caption(item).release());
        }
        CompiledResource out{"FRM", id_, Record([&](GP::Stream& s) { return form.WriteToStream(s); })};
        return out;
    }

private:
    void Claim(const TableLine& line, std::int32_t id) {
        if (!ids_.insert(id).second) throw TableError(line, "repeated id " + std::to_string(id));
    }

    std::string ResolveClass(const TableLine& line, const std::string& name, Settings& into) const {
        const auto style = styles_.find(name);
        if (style != styles_.end()) {
            into.Merge(style->second.settings);
            return style->second.cls;
        }
        std::unique_ptr<MGL::Control> probe = MGL::CreateControlByClassName(name);
        if (!probe) throw TableError(line, "unknown class " + name);
        return name;
    }

    const PictureRow* Picture(const TableLine& line, const std::string& name) const {
        const PictureRow* row = theme_.FindPicture(name);
        if (row == nullptr) throw TableError(line, "unknown picture " + name);
        return row;
    }

    const FontRow* FontOf(Settings& s, const TableLine& line) const {
        const auto name = s.Text("font");
        if (!name) return theme_.FindFont("label");
        const FontRow* row = theme_.FindFont(*name);
        if (row == nullptr) throw TableError(*s.LineOf("font"), "unknown font " + *name);
        (void)line;
        return row;
    }

    // The control of an item with every setting applied; its size is settled here, its place in Layout.
    std::unique_ptr<MGL::Control> Make(Item& item) {
        std::unique_ptr<MGL::Control> control = MGL::CreateControlByClassName(item.cls);
        if (!control) throw TableError(item.line, "unknown class " + item.cls);
        Settings& s = item.settings;
        control->SetId(item.id);
        // An application class (a parameter-bound knob, say) is stored with the record of its library class; the
        // reader makes the application class when it is registered and the library class otherwise.
        if (auto app = s.Text("class")) {
            if (app->empty() || app->find_first_of(" \t\"") != std::string::npos)
                throw TableError(*s.LineOf("class"), "class= takes a class name");
            control->SetCustomClassName(*app);
        }
        if (auto hint = s.Text("hint")) control->SetHintText(GP::Utf8ToWString(*hint));
        // Every class lies on the middle layer unless told otherwise: backgrounds go below, popups above.
        control->SetLayer(static_cast<std::uint32_t>(
            s.Whole("layer", 0, static_cast<std::int32_t>(MGL::kTopResourceLayer)).value_or(MGL::kDefaultLayer)));
        const PictureRow* picture = nullptr;
        if (auto name = s.Text("picture")) picture = Picture(*s.LineOf("picture"), *name);
        std::optional<MGL::Size> size;
        if (auto given = s.WholePair("size")) size = MGL::Size{given->first, given->second};

        if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(control.get())) {
            Switch(*menu, s, picture, item);
            if (auto items = s.Text("items")) menu->SetItemsFromText(GP::Utf8ToWString(*items));
            menu->SetCaptionFollowsSelection(!s.Take("fixedcaption"));
            if (auto selected = s.Whole("selected", -1, menu->GetMenu().GetEntryCount() - 1))
                menu->SetSelectedItem(*selected);
            if (auto place = s.Take("placement"))
                menu->SetPlacement(Choose<MGL::MenuPlacement>(
                    *place, {{"over", MGL::MenuPlacement::OverButton}, {"below", MGL::MenuPlacement::BelowButton}}));
        } else if (auto* sw = dynamic_cast<MGL::SwitchControl*>(control.get())) {
            Switch(*sw, s, picture, item);
        } else if (auto* selector = dynamic_cast<MGL::SelectorControl*>(control.get())) {
            Selector(*selector, s, picture, item, size);
        } else if (auto* label = dynamic_cast<MGL::LabelControl*>(control.get())) {
            if (auto text = s.Text("text")) label->SetText(GP::Utf8ToWString(*text));
            label->SetFont(FontOf(s, item.line)->id);
            Align(label->GetItem(), s);
            if (picture != nullptr) {
                const bool stretched = picture->fixedBorder > 0;
                label->SetPanelType(static_cast<std::uint32_t>(stretched ? MGL::DETAIL::PanelKind::StretchedPicture
                                                                         : MGL::DETAIL::PanelKind::PictureFrame));
                label->SetBackgroundPicture(static_cast<std::uint32_t>(picture->id));
                if (auto frame = s.Whole("frame", 0, picture->frames - 1)) {
                    label->SetPictureFrame(static_cast<std::uint32_t>(*frame));
                }
                if (!stretched && !size) size = MGL::Size{picture->width, picture->height};
                control->SetTransparent(true);
            } else if (auto colour = s.Text("colour")) {
                label->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
                label->SetBackgroundColour(ToColour(*s.LineOf("colour"), *colour));
                control->SetTransparent(false);
            } else {
                label->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::None));
                control->SetTransparent(true);
            }
        } else if (auto* edit = dynamic_cast<MGL::ValueEditControl*>(control.get())) {
            ValueEdit(*edit, s, item);
        } else if (auto* list = dynamic_cast<MGL::DETAIL::ListControlDefImpl*>(control.get())) {
            List(*list, s, item);
        } else if (auto* tree = dynamic_cast<MGL::TreeControl*>(control.get())) {
            Tree(*tree, s, picture, item);
        } else if (auto* old = dynamic_cast<MGL::ListControl*>(control.get())) {
            OldList(*old, s, picture, item);
        } else if (auto* text = dynamic_cast<MGL::TextEditControl*>(control.get())) {
            TextEdit(*text, s, item);
        } else if (auto* scope = dynamic_cast<MGL::ScopeControl*>(control.get())) {
            Scope(*scope, s);
        } else if (auto* shade = dynamic_cast<MGL::ShadeAreaControl*>(control.get())) {
            if (auto colour = s.Text("colour")) shade->SetColour(ToColour(*s.LineOf("colour"), *colour));
            shade->SetFilled(!s.Take("unfilled"));
        } else if (auto* meter = dynamic_cast<MGL::LevelMonitorControl*>(control.get())) {
            if (picture == nullptr) throw TableError(item.line, "a LevelMonitor needs picture=");
            meter->SetPicture(static_cast<std::uint32_t>(picture->id));
        } else if (auto* sub = dynamic_cast<MGL::SubFormControl*>(control.get())) {
            if (auto frm = s.Whole("form", 0, 0x7FFFFFFF)) sub->SetFormId(static_cast<std::uint32_t>(*frm));
            if (auto cls = s.Text("formclass")) sub->SetFormClassName(*cls);
        }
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

    void Align(MGL::DETAIL::TextItem& text, Settings& s) {
        MGL::DETAIL::HorizontalAlign h = MGL::DETAIL::HorizontalAlign::Centre;
        if (Setting* a = s.Take("align"))
            h = Choose<MGL::DETAIL::HorizontalAlign>(*a, {{"left", MGL::DETAIL::HorizontalAlign::Left},
                                                          {"centre", MGL::DETAIL::HorizontalAlign::Centre},
                                                          {"right", MGL::DETAIL::HorizontalAlign::Right}});
        (void)text.SetAlignment(h, MGL::DETAIL::VerticalAlign::Centre);
    }

    void Switch(MGL::SwitchControl& sw, Settings& s, const PictureRow* picture, const Item& item) {
        if (auto text = s.Text("text")) sw.SetText(GP::Utf8ToWString(*text));
        sw.SetFont(FontOf(s, item.line)->id);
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

    void Selector(MGL::SelectorControl& sel, Settings& s, const PictureRow* picture, const Item& item,
                  std::optional<MGL::Size>& size) {
        if (picture == nullptr) throw TableError(item.line, "a Selector needs picture=");
        sel.SetPicture(picture->id);
        const bool knob = picture->kind == PictureKind::Knob;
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

    void ValueEdit(MGL::ValueEditControl& edit, Settings& s, const Item& item) {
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
        edit.SetFont(FontOf(s, item.line)->id);
        Align(edit.GetTextPanelItem(), s);
        if (auto colour = s.Text("colour")) {
            edit.GetTextPanelItem().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
            (void)edit.GetTextPanelItem().SetColour(ToColour(*s.LineOf("colour"), *colour));
        }
    }

    std::uint32_t Colour(Settings& s, const std::string& key, std::uint32_t fallback) {
        const auto value = s.Text(key);
        return value ? ToColour(*s.LineOf(key), *value) : fallback;
    }

    // The look of a list: fonts, header, selection, spacings, default cell size, colours and icon strips.
    void List(MGL::DETAIL::ListControlDefImpl& list, Settings& s, const Item& item) {
        const FontRow* font = FontOf(s, item.line);
        list.SetCellFont(font->id);
        const FontRow* header = font;
        if (auto name = s.Text("headerfont")) {
            header = theme_.FindFont(*name);
            if (header == nullptr) throw TableError(*s.LineOf("headerfont"), "unknown font " + *name);
        }
        list.SetHeaderFont(header->id);
        if (auto selected = s.Text("selectedfont")) {
            const FontRow* row = theme_.FindFont(*selected);
            if (row == nullptr) throw TableError(*s.LineOf("selectedfont"), "unknown font " + *selected);
            list.SetSelectedFont(row->id);
        }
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
        MGL::DETAIL::HorizontalAlign h = MGL::DETAIL::HorizontalAlign::Left;
        if (Setting* a = s.Take("align"))
            h = Choose<MGL::DETAIL::HorizontalAlign>(*a, {{"left", MGL::DETAIL::HorizontalAlign::Left},
                                                          {"centre", MGL::DETAIL::HorizontalAlign::Centre},
                                                          {"right", MGL::DETAIL::HorizontalAlign::Right}});
        list.SetCellTextAlignment(h);
        list.SetCellTextVerticalAlignment(MGL::DETAIL::VerticalAlign::Centre);
        list.GetCellItem().SetTextInsetLeft(4);
        list.GetHeaderItem().SetTextInsetLeft(4);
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

    void Tree(MGL::TreeControl& tree, Settings& s, const PictureRow* picture, const Item& item) {
        tree.SetFont(FontOf(s, item.line)->id);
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

    void OldList(MGL::ListControl& list, Settings& s, const PictureRow* picture, const Item& item) {
        const FontRow* font = FontOf(s, item.line);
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

    void TextEdit(MGL::TextEditControl& edit, Settings& s, const Item& item) {
        if (auto text = s.Text("text")) edit.SetText(GP::Utf8ToWString(*text));
        edit.SetFont(FontOf(s, item.line)->id);
        MGL::DETAIL::HorizontalAlign h = MGL::DETAIL::HorizontalAlign::Left;
        if (Setting* a = s.Take("align"))
            h = Choose<MGL::DETAIL::HorizontalAlign>(*a, {{"left", MGL::DETAIL::HorizontalAlign::Left},
                                                          {"centre", MGL::DETAIL::HorizontalAlign::Centre},
                                                          {"right", MGL::DETAIL::HorizontalAlign::Right}});
        edit.SetHorizontalAlignment(static_cast<std::int32_t>(h));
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

    void Scope(MGL::ScopeControl& scope, Settings& s) {
        if (auto colour = s.Text("trace")) scope.SetTraceColour(ToColour(*s.LineOf("trace"), *colour));
        if (auto colour = s.Text("line")) scope.SetLineColour(ToColour(*s.LineOf("line"), *colour));
        if (Setting* mode = s.Take("mode"))
            scope.SetDrawMode(static_cast<std::int32_t>(
                Choose<MGL::ScopeMode>(*mode, {{"line", MGL::ScopeMode::Line},
                                               {"bars", MGL::ScopeMode::Bars},
                                               {"barsline", MGL::ScopeMode::BarsAndLine},
                                               {"middle", MGL::ScopeMode::MiddleBarsAndLine}})));
        if (auto colour = s.Text("colour")) {
            scope.GetBackground().SetKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
            (void)scope.GetBackground().SetColour(ToColour(*s.LineOf("colour"), *colour));
        }
    }

    void Layout() {
        for (const Group& g : groups_) {
            if (g.kind == GroupKind::Row) {
                std::int32_t height = 0;
                for (std::size_t i : g.items)
                    height = std::max(height, items_[i].bounds.Height());
                std::int32_t x = g.x;
                for (std::size_t i : g.items) {
                    Item& item = items_[i];
                    const std::int32_t w = item.bounds.Width(), h = item.bounds.Height();
                    const std::int32_t top = g.y + (height - h) / 2;
                    item.bounds = {x, top, x + w, top + h};
                    item.captionTop = g.y + height + kCaptionGap;
                    x += w + g.gap;
                }
                continue;
            }
            std::int32_t n = 0;
            for (std::size_t i : g.items) {
                Item& item = items_[i];
                const std::int32_t w = item.bounds.Width(), h = item.bounds.Height();
                const std::int32_t column = n % g.columns, line = n / g.columns;
                const std::int32_t left = g.x + column * (g.cellWidth + g.gap) + (g.cellWidth - w) / 2;
                const std::int32_t top = g.y + line * (g.cellHeight + g.gap);
                item.bounds = {left, top, left + w, top + h};
                ++n;
            }
        }
    }

    // A caption below its control, centred on it, as wide as the control and a little more.
    std::unique_ptr<MGL::Control> Caption(const Item& item) {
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
        const std::int32_t width = std::max(item.bounds.Width() + 24, 64);
        const std::int32_t left = item.bounds.left + item.bounds.Width() / 2 - width / 2;
        const std::int32_t top = item.captionTop.value_or(item.bounds.bottom + kCaptionGap);
        label->SetBounds({left, top, left + width, top + font->pixels + 6});
        return label;
    }

    const Theme& theme_;
    TableLine line_;
    const std::map<std::string, Style>& styles_;
    std::int32_t id_ = 0;
    MGL::Size size_{};
    const PictureRow* background_ = nullptr;
    std::optional<std::uint32_t> colour_;
    std::string hint_;
    std::vector<Item> items_;
    std::vector<Group> groups_;
    bool open_ = false;
    std::set<std::int32_t> ids_;
};

} // namespace

std::vector<CompiledResource> FormCompiler::Compile(std::string_view text, const std::string& file) {
    std::vector<CompiledResource> out;
    std::map<std::string, Style> styles;
    std::unique_ptr<FormBuilder> form;
    const auto finish = [&] {
        if (form) out.push_back(form->Finish());
        form.reset();
    };
    for (const TableLine& line : ParseTable(text, file)) {
        const std::string& what = line.words[0];
        if (what == "style") {
            if (line.words.size() < 3) throw TableError(line, "expected: style NAME CLASS [settings]");
            Style style;
            const auto base = styles.find(line.words[2]);
            if (base != styles.end()) {
                style.cls = base->second.cls;
                style.settings.Merge(base->second.settings);
            } else {
                if (!MGL::CreateControlByClassName(line.words[2]))
                    throw TableError(line, "unknown class " + line.words[2]);
                style.cls = line.words[2];
            }
            style.settings.Add(line, 3);
            styles[line.words[1]] = std::move(style);
        } else if (what == "form") {
            finish();
            if (line.words.size() < 2) throw TableError(line, "expected: form ID size=W,H");
            form = std::make_unique<FormBuilder>(theme_, line, styles);
            if (!formIds_.insert(form->Id()).second)
                throw TableError(line, "repeated form id " + std::to_string(form->Id()));
        } else if (!form) {
            throw TableError(line, "a control before its form");
        } else if (what == "row") {
            form->OpenGroup(line, GroupKind::Row);
        } else if (what == "grid") {
            form->OpenGroup(line, GroupKind::Grid);
        } else if (what == "end") {
            form->CloseGroup(line);
        } else {
            form->AddItem(line);
        }
    }
    finish();
    return out;
}

std::vector<CompiledResource> FormCompiler::CompileTheme() const {
    std::vector<CompiledResource> out;
    MGL::PictureManager pictures(nullptr);
    for (const PictureRow& row : theme_.Pictures()) {
        (void)pictures.Acquire(row.id, 0);
        MGL::DETAIL::PictureEntry& entry = *pictures.FindEntry(row.id);
        entry.SetAlpha(1);
        entry.SetFrameLayout(static_cast<std::int32_t>(UIA::FrameLayout::Vertical));
        entry.SetFrameCount(row.frames);
        if (row.fixedBorder > 0) {
            entry.SetFixedVertical(true);
            entry.SetFixedHorizontal(true);
            entry.SetFixedTop(row.fixedBorder);
            entry.SetFixedBottom(row.fixedBorder);
            entry.SetFixedLeft(row.fixedBorder);
            entry.SetFixedRight(row.fixedBorder);
        }
    }
    const std::vector<unsigned char> pictureMap = Record([&](GP::Stream& s) { return pictures.WriteMap(s); });
    out.push_back({"PM", kPictureMapId, pictureMap});
    out.push_back({"PM", kAboutMapId, pictureMap});

    MGL::FontManager fonts(nullptr, &pictures);
    for (const FontRow& row : theme_.Fonts()) {
        MGL::Font font;
        font.SetKind(static_cast<std::int32_t>(MGL::FontKind::TrueType));
        font.SetFontDataIds(row.face->id, 0);
        font.SetPixelSize(row.pixels);
        font.textColour = row.colour;
        font.highlightTextColour = theme_.Colour("accent");
        font.highlightBackground = theme_.Colour("selection");
        out.push_back({"FNT", row.id, Record([&](GP::Stream& s) { return font.Write(s); })});
        (void)fonts.Acquire(row.id, 0);
    }
    const std::vector<unsigned char> fontMap = Record([&](GP::Stream& s) { return fonts.WriteMap(s); });
    out.push_back({"FM", kFontMapId, fontMap});
    out.push_back({"FM", kAboutMapId, fontMap});
    return out;
}

} // namespace MV::TOOLS
