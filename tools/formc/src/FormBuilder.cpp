/*
 * Collects one form line by line, then turns the collected items into library controls and a
 * serialized record. The constructor reads the form's own settings, AddItem and the group methods
 * only store what they are given, and nothing is built or placed until Finish. Items live in one
 * vector, and groups refer to them by index. Finish depends on a fixed order: Make gives each item
 * its size, Layout turns sizes into places, and only then do the controls receive their bounds.
 */
#include "tools/formc/src/FormBuilder.h"

#include "tools/formc/src/Record.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/ClassRegistry.h"

#include "gp/text/Convert.h"

#include <algorithm>

namespace MV::TOOLS {

FormBuilder::FormBuilder(const Theme& theme, const TableLine& line, const std::map<std::string, Style>& styles)
    : theme_(theme)
    , controls_(theme)
    , styles_(styles) {
    Settings s;
    // Words 0 and 1 are the keyword and the id, so settings start at word 2. The caller has
    // checked that word 1 exists.
    s.Add(line, 2);
    id_ = ToInt(line, line.words[1]);
    if (id_ <= 0) throw TableError(line, "a form id is 1 or more");
    const auto size = s.WholePair("size");
    if (!size) throw TableError(line, "a form needs size=W,H");
    size_ = {size->first, size->second};
    if (size_.width <= 0 || size_.height <= 0) throw TableError(line, "a form's size is positive");
    if (auto bg = s.Text("background")) {
        background_ = controls_.Picture(line, *bg);
        // Finish draws the background as a stretched picture, so one without a fixed border is
        // refused here.
        if (background_->fixedBorder == 0) throw TableError(line, "a background is a plate picture");
    }
    if (auto colour = s.Text("colour")) colour_ = ToColour(line, *colour);
    if (auto hint = s.Text("hint")) hint_ = *hint;
    s.CheckAllUsed("form");
}

// Stores one control after checking its id and whether it may state a place. Style settings enter
// first through ResolveClass and the line's own are added after them, so the line's own win.
void FormBuilder::AddItem(const TableLine& line) {
    Item item;
    item.line = line;
    if (line.words.size() < 2) throw TableError(line, "expected: CLASS ID [settings]");
    item.cls = ResolveClass(line, line.words[0], item.settings);
    item.settings.Add(line, 2);
    item.id = ToInt(line, line.words[1]);
    if (item.id == 0) throw TableError(line, "id 0 is no control's");
    Claim(line, item.id);
    item.caption = item.settings.Text("caption");
    // A captioned control takes two ids: control 12 also claims 1012, and a later control 1012 is
    // then a repeated id.
    if (item.caption) Claim(line, item.id + kCaptionIdOffset);
    if (auto at = item.settings.WholePair("at")) {
        // Only the corner is known here; the size is filled in when Finish calls Make.
        item.bounds.left = at->first;
        item.bounds.top = at->second;
        item.placed = true;
    }
    if (!groups_.empty() && open_) {
        if (item.placed) throw TableError(line, "a control inside a row or grid takes no at=");
        // The index the item gets from the push_back below. An index stays valid when the vector
        // grows, where a pointer would not.
        groups_.back().items.push_back(items_.size());
    } else if (!item.placed) {
        throw TableError(line, "a control outside a row or grid needs at=X,Y");
    }
    items_.push_back(std::move(item));
}

void FormBuilder::OpenGroup(const TableLine& line, GroupKind kind) {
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
        // A missing columns= becomes 0 and is refused below, which matters because LayoutGrid
        // divides by this number.
        g.columns = s.Whole("columns", 1, kMaxPixels).value_or(0);
        const auto cell = s.WholePair("cell");
        if (g.columns <= 0 || !cell) throw TableError(line, "a grid needs columns=N and cell=W,H");
        g.cellWidth = cell->first;
        g.cellHeight = cell->second;
    }
    s.CheckAllUsed(kind == GroupKind::Row ? "row" : "grid");
    // A closed group stays in the list for Layout; open_ alone tells whether the last one still
    // takes controls.
    groups_.push_back(std::move(g));
    open_ = true;
}

void FormBuilder::CloseGroup(const TableLine& line) {
    if (!open_) throw TableError(line, "end without a row or grid");
    open_ = false;
}

CompiledResource FormBuilder::Finish() {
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
        made.push_back(controls_.Make(item));
    // Needs the widths and heights from Make, and must run before the bounds are checked and
    // handed to the controls.
    Layout();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        const GP::Rect r = item.bounds;
        // Touching the edge is allowed: in a form 200 wide, a right of 200 passes and 201 is an
        // error.
        if (r.right > size_.width || r.bottom > size_.height || r.left < 0 || r.top < 0)
            throw TableError(item.line, "the control lies outside its form");
        made[i]->SetBounds(r);
        // release() hands the control over to the form, so made[i] is null from here on.
        form.AddControl(made[i].release());
        if (item.caption) form.AddControl(controls_.Caption(item).release());
    }
    return {"FRM", id_, Record([&](GP::Stream& s) { return form.WriteToStream(s); })};
}

void FormBuilder::Claim(const TableLine& line, std::int32_t id) {
    if (!ids_.insert(id).second) throw TableError(line, "repeated id " + std::to_string(id));
}

// Styles are looked up before library classes, so a style hides a class of the same name. One step
// is enough, because a stored style already holds a library class, never another style.
std::string FormBuilder::ResolveClass(const TableLine& line, const std::string& name, Settings& into) const {
    const auto style = styles_.find(name);
    if (style != styles_.end()) {
        into.Merge(style->second.settings);
        return style->second.cls;
    }
    // Made only to learn whether the library knows the name, then dropped.
    std::unique_ptr<MGL::Control> probe = MGL::CreateControlByClassName(name);
    if (!probe) throw TableError(line, "unknown class " + name);
    return name;
}

void FormBuilder::Layout() {
    for (const Group& g : groups_) {
        if (g.kind == GroupKind::Row)
            LayoutRow(g);
        else
            LayoutGrid(g);
    }
}

// Two passes: the tallest height must be known before any control can be centred. With y=10 and
// heights 40 and 20, the tops are 10 and 20, and both captions start at 10 + 40 + 4 = 54.
void FormBuilder::LayoutRow(const Group& g) {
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
}

void FormBuilder::LayoutGrid(const Group& g) {
    std::int32_t n = 0;
    for (std::size_t i : g.items) {
        Item& item = items_[i];
        const std::int32_t w = item.bounds.Width(), h = item.bounds.Height();
        const std::int32_t column = n % g.columns, line = n / g.columns;
        // With x=10, cells 50 wide, gap 5 and a control 30 wide, column 1 gives 10 + 55 + 10 = 75.
        // A control wider than its cell sticks out on both sides. Down the cell there is no
        // centring; the control starts at its top.
        const std::int32_t left = g.x + column * (g.cellWidth + g.gap) + (g.cellWidth - w) / 2;
        const std::int32_t top = g.y + line * (g.cellHeight + g.gap);
        item.bounds = {left, top, left + w, top + h};
        ++n;
    }
}

} // namespace MV::TOOLS
