/*
 * Turns one knob into an edit of all the parameters linked to a connection switch, and tells host
 * automation when the gesture starts and ends. Targets is the root of it: it resolves the stored
 * links to live parameters afresh, and Bind, Follow and the event handler each start from its
 * answer. Show then puts that answer on the face as knob position and text. Parameter pointers are
 * kept only for the length of a gesture, because a component may leave the container between two
 * calls.
 */
#include "components/modulators/tools/ContainerKnob.h"

#include "components/framework/ComponentAudioBase.h"
#include "components/framework/ComponentUI.h"
#include "components/framework/Parameter.h"
#include "components/framework/ParameterUndoRecord.h"
#include "components/modulators/tools/Container.h"
#include "gp/text/Numbers.h"
#include "gui/controls/rack/CombinatorDragDropConnectionSwitch.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "rack/databases/HostAutomationDB.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/model/Rack.h"

#include <algorithm>

namespace MV::TAV::COMP {

namespace {

// The line names parameters up to about this many characters, then counts the rest.
constexpr std::size_t kNoteLength = 64;

// Null when the container has no database or that has no real-time part. The knob then still turns
// its parameters, only the host hears nothing of it.
DB::HostAutomationDB* AutomationOf(const Combinator& container) {
    DB::Database* db = container.GetDatabase();
    DB::RealTimeControlDB* rt = db != nullptr ? db->GetRealTimeControlDB() : nullptr;
    return rt != nullptr ? &rt->GetHostAutomation() : nullptr;
}

// The name the component was given wins over its type's name; the result is empty when there is
// neither.
std::u16string NameOf(const Component& c) {
    if (!c.GetName().empty()) return c.GetName();
    const DB::Database* db = c.GetDatabase();
    const std::u16string* type = db != nullptr ? db->GetTypeName(c.GetTypeId()) : nullptr;
    return type != nullptr ? *type : std::u16string();
}

} // namespace

// Looks the key up with find, since GetConnections would add an empty queue for an unused key.
// Links that do not resolve are skipped but stay in the queue, so they count again once their
// component is back.
std::vector<ParameterBase*> ContainerKnob::Targets(const Combinator& container) const {
    std::vector<ParameterBase*> targets;
    const auto& all = container.GetAllConnections();
    const auto queue = all.find(Combinator::Key(controls.row, controls.column));
    if (queue == all.end()) return targets;
    for (const ParameterConnection& link : queue->second) {
        // The container's own parameters can be linked too, so its uuid is tested before the
        // search through its chain.
        const Component* owner =
            link.target == container.GetUuid() ? &container : DB::FindComponentIn(container, link.target);
        const ComponentAudioBase* unit = owner != nullptr ? owner->GetAudio() : nullptr;
        ParameterBase* p = unit != nullptr ? unit->FindParameterByName(link.parameter) : nullptr;
        // Two links may end at the same parameter; the first one keeps its place, so an edit holds
        // each parameter once.
        if (p != nullptr && std::find(targets.begin(), targets.end(), p) == targets.end()) targets.push_back(p);
    }
    return targets;
}

void ContainerKnob::Bind(ComponentUI& view, Combinator& container) {
    if (auto* link = dynamic_cast<CombinatorDragDropConnectionSwitch*>(view.GetControl(controls.link))) {
        Combinator* box = &container;
        link->SetDatabase(container.GetDatabase());
        link->SetSlot(box, controls.row, controls.column, [box](int key, ParameterBase& target) {
            const Component* owner = target.GetOwner();
            if (owner == nullptr) return;
            // Undoes Combinator::Key: 11 gives row 1 and column 1. This holds for columns 0 to 9
            // only.
            const int row = key / 10, column = key % 10;
            ParameterConnection connection{owner->GetUuid(), target.GetLongName()};
            // A parameter linked once is turned once.
            const Combinator::Connections& queue = box->GetConnections(row, column);
            if (std::find(queue.begin(), queue.end(), connection) != queue.end()) return;
            box->AddConnection(row, column, std::move(connection));
        });
    }
    // The knob works in normalized positions, the unit Show writes and the edit expects.
    if (auto* knob = dynamic_cast<MGL::SelectorControl*>(view.GetControl(controls.knob))) {
        knob->SetMinimum(0.0f);
        knob->SetMaximum(1.0f);
    }
    // The note built by Show is never empty, so clearing this makes it write the text to the newly
    // bound control even when the wording is the same.
    noteShown.clear();
    Show(view, container, Targets(container));
}

void ContainerKnob::Follow(ComponentUI& view, Combinator& container) {
    Show(view, container, Targets(container));
}

void ContainerKnob::Show(ComponentUI& view, const Combinator& container, const std::vector<ParameterBase*>& targets) {
    view.SetControlDisabled(controls.knob, targets.empty());
    const MGL::Control* knob = view.GetControl(controls.knob);
    // While the user holds the knob its position is theirs; setting it then would pull against the
    // hand. Only the first target is shown, though the others may stand elsewhere.
    if (!targets.empty() && knob != nullptr && !knob->HasCapture())
        view.SetControlPosition(controls.knob, targets.front()->GetNormalized());
    std::u16string note;
    if (targets.empty()) {
        note = u"DRAG LINK ONTO A KNOB OF ITS CHAIN: THIS KNOB THEN TURNS IT";
    } else {
        note = u"TURNS ";
        std::size_t named = 0;
        for (const ParameterBase* p : targets) {
            // Tested before a name is added, so the first is always named and the line may pass
            // the limit by one name.
            if (named > 0 && note.size() > kNoteLength) break;
            const Component* owner = p->GetOwner();
            if (named > 0) note += u", ";
            note +=
                (owner != nullptr && owner != &container ? NameOf(*owner) + u" " : std::u16string()) + p->GetLongName();
            ++named;
        }
        // With 5 targets of which 3 were named, this adds " AND 2 MORE".
        if (named < targets.size())
            note += u" AND " + GP::IntToWString(static_cast<int>(targets.size() - named)) + u" MORE";
    }
    if (note != noteShown) {
        view.SetControlText(controls.note, note);
        noteShown = std::move(note);
    }
}

bool ContainerKnob::HandleControlEvent(ComponentUI& view, Combinator& container, int controlId, int eventCode) {
    if (controlId != controls.knob) return false;
    DB::HostAutomationDB* automation = AutomationOf(container);
    switch (eventCode) {
    case static_cast<int>(MGL::Notify::GestureBegin):
        // Remembered so that the end of the gesture goes to the parameters that heard its
        // beginning, even if links were added meanwhile.
        touched = Targets(container);
        if (automation != nullptr)
            for (const ParameterBase* p : touched)
                automation->BeginTouch(*p);
        return true;
    case static_cast<int>(MGL::Notify::GestureEnd): {
        // Only parameters still there hear the end of the edit.
        const std::vector<ParameterBase*> now = Targets(container);
        // The remembered pointers are only compared, and used after a match in the fresh list, as
        // their components may have gone during the gesture.
        if (automation != nullptr)
            for (const ParameterBase* p : touched)
                if (std::find(now.begin(), now.end(), p) != now.end()) automation->NotifyHost(*p);
        touched.clear();
        return true;
    }
    case ViewEvent::kValueChanged: {
        const auto* knob = dynamic_cast<const MGL::SelectorControl*>(view.GetControl(controls.knob));
        const std::vector<ParameterBase*> targets = Targets(container);
        // The event is the knob's even when there is nothing to turn, hence true.
        if (knob == nullptr || targets.empty()) return true;
        const float position = std::clamp(knob->GetValue(), 0.0f, 1.0f);
        DB::Rack* rack = container.GetRack();
        // The edit goes through the rack as one record for all targets, so one undo takes back the
        // whole turn; without a rack nothing is changed.
        if (rack == nullptr) return true;
        (void)rack->PerformCommand(std::make_unique<GUI::ParameterSetUndoRecord>(
                                       std::u16string(kContainerType.displayName) + u" Knob", targets, position),
                                   DB::AudioChange::Parameters);
        return true;
    }
    default:
        return false;
    }
}

} // namespace MV::TAV::COMP
