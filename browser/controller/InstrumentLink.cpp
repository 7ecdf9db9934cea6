/*
 * Connects a browser controller to the instrument, the foot controller manager and the real-time
 * layer, and serves the controller's requests from the instrument's state. The factory at the end
 * creates link and controller together: the controller owns the link, while the link keeps a plain
 * pointer back for as long as it is registered. Register must therefore be matched by
 * OnControllerGoing before the controller is gone. The database may be null, in which case the
 * parts that depend on it are skipped or answer null.
 */
#include "browser/controller/InstrumentLink.h"

#include "browser/controller/ManagerLibrary.h"
#include "browser/controller/TV4BrowserController.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "presets/browser/TV4BrowserManager.h"
#include "rack/database/Database.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/SoundDatabase.h"

namespace MV::TAV::GUI {

InstrumentLink::InstrumentLink(AUDIO::TolvarAudioClassTV& instrument_, DB::Database* database_)
    : instrument(instrument_)
    , database(database_) {}

void InstrumentLink::Register(TV4BrowserController& controller) {
    registered = &controller;
    instrument.SetPresetSelection(&controller);
    if (COMP::StompelManagerAU* manager = COMP::FindStompelManager(database))
        manager->SetPresetNumberSource(&controller);
    if (DB::RealTimeControlDB* realTime = database != nullptr ? database->GetRealTimeControlDB() : nullptr)
        realTime->GetLayer().SetPresetStepSink(&controller);
}

void InstrumentLink::OnControllerGoing() {
    // A link that was never registered, or has already been taken down, has nothing to undo, so a
    // second call is harmless.
    if (registered == nullptr) return;
    // Another selection may have been installed since Register; it is left in place.
    if (instrument.GetPresetSelection() == registered) instrument.SetPresetSelection(nullptr);
    if (DB::RealTimeControlDB* realTime = database != nullptr ? database->GetRealTimeControlDB() : nullptr)
        realTime->GetLayer().SetPresetStepSink(nullptr);
    if (COMP::StompelManagerAU* manager = COMP::FindStompelManager(database);
        manager != nullptr && manager->GetPresetNumberSource() == registered)
        manager->SetPresetNumberSource(nullptr);
    registered = nullptr;
}

PM::UndoBuffer* InstrumentLink::GetUndoBuffer() {
    return database != nullptr ? database->GetUndoBuffer() : nullptr;
}

void InstrumentLink::ClearModified() {
    if (DB::SoundDatabase* sound = database != nullptr ? database->GetSoundDatabase() : nullptr) sound->ClearModified();
}

void InstrumentLink::OnPresetLoaded() {
    if (AB::InterfaceBase* host = instrument.GetHost()) host->ParameterInfoChanged(-1, AB::ParameterInfoChange::All);
}

void InstrumentLink::SetPresetMetadata(const PresetMetadata& metadata) {
    PM::MGR::CurrentPreset current = instrument.GetCurrentPreset();
    // Only these four texts change; the tags and the active tag path in the copy go back as they
    // were.
    current.name = metadata.name;
    current.author = metadata.author;
    current.comment = metadata.comment;
    current.vendor = metadata.vendor;
    instrument.SetCurrentPreset(std::move(current));
}

std::u16string InstrumentLink::GetCurrentPresetName() const {
    return instrument.GetCurrentPreset().name;
}

void InstrumentLink::SetSelectedTagPaths(const std::vector<MV::DB::TagPath>& paths) {
    std::vector<std::u16string> texts;
    texts.reserve(paths.size());
    for (const MV::DB::TagPath& path : paths)
        texts.push_back(path.ToText());
    PM::MGR::CurrentPreset current = instrument.GetCurrentPreset();
    // An unchanged selection does not set the preset again. The comparison includes the order, so
    // the same paths in another order count as a change.
    if (current.tags == texts) return;
    current.tags = std::move(texts);
    instrument.SetCurrentPreset(std::move(current));
}

std::optional<MV::DB::TagPath> InstrumentLink::GetActiveTagPath() const {
    return instrument.GetCurrentPreset().activeTagPath;
}

void InstrumentLink::SetActiveTagPath(const std::optional<MV::DB::TagPath>& path) {
    PM::MGR::CurrentPreset current = instrument.GetCurrentPreset();
    current.activeTagPath = path;
    instrument.SetCurrentPreset(std::move(current));
}

void RegisterBrowserControllerFactory() {
    // Nothing is created at registration; the lambda runs whenever the manager side asks for a
    // controller.
    PM::MGR::SetBrowserControllerFactory([](PM::MGR::TV4BrowserManager& manager, PM::MGR::Synth& synth) {
        // Starts out null but already has its deleter, so the early return below can hand it back
        // as it is.
        PM::MGR::BrowserControllerPtr made(nullptr, {[](TV4BrowserController* c) { delete c; }});
        auto* audio = dynamic_cast<AUDIO::TolvarAudioClassTV*>(&synth);
        // A synth that is not this audio class gets no controller, and callers receive null.
        if (audio == nullptr) return made;
        // The manager is attached to the instance's hub only after its controller is made.
        DB::Database* database =
            audio->GetRackModel() != nullptr ? audio->GetRackModel()->GetInstanceDatabase() : nullptr;
        auto link = std::make_unique<InstrumentLink>(*audio, database);
        // The reference is taken before link is moved into the controller. The move empties the
        // unique_ptr but leaves the object at its address, so registrar stays usable.
        InstrumentLink& registrar = *link;
        made.reset(new TV4BrowserController(std::make_unique<ManagerLibrary>(manager, synth), std::move(link)));
        // Registration needs the controller's address, so it can only follow the construction.
        registrar.Register(*made);
        // The presets of the selection the state keeps, for an instance whose editor never opens.
        made->QueueTask([c = made.get()] { c->RefreshResults(); });
        // Returning made passes on ownership without moving the controller itself, so the pointers
        // held by the link and the queued task still fit.
        return made;
    });
}

} // namespace MV::TAV::GUI
