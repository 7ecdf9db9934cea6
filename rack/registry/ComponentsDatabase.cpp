/*
 * Keeps the table of component types, creates components from it and takes removed ones in until
 * they can be deleted. Setup fills the table, and CreateComponent looks a type up there and gives
 * the new component this registry's Database. A removed component comes back through
 * DisposeComponent, which either queues it at once or wraps it in a DeleteComponent command that
 * queues it when the history discards it. DrainDisposedComponents deletes what is queued; Shutdown
 * and the destructor call it too.
 */
#include "rack/registry/ComponentsDatabase.h"

#include "gp/locale/TranslationTable.h"
#include "gp/text/Numbers.h"
#include "rack/undo/UndoBuffer.h"

namespace MV::TAV::DB {

ComponentsDatabase::ComponentsDatabase() = default;

ComponentsDatabase::~ComponentsDatabase() {
    // Nothing may stay queued: no chain can refer to a component once the registry goes.
    DrainDisposedComponents();
}

// Calls a pure virtual method, so it must run on the finished derived object, not from this
// class's constructor.
void ComponentsDatabase::Setup() {
    RegisterComponentTypes();
    BuildCategoryTable();
    registered = true;
}

void ComponentsDatabase::Shutdown() {
    if (registered) {
        ClearDescriptors();
        registered = false;
    }
    DrainDisposedComponents();
}

void ComponentsDatabase::RegisterDescriptor(std::unique_ptr<COMP::ComponentDescriptor> descriptor) {
    if (!descriptor) return;
    const COMP::ComponentDescriptor* d = descriptor.get();
    // The first descriptor of a type id wins. For a repeated id try_emplace leaves the argument
    // unmoved, and the newcomer is deleted when the method returns.
    auto [it, inserted] = descriptors.try_emplace(d->typeId, std::move(descriptor));
    if (!inserted) return;
    registrationOrder.push_back(d);
    for (const auto& [index, name] : categories)
        if (name == d->category) return;
    // Keys count up from 0 in the order in which the categories first appear, so the third new
    // name gets 2.
    categories.emplace(static_cast<unsigned>(categories.size()), d->category);
}

void ComponentsDatabase::BuildCategoryTable() {
    static const struct {
        const char16_t* name;
        int picture;
        const char16_t* cid;
    } kCategories[] = {
        {u"Amps", 1031, u"Amps.cid"},      {u"Distortion", 1032, u"Distortions.cid"},
        {u"EQ", 1033, u"EQ.cid"},          {u"Modifiers", 1034, u"Modifiers.cid"},
        {u"Mod", 1035, u"Modulators.cid"}, {u"Reverb & Delay", 1036, u"Reverbs.cid"},
        {u"Tools", 1037, u"Tools.cid"},    {u"Vol", 1038, u"Volumes.cid"},
        {u"Hidden", 0, u"Hidden.cid"},
    };
    for (const auto& c : kCategories)
        categoryTable[c.name] = CategoryEntry{c.picture, c.cid};
}

void ComponentsDatabase::ClearDescriptors() {
    // The list holds bare pointers to descriptors that the map owns, so it is emptied first.
    registrationOrder.clear();
    descriptors.clear();
}

std::unique_ptr<COMP::Component> ComponentsDatabase::CreateComponent(int typeId) const {
    const COMP::ComponentDescriptor* d = GetDescriptor(typeId);
    if (d == nullptr) return nullptr;
    std::unique_ptr<COMP::Component> c = d->Create();
    if (c) ShareDatabaseWith(*c);
    return c;
}

void ComponentsDatabase::DisposeComponent(std::unique_ptr<COMP::Component> component, bool undoable, bool record) {
    if (!component) return;
    PM::UndoBuffer* buffer = GetUndoBuffer();
    if (!undoable || buffer == nullptr) {
        (void)QueueForDeletion(component.release());
        return;
    }
    // The buffer's recording switch is the caller's choice for this removal only.
    struct RecordingScope {
        PM::UndoBuffer& buffer;
        bool was;
        ~RecordingScope() { buffer.SetRecording(was); }
    } recording{*buffer, buffer->IsRecording()};
    buffer->SetRecording(record);
    // Destroyed before the recording scope above, so the undo group closes while the caller's
    // record choice still holds.
    PM::UndoScope scope(*this, GP::GetApplicationTranslationTable().TranslateW("Delete Component"));
    if (Database* db = GetDatabase()) db->GetListener().ReleaseComponent(*component);
    (void)PerformCommand(std::make_unique<DeleteComponent>(component.release(), *this), AudioChange::Parameters);
}

bool ComponentsDatabase::DeleteComponent::OnDiscard() {
    // Discarded while undone, the removal's redo branch went: the rack holds the component again.
    if (!IsDone() || component == nullptr) return true;
    (void)registry.QueueForDeletion(component);
    // A further call then stops at the null check and does not queue the component twice.
    component = nullptr;
    return true;
}

const COMP::ComponentDescriptor* ComponentsDatabase::GetDescriptor(int typeId) const {
    const auto it = descriptors.find(typeId);
    return it == descriptors.end() ? nullptr : it->second.get();
}

// The pointer leads into the descriptor and is valid only until ClearDescriptors.
const std::u16string* ComponentsDatabase::GetTypeName(int typeId) const {
    const COMP::ComponentDescriptor* d = GetDescriptor(typeId);
    return d ? &d->displayName : nullptr;
}

int ComponentsDatabase::FindTypeByName(std::u16string_view name) const {
    // The map runs by ascending id, so of two types with the same display name the lower id is
    // returned.
    for (const auto& [id, d] : descriptors)
        if (d->displayName == name) return id;
    return 0;
}

int ComponentsDatabase::DrainDisposedComponents() {
    return disposedComponents.Drain();
}

} // namespace MV::TAV::DB
