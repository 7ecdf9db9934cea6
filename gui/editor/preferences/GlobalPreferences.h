#pragma once
// The page of global settings: the editor's height, the MIDI channel, the learn notice, tooltips, the sound
// library's upkeep (a scan of the sounds folder, a restore of the factory sounds at the next start, the previous
// version's content), and the foot controller's options. Each row reads its setting or its owner's state whenever the
// page refreshes and writes it back through the owner when it is chosen. Stored values outside what a row offers are
// shown bounded.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <array>
#include <cstdint>
#include <string>

namespace MV::TAV::GUI {

class GlobalPreferences final : public MGL::Form, public MGL::ControlListener, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "GlobalPreferences";
    static constexpr std::int32_t kFormId = 43;

    enum ControlId : std::int32_t {
        kWindowHeight = 1,
        kMidiChannel = 2,
        kTimeStretchQuality = 3,
        kShowHints = 5,
        kImportPreviousVersion = 7,
        kRestoreFactoryContent = 8,
        kScanForNewPresets = 9,
        kLearnPopup = 18,
        kStompel1 = 19,
        kExtPedal1Mode = 21,
        kExtPedal2Mode = 23,
        kPedalParameterMode = 26,
        kVirtualStyle = 32,
        kPedalCalibration = 48,
        kExtPedalCalibration = 49,
        kExtPedal1Label = 20,
        kExtPedal2Label = 27,
    };

    // The smallest editor height, and the share of the work area the largest one takes.
    static constexpr std::int32_t kSmallHeight = 635;
    static constexpr float kLargeShare = 0.98f;
    static constexpr std::int32_t kOmni = 16;
    // "ImplicitLearnedInfo": this bit set keeps the learned-assignment notice from showing.
    static constexpr std::int32_t kLearnNoticeOff = 0x10;

    void OnLoaded() override;
    void InvalidateAll() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;
    void OnDatabaseSet() override;

    void UpdateValues();
    void BuildWindowHeightMenu();
    // The external pedal rows take input only while a third-generation controller runs.
    void UpdateFonts();

    // The three heights offered for a work area of that client height: small, medium and large, in pixels.
    [[nodiscard]] static std::array<std::int32_t, 3> WindowHeights(std::int32_t workAreaHeight);
    // The height a choice applies: never below the smallest.
    [[nodiscard]] static std::int32_t AppliedHeight(std::int32_t choice, std::int32_t workAreaHeight,
                                                    std::int32_t current);

private:
    [[nodiscard]] std::int32_t WorkAreaHeight() const;
    void ChooseWindowHeight(std::int32_t index);
    void ChooseStompel1(std::int32_t index);
    void CalibratePedal();
    void CalibrateExternalPedals();
    void ScanForNewPresets();
    void AskToRestoreFactoryContent();
    void ImportPreviousVersionContent();
    void SetMenu(std::int32_t id, std::int32_t index);

    bool listening = false;
};

} // namespace MV::TAV::GUI
