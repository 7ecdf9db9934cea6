// The stored forms of an audio unit: "component-audio" with its parameters, and the unit's chunk block.

#include "components/framework/ComponentAudioBase.h"
#include "components/framework/StateIO.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"

namespace MV::TAV::COMP {

namespace {
constexpr std::int32_t kUnitBlockVersion = 1;
// WriteChunk stores each entry's id as wide text under this version, while ParseChunk also accepts
// version 1 entries, whose id is narrow Windows-1252 text.
constexpr std::int32_t kEntryBlockVersion = 2;
} // namespace

void ComponentAudioBase::Save(GP::XmlNode& component) const {
    GP::XmlNode audioNode;
    if (!component.AppendElement(u"component-audio", nullptr, &audioNode)) return;
    audioNode.SetAttribute(u"version", u"1");
    GP::XmlNode parametersNode;
    if (!audioNode.AppendElement(u"parameters", nullptr, &parametersNode)) return;
    for (const auto& p : parameters)
        p->SaveXml(parametersNode);
    parametersNode.SetAttribute(u"num-parameters", GP::IntToWString(CountStoredParameters()));
}

void ComponentAudioBase::Load(const GP::XmlNode& component) {
    GP::XmlNode audioNode;
    GP::XmlNode parametersNode;
    if (!GP::FindKeyedChild(component, u"component-audio", audioNode)) return;
    if (!GP::FindKeyedChild(audioNode, u"parameters", parametersNode)) return;
    std::u16string countText;
    if (!parametersNode.GetAttribute(u"num-parameters", countText)) return;
    const auto count = ParseUnsigned(countText);
    // The count only gates the load. Missing, unreadable or zero leaves every parameter as it is;
    // any other number lets the loop below walk the child elements to their end.
    if (!count || *count == 0) return;
    GP::XmlNode child = parametersNode;
    // The same node object steps from the parent to its first child and then along the siblings.
    // An element without an id, or with an id that no parameter has, is passed over.
    for (bool more = child.FirstChildElement(); more; more = child.NextSiblingElement()) {
        std::u16string id;
        if (!child.GetAttribute(u"id", id)) continue;
        if (ParameterBase* p = FindParameterById(id)) (void)p->LoadXml(child);
    }
}

void ComponentAudioBase::WriteChunk(GP::Stream& stream) const {
    GP::ChunkBlockWrite block(stream, kUnitBlockVersion);
    block.WriteInt32(static_cast<std::int32_t>(parameters.size()));
    for (const auto& p : parameters) {
        GP::ChunkBlockWrite entry(stream, kEntryBlockVersion);
        entry.WriteWideString(p->GetShortId());
        p->WriteChunk(stream);
        // The entry is closed before the next one opens, so that entries lie side by side inside
        // the unit's block.
        entry.Close();
    }
    block.Close();
}

bool ComponentAudioBase::ReadChunk(GP::Stream& stream) {
    StagedValues staged;
    if (!ParseChunk(stream, staged)) return false;
    // Reached only when the whole block has parsed, so a chunk that fails halfway applies none of
    // its staged values.
    ApplyStaged(staged);
    return true;
}

// Values go in by the order they were read: if an id occurs twice in a chunk, the later entry is
// applied last.
void ComponentAudioBase::ApplyStaged(const StagedValues& staged) {
    for (const auto& [p, s] : staged)
        p->ApplyStaged(s);
}

// Component::ReadChunk calls this directly and holds the staged values back until the rest of the
// component's chunk has parsed too.
bool ComponentAudioBase::ParseChunk(GP::Stream& stream, StagedValues& staged) {
    {
        BlockReader block(stream);
        std::int32_t count = 0;
        (void)block->ReadInt32(count);
        // The count is trusted only as far as entry blocks are there.
        for (std::int32_t i = 0; i < count && block.HasRoomForBlock(); ++i) {
            BlockReader entry(stream);
            std::u16string id;
            bool hasId = false;
            if (entry->GetVersion() > 1) {
                hasId = entry->ReadWideString(id);
            } else {
                std::string narrow;
                hasId = entry->ReadString(narrow);
                if (hasId) id = GP::MultiByteToWString(narrow.data(), narrow.size(), GP::TextEncoding::Windows1252);
            }
            // An entry without a readable id or with an unknown one stages nothing, but it is
            // still finished before the next entry is read.
            ParameterBase* p = hasId ? FindParameterById(id) : nullptr;
            if (p != nullptr && entry.HasRoomForBlock()) {
                StagedParameter s;
                if (!p->ParseChunk(stream, s)) return false;
                staged.emplace_back(p, s);
            }
            if (!entry->Finish()) return false;
        }
        if (!block->Finish()) return false;
    }
    return true;
}

} // namespace MV::TAV::COMP
