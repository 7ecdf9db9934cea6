/*
 * Keeps a knob or fader in step with its parameter and draws a translucent second picture of it
 * where modulation has moved the value. SetForm prepares that overlay in a map shared by all these
 * controls and keyed by picture id. Each poll then shows a changed value or asks for a repaint
 * when the modulation offset differs from the one last painted, and Paint draws the overlay over
 * the control's own picture.
 */
#include "gui/controls/bound/TavSelectorControl.h"

#include "uia/picture/Picture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace MV::TAV::GUI {

namespace {

// The overlay keeps at most this much of a pixel's cover: half of it, and never more than about half opaque.
constexpr std::uint32_t kOverlayAlphaLimit = 125;

std::map<std::int32_t, std::unique_ptr<UIA::Picture>>& Overlays() {
    static std::map<std::int32_t, std::unique_ptr<UIA::Picture>> overlays;
    return overlays;
}

} // namespace

// The map owns the overlay, so the pointer is good only until ClearModulationOverlays.
const UIA::Picture* TavSelectorControl::FindModulationOverlay(std::int32_t pictureId) {
    const auto found = Overlays().find(pictureId);
    return found != Overlays().end() ? found->second.get() : nullptr;
}

std::size_t TavSelectorControl::CountModulationOverlays() {
    return Overlays().size();
}

void TavSelectorControl::ClearModulationOverlays() {
    Overlays().clear();
}

// Controls with the same picture share one overlay, built by the first. After a clear, an overlay
// returns only when a control's SetForm runs again.
void TavSelectorControl::BuildModulationOverlay() {
    const std::int32_t id = GetPictureId();
    if (id == 0 || Overlays().count(id) != 0) return;
    const UIA::Picture* strip = AcquirePicture(static_cast<std::uint32_t>(id));
    if (strip == nullptr) return;
    // The copy is made while the strip is still held, and the release pairs with the successful
    // acquire.
    auto overlay = std::make_unique<UIA::Picture>(*strip);
    ReleasePicture(static_cast<std::uint32_t>(id));
    for (std::int32_t y = 0; y < overlay->GetHeight(); ++y) {
        std::uint32_t* row = overlay->GetRow(y);
        for (std::int32_t x = 0; x < overlay->GetWidth(); ++x) {
            // Only the alpha byte changes: 100 becomes 50, while 255 gives 127 and is capped at
            // 125.
            const std::uint32_t a = std::min<std::uint32_t>((row[x] >> 24) / 2, kOverlayAlphaLimit);
            row[x] = (row[x] & 0x00FFFFFFu) | (a << 24);
        }
    }
    overlay->SetAlpha(1);
    Overlays()[id] = std::move(overlay);
}

void TavSelectorControl::SetForm(MGL::Form* form) {
    BoundControl::SetForm(form);
    // A vertical drag covers the range in the same distance on every knob and fader.
    if (IsVertical()) {
        // Only the sign of the sensitivity is kept, so its direction survives, zero stays zero and
        // a second SetForm does not scale it twice.
        const float sign = GetSensitivity() > 0.0f ? 1.0f : (GetSensitivity() < 0.0f ? -1.0f : 0.0f);
        SetSensitivity(static_cast<float>(GetBounds().Height()) * sign / kDragPixels);
    }
    BuildModulationOverlay();
}

void TavSelectorControl::Refresh() {
    const COMP::ParameterBase* parameter = GetCapsule();
    if (parameter == nullptr) return;
    // Minimum may exceed maximum on a reversed control, and std::clamp needs its limits in order.
    SelectorControl::SetValue(std::clamp(parameter->GetValueFloat(), std::min(GetMinimum(), GetMaximum()),
                                         std::max(GetMinimum(), GetMaximum())));
    SetDefaultValue(parameter->GetDefaultFloat());
    Invalidate();
}

void TavSelectorControl::ShowParameter() {
    const COMP::ParameterBase* parameter = GetCapsule();
    const float low = std::min(GetMinimum(), GetMaximum()), high = std::max(GetMinimum(), GetMaximum());
    // Clamping comes before the comparison: a parameter at 12 on a 0 to 10 control counts as 10
    // and does not set the value again.
    const float value = std::clamp(parameter->GetValueFloat(), low, high);
    if (std::fabs(value - SelectorControl::GetValue()) > kBoundValueTolerance) SelectorControl::SetValue(value);
}

void TavSelectorControl::AfterPoll(bool changed) {
    const COMP::ParameterBase* parameter = GetCapsule();
    if (!ParameterTraits::IsModulatable(*parameter)) return;
    // The overlay follows the modulation, which moves the offset without reporting a change of the value.
    const float offset = parameter->GetModulationOffset();
    if (changed || offset != drawnOffset_) Invalidate();
}

void TavSelectorControl::OnUserChange(void*) {
    (void)SubmitFloat(SelectorControl::GetValue());
}

bool TavSelectorControl::GetHintText(std::u16string& text) const {
    const COMP::ParameterBase* parameter = GetCapsule();
    if (parameter == nullptr) return HintSelector::GetHintText(text);
    // A knob tells its value while it is turned and when the pointer rests on it; at rest its own hint follows.
    text = parameter->GetLongName() + u": " + parameter->GetValueText();
    // The control's own hint goes to a separate string, so the value text is still there to append
    // it to.
    std::u16string own;
    if (!HasCapture() && HintSelector::GetHintText(own) && !own.empty()) text += u"\n" + own;
    return true;
}

bool TavSelectorControl::HasHint() const {
    return HasCapsule() || HintSelector::HasHint();
}

void TavSelectorControl::Paint(UIA::Picture& picture) {
    BoundControl::Paint(picture);
    const COMP::ParameterBase* parameter = GetCapsule();
    if (parameter == nullptr || !ParameterTraits::IsModulatable(*parameter)) return;
    // Recorded before the early returns below, or AfterPoll would see a differing offset and
    // invalidate at every poll while the overlay is not drawn.
    drawnOffset_ = parameter->GetModulationOffset();
    // With no modulation the overlay would lie exactly on the control's own picture.
    if (drawnOffset_ == 0.0f || !UIDatabaseBase::IsModulationVisualizationOn()) return;
    const UIA::Picture* overlay = FindModulationOverlay(GetPictureId());
    if (overlay == nullptr) return;
    const float position = std::clamp(parameter->GetNormalized() + drawnOffset_, 0.0f, 1.0f);
    const GP::Rect b = GetBounds();
    const bool disabled = !IsEnabled() && HasDisabledFrame();
    if (IsKnob()) {
        const std::int32_t n = overlay->GetEffectiveFrameCount();
        // The last frame is set aside when there is a disabled one. With 64 frames, 62 steps
        // remain: position 0.5 gives frame 31, 1.0 gives 62, and 63 is for disabled.
        const std::int32_t usable = n - 1 - (HasDisabledFrame() ? 1 : 0);
        const std::int32_t frame = disabled ? n - 1 : static_cast<std::int32_t>(position * usable + 0.5f);
        picture.DrawFrame(b.left, b.top, *overlay, std::clamp(frame, 0, n - 1));
        return;
    }
    const std::int32_t w = overlay->GetFrameWidth(), h = overlay->GetFrameHeight();
    std::int32_t x = b.left, y = b.top;
    // Vertical travel runs upwards. At height 100 with a 20 high frame, position 0 lies 80 below
    // the top and position 1 lies 1 below it.
    if (IsVertical())
        y = b.top + (b.Height() - h) - static_cast<std::int32_t>(static_cast<float>(b.Height() - h - 1) * position);
    else
        x = b.left + static_cast<std::int32_t>(static_cast<float>(b.Width() - w - 1) * position);
    // The inner max keeps the limits ordered when the frame is larger than the control, which then
    // pins it to the left or top edge.
    x = std::clamp(x, b.left, std::max(b.left, b.right - w));
    y = std::clamp(y, b.top, std::max(b.top, b.bottom - h));
    picture.DrawFrame(x, y, *overlay, disabled ? 1 : 0);
}

} // namespace MV::TAV::GUI
