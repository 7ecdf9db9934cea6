// The range fader, the assignment range slider, the zone bar, the resize bar and the resizable knob on a form over
// the module's skin, driven by injected mouse events; the fader's owner keeps two real parameters in step through
// undo.

#include "gui/controls/faders/FaderControls.h"
#include "gui/controls/faders/AELMinMaxSlider.h"
#include "gui/controls/faders/MinMaxFader.h"
#include "gui/controls/faders/ResizableSelectorControl.h"
#include "gui/controls/faders/TavResizeBar2.h"
#include "gui/controls/faders/TavZone.h"
#include "tests/gui/controls/ControlsRig.h"
#include "tests/gui/controls/SkinFormFixture.h"

#include "components/effects/eq/EQ_Graphic.h"
#include "components/framework/ParameterUndoRecord.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "uia/headless/HeadlessWindowSystem.h"

namespace MV::TAV::GUI::TEST {
namespace {

// 300 pixels of track; the handles are 12 wide: a gap of 0.04, handle x = 20 + int(287 x position).
constexpr GP::Rect kFaderBounds{20, 40, 320, 58};

struct FaderControlsTest : SkinFormFixture {
    MinMaxFader& AddFader() {
        auto& fader = Add<MinMaxFader>(kFaderBounds, 1);
        fader.AddListener(&log);
        return fader;
    }
    ControlLog log;
};

TEST_F(FaderControlsTest, RegisteredByTheirClassNames) {
    RegisterFaderControls();
    EXPECT_NE(dynamic_cast<MinMaxFader*>(MGL::CreateControlByClassName("TavMinMaxFader").get()), nullptr);
    EXPECT_NE(dynamic_cast<AELMinMaxSlider*>(MGL::CreateControlByClassName("AELMinMaxSlider").get()), nullptr);
    EXPECT_NE(dynamic_cast<TavZone*>(MGL::CreateControlByClassName("TavZone").get()), nullptr);
    EXPECT_NE(dynamic_cast<TavResizeBar2*>(MGL::CreateControlByClassName("TavResizeBar2").get()), nullptr);
    EXPECT_NE(dynamic_cast<ResizableSelectorControl*>(MGL::CreateControlByClassName("ResizableSelectorControl").get()),
              nullptr);
}

TEST_F(FaderControlsTest, FaderTakesItsHandlesHeightAndKeepsThemAGapApart) {
    MinMaxFader& fader = AddFader();
    ASSERT_NE(fader.GetMinHandlePicture(), nullptr);
    ASSERT_NE(fader.GetMaxHandlePicture(), nullptr);
    EXPECT_EQ(fader.GetBounds().Height(), fader.GetMinHandlePicture()->GetFrameHeight());
    EXPECT_FLOAT_EQ(fader.GetMinGap(), 12.0f / 300.0f);

    // Pressing the minimum handle and dragging it past the maximum pushes the maximum ahead.
    fader.SetRange(0.2f, 0.5f);
    const std::int32_t x = fader.HandleX(0.2f, 12) + 4, y = kFaderBounds.top + 5;
    ASSERT_TRUE(Press(x, y));
    EXPECT_EQ(fader.GetDraggedHandle(), 1);
    Move(x + 150, y);
    EXPECT_NEAR(fader.GetMinimum(), 0.2f + 150.0f / 299.0f, 1e-5f);
    EXPECT_NEAR(fader.GetMaximum(), fader.GetMinimum() + fader.GetMinGap(), 1e-5f);

    // At the right end the minimum stops a gap short of 1; coming back it stays put until the pointer passes the
    // place where it stopped, then follows from there.
    const float stoppedFrom = fader.GetMinimum();
    Move(x + 400, y);
    EXPECT_FLOAT_EQ(fader.GetMinimum(), 1.0f - fader.GetMinGap());
    EXPECT_FLOAT_EQ(fader.GetMaximum(), 1.0f);
    Move(x + 240, y);
    EXPECT_FLOAT_EQ(fader.GetMinimum(), 1.0f - fader.GetMinGap());
    Move(x + 200, y);
    EXPECT_NEAR(fader.GetMinimum(), stoppedFrom + 50.0f / 299.0f, 1e-5f);
    Release(x + 200, y);
    EXPECT_EQ(fader.GetDraggedHandle(), 0);
    EXPECT_FALSE(fader.HasCapture());

    // The maximum pushes the minimum down, and stops a gap above 0.
    const std::int32_t mx = fader.HandleX(fader.GetMaximum(), 12) + 4;
    ASSERT_TRUE(Press(mx, y));
    EXPECT_EQ(fader.GetDraggedHandle(), 2);
    Move(mx - 600, y);
    EXPECT_FLOAT_EQ(fader.GetMaximum(), fader.GetMinGap());
    EXPECT_FLOAT_EQ(fader.GetMinimum(), 0.0f);
    Release(mx - 600, y);

    // A press between the handles grabs nothing.
    log.codes.clear();
    fader.SetRange(0.2f, 0.8f);
    EXPECT_FALSE(Press(fader.HandleX(0.5f, 12), y));
    Move(fader.HandleX(0.5f, 12) + 50, y);
    EXPECT_TRUE(log.codes.empty());
    Release(fader.HandleX(0.5f, 12) + 50, y);

    // A double click opens the whole range and says so.
    ASSERT_TRUE(Button(100, y, UIA::ButtonAction::DoubleClick));
    EXPECT_EQ(fader.GetMinimum(), 0.0f);
    EXPECT_EQ(fader.GetMaximum(), 1.0f);
    EXPECT_EQ(log.codes, std::vector<std::uint32_t>{MGL::Notify::Action});

    // Hidden handles draw nothing and take nothing.
    fader.SetHandlesShown(false);
    EXPECT_FALSE(Press(x, y));
    const UIA::Picture hidden = DrawnAlone(fader);
    for (std::int32_t px = kFaderBounds.left; px < kFaderBounds.right; px += 7)
        EXPECT_EQ(Rgb(hidden, px, y), 0u);
}

TEST_F(FaderControlsTest, FaderOwnerMovesBothEndsThroughUndo) {
    // The graphic equaliser's lowest and highest band, driven by the fader as a view drives them.
    ControlsRig rig;
    COMP::Component* eq = rig.Insert(COMP::kEQ_GraphicType.typeId);
    ASSERT_NE(eq, nullptr);
    auto& low = dynamic_cast<COMP::FloatParameter&>(ControlsRig::Parameter(*eq, u"Min Freq"));
    auto& high = dynamic_cast<COMP::FloatParameter&>(ControlsRig::Parameter(*eq, u"Max Freq"));
    low.SetValueFloat(0.2f);
    high.SetValueFloat(0.8f);
    UndoOwner owner(rig.database);
    MinMaxFader& fader = AddFader();
    fader.SetRange(low.GetValueFloat(), high.GetValueFloat());
    log.action = [&](std::uint32_t) {
        (void)owner.PerformCommand(
            std::make_unique<TwoParameterUndoRecord>(low, high, fader.GetMinimum(), fader.GetMaximum()),
            DB::AudioChange::Parameters);
    };
    const std::int32_t y = kFaderBounds.top + 5;
    const std::int32_t x = fader.HandleX(0.8f, 12) + 4;
    ASSERT_TRUE(Press(x, y));
    Move(x - 60, y);
    Move(x - 180, y);
    Release(x - 180, y);
    // 180 pixels down from 0.8 pushes the minimum from 0.2 to keep the gap.
    const float max = 0.8f - 180.0f / 299.0f;
    EXPECT_NEAR(high.GetValueFloat(), max, 1e-5f);
    EXPECT_NEAR(low.GetValueFloat(), max - fader.GetMinGap(), 1e-5f);
    // One drag is one step back.
    ASSERT_TRUE(rig.Undo().Undo());
    EXPECT_FLOAT_EQ(low.GetValueFloat(), 0.2f);
    EXPECT_FLOAT_EQ(high.GetValueFloat(), 0.8f);
    ASSERT_TRUE(rig.Undo().Redo());
    EXPECT_NEAR(high.GetValueFloat(), max, 1e-5f);
}

TEST_F(FaderControlsTest, AssignmentSliderGrabsTheHandleInReachAndAlwaysEndsTheDrag) {
    auto& slider = Add<AELMinMaxSlider>({20, 100, 220, 114}, 2);
    std::vector<AELMinMaxSliderEventData> heard;
    struct Keep : MGL::ControlListener {
        std::vector<AELMinMaxSliderEventData>* into;
        bool OnControlEvent(std::int32_t, std::uint32_t, void* data) override {
            into->push_back(*static_cast<AELMinMaxSliderEventData*>(data));
            return false;
        }
    } keep;
    keep.into = &heard;
    slider.AddListener(&keep);
    // w = 10: the travel is 180 pixels from x = 30.
    EXPECT_FLOAT_EQ(slider.PositionAt(30 + 90), 0.5f);

    // 0.2 or more away from both: nothing grabbed, the capture still taken and the release still heard.
    ASSERT_TRUE(Press(30 + 90, 105));
    EXPECT_TRUE(slider.HasCapture());
    EXPECT_FALSE(slider.IsDraggingMin() || slider.IsDraggingMax());
    Move(30 + 120, 105);
    ASSERT_TRUE(Release(30 + 120, 105));
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].which, AELMinMaxSliderEventData::kDragEnded);

    heard.clear();
    ASSERT_TRUE(Press(30 + 18, 105)); // 0.1: within reach of the minimum
    EXPECT_TRUE(slider.IsDraggingMin());
    Move(30 + 45, 105);
    Move(30 - 40, 105);
    Release(30 - 40, 105);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FLOAT_EQ(heard[0].minimum, 0.25f);
    EXPECT_EQ(heard[0].which, AELMinMaxSliderEventData::kMinimumMoved);
    EXPECT_FLOAT_EQ(heard[1].minimum, 0.0f);
    EXPECT_EQ(heard[2].which, AELMinMaxSliderEventData::kDragEnded);

    ASSERT_TRUE(Press(30 + 170, 105)); // 0.94: the maximum
    EXPECT_TRUE(slider.IsDraggingMax());
    Move(30 + 135, 105);
    Release(30 + 135, 105);
    EXPECT_FLOAT_EQ(slider.GetMaxValue(), 0.75f);
    EXPECT_EQ(heard[3].which, AELMinMaxSliderEventData::kMaximumMoved);

    slider.SetMinValue(-2.0f);
    slider.SetMaxValue(std::nanf(""));
    EXPECT_EQ(slider.GetMinValue(), 0.0f);
    EXPECT_EQ(slider.GetMaxValue(), 1.0f);
    // Other buttons are not the slider's.
    EXPECT_FALSE(Press(30 + 90, 105, UIA::MouseButtonBit::Right));
}

TEST_F(FaderControlsTest, ZoneFillsItsRangeOfTheWidth) {
    auto& zone = Add<TavZone>({40, 150, 240, 160}, 3);
    zone.SetRange(0.25f, 0.5f);
    const UIA::Picture drawn = DrawnAlone(zone);
    const std::uint32_t back = TavZone::kBackgroundColour & 0xFFFFFFu, range = TavZone::kRangeColour & 0xFFFFFFu;
    EXPECT_EQ(Rgb(drawn, 40 + 49, 155), back);
    EXPECT_EQ(Rgb(drawn, 40 + 50, 155), range);
    EXPECT_EQ(Rgb(drawn, 40 + 99, 159), range);
    EXPECT_EQ(Rgb(drawn, 40 + 100, 155), back);
    zone.SetRangeShown(false);
    EXPECT_EQ(Rgb(DrawnAlone(zone), 40 + 60, 155), back);
}

// A form split in two by a resize bar: the top pane ends where the bar begins.
class SplitForm final : public MGL::Form, public SplitOwner {
public:
    void SetSplit(std::int32_t y) override {
        ++splits;
        y = std::clamp(y, 40, GetSize().height - 40);
        GP::Rect b = bar->GetBounds();
        const std::int32_t h = b.Height();
        bar->SetBounds({b.left, y, b.right, y + h});
        top->SetBounds({top->GetBounds().left, top->GetBounds().top, top->GetBounds().right, y});
        bottom->SetBounds({bottom->GetBounds().left, y + h, bottom->GetBounds().right, GetSize().height - 8});
    }
    TavResizeBar2* bar = nullptr;
    MGL::LabelControl* top = nullptr;
    MGL::LabelControl* bottom = nullptr;
    int splits = 0;
};

TEST_F(FaderControlsTest, ResizeBarMovesTheSplitOfItsForm) {
    auto owned = std::make_unique<UIA::HeadlessWindowSystem>();
    UIA::HeadlessWindowSystem* ws = owned.get();
    UIA::InstallWindowSystem(std::move(owned));
    manager.RemoveAllForms();
    auto split = std::make_unique<SplitForm>();
    split->SetResourceManager(&resources);
    split->SetSize({kWidth, kHeight});
    split->SetBackgroundKind(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
    split->SetBackgroundColour(kBackground);
    split->OnLoaded();
    const auto pane = [&](GP::Rect r, std::int32_t id, std::uint32_t colour) {
        auto* l = new MGL::LabelControl();
        l->SetId(id);
        l->SetBounds(r);
        l->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        l->SetBackgroundColour(colour);
        split->AddControl(l);
        return l;
    };
    split->top = pane({8, 8, kWidth - 8, 120}, 1, 0xFF2B2F36);
    split->bottom = pane({8, 130, kWidth - 8, kHeight - 8}, 2, 0xFF202328);
    split->bar = new TavResizeBar2();
    split->bar->SetId(3);
    split->bar->SetBounds({8, 120, kWidth - 8, 130});
    split->AddControl(split->bar);
    // The bar's look is its embedded form: a raised strip with a grip in the middle.
    MGL::Form* grip = split->bar->GetEmbeddedForm();
    ASSERT_NE(grip, nullptr);
    auto* strip = new MGL::LabelControl();
    strip->SetId(1);
    strip->SetBounds({0, 0, kWidth - 16, 10});
    strip->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::StretchedPicture));
    strip->SetBackgroundPicture(1503);
    grip->AddControl(strip);
    for (std::int32_t i = 0; i < 5; ++i) {
        auto* dot = new MGL::LabelControl();
        dot->SetId(2 + i);
        const std::int32_t x = (kWidth - 16) / 2 - 20 + i * 10;
        dot->SetBounds({x, 4, x + 4, 6});
        dot->SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::Colour));
        dot->SetBackgroundColour(0xFF7D838C);
        grip->AddControl(dot);
    }
    ASSERT_EQ(manager.AddForm(split.get(), 0, 0, kWidth, kHeight, true), 1u);

    // Hovering shows the resize cursor; a press 4 pixels into the bar and a drag of 50 move the split by 50.
    ws->buttons = 0;
    EXPECT_TRUE(Move(100, 124));
    ASSERT_TRUE(Press(100, 124));
    EXPECT_TRUE(split->bar->IsDragging());
    ws->buttons = UIA::MouseButtonBit::Left;
    Move(100, 174);
    EXPECT_EQ(split->splits, 1);
    EXPECT_EQ(split->bar->GetBounds().top, 170);
    EXPECT_EQ(split->top->GetBounds().bottom, 170);
    EXPECT_EQ(split->bottom->GetBounds().top, 180);
    ws->buttons = 0;
    ASSERT_TRUE(Release(100, 174));
    EXPECT_FALSE(split->bar->IsDragging());
    // With the button up a move only changes the cursor; a right press is not the bar's.
    Move(100, 60);
    EXPECT_EQ(split->splits, 1);
    EXPECT_FALSE(Press(100, 174, UIA::MouseButtonBit::Right));
    EXPECT_TRUE(WritePng(Painted(), TOLVAR_BUILD_DIR "/resize-bar.png"));

    manager.RemoveAllForms();
    split.reset();
    UIA::ReleaseWindowSystem();
}

TEST_F(FaderControlsTest, ResizableKnobDrawsItsFrameScaledAndCentred) {
    auto& knob = Add<ResizableSelectorControl>({100, 100, 148, 148}, 4);
    knob.SetPicture(1002);
    knob.SetKnob(true);
    knob.SetDisabledFrame(true);
    knob.SetEnabled(true);
    knob.SetValue(0.5f);
    const UIA::Picture plain = DrawnAlone(knob);
    // Scale 1 is the bound selector's own drawing.
    knob.SetDrawScale(1.0f);
    EXPECT_EQ(DrawnAlone(knob).GetPixel(124, 110), plain.GetPixel(124, 110));

    knob.SetDrawScale(2.0f);
    EXPECT_EQ(knob.ScaledRect(48, 48), (GP::Rect{76, 76, 172, 172}));
    // Drawn into a picture clipped to nothing but itself, the knob overflows the control on every side.
    UIA::Picture big;
    ASSERT_TRUE(big.SetSize(kWidth, kHeight));
    big.Clear(0xFF000000);
    knob.Paint(big);
    const UIA::Picture* strip = resources.AcquirePicture(1002);
    ASSERT_NE(strip, nullptr);
    const std::int32_t frameTop = 64 * 48; // the middle frame of 129 positions
    // Points of the frame land twice as far from the centre; each matches its source within a little blending.
    for (auto [sx, sy] : {std::pair{24, 24}, {24, 6}, {10, 24}, {40, 30}, {30, 40}}) {
        const std::uint32_t source = strip->GetPixel(sx, frameTop + sy);
        if ((source >> 24) != 0xFF) continue;
        const std::int32_t dx = 76 + static_cast<std::int32_t>(std::lround(sx * 95.0 / 48.0));
        const std::int32_t dy = 76 + static_cast<std::int32_t>(std::lround(sy * 95.0 / 48.0));
        const std::uint32_t drawn = big.GetPixel(dx, dy);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((drawn >> shift) & 0xFF), static_cast<int>((source >> shift) & 0xFF), 24)
                << sx << "," << sy;
    }
    resources.ReleasePicture(1002);
    const auto drawnLeftOfControl = [](const UIA::Picture& p) {
        for (std::int32_t px = 76; px < 100; ++px)
            if (Rgb(p, px, 124) != 0u) return true;
        return false;
    };
    EXPECT_TRUE(drawnLeftOfControl(big)) << "the left of the scaled knob lies outside the control";
    EXPECT_FALSE(drawnLeftOfControl(plain));
    // A scale that is not a positive number is the plain size.
    knob.SetDrawScale(std::nanf(""));
    EXPECT_EQ(knob.GetDrawScale(), 1.0f);
}

TEST_F(FaderControlsTest, ControlsWithoutRoomOrWithBadValuesStayPut) {
    // A fader no wider than a handle, a slider narrower than its two handles, a zone told nonsense and a knob
    // whose range is empty: each keeps its values finite and draws inside itself.
    auto& fader = Add<MinMaxFader>({20, 40, 30, 58}, 1);
    ASSERT_TRUE(Press(24, 45));
    Move(200, 45);
    Release(200, 45);
    EXPECT_TRUE(std::isfinite(fader.GetMinimum()) && std::isfinite(fader.GetMaximum()));
    EXPECT_LE(fader.GetMinimum(), fader.GetMaximum());

    auto& slider = Add<AELMinMaxSlider>({20, 100, 35, 114}, 2);
    ASSERT_TRUE(Press(25, 105));
    Move(90, 105);
    Release(90, 105);
    EXPECT_TRUE(std::isfinite(slider.GetMinValue()) && std::isfinite(slider.GetMaxValue()));

    auto& zone = Add<TavZone>({40, 150, 240, 160}, 3);
    zone.SetRange(std::nanf(""), std::numeric_limits<float>::infinity());
    const UIA::Picture drawn = DrawnAlone(zone);
    EXPECT_EQ(Rgb(drawn, 140, 155), TavZone::kBackgroundColour & 0xFFFFFFu);

    auto& knob = Add<ResizableSelectorControl>({300, 100, 348, 148}, 4);
    knob.SetPicture(1002);
    knob.SetKnob(true);
    knob.SetMinimum(3.0f);
    knob.SetMaximum(3.0f);
    knob.SetDrawScale(0.5f);
    const UIA::Picture small = DrawnAlone(knob);
    EXPECT_EQ(Rgb(small, 299, 124), 0u);
}

TEST_F(FaderControlsTest, ShipsWithEveryControlDrawn) {
    form->SetBackgroundColour(0xFF2B2F36);
    auto& track = Add<MGL::LabelControl>({20, 46, 320, 52}, 10);
    track.SetPanelType(static_cast<std::uint32_t>(MGL::DETAIL::PanelKind::StretchedPicture));
    track.SetBackgroundPicture(1305);
    track.SetLayer(2);
    MinMaxFader& fader = AddFader();
    fader.SetRange(0.25f, 0.7f);
    auto& slider = Add<AELMinMaxSlider>({20, 90, 320, 104}, 2);
    slider.SetMinValue(0.1f);
    slider.SetMaxValue(0.6f);
    auto& zone = Add<TavZone>({20, 130, 320, 142}, 3);
    zone.SetRange(0.3f, 0.55f);
    // The large knob's strip at its own size and drawn smaller, centred where it stands.
    auto& knob = Add<ResizableSelectorControl>({360, 30, 424, 94}, 4);
    knob.SetPicture(1001);
    knob.SetKnob(true);
    knob.SetValue(0.7f);
    auto& smaller = Add<ResizableSelectorControl>({360, 110, 424, 174}, 5);
    smaller.SetPicture(1001);
    smaller.SetKnob(true);
    smaller.SetValue(0.7f);
    smaller.SetDrawScale(0.7f);
    EXPECT_TRUE(WritePng(Painted(), TOLVAR_BUILD_DIR "/fader-controls.png"));
}

} // namespace
} // namespace MV::TAV::GUI::TEST
