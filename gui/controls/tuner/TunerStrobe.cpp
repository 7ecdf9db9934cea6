/*
 * Shows how far a frequency lies from its note, as moving strobe bars or as a needle on a scale.
 * The poll timer drives it: Poll copies the display values from the tuner's unit, SetFrequency
 * works out note, deviation, texts and indicators, and Paint draws from the stored results.
 * Drawing goes to an offscreen picture that SetBounds keeps at the control's size. The note and
 * cents labels and the three indicators are separate controls, handed in through SetControls.
 */
#include "gui/controls/tuner/TunerStrobe.h"

#include "gui/controls/tuner/TunerDisplaySource.h"
#include "gui/controls/tuner/TuningTable.h"

#include "components/framework/ComponentAudioBase.h"
#include "components/framework/ComponentUI.h"
#include "components/framework/Parameter.h"
#include "gp/text/Numbers.h"
#include "mgl/src/Controls/LabelControl.h"
#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

namespace {

// A phase brought back into -1 .. 1, and 0 for anything that is not a number.
float WrapPhase(float p) {
    // An infinite phase would keep the loops below from ending.
    if (!std::isfinite(p)) return 0.0f;
    // Steps of 2 span the whole range, so 1.4 becomes -0.6.
    while (p > 1.0f)
        p -= 2.0f;
    while (p < -1.0f)
        p += 2.0f;
    return p;
}

} // namespace

TunerStrobe::TunerStrobe() = default;

TunerStrobe::~TunerStrobe() = default;

// Null is allowed for each control; ShowIndicator and SetTexts test before use.
void TunerStrobe::SetControls(MGL::LabelControl* note, MGL::Control* flat, MGL::Control* inTuneControl,
                              MGL::Control* sharp, MGL::LabelControl* cents) {
    noteLabel = note;
    flatIndicator = flat;
    inTuneIndicator = inTuneControl;
    sharpIndicator = sharp;
    centsLabel = cents;
}

void TunerStrobe::SetSizes(std::int32_t markerHalf, std::int32_t barWidth) {
    // The needle is drawn 2 * half + 1 pixels wide, so a half width of 0 still leaves one pixel.
    markerHalfWidth = std::max(markerHalf, 0);
    strobeBarWidth = std::max(barWidth, 1);
    Invalidate();
}

void TunerStrobe::SetBounds(const GP::Rect& rect) {
    Control::SetBounds(rect);
    const GP::Rect& b = GetBounds();
    // The buffer is reallocated only for a new size, so merely moving the control keeps it.
    if (offscreen.GetWidth() != b.Width() || offscreen.GetHeight() != b.Height()) {
        if (offscreen.SetSize(std::max(b.Width(), 0), std::max(b.Height(), 0), true) && offscreen.HasPixels())
            offscreen.Clear(kBackgroundColour);
    }
    Invalidate();
}

void TunerStrobe::SetForm(MGL::Form* form) {
    Control::SetForm(form);
    StartTimer(kPollTimer, 1);
}

void TunerStrobe::DetachFromForm() {
    StopTimer(kPollTimer);
    Control::DetachFromForm();
}

bool TunerStrobe::HandleEvent(std::uint32_t code, void* data) {
    // Polling does not consume the timer event, which still goes on to the handlers below.
    if (code == UIA::Event::Timer) Poll();
    if (HandleAssignmentEvent(code, data)) return true;
    return Control::HandleEvent(code, data);
}

void TunerStrobe::Poll() {
    const COMP::ParameterBase* parameter = GetCapsule();
    // Without a parameter or its owner, the last display stays as it was.
    if (parameter == nullptr || parameter->GetOwner() == nullptr) return;
    // A unit of another type leaves phase, style and transpose alone, but the frequency is still
    // shown.
    if (const auto* source = dynamic_cast<const TunerDisplaySource*>(parameter->GetUnit())) {
        strobePhase = source->GetStrobePhase();
        strobeStyle = source->IsStrobeShown();
        transpose = source->GetDisplayTranspose();
    }
    SetFrequency(parameter->GetValueFloat());
    Invalidate();
}

void TunerStrobe::ShowIndicator(Indicator which) {
    const auto show = [&](MGL::Control* control, bool shown) {
        if (control == nullptr) return;
        // With an owner view the change goes through the view by control id, otherwise straight to
        // the control.
        if (ownerView != nullptr)
            ownerView->SetControlShown(control->GetId(), shown);
        else
            control->SetVisible(shown);
    };
    show(flatIndicator, which == Indicator::Flat);
    show(inTuneIndicator, which == Indicator::InTune);
    show(sharpIndicator, which == Indicator::Sharp);
}

void TunerStrobe::SetTexts(std::u16string note, std::u16string cents) {
    noteText = std::move(note);
    centsText = std::move(cents);
    if (noteLabel != nullptr) noteLabel->SetText(noteText);
    if (centsLabel != nullptr) centsLabel->SetText(centsText);
}

void TunerStrobe::SetFrequency(float hz) {
    // A frequency that is not a finite number counts as none: no note can be named from it.
    const double n = std::isfinite(hz) && hz > 0.0f ? 12.0 * std::log2(static_cast<double>(hz) / 440.0) + 69.0 : -1.0;
    // Notes are numbered with 440 Hz as 69 and 12 to the octave. Frequencies below about 8.18 Hz
    // fall under note 0 and are treated like silence.
    if (n < 0.0) {
        ShowIndicator(Indicator::None);
        inTune = false;
        signalPresent = false;
        SetTexts(u"-", u"-");
        Invalidate();
        return;
    }
    // The nearest note, halves to even.
    const double k = std::nearbyint(n);
    // The deviation is in semitones, from -0.5 to 0.5. For 450 Hz, n is about 69.39, so the note
    // is 69 and the deviation about 0.39, shown as 39 cents.
    const float deviation = static_cast<float>(n - k);
    signalPresent = true;
    // Transposing whole notes after the rounding changes the target but not the deviation.
    const TuningTarget target = FindTuningTarget(tuningMode, static_cast<int>(k) + transpose);
    std::u16string cents;
    float needle = 0.0f;
    // A target in another direction makes the deviation meaningless for the needle, which goes to
    // its limit while arrows replace the cents.
    if (target.direction < 0) {
        ShowIndicator(Indicator::Flat);
        inTune = false;
        cents = u">>";
        needle = -kNeedleLimit;
    } else if (target.direction > 0) {
        ShowIndicator(Indicator::Sharp);
        inTune = false;
        cents = u"<<";
        needle = kNeedleLimit;
    } else {
        const float d = std::fabs(deviation);
        // The tolerance applies equally to both sides, and a deviation exactly at it is already
        // out of tune.
        inTune = d < kTolerance;
        if (deviation < 0.0f) {
            cents = GP::FormatWideValue(u"%2.0f", std::nearbyint(d * 100.0f));
            needle = -d;
            ShowIndicator(inTune ? Indicator::InTune : Indicator::Flat);
        } else {
            cents = GP::FormatWideValue(u"%2.0f", d * 100.0f);
            needle = d;
            ShowIndicator(inTune ? Indicator::InTune : Indicator::Sharp);
        }
    }
    SetTexts(target.label, std::move(cents));
    needlePosition = std::clamp(needle, -kNeedleLimit, kNeedleLimit);
    Invalidate();
}

void TunerStrobe::DrawStrobe() {
    const std::int32_t w = offscreen.GetWidth(), h = offscreen.GetHeight();
    const float half = static_cast<float>(w - strobeBarWidth) * 0.5f;
    // The width is made odd, so 4 and 5 both give 5.
    const std::int32_t bar = strobeBarWidth / 2 * 2 + 1;
    const float phase = WrapPhase(strobePhase);
    // Three bars two thirds apart divide the range of 2 evenly. Phase 0.5 puts them at 0.5, about
    // -0.83 and about -0.17, and a bar leaving one end returns at the other.
    for (const float p : {phase, WrapPhase(phase + 2.0f / 3.0f), WrapPhase(phase - 2.0f / 3.0f)}) {
        const std::int32_t x = static_cast<std::int32_t>(half) + static_cast<std::int32_t>(p * half);
        offscreen.FillRect(x, 0, bar, h, kBarColour);
    }
}

void TunerStrobe::DrawNeedle() {
    const std::int32_t w = offscreen.GetWidth(), h = offscreen.GetHeight();
    const std::int32_t centre = static_cast<std::int32_t>(static_cast<float>(w) * 0.5f);
    // The scale: one tick per 10 cents out to the needle's limit, the target's tick longer and brighter.
    const std::int32_t tick = std::max(h / 6, 2);
    for (int c = -4; c <= 4; ++c) {
        // A tenth of the width stands for 10 cents. At a width of 200 the ticks run from 20 to 180
        // around the centre at 100.
        const std::int32_t x = centre + static_cast<std::int32_t>(static_cast<float>(c) * 0.1f * static_cast<float>(w));
        const bool target = c == 0;
        const std::uint32_t colour = target ? kCentreColour : kScaleColour;
        const std::int32_t length = target ? tick * 2 : tick;
        offscreen.DrawVerticalLine(x, 0, length, colour);
        offscreen.DrawVerticalLine(x, h - length, length, colour);
    }
    // Without a signal the scale stands alone, since needlePosition still holds an earlier
    // reading.
    if (!signalPresent) return;
    const std::int32_t left =
        centre + static_cast<std::int32_t>(needlePosition * 2.0f * static_cast<float>(w) * 0.5f) - markerHalfWidth;
    // The needle uses the scale of the ticks: at width 200 a position of 0.25 lies at 150, and a
    // half width of 2 fills 148 to 152.
    offscreen.FillRect(left, 0, 2 * markerHalfWidth + 1, h, inTune ? kInTuneColour : kBarColour);
}

void TunerStrobe::Paint(UIA::Picture& picture) {
    // An empty or failed buffer has no pixels, and then nothing is painted.
    if (!offscreen.HasPixels()) return;
    offscreen.Clear(kBackgroundColour);
    if (strobeStyle)
        DrawStrobe();
    else
        DrawNeedle();
    const GP::Rect& b = GetBounds();
    picture.CopyRect(b.left, b.top, b.Width(), b.Height(), offscreen, 0, 0);
}

} // namespace MV::TAV::GUI
