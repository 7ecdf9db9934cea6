#pragma once
// The rack of user components that the audio class runs: the instance's hub with its type registry, the
// components in their order (each configured as the rack configures a new one, an amplifier followed by its
// cabinet), the chain compiled from their audio units, their share of the state document ("tv-rack") and the host
// automation slots, given to the automatable parameters in the order of the rack.
//
// Threads: everything on the main thread, except HandleEvent, which the audio thread calls.

#include "components/framework/Component.h"
#include "engine/audio/RackModel.h"
#include "engine/components/ComponentChainUnit.h"
#include "rack/database/Database.h"
#include "rack/registry/ComponentsDatabase.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace MV::TAV::AUDIO {

class ComponentRack final : public RackModel {
public:
    static constexpr int kAutomationSlots = 64;

    explicit ComponentRack(std::unique_ptr<DB::ComponentsDatabase> registry);
    ~ComponentRack() override;

    [[nodiscard]] DB::Database& GetDatabase() { return database; }
    [[nodiscard]] DB::ComponentsDatabase& GetRegistry() const { return *database.GetComponentsDatabase(); }

    // A new component of the type at the end of the rack, and its companions after it (an amplifier brings its
    // cabinet). Null for an unknown type. The audio class's RebuildChain makes it heard.
    COMP::Component* AppendComponent(int typeId);
    [[nodiscard]] int CountComponents() const { return static_cast<int>(entries.size()); }
    [[nodiscard]] COMP::Component& GetComponent(int index) const {
        return *entries[static_cast<std::size_t>(index)].component;
    }

    void SetSampleRate(float rate) override;
    [[nodiscard]] std::unique_ptr<ProcessingChain> BuildChain() override;
    void WriteContent(GP::XmlNode& root) const override;
    [[nodiscard]] bool CheckContent(const GP::XmlNode& root, std::u16string& error) const override;
    [[nodiscard]] bool ReadContent(const GP::XmlNode& root, std::u16string& error) override;
    void HandleEvent(const EventVariant& event) override;
    [[nodiscard]] int GetAutomationSlotCount() const override;
    [[nodiscard]] std::u16string GetAutomationSlotName(int slot) const override;

private:
    struct Entry {
        std::unique_ptr<COMP::Component> component;
        std::unique_ptr<ComponentChainUnit> unit;
    };

    [[nodiscard]] bool Configure(COMP::Component& component);
    // The components of a "tv-rack" element, built and configured aside; false with a message for a rack that
    // cannot be taken whole.
    [[nodiscard]] bool Build(const GP::XmlNode& root, std::vector<std::unique_ptr<COMP::Component>>& out,
                             std::u16string& error);
    [[nodiscard]] Entry MakeEntry(std::unique_ptr<COMP::Component> component);
    void AssignAutomation();

    DB::Database database;
    std::vector<Entry> entries;
    // Slot to parameter: written on the main thread, read by the audio thread.
    std::array<std::atomic<COMP::ParameterBase*>, kAutomationSlots> automation{};
};

} // namespace MV::TAV::AUDIO
