#pragma once
// The editor's controls on a form over the module's own skin: the library started, the module's pictures and fonts,
// a window-less form manager to send mouse events and timer ticks through, and a PNG writer for looking at the
// result.

#include "resources/Resources.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "mgl/src/Forms/FormManager.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"

#include "uia/events/Events.h"
#include "uia/picture/Picture.h"

#include "tests/support/FormInput.h"
#include "tests/support/PicturePng.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace MV::TAV::GUI::TEST {

struct ControlLog : MGL::ControlListener {
    bool OnControlEvent(std::int32_t id, std::uint32_t code, void* data) override {
        (void)id;
        (void)data;
        codes.push_back(code);
        if (action) action(code);
        return false;
    }
    std::vector<std::uint32_t> codes;
    std::function<void(std::uint32_t)> action;
};

struct SkinFormFixture : ::testing::Test, ::MV::TEST::FormInput<SkinFormFixture> {
    static constexpr std::int32_t kWidth = 480;
    static constexpr std::int32_t kHeight = 300;
    static constexpr std::uint32_t kBackground = 0xFF16181C;

    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        form = std::make_unique<MGL::Form>();
        form->SetResourceManager(&resources);
        form->SetSize({kWidth, kHeight});
        form->SetBackgroundKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        form->SetBackgroundColour(kBackground);
        form->OnLoaded();
        ASSERT_EQ(manager.AddForm(form.get(), 0, 0, kWidth, kHeight, true), 1u);
    }
    void TearDown() override {
        manager.RemoveAllForms();
        form.reset();
        resources.Release();
        MGL::ExitMGL();
    }

    // The form takes the control; it is attached at once.
    template <class T>
    T& Add(GP::Rect bounds, std::int32_t id = 1) {
        auto* control = new T();
        control->SetId(id);
        control->SetBounds(bounds);
        form->AddControl(control);
        return *control;
    }

    // The whole form as the user would see it.
    UIA::Picture Painted() {
        UIA::Picture picture;
        EXPECT_TRUE(picture.SetSize(kWidth, kHeight));
        picture.Clear(0xFF000000);
        form->InvalidateAll();
        EXPECT_TRUE(manager.PaintTo(picture, true));
        return picture;
    }
    // One control drawn alone on black, through its own update region when `region` is null.
    static UIA::Picture DrawnAlone(MGL::Control& control, const GP::Region* region = nullptr) {
        UIA::Picture picture;
        EXPECT_TRUE(picture.SetSize(kWidth, kHeight));
        picture.Clear(0xFF000000);
        const GP::Region all(control.GetBounds());
        control.Draw(picture, region != nullptr ? *region : all);
        return picture;
    }
    // A pixel of a skin picture's first frame, without its alpha.
    std::uint32_t SkinPixel(std::int32_t pictureId, std::int32_t x, std::int32_t y) {
        const UIA::Picture* p = resources.AcquirePicture(static_cast<std::uint32_t>(pictureId));
        const std::uint32_t pixel = p != nullptr ? p->GetPixel(x, y) & 0xFFFFFFu : 0xDEADu;
        resources.ReleasePicture(static_cast<std::uint32_t>(pictureId));
        return pixel;
    }
    static std::uint32_t Rgb(const UIA::Picture& picture, std::int32_t x, std::int32_t y) {
        return picture.GetPixel(x, y) & 0xFFFFFFu;
    }

    static bool WritePng(const UIA::Picture& picture, const char* path) {
        return ::MV::TEST::WritePicturePng(picture, path);
    }

    MGL::ResourceManager resources{&RESOURCES::ModuleResources()};
    MGL::FormManager manager;
    std::unique_ptr<MGL::Form> form;
};

} // namespace MV::TAV::GUI::TEST
