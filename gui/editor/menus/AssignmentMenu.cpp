/*
 * Turns the state of one controller into popup entries and, beside them, a list that pairs each
 * command entry's menu path with its command. Build fills both, and ActivateEntry later looks the
 * chosen path up in that list and passes the command to the listener; the menu itself changes no
 * assignment. A path is made of positions, so the list holds only as long as entries are appended
 * in the order in which their paths were computed. The controller is kept as a plain pointer
 * between Build and the choice, which is why it is looked up in the layer again before use.
 */
#include "gui/editor/menus/AssignmentMenu.h"

#include "gui/editor/menus/RealTimeControlMenus.h"

#include "components/framework/Component.h"
#include "components/framework/ComponentAudioBase.h"
#include "components/framework/Parameter.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Lists/ListControlDefImpl.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/model/Rack.h"

#include <algorithm>

namespace MV::TAV::GUI {

namespace {

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

// Compares type ids, so a hidden type drops out with all its parameters.
bool IsOffered(const COMP::Component& component) {
    return std::find(std::begin(AssignmentMenu::kHiddenTypes), std::end(AssignmentMenu::kHiddenTypes),
                     component.GetTypeId()) == std::end(AssignmentMenu::kHiddenTypes);
}

} // namespace

void AssignmentMenu::Add(const MGL::DETAIL::MenuPath& parent, std::u16string text, DB::AssignmentMenuCommand command) {
    MGL::DETAIL::MenuPath path = parent;
    // The count is taken before the entry is appended, so it is the position the entry is about to
    // get. With Lock at 0 and a separator at 1, Clear All gets the path {2}.
    path.push_back(GetEntryCount(parent));
    (void)AppendEntry(parent, std::make_unique<MGL::DETAIL::CommonMenuEntry>(std::move(text)));
    commands.emplace_back(std::move(path), command);
}

// A separator takes up a position like any other entry but has no command, so CommandAt finds
// nothing for its path.
void AssignmentMenu::AddSeparator() {
    (void)AppendEntry({}, std::make_unique<MGL::DETAIL::SeparatorMenuEntry>());
}

void AssignmentMenu::Build(DB::ControllerEntry& c) {
    // Entries and commands are emptied together: a path left from the last Build would match a new
    // entry at the same position and run the old command.
    Clear();
    commands.clear();
    controller = &c;
    using Command = DB::AssignmentMenuCommand;
    if (c.IsLocked()) {
        Add({}, u"Unlock", {Command::kToggleLock, nullptr, -1});
        return;
    }
    Add({}, u"Lock", {Command::kToggleLock, nullptr, -1});
    DB::Database* db = GetDatabase();
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    // Without the real-time control database the menu ends after Lock.
    if (rt == nullptr) return;
    const DB::AELayer& layer = rt->GetLayer();
    const std::vector<std::size_t> own = layer.GetAssignmentsOf(c);
    AddSeparator();
    Add({}, Translated("Clear All"), {Command::kClearAll, nullptr, -1});
    // Add has just put Clear All at the back of the list, so its path leads to the entry to
    // disable.
    if (own.empty()) GetEntry(commands.back().first)->enabled = false;
    if (!own.empty()) {
        // The hold state is read from the first assignment alone and stands for the whole
        // controller here.
        AddSeparator();
        // The hold byte set means a press toggles: the entry offers the other way.
        Add({}, Translated(layer.GetAssignment(own.front()).hold ? "Enable Hold Mode" : "Disable Hold Mode"),
            {Command::kToggleHold, nullptr, -1});
    }
    // A controller still to be learned has no number that a parameter could follow.
    if (!c.IsLearned() || db->GetRack() == nullptr) return;
    // Delays the separator until a component really has something to offer, so the menu does not
    // end in a bare line.
    bool first = true;
    for (COMP::Component* component = db->GetRack()->GetFirst(); component != nullptr; component = component->next) {
        COMP::ComponentAudioBase* audio = component->GetAudio();
        if (audio == nullptr || !IsOffered(*component)) continue;
        std::vector<COMP::ParameterBase*> offered;
        for (const auto& p : audio->GetParameters())
            if (p->HasFlag(COMP::ParameterFlag::kAutomatable)) offered.push_back(p.get());
        // Checked before the sub-menu entry is made, so that no component opens an empty sub-menu.
        if (offered.empty()) continue;
        if (first) AddSeparator();
        first = false;
        const std::u16string* type = db->GetTypeName(component->GetTypeId());
        // Must be taken after the separator and before the sub-menu entry is appended. With a hold
        // entry at 4 and the separator at 5, the first component gets {6} and its parameters {6,
        // 0}, {6, 1} and so on.
        const MGL::DETAIL::MenuPath sub{GetEntryCount({})};
        (void)AppendEntry({}, std::make_unique<MGL::DETAIL::CommonMenuEntry>(type != nullptr ? *type : u"?",
                                                                             MGL::DETAIL::MenuEntryKind::Submenu));
        for (COMP::ParameterBase* p : offered)
            Add(sub, p->GetLongName(), {Command::kAssignParameter, p, -1});
    }
}

void AssignmentMenu::Open(GP::Point point, MGL::FormManager& manager, DB::ControllerEntry& c) {
    Build(c);
    Popup(point, manager);
}

std::unique_ptr<MGL::DETAIL::ListControlBase> AssignmentMenu::CreateLevel(const MGL::DETAIL::MenuPath& path,
                                                                          std::int32_t firstEntry) {
    std::unique_ptr<MGL::DETAIL::ListControlBase> level = PopupMenuControl::CreateLevel(path, firstEntry);
    if (level != nullptr) MenuLook::Apply(*level);
    return level;
}

DB::AssignmentMenuCommand AssignmentMenu::CommandAt(const MGL::DETAIL::MenuPath& path) const {
    for (const auto& [at, command] : commands)
        if (at == path) return command;
    // Paths of separators and sub-menus are not in the list and end here.
    return {};
}

void AssignmentMenu::ActivateEntry(const MGL::DETAIL::MenuPath& path) {
    // Held as a copy, so the command stays valid even if the listener rebuilds the menu.
    const DB::AssignmentMenuCommand command = CommandAt(path);
    DB::Database* db = GetDatabase();
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    // The controller may have gone while the menu was open (an undo from the keyboard).
    if (command.code != DB::AssignmentMenuCommand::kNone && onChoice && controller != nullptr && rt != nullptr &&
        rt->GetLayer().IndexOf(controller) >= 0)
        onChoice(command, *controller);
    PopupMenuControl::ActivateEntry(path);
}

} // namespace MV::TAV::GUI
