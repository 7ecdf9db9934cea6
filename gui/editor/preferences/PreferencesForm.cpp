/*
 * Switches one column between embedded settings pages and remembers which one was chosen. The
 * constructor reads the page number and the destructor writes it back; tab clicks and SelectPage
 * change it in between. Page numbers and tab ids are separate ranges: ShowSelectedPage turns a
 * page number into a tab id, and ShowPage turns a tab id into the page control to show. A page
 * selected before the form is loaded only changes the field, and OnLoaded then acts on it.
 */
#include "gui/editor/preferences/PreferencesForm.h"

#include "gui/editor/panels/PanelSupport.h"

#include "gp/settings/Registry.h"
#include "mgl/src/Controls/SubFormControl.h"
#include "mgl/src/Controls/SwitchControl.h"

namespace MV::TAV::GUI {
namespace {

MGL::Form* PageOf(const MGL::Form& form, std::int32_t pageControl) {
    auto* control = ControlAs<MGL::SubFormControl>(form, pageControl);
    return control != nullptr ? control->GetEmbeddedForm() : nullptr;
}

// Pages 0 to 2 pass unchanged; a stored -1 or 3 becomes 0, the global page.
std::int32_t BoundPage(std::int32_t p) {
    return p >= 0 && p < PreferencesForm::kPageCount ? p : PreferencesForm::kGlobalPage;
}

} // namespace

PreferencesForm::PreferencesForm() {
    std::int32_t stored = kGlobalPage;
    (void)GP::ReadRegistryInt32(kPageSetting, kGlobalPage, stored);
    page = BoundPage(stored);
}

PreferencesForm::~PreferencesForm() {
    (void)GP::WriteRegistryInt32(kPageSetting, page);
}

MGL::Form* PreferencesForm::GetGlobalPage() const {
    return PageOf(*this, kGlobalPageControl);
}

MGL::Form* PreferencesForm::GetControllerPage() const {
    return PageOf(*this, kControllerPageControl);
}

void PreferencesForm::OnLoaded() {
    MGL::Form::OnLoaded();
    // The presets tab is hidden and gets no listener below, so a click cannot choose that page.
    SetControlShown(*this, kPresetsTab, false);
    for (std::int32_t id : {static_cast<std::int32_t>(kGlobalTab), static_cast<std::int32_t>(kControllerTab)})
        if (MGL::Control* c = GetControl(id)) c->AddListener(this);
    SetControlHint(*this, kGlobalTab, u"Edit Global Settings");
    SetControlHint(*this, kControllerTab, u"Edit Controller Settings and Assigns");
    ShowSelectedPage();
}

void PreferencesForm::ShowPage(std::int32_t tab) {
    // Hiding all three pages and clearing all three switches first means the previous page need
    // not be known.
    for (std::int32_t id :
         {static_cast<std::int32_t>(kGlobalPageControl), static_cast<std::int32_t>(kPresetsPageControl),
          static_cast<std::int32_t>(kControllerPageControl)})
        SetControlShown(*this, id, false);
    for (std::int32_t id : {static_cast<std::int32_t>(kGlobalTab), static_cast<std::int32_t>(kPresetsTab),
                            static_cast<std::int32_t>(kControllerTab)})
        SetSwitchValue(*this, id, 0);
    SetSwitchValue(*this, tab, 1);
    // Tab 3 gives page control 6, tab 7 gives 4 and tab 8 gives 5. Another id gives 0, which
    // leaves the pages hidden.
    const std::int32_t pageControl = tab == kControllerTab ? kControllerPageControl
                                     : tab == kGlobalTab   ? kGlobalPageControl
                                     : tab == kPresetsTab  ? kPresetsPageControl
                                                           : 0;
    if (pageControl != 0) SetControlShown(*this, pageControl, true);
}

void PreferencesForm::ShowSelectedPage() {
    if (!IsLoaded()) return;
    // A page without its tab here falls back to the global settings.
    if (page == kControllerPage && GetControl(kControllerTab) != nullptr)
        ShowPage(kControllerTab);
    else if (page != kPresetsPage)
        ShowPage(kGlobalTab);
}

void PreferencesForm::SelectPage(std::int32_t p) {
    page = BoundPage(p);
    ShowSelectedPage();
}

bool PreferencesForm::OnControlEvent(std::int32_t controlId, std::uint32_t code, void* /*data*/) {
    if (code != MGL::Notify::Action) return false;
    if (controlId == kControllerTab) {
        page = kControllerPage;
        if (IsLoaded()) ShowPage(kControllerTab);
        return true;
    }
    if (controlId == kGlobalTab) {
        // The field is set along with the display because the destructor stores the field, not the
        // state of the tabs.
        page = kGlobalPage;
        ShowPage(kGlobalTab);
        return true;
    }
    return false;
}

void PreferencesForm::OnDatabaseSet() {
    // A missing page arrives here as null, and dynamic_cast turns null into null, so missing pages
    // and pages that take no database are both skipped.
    for (MGL::Form* form :
         {PageOf(*this, kGlobalPageControl), PageOf(*this, kPresetsPageControl), PageOf(*this, kControllerPageControl)})
        if (auto* owner = dynamic_cast<DB::DatabaseOwner*>(form)) ShareDatabaseWith(*owner);
    ShowSelectedPage();
}

void PreferencesForm::FitPage(std::int32_t pageControl) {
    MGL::Control* control = GetControl(pageControl);
    if (control == nullptr) return;
    GP::Rect r = control->GetBounds();
    // For a form 700 high the page ends at 685. When the form is too short to reach below the
    // page's top, the old bounds stay, so the rectangle never turns upside down.
    const std::int32_t bottom = GetSize().height - kBottomMargin;
    if (r.bottom != bottom && bottom > r.top) {
        r.bottom = bottom;
        control->SetBounds(r);
    }
    // The embedded form is given the size even when the control's bounds did not change, since the
    // two are set separately.
    if (MGL::Form* form = PageOf(*this, pageControl)) form->SetViewSize({r.Width(), r.Height()});
}

void PreferencesForm::SetSize(MGL::Size size) {
    // The base call comes first because FitPage reads the new height back through GetSize.
    MGL::Form::SetSize(size);
    if (!IsLoaded()) return;
    // The plate frames the whole column, however tall the window makes it.
    if (MGL::Control* plate = GetControl(kPlate)) {
        const GP::Rect r{0, 0, size.width, size.height};
        if (plate->GetBounds() != r) plate->SetBounds(r);
    }
    for (std::int32_t id :
         {static_cast<std::int32_t>(kGlobalPageControl), static_cast<std::int32_t>(kPresetsPageControl),
          static_cast<std::int32_t>(kControllerPageControl)})
        FitPage(id);
}

} // namespace MV::TAV::GUI
