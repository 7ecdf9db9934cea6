#include "mgl/src/Controls/ShadeAreaControl.h"

#include "gp/system/FatalError.h"

namespace MV::MGL {

bool ShadeAreaControl::ReadFromStream(GP::Stream& stream) {
    if (!Control::ReadFromStream(stream)) return false;
    const std::int32_t version = stream.ReadInt32();
    if (!stream.IsGood() || version <= 0) return false;
    if (version > kNewestVersion) GP_FATAL_ERROR("Invalid ShadeArea control resource version!");
    const std::uint32_t colour = stream.ReadUInt32();
    if (!stream.IsGood()) return false;
    colour_ = colour;
    return true;
}

bool ShadeAreaControl::WriteToStream(GP::Stream& stream) {
    if (!Control::WriteToStream(stream)) return false;
    stream.WriteInt32(kNewestVersion);
    stream.WriteUInt32(colour_);
    return stream.IsGood();
}

} // namespace MV::MGL
