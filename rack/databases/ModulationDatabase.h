#pragma once
// Connections from modulators (an LFO's output, an envelope) to parameters, each with an amount. Once per control
// step the audio thread sums amount x modulator value over each target's connections and moves the target's
// modulation offset; the parameter's own value stays as the user set it.
//
// Threads: the GUI thread edits the connections under the modulation lock; the audio thread only try-locks it
// (a busy lock skips the pass) and then reads lists whose storage the editors reserved, so the pass allocates
// nothing and never waits.

#include "gp/identity/Uuid.h"
#include "gp/threads/Mutex.h"
#include "gp/xml/XmlDocument.h"
#include "rack/database/BlockingUndoSubscriber.h"

#include <atomic>
#include <string>
#include <vector>

namespace MV::TAV::COMP {
class Modulator;
class ParameterBase;
class Component;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {

class Rack;

class ModulationDatabase : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    struct Source {
        COMP::Modulator* modulator = nullptr;
        float amount = 0.0f;
    };
    struct Target {
        COMP::ParameterBase* parameter = nullptr;
        std::vector<Source> sources;
    };

    ModulationDatabase();
    Database* GetSubscriberDatabase() const override { return GetDatabase(); }

    void AddModulator(COMP::Modulator& modulator);
    void RemoveModulator(COMP::Modulator& modulator);

    // The undoable change of one connection; amount 0 removes it. A non-finite amount is refused.
    void SetConnection(COMP::Modulator& source, COMP::ParameterBase& target, float amount);
    // One undo group setting every connection to the target to 0.
    void RemoveConnectionsTo(COMP::ParameterBase& target);
    // Every connection that starts from the modulator, as undoable steps of the open group.
    void RemoveModulatorConnections(COMP::Modulator& modulator);
    [[nodiscard]] float GetAmount(const COMP::Modulator& source, const COMP::ParameterBase& target) const;
    [[nodiscard]] int CountConnections() const;
    // The parameters the modulator drives, with their amounts, in the order the connections were made.
    struct Connection {
        COMP::ParameterBase* target = nullptr;
        float amount = 0.0f;
    };
    [[nodiscard]] std::vector<Connection> GetConnectionsFrom(const COMP::Modulator& source) const;

    // Audio thread, once per control step.
    void ApplyModulation();

    // The "modulationdb" element; connections name their ends by component uuid and short id.
    void Write(GP::XmlNode& parent) const;
    // Replaces the connections with those of the element whose ends exist in the rack. Not undoable.
    void Read(const GP::XmlNode& parent, const Rack& rack);
    void Clear();

    // The command's step: stores the amount under the lock.
    void StoreAmount(COMP::Modulator& source, COMP::ParameterBase& target, float amount);

    static constexpr std::size_t kReservedTargets = 256;
    static constexpr std::size_t kReservedSources = 16;

private:
    mutable GP::Mutex lock;
    std::vector<Target> targets;
    std::atomic<bool> anyTargets{false}; // written under the lock after `targets`
    std::vector<COMP::Modulator*> modulators;
};

} // namespace MV::TAV::DB
