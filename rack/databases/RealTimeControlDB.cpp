/*
 * Hands the owner's database on to the modulation, automation and remote-control members, then
 * runs release, save, load and clear across them. Saving nests their elements in one parent
 * element, and loading looks for that same element. Releasing a component works from the innermost
 * chains outwards and goes through the audio unit's parameters and modulators.
 */
#include "rack/databases/RealTimeControlDB.h"

#include "components/framework/Component.h"
#include "rack/model/ComponentContainer.h"

namespace MV::TAV::DB {

void RealTimeControlDB::OnDatabaseSet() {
    ShareDatabaseWith(modulation);
    ShareDatabaseWith(automation);
    ShareDatabaseWith(remote);
}

void RealTimeControlDB::ReleaseComponent(COMP::Component& component) {
    // What a component's own chains hold leaves with it.
    for (int i = 0; i < component.GetInnerChainCount(); ++i)
        if (const ComponentContainer* inner = component.GetInnerChain(i))
            for (COMP::Component* c = inner->GetFirst(); c != nullptr; c = c->next)
                ReleaseComponent(*c);
    COMP::ComponentAudioBase* unit = component.GetAudio();
    // Tested only after the inner chains, so a component without an audio unit still has its
    // children released.
    if (unit == nullptr) return;
    automation.UnregisterComponent(*unit);
    for (const auto& p : unit->GetParameters()) {
        modulation.RemoveConnectionsTo(*p);
        GetLayer().ClearAssignments(*p);
    }
    for (COMP::Modulator* m : unit->GetModulators())
        modulation.RemoveModulatorConnections(*m);
}

void RealTimeControlDB::Write(GP::XmlNode& parent) const {
    GP::XmlNode element;
    if (!parent.AppendElement(u"realtimecontroldb", nullptr, &element)) return;
    modulation.Write(element);
    automation.Write(element);
    remote.GetLayer().Write(element);
}

void RealTimeControlDB::Read(const GP::XmlNode& parent, const Rack& rack) {
    GP::XmlNode element;
    // A document without the element drops the connections and assignments held so far instead of
    // keeping them.
    if (!GP::FindKeyedChild(parent, u"realtimecontroldb", element)) {
        Clear();
        return;
    }
    modulation.Read(element, rack);
    automation.Read(element, rack);
    GetLayer().Read(element, rack);
}

void RealTimeControlDB::Clear() {
    modulation.Clear();
    GetLayer().Clear();
}

} // namespace MV::TAV::DB
