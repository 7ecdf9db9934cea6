/*
 * Connects the tuner's faces to the component: one template serves the mid, big and live displays,
 * and a small strip adds the hide entry. BindControls fills the menu and hands the strobe display
 * its labels and lamps. The component holds the tuning mode; a menu choice writes it there, and
 * ShowMode copies it back to menu and display. Since OnTimer repeats that copy, a mode changed in
 * one face or by loading a state reaches the others on their next tick.
 */
#include "components/modulators/tools/TunerViews.h"

#include "components/framework/Parameter.h"
#include "components/framework/ParameterUndoRecord.h"
#include "components/modulators/tools/Tuner.h"
#include "gui/controls/tuner/TunerStrobe.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "rack/model/Rack.h"

#include <algorithm>

namespace MV::TAV::COMP {

namespace {

// The position in this list is the stored mode number, so order and count must agree with
// kTunerModes; reordering the names would change what saved states mean.
constexpr std::u16string_view kTunings = u"Chromatic,Guitar,Bass,Open D,Open E,Open G,Open A,DADGAD";
constexpr std::int32_t kLowestPitch = 0;
constexpr std::int32_t kHighestPitch = 127;

} // namespace

template <const ViewRow& Row, std::int32_t Strobe, std::int32_t Menu, TunerFace Face>
void TunerView<Row, Strobe, Menu, Face>::BindControls() {
    // The casts below yield null for a control that is absent or of another type, and that part of
    // the setup is then skipped.
    TableView<Row>::BindControls();
    if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(this->GetControl(Menu))) {
        menu->SetItemsFromText(kTunings);
        menu->SetCaptionFollowsSelection(true);
        const auto* tuner = dynamic_cast<const TunerComponent*>(this->GetComponent());
        menu->SetSelectedItem(tuner != nullptr ? tuner->GetMode() : 0);
    }
    if (auto* display = dynamic_cast<GUI::TunerStrobe*>(this->GetControl(Strobe))) {
        display->SetOwnerView(this);
        const auto label = [this](std::int32_t id) { return dynamic_cast<MGL::LabelControl*>(this->GetControl(id)); };
        if constexpr (Face == TunerFace::Big) {
            display->SetControls(label(TunerControl::kNote), this->GetControl(TunerControl::kFlat),
                                 this->GetControl(TunerControl::kInTune), this->GetControl(TunerControl::kSharp),
                                 label(TunerControl::kCents));
        } else if constexpr (Face == TunerFace::Live) {
            display->SetSizes(TunerControl::kLiveMarkerHalf, TunerControl::kLiveBarWidth);
            display->SetControls(label(TunerControl::kNote), this->GetControl(TunerControl::kLiveFlat),
                                 this->GetControl(TunerControl::kLiveInTune), this->GetControl(TunerControl::kSharp),
                                 label(TunerControl::kCents));
        } else {
            // The mid face has only the note label, so the display gets null for the lamps and the
            // cents reading.
            display->SetControls(label(TunerControl::kNote), nullptr, nullptr, nullptr, nullptr);
        }
        // The lamps light one at a time once a note is heard.
        if constexpr (Face != TunerFace::Mid) {
            constexpr bool kBig = Face == TunerFace::Big;
            for (std::int32_t id : {kBig ? TunerControl::kFlat : TunerControl::kLiveFlat,
                                    kBig ? TunerControl::kInTune : TunerControl::kLiveInTune, TunerControl::kSharp}) {
                // Each lamp is set to 1 and then hidden, so that showing the control is enough to
                // present it lit.
                if (auto* lamp = dynamic_cast<MGL::SwitchControl*>(this->GetControl(id))) lamp->SetValue(1);
                this->SetControlShown(id, false);
            }
        }
    }
    ShowMode();
}

template <const ViewRow& Row, std::int32_t Strobe, std::int32_t Menu, TunerFace Face>
void TunerView<Row, Strobe, Menu, Face>::ShowMode() {
    const auto* tuner = dynamic_cast<const TunerComponent*>(this->GetComponent());
    if (tuner == nullptr) return;
    // The menu is touched only when it differs from the component, as this runs on every tick; the
    // display simply receives the mode each time.
    if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(this->GetControl(Menu)))
        if (static_cast<int>(menu->GetValue()) != tuner->GetMode()) menu->SetSelectedItem(tuner->GetMode());
    if (auto* display = dynamic_cast<GUI::TunerStrobe*>(this->GetControl(Strobe)))
        display->SetTuningMode(tuner->GetMode());
}

template <const ViewRow& Row, std::int32_t Strobe, std::int32_t Menu, TunerFace Face>
bool TunerView<Row, Strobe, Menu, Face>::HandleControlEvent(int controlId, int eventCode, void* data) {
    if (eventCode != ViewEvent::kValueChanged) return TableView<Row>::HandleControlEvent(controlId, eventCode, data);
    auto* tuner = dynamic_cast<TunerComponent*>(this->GetComponent());
    if (controlId == Menu && tuner != nullptr) {
        // Without event data the mode stays as it was, and ShowMode then puts the menu back to it.
        // SetMode limits the value to 0..7. The mode is set directly, so unlike the pitch steps
        // below it makes no undo record.
        if (const auto* choice = static_cast<const MGL::SwitchEventData*>(data))
            tuner->SetMode(static_cast<int>(choice->value));
        ShowMode();
        return true;
    }
    // Only the big face answers these two ids; in the other faces such an event goes on to the
    // base class.
    if (Face == TunerFace::Big && (controlId == TunerControl::kPitchUp || controlId == TunerControl::kPitchDown) &&
        tuner != nullptr) {
        ParameterBase* pitch =
            tuner->GetAudio() != nullptr ? tuner->GetAudio()->FindParameterByName(u"Tone Pitch") : nullptr;
        if (pitch == nullptr) return true;
        const int step = controlId == TunerControl::kPitchUp ? 1 : -1;
        // Steps by one semitone and stops at the ends: 69 goes up to 70, while 127 stays 127.
        const int next = std::clamp(static_cast<int>(pitch->GetValueFloat()) + step, kLowestPitch, kHighestPitch);
        // One undoable step, as a turn of the knob is.
        DB::Rack* rack = this->GetRack();
        auto record = GUI::MakeParameterUndoRecord(*pitch, static_cast<float>(next));
        // The record carries the new value and the rack applies it, so without a rack or a record
        // the pitch stays unchanged. The refresh afterwards brings the controls in line with the
        // parameter either way.
        if (rack != nullptr && record != nullptr)
            (void)rack->PerformCommand(std::move(record), DB::AudioChange::Parameters);
        this->RefreshControls();
        return true;
    }
    return TableView<Row>::HandleControlEvent(controlId, eventCode, data);
}

template <const ViewRow& Row, std::int32_t Strobe, std::int32_t Menu, TunerFace Face>
void TunerView<Row, Strobe, Menu, Face>::OnTimer(std::int32_t elapsed) {
    TableView<Row>::OnTimer(elapsed);
    ShowMode();
}

bool TunerCompSmallUI::BuildContextMenu(ContextMenu& menu, GP::Point point) {
    // The base class adds its entries first, and its result is passed on to AddHideEntry.
    return AddHideEntry(menu, BareView::BuildContextMenu(menu, point));
}

bool TunerCompSmallUI::HandleContextMenuChoice(std::int32_t entryId) {
    if (entryId != kHideToolEntry) return BareView::HandleContextMenuChoice(entryId);
    // The rack view follows at the end of the event: the tuner's frame goes, and the toolbar's switch with it.
    if (Component* tuner = GetComponent()) {
        // The counterpart of showing the tuner: audio goes off while it is still visible, then the
        // visibility is cleared, after which SwitchOnAudio refuses to start it until it is shown
        // again.
        tuner->SwitchOffAudio(true);
        tuner->SetVisible(false);
    }
    return true;
}

// The template's method bodies live in this source, so each face named in the header needs its
// instantiation here; a new one without it would fail to link. Mid and Live share their strobe and
// menu ids and differ in row and face.
template class TunerView<kTunerMidView, TunerControl::kMidStrobe, TunerControl::kMidMode, TunerFace::Mid>;
template class TunerView<kTunerBigView, TunerControl::kBigStrobe, TunerControl::kBigMode, TunerFace::Big>;
template class TunerView<kTunerLiveView, TunerControl::kMidStrobe, TunerControl::kMidMode, TunerFace::Live>;

} // namespace MV::TAV::COMP
