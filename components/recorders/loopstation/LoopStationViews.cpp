/*
 * Keeps a looper's face in step with its station and runs the file commands behind its buttons.
 * Each tick lets the momentary buttons go, sets the beat lamp and then redraws from the figures
 * and state the station holds as atomics, so drawing takes no lock. A change of Stop/New feeds a
 * local double-press count that only chooses that button's picture, while a file button opens a
 * dialog and hands the chosen path to the loop machine. The dialogs share one remembered path in
 * the settings. Without a loop station behind the view, redrawing and the file commands do
 * nothing.
 */
#include "components/recorders/loopstation/LoopStationViews.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "components/recorders/RecorderViews.h"
#include "components/recorders/loopstation/LoopStation.h"
#include "gp/files/FileOperations.h"
#include "gp/files/FileStorage.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/settings/Registry.h"
#include "gp/text/Numbers.h"
#include "gui/controls/faders/TavZone.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "rack/model/Rack.h"
#include "uia/events/Events.h"

#include <algorithm>
#include <cstdio>

namespace MV::TAV::COMP {

namespace {

constexpr const char* kFileTitle = "Choose File";
constexpr const char* kFolderTitle = "Choose Directory";
constexpr const char* kLastFolderSetting = "LastLoopStationPath";
constexpr const char* kLoadFailed =
    "Sorry, the file couldn't be loaded.\nEither we don't support the format or the file is corrupted";
constexpr const char* kSaveFailed = "Sorry, the file couldn't be saved.";
constexpr std::u16string_view kLoopFileName = u"Loop Machine File";
constexpr std::u16string_view kLoopFileNames = u"Loop Machine Files";
constexpr std::u16string_view kLoopFileExtension = u"ls";

// The loop files' type, registered on first use (the registry forgets it when the library stops).
const GP::FileType* LoopFileType() {
    // A type found by extension counts only when its singular name matches too, so another type
    // with the same extension is not taken for this one.
    if (const GP::FileType* t = GP::FindFileTypeByExtension(kLoopFileExtension);
        t != nullptr && t->GetSingularName() == kLoopFileName)
        return t;
    const GP::FileTypeBatch batch = GP::BeginFileTypeBatch();
    const GP::FileType* type = GP::RegisterFileType(kLoopFileName, kLoopFileNames, kLoopFileExtension);
    (void)GP::EndFileTypeBatch(batch);
    return type;
}

// Compares without regard to case: OR-ing 0x20 turns an ASCII capital into its small letter, so
// 'L' (0x4C) becomes 'l' (0x6C) and "LS" matches. The size test comes first because std::equal
// reads as many characters from the second range as the first one has.
[[nodiscard]] bool IsLoopFile(const GP::FilePath& path) {
    const std::u16string extension = path.GetExtension(false);
    return extension.size() == kLoopFileExtension.size() &&
           std::equal(extension.begin(), extension.end(), kLoopFileExtension.begin(),
                      [](char16_t a, char16_t b) { return (a | 0x20) == b; });
}

// Where the dialogs start: the last file or folder chosen, when it is still a path.
GP::FilePath LastFolder() {
    std::u16string text;
    GP::FilePath path;
    if (GP::ReadRegistryString(kLastFolderSetting, u"", text) && !text.empty() && path.SetValidated(text) &&
        (path.GetKind() == GP::PathKind::File || path.GetKind() == GP::PathKind::Directory))
        return path;
    return {};
}

// An empty path is not stored, so the last useful choice survives. A chosen file is stored with
// its name, which is why LastFolder accepts files as well as directories.
void RememberFolder(const GP::FilePath& chosen) {
    if (!chosen.IsEmpty()) (void)GP::WriteRegistryString(kLastFolderSetting, chosen.GetFullPath());
}

ParameterBase* ParameterOf(const Component* c, std::u16string_view name) {
    ComponentAudioBase* unit = c != nullptr ? c->GetAudio() : nullptr;
    return unit != nullptr ? unit->FindParameterByName(name) : nullptr;
}

// Gives 0 while the view has no rack or the rack no database; FormatLoopTime answers that with its
// zero text instead of dividing by it.
float HostRate(const ComponentUI& view) {
    const DB::Rack* rack = view.GetRack();
    const DB::Database* db = rack != nullptr ? rack->GetDatabase() : nullptr;
    return db != nullptr ? db->GetSampleRate() : 0.0f;
}

// Runs on every tick, so the picture is set only when it differs. A face without this control, or
// with another kind of control under the id, is left alone.
void ShowPicture(ComponentUI& view, std::int32_t id, std::int32_t picture) {
    if (auto* button = dynamic_cast<MGL::SwitchControl*>(view.GetControl(id));
        button && button->GetPicture() != picture)
        button->SetPicture(picture);
}

bool IsPress(const void* data) {
    const auto* change = static_cast<const MGL::SwitchEventData*>(data);
    return change != nullptr && change->value != 0;
}

} // namespace

std::u16string FormatLoopTime(int frames, float hostRate) {
    if (hostRate <= 0.0f || frames <= 0) return u"0.000 s";
    const auto ms = static_cast<long long>(static_cast<double>(frames) * 1000.0 / static_cast<double>(hostRate));
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld s", ms / 1000, ms % 1000);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The type id is checked before the static_cast, which itself would accept any component.
LoopStationAudioData* LoopStationFace::Station() const {
    const Component* c = view.GetComponent();
    if (c == nullptr || c->GetTypeId() != kLoopStationType.typeId) return nullptr;
    return static_cast<const LoopStation*>(c)->GetStationData();
}

MEDIA::LoopMachine* LoopStationFace::Machine() const {
    const LoopStationAudioData* station = Station();
    return station != nullptr ? station->GetMachine() : nullptr;
}

// Mirrors the station's clear for display only: a first press is on record, the loop is long
// enough not to count as empty, the station has stopped, and no more than 499 ms have passed.
// Since time is part of the test, the picture falls back to stop on a later tick without another
// event.
bool LoopStationFace::SecondPressClears(const LoopStationAudioData& station) const {
    return stopPressed && station.GetFigures().length >= LoopStationAudioData::kEmptyFrames &&
           station.GetState() == LoopStationAudioData::State::Stopped &&
           std::chrono::steady_clock::now() - lastStop <= kDoublePress;
}

void LoopStationFace::Refresh() {
    const LoopStationAudioData* station = Station();
    if (station == nullptr) return;
    // The figures the audio thread published: the views never touch the loop machine's takes.
    const LoopStationAudioData::Figures figures = station->GetFigures();
    const bool empty = figures.length < LoopStationAudioData::kEmptyFrames;
    // Length and position are separate relaxed atomics, so a read may pair a new length with an
    // old position; the clamp keeps the bar within the loop.
    const int position = std::clamp(figures.position, 0, std::max(figures.length, 0));
    if (auto* bar = dynamic_cast<GUI::TavZone*>(view.GetControl(LoopStationControl::kLoopDisplay))) {
        // A loop that isn't empty has at least 512 frames, so the division never meets zero.
        // Position 22050 in a loop of 88200 fills the bar to 0.25.
        bar->SetRange(0.0f, empty ? 0.0f : static_cast<float>(position) / static_cast<float>(figures.length));
        bar->SetRangeShown(!empty);
    }
    const float rate = HostRate(view);
    view.SetControlText(LoopStationControl::kLength, FormatLoopTime(empty ? 0 : figures.length, rate));
    view.SetControlText(LoopStationControl::kPosition, FormatLoopTime(empty ? 0 : position, rate));
    view.SetControlText(takesControl, GP::IntToWString(figures.takes));
    using State = LoopStationAudioData::State;
    std::int32_t picture = pictures.stopped;
    switch (station->GetState()) {
    case State::Stopped:
        picture = empty ? pictures.stoppedEmpty : pictures.stopped;
        break;
    case State::Playing:
        picture = pictures.playing;
        break;
    case State::Recording:
        picture = pictures.recording;
        break;
    case State::Overdubbing:
        picture = pictures.overdubbing;
        break;
    }
    ShowPicture(view, LoopStationControl::kRecordPlayDub, picture);
    ShowPicture(view, LoopStationControl::kStopNew, SecondPressClears(*station) ? pictures.clear : pictures.stop);
}

void LoopStationFace::ReleaseMomentary(std::u16string_view parameter) {
    // A press is one click: the button goes back to rest at the next tick (the station has every press).
    if (ParameterBase* p = ParameterOf(view.GetComponent(), parameter); p != nullptr && p->GetNormalized() >= 0.5f)
        p->SetNormalized(0.0f);
}

// Tick works through parameters, found by name, for the buttons and the lamp, and through the
// station's figures for the rest.
void LoopStationFace::Tick() {
    ReleaseMomentary(u"Rec/Play/Dub");
    ReleaseMomentary(u"Stop/New");
    ReleaseMomentary(u"Undo");
    ReleaseMomentary(u"Redo");
    // The beat reads 1 on the loop's first beat and 0.5 on the others: the lamp flashes on every beat.
    if (const ParameterBase* beat = ParameterOf(view.GetComponent(), u"Beat"))
        if (auto* lamp = dynamic_cast<MGL::SwitchControl*>(view.GetControl(LoopStationControl::kBeat))) {
            // The threshold of 0.25 lies below both beat values, so 0.5 and 1 light the lamp
            // alike.
            const std::uint32_t lit = beat->GetNormalized() >= 0.25f ? 1u : 0u;
            if (lamp->GetValue() != lit) lamp->SetValue(lit);
        }
    Refresh();
}

bool LoopStationFace::HandleValueChange(std::int32_t controlId, void* data) {
    // The live face reuses ids: its reverse and multiply switches are 18 and 19, the same numbers
    // as kExportMix and kLoad. Without this test, switching reverse there would open the export
    // dialog.
    if (!fileCommands && controlId != LoopStationControl::kStopNew) return false;
    switch (controlId) {
    case LoopStationControl::kStopNew:
        // A second press inside the window clears the loop; a third starts the count again.
        if (IsPress(data)) {
            const auto now = std::chrono::steady_clock::now();
            // A press at 0 ms sets the flag, one at 300 ms clears it, and a third at 500 ms sets
            // it again. If the second comes only at 600 ms, it counts as a new first press.
            stopPressed = !(stopPressed && now - lastStop <= kDoublePress);
            lastStop = now;
        }
        // Shows the new picture at once instead of at the next tick. The false returned next
        // leaves the change unclaimed, as it is the parameter's and not a command of this face.
        Refresh();
        return false;
    case LoopStationControl::kExportMix:
        ExportMix();
        return true;
    case LoopStationControl::kLoad:
        Load();
        return true;
    case LoopStationControl::kSave:
        Save();
        return true;
    case LoopStationControl::kExportLayers:
        ExportLayers();
        return true;
    default:
        return false;
    }
}

void LoopStationFace::ExportMix() {
    MEDIA::LoopMachine* machine = Machine();
    if (machine == nullptr) return;
    UIA::FileDialog dialog;
    const GP::FileType* wav = GP::GetStandardFileType(GP::StandardFileType::Wav);
    dialog.AddFileType(wav != nullptr ? wav->GetGroup() : nullptr);
    dialog.SetPreferredType(wav);
    dialog.SetInitialFolder(LastFolder());
    // Cancelling ends the command here, before the remembered path changes and without a message.
    if (!ChooseFile(view, dialog, UIA::FileDialog::Save, kFileTitle)) return;
    RememberFolder(dialog.GetPath());
    if (dialog.GetPath().GetKind() == GP::PathKind::File && !machine->ExportMix(dialog.GetPath()))
        TellUser(kSaveFailed);
}

void LoopStationFace::Load() {
    MEDIA::LoopMachine* machine = Machine();
    if (machine == nullptr) return;
    UIA::FileDialog dialog;
    const GP::FileType* loops = LoopFileType();
    dialog.AddFileType(loops != nullptr ? loops->GetGroup() : nullptr);
    dialog.AddFileType(GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::Audio));
    // Every format the import reads, also those the audio group does not list.
    dialog.AddFileType(GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::AllFiles));
    dialog.SetInitialFolder(LastFolder());
    if (!ChooseFile(view, dialog, UIA::FileDialog::Open, kFileTitle)) return;
    const GP::FilePath chosen = dialog.GetPath();
    RememberFolder(chosen);
    if (chosen.GetKind() != GP::PathKind::File) return;
    // Stays false when the file can't be opened, so that case ends in the same message as a
    // refused load or import.
    bool loaded = false;
    // The extension alone decides the route: loop files are read as a stream, anything else goes
    // to the audio import.
    if (IsLoopFile(chosen)) {
        GP::FileStorage storage;
        if (storage.Open(chosen, GP::StorageMode::Read)) {
            GP::Stream stream(&storage);
            loaded = machine->Load(stream);
        }
    } else {
        loaded = machine->ImportAudioFile(chosen);
    }
    // Both refuse a file they cannot take whole before they change anything.
    if (!loaded) TellUser(kLoadFailed);
    Refresh();
}

void LoopStationFace::Save() {
    MEDIA::LoopMachine* machine = Machine();
    if (machine == nullptr) return;
    UIA::FileDialog dialog;
    const GP::FileType* loops = LoopFileType();
    dialog.AddFileType(loops != nullptr ? loops->GetGroup() : nullptr);
    dialog.SetPreferredType(loops);
    dialog.SetInitialFolder(LastFolder());
    if (!ChooseFile(view, dialog, UIA::FileDialog::Save, kFileTitle)) return;
    GP::FilePath target = dialog.GetPath();
    RememberFolder(target);
    if (target.GetKind() != GP::PathKind::File) return;
    // A name typed without a known extension gets the loop type, so that Load later recognises the
    // file by its extension.
    if (target.GetFileType() == nullptr) (void)target.SetFileType(loops);
    // The file is replaced only by a whole save: a failed one leaves the old file.
    GP::FileStorage storage;
    bool saved = storage.Open(target, GP::StorageMode::Write);
    if (saved) {
        GP::Stream stream(&storage);
        // Closing is part of the save: its result counts too, so an error that shows up only there
        // is still reported. After a failed write the storage is discarded, not closed.
        saved = machine->Save(stream);
        if (saved)
            saved = storage.Close();
        else
            storage.Discard();
    }
    if (!saved) TellUser(kSaveFailed);
}

void LoopStationFace::ExportLayers() {
    MEDIA::LoopMachine* machine = Machine();
    if (machine == nullptr) return;
    UIA::FileDialog dialog;
    dialog.SetInitialFolder(LastFolder());
    if (!ChooseFile(view, dialog, UIA::FileDialog::Folder, kFolderTitle)) return;
    RememberFolder(dialog.GetPath());
    // This dialog picks a folder, so the test is for an empty path and not for the File kind the
    // other commands require.
    if (!dialog.GetPath().IsEmpty() && !machine->ExportLayers(dialog.GetPath())) TellUser(kSaveFailed);
}

} // namespace MV::TAV::COMP
