/*
 * Edits a rack's chain of components and keeps undo, selection, clipboard and audio in step with
 * it. An undoable edit works out a successor and performs a LinkCommand or MoveCommand, which
 * calls back into LinkForUndo, UnlinkForUndo or MoveForUndo to change the list and ask for a
 * rebuild. Rebuild requests wait while suppressDepth or changeDepth is above zero, so an edit of
 * many steps rebuilds the audio chain once at its end. Places for new components come from
 * DefaultReference and are checked with TakesPlace, and Place configures a component before
 * linking it.
 */
#include "rack/model/Rack.h"

#include "components/framework/Component.h"
#include "gp/locale/TranslationTable.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/model/ComponentClipboard.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>

namespace MV::TAV::DB {

namespace {

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

// Builds the text of an undo step: the translated key, then the type's name from the database.
// Without a database or a known type, the component's own name stands in.
std::u16string Named(const char* key, const COMP::Component& c) {
    const Database* db = c.GetDatabase();
    const std::u16string* type = db ? db->GetTypeName(c.GetTypeId()) : nullptr;
    return Translated(key) + (type ? *type : c.GetName());
}

// Links the component in before its successor forward and takes it out backward; a removal is the same command
// turned round. Undone with a link, or done with an unlink, the command holds the component: it is unowned then,
// and a discard hands it to the deletion queue. A done removal leaves the component to the registry's delete
// command in the same group.
class LinkCommand final : public PM::UndoCommand {
public:
    LinkCommand(Rack& r, COMP::Component& c, COMP::Component* s, bool links)
        : rack(r)
        , component(&c)
        , successor(s)
        , link(links) {}
    bool Apply(bool forward, PM::UndoPhase) override {
        // Undoing a removal compares false with false, so the component is linked again; undoing
        // an insertion compares false with true and unlinks it.
        if (forward == link)
            rack.LinkForUndo(*component, successor);
        else
            rack.UnlinkForUndo(*component);
        return true;
    }
    bool OnDiscard() override {
        if (link && !IsDone()) rack.DisposeUnowned(component);
        return true;
    }

private:
    Rack& rack;
    COMP::Component* component;
    COMP::Component* successor; // the component that follows it while it is linked, null at the end
    bool link;
};

// Names both places by the component that follows, null being the end. The commands must be undone
// and redone in order, since a stored successor has to be back in the list when its command is
// applied.
class MoveCommand final : public PM::UndoCommand {
public:
    MoveCommand(Rack& r, COMP::Component& c, COMP::Component* from, COMP::Component* to)
        : rack(r)
        , component(c)
        , oldSuccessor(from)
        , newSuccessor(to) {}
    bool Apply(bool forward, PM::UndoPhase) override {
        rack.MoveForUndo(component, forward ? newSuccessor : oldSuccessor);
        return true;
    }

private:
    Rack& rack;
    COMP::Component& component;
    COMP::Component* oldSuccessor;
    COMP::Component* newSuccessor;
};

constexpr std::size_t kClipboardIncrement = 16384;

// Null without a database or control database; the callers then skip their work.
RealTimeControlDB* RealTime(const Database* db) {
    return db ? db->GetRealTimeControlDB() : nullptr;
}

} // namespace

Rack::Rack() = default;

Rack::~Rack() {
    // All components hear of the teardown while the list is still whole; only then does the second
    // loop take them out.
    for (COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        c->OnRackTeardown();
    ComponentsDatabase* registry = GetDatabase() ? GetDatabase()->GetComponentsDatabase() : nullptr;
    while (COMP::Component* c = GetFirst()) {
        // Unlinked before it is given away, without notifications, so that GetFirst moves on and
        // the loop ends.
        Remove(c, false);
        // The queue owns the component once it accepts it; otherwise it is deleted here.
        if (registry == nullptr || !registry->QueueForDeletion(c)) delete c;
    }
}

void Rack::WakeSuspendResumeThread() {
    if (audio) audio->WakeSuspendResumeThread();
}

void Rack::BeginAudioChange(ReadWriteLockHolder& holder, AudioChange kind) {
    switch (kind) {
    case AudioChange::Structure:
    case AudioChange::Rebuild:
        // The audio lock comes before the undo buffer's. Code that takes both has to keep this
        // order, or two threads could wait for each other.
        if (audio) holder.LockAudio(*audio, true);
        if (PM::UndoBuffer* buffer = GetUndoBuffer()) holder.LockUndoBuffer(*buffer);
        break;
    case AudioChange::Read:
        if (audio) holder.LockAudio(*audio, false);
        break;
    case AudioChange::Parameters:
    case AudioChange::Silent:
        break;
    }
}

void Rack::BeginAudioChange(AudioChange kind) {
    // Each nesting level has its own holder: the first begin uses slot 0 and raises the depth to
    // 1, and its end lowers the depth to 0 and releases slot 0. Levels beyond the array are only
    // counted and take no locks, but the count must still rise so that begins and ends pair up.
    if (changeDepth < kMaxChangeDepth) BeginAudioChange(changes[static_cast<std::size_t>(changeDepth)], kind);
    ++changeDepth;
}

void Rack::EndAudioChange(AudioChange) {
    // An end without a begin is ignored, so the depth cannot go below zero.
    if (changeDepth == 0) return;
    --changeDepth;
    if (changeDepth < kMaxChangeDepth) changes[static_cast<std::size_t>(changeDepth)].ReleaseAll();
    // A rebuild asked for inside the change runs once it is over, outside the audio lock.
    if (changeDepth == 0 && rebuildWanted) RequestRebuild();
}

void Rack::SuppressCompilation(bool on) {
    if (on) {
        ++suppressDepth;
        return;
    }
    // An unmatched release changes nothing and an inner one only counts down. The outermost, going
    // from 1 to 0, runs the waiting rebuild, which is put off again if an audio change is still
    // open.
    if (suppressDepth == 0 || --suppressDepth > 0) return;
    if (rebuildWanted) RequestRebuild();
}

void Rack::RequestRebuild() {
    // Any number of requests made in here merge into one flag, which the outermost EndAudioChange
    // or SuppressCompilation(false) picks up.
    if (suppressDepth > 0 || changeDepth > 0) {
        rebuildWanted = true;
        return;
    }
    // Cleared before the work, so that a request put off while the rebuild runs is not lost.
    rebuildWanted = false;
    // The list changed around the loop station: its place follows the user's components.
    if (loopStation != nullptr) loopStation->OnMoved();
    if (audio) audio->RebuildChain();
}

void Rack::ConfigureComponent(COMP::Component& c) {
    // An activated component has been through this already; a second pass would give it a new
    // number and a new audio unit.
    if (c.IsActivated()) return;
    // Comes before the undo scope, because Named looks up the type's name in the component's
    // database.
    if (c.GetDatabase() == nullptr) ShareDatabaseWith(c);
    PM::UndoScope scope(*this, Named("configure ", c));
    // The counter only rises, so a number is not used again when a component leaves the rack.
    instanceCounter += kInstanceNumberStep;
    c.SetInstanceNumber(instanceCounter);
    c.SetRack(this);
    if (c.GetContainer() == nullptr) c.SetContainer(this);
    // The unit is attached and activated before its parameters are created, and the component
    // knows its rack and container by then.
    c.AttachAudio(c.NewAudio());
    (void)c.ActivateAudio();
    // A component without an audio unit simply gets no parameters.
    if (COMP::ComponentAudioBase* unit = c.GetAudio()) {
        unit->CreateParameters();
        unit->OnParametersCreated();
    }
}

void Rack::AddFixedComponents() {
    Database* db = GetDatabase();
    ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    if (registry == nullptr) return;
    for (int type : kFixedComponentTypes) {
        // Types already in the rack are passed over, so a second call adds only what is lacking.
        if (GetComponentOfType(type) != nullptr) continue;
        std::unique_ptr<COMP::Component> c = registry->CreateComponent(type);
        if (!c) continue;
        ConfigureComponent(*c);
        // The qualified call reaches the plain list operation and not the AppendComponent overload
        // that submits a LinkCommand. From here on the list holds the pointer that the unique_ptr
        // gave up.
        ComponentContainer::AppendComponent(c.release(), true);
    }
    if (COMP::Component* out = GetAudioOut()) {
        // Puts the volume directly in front of the output, wherever the order of
        // kFixedComponentTypes left it.
        if (COMP::Component* volume = GetComponentOfType(kPresetVolumeType)) Move(volume, out, false, true);
        if (COMP::ComponentAudioBase* unit = out->GetAudio())
            if (COMP::ParameterBase* pv = unit->FindParameterById(u"PV")) pv->SetValueFloat(0.5f);
    }
    RequestRebuild();
}

// Undo and redo reach these steps outside any submission: they take the audio change themselves.
class Rack::ListChange {
public:
    // Within an open change the guard does nothing. The answer is stored because changeDepth has
    // risen by the time the destructor needs it.
    explicit ListChange(Rack& r)
        : rack(r)
        , outside(r.changeDepth == 0) {
        if (outside) rack.BeginAudioChange(AudioChange::Structure);
    }
    ~ListChange() {
        if (outside) rack.EndAudioChange(AudioChange::Structure);
    }
    ListChange(const ListChange&) = delete;
    ListChange& operator=(const ListChange&) = delete;

private:
    Rack& rack;
    bool outside;
};

void Rack::LinkForUndo(COMP::Component& c, COMP::Component* successor) {
    // Stays open to the end of the step, so RequestRebuild below only sets its flag. The rebuild
    // follows when the guard, or the change around it, ends.
    const ListChange change(*this);
    InsertRelative(&c, successor, false, true);
    // Undo and redo come through here too, so the loop station pointer follows the component in
    // and out of the rack.
    if (c.GetTypeId() == kLoopStationType && loopStation == nullptr) loopStation = &c;
    RequestRebuild();
}

void Rack::UnlinkForUndo(COMP::Component& c) {
    const ListChange change(*this);
    // Done before the removal, so that neither the selection nor the anchor names a component
    // outside the list.
    Deselect(c);
    Remove(&c, true);
    // Out of the rack, the unit gives up its data (a delay's lines, a loop's takes); a link brings them back.
    c.ReleaseAudio();
    if (loopStation == &c) loopStation = nullptr;
    RequestRebuild();
}

void Rack::MoveForUndo(COMP::Component& c, COMP::Component* successor) {
    const ListChange change(*this);
    Move(&c, successor, false, true);
    RequestRebuild();
}

// Takes over a component that no list or smart pointer holds. The registry's queue gets it if
// there is one and it accepts; otherwise it is deleted at once.
void Rack::DisposeUnowned(COMP::Component* c) {
    if (c == nullptr) return;
    Database* db = GetDatabase();
    ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    if (registry == nullptr || !registry->QueueForDeletion(c)) delete c;
}

// The end of the user's chain: in front of the first fixed component after the input stage that refuses the
// component as its predecessor or belongs to the group that runs after the user's chain; and in front of a loop
// station at the chain's end that refuses to be followed (at the tail).
COMP::Component* Rack::DefaultReference(const COMP::Component& c) const {
    // The search starts behind the input stage, or at the head of the list if there is none.
    const COMP::Component* in = GetComponentOfType(kAudioInType);
    COMP::Component* end = nullptr;
    for (COMP::Component* f = in ? in->next : GetFirst(); f != nullptr && end == nullptr; f = f->next)
        if (f->IsFixed() && (!f->AcceptsPredecessor(&c) || IsBackGroupType(f->GetTypeId()))) end = f;
    // Take in, A, L, X, out, where L is the loop station and X the first fixed component that ends
    // the user's chain. The result is X, so a new component lands between L and X; if L refuses to
    // be followed, the result is L and it lands between A and L. Null means the end of the list.
    COMP::Component* last = end != nullptr ? end->previous : GetLast();
    if (last != nullptr && last != &c && last == loopStation && !last->AcceptsSuccessor(&c)) return last;
    return end;
}

// Tells whether the component may stand in front of the successor, null being the end. It may be
// in the list already or still be waiting for a place.
bool Rack::TakesPlace(const COMP::Component& c, const COMP::Component* successor) const {
    if (successor == &c) return true;
    const COMP::Component* predecessor = successor != nullptr ? successor->previous : GetLast();
    // A component that already stands in front of the successor would be its own neighbour, so the
    // one before it counts: for c in A c B with successor B, that is A.
    if (predecessor == &c) predecessor = c.previous;
    // Of the neighbours, only the loop station is asked; the rest take any component.
    if (predecessor != nullptr && predecessor == loopStation && !predecessor->AcceptsSuccessor(&c)) return false;
    if (successor != nullptr && successor == loopStation && !successor->AcceptsPredecessor(&c)) return false;
    // A loop station being placed must also agree to its own successor.
    return c.GetTypeId() != kLoopStationType || c.IsValidNeighbour(successor);
}

void Rack::Place(std::unique_ptr<COMP::Component> c, COMP::Component* successor) {
    // Taken while the pointer still owns the component; the reference stays good after the release
    // below.
    COMP::Component& placed = *c;
    ConfigureComponent(placed);
    (void)c.release(); // the command holds it until it is linked
    (void)PerformCommand(std::make_unique<LinkCommand>(*this, placed, successor, true), AudioChange::Structure);
}

// Lines the dependents up directly behind the head in their own order. With H X D1 in the list and
// D2 not yet in it, D1 moves in front of X and D2 is placed after it, giving H D1 D2 X. Each step
// reads previous->next afresh, so it relies on the command before it having been applied.
void Rack::InsertDependents(COMP::Component& head) {
    COMP::Component* previous = &head;
    for (int i = 0; i < head.GetDependentCount(); ++i) {
        COMP::Component* d = head.GetDependent(i);
        if (d == nullptr || d == &head) continue;
        if (IsInList(d)) {
            // A dependent already in place gets no command, which keeps empty steps out of the
            // undo group.
            if (previous->next != d)
                (void)PerformCommand(std::make_unique<MoveCommand>(*this, *d, d->next, previous->next),
                                     AudioChange::Structure);
        } else {
            // Ownership of a dependent outside the list passes to Place here.
            Place(std::unique_ptr<COMP::Component>(d), previous->next);
        }
        previous = d;
    }
}

COMP::Component* Rack::InsertComponent(std::unique_ptr<COMP::Component> component, bool switchOn,
                                       COMP::Component* reference, bool defaultPosition, bool before,
                                       bool withDependents) {
    if (!component) return nullptr;
    COMP::Component& c = *component;
    // A reference from outside this rack counts as none.
    if (reference != nullptr && !IsInList(reference)) reference = nullptr;
    if (reference == nullptr && defaultPosition) {
        reference = DefaultReference(c);
        // DefaultReference names the component to stand in front of, so the caller's choice of
        // side no longer applies.
        before = true;
    }
    // Commands know only successors, so behind R turns into in front of R->next. In A B C, behind
    // B gives C, and behind C gives null, the tail.
    COMP::Component* successor = reference == nullptr ? nullptr : before ? reference : reference->next;
    {
        PM::UndoScope scope(*this, Named("insert ", c));
        // Holds the rebuild back until the component and its dependents are all linked.
        SuppressCompilation(true);
        Place(std::move(component), successor);
        if (withDependents) InsertDependents(c);
        SuppressCompilation(false);
    }
    // Comes after the undo scope has closed, so switching on is not part of the insert step. The
    // reference is still good, as the rack holds the component now.
    if (switchOn) c.SwitchOnAudio(true);
    return &c;
}

COMP::Component* Rack::AppendComponent(std::unique_ptr<COMP::Component> component) {
    if (!component) return nullptr;
    COMP::Component& c = *component;
    PM::UndoScope scope(*this, Named("append ", c));
    // This is the real end of the list, behind the fixed components too; neither TakesPlace nor
    // the dependents are considered.
    Place(std::move(component), nullptr);
    return &c;
}

void Rack::MoveComponent(COMP::Component& c, COMP::Component* reference, bool after) {
    if (!IsInList(&c) || &c == reference || (reference != nullptr && !IsInList(reference))) return;
    COMP::Component* to = reference == nullptr ? nullptr : after ? reference->next : reference;
    // Leaves out moves that change nothing. In A B C, moving A in front of B gives A's own
    // successor, and moving B behind A gives B itself.
    if (to == c.next || to == &c || !TakesPlace(c, to)) return;
    PM::UndoScope scope(*this, Named("move ", c));
    (void)PerformCommand(std::make_unique<MoveCommand>(*this, c, c.next, to), AudioChange::Structure);
}

std::unique_ptr<COMP::Component> Rack::RemoveComponent(COMP::Component& c, bool deleteIt) {
    if (!IsInList(&c)) return nullptr;
    Database* db = GetDatabase();
    ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    // The name is built now, while the component is certain to exist; it may be gone by the end of
    // the call.
    PM::UndoScope scope(*this, Named("Remove ", c));
    SuppressCompilation(true);
    // Dependents leave first, the last one foremost. From H D1 D2 X, the removals of D2, D1 and H
    // each record X as successor, so undoing them in reverse links H, D1 and D2 in front of X in
    // the right order.
    for (int i = c.GetDependentCount(); i-- > 0;)
        if (COMP::Component* d = c.GetDependent(i); d != nullptr && d != &c && IsInList(d)) (void)RemoveComponent(*d);
    std::unique_ptr<COMP::Component> handedBack;
    if (deleteIt && registry != nullptr) {
        (void)PerformCommand(std::make_unique<LinkCommand>(*this, c, c.next, false), AudioChange::Structure);
        PM::UndoBuffer* buffer = GetUndoBuffer();
        // The unlink is a command of its own and comes first; the registry then takes ownership,
        // and the last argument tells it whether the removal is being recorded.
        registry->DisposeComponent(std::unique_ptr<COMP::Component>(&c), true,
                                   buffer != nullptr && buffer->IsRecording() && IsRecording());
    } else {
        // Without deletion or without a registry no command is made, so undo does not bring the
        // component back. It is returned to the caller, or destroyed below when deletion was asked
        // for, in which case the result is null.
        UnlinkForUndo(c);
        if (RealTimeControlDB* rt = RealTime(db)) rt->ReleaseComponent(c);
        handedBack.reset(&c);
        if (deleteIt) handedBack.reset();
    }
    SuppressCompilation(false);
    return handedBack;
}

void Rack::ClearRack() {
    PM::UndoScope scope(*this, Translated("Clear Rack"));
    SuppressCompilation(true);
    for (COMP::Component* c = GetLast(); c != nullptr;) {
        // Read before the removal, which cuts the component's links.
        COMP::Component* previous = c->previous;
        if (c->IsUserComponent() && IsInList(c)) (void)RemoveComponent(*c);
        c = previous;
    }
    SuppressCompilation(false);
}

// Fixed components cannot be selected, except for the loop station.
bool Rack::IsSelectable(const COMP::Component& c) const {
    if (!c.IsVisible()) return false;
    return !c.IsFixed() || c.GetTypeId() == kLoopStationType;
}

void Rack::SelectComponent(COMP::Component& c, bool add) {
    if (!IsInList(&c) || !IsSelectable(c)) return;
    if (!add) selection.clear();
    // Skips null, components outside this list and those already selected, so each appears at most
    // once.
    auto select = [this](COMP::Component* s) {
        if (s != nullptr && IsInList(s) && std::find(selection.begin(), selection.end(), s) == selection.end())
            selection.push_back(s);
    };
    select(&c);
    for (int i = 0; i < c.GetDependentCount(); ++i)
        select(c.GetDependent(i));
    // The anchor is the component that was asked for, not one of the dependents selected with it.
    anchor = &c;
    if (Database* db = GetDatabase()) db->GetListener().OnLayoutChanged(c);
}

// Asks for no membership in the list, so it also serves to drop components that have left it.
void Rack::Deselect(const COMP::Component& c) {
    std::erase(selection, &c);
    if (anchor == &c) anchor = nullptr;
}

void Rack::DeselectComponent(COMP::Component& c) {
    Deselect(c);
    for (int i = 0; i < c.GetDependentCount(); ++i)
        if (COMP::Component* d = c.GetDependent(i)) Deselect(*d);
    if (Database* db = GetDatabase()) db->GetListener().OnLayoutChanged(c);
}

void Rack::SelectAllComponents() {
    // Adds to the selection in rack order, so the anchor ends up on the last selectable component.
    PM::UndoScope scope(*this, Translated("Select All Components"));
    for (COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        if (IsSelectable(*c)) SelectComponent(*c, true);
}

void Rack::ClearSelection() {
    selection.clear();
    anchor = nullptr;
}

bool Rack::IsSelected(const COMP::Component& c) const {
    return std::find(selection.begin(), selection.end(), &c) != selection.end();
}

// Last in the order of the rack, not the one selected most recently.
COMP::Component* Rack::LastSelected() const {
    for (COMP::Component* c = GetLast(); c != nullptr; c = c->previous)
        if (IsSelected(*c)) return c;
    return nullptr;
}

void Rack::ClearSelectedComponents() {
    if (selection.empty()) return;
    PM::UndoScope scope(*this, Translated("Clear Selected Components"));
    SuppressCompilation(true);
    // A head's removal takes its dependents along, so each pass starts again from what is still selected.
    while (!selection.empty()) {
        // Each pass shortens the selection, so the loop ends: removing a component deselects it in
        // UnlinkForUndo, and one no longer in the list is dropped directly.
        COMP::Component* c = selection.back();
        if (IsInList(c))
            (void)RemoveComponent(*c);
        else
            Deselect(*c);
    }
    SuppressCompilation(false);
}

void Rack::CutComponents() {
    if (selection.empty()) return;
    PM::UndoScope scope(*this, Translated("Cut Components"));
    // Must come first, because copying looks for the selected components in the list.
    CopyComponents();
    ClearSelectedComponents();
}

void Rack::CopyComponents() {
    if (selection.empty()) return;
    PM::UndoScope scope(*this, Translated("Copy Components"));
    GP::XmlDocument document;
    GP::XmlNode root;
    GP::XmlNode list;
    if (!document.Create("tv-rack") || !document.GetRootElement(root) ||
        !root.AppendElement(u"non-fix-components", nullptr, &list))
        return;
    // Walks the rack and not the selection, so the text has the components in chain order however
    // they were selected.
    for (COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        if (IsSelected(*c)) c->WriteState(list);
    GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, kClipboardIncrement, kClipboardIncrement) ||
        !document.Write(stream, false))
        return;
    // The write position is the length of the text; the buffer itself grows in increments and can
    // be larger.
    const std::int64_t length = stream.GetMemoryStorage().Tell();
    // The rack keeps its own copy, so pasting here still works when the system clipboard refuses
    // the text.
    clipboard.assign(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                     static_cast<std::size_t>(length));
    (void)PutComponentsOnClipboard(clipboard);
}

bool Rack::HasClipboard() const {
    return !clipboard.empty() || GetComponentsFromClipboard().has_value();
}

void Rack::PasteComponents() {
    // The system clipboard goes first and may hold a copy from another instance; the rack's own
    // text is the fallback.
    const std::string text = GetComponentsFromClipboard().value_or(clipboard);
    if (text.empty()) return;
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    GP::XmlDocument document;
    GP::XmlNode root;
    GP::XmlNode list;
    if (!document.Parse(stream, static_cast<std::int64_t>(text.size())) || !document.GetRootElement(root) ||
        !GP::FindKeyedChild(root, u"non-fix-components", list))
        return;
    // Everything is read into staged components before the rack is touched, so a failure here
    // leaves the chain and the selection as they were.
    Staged staged;
    if (!StageComponents(list, true, staged)) return;
    PM::UndoScope scope(*this, Translated("Paste Components"));
    SuppressCompilation(true);
    // Read before ClearSelection, which would leave nothing to paste behind.
    COMP::Component* after = LastSelected();
    COMP::Component* successor = after ? after->next : nullptr;
    // With nothing selected, the first staged component decides the default place for the whole
    // group.
    if (after == nullptr && !staged.empty()) successor = DefaultReference(*staged.front());
    ClearSelection();
    std::vector<COMP::Component*> pasted;
    bool stationPasted = false;
    for (auto& c : staged) {
        // A rack has one loop station; a copy's goes with the history's other leftovers.
        const bool station = c->GetTypeId() == kLoopStationType;
        if (station && (loopStation != nullptr || stationPasted)) {
            DisposeUnowned(c.release());
            continue;
        }
        // Where the neighbours refuse it, the component goes to its default place instead.
        COMP::Component* at = TakesPlace(*c, successor) ? successor : DefaultReference(*c);
        // Neither the wanted nor the default place will do, so this component is given up and the
        // rest go on.
        if (!TakesPlace(*c, at)) {
            DisposeUnowned(c.release());
            continue;
        }
        stationPasted = stationPasted || station;
        pasted.push_back(c.get());
        // The successor stays the same for the whole group, which keeps its order: in front of X,
        // first A and then B gives A B X.
        Place(std::move(c), at);
    }
    for (COMP::Component* c : pasted)
        SelectComponent(*c, true);
    SuppressCompilation(false);
}

COMP::Component* Rack::GetNextComponent(const COMP::Component& c, bool skipInactive) const {
    COMP::Component* n = c.next;
    // Only a component with an inactive audio unit is skipped; one without a unit is returned like
    // an active one.
    while (n != nullptr && skipInactive && n->GetAudio() != nullptr && !n->GetAudio()->IsActive())
        n = n->next;
    return n;
}

COMP::Component* Rack::GetPreviousComponent(const COMP::Component& c, bool skipInactive) const {
    COMP::Component* p = c.previous;
    while (p != nullptr && skipInactive && p->GetAudio() != nullptr && !p->GetAudio()->IsActive())
        p = p->previous;
    return p;
}

// Positions count from 1, and 0 means not found. In the chain in, A, B, where only in is fixed, B
// is at 3, or at 2 with userOnly; a fixed component then gives 0.
int Rack::GetComponentPosition(const COMP::Component& component, bool userOnly) const {
    int position = 0;
    for (const COMP::Component* c = GetFirst(); c != nullptr; c = c->next) {
        if (userOnly && c->IsFixed()) continue;
        ++position;
        if (c == &component) return position;
    }
    return 0;
}

bool Rack::ContainsComponent(const COMP::Component& component) const {
    // Each component is also asked about its own contents, so nested components are found as well.
    for (const COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        if (c == &component || c->ContainsComponent(&component)) return true;
    return false;
}

int Rack::CountUserComponents() const {
    int n = 0;
    for (const COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        n += c->IsFixed() ? 0 : 1;
    return n;
}

int Rack::CountComponentsOfType(int typeId) const {
    int n = 0;
    for (const COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        n += c->GetTypeId() == typeId ? 1 : 0;
    return n;
}

COMP::Component* Rack::GetComponentOfType(int typeId, int n) const {
    // The count n starts at 0 and goes down only on a matching type, as the second test runs only
    // then: with n = 1 the first match lowers it to 0 and the second is returned. A negative n
    // finds nothing.
    for (COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        if (c->GetTypeId() == typeId && n-- == 0) return c;
    return nullptr;
}

// Searches depth first: a component, then all its inner chains, then the next in the list. Null
// inner chains are passed over.
COMP::Component* FindComponentIn(const ComponentContainer& list, const Uuid& uuid) {
    for (COMP::Component* c = list.GetFirst(); c != nullptr; c = c->next) {
        if (c->GetUuid() == uuid) return c;
        for (int i = 0; i < c->GetInnerChainCount(); ++i)
            if (const ComponentContainer* inner = c->GetInnerChain(i))
                if (COMP::Component* found = FindComponentIn(*inner, uuid)) return found;
    }
    return nullptr;
}

COMP::Component* Rack::FindComponent(const Uuid& uuid) const {
    return FindComponentIn(*this, uuid);
}

void Rack::SwitchAllToStereo() {
    for (COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        if (!c->IsFixed()) c->SetStereo(true);
}

void Rack::LearnInputGate() {
    COMP::Component* in = GetComponentOfType(kAudioInType);
    COMP::ComponentAudioBase* unit = in ? in->GetAudio() : nullptr;
    // Does nothing if the input stage, its audio unit or the parameter is absent.
    if (COMP::ParameterBase* learn = unit ? unit->FindParameterByName(u"Learn") : nullptr) learn->SetValueBool(true);
}

COMP::Component* Rack::InsertNewComponent(int typeId, std::u16string_view presetName, bool stereo) {
    Database* db = GetDatabase();
    ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    if (registry == nullptr) return nullptr;
    PM::UndoScope scope(*this, Translated("Insert Component"));
    COMP::ComponentPresetSource* presets = db->GetLocalPresets();
    auto applyPreset = [&](COMP::Component& c) {
        if (presets != nullptr && !presetName.empty()) (void)presets->LoadComponentPreset(c, presetName);
    };
    // With one component of this type selected, a named preset is loaded into it and no second one
    // is inserted.
    if (selection.size() == 1 && selection.front()->GetTypeId() == typeId && !presetName.empty()) {
        applyPreset(*selection.front());
        return selection.front();
    }
    if (typeId == kLoopStationType && loopStation != nullptr) return nullptr;
    std::unique_ptr<COMP::Component> created = registry->CreateComponent(typeId);
    // Every rack has its one of each fixed component already.
    if (!created || created->IsFixed()) return nullptr;
    SuppressCompilation(true);
    // Read before the selection is cleared, as in PasteComponents.
    COMP::Component* after = LastSelected();
    ClearSelection();
    // After the selection when its neighbours take the new component there, else at the default place.
    COMP::Component* successor = after != nullptr ? after->next : DefaultReference(*created);
    // The default place is tried as a second choice. If that is refused too, created still owns
    // the component and destroys it on return.
    if (!TakesPlace(*created, successor)) successor = DefaultReference(*created);
    if (!TakesPlace(*created, successor)) {
        // This early exit has to undo the suppression itself, or later rebuilds would stay
        // blocked.
        SuppressCompilation(false);
        return nullptr;
    }
    // defaultPosition is false because the place is settled: a null successor means the tail here,
    // not a new search.
    COMP::Component* c = InsertComponent(std::move(created), false, successor, false, true, true);
    // Waits until after the insertion, since ConfigureComponent creates the parameters on that
    // path.
    applyPreset(*c);
    if (stereo) c->SetStereo(true);
    if (c->WantsCompanions()) {
        COMP::Component* previous = c;
        for (int i = 0; i < c->GetCompanionCount(); ++i) {
            std::unique_ptr<COMP::Component> companion = registry->CreateComponent(c->GetCompanionTypeId(i));
            if (!companion) continue;
            // Each companion goes directly behind the one before, so c with K1 and K2 reads c K1
            // K2. A type the registry cannot create is skipped and leaves no gap.
            COMP::Component* placed = InsertComponent(std::move(companion), false, previous->next, false, true, true);
            // Called once the companion is configured and linked.
            c->SetupCompanion(i, placed);
            if (stereo) placed->SetStereo(true);
            previous = placed;
        }
    }
    SuppressCompilation(false);
    return c;
}

void Rack::OnParameterChanged(COMP::ParameterBase& parameter) {
    if (RealTimeControlDB* rt = RealTime(GetDatabase())) rt->GetHostAutomation().OnParameterChanged(parameter);
}

void Rack::OnSoundModified() {
    if (Database* db = GetDatabase())
        if (SoundDatabase* sound = db->GetSoundDatabase()) sound->SetModified();
}

void Rack::ReleaseComponent(COMP::Component& component) {
    if (RealTimeControlDB* rt = RealTime(GetDatabase())) rt->ReleaseComponent(component);
}

void Rack::OnUnitInserted(COMP::ComponentAudioBase& unit) {
    RealTimeControlDB* rt = RealTime(GetDatabase());
    if (rt == nullptr) return;
    // Modulators are registered whether or not the unit is automated by the host.
    for (COMP::Modulator* m : unit.GetModulators())
        rt->GetModulation().AddModulator(*m);
    if (unit.IsHostAutomated()) rt->GetHostAutomation().RegisterComponent(unit);
    // Goes over the whole rack and not just this unit, after its modulators have been added.
    rt->GetLayer().RebindAssignments(*this);
}

void Rack::OnUnitRemoved(COMP::ComponentAudioBase& unit) {
    RealTimeControlDB* rt = RealTime(GetDatabase());
    if (rt == nullptr) return;
    for (COMP::Modulator* m : unit.GetModulators())
        rt->GetModulation().RemoveModulator(*m);
    // Called without asking IsHostAutomated, so a unit whose setting has changed since it was
    // inserted is not left registered.
    rt->GetHostAutomation().UnregisterComponent(unit);
    rt->GetLayer().DetachAudioUnit(unit);
}

void Rack::RegisterAutomation(COMP::ComponentAudioBase& unit) {
    if (RealTimeControlDB* rt = RealTime(GetDatabase())) rt->GetHostAutomation().RegisterComponent(unit);
}

void Rack::UnregisterAutomation(COMP::ComponentAudioBase& unit) {
    if (RealTimeControlDB* rt = RealTime(GetDatabase())) rt->GetHostAutomation().UnregisterComponent(unit);
}

} // namespace MV::TAV::DB
