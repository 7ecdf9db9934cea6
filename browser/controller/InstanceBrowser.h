#pragma once
// The preset browser of one instance, made with the instrument and owned by it: the controller, the library it
// works on, and the instrument side the controller needs (state for undo, the current preset's texts and tag path
// in the instrument's state, the host told of a new sound). The instrument hands it the host's program changes;
// the foot controller's display reads the shown number from it; the editor attaches its form to its controller.

#include "browser/controller/TV4BrowserController.h"
#include "engine/audio/PresetSelectionSink.h"

#include <memory>

namespace MV::TAV::AUDIO {
class TolvarAudioClassTV;
}
namespace MV::TAV::DB {
class Database;
}

namespace MV::TAV::GUI {

class InstanceBrowser final : public AUDIO::PresetSelectionSink, private BrowserInstrument {
public:
    // The instrument and its database outlive the browser (the instrument lets it go first).
    InstanceBrowser(AUDIO::TolvarAudioClassTV& instrument, DB::Database& database,
                    std::unique_ptr<PresetLibrary> library);
    ~InstanceBrowser() override;

    [[nodiscard]] TV4BrowserController& GetController() { return *controller; }
    void PostProgramChange(int program) noexcept override { controller->PostProgramChange(program); }

    // The browser of an instrument, or null when it has none.
    [[nodiscard]] static InstanceBrowser* Of(const AUDIO::TolvarAudioClassTV& instrument);

private:
    bool CaptureState(std::vector<std::byte>& bytes) override;
    bool RestoreState(std::span<const std::byte> bytes) override;
    PM::UndoBuffer* GetUndoBuffer() override;
    void ClearModified() override;
    void OnPresetLoaded() override;
    void SetPresetMetadata(const PresetMetadata& metadata) override;
    [[nodiscard]] std::optional<MV::DB::TagPath> GetActiveTagPath() const override;
    void SetActiveTagPath(const std::optional<MV::DB::TagPath>& path) override;

    AUDIO::TolvarAudioClassTV& instrument;
    DB::Database& database;
    std::unique_ptr<PresetLibrary> library;
    std::unique_ptr<TV4BrowserController> controller;
};

} // namespace MV::TAV::GUI
