#pragma once
// The instrument's state in the host's project as a sound document: the state document as its preset tree, with
// the sound info taken from its metadata, written as a sound of the current version.

#include "engine/audio/RackModel.h"

namespace MV::HOST {

class SoundDocumentState final : public TAV::AUDIO::StateFormat {
public:
    [[nodiscard]] bool Encode(const GP::XmlDocument& state, std::vector<std::byte>& bytes) override;
    [[nodiscard]] bool Decode(std::span<const std::byte> bytes, GP::XmlDocument& state) override;
};

} // namespace MV::HOST
