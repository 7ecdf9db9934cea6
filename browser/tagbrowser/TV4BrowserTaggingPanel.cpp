/*
 * Lays out the title, tag lists and search row, and turns the selected tags and the search text
 * into one query. SetForm finds the controls and connects both change signals to RunQuery, which
 * builds the conditions anew from the present selection and text. The results are kept in
 * queryResults and passed on through the tag sub-form's signal. SetController has to come after
 * SetForm for the tag lists to receive the controller, and RunQuery does nothing until it is set.
 */
#include "browser/tagbrowser/TV4BrowserTaggingPanel.h"

#include "browser/controller/TV4BrowserController.h"
#include "browser/tagbrowser/TV4BrowserQuickSearchTextEdit.h"

#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Forms/Form.h"

namespace MV::TAV::GUI {

namespace {

constexpr int kRackPresets = 1;
// How the query joins its parts: the tags of one level are alternatives, the levels and the text all hold.
constexpr int kInnerOr = 1;
constexpr int kOuterAnd = 0;

// Shifts a control vertically and keeps its height: one spanning 10 to 30, moved to bottom 100,
// spans 80 to 100.
void MoveBottomTo(MGL::Control& control, std::int32_t bottom) {
    GP::Rect r = control.GetBounds();
    if (r.bottom == bottom) return;
    const std::int32_t height = r.Height();
    r.bottom = bottom;
    r.top = bottom - height;
    control.SetBounds(r);
}

} // namespace

TV4BrowserTaggingPanel::TV4BrowserTaggingPanel() {
    SetFormId(kFormId);
}

void TV4BrowserTaggingPanel::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* own = GetEmbeddedForm();
    if (own == nullptr) return;
    if (MGL::Control* clear = own->GetControl(kClearButton); clear != nullptr && !clear->HasListener(this))
        clear->AddListener(this);
    // A control that is absent or of another type leaves a null pointer here, which is why the
    // other methods test these two before use.
    tagSubForm = dynamic_cast<TV4BrowserTagSubForm*>(own->GetControl(kTagSubForm));
    quickSearchField = dynamic_cast<TV4BrowserQuickSearchTextEdit*>(own->GetControl(kSearchField));
    if (tagSubForm != nullptr) selectionRuns = tagSubForm->tagSelectionChanged.Connect([this] { RunQuery(); });
    if (quickSearchField != nullptr) searchRuns = quickSearchField->searchTextChanged.Connect([this] { RunQuery(); });
    if (auto* title = dynamic_cast<MGL::TextEditControl*>(own->GetControl(kTitle))) title->SetReadOnly(true);
}

void TV4BrowserTaggingPanel::SetController(TV4BrowserController* c) {
    controller = c;
    if (tagSubForm != nullptr) tagSubForm->SetController(c);
}

void TV4BrowserTaggingPanel::SetContextMenuHook(const std::function<void(TV4BrowserTagList&, GP::Point)>& hook) {
    if (tagSubForm != nullptr) tagSubForm->SetContextMenuHook(hook);
}

std::int32_t TV4BrowserTaggingPanel::GetMinimumHeight() const {
    const MGL::Form* own = GetEmbeddedForm();
    const MGL::Control* title = own != nullptr ? own->GetControl(kTitle) : nullptr;
    return (title != nullptr ? title->GetBounds().Height() : 0) +
           (tagSubForm != nullptr ? tagSubForm->GetMinimumHeight() : 0) + kMinimumHeightRoom;
}

void TV4BrowserTaggingPanel::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    const std::int32_t h = bottom - top;
    MGL::Form* own = GetEmbeddedForm();
    if (h < 1 || own == nullptr) return;
    GP::Rect bounds = GetBounds();
    if (bounds.top != top || bounds.Height() != h) SetBounds({bounds.left, top, bounds.right, top + h});
    if (own->GetSize().height != h) own->SetSize({own->GetSize().width, h});
    MGL::Control* clear = own->GetControl(kClearButton);
    MGL::Control* background = own->GetControl(kBackground);
    // The embedded form's own coordinates start at 0, so h is also its bottom edge. The field
    // moves first because the lists and the background are measured from its new top. With h 300
    // and a field 20 high, the field starts at 280, the lists end at 274 and the background is 275
    // high; with the field hidden, the last two become 298 and 299.
    if (quickSearchField != nullptr) MoveBottomTo(*quickSearchField, h);
    if (clear != nullptr) MoveBottomTo(*clear, h);
    const bool searchShown = quickSearchField != nullptr && quickSearchField->IsVisible();
    const std::int32_t searchTop = quickSearchField != nullptr ? quickSearchField->GetBounds().top : h;
    if (tagSubForm != nullptr) {
        const std::int32_t subTop = tagSubForm->GetBounds().top;
        tagSubForm->SetVerticalExtent(subTop, searchShown ? searchTop - kSearchGap : h - 2);
    }
    if (background != nullptr) background->SetHeight(searchShown ? searchTop - kBackgroundGap : h - 1);
}

void TV4BrowserTaggingPanel::ShowBrowseControls(bool show) {
    MGL::Form* own = GetEmbeddedForm();
    for (MGL::Control* c :
         {static_cast<MGL::Control*>(quickSearchField), own != nullptr ? own->GetControl(kClearButton) : nullptr}) {
        if (c == nullptr) continue;
        c->SetVisible(show);
        c->SetEnabled(show);
    }
    // The bounds stay as they are; the call lays out the inside again, since the search row's
    // space goes to the lists only while the field is hidden.
    const GP::Rect bounds = GetBounds();
    SetVerticalExtent(bounds.top, bounds.bottom);
}

void TV4BrowserTaggingPanel::RunQuery() {
    if (controller == nullptr || tagSubForm == nullptr) return;
    controller->ClearQuery();
    if (quickSearchField != nullptr && !quickSearchField->GetText().empty())
        controller->AddTextSearch(quickSearchField->GetText());
    for (int level = 0; level < TV4BrowserTagSubForm::kLevelCount; ++level) {
        const TV4BrowserTagList* list = tagSubForm->GetList(level);
        if (list == nullptr) continue;
        std::vector<std::u16string> texts;
        for (std::int32_t row = 0; row < list->GetTagCount(); ++row)
            if (list->IsTagRowSelected(row)) texts.push_back(tagSubForm->GetTagPathText(level, row));
        // Each level with a selection adds one condition. Two root-level tags and one first-level
        // tag make two: either of the root tags, and also the first-level one.
        if (!texts.empty()) controller->AddTagSetCondition(texts, kRackPresets, kInnerOr, kOuterAnd);
    }
    MV::DB::TagPath active;
    // The path keeps depth 0 unless exactly one root-level tag is selected; the query then gets an
    // empty text in its place.
    tagSubForm->GetActiveTagPath(active);
    controller->KeepActiveTagPath(active);
    queryResults = {};
    controller->RunQuery(
        queryResults, [this](TV4BrowserQueryResults* results) { tagSubForm->queryResultsReady.Emit(results); },
        kRackPresets, active.GetDepth() > 0 ? active.ToText() : std::u16string{});
}

bool TV4BrowserTaggingPanel::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    if (controlId != kClearButton || code != MGL::Notify::Action || data == nullptr) return false;
    if (static_cast<const MGL::SwitchEventData*>(data)->cause != static_cast<std::int32_t>(UIA::Event::MouseButton))
        return false;
    // The selected tags stay. The query is run directly, so it does not depend on SetText raising
    // searchTextChanged.
    if (quickSearchField != nullptr) quickSearchField->SetText(u"");
    RunQuery();
    return true;
}

} // namespace MV::TAV::GUI
