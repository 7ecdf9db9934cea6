/*
 * Ties the faces of the input and output strips to live state. Each face runs the base class's
 * bind and tick first, then adds its own part: the input face locks the threshold knob while the
 * gate learns, the output face sets a hint, and both fill a left and a right meter. The ticks look
 * the audio unit or the database up afresh and leave the meters as they are when it is absent.
 */
#include "components/modulators/stages/StageViews.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/modulators/stages/AudioIn.h"
#include "gui/controls/meters/LevelMeter.h"
#include "rack/databases/UIDatabase.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

// A negative or NaN peak becomes 0 before the root; 0.25 shows as 0.5, and 4 is cut to 1.
void ShowPeak(ComponentUI& view, std::int32_t meterId, float peak) {
    if (auto* meter = dynamic_cast<GUI::LevelMeter*>(view.GetControl(meterId)))
        meter->SetLevel(std::min(1.0f, std::sqrt(std::max(0.0f, peak))));
}

void AudioInMidUI::BindControls() {
    TableView::BindControls();
    learning = false;
    ShowLearning();
}

void AudioInMidUI::ShowLearning() {
    const Component* c = GetComponent();
    const ParameterBase* learn = c != nullptr && c->GetAudio() ? c->GetAudio()->FindParameterByName(u"Learn") : nullptr;
    const bool now = learn != nullptr && learn->GetNormalized() >= 0.5f;
    // Until the view is set up, even an unchanged state is written through, so that the knob
    // starts out matching it.
    if (now == learning && IsSetUp()) return;
    learning = now;
    SetControlDisabled(StageControl::kThreshold, learning);
    // The knob shows the learned threshold as soon as learning ends.
    if (!learning) RefreshControls();
}

void AudioInMidUI::OnTimer(std::int32_t elapsed) {
    TableView::OnTimer(elapsed);
    ShowLearning();
    if (auto* unit = dynamic_cast<AudioInComponentAU*>(GetComponent() ? GetComponent()->GetAudio() : nullptr)) {
        float peaks[2];
        unit->TakeInputPeaks(peaks, AudioInComponentAU::PeakReader::Face);
        ShowPeak(*this, StageControl::kLeftMeter, peaks[0]);
        ShowPeak(*this, StageControl::kRightMeter, peaks[1]);
    }
}

void AudioOutMidUI::BindControls() {
    TableView::BindControls();
    if (MGL::Control* learn = GetControl(112))
        learn->SetHintText(u"Press and play as loud as you can to set Volume automatically");
}

void AudioOutMidUI::OnTimer(std::int32_t elapsed) {
    TableView::OnTimer(elapsed);
    const DB::Database* db = GetComponent() != nullptr ? GetComponent()->GetDatabase() : nullptr;
    DB::UIDatabase* ui = db != nullptr ? db->GetUIDatabase() : nullptr;
    if (ui == nullptr) return;
    float peaks[DB::UIDatabase::kPeakCount];
    ui->TakePeaks(peaks, DB::UIDatabase::PeakReader::OutputStage);
    // Of the peaks taken, the third and fourth feed these meters.
    ShowPeak(*this, StageControl::kLeftMeter, peaks[2]);
    ShowPeak(*this, StageControl::kRightMeter, peaks[3]);
}

} // namespace MV::TAV::COMP
