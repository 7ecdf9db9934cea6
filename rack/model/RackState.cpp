// The rack's stored forms: the "tv-rack" element and the rack chunk. Both are read whole before anything
// changes, so that a damaged document leaves the running rack as it was.

#include "components/framework/Component.h"
#include "components/framework/StateIO.h"
#include "gp/text/Numbers.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include <algorithm>

namespace MV::TAV::DB {

namespace {

constexpr std::size_t kTransferIncrement = 4096;

// The history's recording switch off for the scope: what the rack reads is a new start, not an edit.
class NotRecording {
public:
    // The switch is remembered as it was found, so scopes may nest and a buffer that was not
    // recording before stays that way afterwards. With a null buffer the scope does nothing.
    explicit NotRecording(PM::UndoBuffer* b)
        : buffer(b)
        , was(b != nullptr && b->IsRecording()) {
        if (buffer) buffer->SetRecording(false);
    }
    // Runs on every way out, so the early returns of Load and ReadBinary need no restoring of
    // their own.
    ~NotRecording() {
        if (buffer) buffer->SetRecording(was);
    }
    // A copy would set the switch back a second time, at the end of its own life.
    NotRecording(const NotRecording&) = delete;
    NotRecording& operator=(const NotRecording&) = delete;

private:
    PM::UndoBuffer* buffer;
    bool was;
};

// Takes ids from 1 to 0x7fffffff: "2000" gives 2000, while "0", "2147483648" and text that
// ParseUnsigned refuses give nullopt. The upper limit keeps the cast to int from changing the
// value.
std::optional<int> TypeOf(const GP::XmlNode& element) {
    const auto id = COMP::ParseUnsigned(element.GetAttributeValue(u"id"));
    if (!id || *id == 0 || *id > 0x7fffffffu) return std::nullopt;
    return static_cast<int>(*id);
}

// Moves one component's state into another of its type through a chunk that the first just wrote.
bool TransferChunk(const COMP::Component& from, COMP::Component& to) {
    GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, kTransferIncrement, kTransferIncrement))
        return false;
    // Writing leaves the position behind the chunk, hence the seek back to the start before the
    // other component reads.
    from.WriteChunk(stream);
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    return to.ReadChunk(stream);
}

// The same way round for the preset part, but without a result: ReadBinary calls it after the user
// components have been replaced, when the load can no longer be refused.
void TransferPresetPart(const COMP::Component& from, COMP::Component& to, int blockVersion) {
    GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, kTransferIncrement, kTransferIncrement))
        return;
    from.WritePresetPartChunk(stream);
    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    to.ReadPresetPartChunk(stream, blockVersion);
}

} // namespace

// The result is in list order. WriteBinary relies on that: it walks the same vector for the chunks
// and again for the preset parts, and ReadBinary pairs the two by position.
std::vector<COMP::Component*> Rack::FixedComponents() const {
    std::vector<COMP::Component*> fixed;
    for (COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        if (c->IsFixed()) fixed.push_back(c);
    return fixed;
}

void Rack::Save(GP::XmlNode& parent) const {
    GP::XmlNode rack;
    GP::XmlNode fixed;
    GP::XmlNode user;
    GP::XmlNode parts;
    if (!parent.AppendElement(u"tv-rack", nullptr, &rack)) return;
    rack.SetAttribute(u"version", GP::IntToWString(kBlockVersion));
    // All three lists are made before any is filled, and a rack without user components still gets
    // its empty "non-fix-components". Load and CanLoad take an empty list there but refuse a
    // document that lacks the element.
    if (!rack.AppendElement(u"fix-components", nullptr, &fixed) ||
        !rack.AppendElement(u"non-fix-components", nullptr, &user) ||
        !rack.AppendElement(u"preset-parts", nullptr, &parts))
        return;
    for (const COMP::Component* c = GetFirst(); c != nullptr; c = c->next)
        c->WriteState(c->IsFixed() ? fixed : user);
    for (const COMP::Component* c : FixedComponents()) {
        GP::XmlNode part;
        if (!parts.AppendElement(u"preset-part", nullptr, &part)) continue;
        // Load finds the component by this id, so the parts may stand in any order here, unlike
        // those of the chunk.
        part.SetAttribute(u"id", GP::IntToWString(c->GetTypeId()));
        c->WritePresetPartXml(part);
    }
}

// Creates, configures and reads one component for each entry but links none of them into the list.
// On false, out still holds those made so far, even the one just refused for its repeated uuid,
// and the caller must pass it to DisposeStaged. An empty list succeeds.
bool Rack::StageComponents(const GP::XmlNode& list, bool freshUuids, Staged& out) {
    Database* db = GetDatabase();
    ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    if (registry == nullptr) return false;
    // FirstChildElement and NextSiblingElement move the node they are called on, so the walk needs
    // a copy of its own.
    GP::XmlNode element = list;
    if (!element.FirstChildElement()) return true;
    do {
        const auto type = TypeOf(element);
        // The limit is tested before the entry's component is made: with 1024 staged, one more
        // entry refuses the whole list.
        if (element.GetName() != u"component" || !type || out.size() >= kMaxStoredComponents) return false;
        std::unique_ptr<COMP::Component> c = registry->CreateComponent(*type);
        if (!c || c->IsFixed()) return false;
        ConfigureComponent(*c);
        // With freshUuids the component ignores the stored uuid during this one read; afterwards
        // it takes stored uuids again.
        c->SetTakesStoredUuid(!freshUuids);
        c->ReadState(element);
        c->SetTakesStoredUuid(true);
        // A stored identity names one component: modulation, assignments and the editor find components by it.
        const bool repeated = !freshUuids && std::any_of(out.begin(), out.end(),
                                                         [&](const auto& s) { return s->GetUuid() == c->GetUuid(); });
        out.push_back(std::move(c)); // disposed of by the caller, as every staged component is
        if (repeated) return false;
    } while (element.NextSiblingElement());
    return true;
}

// Staged components are already configured, so they leave through DisposeUnowned. Releasing each
// pointer first keeps the unique_ptr from deleting the component as well.
void Rack::DisposeStaged(Staged& staged) {
    for (auto& c : staged)
        DisposeUnowned(c.release());
    staged.clear();
}

// Both callers hold the Structure change and have recording switched off. The fixed components
// stay linked throughout, and the staged ones pass to the list, which leaves staged empty.
void Rack::ReplaceUserComponents(Staged& staged) {
    // The selection and its anchor are bare pointers, so they are cleared while the components
    // still exist.
    ClearSelection();
    // Without this pair each unlink and link could recompile the chain; with it the chain is
    // recompiled once, at the closing call.
    SuppressCompilation(true);
    for (COMP::Component* c = GetFirst(); c != nullptr;) {
        // Taken before the unlinking, because afterwards c no longer leads to the rest of the
        // list.
        COMP::Component* next = c->next;
        if (c->IsUserComponent()) {
            UnlinkForUndo(*c);
            DisposeUnowned(c);
        }
        c = next;
    }
    for (auto& c : staged) {
        // Asked anew for each component, since the list has grown by the one before, and asked
        // before release() empties c.
        COMP::Component* successor = DefaultReference(*c);
        LinkForUndo(*c.release(), successor);
    }
    staged.clear();
    SuppressCompilation(false);
}

bool Rack::CanLoad(const GP::XmlNode& parent) const {
    const Database* db = GetDatabase();
    const ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    GP::XmlNode rack;
    GP::XmlNode fixed;
    GP::XmlNode user;
    if (registry == nullptr) return false;
    // Both forms are taken: the "tv-rack" element itself or a parent that contains it.
    if (parent.GetName() == u"tv-rack")
        rack = parent;
    else if (!GP::FindKeyedChild(parent, u"tv-rack", rack))
        return false;
    if (!GP::FindKeyedChild(rack, u"non-fix-components", user)) return false;
    if (GP::FindKeyedChild(rack, u"fix-components", fixed)) {
        std::vector<const COMP::Component*> seen;
        GP::XmlNode element = fixed;
        if (element.FirstChildElement()) do {
                const auto type = TypeOf(element);
                if (element.GetName() != u"component" || !type) return false;
                const COMP::Component* c = GetComponentOfType(*type);
                // In a do loop, continue goes to the condition, so the walk still moves on to the
                // next sibling. An entry of a type that this rack lacks is passed over that way
                // and does not refuse the document.
                if (c == nullptr) continue;
                if (!c->IsFixed() || std::find(seen.begin(), seen.end(), c) != seen.end()) return false;
                seen.push_back(c);
            } while (element.NextSiblingElement());
    }
    GP::XmlNode element = user;
    if (!element.FirstChildElement()) return true;
    int count = 0;
    do {
        const auto type = TypeOf(element);
        if (element.GetName() != u"component" || !type || count++ >= kMaxStoredComponents) return false;
        // Made only to be asked, never configured.
        const std::unique_ptr<COMP::Component> c = registry->CreateComponent(*type);
        if (!c || c->IsFixed()) return false;
    } while (element.NextSiblingElement());
    return true;
}

bool Rack::Load(const GP::XmlNode& parent) {
    GP::XmlNode rack;
    GP::XmlNode fixed;
    GP::XmlNode user;
    if (parent.GetName() == u"tv-rack")
        rack = parent;
    else if (!GP::FindKeyedChild(parent, u"tv-rack", rack))
        return false;
    const bool hasFixed = GP::FindKeyedChild(rack, u"fix-components", fixed);
    if (!GP::FindKeyedChild(rack, u"non-fix-components", user)) return false;

    PM::UndoBuffer* buffer = GetUndoBuffer();
    NotRecording quiet(buffer);
    // The fixed components' entries must name types, each at most once; those this build lacks are skipped.
    std::vector<std::pair<COMP::Component*, GP::XmlNode>> fixedStates;
    if (hasFixed) {
        GP::XmlNode element = fixed;
        if (element.FirstChildElement()) do {
                const auto type = TypeOf(element);
                if (element.GetName() != u"component" || !type) return false;
                COMP::Component* c = GetComponentOfType(*type);
                if (c == nullptr) continue;
                if (!c->IsFixed()) return false;
                for (const auto& [known, node] : fixedStates)
                    if (known == c) return false;
                // Only noted here. Reading a state changes a running component, so it waits until
                // the user's list has been staged as well.
                fixedStates.emplace_back(c, element);
            } while (element.NextSiblingElement());
    }
    Staged staged;
    if (!StageComponents(user, false, staged)) {
        DisposeStaged(staged);
        return false;
    }

    // From here on nothing refuses the document, so the running rack may change. The change stays
    // open until ReleaseAll, over the fixed states, the new user components and the preset parts.
    ReadWriteLockHolder change;
    BeginAudioChange(change, AudioChange::Structure);
    for (auto& [c, element] : fixedStates)
        c->ReadState(element);
    ReplaceUserComponents(staged);
    GP::XmlNode parts;
    if (GP::FindKeyedChild(rack, u"preset-parts", parts)) {
        GP::XmlNode part = parts;
        if (part.FirstChildElement()) do {
                const auto type = TypeOf(part);
                // A part that cannot be used is skipped instead of failing the load, because the
                // rack has already changed.
                if (part.GetName() != u"preset-part" || !type) continue;
                if (COMP::Component* c = GetComponentOfType(*type); c != nullptr && c->IsFixed())
                    c->ReadPresetPartXml(part);
            } while (part.NextSiblingElement());
    }
    change.ReleaseAll();
    // The history points at the components that went. A load that is itself a step being undone or redone keeps
    // it: that step cuts the history around itself.
    if (buffer && !buffer->IsExecuting()) buffer->Reset();
    return true;
}

// The layout is the fixed count with a type id and chunk for each, the user count with the same,
// then a type id and preset part for each fixed component. The parts have no count of their own.
// One fixed and two user components give: 1, id, chunk, 2, id, chunk, id, chunk, id, part.
void Rack::WriteBinary(GP::Stream& stream) const {
    GP::ChunkBlockWrite block(stream, kBlockVersion);
    const std::vector<COMP::Component*> fixed = FixedComponents();
    block.WriteInt32(static_cast<std::int32_t>(fixed.size()));
    for (const COMP::Component* c : fixed) {
        block.WriteInt32(c->GetTypeId());
        c->WriteChunk(stream);
    }
    block.WriteInt32(CountUserComponents());
    for (const COMP::Component* c = GetFirst(); c != nullptr; c = c->next) {
        if (c->IsFixed()) continue;
        block.WriteInt32(c->GetTypeId());
        c->WriteChunk(stream);
    }
    for (const COMP::Component* c : fixed) {
        block.WriteInt32(c->GetTypeId());
        c->WritePresetPartChunk(stream);
    }
    static_assert(kBlockVersion >= kFirstPresetPartVersion);
    block.Close();
}

bool Rack::ReadBinary(GP::Stream& stream) {
    Database* db = GetDatabase();
    ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    if (registry == nullptr) return false;
    PM::UndoBuffer* buffer = GetUndoBuffer();
    NotRecording quiet(buffer);
    // Everything is read into new components first; the fixed ones hand their state over once all proved sound.
    Staged fixedRead;
    Staged userRead;
    int blockVersion = 0;
    // Reads one type id and the chunk behind it. wantFixed refuses a user type in the fixed
    // section and a fixed type in the user's. Only a component that was read completely enters the
    // vector.
    auto readComponent = [&](COMP::BlockReader& block, Staged& into, bool wantFixed) -> bool {
        std::int32_t type = 0;
        if (!block->ReadInt32(type) || !block.HasRoomForBlock()) return false;
        std::unique_ptr<COMP::Component> c = registry->CreateComponent(type);
        if (!c || c->IsFixed() != wantFixed) return false;
        ConfigureComponent(*c);
        if (!c->ReadChunk(stream)) {
            DisposeUnowned(c.release());
            return false;
        }
        into.push_back(std::move(c));
        return true;
    };
    bool ok = true;
    try {
        COMP::BlockReader block(stream);
        blockVersion = block->GetVersion();
        std::int32_t count = 0;
        // The count is bounded before it drives a loop. Every later step tests ok first, so after
        // a failure nothing more is read from the sections.
        ok = blockVersion >= 1 && block->ReadInt32(count) && count >= 0 && count <= kMaxStoredComponents;
        for (std::int32_t i = 0; ok && i < count; ++i)
            ok = readComponent(block, fixedRead, true);
        ok = ok && block->ReadInt32(count) && count >= 0 && count <= kMaxStoredComponents;
        for (std::int32_t i = 0; ok && i < count; ++i)
            ok = readComponent(block, userRead, false);
        // Racks before version 2 carry no preset parts.
        for (auto& c : fixedRead) {
            // For a version 1 block the loop ends at once with ok unchanged, and the preset parts
            // stay as creation and ReadChunk left them.
            if (!ok || blockVersion < kFirstPresetPartVersion) break;
            std::int32_t type = 0;
            // The parts must come in the order of the fixed components read above; a different
            // type id means the data is damaged.
            ok = block->ReadInt32(type) && type == c->GetTypeId() && block.HasRoomForBlock();
            if (ok) c->ReadPresetPartChunk(stream, blockVersion);
        }
        ok = ok && stream.IsGood();
        block->Close();
    } catch (const GP::ChunkBlockError&) {
        // A broken block ends like a failed read: both vectors live outside the try, so what was
        // staged is disposed of below.
        ok = false;
    }
    if (ok) {
        for (auto& c : fixedRead) {
            COMP::Component* own = GetComponentOfType(c->GetTypeId());
            if (own != nullptr && own->IsFixed() && !TransferChunk(*c, *own)) ok = false;
        }
    }
    if (!ok) {
        DisposeStaged(fixedRead);
        DisposeStaged(userRead);
        return false;
    }
    ReadWriteLockHolder change;
    BeginAudioChange(change, AudioChange::Structure);
    ReplaceUserComponents(userRead);
    for (auto& c : fixedRead)
        if (COMP::Component* own = GetComponentOfType(c->GetTypeId()); own != nullptr && own->IsFixed())
            TransferPresetPart(*c, *own, blockVersion);
    change.ReleaseAll();
    // These only carried the state over to the rack's own fixed components. userRead needs no such
    // step, as ReplaceUserComponents emptied it.
    DisposeStaged(fixedRead);
    if (buffer) buffer->Reset();
    return true;
}

} // namespace MV::TAV::DB
