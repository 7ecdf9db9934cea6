/*
 * Connects the deck's face to its audio unit: a tick polls the deck and pushes its state into
 * texts, meters and switch parameters, while button events call the deck directly. Resolve caches
 * the deck and parameter pointers that Bind, Refresh and Tick share; the button handlers look the
 * deck up afresh. Bind sets the remembered switch states that Tick later compares against, so it
 * comes first. Without a component, unit or deck, the work on the deck is skipped.
 */
#include "components/recorders/tapedeck/TapeDeckViews.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/recorders/RecorderViews.h"
#include "components/recorders/tapedeck/TapeDeck1.h"
#include "components/recorders/tapedeck/TapeDeck2.h"
#include "gp/files/FileOperations.h"
#include "gp/locale/TranslationTable.h"
#include "gp/settings/Registry.h"
#include "gui/controls/faders/TavZone.h"
#include "gui/controls/meters/LevelMeter.h"
#include "gui/controls/rack/LoopFocusManagerControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "rack/model/Rack.h"
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/events/Events.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {

constexpr std::u16string_view kContentFolder = u"Tapedeck Content";
constexpr const char* kDialogTitle = "Choose File";
constexpr const char* kNoFile = "no file loaded";

ParameterBase* ParameterOf(const Component* c, std::u16string_view name) {
    ComponentAudioBase* unit = c != nullptr ? c->GetAudio() : nullptr;
    return unit != nullptr ? unit->FindParameterByName(name) : nullptr;
}

// The unit's dynamic type decides which deck it is. A null unit fails both casts, so a missing
// component, a missing unit and a unit of another type all give null. The caller does not own the
// result.
MEDIA::TapeDeckBase* DeckOf(const Component* c) {
    ComponentAudioBase* unit = c != nullptr ? c->GetAudio() : nullptr;
    if (auto* first = dynamic_cast<TapeDeck1AU*>(unit)) return &first->GetData();
    if (auto* second = dynamic_cast<TapeDeck2AU*>(unit)) return &second->GetData();
    return nullptr;
}

// Where the load and save dialogs start: the folder of the last file loaded, else the decks' content folder.
GP::FilePath StartFolder() {
    GP::FilePath start;
    std::u16string setting;
    // The stored setting counts only when it can be read, is not empty and passes validation;
    // otherwise the content folder is tried.
    if (GP::ReadRegistryString(RackTapeDeckHost::kLoadFolderSetting, u"", setting) && !setting.empty() &&
        start.SetValidated(setting))
        return start;
    // Drops whatever a rejected setting may have left in the path before the content folder is
    // asked for.
    start.Clear();
    if (GP::GetProductContentFolder(start)) GP::AppendMakerSubfolder(start, false, kContentFolder);
    return start;
}

// A held peak as the meters show it.
float MeterLevel(float peak) {
    // The root lifts quiet levels: a peak of 0.25 shows as 0.5. Negative input becomes 0 before
    // the root, which would otherwise give NaN, and a peak of 4 gives 2 and is capped at 1.
    return std::min(1.0f, std::sqrt(std::max(0.0f, peak)));
}

// A change that comes without event data counts as a press. With data, only the mouse button does,
// so a switch that changes for another reason does not wind the tape.
bool IsPress(const void* data) {
    const auto* change = static_cast<const MGL::SwitchEventData*>(data);
    return change == nullptr || change->cause == static_cast<std::int32_t>(UIA::Event::MouseButton);
}

} // namespace

bool AcceptFileDrag(ComponentUI& view, UIA::DragDropRequestEventData& drag) {
    // Only the presence of a file list is tested while dragging; the paths themselves are read at
    // the drop.
    if (DeckOf(view.GetComponent()) == nullptr || !drag.HasData(UIA::kFileListFormatId)) return false;
    (void)drag.AcceptEffect(&view, UIA::DropEffect::Copy);
    return true;
}

bool DropFileOnDeck(ComponentUI& view, UIA::DragDropRequestEventData& drag) {
    MEDIA::TapeDeckBase* deck = DeckOf(view.GetComponent());
    UIA::FileListClipBoardFormat files;
    // True means the drop was taken, not that the file loaded: the result of LoadFile is ignored.
    if (deck == nullptr || !drag.GetData(files) || files.paths.empty()) return false;
    (void)deck->LoadFile(files.paths.front(), false);
    return true;
}

void PauseHiddenDeck(const ComponentUI& view) {
    const Component* c = view.GetComponent();
    MEDIA::TapeDeckBase* deck = DeckOf(c);
    // A face can also go while its deck stays visible in the rack, and then the tape runs on. A
    // known deck implies that c is not null.
    if (deck == nullptr || c->IsVisible() || !deck->getPlay()) return;
    deck->setPlay(false);
    // The parameter is cleared along with the deck, since the face that would make it follow is
    // going.
    if (ParameterBase* play = ParameterOf(c, u"Play")) play->SetNormalized(0.0f);
}

bool TapeDeckFace::Drop(UIA::DragDropRequestEventData& drag) {
    if (!DropFileOnDeck(view, drag)) return false;
    Refresh();
    return true;
}

MEDIA::TapeDeckBase* TapeDeckFace::Deck() const {
    return DeckOf(view.GetComponent());
}

// The cache holds as long as both component and unit are the same, so a tick normally costs no
// lookups by name. A parameter that is not found stays null, and users of the parts check for
// that.
const TapeDeckFace::Parts& TapeDeckFace::Resolve() {
    const Component* c = view.GetComponent();
    const ComponentAudioBase* unit = c != nullptr ? c->GetAudio() : nullptr;
    if (c == parts.component && unit == parts.unit) return parts;
    parts = Parts{};
    // With no unit the cache stays empty, its component null too, so the next call for a component
    // looks again and no pointer of the previous unit survives.
    if (unit == nullptr) return parts;
    parts.component = c;
    parts.unit = unit;
    parts.deck = DeckOf(c);
    parts.play = ParameterOf(c, u"Play");
    parts.stop = ParameterOf(c, u"Stop");
    parts.record = ParameterOf(c, u"Record");
    parts.loop = ParameterOf(c, u"Loop");
    parts.loopStart = ParameterOf(c, u"Loop Start");
    parts.loopEnd = ParameterOf(c, u"Loop End");
    parts.loopStartsHere = ParameterOf(c, u"Loop Starts Here");
    parts.loopEndsHere = ParameterOf(c, u"Loop Ends Here");
    return parts;
}

void TapeDeckFace::Bind() {
    // Clicks on the loop strip go to the nearer of its two markers.
    auto* focus = dynamic_cast<LoopFocusManagerControl*>(view.GetControl(TapeDeckControl::kLoopFocus));
    auto* start = dynamic_cast<MGL::SelectorControl*>(view.GetControl(TapeDeckControl::kLoopStart));
    auto* end = dynamic_cast<MGL::SelectorControl*>(view.GetControl(TapeDeckControl::kLoopEnd));
    if (focus != nullptr && start != nullptr && end != nullptr) focus->SetControls(start, end);
    // The switches show the deck from the start, also what it did while no face showed it.
    fileShown = false;
    // Forces a new lookup even when component and unit compare equal to the cached ones.
    parts = Parts{};
    const Parts& p = Resolve();
    if (const MEDIA::TapeDeckBase* deck = p.deck) {
        // Each remembered state starts as the opposite of the real one, so FollowDeck sees a
        // change and corrects the parameter. With a playing deck and a parameter at 0, playing
        // starts false, the states differ and the parameter becomes 1.
        playing = !deck->getPlay();
        recording = !deck->getRec();
        looping = !deck->getLoop();
        FollowDeck(p.play, deck->getPlay(), playing);
        FollowDeck(p.record, deck->getRec(), recording);
        FollowDeck(p.loop, deck->getLoop(), looping);
        view.RefreshControls();
    }
    Refresh();
}

void TapeDeckFace::Refresh() {
    const Parts& p = Resolve();
    const MEDIA::TapeDeckBase* deck = p.deck;
    if (deck == nullptr) return;
    view.SetControlText(TapeDeckControl::kTime, deck->FormatPosition());
    view.SetControlText(TapeDeckControl::kLength, deck->FormatLength());
    const GP::FilePath file = deck->GetFilePath();
    // Full paths are compared, so a file of the same name from another folder counts as new. The
    // flag is needed because a deck without a file could match the initially empty shownFile, and
    // the placeholder text would not be set.
    if (!fileShown || file.GetFullPath() != shownFile) {
        view.SetControlText(TapeDeckControl::kFileName, file.IsEmpty()
                                                            ? GP::GetApplicationTranslationTable().TranslateW(kNoFile)
                                                            : file.GetFileName(true));
        shownFile = file.GetFullPath();
        fileShown = true;
    }
    if (auto* band = dynamic_cast<GUI::TavZone*>(view.GetControl(TapeDeckControl::kLoopDisplay))) {
        const ParameterBase* start = p.loopStart;
        const ParameterBase* end = p.loopEnd;
        if (start != nullptr && end != nullptr) band->SetRange(start->GetNormalized(), end->GetNormalized());
        // A loaded tape loops over its whole length until the loop is switched off.
        band->SetRangeShown(deck->getLoop());
    }
}

// Acts on changes of the deck only. When the tape ends, the state goes from true to false and a
// parameter at 1 is set to 0. A switch just pressed keeps its value while the deck's state is
// unchanged, and a parameter that already agrees is not written again.
void TapeDeckFace::FollowDeck(ParameterBase* p, bool deckState, bool& lastDeckState) {
    const bool changed = deckState != lastDeckState;
    lastDeckState = deckState;
    if (p == nullptr || !changed || (p->GetNormalized() >= 0.5f) == deckState) return;
    p->SetNormalized(deckState ? 1.0f : 0.0f);
}

void TapeDeckFace::ReleaseMomentary(ParameterBase* p) {
    // A press is one click: the button goes back to rest at the next tick (the deck has every press).
    if (p != nullptr && p->GetNormalized() >= 0.5f) p->SetNormalized(0.0f);
}

void TapeDeckFace::Tick() {
    const Parts& p = Resolve();
    MEDIA::TapeDeckBase* deck = p.deck;
    if (deck == nullptr) return;
    ReleaseMomentary(p.stop);
    ReleaseMomentary(p.loopStartsHere);
    ReleaseMomentary(p.loopEndsHere);
    FollowDeck(p.play, deck->getPlay(), playing);
    FollowDeck(p.record, deck->getRec(), recording);
    FollowDeck(p.loop, deck->getLoop(), looping);
    // Without a tape nothing plays: a press on play shows until the next tick only.
    if (!deck->IsPlayerOpen() && !deck->getRec()) ReleaseMomentary(p.play);
    // Taken once per tick, so both meters show the same reading.
    const MEDIA::TapeDeckBase::Peaks peaks = deck->TakePeaks();
    if (auto* left = dynamic_cast<GUI::LevelMeter*>(view.GetControl(TapeDeckControl::kLeftMeter)))
        left->SetLevel(MeterLevel(peaks.left));
    if (auto* right = dynamic_cast<GUI::LevelMeter*>(view.GetControl(TapeDeckControl::kRightMeter)))
        right->SetLevel(MeterLevel(peaks.right));
    // The position knob runs with the tape, except while the player holds it.
    const MGL::Control* knob = view.GetControl(TapeDeckControl::kPosition);
    if (deck->IsPlayerOpen() && (knob == nullptr || !knob->HasCapture()))
        view.SetControlPosition(TapeDeckControl::kPosition, deck->getPlayPosition());
    Refresh();
}

// True ends the handling here; false leaves the event to the view that owns the face.
bool TapeDeckFace::HandleValueChange(std::int32_t controlId, void* data) {
    switch (controlId) {
    case TapeDeckControl::kLoad:
        BrowseAndLoad();
        return true;
    case TapeDeckControl::kSave:
        SaveAs();
        return true;
    case TapeDeckControl::kNewTake:
        if (MEDIA::TapeDeckBase* deck = Deck()) (void)deck->StartRecording();
        Refresh();
        return true;
    case TapeDeckControl::kRewind:
    case TapeDeckControl::kWind:
        // The event is consumed even when it is not a press; only the winding is skipped.
        if (IsPress(data)) Wind(controlId == TapeDeckControl::kWind ? kWindSeconds : -kWindSeconds);
        return true;
    case TapeDeckControl::kHandOver:
        HandOver();
        return true;
    case TapeDeckControl::kRecord:
    case TapeDeckControl::kLoop:
    case TapeDeckControl::kLoopStart:
    case TapeDeckControl::kLoopEnd:
    case TapeDeckControl::kLoopStartsHere:
    case TapeDeckControl::kLoopEndsHere:
        // The bound control itself carries the change to the deck.
        Refresh();
        return false;
    default:
        return false;
    }
}

void TapeDeckFace::BrowseAndLoad() {
    MEDIA::TapeDeckBase* deck = Deck();
    if (deck == nullptr) return;
    UIA::FileDialog dialog;
    dialog.AddFileType(GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::Audio));
    // Every format the decks read, also those the audio group does not list.
    dialog.AddFileType(GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::AllFiles));
    dialog.SetInitialFolder(StartFolder());
    if (!ChooseFile(view, dialog, UIA::FileDialog::Open, kDialogTitle)) return;
    const GP::FilePath chosen = dialog.GetPath();
    // The setting receives the file's full path, and only after a successful load, so a file the
    // deck rejects does not replace the last good one.
    if (chosen.GetKind() == GP::PathKind::File && deck->LoadFile(chosen, true))
        (void)GP::WriteRegistryString(RackTapeDeckHost::kLoadFolderSetting, chosen.GetFullPath());
    Refresh();
}

void TapeDeckFace::SaveAs() {
    MEDIA::TapeDeckBase* deck = Deck();
    if (deck == nullptr) return;
    // The deck stops before its path is read, so path and file are those of the stopped deck. It
    // stays stopped when there is nothing to save or the dialog is cancelled.
    deck->setStop(true);
    const GP::FilePath file = deck->GetFilePath();
    if (file.IsEmpty() || !GP::FileExists(file)) return;
    UIA::FileDialog dialog;
    const GP::FileType* wav = GP::GetStandardFileType(GP::StandardFileType::Wav);
    dialog.AddFileType(wav != nullptr ? wav->GetGroup() : nullptr);
    dialog.SetPreferredType(wav);
    GP::FilePath start = StartFolder();
    // A remembered file is offered under its own name as wav, such as song.wav for song.mp3; a
    // plain folder is left as it is.
    if (start.GetKind() == GP::PathKind::File) start.SetExtension(u"wav", true);
    dialog.SetInitialFolder(start);
    if (!ChooseFile(view, dialog, UIA::FileDialog::Save, kDialogTitle)) return;
    if (dialog.GetPath().GetKind() == GP::PathKind::File) (void)deck->SaveAs(dialog.GetPath());
    Refresh();
}

void TapeDeckFace::Wind(double seconds) {
    MEDIA::TapeDeckBase* deck = Deck();
    const DB::Rack* rack = view.GetRack();
    const DB::Database* db = rack != nullptr ? rack->GetDatabase() : nullptr;
    // Seeking needs an open player and is refused during a recording; the database supplies the
    // sample rate.
    if (deck == nullptr || db == nullptr || !deck->IsPlayerOpen() || deck->getRec()) return;
    const double length = static_cast<double>(deck->GetLength());
    if (length <= 0.0) return;
    // Turns seconds into a fraction of the tape. At 44100 samples per second, 5 seconds are 220500
    // samples, or 0.1 of a tape of 2205000. From 0.95 that would reach 1.05 and is clamped to 1.
    const double step = seconds * static_cast<double>(db->GetSampleRate()) / length;
    const auto fraction = static_cast<float>(std::clamp(deck->getPlayPosition() + step, 0.0, 1.0));
    // The deck seeks at once; the position knob shows where the tape stands.
    deck->setPlayPosition(fraction);
    view.SetControlPosition(TapeDeckControl::kPosition, fraction);
    Refresh();
}

void TapeDeckFace::HandOver() {
    MEDIA::TapeDeckBase* deck = Deck();
    const DB::Rack* rack = view.GetRack();
    const Component* first = rack != nullptr ? rack->GetComponentOfType(kTapeDeck1Type.typeId) : nullptr;
    MEDIA::TapeDeckBase* firstDeck = DeckOf(first);
    // Nothing happens when the rack has no first deck or when this face already shows it.
    if (deck == nullptr || firstDeck == nullptr || firstDeck == deck) return;
    deck->setStop(true);
    const GP::FilePath file = deck->GetFilePath();
    // The first deck's face shows the new tape at its next tick.
    if (!file.IsEmpty()) (void)firstDeck->LoadFile(file, true);
    Refresh();
}

bool TapeDeckSmallUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    Component* c = GetComponent();
    // Id 10 means the hide button on the strip only; the deck's face uses the same number for
    // tune.
    if (eventCode != ViewEvent::kValueChanged || controlId != TapeDeckControl::kHide || c == nullptr)
        return BareView::HandleControlEvent(controlId, eventCode, data);
    // Hidden before the listener is told, so that a face reset by the layout change finds the deck
    // invisible and pauses it.
    c->SetVisible(false);
    if (DB::Database* db = c->GetDatabase()) db->GetListener().OnLayoutChanged(*c);
    return true;
}

} // namespace MV::TAV::COMP
