#include "rack/database/Database.h"

#include "gp/settings/Registry.h"
#include "rack/database/BlockingUndoSubscriber.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/SoundDatabase.h"
#include "rack/databases/UIDatabase.h"
#include "rack/model/Rack.h"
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
    // Discarding the history queues the components its commands kept, and the rack queues its own; the registry's
    // last drain deletes them all.
    listener = &silentListener;
    if (undo) undo->Reset();
    sound.reset();
    ui.reset();
    undo.reset();
    if (components) components->Shutdown();
    components.reset();
    // Last: the components' own threads (the foot controllers' updater) read the assignments until they are gone.
    realTime.reset();
}

void Database::Setup(std::unique_ptr<ComponentsDatabase> registry) {
    // Where a first-generation foot controller's tone comes in, as the settings page last chose; the input stage's
    // defaults and the remote panel follow it.
    std::uint32_t source = static_cast<std::uint32_t>(InputSource::Off);
    if (GP::ReadRegistryUInt32(kInputSourceSetting, source, source) &&
        source <= static_cast<std::uint32_t>(InputSource::Off))
        SetInputSource(static_cast<InputSource>(source));
    ui = std::make_unique<UIDatabase>();
    sound = std::make_unique<SoundDatabase>();
    realTime = std::make_unique<RealTimeControlDB>();
    components = std::move(registry);
    if (components) components->Setup();
    undo = std::make_unique<PM::UndoBuffer>();
    ui->SetDatabase(this);
    sound->SetDatabase(this);
    realTime->SetDatabase(this);
    if (components) components->SetDatabase(this);
    listener = &sound->GetRack();
    undo->SetRecording(true);
}

void Database::Teardown() {
    listener = &silentListener;
    if (components) components->Shutdown();
    if (undo) undo->Reset();
}

Rack* Database::GetRack() const {
    return sound ? &sound->GetRack() : nullptr;
}

void Database::WriteContent(GP::XmlNode& root) const {
    if (!sound) return;
    sound->GetRack().Save(root);
    realTime->Write(root);
    ui->Write(root);
}

bool Database::ReadContent(const GP::XmlNode& root) {
    if (!sound || !sound->GetRack().Load(root)) return false;
    realTime->Read(root, sound->GetRack());
    ui->Read(root);
    return true;
}

const std::u16string* Database::GetTypeName(int typeId) const {
    return components ? components->GetTypeName(typeId) : nullptr;
}

COMP::ComponentPresetSource* Database::GetLocalPresets() const {
    return components ? components->GetLocalPresets() : nullptr;
}

void Database::SetListener(InstanceListener* l) {
    listener = l ? l : (sound ? static_cast<InstanceListener*>(&sound->GetRack()) : &silentListener);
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
