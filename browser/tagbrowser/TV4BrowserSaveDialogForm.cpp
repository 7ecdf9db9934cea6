/*
 * Runs the panel in which the user enters a new sound's name, author, notes and rating, and turns
 * its buttons and the Return key into two signals. PrepareSaveDialog fills the fields and opens
 * the name for editing; the fields' begin and end reports then drive returnCommits, which decides
 * whether Return in HandleEvent saves. The Save button and Return both go through Confirm. The
 * field pointers are looked up in SetForm and dropped in DetachFromForm, so outside that span the
 * methods find no fields to work on.
 */
#include "browser/tagbrowser/TV4BrowserSaveDialogForm.h"

#include "browser/tagbrowser/BrowserPanelLook.h"
#include "browser/tagbrowser/PanelHeight.h"
#include "gui/controls/rack/RackScrollBars.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Detail/TextItem.h"
#include "mgl/src/Forms/Form.h"
#include "uia/events/Events.h"
#include "uia/keys/KeyCodes.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace MV::TAV::GUI {
namespace {

// Between the notes and the buttons below them, and between the notes and the foot of their backdrop.
constexpr std::int32_t kNotesGap = 9;
constexpr std::int32_t kBackdropBelowNotes = 4;

// The buttons act on a mouse click only. A report with another cause, or without data, is not
// taken as a click, so keyboard input has one way to save: the returnCommits rule in HandleEvent.
bool IsMouseReport(const void* data) {
    const auto* report = static_cast<const MGL::SwitchEventData*>(data);
    return report != nullptr && report->cause == static_cast<std::int32_t>(UIA::Event::MouseButton);
}

} // namespace

TV4BrowserSaveDialogForm::TV4BrowserSaveDialogForm() {
    SetFormId(kFormId);
}

void TV4BrowserSaveDialogForm::SetForm(MGL::Form* form) {
    MGL::SubFormControl::SetForm(form);
    MGL::Form* panel = GetEmbeddedForm();
    if (panel == nullptr) return;
    fields.Find(*panel);
    // The lookup can leave any of these null. HasListener keeps a second SetForm from registering
    // the panel twice, which would make one click on Save emit twice.
    for (MGL::Control* c : {static_cast<MGL::Control*>(fields.name), static_cast<MGL::Control*>(fields.author),
                            static_cast<MGL::Control*>(fields.notes), static_cast<MGL::Control*>(fields.rating),
                            panel->GetControl(kSaveButton), panel->GetControl(kCancelButton)})
        if (c != nullptr && !c->HasListener(this)) c->AddListener(this);
    if (fields.notes != nullptr) {
        UseRackScrollBars(*fields.notes);
        fields.notes->AcquirePictures(GetResourceManager());
    }
    // Notes read from the top, however long they are.
    fields.notes->SetVerticalAlignment(static_cast<std::int32_t>(MGL::DETAIL::VerticalAlign::Top));
    if (fields.rating != nullptr) {
        ApplyRatingLook(*fields.rating);
    }
}

// Handlers of both signals are dropped along with the field pointers, so an owner has to connect
// again after the panel has been put on a form anew.
void TV4BrowserSaveDialogForm::DetachFromForm() {
    MGL::SubFormControl::DetachFromForm();
    fields = {};
    SaveConfirmed.DisconnectAll();
    SaveCancelled.DisconnectAll();
}

// A failed read of the author setting leaves the author empty and does not stop the save. EditName
// comes last, so that the edit starts on the name just set.
void TV4BrowserSaveDialogForm::PrepareSaveDialog(const std::u16string& name) {
    std::u16string author;
    if (!GP::ReadRegistryString(kAuthorSetting, u"", author)) author.clear();
    if (fields.date != nullptr) fields.date->SetText(DateText(std::chrono::system_clock::now()));
    if (fields.name != nullptr) fields.name->SetText(name);
    if (fields.notes != nullptr) fields.notes->SetText(u"");
    if (fields.author != nullptr) fields.author->SetText(author);
    if (fields.rating != nullptr) fields.rating->SetValue(0.0f);
    EditName();
}

void TV4BrowserSaveDialogForm::ProposeName(const std::u16string& name) {
    if (fields.name != nullptr) fields.name->SetText(name);
    EditName();
}

// Clearing the flag first makes the Return that ends this edit a plain end of edit. The GestureEnd
// of the name field then sets it, and the next Return saves.
void TV4BrowserSaveDialogForm::EditName() {
    returnCommits = false;
    if (fields.name == nullptr) return;
    const GP::Rect r = fields.name->GetBounds();
    (void)fields.name->BeginEditAt({r.left, r.top});
}

std::u16string TV4BrowserSaveDialogForm::DateText(std::chrono::system_clock::time_point when) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    // A time that cannot be converted gives an empty text. tm_mon counts from 0 and tm_year from
    // 1900, so December 2026 arrives as 11 and 126.
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) return {};
    // English names whatever the locale: the text is stored with the sound.
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d", kDays[local.tm_wday % 7],
                                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                local.tm_year + 1900);
    if (n <= 0) return {};
    return std::u16string(text, text + n);
}

int TV4BrowserSaveDialogForm::GetRating() const {
    // Adding a half before the cast cuts off the fraction rounds to the nearest star: 3.5 becomes
    // 4 and 3.4 becomes 3.
    return fields.rating != nullptr ? static_cast<int>(fields.rating->GetValue() + 0.5f) : 0;
}

std::int32_t TV4BrowserSaveDialogForm::GetMinimumHeight() const {
    return (fields.notes != nullptr ? fields.notes->GetBounds().top : 0) + kMinimumNotesHeight;
}

void TV4BrowserSaveDialogForm::SetVerticalExtent(std::int32_t top, std::int32_t bottom) {
    const std::int32_t h = bottom - top;
    SetPanelHeight(*this, h);
    MGL::Form* panel = GetEmbeddedForm();
    if (panel == nullptr) return;
    MGL::Control* save = panel->GetControl(kSaveButton);
    if (save == nullptr) return;
    // Coordinates here are the panel's own, so its height is also its foot. With h 300 and a Save
    // button 20 high, the buttons start at 280, the notes end at 271 and the backdrop becomes 275
    // high.
    const std::int32_t buttonsTop = h - save->GetBounds().Height();
    if (fields.notes != nullptr && fields.notes->GetBounds().bottom != buttonsTop - kNotesGap) {
        GP::Rect r = fields.notes->GetBounds();
        r.bottom = buttonsTop - kNotesGap;
        fields.notes->SetBounds(r);
    }
    if (MGL::Control* backdrop = panel->GetControl(kBackground); backdrop != nullptr && fields.notes != nullptr) {
        GP::Rect r = backdrop->GetBounds();
        const std::int32_t height = fields.notes->GetBounds().bottom + kBackdropBelowNotes;
        if (r.Height() != height) {
            r.bottom = r.top + height;
            backdrop->SetBounds(r);
        }
    }
    for (MGL::Control* button : {save, panel->GetControl(kCancelButton)}) {
        if (button == nullptr || button->GetBounds().top == buttonsTop) continue;
        GP::Rect r = button->GetBounds();
        r.bottom = buttonsTop + r.Height();
        r.top = buttonsTop;
        button->SetBounds(r);
    }
}

void TV4BrowserSaveDialogForm::Confirm() {
    const std::u16string name = GetName();
    // An empty name emits nothing, and the panel stays as it is.
    if (!name.empty()) SaveConfirmed.Emit(name);
}

bool TV4BrowserSaveDialogForm::HandleEvent(std::uint32_t code, void* data) {
    if (code == UIA::Event::KeyDown && data != nullptr && returnCommits) {
        const auto* key = static_cast<const UIA::KeyEventData*>(data);
        if ((key->key & UIA::Key::KeyMask) == UIA::Key::Enter) {
            // Cleared before the signal goes out, so that one end of edit allows one save by
            // Return. The key still goes on to the base class below.
            returnCommits = false;
            Confirm();
        }
    }
    return MGL::SubFormControl::HandleEvent(code, data);
}

bool TV4BrowserSaveDialogForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) {
    switch (controlId) {
    case kSaveButton:
        if (code != MGL::Notify::Action || !IsMouseReport(data)) return false;
        Confirm();
        return true;
    case kCancelButton:
        if (code == MGL::Notify::Action && IsMouseReport(data)) SaveCancelled.Emit();
        return false;
    case kNameField:
    case kAuthorField:
    case kNotesField: {
        auto* field = controlId == kNameField ? fields.name : controlId == kAuthorField ? fields.author : fields.notes;
        if (code == MGL::Notify::GestureEnd) {
            // Leaving the name or the author arms Return. Leaving the notes does not, and entering
            // the author or the notes disarms it again, since Return has its own use there.
            if (controlId != kNotesField) returnCommits = true;
            if (field != nullptr) ShowFieldActive(*field, false);
        } else if (code == MGL::Notify::GestureBegin) {
            if (controlId != kNameField) returnCommits = false;
            if (field != nullptr) ShowFieldActive(*field, true);
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace MV::TAV::GUI
