#include "components/modulators/modifiers/MultiStepEnvelope.h"

#include "components/framework/StateIO.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"

#include <utility>

namespace MV::TAV::COMP {

namespace {

constexpr char16_t kUnitElement[] = u"MultiStepEnvelopeAU";
constexpr char16_t kDataElement[] = u"multistepenvelopedata";
constexpr char16_t kPointsElement[] = u"break-points";
constexpr char16_t kPointElement[] = u"break-point";

std::u16string BoolText(bool b) {
    return b ? u"true" : u"false";
}

void ReadFloat(const GP::XmlNode& node, std::u16string_view name, float& out) {
    std::u16string text;
    if (node.GetAttribute(name, text))
        if (const auto v = ParseFiniteFloat(text)) out = *v;
}

void ReadBoolText(const GP::XmlNode& node, std::u16string_view name, bool& out) {
    std::u16string text;
    if (node.GetAttribute(name, text)) {
        if (text == u"true") out = true;
        if (text == u"false") out = false;
    }
}

void ReadInt(const GP::XmlNode& node, std::u16string_view name, int& out) {
    std::u16string text;
    if (node.GetAttribute(name, text))
        if (const auto v = ParseFiniteFloat(text); v && *v > -1e6f && *v < 1e6f) out = static_cast<int>(*v);
}

} // namespace

void MultiStepEnvelopeAU::SetDefaults() {
    points = {{200.0f, 1.0f, 0.5f, false}, {500.0f, 0.75f, 0.75f, false}, {300.0f, 0.0f, 0.75f, false}};
    loopStart = 0;
    loopEnd = 1;
    ModifierAudio::SetDefaults();
    (void)ApplyBreakPoints();
}

bool MultiStepEnvelopeAU::ApplyBreakPoints() {
    return data.HandOver(points.data(), static_cast<int>(points.size()), loopStart, loopEnd);
}

void MultiStepEnvelopeAU::Save(GP::XmlNode& component) const {
    GP::XmlNode unit;
    if (!component.AppendElement(kUnitElement, nullptr, &unit)) return;
    GP::XmlNode node;
    if (unit.AppendElement(kDataElement, nullptr, &node)) {
        node.SetAttribute(u"loop-start", GP::IntToWString(loopStart));
        node.SetAttribute(u"loop-end", GP::IntToWString(loopEnd));
        node.SetAttribute(u"zoom-pos", FloatText(view.zoomPos));
        node.SetAttribute(u"data-scale", FloatText(view.dataScale));
        node.SetAttribute(u"data-pos", FloatText(view.dataPos));
        node.SetAttribute(u"grid-mode", BoolText(view.gridMode));
        node.SetAttribute(u"edit-mode-slide", BoolText(view.editModeSlide));
        GP::XmlNode list;
        if (node.AppendElement(kPointsElement, nullptr, &list)) {
            list.SetAttribute(u"num-break-points", GP::IntToWString(static_cast<std::int32_t>(points.size())));
            for (const EnvelopeBreakPoint& p : points) {
                GP::XmlNode point;
                if (!list.AppendElement(kPointElement, nullptr, &point)) continue;
                point.SetAttribute(u"time", FloatText(p.time));
                point.SetAttribute(u"level", FloatText(p.level));
                point.SetAttribute(u"slope", FloatText(p.slope));
                point.SetAttribute(u"locked", BoolText(p.locked));
            }
        }
    }
    ModifierAudio::Save(unit);
}

void MultiStepEnvelopeAU::Load(const GP::XmlNode& component) {
    GP::XmlNode unit;
    if (!GP::FindKeyedChild(component, kUnitElement, unit)) return;
    ModifierAudio::Load(unit);
    GP::XmlNode node;
    if (GP::FindKeyedChild(unit, kDataElement, node)) {
        ReadInt(node, u"loop-start", loopStart);
        ReadInt(node, u"loop-end", loopEnd);
        ReadFloat(node, u"zoom-pos", view.zoomPos);
        view.dataScale = kFitView;
        ReadFloat(node, u"data-scale", view.dataScale);
        ReadFloat(node, u"data-pos", view.dataPos);
        ReadBoolText(node, u"grid-mode", view.gridMode);
        ReadBoolText(node, u"edit-mode-slide", view.editModeSlide);
        GP::XmlNode list;
        std::u16string countText;
        if (GP::FindKeyedChild(node, kPointsElement, list) && list.GetAttribute(u"num-break-points", countText)) {
            // The stated count sizes the list, as far as the element holds points and the envelope takes them.
            const auto stated = ParseUnsigned(countText);
            std::vector<EnvelopeBreakPoint> read;
            GP::XmlNode child = list;
            for (bool more = child.FirstChildElement();
                 more && stated && read.size() < *stated && read.size() < MultiStepEnvelopeAudioData::kMaxBreakPoints;
                 more = child.NextSiblingElement()) {
                if (child.GetName() != kPointElement) continue;
                EnvelopeBreakPoint p;
                ReadFloat(child, u"time", p.time);
                ReadFloat(child, u"level", p.level);
                ReadFloat(child, u"slope", p.slope);
                ReadBoolText(child, u"locked", p.locked);
                read.push_back(p);
            }
            if (stated && read.size() == *stated) points = std::move(read);
        }
    }
    AfterLoad();
}

void MultiStepEnvelopeAU::WriteChunk(GP::Stream& stream) const {
    ModifierAudio::WriteChunk(stream);
    GP::ChunkBlockWrite block(stream, kBlockVersion);
    block.WriteInt32(static_cast<std::int32_t>(points.size()));
    for (const EnvelopeBreakPoint& p : points) {
        block.WriteFloat32(p.time);
        block.WriteFloat32(p.level);
        block.WriteFloat32(p.slope);
        block.WriteUInt8(p.locked ? 1 : 0);
    }
    block.WriteInt32(loopStart);
    block.WriteInt32(loopEnd);
    block.WriteFloat32(view.zoomPos);
    block.WriteFloat32(view.dataScale);
    block.WriteUInt8(view.gridMode ? 1 : 0);
    block.WriteUInt8(view.editModeSlide ? 1 : 0);
    block.WriteFloat32(view.dataPos);
    block.Close();
}

bool MultiStepEnvelopeAU::ParseChunk(GP::Stream& stream, StagedValues& out) {
    if (!ModifierAudio::ParseChunk(stream, out)) return false;
    staged = {points, loopStart, loopEnd, view};
    // An older block without the view asks the editor to fit its view.
    staged.view.dataScale = kFitView;
    staged.view.dataPos = 0.0f;
    GP::ChunkBlockRead block(stream);
    std::int32_t count = 0;
    if (block.ReadInt32(count)) {
        // Each point is four items: a count the block cannot hold is refused, and the points stay as they were.
        if (count >= 0 && count <= MultiStepEnvelopeAudioData::kMaxBreakPoints &&
            count <= block.GetRemainingItems() / 4) {
            std::vector<EnvelopeBreakPoint> read(static_cast<std::size_t>(count));
            bool whole = true;
            for (EnvelopeBreakPoint& p : read) {
                std::uint8_t locked = 0;
                whole = whole && block.ReadFloat32(p.time) && block.ReadFloat32(p.level) &&
                        block.ReadFloat32(p.slope) && block.ReadUInt8(locked);
                p.locked = locked != 0;
            }
            if (whole) staged.points = std::move(read);
        }
        std::int32_t v = 0;
        if (block.ReadInt32(v)) staged.loopStart = v;
        if (block.ReadInt32(v)) staged.loopEnd = v;
        (void)block.ReadFloat32(staged.view.zoomPos);
        (void)block.ReadFloat32(staged.view.dataScale);
        std::uint8_t b = 0;
        if (block.ReadUInt8(b)) staged.view.gridMode = b != 0;
        if (block.ReadUInt8(b)) staged.view.editModeSlide = b != 0;
        (void)block.ReadFloat32(staged.view.dataPos);
    }
    return block.Finish();
}

void MultiStepEnvelopeAU::ApplyStaged(const StagedValues& values) {
    ModifierAudio::ApplyStaged(values);
    points = std::move(staged.points);
    loopStart = staged.loopStart;
    loopEnd = staged.loopEnd;
    view = staged.view;
    staged = {};
    AfterLoad();
}

void MultiStepEnvelopeAU::AfterLoad() {
    if (!std::isfinite(view.dataScale)) view.dataScale = kFitView;
    (void)ApplyBreakPoints();
    // Tempo sync follows the editor's beat grid.
    if (ParameterBase* sync = FindParameterById(u"snc")) sync->SetValueBool(view.gridMode);
    if (view.dataScale == kFitView) fitView = true;
}

} // namespace MV::TAV::COMP
