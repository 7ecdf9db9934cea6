#pragma once
// The instrument side of an instance's browser controller: the undo history and the sound's modified flag of the
// instance's hub, the current preset's texts and tag path in the instrument's state, the host told of a new sound.
// It registers the controller where the instrument and the foot controller reach it, and lets go when it goes.

#include "browser/controller/BrowserLinks.h"

namespace MV::TAV::AUDIO {
class TolvarAudioClassTV;
}
namespace MV::TAV::DB {
class Database;
}

namespace MV::TAV::GUI {

class TV4BrowserController;

class InstrumentLink final : public BrowserInstrument {
public:
    // The database may be null (an instrument without a rack model). Both outlive the link.
    InstrumentLink(AUDIO::TolvarAudioClassTV& instrument, DB::Database* database);

    // The instrument's program changes and the foot controller's display go to the controller from now on.
    void Register(TV4BrowserController& controller);

    PM::UndoBuffer* GetUndoBuffer() override;
    void ClearModified() override;
    void OnPresetLoaded() override;
    void OnControllerGoing() override;
    void SetPresetMetadata(const PresetMetadata& metadata) override;
    [[nodiscard]] std::u16string GetCurrentPresetName() const override;
    [[nodiscard]] std::optional<MV::DB::TagPath> GetActiveTagPath() const override;
    void SetActiveTagPath(const std::optional<MV::DB::TagPath>& path) override;
    void SetSelectedTagPaths(const std::vector<MV::DB::TagPath>& paths) override;

private:
    AUDIO::TolvarAudioClassTV& instrument;
    DB::Database* database;
    TV4BrowserController* registered = nullptr;
};

// The module's maker of every instance's browser controller (on its manager, for its instrument); called once
// at the module's start, before any instance.
void RegisterBrowserControllerFactory();

} // namespace MV::TAV::GUI
