// The gallery form, loaded from the module's resources as the editor loads its forms, with every control put in the
// state its id names, drawn headless and written to gallery.png in the build folder for a person to look at.

#include "resources/Resources.h"

#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/PictureManager.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace MV::RESOURCES {
namespace {

enum class GalleryState { Rest = 1, On = 2, Centre = 3, Pressed = 4, Hover = 5, Disabled = 6 };

void PutInState(MGL::Control& control) {
    const auto state = static_cast<GalleryState>(control.GetId() % 10);
    if (auto* sel = dynamic_cast<MGL::SelectorControl*>(&control)) {
        if (state == GalleryState::On) sel->SetValue(sel->GetMaximum());
        if (state == GalleryState::Centre) sel->SetValue((sel->GetMinimum() + sel->GetMaximum()) / 2);
        if (state == GalleryState::Rest) sel->SetValue(sel->GetMinimum());
    } else if (auto* sw = dynamic_cast<MGL::SwitchControl*>(&control)) {
        if (state == GalleryState::On) sw->SetValue(1);
        if (state == GalleryState::Pressed) sw->SetPressed(true);
        if (state == GalleryState::Hover) (void)sw->HandleEvent(UIA::Event::MouseEnter, nullptr);
    } else if (auto* edit = dynamic_cast<MGL::ValueEditControl*>(&control)) {
        const bool whole = edit->GetKind() != MGL::ValueKind::Float && edit->GetKind() != MGL::ValueKind::Double;
        const int shown = state == GalleryState::On ? 40 : 10;
        edit->SetValue(whole ? MGL::Value::MakeInteger(shown, edit->GetKind()) : MGL::Value::MakeFloat(shown), false);
    }
    if (state == GalleryState::Disabled) control.SetEnabled(false);
}

[[nodiscard]] bool WritePng(const UIA::Picture& picture, const char* path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.GetWidth(), picture.GetHeight());
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (std::int32_t y = 0; y < picture.GetHeight(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (std::int32_t x = 0; x < picture.GetWidth(); ++x)
            row[x] = picture.GetRow(y)[x] | 0xFF000000u;
    }
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

struct GalleryFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        ASSERT_TRUE(resources.Init(kPictureMap, kFontMap));
        owned = std::make_unique<MGL::Form>();
        owned->SetResourceManager(&resources);
        ASSERT_TRUE(owned->LoadFromResource(kGalleryForm));
        owned->SetShown(true);
    }
    void TearDown() override {
        // The form gives its pictures and fonts back before the caches go.
        owned.reset();
        resources.Release();
        MGL::ExitMGL();
    }

    MGL::ResourceManager resources{&ModuleResources()};
    std::unique_ptr<MGL::Form> owned;
    MGL::Form& form() { return *owned; }
};

TEST_F(GalleryFixture, EveryControlFindsItsPictureAndTheGalleryIsDrawn) {
    for (MGL::Control* control : form().GetControls()) {
        if (auto* sel = dynamic_cast<MGL::SelectorControl*>(control)) {
            // Every knob strip holds a frame for each of its 129 positions.
            const UIA::Picture* strip = resources.AcquirePicture(static_cast<std::uint32_t>(sel->GetPictureId()));
            EXPECT_NE(strip, nullptr) << "control " << control->GetId();
            if (strip != nullptr && sel->IsKnob()) {
                EXPECT_EQ(strip->GetEffectiveFrameCount(), 129);
            }
            resources.ReleasePicture(static_cast<std::uint32_t>(sel->GetPictureId()));
        }
        PutInState(*control);
    }
    const MGL::Size size = form().GetSize();
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(size.width, size.height));
    picture.FillRectangle({0, 0, size.width, size.height}, 0xFFFF00FF);
    GP::Region all(GP::Rect{0, 0, size.width, size.height});
    ASSERT_TRUE(form().Draw(picture, all));
    ASSERT_TRUE(WritePng(picture, TOLVAR_GALLERY_PNG));

    // Not blank: the background covers everything and the pictures and text bring many colours.
    std::set<std::uint32_t> colours;
    std::int32_t unpainted = 0;
    for (std::int32_t y = 0; y < size.height; ++y)
        for (std::int32_t x = 0; x < size.width; ++x) {
            const std::uint32_t p = picture.GetRow(y)[x] & 0xFFFFFFu;
            colours.insert(p);
            if (p == 0xFF00FFu) ++unpainted;
        }
    EXPECT_EQ(unpainted, 0);
    EXPECT_GT(colours.size(), 500u);
}

TEST_F(GalleryFixture, TextIsDrawnInTheThemeFonts) {
    // The title label's rectangle holds light text pixels on the dark rack.
    const MGL::Size size = form().GetSize();
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(size.width, size.height));
    GP::Region all(GP::Rect{0, 0, size.width, size.height});
    ASSERT_TRUE(form().Draw(picture, all));
    std::int32_t light = 0;
    for (std::int32_t y = 14; y < 38; ++y)
        for (std::int32_t x = 24; x < 300; ++x)
            if ((picture.GetRow(y)[x] & 0xFF) > 0xC0) ++light;
    EXPECT_GT(light, 100);
}

} // namespace
} // namespace MV::RESOURCES
