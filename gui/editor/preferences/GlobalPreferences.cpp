/*
 * Connects the rows of the preferences page to stored settings, the database and the
 * foot-controller manager. OnControlEvent hands a choice to its handler and ends with
 * UpdateValues, which reads the state back from those sources, so the rows show what is in force
 * and not merely what was clicked. WindowHeights supplies the three offered heights for the menu's
 * texts, for finding the selected row and for applying a choice, which keeps the three in step.
 * Listeners and hints are set up once, by the first OnLoaded.
 */
#include "gui/editor/preferences/GlobalPreferences.h"

#include "browser/controller/PreviousVersionContent.h"
#include "browser/controller/TV4BrowserController.h"
#include "gui/editor/dialogs/InfoDialog.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/panels/PanelSupport.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "components/modulators/footcontrollers/MVRemotePanel.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "components/modulators/stages/AudioIn.h"
#include "gp/locale/TranslationTable.h"
#include "gp/settings/Registry.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Menus/ButtonMenuControl.h"
#include "presets/browser/FactoryContent.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "rack/model/Rack.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace MV::TAV::GUI {
namespace {

// Choices are stored under these names. Renaming one cuts the page off from values already stored,
// and its row falls back to the default.
constexpr const char* kWindowHeightSetting = "WindowHeight";
constexpr const char* kMidiChannelSetting = "MidiChannel";
constexpr const char* kTimeStretchSetting = "TimeStretchQuality";
constexpr const char* kLearnedInfoSetting = "ImplicitLearnedInfo";
constexpr const char* kTooltipSetting = "ShowTooltips";
constexpr const char* kVirtualStyleSetting = "VirtualSKStyle";

// Only these rows get the page as a listener, so a new row needs its id here as well as a case in
// OnControlEvent.
constexpr std::int32_t kListened[] = {
    GlobalPreferences::kWindowHeight,
    GlobalPreferences::kMidiChannel,
    GlobalPreferences::kTimeStretchQuality,
    GlobalPreferences::kLearnPopup,
    GlobalPreferences::kStompel1,
    GlobalPreferences::kVirtualStyle,
    GlobalPreferences::kPedalParameterMode,
    GlobalPreferences::kExtPedal1Mode,
    GlobalPreferences::kExtPedal2Mode,
    GlobalPreferences::kPedalCalibration,
    GlobalPreferences::kExtPedalCalibration,
    GlobalPreferences::kShowHints,
    GlobalPreferences::kScanForNewPresets,
    GlobalPreferences::kRestoreFactoryContent,
    GlobalPreferences::kImportPreviousVersion,
};

// The rows' labels and their hints, in the order of the form.
struct RowHint {
    std::int32_t label;
    const char16_t* hint;
};
constexpr RowHint kHints[] = {
    {4, u"Adjust the height of the program window relative to your screen resolution."},
    {37, u"Select the receiving midi channel."},
    {10, u"Turn on/off the pop-up window indicating that a new controller assignment has been learned."},
    {11, u"When turned on, resting the mouse over program elements will evoke a helpful bubble like this one."},
    {30, u"Scan for new rack and component presets and import them"},
    {13, u"Replace the current database with the factory DB - all user data will be lost"},
    {22, u"Search for Tolvar 3 sound banks / component presets and import them"},
    {24, u"Choose between Stompel 2 and 3 to change the style of the Virtual Stompel accordingly."},
    {12, u"If you want to use the Stompel 1, please select which channel should be used for the control signal."},
    {25, u"When loading a preset, the initial value of the Virtual SK Pedal can be as it was saved in the preset or "
         u"overridden by the actual position of your pedal. This allows to choose between a sound-based approach and "
         u"a performance-based approach."},
    {29, u"Click to (re-)calibrate your SK Pedal."},
    {28, u"Click to (re-)calibrate the pedals externally connected to the Stompel."},
    {20, u"Choose whether a pedal (tip or ring active) or a switch (closing or opening) is connected. If you don't "
         u"know its type, try out which of the options works fine."},
    {27, u"Choose whether a pedal (tip or ring active) or a switch (closing or opening) is connected. If you don't "
         u"know its type, try out which of the options works fine. This only works when using Stompel 3."},
};

// The value starts out as the fallback and the call's result is dropped, so a read that fails
// without touching the value still yields the fallback.
std::int32_t ReadInt(const char* name, std::int32_t fallback) {
    std::int32_t value = fallback;
    (void)GP::ReadRegistryInt32(name, fallback, value);
    return value;
}

// Widens one char to one UTF-16 unit, which is right for ASCII only; a multi-byte UTF-8 character
// would come out as several wrong units.
std::u16string Ascii(const std::string& text) {
    return {text.begin(), text.end()};
}

} // namespace

// Medium works out as the mean of small and large: if small were 600 and large 1000, it would be
// 800. Adding 0.5 before the cast rounds to the nearest pixel. The bound of 1 keeps a zero height
// from dividing by zero. On a low work area medium and large can fall below small; AppliedHeight
// deals with that.
std::array<std::int32_t, 3> GlobalPreferences::WindowHeights(std::int32_t workAreaHeight) {
    const float x = static_cast<float>(std::max(workAreaHeight, 1));
    const float smallShare = static_cast<float>(kSmallHeight) / x;
    const auto medium = static_cast<std::int32_t>((smallShare + kLargeShare) * 0.5f * x + 0.5f);
    const auto large = static_cast<std::int32_t>(x * kLargeShare + 0.5f);
    return {kSmallHeight, medium, large};
}

// An index outside 0 to 2 keeps the current height. Either way the result is at least
// kSmallHeight, even where the work area makes the larger choices come out lower.
std::int32_t GlobalPreferences::AppliedHeight(std::int32_t choice, std::int32_t workAreaHeight, std::int32_t current) {
    const auto heights = WindowHeights(workAreaHeight);
    const std::int32_t h = choice >= 0 && choice < 3 ? heights[static_cast<std::size_t>(choice)] : current;
    return std::max(h, kSmallHeight);
}

// With no manager, or one that reports no positive height, the default window height takes the
// work area's place, so the offered heights can still be computed.
std::int32_t GlobalPreferences::WorkAreaHeight() const {
    const TolvarFormManagerTV* manager = FindEditorFormManager(*this);
    const std::int32_t h = manager != nullptr ? manager->GetMaxHeight() : 0;
    return h > 0 ? h : TolvarFormManagerTV::kDefaultWindowHeight;
}

void GlobalPreferences::OnLoaded() {
    if (!listening) {
        MGL::Form::OnLoaded();
        for (std::int32_t id : kListened)
            if (MGL::Control* c = GetControl(id)) c->AddListener(this);
        // The order of the entries matters: ChooseStompel1 casts the index straight to
        // DB::InputSource, and UpdateValues turns the source back into an index the same way.
        if (auto* menu = ControlAs<MGL::ButtonMenuControl>(*this, kStompel1))
            menu->SetItemsFromText(u"Left Channel,Right Channel,Off");
        for (const RowHint& row : kHints)
            SetControlHint(*this, row.label, row.hint);
        // The entries have to exist before UpdateValues selects one, because SetMenu ignores an
        // empty menu.
        BuildWindowHeightMenu();
        listening = true;
    }
    UpdateValues();
}

void GlobalPreferences::InvalidateAll() {
    // The selection is brought up to date first; the rebuild then keeps that position and renews
    // the pixel counts in the texts.
    UpdateValues();
    BuildWindowHeightMenu();
    MGL::Form::InvalidateAll();
}

void GlobalPreferences::OnDatabaseSet() {
    // UpdateValues returns at once on a form that is not loaded, so the pedal rows get their own
    // call here.
    UpdateFonts();
    UpdateValues();
}

// Brings an index outside the menu to its nearest entry: with three entries, 5 selects 2 and -1
// selects 0. A missing control or an empty menu is skipped, so callers need not check for either.
void GlobalPreferences::SetMenu(std::int32_t id, std::int32_t index) {
    auto* menu = ControlAs<MGL::ButtonMenuControl>(*this, id);
    if (menu == nullptr) return;
    const std::int32_t count = menu->GetMenu().GetEntryCount();
    if (count > 0) menu->SetSelectedItem(std::clamp(index, 0, count - 1));
}

void GlobalPreferences::UpdateValues() {
    if (!IsLoaded()) return;
    // The third generation may come up or go after the page got its database: its rows follow every refresh.
    UpdateFonts();
    // The editor's height is stored in pixels: the row shows the offered height nearest to it.
    const auto heights = WindowHeights(WorkAreaHeight());
    // With nothing stored, the medium height counts as the stored one.
    const std::int32_t stored = ReadInt(kWindowHeightSetting, heights[1]);
    std::size_t nearest = 0;
    // The strict comparison leaves a tie with the earlier entry. With heights 600, 800 and 1000, a
    // stored 850 selects 800, while 700 lies midway and stays at 600.
    for (std::size_t i = 1; i < heights.size(); ++i)
        if (std::abs(heights[i] - stored) < std::abs(heights[nearest] - stored)) nearest = i;
    SetMenu(kWindowHeight, static_cast<std::int32_t>(nearest));
    // The index is the stored channel itself, from 0 up to kOmni, and a missing setting reads as
    // kOmni.
    SetMenu(kMidiChannel, std::clamp(ReadInt(kMidiChannelSetting, kOmni), 0, kOmni));
    SetMenu(kTimeStretchQuality, std::clamp(ReadInt(kTimeStretchSetting, 1), 0, 1));
    // Entry 0 means on, both here and in the tooltip row, so a set off bit selects entry 1. Other
    // bits in this setting have no effect on the row.
    SetMenu(kLearnPopup, (ReadInt(kLearnedInfoSetting, 0) & kLearnNoticeOff) != 0 ? 1 : 0);
    bool tooltips = true;
    (void)GP::ReadRegistryBool(kTooltipSetting, true, tooltips);
    SetMenu(kShowHints, tooltips ? 0 : 1);
    DB::Database* db = GetDatabase();
    // The rows above come from the registry and are refreshed even without a database; those below
    // then keep what they show.
    if (db == nullptr) return;
    SetMenu(kStompel1, static_cast<std::int32_t>(db->GetInputSource()));
    SetMenu(kVirtualStyle, UIDatabaseBase::GetVirtualStompelStyle() == 1 ? 1 : 0);
    if (COMP::StompelManagerAU* manager = COMP::FindStompelManager(db)) {
        SetMenu(kPedalParameterMode, manager->GetPedalParameterMode());
        SetMenu(kExtPedal1Mode, static_cast<std::int32_t>(manager->GetStompel3().GetExtPedal1Mode()));
        SetMenu(kExtPedal2Mode, static_cast<std::int32_t>(manager->GetStompel3().GetExtPedal2Mode()));
    }
}

void GlobalPreferences::BuildWindowHeightMenu() {
    auto* menu = ControlAs<MGL::ButtonMenuControl>(*this, kWindowHeight);
    if (!IsLoaded() || menu == nullptr) return;
    // Taken before the entries are removed, so that the same position can be selected again in the
    // new list.
    const std::int32_t selected = static_cast<std::int32_t>(menu->GetValue());
    const auto heights = WindowHeights(WorkAreaHeight());
    // Each name opens a bracket that the loop closes after the number: a height of 800 at position
    // 1 reads "MEDIUM (800 px)". The position is also passed as the last argument, and these names
    // must stay in the order of WindowHeights.
    constexpr const char* kNames[] = {"SMALL (", "MEDIUM (", "LARGE ("};
    menu->GetMenu().RemoveAllItems();
    for (std::size_t i = 0; i < heights.size(); ++i)
        (void)menu->GetMenu().AppendItem(Ascii(std::string(kNames[i]) + std::to_string(heights[i]) + " px)"), nullptr,
                                         static_cast<std::int32_t>(i));
    SetMenu(kWindowHeight, selected);
}

// Sets whether the external pedal rows are enabled; it changes no font. With a database they are
// enabled only while the third-generation hardware is active, so a missing manager disables them.
// Without a database they are enabled.
void GlobalPreferences::UpdateFonts() {
    const DB::Database* db = GetDatabase();
    const COMP::StompelManagerAU* manager = COMP::FindStompelManager(db);
    const bool on = db == nullptr || (manager != nullptr && manager->GetStompel3().IsHardwareActive());
    for (std::int32_t id : {static_cast<std::int32_t>(kExtPedal1Label), static_cast<std::int32_t>(kExtPedal2Label),
                            static_cast<std::int32_t>(kExtPedal1Mode), static_cast<std::int32_t>(kExtPedal2Mode)})
        if (MGL::Control* c = GetControl(id)) c->SetEnabled(on);
}

void GlobalPreferences::ChooseWindowHeight(std::int32_t index) {
    TolvarFormManagerTV* manager = FindEditorFormManager(*this);
    const std::int32_t current =
        manager != nullptr ? manager->GetWindowHeight() : TolvarFormManagerTV::kDefaultWindowHeight;
    // Only the height is chosen here. The window keeps its width, or gets the default when none is
    // known.
    const std::int32_t width = manager != nullptr && manager->GetWindowWidth() > 0
                                   ? manager->GetWindowWidth()
                                   : TolvarFormManagerTV::kDefaultWindowWidth;
    // This height is stored before BoundWindowSize adjusts it for the window. UpdateValues can
    // therefore find the row that was chosen even when the window itself ends up with another
    // height.
    const std::int32_t height = AppliedHeight(index, WorkAreaHeight(), current);
    (void)GP::WriteRegistryInt32(kWindowHeightSetting, height);
    if (manager != nullptr) {
        const auto [w, h] = manager->BoundWindowSize(width, height);
        manager->SetWindowSize(w, h);
    }
}

// Carries one choice to each place that depends on it: the database, the stored setting, the audio
// input component, the remote panel and the rack view. An index outside 0 to 2, or a missing
// database, changes nothing at all; any other missing part is skipped and the rest still follow.
void GlobalPreferences::ChooseStompel1(std::int32_t index) {
    DB::Database* db = GetDatabase();
    if (db == nullptr || index < 0 || index > 2) return;
    const auto source = static_cast<DB::InputSource>(index);
    db->SetInputSource(source);
    (void)GP::WriteRegistryInt32(DB::kInputSourceSetting, index);
    DB::Rack* rack = db->GetRack();
    COMP::Component* in = rack != nullptr ? rack->GetComponentOfType(DB::Rack::kAudioInType) : nullptr;
    auto* input = in != nullptr ? dynamic_cast<COMP::AudioInComponentAU*>(in->GetAudio()) : nullptr;
    // One of the two parameters ends at 1 and the other at 0. SecondInput gives LC 0 and RC 1; any
    // other source, Off included, gives LC 1 and RC 0.
    if (input != nullptr) {
        // The left channel carries the guitar unless the left input carries the control signal.
        if (COMP::ParameterBase* lc = input->FindParameterById(u"LC"))
            lc->SetNormalized(source == DB::InputSource::SecondInput ? 0.0f : 1.0f);
        if (COMP::ParameterBase* rc = input->FindParameterById(u"RC"))
            rc->SetNormalized(source == DB::InputSource::SecondInput ? 1.0f : 0.0f);
        input->GetData().UpdateBypassRouting();
    }
    if (COMP::Component* panel = rack != nullptr ? rack->GetRemotePanel() : nullptr)
        if (auto* remote = dynamic_cast<COMP::MVRemoteAudio*>(panel->GetAudio())) remote->SetToneInput(source);
    if (TolvarFormManagerTV* manager = FindEditorFormManager(*this))
        if (MGL::Form* rackView = manager->GetRack()) rackView->InvalidateAll();
}

// Tries the generations from newest to oldest and stops at the first one that has started, so a
// running third-generation device wins over a second-generation one. The audio path below is
// reached only when neither runs.
void GlobalPreferences::CalibratePedal() {
    DB::Database* db = GetDatabase();
    COMP::StompelManagerAU* manager = COMP::FindStompelManager(db);
    if (manager != nullptr && manager->GetStompel3().IsStarted()) {
        manager->GetStompel3().CalibratePedal();
        return;
    }
    if (manager != nullptr && manager->GetStompel2().IsStarted()) {
        manager->GetStompel2().CalibratePedal();
        return;
    }
    // The audio path needs an input that carries the control signal, so with the source off not
    // even the dialog appears.
    if (db == nullptr || db->GetInputSource() == DB::InputSource::Off || db->GetRack() == nullptr) return;
    // The first generation sends its pedal on an audio channel: the remote panel measures the travel meanwhile.
    COMP::Component* panel = db->GetRack()->GetRemotePanel();
    COMP::ParameterBase* calibrate =
        panel != nullptr && panel->GetAudio() != nullptr ? panel->GetAudio()->FindParameterById(u"Cl") : nullptr;
    // Stays at 1 for as long as box.Run lasts, since the user moves the pedal during that time. It
    // goes back to 0 whatever the dialog returns, so measuring does not go on afterwards.
    if (calibrate != nullptr) calibrate->SetNormalized(1.0f);
    PM::GUI::InfoDialog box(this, "");
    (void)box.Run({.name = "",
                   .flags = PM::GUI::InfoDialog::kOk,
                   .text =
                       u"   This feature calibrates your pedal: Please press the \nStompel 1 pedal all the way up and "
                       u"down, then click \"OK\".",
                   .title = u"Stompel 1"});
    if (calibrate != nullptr) calibrate->SetNormalized(0.0f);
}

// Follows the same order as CalibratePedal, third generation before second, but has no audio path:
// if neither device has started, the click does nothing.
void GlobalPreferences::CalibrateExternalPedals() {
    COMP::StompelManagerAU* manager = COMP::FindStompelManager(GetDatabase());
    if (manager == nullptr) return;
    if (manager->GetStompel3().IsStarted())
        manager->GetStompel3().CalibratePedals();
    else if (manager->GetStompel2().IsStarted())
        manager->GetStompel2().CalibratePedals();
}

void GlobalPreferences::ScanForNewPresets() {
    // The sounds folder and the component presets, on the browser's worker with its progress over the editor.
    if (TolvarFormManagerTV* forms = FindEditorFormManager(*this))
        if (TV4BrowserController* browser = forms->GetBrowserController()) browser->RescanDatabase();
}

void GlobalPreferences::AskToRestoreFactoryContent() {
    constexpr const char* kName = "RestoreFactoryContentDialog";
    PM::GUI::InfoDialog box(this, kName);
    // kNotShown is ruled out before the Yes bit is tested, so a dialog that never appeared cannot
    // count as consent to the restore.
    const std::int32_t answer =
        box.Run({.name = kName,
                 .flags = PM::GUI::InfoDialog::kYes | PM::GUI::InfoDialog::kNo,
                 .text = GP::GetApplicationTranslationTable().TranslateW(
                     "Do you really want to restore the factory content - Tolvar needs to be restarted!"),
                 .title = GP::GetApplicationTranslationTable().TranslateW("Restore factory content")});
    // The restore happens at the next start, before the library is read.
    if (answer != PM::GUI::InfoDialog::kNotShown && (answer & PM::GUI::InfoDialog::kYes) != 0)
        (void)GP::WriteRegistryBool(PM::MGR::kRestoreFactoryContentSetting, true);
}

void GlobalPreferences::ImportPreviousVersionContent() {
    TolvarFormManagerTV* forms = FindEditorFormManager(*this);
    TV4BrowserController* browser = forms != nullptr ? forms->GetBrowserController() : nullptr;
    // Checked before the folder, so without a browser controller the notice does not appear
    // either.
    if (browser == nullptr) return;
    // The browser asks before it imports; a user without the previous version's folder is told so, not left waiting.
    if (!FolderExists(GetPreviousVersionContentFolder())) {
        PM::GUI::InfoDialog box(this, "");
        (void)box.Run({.name = "",
                       .flags = PM::GUI::InfoDialog::kOk,
                       .text = GP::GetApplicationTranslationTable().TranslateW(
                           "No Tolvar 3 sound banks or component presets were found."),
                       .title = GP::GetApplicationTranslationTable().TranslateW("Import Tolvar 3 Content")});
        return;
    }
    (void)browser->ImportTV3Presets();
}

bool GlobalPreferences::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    // The menu is rebuilt as it opens, so its pixel counts fit the work area of that moment.
    // Returning false leaves the event unconsumed.
    if (code == MGL::ButtonMenuControl::kOpening && controlId == kWindowHeight) {
        BuildWindowHeightMenu();
        return false;
    }
    if (code != MGL::Notify::Action) return false;
    const auto* record = static_cast<const MGL::SwitchEventData*>(data);
    // An event without a record counts as index 0, the first entry. The rows that act as plain
    // buttons do not use the index.
    const std::int32_t index = record != nullptr ? static_cast<std::int32_t>(record->value) : 0;
    DB::Database* db = GetDatabase();
    COMP::StompelManagerAU* manager = COMP::FindStompelManager(db);
    TolvarFormManagerTV* forms = FindEditorFormManager(*this);
    switch (controlId) {
    case kWindowHeight:
        ChooseWindowHeight(index);
        break;
    case kMidiChannel: {
        // The setting and the sound database take the menu's index as it is, while the engine
        // counts channels from 1 and uses 0 for omni. Index 2 is thus stored as 2 and sent to the
        // engine as 3; kOmni is stored as kOmni and sent as 0.
        const std::int32_t channel = std::clamp(index, 0, kOmni);
        (void)GP::WriteRegistryInt32(kMidiChannelSetting, channel);
        if (db != nullptr) {
            db->GetSoundDatabase()->SetMidiChannel(channel);
            if (DB::EngineControl* engine = db->GetEngine()) engine->SetMidiChannel(channel == kOmni ? 0 : channel + 1);
        }
        break;
    }
    case kShowHints:
        // Only the row's own choice decides: ON shows tooltips, OFF hides them.
        (void)GP::WriteRegistryBool(kTooltipSetting, index == 0);
        if (forms != nullptr)
            if (MGL::Form* toolBar = forms->GetToolBar()) toolBar->InvalidateAll();
        break;
    case kLearnPopup: {
        // Read again before writing because the setting holds a set of bits: only kLearnNoticeOff
        // may change, and the others must go back as they were.
        std::int32_t bits = ReadInt(kLearnedInfoSetting, 0);
        bits = index != 0 ? bits | kLearnNoticeOff : bits & ~kLearnNoticeOff;
        (void)GP::WriteRegistryInt32(kLearnedInfoSetting, bits);
        break;
    }
    case kStompel1:
        ChooseStompel1(index);
        break;
    case kExtPedal1Mode:
        // An index outside 0 to 3 is dropped, not brought into range as the channel is; the
        // refresh at the end then shows the mode still in force.
        if (manager != nullptr && index >= 0 && index <= 3)
            manager->GetStompel3().SetExtPedal1Mode(static_cast<std::uint32_t>(index));
        break;
    case kExtPedal2Mode:
        if (manager != nullptr && index >= 0 && index <= 3)
            manager->GetStompel3().SetExtPedal2Mode(static_cast<std::uint32_t>(index));
        break;
    case kPedalParameterMode:
        if (manager != nullptr && index >= 0 && index <= 1) manager->SetPedalParameterMode(index);
        break;
    case kVirtualStyle:
        (void)GP::WriteRegistryUInt32(kVirtualStyleSetting, index == 1 ? 1u : 0u);
        if (forms != nullptr) forms->SetStompelPanelStyle(index == 1 ? 1 : 0);
        break;
    case kPedalCalibration:
        CalibratePedal();
        break;
    case kExtPedalCalibration:
        CalibrateExternalPedals();
        break;
    case kScanForNewPresets:
        ScanForNewPresets();
        break;
    case kRestoreFactoryContent:
        AskToRestoreFactoryContent();
        break;
    case kImportPreviousVersion:
        ImportPreviousVersionContent();
        break;
    default:
        break;
    }
    // Runs after each action, even one with an unknown id or a refused index. The external pedal
    // rows are enabled or disabled anew here too, through UpdateFonts.
    UpdateValues();
    return true;
}

} // namespace MV::TAV::GUI
