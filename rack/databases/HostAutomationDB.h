#pragma once
// The host's automation list: numbered slots, each mapped to one parameter by its component's uuid and its short
// id. A slot stays with its parameter while the component is out of the rack (its removal may be undone), so
// that the host's lanes keep pointing at the same knob; CleanUp frees the slots of components that are gone.
//
// Threads: the list changes on the GUI thread inside rack edits, which hold the rack's audio lock. Lookups and
// reports come from the thread that changed a parameter, the audio thread among them, and allocate nothing.

#include "gp/identity/Uuid.h"
#include "gp/xml/XmlDocument.h"
#include "rack/database/Database.h"

#include <string>
#include <vector>

namespace MV::TAV::COMP {
class ComponentAudioBase;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {

class Rack;

// The host adapter's side of the list.
class HostAutomationListener {
public:
    virtual void OnAutomationSetChanged() {}
    virtual void OnAutomationValue(int /*index*/, float /*normalised*/) {}
    virtual void OnTouch(int /*index*/, bool /*begin*/) {}

protected:
    ~HostAutomationListener() = default;
};

class HostAutomationDB : public DatabaseOwner {
public:
    static constexpr int kMaxPerComponent = 128;

    struct Slot {
        Uuid component = Uuid::Nil();
        std::u16string id;
        COMP::ParameterBase* parameter = nullptr; // null while the component is out of the rack
    };

    void SetHostListener(HostAutomationListener* l) { host = l; }

    // The unit's automatable parameters in creation order (at most 128), each to its old slot or a new one.
    void RegisterComponent(COMP::ComponentAudioBase& unit);
    // The unit's slots lose their parameters and keep their mapping.
    void UnregisterComponent(COMP::ComponentAudioBase& unit);
    // Binds every slot again to the parameters of the rack's components.
    void Rebuild(const Rack& rack);
    // Frees the slots whose component is no longer in the rack, then rebuilds.
    void CleanUp(const Rack& rack);

    [[nodiscard]] int GetAutomationIndex(const COMP::ParameterBase& parameter) const;
    [[nodiscard]] int GetSlotCount() const { return static_cast<int>(slots.size()); }
    [[nodiscard]] const Slot& GetSlot(int index) const { return slots[static_cast<std::size_t>(index)]; }
    // The host's write to a slot; false for a slot without parameter.
    bool SetFromHost(int index, float normalised);

    // Marks the sound modified for stored parameters of user components (the preset volume's "PV" and the
    // metronome's "Tmp" excepted) and reports the normalised value when the parameter has a slot.
    void OnParameterChanged(COMP::ParameterBase& parameter);
    void BeginTouch(const COMP::ParameterBase& parameter);
    void NotifyHost(const COMP::ParameterBase& parameter);

    // The "host-automationdb" element.
    void Write(GP::XmlNode& parent) const;
    // Replaces the list with the element's slots (gaps kept free), bound to the rack's components.
    void Read(const GP::XmlNode& parent, const Rack& rack);

private:
    void NotifySetChanged() {
        if (host) host->OnAutomationSetChanged();
    }

    std::vector<Slot> slots;
    HostAutomationListener* host = nullptr;
};

} // namespace MV::TAV::DB
