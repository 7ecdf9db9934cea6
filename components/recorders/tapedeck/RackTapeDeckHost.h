#pragma once
// What a tape deck needs from the rack it sits in: the engine's rate from the rack's database, file work through
// the owner's pending work, messages through the user-message queue, the load folder in the settings and takes in
// the user's documents folder.

#include "components/framework/ComponentAudioBase.h"
#include "media/tapedeck/TapeDeckBase.h"

namespace MV::TAV::COMP {

class RackTapeDeckHost final : public MEDIA::TapeDeckHost {
public:
    static constexpr const char* kLoadFolderSetting = "TapeDeckLoadFolder";
    static constexpr const char16_t* kTakeFolder = u"TapeDeck Recordings";

    // The unit reaches the database; it outlives the host.
    explicit RackTapeDeckHost(const ComponentAudioBase& unit)
        : unit(unit) {}

    float GetEngineSampleRate() override;
    void ShowMessage(std::u16string_view text) override;
    void RequestFileWork() override;
    std::u16string ReadLoadFolder() override;
    void WriteLoadFolder(std::u16string_view path) override;
    // A name in the user's documents folder, which is made when it is missing; the temporary folder when there is
    // no documents folder.
    GP::FilePath NewTakePath(std::u16string_view prefix) override;

    // The folder takes go to (not made here); false when the system names no documents folder.
    [[nodiscard]] static bool GetTakeFolder(GP::FilePath& out);

private:
    const ComponentAudioBase& unit;
};

} // namespace MV::TAV::COMP
