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

namespace {
// Brackets a submission with the audio change of its kind, also when the submission throws.
class AudioChangeScope {
public:
    AudioChangeScope(Database* db, AudioChange k)
        : listener(db ? &db->GetListener() : nullptr)
        , kind(k) {
        if (listener) listener->BeginAudioChange(kind);
    }
    ~AudioChangeScope() {
        if (listener) listener->EndAudioChange(kind);
    }
    AudioChangeScope(const AudioChangeScope&) = delete;
    AudioChangeScope& operator=(const AudioChangeScope&) = delete;

private:
    InstanceListener* listener;
    AudioChange kind;
};
} // namespace

bool BlockingUndoSubscriber::PerformCommand(std::unique_ptr<PM::UndoCommand> command, AudioChange kind) {
    AudioChangeScope change(GetSubscriberDatabase(), kind);
    try {
        SubmitCommand(std::move(command));
    } catch (const PM::UndoSyncError&) {
        if (PM::UndoBuffer* buffer = GetUndoBuffer()) buffer->Reset();
        return false;
    }
    return true;
}

} // namespace MV::TAV::DB
