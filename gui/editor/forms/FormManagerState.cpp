// The panel arrangement in the instance's saved state: an element of the UI database's XML state. Sizes and the page
// come from outside and are bounded before the layout sees them.

#include "gui/editor/forms/TolvarFormManagerTV.h"

#include "gui/editor/forms/PanelInterfaces.h"

#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"

#include <algorithm>
#include <limits>

namespace MV::TAV::GUI {
namespace {

constexpr std::u16string_view kElement = u"tolvarformmanagertv";

// ReadBool takes exactly "true" for true, so these two words must stay as they are for a saved
// state to read back.
std::u16string_view BoolText(bool on) {
    return on ? u"true" : u"false";
}

// Present attributes only; a boolean is true for exactly "true".
void ReadBool(const GP::XmlNode& node, std::u16string_view name, bool& out) {
    std::u16string text;
    if (node.GetAttribute(name, text)) out = text == u"true";
}

// False means the attribute is absent and the output untouched, so callers preset it with the
// value to keep.
bool ReadInt(const GP::XmlNode& node, std::u16string_view name, std::int32_t& out) {
    std::u16string text;
    if (!node.GetAttribute(name, text)) return false;
    out = GP::ParseInt32FromWString(text);
    return true;
}

} // namespace

// Clamps each side between the editor's minimum and its maximum. A maximum below the minimum is
// replaced by 32767, the largest 16-bit value, because std::clamp requires the lower bound not to
// exceed the upper. With no usable maximum a stored width of 100000 thus becomes 32767.
std::pair<std::int32_t, std::int32_t> TolvarFormManagerTV::BoundWindowSize(std::int32_t width,
                                                                           std::int32_t height) const {
    const std::int32_t maxW =
        GetMaxWidth() >= kMinimumWindowWidth ? GetMaxWidth() : std::numeric_limits<std::int16_t>::max();
    const std::int32_t maxH =
        GetMaxHeight() >= kMinimumWindowHeight ? GetMaxHeight() : std::numeric_limits<std::int16_t>::max();
    return {std::clamp(width, kMinimumWindowWidth, maxW), std::clamp(height, kMinimumWindowHeight, maxH)};
}

// Keeps the page within 0 .. count - 1, as PagedPanel::SetPage demands; page 7 of a five-page
// panel becomes 0. Before the panel is loaded the constant count bounds it, and ShowPanels calls
// again with the remembered page once the panel can be asked.
void TolvarFormManagerTV::SetPreferencesPage(std::int32_t page) {
    auto* paged = dynamic_cast<PagedPanel*>(GetPreferencesForm());
    const std::int32_t count = paged != nullptr ? paged->GetPageCount() : kPreferencesPageCount;
    preferencesPage = page >= 0 && page < count ? page : 0;
    if (paged != nullptr) paged->SetPage(preferencesPage);
}

void TolvarFormManagerTV::ApplyPanelFlags(bool stompelVisible, bool assignmentVisible) {
    rightFrame.SetPanelVisible(stompelVisible);
    rightFrame.SetAssignmentVisible(assignmentVisible);
}

void TolvarFormManagerTV::WriteState(GP::XmlNode& parent) const {
    GP::XmlNode node;
    if (!parent.AppendElement(kElement, nullptr, &node) || node.IsNull()) return;
    // The panel knows its current page best; the remembered number serves only while there is no
    // panel to ask.
    const auto* paged = dynamic_cast<const PagedPanel*>(GetPreferencesForm());
    const std::int32_t page = paged != nullptr ? paged->GetPage() : preferencesPage;
    (void)node.SetAttribute(u"rack-visible", BoolText(rackVisible));
    (void)node.SetAttribute(u"component-box-visible", BoolText(componentBoxVisible));
    (void)node.SetAttribute(u"preset-manager-visible", BoolText(presetManagerVisible));
    (void)node.SetAttribute(u"preferences-visible", BoolText(preferencesVisible));
    (void)node.SetAttribute(u"bank-page-visible", BoolText(bankPageVisible));
    (void)node.SetAttribute(u"mv-pedix-visible", BoolText(rightFrame.IsPanelShown()));
    (void)node.SetAttribute(u"stompelassignment-visible", BoolText(rightFrame.IsAssignmentVisible()));
    (void)node.SetAttribute(u"live-mode", BoolText(liveMode));
    (void)node.SetAttribute(u"windowsize-x", GP::IntToWString(GetWindowWidth()));
    (void)node.SetAttribute(u"windowsize-y", GP::IntToWString(GetWindowHeight()));
    (void)node.SetAttribute(u"preferences-form-page", GP::IntToWString(page));
    (void)node.SetAttribute(u"left-frame-visible", BoolText(leftFrameVisible));
}

// Changes flags, page and window size but lays nothing out. Without the element nothing changes,
// and an absent attribute generally keeps the present value.
void TolvarFormManagerTV::ReadState(const GP::XmlNode& parent) {
    GP::XmlNode node;
    if (!GP::FindKeyedChild(parent, kElement, node)) return;
    ReadBool(node, u"rack-visible", rackVisible);
    ReadBool(node, u"component-box-visible", componentBoxVisible);
    ReadBool(node, u"preset-manager-visible", presetManagerVisible);
    ReadBool(node, u"preferences-visible", preferencesVisible);
    // Cleared first, unlike the other panel flags: a state without this attribute means a closed
    // bank page.
    bankPageVisible = false;
    ReadBool(node, u"bank-page-visible", bankPageVisible);
    bool stompelVisible = rightFrame.IsPanelVisible();
    bool assignmentVisible = rightFrame.IsAssignmentVisible();
    ReadBool(node, u"mv-pedix-visible", stompelVisible);
    ReadBool(node, u"stompelassignment-visible", assignmentVisible);
    ApplyPanelFlags(stompelVisible, assignmentVisible);
    ReadBool(node, u"live-mode", liveMode);
    // Preset with the present size, so a state that stores only one side keeps the other; both are
    // then bounded together.
    std::int32_t width = GetWindowWidth();
    std::int32_t height = GetWindowHeight();
    const bool haveWidth = ReadInt(node, u"windowsize-x", width);
    const bool haveHeight = ReadInt(node, u"windowsize-y", height);
    if (haveWidth || haveHeight) {
        const auto [w, h] = BoundWindowSize(width, height);
        SetWindowSize(w, h);
        windowSizeKnown = true; // the stored default no longer replaces it
    }
    std::int32_t page = 0;
    if (ReadInt(node, u"preferences-form-page", page)) SetPreferencesPage(page);
    ReadBool(node, u"left-frame-visible", leftFrameVisible);
}

// For a state read while the editor is up: the flags take effect through a new layout, which is
// left out while no database is set.
void TolvarFormManagerTV::ReadLayout(const GP::XmlNode& parent) {
    ReadState(parent);
    if (GetDatabase() != nullptr) Relayout(nullptr);
}

} // namespace MV::TAV::GUI
