// The colour-fill slider fills from its centre to its handle, on whichever side the handle is.

#include "gui/editor/controls/ColorFillSlider.h"

#include "mgl/src/Forms/Form.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

namespace MV::TAV::GUI {
namespace {

constexpr std::uint32_t kHandlePicture = 1304; // the horizontal fader handle of the theme, 16 x 30
constexpr std::uint32_t kFill = 0xFF3EE07A;

TEST(ColorFillSlider, FillsBetweenTheCentreAndTheHandle) {
    ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
    {
        MGL::ResourceManager resources(&RESOURCES::ModuleResources());
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        {
            MGL::Form form;
            form.SetResourceManager(&resources);
            form.SetSize({200, 30});
            form.OnLoaded();
            auto* slider = new ColorFillSlider();
            slider->SetBounds({0, 0, 200, 30});
            slider->SetVertical(false);
            slider->SetPicture(static_cast<std::int32_t>(kHandlePicture));
            slider->SetMinimum(0.0f);
            slider->SetMaximum(1.0f);
            slider->SetFillColour(kFill);
            form.AddControl(slider);
            struct Case {
                float value;
                std::int32_t filledX, emptyX;
            };
            // At the top the handle sits at the right end (x 183): the fill runs from the centre to it. At the bottom
            // it sits at x 0 and the fill runs from just left of the centre.
            for (const Case c : {Case{1.0f, 150, 50}, Case{0.0f, 50, 150}}) {
                slider->SetValue(c.value);
                UIA::Picture picture;
                ASSERT_TRUE(picture.SetSize(200, 30));
                picture.FillRect(0, 0, 200, 30, 0xFF000000);
                slider->Paint(picture);
                EXPECT_EQ(picture.GetPixel(c.filledX, 15), kFill) << c.value;
                EXPECT_EQ(picture.GetPixel(c.emptyX, 15), 0xFF000000u) << c.value;
                // The fill reaches the middle of the control from either side.
                EXPECT_EQ(picture.GetPixel(c.value < 0.5f ? 98 : 100, 15), kFill) << c.value;
            }
        }
        resources.Release();
    }
    MGL::ExitMGL();
}

} // namespace
} // namespace MV::TAV::GUI
