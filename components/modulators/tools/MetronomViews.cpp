/*
 * Keeps the metronome's faces in step with the running clock: on every tick each face ages its
 * beat flash, looks for newly sounded beats and brings its texts, lamp and marker up to date.
 * Input runs the other way, from control events and menu choices into the unit's parameters,
 * signature and sound files and into the sound database's global-metronome flag. Binding a face
 * takes the clock's present count of sounded beats before the first tick, so old beats do not
 * flash. The normal and big faces share one refresh, into which the big one hooks its file names;
 * the strip and the live face have their own.
 */
#include "components/modulators/tools/MetronomViews.h"

#include "components/framework/Component.h"
#include "components/modulators/tools/Metronom.h"
#include "gp/files/FileOperations.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/UserMessages.h"
#include "gp/text/Numbers.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"
#include "uia/dialogs/FileDialog.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {

// The sync-mode label by menu item.
constexpr std::u16string_view kSyncModeNames[] = {u"free", u"sound", u"extn."};

// Any link from component to rack to database may be missing; the answer is then null, which the
// callers read as "not global".
DB::SoundDatabase* SoundOf(const Component* c) {
    const DB::Rack* rack = c != nullptr ? c->GetRack() : nullptr;
    const DB::Database* db = rack != nullptr ? rack->GetDatabase() : nullptr;
    return db != nullptr ? db->GetSoundDatabase() : nullptr;
}

// Null for a component without audio or with another kind of unit, so callers test the result
// before they use it.
MetronomAU* UnitOf(const Component* c) {
    return c != nullptr ? dynamic_cast<MetronomAU*>(c->GetAudio()) : nullptr;
}

// The flash follows the beats the running clock sounded; a face that has just opened (`shown` false) only takes
// their count, so that it does not flash for a beat heard before it.
void FollowSoundedBeats(BeatFlash& flash, MetronomAU& unit, bool shown) {
    // Count and accent come out of one atomic word, so the accent belongs to the last beat counted
    // even while the audio thread sounds the next.
    const SoundedBeats sounded = unit.GetData().LastSoundedBeats();
    flash.Follow(sounded.count, sounded.accented, shown);
}

// The beat lamp shows the flash's frame: a switch shows a value past its picture's last frame on that last frame.
void ShowFlash(ComponentUI& view, const BeatFlash& flash) {
    if (auto* lamp = dynamic_cast<MGL::SwitchControl*>(view.GetControl(MetronomControl::kBeatLamp))) {
        const auto frame = static_cast<std::uint32_t>(flash.frame);
        if (lamp->GetValue() != frame) lamp->SetValue(frame);
    }
}

// The file's name without its folder; "no file" for none.
std::u16string FileLabel(const std::u16string& path) {
    if (path.empty()) return u"no file";
    const std::size_t slash = path.find_last_of(u'/');
    // "/sounds/wood.wav" gives "wood.wav"; a path without a slash is its own label.
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The names are joined in table order ("none,2/4,3/4,4/4,..."), so a menu item's number is also
// its row in kTimeSignatures: item 3 is "4/4". ChooseSignature and the faces' SetSelectedItem
// calls depend on this.
void FillSignatureMenu(ComponentUI& view) {
    if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(view.GetControl(MetronomControl::kSignatureMenu))) {
        std::u16string items;
        for (const TimeSignature& s : kTimeSignatures) {
            // The comma separates the items, so no name in the table may contain one.
            if (!items.empty()) items += u',';
            items += s.name;
        }
        menu->SetItemsFromText(items);
    }
}

bool ChooseSignature(ComponentUI& view, void* data) {
    MetronomAU* unit = UnitOf(view.GetComponent());
    const auto* choice = static_cast<const MGL::SwitchEventData*>(data);
    // The value is unsigned and is checked before the cast: with 29 rows in the table, 0 to 28
    // pass and anything larger changes nothing.
    if (unit == nullptr || choice == nullptr || choice->value >= static_cast<std::uint32_t>(kTimeSignatureCount))
        return false;
    unit->SelectTimeSignature(static_cast<int>(choice->value));
    return true;
}

// The rack view follows at the end of the event: the metronome's frame goes.
bool Hide(ComponentUI& view) {
    if (Component* c = view.GetComponent()) c->SetVisible(false);
    // True even without a component: the menu entry counts as handled either way.
    return true;
}

// The live face's bar along which the beat marker runs.
constexpr std::int32_t kLiveTrack = 12;

// Beat marker places, by beats per bar.
constexpr float kTwoBeats[] = {0.0f, 0.545f};
constexpr float kThreeBeats[] = {0.0f, 0.364f, 0.727f};
constexpr float kFourBeats[] = {0.0f, 0.238f, 0.545f, 0.818f};

} // namespace

// Beat 3 of 4 gives i = 2 and the table's 0.545; beat 4 of 6 gives i = 3 and 3 / 6 = 0.5. Beat
// numbers outside the bar are held at its first or last beat, which keeps the table index in
// range.
float BeatPosition(int beatNumber, int beatsPerBar) {
    // Has to come before the clamp: a bar of 0 beats would put the clamp's upper bound below its
    // lower one, which std::clamp does not allow.
    if (beatsPerBar <= 1) beatsPerBar = 4;
    const int i = std::clamp(beatNumber - 1, 0, beatsPerBar - 1);
    switch (beatsPerBar) {
    case 2:
        return kTwoBeats[i];
    case 3:
        return kThreeBeats[i];
    case 4:
        return kFourBeats[i];
    default:
        return static_cast<float>(i) / static_cast<float>(beatsPerBar);
    }
}

// The base builds its entries first, as the argument is evaluated before the call, and its result
// is handed on to AddHideEntry. The other faces do the same with their own bases.
bool MetronomMidUI::BuildContextMenu(ContextMenu& menu, GP::Point point) {
    return AddHideEntry(menu, TableView::BuildContextMenu(menu, point));
}

bool MetronomMidUI::HandleContextMenuChoice(std::int32_t entryId) {
    // Ids other than the hide entry's must go on to the base, whose entries stand in the same
    // menu.
    return entryId == kHideToolEntry ? Hide(*this) : TableView::HandleContextMenuChoice(entryId);
}

bool MetronomSmallUI::BuildContextMenu(ContextMenu& menu, GP::Point point) {
    return AddHideEntry(menu, ComponentUI::BuildContextMenu(menu, point));
}

bool MetronomSmallUI::HandleContextMenuChoice(std::int32_t entryId) {
    return entryId == kHideToolEntry ? Hide(*this) : ComponentUI::HandleContextMenuChoice(entryId);
}

bool MetronomeLiveUI::BuildContextMenu(ContextMenu& menu, GP::Point point) {
    return AddHideEntry(menu, TableView::BuildContextMenu(menu, point));
}

bool MetronomeLiveUI::HandleContextMenuChoice(std::int32_t entryId) {
    return entryId == kHideToolEntry ? Hide(*this) : TableView::HandleContextMenuChoice(entryId);
}

MetronomAU* MetronomMidUI::Unit() const {
    return UnitOf(GetComponent());
}

ParameterBase* MetronomMidUI::Parameter(std::u16string_view name) const {
    MetronomAU* unit = Unit();
    return unit != nullptr ? unit->FindParameterByName(name) : nullptr;
}

// The menu is filled before the refresh, which selects an item in it. The refresh is forced so
// that the mode and signature are written even if they equal those last shown.
void MetronomMidUI::BindControls() {
    TableView::BindControls();
    FillSignatureMenu(*this);
    if (MetronomAU* unit = Unit()) FollowSoundedBeats(flash, *unit, false);
    Refresh(true);
}

std::int32_t MetronomMidUI::CurrentSyncMode() const {
    const DB::SoundDatabase* sound = SoundOf(GetComponent());
    const bool global = sound != nullptr && sound->IsGlobalMetronomeOn();
    const ParameterBase* sync = Parameter(u"Sync");
    const bool synced = sync != nullptr && sync->GetNormalized() >= 0.5f;
    if (synced) return global ? -1 : static_cast<std::int32_t>(SyncMode::External);
    return static_cast<std::int32_t>(global ? SyncMode::Free : SyncMode::Sound);
}

// Keeping and restoring the sound's clock happen only when the global flag really changes, so
// choosing "free" again while already global keeps nothing anew. The clock is kept before the flag
// goes on and restored after it has gone off.
void MetronomMidUI::SetSyncMode(SyncMode mode) {
    MetronomAU* unit = Unit();
    if (DB::SoundDatabase* sound = SoundOf(GetComponent())) {
        // Going global keeps the sound's own clock; leaving it gives the sound's clock back.
        const bool wasGlobal = sound->IsGlobalMetronomeOn();
        const bool global = mode == SyncMode::Free;
        if (unit != nullptr && global && !wasGlobal) unit->KeepSoundClock();
        sound->SetGlobalMetronome(global);
        if (unit != nullptr && wasGlobal && !global) unit->RestoreSoundClock();
    }
    // Written last and for every mode, so the chosen mode has the final word on "Sync" after a
    // restored clock. "free" writes 0 too, which avoids the global-and-synced state that the menu
    // cannot show.
    if (ParameterBase* sync = Parameter(u"Sync")) sync->SetNormalized(mode == SyncMode::External ? 1.0f : 0.0f);
    Refresh(true);
}

// The sum is held within 20 to 400 BPM: up from 399.5 gives 400, and up from 400 stays there.
void MetronomMidUI::NudgeTempo(float bpm) {
    ParameterBase* tempo = Parameter(u"Tempo");
    if (tempo == nullptr) return;
    const float next =
        std::clamp(tempo->GetValueFloat() + bpm, MetronomAudioData::kMinimumBpm, MetronomAudioData::kMaximumBpm);
    tempo->SetValueFloat(next);
}

bool MetronomMidUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    if (eventCode != ViewEvent::kValueChanged) return TableView::HandleControlEvent(controlId, eventCode, data);
    switch (controlId) {
    case MetronomControl::kTempoUp:
    case MetronomControl::kTempoDown: {
        // The button itself repeats on the library's timer; the view owns the pace: once at the press, then
        // once a tick after the delay.
        const auto* change = static_cast<const MGL::SwitchEventData*>(data);
        // An event without data counts as a press. Events with another cause, such as the button's
        // own repeats, are swallowed here; otherwise they would add steps to those OnTimer makes.
        const bool press = change == nullptr || change->cause == static_cast<std::int32_t>(UIA::Event::MouseButton);
        if (!press) return true;
        // Arms the repeat in OnTimer; the first step is made here at once.
        heldButton = controlId;
        heldTicks = 0;
        NudgeTempo(controlId == MetronomControl::kTempoUp ? 1.0f : -1.0f);
        return true;
    }
    case MetronomControl::kSignatureMenu:
        (void)ChooseSignature(*this, data);
        // Forced, so that after a refused choice the menu goes back to the signature the clock
        // really counts in.
        Refresh(true);
        return true;
    case MetronomControl::kSyncModeMenu:
        if (const auto* choice = static_cast<const MGL::SwitchEventData*>(data); choice && choice->value <= 2)
            SetSyncMode(static_cast<SyncMode>(choice->value));
        return true;
    default:
        return TableView::HandleControlEvent(controlId, eventCode, data);
    }
}

void MetronomMidUI::Refresh(bool force) {
    MetronomAU* unit = Unit();
    if (unit == nullptr) return;
    // Tapping is for the metronome's own clock; the host's tempo rules while it follows the host.
    const ParameterBase* sync = Parameter(u"Sync");
    // Without a "Sync" parameter the tap is disabled as well.
    SetControlDisabled(MetronomControl::kTap, sync == nullptr || sync->GetNormalized() >= 0.5f);

    const std::int32_t mode = CurrentSyncMode();
    // shownMode starts at -2, which no mode equals, not even the -1 for global while synced.
    if (force || mode != shownMode) {
        shownMode = mode;
        // Mode -1 has no name and no menu item: it must not index kSyncModeNames, and the label
        // and selection stay as they were.
        if (mode >= 0) {
            SetControlText(MetronomControl::kSyncModeLabel, kSyncModeNames[mode]);
            if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(MetronomControl::kSyncModeMenu)))
                menu->SetSelectedItem(mode);
        }
    }
    const int signature = unit->CurrentSignatureIndex();
    if (force || signature != shownSignature) {
        shownSignature = signature;
        SetControlText(MetronomControl::kSignatureName, kTimeSignatures[signature].name);
        if (auto* menu = dynamic_cast<MGL::ButtonMenuControl*>(GetControl(MetronomControl::kSignatureMenu)))
            menu->SetSelectedItem(signature);
    }
    const int beat = unit->GetData().CurrentBeat();
    if (beat != shownBeat) {
        shownBeat = beat;
        SetControlText(MetronomControl::kBeatNumber, GP::IntToWString(beat));
    }
    ShowFlash(*this, flash);
    // Runs on every tick, so an override should return early when nothing has changed.
    RefreshExtra();
}

void MetronomMidUI::OnTimer(std::int32_t elapsed) {
    TableView::OnTimer(elapsed);
    // A tap is one click: the switch goes back to rest at the next tick.
    if (ParameterBase* tap = Parameter(u"Tap"); tap != nullptr && tap->GetNormalized() >= 0.5f) {
        tap->SetNormalized(0.0f);
        RefreshControls();
    }
    // 0 means that no button is held. A release, or a control that is gone, ends the hold before
    // another step is made; while held, the repeat starts on the 21st tick after the press and
    // then steps 1 BPM a tick.
    if (heldButton != 0) {
        const auto* button = dynamic_cast<MGL::SwitchControl*>(GetControl(heldButton));
        if (button == nullptr || !button->IsPressed())
            heldButton = 0;
        else if (++heldTicks > kRepeatDelayTicks)
            NudgeTempo(heldButton == MetronomControl::kTempoUp ? 1.0f : -1.0f);
    }
    // Ticking comes before looking for new beats, so a fresh flash is shown at full before it
    // ages. An accented beat runs through frames 6, 6, 6, 5, 4, 0 on successive ticks, any other
    // beat through 3, 3, 3, 2, 1, 0.
    flash.Tick();
    if (MetronomAU* unit = Unit()) FollowSoundedBeats(flash, *unit, true);
    Refresh(false);
}

bool MetronomBigUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    if (eventCode == ViewEvent::kValueChanged &&
        (controlId == MetronomControl::kLoadClick || controlId == MetronomControl::kLoadClack)) {
        (void)LoadSound(controlId == MetronomControl::kLoadClick);
        // The event is handled even if the user cancels or the load fails.
        return true;
    }
    return MetronomMidUI::HandleControlEvent(controlId, eventCode, data);
}

bool MetronomBigUI::LoadSound(bool accented) {
    MetronomAU* unit = Unit();
    GUI::UIDatabaseBase* ui = GetUserInterface();
    if (unit == nullptr || ui == nullptr) return false;
    UIA::FileDialog dialog;
    dialog.SetTitle(GP::GetApplicationTranslationTable().TranslateW(accented ? "Load the Accented Beats' Sound"
                                                                             : "Load the Other Beats' Sound"));
    // The folder of the sound in use, else of the other one, else the metronome's content.
    const std::u16string click = unit->GetClickFile();
    const std::u16string clack = unit->GetClackFile();
    GP::FilePath start;
    if (!click.empty())
        start = GP::FilePath::ConstructFromString(click);
    else if (!clack.empty())
        start = GP::FilePath::ConstructFromString(clack);
    else
        (void)GP::GetMetronomeContentFolder(start);
    dialog.SetInitialFolder(start);
    const GP::FileTypeGroup* audio = GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::Audio);
    dialog.AddFileType(audio);
    dialog.AddFileType(GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::AllFiles));
    dialog.SetPreferredGroup(audio);
    // Leaves before the unit is touched, so a cancelled dialog or an empty path keeps the sound in
    // use.
    if (!ui->RunFileDialog(dialog, UIA::FileDialog::Open) || dialog.GetPath().GetFullPath().empty()) return false;
    const std::u16string& path = dialog.GetPath().GetFullPath();
    const bool loaded = accented ? unit->SetClickFile(path) : unit->SetClackFile(path);
    // A file that is there but does not decode, the unit reports itself.
    if (!loaded && !GP::FileExists(dialog.GetPath()))
        (void)GP::QueueUserMessage(GP::GetApplicationTranslationTable().TranslateW(MetronomAU::kLoadFailedMessage));
    RefreshExtra();
    return loaded;
}

void MetronomBigUI::RefreshExtra() {
    MetronomAU* unit = Unit();
    if (unit == nullptr) return;
    // TakeFilesChanged stands first so that it is called on every pass, including the first, which
    // filesShown alone would let through.
    if (!unit->TakeFilesChanged() && filesShown) return;
    filesShown = true;
    SetControlText(MetronomControl::kClickFile, FileLabel(unit->GetClickFile()));
    SetControlText(MetronomControl::kClackFile, FileLabel(unit->GetClackFile()));
}

void MetronomSmallUI::BindControls() {
    if (MetronomAU* unit = UnitOf(GetComponent())) {
        FollowSoundedBeats(flash, *unit, false);
        // Noted as shown, so the first tick writes the number again only if the beat has moved.
        shownBeat = unit->GetData().CurrentBeat();
        SetControlText(MetronomControl::kBeatNumber, GP::IntToWString(shownBeat));
        SetControlText(MetronomControl::kSignatureName, kTimeSignatures[unit->CurrentSignatureIndex()].name);
    }
}

void MetronomSmallUI::OnTimer(std::int32_t elapsed) {
    ComponentUI::OnTimer(elapsed);
    MetronomAU* unit = UnitOf(GetComponent());
    if (unit == nullptr) return;
    const int beat = unit->GetData().CurrentBeat();
    if (beat != shownBeat) {
        shownBeat = beat;
        SetControlText(MetronomControl::kBeatNumber, GP::IntToWString(beat));
        SetControlText(MetronomControl::kSignatureName, kTimeSignatures[unit->CurrentSignatureIndex()].name);
    }
    flash.Tick();
    FollowSoundedBeats(flash, *unit, true);
    ShowFlash(*this, flash);
}

void MetronomeLiveUI::BindControls() {
    TableView::BindControls();
    FillSignatureMenu(*this);
    if (const MGL::Control* track = GetControl(kLiveTrack))
        if (const MGL::Control* marker = GetControl(MetronomControl::kBeatPosition)) {
            trackLeft = track->GetBounds().left;
            // With a bar 200 wide and a marker 20 wide the run is 180, so at position 1 the marker
            // ends flush with the bar. A marker wider than the bar gets a run of 0 and stays at
            // the left edge.
            trackRun = std::max(0, track->GetBounds().Width() - marker->GetBounds().Width());
        }
    // No beat is -1, so the refresh below writes the number and places the marker; the track must
    // have been measured by then.
    shownBeat = -1;
    if (MetronomAU* unit = UnitOf(GetComponent())) FollowSoundedBeats(flash, *unit, false);
    Refresh();
}

void MetronomeLiveUI::PlaceBeatMarker(float position) {
    MGL::Control* marker = GetControl(MetronomControl::kBeatPosition);
    if (marker == nullptr) return;
    const GP::Rect now = marker->GetBounds();
    // Adding 0.5 before the cut to an integer rounds to the nearest pixel: from trackLeft 10 with
    // a run of 180, position 0.545 gives 98.1, so 98, and a left edge of 108.
    const std::int32_t left = trackLeft + static_cast<std::int32_t>(position * static_cast<float>(trackRun) + 0.5f);
    if (left == now.left) return;
    // Invalidated before and after the move, so that both the place it leaves and the place it
    // takes are repainted.
    marker->Invalidate();
    marker->SetBounds({left, now.top, left + now.Width(), now.bottom});
    marker->Invalidate();
}

bool MetronomeLiveUI::HandleControlEvent(int controlId, int eventCode, void* data) {
    if (controlId == MetronomControl::kSignatureMenu && eventCode == ViewEvent::kValueChanged) {
        (void)ChooseSignature(*this, data);
        Refresh();
        return true;
    }
    return TableView::HandleControlEvent(controlId, eventCode, data);
}

void MetronomeLiveUI::OnTimer(std::int32_t elapsed) {
    TableView::OnTimer(elapsed);
    flash.Tick();
    if (MetronomAU* unit = UnitOf(GetComponent())) FollowSoundedBeats(flash, *unit, true);
    Refresh();
}

void MetronomeLiveUI::Refresh() {
    MetronomAU* unit = UnitOf(GetComponent());
    if (unit == nullptr) return;
    ParameterBase* sync = unit->FindParameterByName(u"Sync");
    ParameterBase* tap = unit->FindParameterByName(u"Tap");
    const DB::SoundDatabase* sound = SoundOf(GetComponent());
    const bool global = sound != nullptr && sound->IsGlobalMetronomeOn();
    // This refresh also changes state: it must clear "Sync" before `synced` is read, so that the
    // mode text and the tap button follow the corrected value in the same pass.
    if (global && sync != nullptr && sync->GetNormalized() >= 0.5f) sync->SetNormalized(0.0f);
    const bool synced = sync != nullptr && sync->GetNormalized() >= 0.5f;
    SetControlText(MetronomControl::kLiveMode, global ? u"Free" : synced ? u"Sync" : u"Sound");
    SetControlDisabled(MetronomControl::kTap, synced);
    if (tap != nullptr && tap->GetNormalized() >= 0.5f) {
        // The tap is let go at the next refresh, here as part of Refresh rather than in OnTimer as
        // on the normal face.
        tap->SetNormalized(0.0f);
        RefreshControls();
    }
    const TimeSignature& signature = kTimeSignatures[unit->CurrentSignatureIndex()];
    SetControlText(MetronomControl::kSignatureName, signature.name);
    const int beat = unit->GetData().CurrentBeat();
    if (beat != shownBeat) {
        shownBeat = beat;
        SetControlText(MetronomControl::kBeatNumber, GP::IntToWString(beat));
        // The numerator picks the spacing: beat 3 in "3/4" stands at 0.727, beat 4 in "6/8" at 3 /
        // 6 = 0.5.
        PlaceBeatMarker(BeatPosition(beat, signature.numerator));
    }
    ShowFlash(*this, flash);
}

} // namespace MV::TAV::COMP
