/*
 * Asks the user a question or shows a notice, unless an answer remembered under the question's
 * name makes the box needless. Both ways in, the waiting Run and the non-waiting Show, first look
 * up that answer and then load a fresh form and arrange its buttons. A button click sets the
 * answer and ends the dialog. Run stores the answer itself once the modal loop returns, whereas
 * after Show the click handler has to store it, since the caller has long gone on. The count of
 * running boxes keeps a second one from starting inside a modal run.
 */
#include "gui/editor/dialogs/InfoDialog.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Forms/FormManager.h"

namespace MV::PM::GUI {

namespace {

// Form containers nest a few deep; the walk up to the window stops after this many, whatever the links say.
constexpr int kMostContainerDepth = 64;

// Controls of the box's form.
enum Id : std::int32_t {
    kCheckSwitch = 1,
    kCheckLabel = 2,
    kMessage = 3,
    kCancelSwitch = 4,
    kNoSwitch = 5,
    kYesSwitch = 6,
    kOkSwitch = 7,
    kSpareA = 13,
    kSpareB = 14,
};

// The platform dialog's style word; its lowest bit is clear, so the dialog decides itself whether it resizes.
constexpr std::uint32_t kDialogStyle = 0x54;

// The message: the skin's label font, kept clear of the edges.
constexpr std::int32_t kMessageFont = 1;
// Used for all four sides of the message control.
constexpr std::int32_t kMessageInset = 10;

// How many boxes run now (the process has one GUI thread).
int gRunning = 0;

// Counts a modal run for as long as it lives, so that each early return of Run lowers the count
// again; a count left raised would refuse all later boxes.
struct RunningScope {
    RunningScope() { ++gRunning; }
    ~RunningScope() { --gRunning; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

// Hides and disables together, so a button the question does not offer can neither be seen nor
// operated. A control the form lacks is passed over.
void ShowControl(MGL::Control* control, bool on) {
    if (control == nullptr) return;
    control->SetVisible(on);
    control->SetEnabled(on);
}

} // namespace

InfoDialog::InfoDialog(MGL::Form* parent, std::string prefix)
    : MGL::Dialog(nullptr, new MGL::FormManager(), true)
    , parentForm(parent)
    , keyPrefix(std::move(prefix)) {}

// The manager holds a plain pointer to the form, and the form member is destroyed before the base
// class, so the form is taken out of the manager's list first.
InfoDialog::~InfoDialog() {
    if (form != nullptr && GetFormManager() != nullptr) GetFormManager()->RemoveAllForms();
}

// Climbs from the parent form's host through the enclosing containers until one has a frame, and
// gives that frame's window. Null when there is no parent form or no frame is found, in which case
// the box opens without an owner.
UIA::WindowBase* InfoDialog::ParentWindow() const {
    if (parentForm == nullptr) return nullptr;
    MGL::FormContainer* host = parentForm->GetHost();
    for (int depth = 0; host != nullptr && depth < kMostContainerDepth; ++depth) {
        if (MGL::Frame* frame = host->GetFrame()) return frame->GetWindow();
        host = host->GetParentContainer();
    }
    return nullptr;
}

// Only a set "never again" setting counts as remembered; a last answer alone does not. The output
// stays untouched on false, and is 0 when the flag is set but no answer was stored.
bool InfoDialog::Remembered(const std::string& key, std::int32_t& stored) const {
    bool remembered = false;
    GP::ReadRegistryBool(key, false, remembered);
    if (!remembered) return false;
    stored = 0;
    GP::ReadRegistryInt32(key + "_VALUE", 0, stored);
    return true;
}

bool InfoDialog::Prepare(const Question& question) {
    MGL::FormManager* manager = GetFormManager();
    if (manager == nullptr) return false;
    // The old form leaves the manager's list before the assignment below destroys it.
    if (form != nullptr) manager->RemoveAllForms();
    form = std::make_unique<MGL::Form>();
    if (parentForm != nullptr) SetResourceManager(parentForm->GetResourceManager());
    (void)manager->LoadAndAppendForm(form.get(), kFormId, true);
    // The load result is ignored above, so success is judged here: the form must be loaded and
    // have its message control. On failure the form is dropped again, leaving no half-built box
    // behind.
    if (!form->IsLoaded() || form->GetControl(kMessage) == nullptr) {
        manager->RemoveAllForms();
        form.reset();
        return false;
    }
    flags = question.flags;
    // Kept as a member because the answer of a notice arrives after Show has returned and its
    // question may be gone.
    shownKey = SettingKey(question.name);
    answer = 0;
    Configure(question);
    return true;
}

UIA::WindowParams InfoDialog::Params(const Question& question) const {
    UIA::WindowParams params;
    params.SetTitle(question.title);
    // The flag and the pointer are set together, so the platform never gets a parent flag without
    // a parent.
    if (UIA::WindowBase* owner = ParentWindow()) {
        params.parent = owner;
        params.flags |= UIA::WindowParams::ParentGiven;
    } else {
        params.flags &= ~UIA::WindowParams::ParentGiven;
    }
    params.options = kDialogStyle;
    return params;
}

// A hidden check box counts as not ticked, whatever its value, so a question that does not offer
// the choice cannot silence itself.
bool InfoDialog::Ticked() const {
    const auto* check =
        form != nullptr ? dynamic_cast<const MGL::SwitchControl*>(form->GetControl(kCheckSwitch)) : nullptr;
    return check != nullptr && check->IsVisible() && check->GetValue() != 0;
}

// The flag goes under the key and the whole answer under the value key. YES with the tick is 0x4 |
// 0x10 = 20: the key gets 16, the value 20, and the next Run returns 20 without a box. Callers
// therefore test bits, not equality. Without the tick the key gets 0 and the question is asked
// again.
void InfoDialog::Remember(bool ticked) {
    if (ticked) answer |= kNeverAgain;
    GP::WriteRegistryInt32(shownKey, answer & kNeverAgain);
    GP::WriteRegistryInt32(shownKey + "_VALUE", answer);
}

std::int32_t InfoDialog::Run(const Question& question) {
    if (gRunning > 0) return kNotShown;
    const RunningScope running;
    std::int32_t stored = 0;
    if (Remembered(SettingKey(question.name), stored)) return stored;
    if (IsShown()) EndDialog();
    if (GetFormManager() == nullptr) return kNotShown;
    if (!Prepare(question)) return kRunFailed;
    modeless = false;
    const bool ran = RunModal(Params(question));
    // Read before the form goes, since the check box is one of its controls.
    const bool ticked = Ticked();
    GetFormManager()->RemoveAllForms();
    form.reset();
    if (!ran) return kRunFailed;
    Remember(ticked);
    return answer;
}

bool InfoDialog::Show(const Question& question) {
    std::int32_t stored = 0;
    if (gRunning > 0 || Remembered(SettingKey(question.name), stored)) return false;
    if (IsShown()) {
        // Up already: the newest text replaces the last.
        if (auto* message = dynamic_cast<MGL::TextEditControl*>(form->GetControl(kMessage)))
            message->SetText(question.text);
        return true;
    }
    if (!Prepare(question)) return false;
    modeless = true;
    if (!MGL::Dialog::Show(Params(question))) return false;
    return IsShown();
}

// Works on a form just loaded for this question, so buttons moved for an earlier question do not
// carry over.
void InfoDialog::Configure(const Question& question) {
    ShowControl(form->GetControl(kSpareA), false);
    ShowControl(form->GetControl(kSpareB), false);
    ShowControl(form->GetControl(kCancelSwitch), (flags & kCancel) != 0);
    ShowControl(form->GetControl(kNoSwitch), (flags & kNo) != 0);
    ShowControl(form->GetControl(kOkSwitch), (flags & kOk) != 0);
    ShowControl(form->GetControl(kYesSwitch), (flags & kYes) != 0);
    const bool check = (flags & kNeverAgain) != 0;
    ShowControl(form->GetControl(kCheckLabel), check);
    ShowControl(form->GetControl(kCheckSwitch), check);

    // A lone OK or YES takes the left place, where CANCEL or NO would stand.
    MGL::Control* ok = form->GetControl(kOkSwitch);
    MGL::Control* cancel = form->GetControl(kCancelSwitch);
    if ((flags & kOk) != 0 && (flags & kCancel) == 0 && ok != nullptr && cancel != nullptr)
        ok->SetBounds(cancel->GetBounds());
    MGL::Control* yes = form->GetControl(kYesSwitch);
    MGL::Control* no = form->GetControl(kNoSwitch);
    if ((flags & kYes) != 0 && (flags & kNo) == 0 && yes != nullptr && no != nullptr) yes->SetBounds(no->GetBounds());

    // The check box has no listener: its state is read once, when the box ends.
    for (std::int32_t id : {kOkSwitch, kCancelSwitch, kYesSwitch, kNoSwitch, kSpareB, kSpareA})
        if (MGL::Control* control = form->GetControl(id)) control->AddListener(this);

    if (auto* message = dynamic_cast<MGL::TextEditControl*>(form->GetControl(kMessage))) {
        message->SetFont(kMessageFont);
        message->SetContentInsets(kMessageInset, kMessageInset, kMessageInset, kMessageInset);
        message->SetMultiLine(true);
        message->SetReadOnly(true);
        message->SetText(question.text);
    }
}

bool InfoDialog::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    // Returning false leaves other notifications, and actions of the spare buttons, unhandled.
    if (code != MGL::Notify::Action) return false;
    switch (controlId) {
    case kCancelSwitch:
        answer = kCancel;
        break;
    case kNoSwitch:
        answer = kNo;
        break;
    case kYesSwitch:
        answer = kYes;
        break;
    case kOkSwitch:
        answer = kOk;
        break;
    default:
        return false;
    }
    // A notice that did not hold the caller keeps its answer now; its form stays until it is shown again or the
    // box goes, since the button that closes it is one of the form's controls.
    if (modeless) Remember(Ticked());
    EndDialog();
    return true;
}

} // namespace MV::PM::GUI
