/*
 * Reads a description statement by statement and drives one FormBuilder at a time, and separately
 * writes the theme's pictures and fonts as maps and records. A form has no closing statement: the
 * next form line or the end of the text finishes it. Styles last for one Compile call, while used
 * form ids are kept in the object, so several descriptions compiled by one object cannot share a
 * form id.
 */
#include "tools/formc/src/FormCompiler.h"

#include "tools/formc/src/FormBuilder.h"
#include "tools/formc/src/Record.h"

#include "mgl/src/Fonts/Font.h"
#include "mgl/src/Fonts/FontManager.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/PictureManager.h"

#include <map>
#include <memory>

namespace MV::TOOLS {

std::vector<CompiledResource> FormCompiler::Compile(std::string_view text, const std::string& file) {
    std::vector<CompiledResource> out;
    std::map<std::string, Style> styles;
    std::unique_ptr<FormBuilder> form;
    // Does nothing when no form is open, so it can run before the first form and after the last
    // line alike.
    const auto finish = [&] {
        if (form) out.push_back(form->Finish());
        form.reset();
    };
    for (const TableLine& line : ParseTable(text, file)) {
        const std::string& what = line.words[0];
        if (what == "style") {
            if (line.words.size() < 3) throw TableError(line, "expected: style NAME CLASS [settings]");
            Style style;
            // A style based on another copies its class and settings at once, so redefining the
            // base later leaves this one unchanged.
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
            // A repeated name replaces the earlier style. The open form refers to this same map,
            // so a style line between its controls serves the controls after it.
            styles[line.words[1]] = std::move(style);
        } else if (what == "form") {
            // The previous form is finished first, so its errors, such as a row without its end,
            // are reported before the new line is read.
            finish();
            if (line.words.size() < 2) throw TableError(line, "expected: form ID size=W,H");
            form = std::make_unique<FormBuilder>(theme_, line, styles);
            if (!formIds_.insert(form->Id()).second)
                throw TableError(line, "repeated form id " + std::to_string(form->Id()));
        } else if (!form) {
            // Catches row, grid and end as well as controls, since the branches below all use the
            // form.
            throw TableError(line, "a control before its form");
        } else if (what == "row") {
            form->OpenGroup(line, GroupKind::Row);
        } else if (what == "grid") {
            form->OpenGroup(line, GroupKind::Grid);
        } else if (what == "end") {
            form->CloseGroup(line);
        } else {
            // The keywords are tested first, so a style named like one of them, "row" for
            // instance, can never be used for a control.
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
        // Acquire comes first because the entry is looked up by id and dereferenced at once.
        MGL::DETAIL::PictureEntry& entry = *pictures.FindEntry(row.id);
        entry.SetAlpha(1);
        entry.SetFrameLayout(static_cast<std::int32_t>(UIA::FrameLayout::Vertical));
        entry.SetFrameCount(row.frames);
        // One border width serves all four sides. A picture without a border keeps the entry's own
        // defaults for these fields.
        if (row.fixedBorder > 0) {
            entry.SetFixedVertical(true);
            entry.SetFixedHorizontal(true);
            entry.SetFixedTop(row.fixedBorder);
            entry.SetFixedBottom(row.fixedBorder);
            entry.SetFixedLeft(row.fixedBorder);
            entry.SetFixedRight(row.fixedBorder);
        }
    }
    // Written after the loop, once every entry has its settings; both map ids then get the same
    // bytes.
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
        // Highlight colours come from the theme and are the same for every font; only the text
        // colour is the row's own.
        font.highlightTextColour = theme_.Colour("accent");
        font.highlightBackground = theme_.Colour("selection");
        out.push_back({"FNT", row.id, Record([&](GP::Stream& s) { return font.Write(s); })});
        (void)fonts.Acquire(row.id, 0);
    }
    // Each font was acquired in the loop above, so the map is written only after the last of them.
    const std::vector<unsigned char> fontMap = Record([&](GP::Stream& s) { return fonts.WriteMap(s); });
    out.push_back({"FM", kFontMapId, fontMap});
    out.push_back({"FM", kAboutMapId, fontMap});
    return out;
}

} // namespace MV::TOOLS
