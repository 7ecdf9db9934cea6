#pragma once
// Everything that moves parameters while the sound plays: modulation connections, the host's automation slots
// and the controller assignments. Its document, "realtimecontroldb", holds the three databases' elements.

#include "rack/databases/AELayer.h"
#include "rack/databases/HostAutomationDB.h"
#include "rack/databases/ModulationDatabase.h"

namespace MV::TAV::DB {

class RealTimeControlDB : public DatabaseOwner {
public:
    void OnDatabaseSet() override;

    [[nodiscard]] ModulationDatabase& GetModulation() { return modulation; }
    [[nodiscard]] HostAutomationDB& GetHostAutomation() { return automation; }
    [[nodiscard]] RemoteControlDatabase& GetRemoteControl() { return remote; }
    [[nodiscard]] AELayer& GetLayer() { return remote.GetLayer(); }

    // A component leaves the rack: its parameters lose their automation slots, the connections that drive them
    // and their assignments, and its modulators lose what they drive, each an undoable step of the open group.
    // The components of its own chains (a container's) leave with it. A unit-less component is left alone.
    void ReleaseComponent(COMP::Component& component);

    void Write(GP::XmlNode& parent) const;
    void Read(const GP::XmlNode& parent, const Rack& rack);
    void Clear();

private:
    ModulationDatabase modulation;
    HostAutomationDB automation;
    RemoteControlDatabase remote;
};

} // namespace MV::TAV::DB
