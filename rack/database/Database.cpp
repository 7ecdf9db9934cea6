#include "rack/database/Database.h"

#include "rack/database/BlockingUndoSubscriber.h"
#include "rack/registry/ComponentsDatabase.h"
#include "rack/undo/UndoBuffer.h"

namespace MV::TAV::DB {

namespace {
class SilentListener final : public InstanceListener {};
SilentListener silentListener;
} // namespace

Database::Database()
    : listener(&silentListener) {}

Database::~Database() {
    // Discarding the history queues the components its commands kept; the registry's last drain deletes them.
    undo.reset();
    if (components) components->Shutdown();
    components.reset();
}

void Database::Setup(std::unique_ptr<ComponentsDatabase> registry) {
    components = std::move(registry);
    if (components) components->Setup();
    undo = std::make_unique<PM::UndoBuffer>();
    undo->SetRecording(true);
    if (components) components->SetDatabase(this);
}

void Database::Teardown() {
    if (components) components->Shutdown();
    if (undo) undo->Reset();
}

const std::u16string* Database::GetTypeName(int typeId) const {
    return components ? components->GetTypeName(typeId) : nullptr;
}

COMP::ComponentPresetSource* Database::GetLocalPresets() const {
    return components ? components->GetLocalPresets() : nullptr;
}

void Database::SetListener(InstanceListener* l) {
    listener = l ? l : &silentListener;
}

PM::UndoBuffer* BlockingUndoSubscriber::GetUndoBuffer() {
    Database* db = GetSubscriberDatabase();
    return db ? db->GetUndoBuffer() : nullptr;
}

bool BlockingUndoSubscriber::PerformCommand(std::unique_ptr<PM::UndoCommand> command, AudioChange kind) {
    Database* db = GetSubscriberDatabase();
    InstanceListener* l = db ? &db->GetListener() : nullptr;
    if (l) l->BeginAudioChange(kind);
    bool ok = true;
    try {
        SubmitCommand(std::move(command));
    } catch (const PM::UndoSyncError&) {
        ok = false;
        if (PM::UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
    }
    if (l) l->EndAudioChange(kind);
    return ok;
}

} // namespace MV::TAV::DB
