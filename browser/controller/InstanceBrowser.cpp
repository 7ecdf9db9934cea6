/*
 * Ties a browser controller to one instrument by answering the controller's requests from the
 * instrument and its database. The constructor builds the controller on the library, queues a
 * first refresh and offers the controller to the foot controller manager as its number source; the
 * destructor withdraws that offer before the controller goes. Preset details are changed by
 * copying the instrument's current preset, editing the copy and setting it again.
 */
#include "browser/controller/InstanceBrowser.h"

#include "components/modulators/footcontrollers/StompelManager.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "rack/database/Database.h"
#include "rack/databases/SoundDatabase.h"

namespace MV::TAV::GUI {

InstanceBrowser::InstanceBrowser(AUDIO::TolvarAudioClassTV& instrument_, DB::Database& database_,
                                 std::unique_ptr<PresetLibrary> library_)
    : instrument(instrument_)
    , database(database_)
    , library(std::move(library_))
    , controller(std::make_unique<TV4BrowserController>(*library, static_cast<BrowserInstrument&>(*this))) {
    // The presets of the selection the state keeps, for an instance whose editor never opens.
    controller->QueueTask([c = controller.get()] { c->RefreshResults(); });
    if (COMP::StompelManagerAU* manager = COMP::FindStompelManager(&database))
        manager->SetPresetNumberSource(controller.get());
}

InstanceBrowser::~InstanceBrowser() {
    // The source is cleared only if it is still this controller; one installed since then stays in
    // place.
    if (COMP::StompelManagerAU* manager = COMP::FindStompelManager(&database);
        manager != nullptr && manager->GetPresetNumberSource() == controller.get())
        manager->SetPresetNumberSource(nullptr);
    // The controller holds references to the library and to this object, so it is destroyed while
    // both are still whole.
    controller.reset();
}

InstanceBrowser* InstanceBrowser::Of(const AUDIO::TolvarAudioClassTV& instrument) {
    // The cast gives null both when no selection sink is set and when the sink is another type,
    // such as a controller registered directly by InstrumentLink.
    return dynamic_cast<InstanceBrowser*>(instrument.GetPresetSelection());
}

bool InstanceBrowser::CaptureState(std::vector<std::byte>& bytes) {
    return instrument.WriteState(bytes);
}

bool InstanceBrowser::RestoreState(std::span<const std::byte> bytes) {
    std::u16string error;
    // Only success or failure is passed on; the error text is dropped.
    return instrument.ReadState(bytes, error);
}

PM::UndoBuffer* InstanceBrowser::GetUndoBuffer() {
    return database.GetUndoBuffer();
}

void InstanceBrowser::ClearModified() {
    if (DB::SoundDatabase* sound = database.GetSoundDatabase()) sound->ClearModified();
}

void InstanceBrowser::OnPresetLoaded() {
    if (AB::InterfaceBase* host = instrument.GetHost()) host->ParameterInfoChanged(-1, AB::ParameterInfoChange::All);
}

void InstanceBrowser::SetPresetMetadata(const PresetMetadata& metadata) {
    // Starting from the current preset keeps the fields not set here, such as the active tag path.
    PM::MGR::CurrentPreset current = instrument.GetCurrentPreset();
    current.name = metadata.name;
    current.author = metadata.author;
    current.comment = metadata.comment;
    current.vendor = metadata.vendor;
    instrument.SetCurrentPreset(std::move(current));
}

std::optional<MV::DB::TagPath> InstanceBrowser::GetActiveTagPath() const {
    return instrument.GetCurrentPreset().activeTagPath;
}

void InstanceBrowser::SetActiveTagPath(const std::optional<MV::DB::TagPath>& path) {
    PM::MGR::CurrentPreset current = instrument.GetCurrentPreset();
    current.activeTagPath = path;
    instrument.SetCurrentPreset(std::move(current));
}

} // namespace MV::TAV::GUI
