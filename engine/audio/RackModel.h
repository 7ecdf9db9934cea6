#pragma once
// What the audio class needs of the rack model above it: the chain compiled from the rack's components, the rate
// they run at, their share of the instrument's state, and the events they take on the audio thread (automation
// slots, controller assignments). The model lives in a higher layer and plugs itself in here.

#include "engine/events/EventVariant.h"
#include "engine/rack/ProcessingChain.h"
#include "gp/xml/XmlDocument.h"
#include "presets/library/PresetRackState.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace MV::PM {
class UndoBuffer;
}

namespace MV::TAV::DB {
class Database;
}

namespace MV::TAV::AUDIO {

class Rack;
class TolvarAudioClassTV;

class RackModel : public EventHandler {
public:
    virtual ~RackModel() = default;

    // Main thread: the audio class hands over its audio rack once it made it, and null before the rack goes, so
    // that the model's own edits reach the running chain.
    virtual void AttachEngine(Rack* /*rack*/, TolvarAudioClassTV* /*engine*/) {}
    // Work that must not run on the audio thread (a learned controller, removed components to delete).
    [[nodiscard]] virtual bool HasPendingWork() const { return false; }
    virtual void RunPendingWork() {}

    // Main thread, while no chain holds the units: the rack's rate (twice the host's in hi-res).
    virtual void SetSampleRate(float rate) = 0;
    // Main thread: the components in their order, compiled; the audio class installs the chain.
    [[nodiscard]] virtual std::unique_ptr<ProcessingChain> BuildChain() = 0;
    // Main thread: compiles the chain and installs it in the rack, as one step for the model's other threads.
    virtual void InstallInto(Rack& rack);
    // The database and rack content of the state document, appended to its root.
    virtual void WriteContent(GP::XmlNode& root) const = 0;
    // Main thread, while the chain runs: whether ReadContent would take the content, without changing anything.
    [[nodiscard]] virtual bool CheckContent(const GP::XmlNode& /*root*/, std::u16string& /*error*/) const {
        return true;
    }
    // Main thread, while no chain holds the units. All or nothing: false, with a message for the user and the rack
    // as it was, for content it cannot take. The audio class compiles the rack again afterwards.
    [[nodiscard]] virtual bool ReadContent(const GP::XmlNode& root, std::u16string& error) = 0;
    // The user's components in rack order, by type and name, for the preset library's index of a saved rack.
    [[nodiscard]] virtual std::vector<PM::MGR::PresetRackComponent> ListUserComponents() const { return {}; }
    // The instance's hub and its undo history; null for a model without them.
    [[nodiscard]] virtual DB::Database* GetInstanceDatabase() { return nullptr; }
    [[nodiscard]] virtual PM::UndoBuffer* GetUndoBuffer() const { return nullptr; }
    // The host automation list: slots in use and the name of the parameter behind each.
    [[nodiscard]] virtual int GetAutomationSlotCount() const { return 0; }
    [[nodiscard]] virtual std::u16string GetAutomationSlotName(int /*slot*/) const { return {}; }
};

// How the state document travels as bytes in the host's project. Without one it is the framed document itself;
// the host layer gives the sound document form.
class StateFormat {
public:
    virtual ~StateFormat() = default;
    [[nodiscard]] virtual bool Encode(const GP::XmlDocument& state, std::vector<std::byte>& bytes) = 0;
    // False for bytes that are not a whole state.
    [[nodiscard]] virtual bool Decode(std::span<const std::byte> bytes, GP::XmlDocument& state) = 0;
};

} // namespace MV::TAV::AUDIO
