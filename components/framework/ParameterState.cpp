// The stored forms of a parameter: the "parameter" element and the chunk blocks.

#include "components/framework/Parameter.h"
#include "components/framework/StateIO.h"
#include "gp/text/Numbers.h"

#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr std::int32_t kBlockVersion = 1;
} // namespace

void ParameterBase::SaveBase(GP::XmlNode& parameter) const {
    GP::XmlNode base;
    if (!parameter.AppendElement(u"base-parameters", nullptr, &base)) return;
    base.SetAttribute(u"remote-min", FloatText(GetRemoteMin()));
    base.SetAttribute(u"remote-max", FloatText(GetRemoteMax()));
}

bool ParameterBase::LoadBase(const GP::XmlNode& parameter) {
    GP::XmlNode base = parameter;
    if (!base.FirstChildElement()) return false;
    std::u16string low, high;
    if (!base.GetAttribute(u"remote-min", low) || !base.GetAttribute(u"remote-max", high)) return false;
    const auto lo = ParseFiniteFloat(low);
    const auto hi = ParseFiniteFloat(high);
    // A range that is not a number keeps the one there was; the value is still read.
    if (lo && hi) SetRemoteRange(*lo, *hi);
    return true;
}

void ParameterBase::WriteBaseChunk(GP::Stream& stream) const {
    GP::ChunkBlockWrite block(stream, kBlockVersion);
    if (HasFlag(ParameterFlag::kStored)) {
        block.WriteFloat32(GetRemoteMin());
        block.WriteFloat32(GetRemoteMax());
    }
    block.Close();
}

void ParameterBase::ReadBaseChunk(GP::Stream& stream, StagedParameter& out) const {
    GP::ChunkBlockRead block(stream);
    out.hasRemoteMin = block.ReadFloat32(out.remoteMin) && std::isfinite(out.remoteMin);
    out.hasRemoteMax = block.ReadFloat32(out.remoteMax) && std::isfinite(out.remoteMax);
    block.Close();
}

template <class T>
void Parameter<T>::SaveXml(GP::XmlNode& parameters) const {
    if (!HasFlag(ParameterFlag::kStored)) return;
    T v = GetValue();
    if (converter) v = converter->ToStoredForm(v);
    GP::XmlNode element;
    if (!parameters.AppendElement(u"parameter", nullptr, &element)) return;
    SaveBase(element);
    element.SetAttribute(u"name", GetLongName());
    element.SetAttribute(u"id", GetShortId());
    if constexpr (std::is_same_v<T, bool>)
        element.SetAttribute(u"value", v ? u"1" : u"0");
    else if constexpr (std::is_same_v<T, float>)
        element.SetAttribute(u"value", FloatText(v));
    else
        element.SetAttribute(u"value", GP::IntToWString(v));
    adaptor->SaveXmlHook(element);
    if (converter) converter->SaveXmlHook(element);
}

template <class T>
bool Parameter<T>::LoadXml(const GP::XmlNode& parameter) {
    if (!HasFlag(ParameterFlag::kStored)) return true;
    std::u16string id;
    if (!parameter.GetAttribute(u"id", id) || id != GetShortId()) return false;
    if (!LoadBase(parameter)) return false;
    std::u16string text;
    if (!parameter.GetAttribute(u"value", text)) return false;
    T v{};
    if constexpr (std::is_same_v<T, float>) {
        const auto parsed = ParseFiniteFloat(text);
        if (!parsed) return false;
        v = *parsed;
    } else if constexpr (std::is_same_v<T, bool>) {
        v = GP::ParseInt32FromWString(text) != 0;
    } else {
        v = GP::ParseInt32FromWString(text);
    }
    adaptor->LoadXmlHook(parameter);
    if (converter) {
        converter->LoadXmlHook(parameter);
        v = converter->FromStoredForm(v);
    }
    SetValue(v);
    return true;
}

template <class T>
void Parameter<T>::WriteChunk(GP::Stream& stream) const {
    WriteBaseChunk(stream);
    GP::ChunkBlockWrite block(stream, kBlockVersion);
    if (HasFlag(ParameterFlag::kStored)) {
        T v = GetValue();
        if (converter) v = converter->ToStoredForm(v);
        if constexpr (std::is_same_v<T, bool>)
            block.WriteUInt8(v ? 1 : 0);
        else if constexpr (std::is_same_v<T, float>)
            block.WriteFloat32(v);
        else
            block.WriteInt32(v);
        {
            GP::ChunkBlockWrite hook(stream, kBlockVersion);
            adaptor->WriteChunkHook(hook);
            hook.Close();
        }
        {
            GP::ChunkBlockWrite hook(stream, kBlockVersion);
            if (converter) converter->WriteChunkHook(hook);
            hook.Close();
        }
    }
    block.Close();
}

template <class T>
bool Parameter<T>::ParseChunk(GP::Stream& stream, StagedParameter& out) {
    ReadBaseChunk(stream, out);
    BlockReader block(stream);
    if (!HasFlag(ParameterFlag::kStored)) {
        block->Close();
        return true;
    }
    T v = GetDefault();
    if constexpr (std::is_same_v<T, bool>) {
        std::uint8_t b = 0;
        if (block->ReadUInt8(b)) {
            v = b != 0;
            out.hasValue = true;
        }
    } else if constexpr (std::is_same_v<T, float>) {
        float f = 0.0f;
        if (block->ReadFloat32(f)) {
            if (!std::isfinite(f)) throw GP::ChunkBlockError("parameter: value is not a number");
            v = f;
            out.hasValue = true;
        }
    } else {
        std::int32_t i = 0;
        if (block->ReadInt32(i)) {
            v = i;
            out.hasValue = true;
        }
    }
    for (int hook = 0; hook < 2 && block.HasRoomForBlock(); ++hook) {
        GP::ChunkBlockRead nested(stream);
        if (!nested.IsEmpty()) {
            if (hook == 0) (void)adaptor->ReadChunkHook(nested);
            if (hook == 1 && converter) (void)converter->ReadChunkHook(nested);
        }
        if (!nested.Finish()) return false;
    }
    if (converter) v = converter->FromStoredForm(v);
    if constexpr (std::is_same_v<T, float>)
        out.value = v;
    else
        out.intValue = static_cast<std::int32_t>(v);
    out.hasValue = true; // a stored parameter without a value item takes its default
    block->Close();
    return true;
}

template <class T>
void Parameter<T>::ApplyStaged(const StagedParameter& staged) {
    if (staged.hasRemoteMin || staged.hasRemoteMax)
        SetRemoteRange(staged.hasRemoteMin ? staged.remoteMin : GetRemoteMin(),
                       staged.hasRemoteMax ? staged.remoteMax : GetRemoteMax());
    if (!HasFlag(ParameterFlag::kStored) || !staged.hasValue) return;
    if constexpr (std::is_same_v<T, float>)
        SetValue(staged.value);
    else if constexpr (std::is_same_v<T, bool>)
        SetValue(staged.intValue != 0);
    else
        SetValue(staged.intValue);
}

template void Parameter<bool>::SaveXml(GP::XmlNode&) const;
template bool Parameter<bool>::LoadXml(const GP::XmlNode&);
template void Parameter<bool>::WriteChunk(GP::Stream&) const;
template bool Parameter<bool>::ParseChunk(GP::Stream&, StagedParameter&);
template void Parameter<bool>::ApplyStaged(const StagedParameter&);
template void Parameter<std::int32_t>::SaveXml(GP::XmlNode&) const;
template bool Parameter<std::int32_t>::LoadXml(const GP::XmlNode&);
template void Parameter<std::int32_t>::WriteChunk(GP::Stream&) const;
template bool Parameter<std::int32_t>::ParseChunk(GP::Stream&, StagedParameter&);
template void Parameter<std::int32_t>::ApplyStaged(const StagedParameter&);
template void Parameter<float>::SaveXml(GP::XmlNode&) const;
template bool Parameter<float>::LoadXml(const GP::XmlNode&);
template void Parameter<float>::WriteChunk(GP::Stream&) const;
template bool Parameter<float>::ParseChunk(GP::Stream&, StagedParameter&);
template void Parameter<float>::ApplyStaged(const StagedParameter&);

} // namespace MV::TAV::COMP
