#pragma once
// The base of every view of a component (its small, mid, big and live views): a scrollable form loaded from the
// type's form resource, whose controls are bound to the component's parameters by long name. It also carries what
// every view shares: the component's label and preset menu, the context menu, selection by click, dragging the
// component and removing it. Everything that needs the editor's window side goes through the instance's
// UIDatabaseBase and does nothing while the instance has no editor.
//
// Ownership: the component owns its views; the form owns its controls, whose pollers the view only lists.
// Threads: GUI thread. The bound controls read their parameters on the GUI timer, while the audio thread may
// change them.

#include "gp/threads/Mutex.h"
#include "mgl/src/Forms/EasyScrollableForm.h"
#include "mgl/src/Menus/MenuEntry.h"
#include "rack/database/Database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MV::MGL {
class Control;
}

namespace MV::TAV::DB {
class Rack;
}

namespace MV::TAV::GUI {
class CapsulePoller;
class UIDatabaseBase;
} // namespace MV::TAV::GUI

namespace MV::TAV::COMP {

class Component;
class ParameterBase;

// The ids of the context menu's entries; a view adds the ones it offers (view sizes, remove, power).
namespace ContextMenuId {
constexpr std::int32_t kSmallView = 0;
constexpr std::int32_t kMidView = 1;
constexpr std::int32_t kBigView = 2;
constexpr std::int32_t kRemove = 3;
constexpr std::int32_t kPower = 4;
constexpr std::int32_t kCut = 5;
constexpr std::int32_t kCopy = 6;
constexpr std::int32_t kPaste = 7;
constexpr std::int32_t kSelectAll = 8;
constexpr std::int32_t kDeleteSelected = 9;
constexpr std::int32_t kUndo = 11;
constexpr std::int32_t kRedo = 12;
constexpr std::int32_t kAutomation = 13;
constexpr std::int32_t kCleanupAutomation = 14;
} // namespace ContextMenuId

// The control events a view receives from its controls (through its component).
namespace ViewEvent {
constexpr int kValueChanged = 100001; // a value changed, or a menu entry was chosen
constexpr int kTextEntered = 100002;  // text was entered in a text control
constexpr int kFillMenu = 100101;     // a menu control is about to open and asks to be filled
} // namespace ViewEvent

// An entry of the editor's popup menu that carries the id of its context-menu entry.
class ContextMenuItem final : public MGL::DETAIL::CommonMenuEntry {
public:
    ContextMenuItem(std::u16string text, std::int32_t entryId)
        : CommonMenuEntry(std::move(text))
        , id(entryId) {}
    std::int32_t id;
};

struct ContextMenuEntry {
    std::int32_t id = 0;
    std::u16string text; // shown as it is (already translated)
    bool enabled = true;
    bool separator = false;
};
using ContextMenu = std::vector<ContextMenuEntry>;

class ComponentUI : public DB::DatabaseOwner, public MGL::EasyScrollableForm {
public:
    // Pointer travel, in pixels, below which a left click selects and from which a left drag moves the component.
    static constexpr std::int32_t kDragDistance = 5;
    // Room the label keeps free beside its text, in pixels.
    static constexpr std::int32_t kLabelMargin = 16;
    // The id under which the editor's popup menu reports its choice.
    static constexpr std::int32_t kContextMenuControlId = 0xFFFABC;

    ComponentUI();
    ~ComponentUI() override;

    void OnDatabaseSet() override {}
    // The choice in the editor's popup menu (the control of kContextMenuControlId, with the entry's path); false
    // for other controls.
    virtual bool HandleMenuCommand(std::int32_t controlId, void* event);
    // A control of the form reported an event (ViewEvent codes); true when the view handled it.
    virtual bool HandleControlEvent(int controlId, int eventCode, void* data);
    // Every bound control lets go of its parameter; the list is emptied.
    virtual void ReleaseBindings();
    // A parameter changed: views override it for controls that do not poll.
    virtual void OnParameterChanged(ParameterBase& parameter) { (void)parameter; }
    virtual void BeginDrag();
    virtual void RemoveComponent();
    // Each view binds its controls here, once the form is loaded (BindControl and its kin).
    virtual void BindControls() {}
    // Controls that stand for parameters the component lists apart from its own (a container's knob, bound to
    // the parameters linked to it) are bound again: the component's list changed.
    virtual void RebindConnectionControls() {}
    // The entries of the context menu for a right click at the point (content coordinates); false for none.
    virtual bool BuildContextMenu(ContextMenu& menu, GP::Point point);
    // Carries out a chosen entry; false for an id it does not know.
    virtual bool HandleContextMenuChoice(std::int32_t entryId);
    [[nodiscard]] virtual std::int32_t GetLabelControlId() const { return -1; }
    // How many controls the view's table binds; -1 for a view that binds in code of its own.
    [[nodiscard]] virtual std::int32_t GetDeclaredBindingCount() const { return -1; }
    [[nodiscard]] virtual std::int32_t GetPresetMenuControlId() const { return -1; }

    // The form: set up (bound) once after it was first loaded; reset unbinds and deletes the controls, and the
    // next load sets it up again.
    void OnLoaded() override;
    void Reset() override;
    void DeleteAllControls() override;
    void DeleteControl(std::int32_t id) override;
    void RemoveControl(std::int32_t id) override;

    // The mouse as the scrollable form reports it.
    bool OnLeftPress(GP::Point p, std::uint32_t state) override;
    bool OnLeftRelease(GP::Point p, std::uint32_t state) override;
    bool OnLeftDrag(GP::Point p, std::uint32_t state) override;
    bool OnDoubleClick(GP::Point p, std::uint32_t state) override;
    bool OnRightPress(GP::Point p, std::uint32_t state) override;
    bool OnRightRelease(GP::Point p, std::uint32_t state) override;

    [[nodiscard]] Component* GetComponent() const { return component_; }
    void SetComponent(Component* c) { component_ = c; }
    void ClearComponent() { component_ = nullptr; }
    [[nodiscard]] bool HasComponent() const { return component_ != nullptr; }
    // The listener that hands the form's control events to the component (which picks the view to get them).
    [[nodiscard]] MGL::ControlListener& GetComponentListener() { return forwarder_; }
    [[nodiscard]] bool IsSetUp() const { return setUp_; }

    // Binding. Each finds the control by id (nothing happens without one, or when it has no poller), attaches
    // its poller to the parameter of that long name, lists it, gives the control the parameter's automation
    // index and refreshes it. False when nothing was bound.
    bool BindControl(std::int32_t controlId, std::u16string_view longName);
    bool BindSwitchControl(std::int32_t controlId, std::u16string_view longName);
    bool BindValueEditControl(std::int32_t controlId, std::u16string_view longName);
    void SetControlAutomationIndex(std::int32_t controlId, const ParameterBase& parameter);
    // Appends to the bindings; BindControls calls it (through the helpers) on the GUI thread.
    void AddBinding(GUI::CapsulePoller& poller);
    [[nodiscard]] std::size_t GetBindingCount() const { return bindings_.size(); }
    // Every bound control shows its parameter again.
    void RefreshControls();

    // Helpers of the views; each does nothing when the form has no control of that id.
    void SetControlValue(std::int32_t controlId, float value);
    void SetControlPosition(std::int32_t controlId, float value);
    void SelectControlItem(std::int32_t controlId, std::int32_t n);
    void SetControlText(std::int32_t controlId, std::u16string_view text);
    void SetControlShown(std::int32_t controlId, bool shown);
    void SetControlDisabled(std::int32_t controlId, bool disabled);

    // The label: the component's name, shortened until it fits.
    [[nodiscard]] std::u16string GetLabelText() const;
    [[nodiscard]] bool CopyLabelText(std::u16string& out) const;
    void SetLabelText(std::int32_t controlId, std::u16string_view text);
    virtual void RefreshLabel();
    // The label's edit is finished: a changed text becomes the component's name, one undo step.
    void CommitLabelText();

    // The text that fits `limit` pixels by the measure given: the whole text, else shortened step by step (split
    // at the first space, each part cut to d characters, the space dropped, d falling) down to the empty text.
    template <class Measure>
    [[nodiscard]] static std::u16string FitLabel(std::u16string_view text, std::int32_t limit, Measure&& width);

    [[nodiscard]] GUI::UIDatabaseBase* GetUserInterface() const;
    [[nodiscard]] DB::Rack* GetRack() const;

private:
    class Forwarder final : public MGL::ControlListener {
    public:
        explicit Forwarder(ComponentUI& v)
            : view(v) {}
        bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    private:
        ComponentUI& view;
    };

    bool Bind(std::int32_t controlId, std::u16string_view longName, bool (*fits)(const MGL::Control&));
    void DropBindingOf(std::int32_t controlId);
    void FillPresetMenu(void* data);
    bool RunPresetMenuChoice(void* data);
    // Fills the editor's popup menu and opens it at the point (content coordinates); nothing without an editor.
    void ShowContextMenu(const ContextMenu& menu, GP::Point point);
    [[nodiscard]] bool IsSelected() const;
    void Select(bool add);
    void SubmitPowerToggle();

    Component* component_ = nullptr;
    std::vector<GUI::CapsulePoller*> bindings_;
    GP::Mutex bindingLock_;
    GP::Point press_{};
    bool dragStarted_ = false;
    MGL::Control* presetMenu_ = nullptr;
    bool skipNextSelect_ = false;
    bool setUp_ = false;
    Forwarder forwarder_{*this};
};

template <class Measure>
std::u16string ComponentUI::FitLabel(std::u16string_view text, std::int32_t limit, Measure&& width) {
    std::u16string shown(text);
    const std::size_t space = text.find(u' ');
    const std::u16string_view first = space == std::u16string_view::npos ? text : text.substr(0, space);
    const std::u16string_view rest =
        space == std::u16string_view::npos ? std::u16string_view{} : text.substr(space + 1);
    // d runs down to 0, where the text is empty: a label too narrow even for that ends there.
    std::int64_t d = static_cast<std::int64_t>(std::max(first.size(), rest.size()));
    while (width(shown) > limit && d >= 0) {
        const auto n = static_cast<std::size_t>(d);
        shown = std::u16string(first.substr(0, n));
        if (space != std::u16string_view::npos) shown += rest.substr(0, n);
        --d;
    }
    return shown;
}

} // namespace MV::TAV::COMP
