#pragma once
// A form on a window-less form manager, loaded from control frames the test writes, with a 5-pixel picture font
// (font 1) and the means to click, move, tick and paint.

#include "tests/mgl/MglTestSupport.h"

#include "tests/support/FormInput.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {

constexpr std::int32_t kFormWidth = 200;
constexpr std::int32_t kFormHeight = 120;
constexpr std::uint32_t kFormColour = 0xFF000000;
constexpr std::uint32_t kInk = 0xFF202020;
constexpr std::int32_t kTestFont = 1;

// A control frame with a version 7 common record; the class's own record follows.
inline Bytes Frame(std::int32_t id, std::string_view cls, GP::Rect bounds, bool transparent = true,
                   std::uint32_t layer = 3) {
    return ControlFrame(id, cls, "", bounds, transparent, 0, layer);
}

// A text panel record, version 2: panel item, text item, insets.
inline Bytes TextPanel(std::uint32_t kind, std::uint32_t colour, std::int32_t picture, std::int32_t font,
                       std::string_view text, std::uint32_t halign = 0, std::int32_t inset = 1) {
    Bytes b;
    b.i32(2).u32(1).u32(kind).u32(colour).u32(1).i32(picture);
    b.u32(1).u32(1).i32(font).u32(halign).u32(0).str(text);
    return b.i32(inset).i32(inset).i32(inset).i32(inset);
}

struct WidgetFixture : ::testing::Test, ::MV::TEST::FormInput<WidgetFixture> {
    WidgetFixture() {
        resources.Add(50, "PICTURE",
                      ProportionalGlyphs(
                          13, [](int) { return 5; }, kInk));
        resources.Add(kTestFont, "FNT", PictureFontRecord(50));
        form.SetResourceManager(&resources);
    }
    ~WidgetFixture() override { manager.RemoveAllForms(); }

    // Loads the form from its controls and puts it on the manager.
    void Load(const Bytes& controls, std::uint32_t count) {
        Bytes frm = FormHeader(kFormColour, kFormWidth, kFormHeight, count);
        frm.append(controls);
        resources.Add(100 + loads, "FRM", frm);
        ASSERT_TRUE(form.LoadFromResource(100 + loads));
        ++loads;
        if (manager.GetFormCount() == 0) {
            ASSERT_EQ(manager.AddForm(&form, 0, 0, kFormWidth, kFormHeight, true), 1u);
        }
    }
    template <class T>
    T* Get(std::int32_t id) {
        return dynamic_cast<T*>(form.GetControl(id));
    }
    // The whole form as the user would see it.
    UIA::Picture Painted() {
        UIA::Picture picture;
        EXPECT_TRUE(picture.SetSize(kFormWidth, kFormHeight));
        picture.Clear(0);
        form.InvalidateAll();
        EXPECT_TRUE(manager.PaintTo(picture, true));
        return picture;
    }
    // Whether any pixel of the rectangle has the colour.
    static bool Shows(const UIA::Picture& picture, GP::Rect r, std::uint32_t colour) {
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            for (std::int32_t x = r.left; x < r.right; ++x)
                if (picture.GetPixel(x, y) == colour) return true;
        return false;
    }

    LibraryScope library;
    TestResources resources;
    FormManager manager;
    Form form;
    int loads = 0;
};

} // namespace MV::MGL::TEST
