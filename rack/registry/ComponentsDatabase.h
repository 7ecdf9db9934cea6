#pragma once
// The registry of the component types one plug-in instance knows: type id to descriptor, the categories in the
// order the component box shows them, the instance's local component presets, and the queue of removed components
// that stay alive until no processing chain can refer to them.
//
// Threads: registration and shut-down run where the instance is set up and torn down; between them the table does
// not change, so lookups from any thread need no lock. Disposals come from the GUI thread and the undo history's
// trimming; the drain runs after each rebuild of the audio chain and at shut-down.

#include "components/framework/ComponentDescriptor.h"
#include "components/framework/ComponentPreset.h"
#include "rack/database/BlockingUndoSubscriber.h"
#include "rack/database/Database.h"
#include "rack/registry/DisposalQueue.h"
#include "rack/undo/UndoCommand.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MV::TAV::DB {

struct CategoryEntry {
    int pictureId = 0;
    std::u16string cidFileName;
};

class ComponentsDatabase : public DatabaseOwner, public BlockingUndoSubscriber {
public:
    // Keeps a removed component alive while its removal can be undone; discarded while done, it queues the
    // component for deletion.
    class DeleteComponent final : public PM::UndoCommand {
    public:
        DeleteComponent(COMP::Component* c, ComponentsDatabase& owner)
            : component(c)
            , registry(owner) {}
        bool OnDiscard() override;
        [[nodiscard]] COMP::Component* GetComponent() const { return component; }

    private:
        COMP::Component* component;
        ComponentsDatabase& registry; // the one whose queue takes the component
    };

    ComponentsDatabase();
    ~ComponentsDatabase() override;

    Database* GetSubscriberDatabase() const override { return GetDatabase(); }

    // Registers every type and builds the category table.
    void Setup();
    // Deletes the descriptors and drains the deletion queue; a second call only drains.
    void Shutdown();
    virtual void RegisterComponentTypes() = 0;

    void RegisterDescriptor(std::unique_ptr<COMP::ComponentDescriptor> descriptor);
    void BuildCategoryTable();
    void ClearDescriptors();

    // A new component of the type with this registry's Database, owned by the caller; null for an unregistered id.
    [[nodiscard]] std::unique_ptr<COMP::Component> CreateComponent(int typeId) const;
    // From the "id" attribute of a "component" element.
    [[nodiscard]] std::unique_ptr<COMP::Component> CreateComponentFromXml(const GP::XmlNode& element) const;
    // Hands a removed component over: undoable, it lives on in the open undo group (record) or is queued at once
    // (not record); otherwise it goes straight into the deletion queue. The registry owns it afterwards.
    void DisposeComponent(std::unique_ptr<COMP::Component> component, bool undoable, bool record);

    [[nodiscard]] const COMP::ComponentDescriptor* GetDescriptor(int typeId) const;
    [[nodiscard]] const std::u16string* GetTypeName(int typeId) const;
    // 0 when no type has that display name (compared exactly).
    [[nodiscard]] int FindTypeByName(std::u16string_view name) const;
    [[nodiscard]] const std::map<int, std::unique_ptr<COMP::ComponentDescriptor>>& GetDescriptorMap() const {
        return descriptors;
    }
    [[nodiscard]] const std::vector<const COMP::ComponentDescriptor*>& GetDescriptorList() const {
        return registrationOrder;
    }
    [[nodiscard]] const std::map<unsigned, std::u16string>& GetCategoryList() const { return categories; }
    [[nodiscard]] const std::map<std::u16string, CategoryEntry>& GetCategoryTable() const { return categoryTable; }
    [[nodiscard]] bool IsRegistered() const { return registered; }

    // Deletes the queued components. Returns how many.
    int DrainDisposedComponents();
    [[nodiscard]] bool HasDisposedComponents() const { return !disposedComponents.IsEmpty(); }
    // Queues a component for deletion at the next drain; false for null or one queued before.
    bool QueueForDeletion(COMP::Component* component) { return disposedComponents.Push(component); }

    [[nodiscard]] COMP::ComponentPresetSource* GetLocalPresets() const { return localPresets; }
    // The preset library's store; it must outlive the registry's use of it.
    void SetLocalPresets(COMP::ComponentPresetSource* presets) { localPresets = presets; }

private:
    std::map<int, std::unique_ptr<COMP::ComponentDescriptor>> descriptors;
    std::map<unsigned, std::u16string> categories;
    std::vector<const COMP::ComponentDescriptor*> registrationOrder;
    COMP::ComponentPresetSource* localPresets = nullptr;
    std::map<std::u16string, CategoryEntry> categoryTable;
    TOOLS::DisposalQueue disposedComponents;
    bool registered = false;
};

} // namespace MV::TAV::DB
