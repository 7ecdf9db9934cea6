/*
 * Keeps the page current from the timer: browser signals only set atomic marks, and HandleEvent
 * connects a new browser, swaps the loop recorder's face and then calls Refresh. Refresh compares
 * the browser's tag path and current item with the last ones seen and rebuilds the list when the
 * selection or the results moved. The layout hangs on three shared fields: SetSize derives large
 * from the height and collapsed, and the Select methods set page and keep the comment visible if
 * large is set. Code that opens a page must clear collapsed and lay out first, because entering
 * the large layout selects the tuner by itself.
 */
#include "gui/editor/live/LiveModeForm.h"

#include "gui/editor/forms/PanelInterfaces.h"
#include "gui/editor/forms/TolvarFormManagerTV.h"
#include "gui/editor/live/UsableSubFormControl.h"
#include "gui/editor/panels/PanelSupport.h"

#include "browser/controller/TV4BrowserController.h"
#include "components/framework/Component.h"
#include "components/framework/ComponentUI.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Lists/ListControl2.h"
#include "rack/model/Rack.h"

#include <algorithm>

namespace MV::TAV::GUI {
namespace {

constexpr std::u16string_view kSeparator = u"  >  ";
constexpr std::u16string_view kNoName = u"<none>";
constexpr std::int32_t kListTop = 60;
constexpr std::int32_t kBottomMargin = 27;
constexpr std::int32_t kCommentTop = 65;
constexpr std::int32_t kCompactToolBottom = 147;
// In the large layout the tool views stand this far above the page buttons.
constexpr std::int32_t kToolRise = 97;
constexpr std::int32_t kCommentGap = 15;
constexpr std::int32_t kListRowHeight = 24;
constexpr std::int32_t kListColumnWidth = 330;

// Controls that share the tool area: they are hidden together and placed together in both layouts.
// The comment is left out because it has its own rectangle and visibility rule.
constexpr std::int32_t kToolHosts[] = {LiveModeForm::kMetronomeHost, LiveModeForm::kTunerHost, LiveModeForm::kLoopHost,
                                       LiveModeForm::kToolFrame};

// Writes the text only when it differs, so a refresh that finds nothing new leaves the label
// untouched. A missing label is skipped.
void SetLabel(const MGL::Form& form, std::int32_t id, std::u16string_view text) {
    if (auto* label = ControlAs<MGL::LabelControl>(form, id); label != nullptr && label->GetText() != text)
        label->SetText(text);
}

// Sets bounds only when they differ, which lets SetSize run again through Reapply without moving
// controls that already stand right.
void SetControlRect(const MGL::Form& form, std::int32_t id, const GP::Rect& rect) {
    if (MGL::Control* c = form.GetControl(id); c != nullptr && c->GetBounds() != rect) c->SetBounds(rect);
}

// A missing control gives an empty rectangle, so the layout arithmetic goes on with zeros;
// SetControlRect later skips the same control.
GP::Rect ControlRect(const MGL::Form& form, std::int32_t id) {
    const MGL::Control* c = form.GetControl(id);
    return c != nullptr ? c->GetBounds() : GP::Rect{};
}

} // namespace

// Value 7 at width 3 gives "007", while 1234 at width 3 stays "1234".
std::u16string PadNumber(int value, int width) {
    std::u16string digits;
    for (const char ch : std::to_string(value))
        digits.push_back(static_cast<char16_t>(ch));
    // The comparison is made in signed int, and the subtraction below runs only when the width is
    // the larger one, so the unsigned difference can't wrap.
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), u'0');
    return digits;
}

// A count of 0 or 999 gives 3, and 1000 gives 4, so numbers up to the count line up in the list.
int NumberWidthFor(std::size_t count) {
    return std::max<int>(3, static_cast<int>(std::to_string(count).size()));
}

std::u16string ShownPresetName(std::u16string name) {
    // The size check leaves a name that consists of the separator alone as it is.
    if (name.size() > 1)
        if (const std::size_t at = name.find(u'\x1f'); at != std::u16string::npos) name[at] = u' ';
    return name;
}

std::u16string SelectionCaption(const MV::DB::TagPath& path, bool empty) {
    if (empty) return u"-";
    std::u16string caption;
    // Levels count from 1 and stop at 3: a path of depth 5 shows its first three levels, joined by
    // two separators. A path of depth 0 with results gives an empty caption, not "-".
    for (unsigned level = 1; level <= path.GetDepth() && level <= 3; ++level) {
        if (level > 1) caption += kSeparator;
        caption += path.GetLevel(level);
    }
    return caption;
}

LiveModeForm::LiveModeForm() {
    lastTagPath.SetLevels(u"An", u"Invalid", u"Tag", u"Path");
}

// The hosts hand the faces back to their components as the controls go.
LiveModeForm::~LiveModeForm() = default;

// Looked up on every call and null as long as there is no form manager or the manager has no
// browser, so callers must check the result.
TV4BrowserController* LiveModeForm::GetBrowser() const {
    TolvarFormManagerTV* manager = FindEditorFormManager(*this);
    return manager != nullptr ? manager->GetBrowserController() : nullptr;
}

// Null when the database, its rack or a component of that type is missing; callers read all three
// cases as "no such tool".
COMP::Component* LiveModeForm::GetRackComponent(int type) const {
    DB::Database* db = GetDatabase();
    const DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    return rack != nullptr ? rack->GetComponentOfType(type) : nullptr;
}

// Without a database the answer is true, so SetShown then records the tuner as already on and a
// later hide won't switch it off. With a database, a rack without a tuner counts as not shown.
bool LiveModeForm::IsRackTunerShown() const {
    if (GetDatabase() == nullptr) return true;
    const COMP::Component* tuner = GetRackComponent(kTunerType);
    return tuner != nullptr && tuner->IsVisible();
}

void LiveModeForm::SetRackTunerShown(bool shown) {
    // The command further down is a toggle, not a setter: without the comparison with the current
    // state, asking for "shown" twice would switch the tuner off again.
    if (GetDatabase() == nullptr || GetRackComponent(kTunerType) == nullptr || IsRackTunerShown() == shown) return;
    TolvarFormManagerTV* manager = FindEditorFormManager(*this);
    // The toolbar's own toggle: it also switches the tuner's audio on and off.
    if (auto* commands = manager != nullptr ? dynamic_cast<RackToolbarCommands*>(manager->GetRack()) : nullptr)
        commands->ToggleTuner();
}

void LiveModeForm::ShowTool(std::int32_t id, bool shown) {
    if (MGL::Control* c = GetControl(id)) {
        c->SetVisible(shown);
        c->SetEnabled(shown);
    }
}

// Records the page and sets the three switches to match, so at most one is on; Page::None turns
// all of them off. The tool views are left to the caller.
void LiveModeForm::SetPageSwitches(Page selected) {
    page = selected;
    SetSwitchValue(*this, kMetronomeSwitch, selected == Page::Metronome ? 1 : 0);
    SetSwitchValue(*this, kTunerSwitch, selected == Page::Tuner ? 1 : 0);
    SetSwitchValue(*this, kLoopSwitch, selected == Page::LoopRecorder ? 1 : 0);
}

// Puts a component's live view into a host control, loading the view on first use. Every way to
// fail (no component, no view, form number 0, failed load) ends with an empty host, never with the
// previous face.
void LiveModeForm::HostLiveView(std::int32_t hostId, COMP::Component* component) {
    auto* host = ControlAs<UsableSubFormControl>(*this, hostId);
    if (host == nullptr) return;
    COMP::ComponentUI* view = component != nullptr ? component->GetLiveView() : nullptr;
    // The order of the tests matters: a null component gives a null view, so the component is
    // dereferenced only when it exists.
    if (view == nullptr || component->GetLiveFormNumber() == 0) {
        host->Clear();
        return;
    }
    // The view belongs to the component and may be loaded from an earlier hosting. The resource
    // manager has to be set before the load that uses it.
    if (!view->IsLoaded()) {
        view->SetResourceManager(GetResourceManager());
        if (!view->LoadFromResource(component->GetLiveFormNumber())) {
            host->Clear();
            return;
        }
    }
    if (DB::Database* db = GetDatabase(); db != nullptr && view->GetDatabase() != db) view->SetDatabase(db);
    host->Host(view);
}

void LiveModeForm::OnLoaded() {
    MGL::Form::OnLoaded();
    // OnLoaded can run again on the same form; the flag keeps the page from adding itself to the
    // controls a second time.
    if (!listening) {
        for (std::int32_t id :
             {kMetronomeSwitch, kTunerSwitch, kLoopSwitch, kName, kNameButton, kNext, kPrevious, kList})
            if (MGL::Control* c = GetControl(id)) c->AddListener(this);
        listening = true;
    }
    HostLiveView(kMetronomeHost, GetRackComponent(kMetronomeType));
    HostLiveView(kTunerHost, GetRackComponent(kTunerType));
    // The loop host starts empty. Its face arrives later: UpdateLoopRecorderPage queues the
    // component and SwapLoopView hosts it on a tick.
    if (auto* loop = ControlAs<UsableSubFormControl>(*this, kLoopHost)) loop->Clear();
    loopComponent = pendingLoopComponent = nullptr;
    for (std::int32_t id : kToolHosts)
        ShowTool(id, false);
    if (MGL::Control* loopSwitch = GetControl(kLoopSwitch))
        loopSwitch->SetEnabled(GetRackComponent(kLoopMachineType) != nullptr);

    if (auto* list = ControlAs<MGL::ListControl2>(*this, kList)) {
        list->SetColumnCount(1);
        list->SetColumnWidth(0, kListColumnWidth);
        list->SetHeaderHidden(true);
        list->SetDefaultRowHeight(kListRowHeight);
        list->SetScrollToSelection(true);
    }
    // A comment reads from its first line down, however tall the page makes it.
    if (auto* comment = ControlAs<MGL::TextEditControl>(*this, kComment))
        comment->SetVerticalAlignment(static_cast<std::int32_t>(MGL::DETAIL::VerticalAlign::Top));
    SetPageSwitches(page);
    Reapply();
}

void LiveModeForm::ConnectBrowser() {
    TV4BrowserController* browser = GetBrowser();
    if (browser == connectedBrowser) return;
    // The old connections are replaced before the new browser is recorded, so nothing of the
    // previous one is held even when the new pointer is null.
    presetConnection = {};
    resultsConnection = {};
    connectedBrowser = browser;
    if (browser != nullptr) {
        // Emitted on the thread that loaded or searched: only marks, read on the next tick.
        presetConnection = browser->PresetChanged.Connect([this](MV::DB::Item) { changed.store(true); });
        resultsConnection = browser->ResultsChanged.Connect([this] {
            // Set before the general mark. The tick takes changed first and resultsChanged after
            // it; in the other order a tick in between could use up changed and leave the new
            // results waiting for some later change.
            resultsChanged.store(true);
            changed.store(true);
        });
    }
    resultsChanged.store(true);
    changed.store(true);
}

// A new database brings another rack, so the metronome and tuner faces are hosted anew and the
// open page is selected again to apply its tuner state. The loop recorder's face is handled by the
// next tick, when SwapLoopView finds that the old component isn't in the rack.
void LiveModeForm::OnDatabaseSet() {
    ConnectBrowser();
    if (IsLoaded()) {
        HostLiveView(kMetronomeHost, GetRackComponent(kMetronomeType));
        HostLiveView(kTunerHost, GetRackComponent(kTunerType));
        if (page == Page::Metronome) SelectMetronomePage();
        if (page == Page::Tuner) SelectTunerPage();
    }
}

void LiveModeForm::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    if (!IsLoaded()) return;
    const std::int32_t height = size.height;
    for (std::int32_t id : {kBackground, kListBackground, kDivider}) {
        GP::Rect r = ControlRect(*this, id);
        if (r.Height() != height) SetControlRect(*this, id, {r.left, r.top, r.right, r.top + height});
    }
    // Kept before large is overwritten, since the page changes below must happen only on the step
    // from one layout to the other.
    const bool wasLarge = large;
    // Height alone isn't enough: a collapsed page of height 400 still uses the compact layout.
    large = height >= kLargeHeight && !collapsed;

    GP::Rect list = ControlRect(*this, kList);
    SetControlRect(*this, kList, {list.left, kListTop, list.right, height - kBottomMargin});

    const GP::Rect button = ControlRect(*this, kMetronomeSwitch);
    // The layout is built up from the bottom: height 300 with a button 30 high gives 300 - 27 - 30
    // = 243.
    const std::int32_t top = height - kBottomMargin - button.Height();
    // Previous and next stand on the line of the page buttons.
    for (std::int32_t id : {kMetronomeSwitch, kTunerSwitch, kLoopSwitch, kPrevious, kNext}) {
        const GP::Rect r = ControlRect(*this, id);
        SetControlRect(*this, id, {r.left, top, r.right, top + r.Height()});
    }

    const GP::Rect comment = ControlRect(*this, kComment);
    if (large) {
        // Each face keeps its own size; the strip rises by the tallest of them, at least by the form's own rise.
        std::int32_t tallest = ControlRect(*this, kToolFrame).Height();
        for (std::int32_t id : {kMetronomeHost, kTunerHost, kLoopHost})
            tallest = std::max(tallest, FaceSize(id).height);
        // With top at 243, a tallest face of 70 needs 85, so the rise of 97 wins and the strip
        // starts at 146. A face of 100 needs 115 and starts it at 128. The comment then ends 5
        // above the strip.
        const std::int32_t toolTop = top - std::max(kToolRise, tallest + kCommentGap);
        for (std::int32_t id : kToolHosts) {
            const MGL::Size face = FaceSize(id);
            // A host without a face reports size zero and takes the comment's full width and the
            // tallest height instead.
            const std::int32_t right = face.width > 0 ? comment.left + face.width : comment.right;
            const std::int32_t height = face.height > 0 ? face.height : tallest;
            SetControlRect(*this, id, {comment.left, toolTop, right, toolTop + height});
        }
        SetControlRect(*this, kComment, {comment.left, kCommentTop, comment.right, toolTop - 5});
        // Only on entering the large layout, so a later resize keeps the page the user chose.
        if (!wasLarge) SelectTunerPage();
    } else {
        SetControlRect(*this, kComment, {comment.left, kCommentTop, comment.right, top - kCommentGap});
        // In the compact layout the tools lie over the top of the comment, from 65 to 147, which
        // is why the Select methods hide the comment unless large is set.
        for (std::int32_t id : kToolHosts)
            SetControlRect(*this, id, {comment.left, kCommentTop, comment.right, kCompactToolBottom});
        if (wasLarge) CloseToolPages();
    }
}

// An empty size stands for "no face", and SetSize tests for zero to use its fallbacks.
MGL::Size LiveModeForm::FaceSize(std::int32_t hostId) const {
    const auto* host = ControlAs<UsableSubFormControl>(*this, hostId);
    const MGL::Form* face = host != nullptr ? host->GetHosted() : nullptr;
    return face != nullptr ? face->GetDefaultSize() : MGL::Size{};
}

void LiveModeForm::SelectMetronomePage() {
    SetPageSwitches(Page::Metronome);
    ShowTool(kMetronomeHost, true);
    ShowTool(kTunerHost, false);
    ShowTool(kLoopHost, false);
    ShowTool(kToolFrame, false);
    ShowTool(kComment, large);
    SetRackTunerShown(false);
}

void LiveModeForm::SelectTunerPage() {
    SetPageSwitches(Page::Tuner);
    ShowTool(kMetronomeHost, false);
    ShowTool(kTunerHost, true);
    ShowTool(kLoopHost, false);
    ShowTool(kToolFrame, false);
    ShowTool(kComment, large);
    SetRackTunerShown(true);
}

// The switches must be set first, because UpdateLoopRecorderPage returns at once unless page is
// already LoopRecorder. That call also decides whether the loop host becomes visible.
void LiveModeForm::SelectLoopRecorderPage() {
    SetPageSwitches(Page::LoopRecorder);
    ShowTool(kMetronomeHost, false);
    ShowTool(kTunerHost, false);
    ShowTool(kComment, large);
    SetRackTunerShown(false);
    UpdateLoopRecorderPage();
}

void LiveModeForm::CloseToolPages() {
    SetPageSwitches(Page::None);
    for (std::int32_t id : kToolHosts)
        ShowTool(id, false);
    ShowTool(kComment, true);
    SetRackTunerShown(false);
}

// collapsed is cleared before the layout runs, so the page can become large; the explicit
// selection after it covers the case where the layout doesn't change.
void LiveModeForm::OpenTunerPage() {
    collapsed = false;
    Reapply();
    SelectTunerPage();
}

// Matches the loop page to the rack. With a recorder present it shows the host and, if needed,
// queues the component; with none left it leaves the page. It never hosts a view itself, that is
// SwapLoopView's part.
void LiveModeForm::UpdateLoopRecorderPage() {
    if (page != Page::LoopRecorder) return;
    DB::Database* db = GetDatabase();
    DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    if (rack == nullptr) return;
    if (rack->CountComponentsOfType(kLoopMachineType) > 0) {
        const bool attached = loopComponent != nullptr && rack->ContainsComponent(*loopComponent);
        // A component already waiting isn't queued again, so repeated calls before the next tick
        // change nothing.
        if (!attached && pendingLoopComponent == nullptr) {
            // The component keeps its view; the page only stops showing the old one.
            if (auto* loop = ControlAs<UsableSubFormControl>(*this, kLoopHost)) loop->Clear();
            loopComponent = nullptr;
            pendingLoopComponent = rack->GetComponentOfType(kLoopMachineType);
        }
        ShowTool(kLoopHost, true);
        return;
    }
    const MGL::Control* host = GetControl(kLoopHost);
    // The recorder went away while its host was visible. The large layout falls back to the tuner,
    // the compact one returns to the comment.
    if (host != nullptr && host->IsVisible()) {
        if (auto* loop = ControlAs<UsableSubFormControl>(*this, kLoopHost)) loop->Clear();
        loopComponent = pendingLoopComponent = nullptr;
        if (large)
            SelectTunerPage();
        else
            CloseToolPages();
    }
}

// Runs on every tick whatever the page, so the loop switch follows the rack and a removed
// recorder's face is dropped even while another tool is open.
void LiveModeForm::SwapLoopView() {
    COMP::Component* loopMachine = GetRackComponent(kLoopMachineType);
    if (MGL::Control* loopSwitch = GetControl(kLoopSwitch)) loopSwitch->SetEnabled(loopMachine != nullptr);
    DB::Database* db = GetDatabase();
    DB::Rack* rack = db != nullptr ? db->GetRack() : nullptr;
    // A recorder that left the rack took its view with it: never touch it again.
    if (loopComponent != nullptr && (rack == nullptr || !rack->ContainsComponent(*loopComponent))) {
        if (auto* loop = ControlAs<UsableSubFormControl>(*this, kLoopHost)) loop->Clear();
        loopComponent = nullptr;
    }
    if (pendingLoopComponent == nullptr) return;
    COMP::Component* next = pendingLoopComponent;
    // Cleared before the rack check, so a component that left while waiting is forgotten and
    // UpdateLoopRecorderPage can queue another.
    pendingLoopComponent = nullptr;
    if (rack == nullptr || !rack->ContainsComponent(*next)) return;
    loopComponent = next;
    HostLiveView(kLoopHost, loopComponent);
    // The new face has its own size, and SetSize derives the strip's height from it.
    Reapply();
}

bool LiveModeForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer && IsLoaded()) {
        // The editor hands the page its browser after the database: the first tick with one connects it.
        ConnectBrowser();
        SwapLoopView();
        if (IsShown() && page == Page::LoopRecorder) UpdateLoopRecorderPage();
        // The mark is taken before the data is read, so a change that arrives during Refresh stays
        // marked for the next tick. On a hidden page Refresh returns early, and SetShown catches
        // up when the page appears.
        if (changed.exchange(false)) Refresh(false);
    }
    return MGL::Form::HandleEvent(code, data);
}

void LiveModeForm::InvalidateAll() {
    if (IsLoaded() && IsShown() && GetDatabase() != nullptr) UpdateLoopRecorderPage();
    MGL::Form::InvalidateAll();
}

void LiveModeForm::SetShown(bool shown) {
    MGL::Form::SetShown(shown);
    if (!IsLoaded()) return;
    if (shown) {
        // Taken before the tuner is switched on for the page. If the tuner was off here, hiding
        // the page switches it off again; if it was on, it stays on.
        tunerWasOn = IsRackTunerShown();
        if (page == Page::Tuner && !tunerWasOn) SetRackTunerShown(true);
        Refresh(false);
    } else if (GetDatabase() != nullptr && IsRackTunerShown() && !tunerWasOn) {
        SetRackTunerShown(false);
    }
}

bool LiveModeForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    // Pressing the switch of the open page closes and collapses it; another switch expands the
    // page. Reapply has to come before the selection: entering the large layout selects the tuner,
    // which would otherwise replace the wanted page.
    const auto choose = [this](Page wanted, void (LiveModeForm::*select)()) {
        if (page == wanted) {
            collapsed = true;
            CloseToolPages();
            Reapply();
        } else {
            collapsed = false;
            Reapply();
            (this->*select)();
        }
        return true;
    };
    if (controlId == kList) {
        if (code != MGL::DETAIL::ListNotify::RowSelected || data == nullptr) return false;
        const auto* record = static_cast<const MGL::DETAIL::ListNotification*>(data);
        // Row and result index are the same, as RebuildResultList fills one row per result in
        // order. A negative row loads nothing, but the event still counts as handled.
        if (TV4BrowserController* browser = GetBrowser(); browser != nullptr && record->row >= 0)
            browser->LoadPresetAtIndex(static_cast<std::size_t>(record->row), PostMode::Worker);
        return true;
    }
    if (code != MGL::Notify::Action) return false;
    switch (controlId) {
    case kMetronomeSwitch:
        return choose(Page::Metronome, &LiveModeForm::SelectMetronomePage);
    case kTunerSwitch:
        return choose(Page::Tuner, &LiveModeForm::SelectTunerPage);
    case kLoopSwitch:
        return choose(Page::LoopRecorder, &LiveModeForm::SelectLoopRecorderPage);
    case kNameButton:
        // The large layout shows comment and tool together, so there is nothing to uncover and the
        // event is left unhandled.
        if (large) return false;
        CloseToolPages();
        return true;
    case kNext:
        if (TV4BrowserController* browser = GetBrowser()) browser->PostNextPreset(PostMode::Worker);
        return true;
    case kPrevious:
        if (TV4BrowserController* browser = GetBrowser()) browser->PostPreviousPreset(PostMode::Worker);
        return true;
    default:
        return false;
    }
}

// Asking also remembers: a second call with the same path returns false. Without a browser the
// stored path stays, so the comparison resumes where it stopped.
bool LiveModeForm::HasTagPathChanged() {
    TV4BrowserController* browser = GetBrowser();
    if (browser == nullptr) return false;
    const MV::DB::TagPath path = browser->GetActiveTagPath();
    if (path == lastTagPath) return false;
    lastTagPath = path;
    return true;
}

// Works like HasTagPathChanged, but compares just the row id of the current item.
bool LiveModeForm::HasCurrentItemChanged() {
    TV4BrowserController* browser = GetBrowser();
    if (browser == nullptr) return false;
    const std::int32_t id = browser->GetCurrentItem().Row();
    if (id == lastItemId) return false;
    lastItemId = id;
    return true;
}

void LiveModeForm::Refresh(bool force) {
    // force lifts the need to be shown, but not the need to be loaded. Returning here leaves
    // resultsChanged set, so a hidden page doesn't lose a change of results.
    if (!IsLoaded() || (!IsShown() && !force)) return;
    TV4BrowserController* browser = GetBrowser();
    if (browser == nullptr) return;
    // Each is asked, so that each remembers what it saw.
    const bool pathChanged = HasTagPathChanged();
    const bool itemChanged = HasCurrentItemChanged();
    const bool listChanged = resultsChanged.exchange(false);
    if (pathChanged || listChanged || force || !captionShown) RebuildResultList(browser->GetResultOrdering());
    if (pathChanged || itemChanged || listChanged || force) {
        if (auto* list = ControlAs<MGL::ListControl2>(*this, kList)) {
            // Cleared first, so no row stays selected when the current preset isn't among the
            // results.
            list->DeselectAll(false);
            const MV::DB::Item current = browser->GetCurrentItem();
            const int row = current.IsValid() ? browser->GetResultIndexOf(current) : -1;
            if (row >= 0) {
                (void)list->SetRowSelection(row, true, false);
                // Towards the middle of the list, so that the neighbours show on both sides.
                const std::int32_t visibleRows = list->GetBounds().Height() / kListRowHeight;
                // A list 240 high shows 10 rows: for row 20 it scrolls to row 25. Near the end the
                // target is capped, so row 98 of 100 asks for the last row, 99.
                list->ScrollRowIntoView(std::min(row + visibleRows / 2, list->GetRowCount() - 1));
            }
        }
    }
    UpdatePresetInfo();
}

// Fills caption and rows from the results. The caption is set before the list is looked up, so it
// appears even on a form without a list.
void LiveModeForm::RebuildResultList(const PM::MGR::TV4BrowserQueryResults& results) {
    TV4BrowserController* browser = GetBrowser();
    captionShown = true;
    SetLabel(*this, kCaption, SelectionCaption(MV::DB::TagPath::Parse(results.GetTagText()), results.Empty()));
    auto* list = ControlAs<MGL::ListControl2>(*this, kList);
    if (list == nullptr || browser == nullptr) return;
    list->ClearRows();
    list->SetRowCount(static_cast<std::int32_t>(results.Size()), false);
    const int width = NumberWidthFor(results.Size());
    for (std::size_t i = 0; i < results.Size(); ++i) {
        const PM::MGR::TV4BrowserQueryResults::Entry& entry = results[i];
        // An entry's own order wins when it isn't negative; otherwise the position counts from 1.
        // In a list of 1200, the first entry without an order reads "0001", three blanks and the
        // name.
        const int number = entry.order >= 0 ? entry.order : static_cast<int>(i) + 1;
        std::u16string name;
        (void)browser->GetItemName(entry.item, name);
        (void)list->SetCellText(static_cast<std::int32_t>(i), 0,
                                PadNumber(number, width) + u"   " + ShownPresetName(std::move(name)));
    }
}

// Updates name, number and comment of the current preset. The placeholder name is shown as an
// empty label.
void LiveModeForm::UpdatePresetInfo() {
    TV4BrowserController* browser = GetBrowser();
    if (browser == nullptr) return;
    std::u16string name;
    browser->GetCurrentPresetName(name);
    name = ShownPresetName(std::move(name));
    if (name == kNoName) name.clear();
    SetLabel(*this, kName, name);

    const int number = browser->GetCurrentResultNumber();
    const auto* list = ControlAs<MGL::ListControl2>(*this, kList);
    // The width comes from the rows now in the list, so Refresh must rebuild the list before it
    // calls this method; then the large number has as many digits as those beside the names.
    const std::size_t rows = list != nullptr ? static_cast<std::size_t>(list->GetRowCount()) : 0;
    SetLabel(*this, kNumber, number < 0 ? std::u16string(u"---") : PadNumber(number, NumberWidthFor(rows)));

    std::u16string comment;
    // Without a valid current item the text stays empty, which clears the comment of the previous
    // preset.
    if (const MV::DB::Item current = browser->GetCurrentItem(); current.IsValid())
        (void)browser->GetItemComment(current, comment);
    if (auto* edit = ControlAs<MGL::TextEditControl>(*this, kComment); edit != nullptr && edit->GetText() != comment)
        edit->SetText(comment);
}

} // namespace MV::TAV::GUI
