/*
 * Lays out a split view and keeps it in step with the assignment layer. Layout turns the height
 * and the list's share into two row counts, EnsureRows makes or deletes sub-form controls to
 * match, and Refresh fills the rows from two scroll offsets, firstController and firstAssignment.
 * A resize and a split drag go through Layout, which ends in Refresh; the wheel, the layer's own
 * call and a timer tick that finds a new revision go straight to Refresh. List rows and head look
 * the layer up through their own database link, so they need the database before they are filled.
 */
#include "gui/editor/assignments/ControlEditor.h"

#include "gui/editor/assignments/AssignmentEditing.h"
#include "gui/editor/assignments/ControlAssignment.h"
#include "gui/editor/assignments/ControlElement.h"
#include "gui/editor/assignments/ControlHead.h"
#include "gui/editor/panels/PanelSupport.h"

#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "uia/events/Events.h"

#include <algorithm>

namespace MV::TAV::GUI {

namespace {

// Layout stacks these heights and SharedHeight takes them off the total, so a change to the
// stacking has to be made in both.
constexpr std::int32_t kCaptionHeight = 16;
constexpr std::int32_t kGap = 6;
constexpr std::int32_t kHeadHeight = 58;
constexpr std::int32_t kWheelNotch = 120;

// Gives null when the embedded form is missing or of another class, so callers can skip a slot
// instead of failing.
template <class T>
T* EmbeddedAs(const MGL::Form& form, std::int32_t id) {
    auto* control = ControlAs<MGL::SubFormControl>(form, id);
    return control != nullptr ? dynamic_cast<T*>(control->GetEmbeddedForm()) : nullptr;
}

void Place(const MGL::Form& form, std::int32_t id, const GP::Rect& r) {
    if (MGL::Control* c = form.GetControl(id); c != nullptr && c->GetBounds() != r) c->SetBounds(r);
}

} // namespace

ControlEditor::~ControlEditor() {
    // Takes back the link that OnDatabaseSet gave this layer; otherwise the layer would keep a
    // pointer to a destroyed editor.
    if (DB::AELayer* layer = LayerOf(GetDatabase())) layer->SetOpenEditor(nullptr);
}

void ControlEditor::OnLoaded() {
    MGL::Form::OnLoaded();
    // A form that already holds a control with this id keeps it, so the bar is not added twice.
    if (GetControl(kSplitBar) == nullptr) {
        auto bar = std::make_unique<TavResizeBar2>();
        bar->SetId(kSplitBar);
        bar->SetFormId(kSplitBarFormId);
        bar->SetHintText(u"Drag to share the height between the list and the assignments.");
        AddControl(bar.release());
    }
    Layout();
}

std::int32_t ControlEditor::SharedHeight() const {
    // The fixed parts add up to 16 * 2 + 6 + 58 + 2 = 98, so a height of 498 leaves 400 to share;
    // a form lower than 98 gives 0, not a negative height.
    return std::max(0, GetSize().height - (kCaptionHeight * 2 + kGap + kHeadHeight + 2));
}

void ControlEditor::SetSplit(std::int32_t y) {
    const std::int32_t shared = SharedHeight();
    // Guards the division below: a form with no height to share keeps its old share.
    if (shared <= 0) return;
    // The list starts at 18, so with 400 to share a bar at y = 118 gives 0.25, while y = 58 gives
    // 0.1 and is raised to 0.2.
    const float share = static_cast<float>(y - (kCaptionHeight + 2)) / static_cast<float>(shared);
    listShare = std::clamp(share, kMinimumListShare, kMaximumListShare);
    Layout();
}

void ControlEditor::OnDatabaseSet() {
    // The embedded forms get the database before Refresh fills them, because a list row or head
    // that finds no layer through its own database shows itself empty.
    if (auto* head = EmbeddedAs<ControlHead>(*this, kHead)) ShareDatabaseWith(*head);
    for (ControlElement* row : GetElements())
        ShareDatabaseWith(*row);
    for (ControlAssignment* row : GetAssignmentRows())
        ShareDatabaseWith(*row);
    if (DB::AELayer* layer = LayerOf(GetDatabase())) layer->SetOpenEditor(this);
    // Refresh returns early while the form is not loaded; the flag then stays false and a later
    // timer tick tries again.
    refreshed = false;
    Refresh();
}

void ControlEditor::SetSize(MGL::Size size) {
    MGL::Form::SetSize(size);
    Layout();
}

ControlHead* ControlEditor::GetHead() const {
    return EmbeddedAs<ControlHead>(*this, kHead);
}

std::vector<ControlElement*> ControlEditor::GetElements() const {
    std::vector<ControlElement*> rows;
    for (std::int32_t k = 0; k < elementRows; ++k)
        if (auto* row = EmbeddedAs<ControlElement>(*this, kFirstElementId + k)) rows.push_back(row);
    return rows;
}

std::vector<ControlAssignment*> ControlEditor::GetAssignmentRows() const {
    std::vector<ControlAssignment*> rows;
    for (std::int32_t k = 0; k < assignmentRows; ++k)
        if (auto* row = EmbeddedAs<ControlAssignment>(*this, kFirstAssignmentId + k)) rows.push_back(row);
    return rows;
}

void ControlEditor::EnsureRows(std::int32_t firstId, std::int32_t count, const char* formClass, std::int32_t frmId,
                               const GP::Rect& area, std::int32_t rowHeight) {
    // Ids run without a gap from firstId, and the trimming loop below relies on it: it starts at
    // firstId + count and stops at the first id that has no control.
    for (std::int32_t k = 0; k < count; ++k) {
        const GP::Rect bounds{area.left, area.top + k * rowHeight, area.right, area.top + (k + 1) * rowHeight};
        if (GetControl(firstId + k) == nullptr) {
            auto row = std::make_unique<MGL::SubFormControl>();
            row->SetId(firstId + k);
            row->SetFormClassName(formClass);
            row->SetFormId(static_cast<std::uint32_t>(frmId));
            row->SetBounds(bounds);
            row->SetLayer(MGL::kDefaultLayer);
            MGL::SubFormControl* added = row.get();
            AddControl(row.release());
            // A row made after the database was set has to get it here; rows made earlier get it
            // from OnDatabaseSet.
            if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(added->GetEmbeddedForm());
                owner != nullptr && GetDatabase() != nullptr)
                ShareDatabaseWith(*owner);
        } else {
            Place(*this, firstId + k, bounds);
        }
    }
    // Rows past what fits go.
    for (std::int32_t id = firstId + count; GetControl(id) != nullptr; ++id)
        DeleteControl(id);
}

void ControlEditor::Layout() {
    if (!IsLoaded()) return;
    const MGL::Size size = GetSize();
    const std::int32_t w = size.width;
    const std::int32_t flexible = SharedHeight();
    // Whole rows only: 0.55 of 400 is 220, cut to 9 rows of 24 = 216. One row stays even when
    // there is nothing to share.
    const std::int32_t listHeight =
        std::max(kElementHeight,
                 static_cast<std::int32_t>(static_cast<float>(flexible) * listShare) / kElementHeight * kElementHeight);
    const GP::Rect list{0, kCaptionHeight + 2, w, kCaptionHeight + 2 + listHeight};
    Place(*this, kListArea, list);
    Place(*this, kListHint, {8, list.top + 4, w - 8, list.top + 20});
    Place(*this, kCountCaption, {w - 131, 2, w - 51, 2 + 14});
    Place(*this, kSplitBar, {0, list.bottom, w, list.bottom + kGap});
    const std::int32_t captionTop = list.bottom + kGap;
    Place(*this, kAssignmentCaption, {4, captionTop + 2, 204, captionTop + 16});
    const GP::Rect head{0, captionTop + kCaptionHeight, w, captionTop + kCaptionHeight + kHeadHeight};
    Place(*this, kHead, head);
    // With a list of 216 in a height of 498 the head ends at 314, so this area runs from 316 to
    // 498 and its 182 hold 4 rows of 44. The max keeps the bottom from rising above the top in a
    // low form.
    const GP::Rect assigned{0, head.bottom + 2, w, std::max(head.bottom + 2, size.height)};
    Place(*this, kAssignmentArea, assigned);
    Place(*this, kAssignmentHint, {8, assigned.top + 6, w - 8, assigned.top + 36});
    elementRows = listHeight / kElementHeight;
    assignmentRows = std::max(0, assigned.Height() / kAssignmentHeight);
    EnsureRows(kFirstElementId, elementRows, ControlElement::kClassName, ControlElement::kFormId, list, kElementHeight);
    EnsureRows(kFirstAssignmentId, assignmentRows, ControlAssignment::kClassName, ControlAssignment::kFormId, assigned,
               kAssignmentHeight);
    refreshed = false;
    Refresh();
}

void ControlEditor::Refresh() {
    const DB::AELayer* layer = LayerOf(GetDatabase());
    if (!IsLoaded() || layer == nullptr) return;
    shownRevision = layer->GetRevision();
    refreshed = true;
    const std::size_t count = layer->GetControllerCount();
    const auto visible = static_cast<std::size_t>(elementRows);
    // With 12 controllers and 9 rows the offset is 3 at most; a list that fits starts at 0.
    // Comparing first keeps the unsigned subtraction from wrapping.
    firstController = std::min(firstController, count > visible ? count - visible : 0);
    DB::ControllerEntry* selected = layer->GetSelectedController();
    // The chosen controller stays in view.
    if (const int at = layer->IndexOf(selected); at >= 0 && visible > 0) {
        // With 9 rows from offset 0, choosing index 10 moves the offset to 10 + 1 - 9 = 2, so the
        // rows show 2 to 10.
        const auto index = static_cast<std::size_t>(at);
        if (index < firstController) firstController = index;
        if (index >= firstController + visible) firstController = index + 1 - visible;
    }
    std::size_t k = 0;
    for (ControlElement* row : GetElements()) {
        const std::size_t index = firstController + k++;
        row->Show(index < count ? layer->GetController(index) : nullptr);
    }
    SetControlShown(*this, kListHint, count == 0);
    if (ControlHead* head = GetHead()) head->Show(selected);

    // Holds the layer's own assignment indexes, so a row is given own[at] and not its position on
    // screen.
    const std::vector<std::size_t> own =
        selected != nullptr ? layer->GetAssignmentsOf(*selected) : std::vector<std::size_t>{};
    const auto rows = GetAssignmentRows();
    firstAssignment = std::min(firstAssignment, own.size() > rows.size() ? own.size() - rows.size() : 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::size_t at = firstAssignment + r;
        const bool shown = at < own.size();
        if (shown) rows[r]->Show(own[at]);
        SetControlShown(*this, kFirstAssignmentId + static_cast<std::int32_t>(r), shown);
    }
    // The first match wins, so a locked controller with no assignments is told to unlock before it
    // is told to learn. A learned controller with assignments matches none, and the label is
    // cleared and hidden.
    const char* hint = nullptr;
    if (selected == nullptr)
        hint = "Choose a controller above.";
    else if (selected->IsLocked() && own.empty())
        hint = "Locked: unlock it to change it.";
    else if (!selected->IsLearned())
        hint = "Press LEARN, then move a MIDI controller.";
    else if (own.empty())
        hint = "Drag the handle onto a knob, or choose from MENU.";
    if (auto* label = ControlAs<MGL::LabelControl>(*this, kAssignmentHint))
        label->SetText(hint != nullptr ? GP::GetApplicationTranslationTable().TranslateW(hint) : std::u16string{});
    SetControlShown(*this, kAssignmentHint, hint != nullptr);
    InvalidateAll();
}

void ControlEditor::Scroll(std::int32_t notches, bool list) {
    // Positive notches move towards the start and stop at 0, as 2 minus 3 would wrap in an
    // unsigned offset. The other way may overshoot, since Refresh pulls the offset back to the
    // last full page.
    std::size_t& first = list ? firstController : firstAssignment;
    if (notches > 0)
        first = first > static_cast<std::size_t>(notches) ? first - static_cast<std::size_t>(notches) : 0;
    else
        first += static_cast<std::size_t>(-notches);
    refreshed = false;
    Refresh();
}

bool ControlEditor::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::Timer) {
        const DB::AELayer* layer = LayerOf(GetDatabase());
        if (layer != nullptr && (!refreshed || layer->GetRevision() != shownRevision)) Refresh();
    } else if (code == UIA::Event::MouseWheel) {
        const auto& wheel = *static_cast<const UIA::WheelEventData*>(data);
        const MGL::Control* list = GetControl(kListArea);
        const bool overList = list != nullptr && list->GetBounds().ContainsPoint({wheel.x, wheel.y});
        // A delta of 240 is 2 notches; one too small for a whole notch, such as 60 or -30, still
        // counts as 1 or -1.
        const std::int32_t notches =
            wheel.delta / kWheelNotch != 0 ? wheel.delta / kWheelNotch : (wheel.delta > 0) - (wheel.delta < 0);
        Scroll(notches, overList);
        return true;
    }
    return MGL::Form::HandleEvent(code, data);
}

} // namespace MV::TAV::GUI
