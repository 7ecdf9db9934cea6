/*
 * Stores and restores a combinator's parameter connections, as XML state and as a binary chunk,
 * and empties the global effects container at rack teardown. Connections are grouped by an integer
 * key, and both formats write one flat record per connection with its key repeated. Both readers
 * fill a local map and put it in place only at the end. They differ on bad data: the XML reader
 * skips a faulty entry, while the chunk reader rejects the whole block.
 */
#include "components/modulators/tools/Container.h"

#include "components/framework/ComponentUI.h"
#include "components/framework/StateIO.h"
#include "gp/text/Numbers.h"
#include "rack/databases/UuidText.h"
#include "rack/model/Rack.h"
#include "rack/registry/ComponentsDatabase.h"

namespace MV::TAV::COMP {

// Appends without looking for an equal connection, so a duplicate is kept. The controls of a
// current view are rebound because the set they reflect has just changed.
void Combinator::AddConnection(int row, int column, ParameterConnection connection) {
    GetConnections(row, column).push_back(std::move(connection));
    if (DB::Database* db = GetDatabase()) db->GetListener().OnSoundModified();
    if (HasCurrentView())
        if (ComponentUI* view = GetCurrentView()) view->RebindConnectionControls();
}

void Combinator::WriteState(GP::XmlNode& parent) const {
    Component::WriteState(parent);
    GP::XmlNode element;
    GP::XmlNode list;
    if (connections.empty() || !GP::FindKeyedChild(parent, u"component", element)) return;
    // The element just written is the last "component" of the parent.
    for (GP::XmlNode next = element; next.NextSiblingElement();)
        if (next.GetName() == u"component") element = next;
    if (!element.AppendElement(u"connections", nullptr, &list)) return;
    for (const auto& [key, queue] : connections)
        for (const ParameterConnection& c : queue) {
            GP::XmlNode node;
            if (!list.AppendElement(u"connection", nullptr, &node)) continue;
            node.SetAttribute(u"key", GP::IntToWString(key));
            node.SetAttribute(u"target", DB::UuidToText(c.target));
            node.SetAttribute(u"parameter", c.parameter);
        }
}

void Combinator::ReadState(const GP::XmlNode& element) {
    Component::ReadState(element);
    GP::XmlNode list;
    if (!GP::FindKeyedChild(element, u"connections", list)) return;
    std::map<int, Connections> read;
    int count = 0;
    GP::XmlNode node = list;
    for (bool more = node.FirstChildElement(); more && count < kMaxStoredConnections;
         more = node.NextSiblingElement()) {
        const auto key = ParseUnsigned(node.GetAttributeValue(u"key"));
        const auto target = DB::UuidFromText(node.GetAttributeValue(u"target"));
        // The map's key is an int, so 0x80000000 and above cannot be held. A skipped entry does
        // not count towards the limit.
        if (node.GetName() != u"connection" || !key || *key > 0x7fffffffu || !target) continue;
        read[static_cast<int>(*key)].push_back({*target, node.GetAttributeValue(u"parameter")});
        ++count;
    }
    // A copy's switches drive the copy's own contents, which took new uuids.
    for (auto& entry : read)
        for (ParameterConnection& c : entry.second)
            for (const auto& [stored, fresh] : GetRenamedContents())
                if (c.target == stored) c.target = fresh;
    connections = std::move(read);
}

void Combinator::WriteChunk(GP::Stream& stream) const {
    ComponentContainer::WriteChunk(stream);
    GP::ChunkBlockWrite block(stream, kConnectionsBlockVersion);
    // The reader needs the total before the first record: two connections under one key and one
    // under another give 3.
    std::int32_t count = 0;
    for (const auto& entry : connections)
        count += static_cast<std::int32_t>(entry.second.size());
    block.WriteInt32(count);
    for (const auto& [key, queue] : connections)
        for (const ParameterConnection& c : queue) {
            // Key, parameter, target: ReadChunk takes the fields in this same order. The uuid goes
            // through the stream itself, not through the block.
            block.WriteInt32(key);
            block.WriteWideString(c.parameter);
            DB::WriteUuid(stream, c.target);
        }
    block.Close();
}

// The base part is read first, so a failure further down leaves that part already read while the
// connections keep their former value.
bool Combinator::ReadChunk(GP::Stream& stream) {
    if (!ComponentContainer::ReadChunk(stream)) return false;
    std::map<int, Connections> read;
    try {
        BlockReader block(stream);
        std::int32_t count = 0;
        if (!block->ReadInt32(count) || count < 0 || count > kMaxStoredConnections) return false;
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t key = 0;
            ParameterConnection c;
            // ReadUuid works on the stream and returns nothing that is checked here, so the room
            // left in the block is tested before it is called.
            if (!block->ReadInt32(key) || key < 0 || !block->ReadWideString(c.parameter) || !block.HasRoomForBlock())
                return false;
            DB::ReadUuid(stream, c.target);
            read[key].push_back(std::move(c));
        }
        if (!block->Finish()) return false;
    } catch (const GP::ChunkBlockError&) {
        return false;
    }
    connections = std::move(read);
    return true;
}

void GlobalFx::OnRackTeardown() {
    DB::Database* db = GetDatabase();
    DB::ComponentsDatabase* registry = db ? db->GetComponentsDatabase() : nullptr;
    // Works from the last component back. Each one is removed before it is destroyed, so the
    // container does not keep a pointer to a dead component, and the loop ends once none is left.
    while (Component* c = GetLast()) {
        Remove(c, false);
        if (registry != nullptr)
            registry->DisposeComponent(std::unique_ptr<Component>(c), false, false);
        else
            delete c;
    }
}

} // namespace MV::TAV::COMP
