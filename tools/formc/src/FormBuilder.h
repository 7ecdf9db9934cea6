#pragma once
// One form of a description as it is read: its own line, then its controls and their rows and grids, until
// Finish lays them out, builds the form with the library's controls and lets it write its record.

#include "tools/formc/src/ControlBuilder.h"
#include "tools/formc/src/FormCompiler.h"
#include "tools/formc/src/FormSettings.h"
#include "tools/formc/src/Theme.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace MV::TOOLS {

// A named class with settings, from a style line; a style may name another style as its class.
struct Style {
    std::string cls;
    Settings settings;
};

enum class GroupKind { Row, Grid };

// A row or grid: the controls between its line and its end, placed by it.
struct Group {
    GroupKind kind = GroupKind::Row;
    TableLine line;
    std::int32_t x = 0, y = 0, gap = 0, columns = 1, cellWidth = 0, cellHeight = 0;
    std::vector<std::size_t> items;
};

class FormBuilder {
public:
    // The form line: "form ID size=W,H ..."; styles are those defined so far, and outlive the builder.
    FormBuilder(const Theme& theme, const TableLine& line, const std::map<std::string, Style>& styles);

    std::int32_t Id() const { return id_; }

    void AddItem(const TableLine& line);
    void OpenGroup(const TableLine& line, GroupKind kind);
    void CloseGroup(const TableLine& line);
    // The form's "FRM" record.
    CompiledResource Finish();

private:
    void Claim(const TableLine& line, std::int32_t id);
    std::string ResolveClass(const TableLine& line, const std::string& name, Settings& into) const;
    // Places the controls of the rows and grids; the others keep their at=.
    void Layout();
    // Side by side, centred on the tallest, with every caption on one line below it.
    void LayoutRow(const Group& g);
    // Cell by cell, left to right, each control centred across its cell.
    void LayoutGrid(const Group& g);

    const Theme& theme_;
    ControlBuilder controls_;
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

} // namespace MV::TOOLS
