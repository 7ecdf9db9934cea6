/*
 * Moves the envelope's shape, meaning its points, loop marks and editor view, between the live
 * envelope and two stored forms, XML and a binary chunk. Both ways of loading start from a
 * snapshot of the present shape, overwrite what the stored form supplies and put the result back
 * in one step. XML does this within one call, while the chunk is first parsed into a staged copy
 * and applied by a second call. Either way the parameters are restored before the shape, and
 * AfterLoad comes last to bring the audio side, the tempo sync parameter and the editor into line.
 */
#include "components/modulators/modifiers/MultiStepEnvelope.h"

#include "components/framework/StateIO.h"
#include "gp/storage/ChunkBlock.h"
#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"

#include <utility>

namespace MV::TAV::COMP {

namespace {

// Save writes these names and Load looks them up, so changing one makes states saved under the old
// name unreadable.
constexpr char16_t kUnitElement[] = u"MultiStepEnvelopeAU";
constexpr char16_t kDataElement[] = u"multistepenvelopedata";
constexpr char16_t kPointsElement[] = u"break-points";
constexpr char16_t kPointElement[] = u"break-point";

std::u16string BoolText(bool b) {
    return b ? u"true" : u"false";
}

// Leaves the value as it was when the attribute is absent or its text gives no finite number, so
// the caller sets the fallback beforehand.
void ReadFloat(const GP::XmlNode& node, std::u16string_view name, float& out) {
    std::u16string text;
    if (node.GetAttribute(name, text))
        if (const auto v = ParseFiniteFloat(text)) out = *v;
}

// Only the exact words that BoolText writes count; other text, such as "1" or "True", leaves the
// value as it was.
void ReadBoolText(const GP::XmlNode& node, std::u16string_view name, bool& out) {
    std::u16string text;
    if (node.GetAttribute(name, text)) {
        if (text == u"true") out = true;
        if (text == u"false") out = false;
    }
}

// The text is parsed as a float, and the bounds of one million either way keep the cast to int
// defined.
void ReadInt(const GP::XmlNode& node, std::u16string_view name, int& out) {
    std::u16string text;
    if (node.GetAttribute(name, text))
        if (const auto v = ParseFiniteFloat(text); v && *v > -1e6f && *v < 1e6f) out = static_cast<int>(*v);
}

} // namespace

MultiStepEnvelopeAU::MultiStepEnvelopeAU() {
    // The view of a new envelope: 4 ms per pixel from time 0, on the beat grid, sliding later points along.
    envelope.scale = 4.0f;
    envelope.synced = true;
    envelope.editMode = GUI::EnvelopeEditMode::Slide;
}

// The points and loop marks are set before ApplyBreakPoints because Publish hands over both
// together.
void MultiStepEnvelopeAU::SetDefaults() {
    envelope.points = {{200.0f, 1.0f, 0.5f, false}, {500.0f, 0.75f, 0.75f, false}, {300.0f, 0.0f, 0.75f, false}};
    envelope.loopStart = 0;
    envelope.loopEnd = 1;
    ModifierAudio::SetDefaults();
    (void)ApplyBreakPoints();
    envelope.changed = true;
}

// The values are matched to StoredShape's members by position, so the order here must follow the
// struct; two swapped floats would still compile.
MultiStepEnvelopeAU::StoredShape MultiStepEnvelopeAU::Shape() const {
    return {envelope.points, envelope.loopStart, envelope.loopEnd, zoomPos,
            envelope.scale,  envelope.offset,    envelope.synced,  envelope.editMode == GUI::EnvelopeEditMode::Slide};
}

// Replaces the editing side only. The audio side keeps its old points until AfterLoad publishes,
// so a caller has to follow up with that.
void MultiStepEnvelopeAU::TakeShape(StoredShape shape) {
    envelope.points = std::move(shape.points);
    envelope.loopStart = shape.loopStart;
    envelope.loopEnd = shape.loopEnd;
    zoomPos = shape.zoomPos;
    envelope.scale = shape.scale;
    envelope.offset = shape.offset;
    envelope.synced = shape.synced;
    envelope.editMode = shape.slide ? GUI::EnvelopeEditMode::Slide : GUI::EnvelopeEditMode::Fixed;
}

void MultiStepEnvelopeAU::Save(GP::XmlNode& component) const {
    GP::XmlNode unit;
    if (!component.AppendElement(kUnitElement, nullptr, &unit)) return;
    GP::XmlNode node;
    if (unit.AppendElement(kDataElement, nullptr, &node)) {
        node.SetAttribute(u"loop-start", GP::IntToWString(envelope.loopStart));
        node.SetAttribute(u"loop-end", GP::IntToWString(envelope.loopEnd));
        node.SetAttribute(u"zoom-pos", FloatText(zoomPos));
        node.SetAttribute(u"data-scale", FloatText(envelope.scale));
        node.SetAttribute(u"data-pos", FloatText(envelope.offset));
        node.SetAttribute(u"grid-mode", BoolText(envelope.synced));
        node.SetAttribute(u"edit-mode-slide", BoolText(envelope.editMode == GUI::EnvelopeEditMode::Slide));
        GP::XmlNode list;
        if (node.AppendElement(kPointsElement, nullptr, &list)) {
            // Load takes the points only if it finds as many as this count states.
            list.SetAttribute(u"num-break-points", GP::IntToWString(static_cast<std::int32_t>(envelope.points.size())));
            for (const EnvelopeBreakPoint& p : envelope.points) {
                GP::XmlNode point;
                if (!list.AppendElement(kPointElement, nullptr, &point)) continue;
                point.SetAttribute(u"time", FloatText(p.duration));
                point.SetAttribute(u"level", FloatText(p.level));
                point.SetAttribute(u"slope", FloatText(p.curve));
                point.SetAttribute(u"locked", BoolText(p.locked));
            }
        }
    }
    // The parameters go inside the unit's own element, beside the shape, which is where Load reads
    // them from.
    ModifierAudio::Save(unit);
}

// Without the unit's element nothing changes at all. With it, the parameters load even if the
// shape's element is absent, and AfterLoad still runs.
void MultiStepEnvelopeAU::Load(const GP::XmlNode& component) {
    GP::XmlNode unit;
    if (!GP::FindKeyedChild(component, kUnitElement, unit)) return;
    ModifierAudio::Load(unit);
    GP::XmlNode node;
    if (GP::FindKeyedChild(unit, kDataElement, node)) {
        StoredShape shape = Shape();
        ReadInt(node, u"loop-start", shape.loopStart);
        ReadInt(node, u"loop-end", shape.loopEnd);
        ReadFloat(node, u"zoom-pos", shape.zoomPos);
        // The scale does not fall back to its present value: a state that lacks it asks for a
        // fitted view instead.
        shape.scale = kFitView;
        ReadFloat(node, u"data-scale", shape.scale);
        ReadFloat(node, u"data-pos", shape.offset);
        ReadBoolText(node, u"grid-mode", shape.synced);
        ReadBoolText(node, u"edit-mode-slide", shape.slide);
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
                // Elements of another name are passed over and do not count towards the stated
                // number.
                if (child.GetName() != kPointElement) continue;
                EnvelopeBreakPoint p;
                ReadFloat(child, u"time", p.duration);
                ReadFloat(child, u"level", p.level);
                ReadFloat(child, u"slope", p.curve);
                ReadBoolText(child, u"locked", p.locked);
                read.push_back(p);
            }
            // All or nothing: with 5 stated and 3 present, the loop ends at 3 and the old points
            // stay. With 2 stated and 3 present, the first two are taken.
            if (stated && read.size() == *stated) shape.points = std::move(read);
        }
        TakeShape(std::move(shape));
    }
    AfterLoad();
}

// The order of the writes is the format, and ParseChunk must read in the same order. Three points
// make 20 items: the count, 3 x 4 for the points, then seven for the loop and view.
void MultiStepEnvelopeAU::WriteChunk(GP::Stream& stream) const {
    ModifierAudio::WriteChunk(stream);
    GP::ChunkBlockWrite block(stream, kBlockVersion);
    block.WriteInt32(static_cast<std::int32_t>(envelope.points.size()));
    for (const EnvelopeBreakPoint& p : envelope.points) {
        block.WriteFloat32(p.duration);
        block.WriteFloat32(p.level);
        block.WriteFloat32(p.curve);
        block.WriteUInt8(p.locked ? 1 : 0);
    }
    block.WriteInt32(envelope.loopStart);
    block.WriteInt32(envelope.loopEnd);
    block.WriteFloat32(zoomPos);
    block.WriteFloat32(envelope.scale);
    block.WriteUInt8(envelope.synced ? 1 : 0);
    block.WriteUInt8(envelope.editMode == GUI::EnvelopeEditMode::Slide ? 1 : 0);
    block.WriteFloat32(envelope.offset);
    block.Close();
}

// Fills only the staged shape, so the live envelope is untouched if the chunk turns out
// unreadable. When the parameters fail to parse, the staged shape is not written either.
bool MultiStepEnvelopeAU::ParseChunk(GP::Stream& stream, StagedValues& out) {
    if (!ModifierAudio::ParseChunk(stream, out)) return false;
    // Starting from the present shape means an item the block does not hold keeps its current
    // value, apart from the scale and offset reset below.
    staged = Shape();
    // An older block without the view asks the editor to fit its view.
    staged.scale = kFitView;
    staged.offset = 0.0f;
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
                // Once one read fails, the leading test stops all further reads, and the partly
                // filled list is dropped.
                whole = whole && block.ReadFloat32(p.duration) && block.ReadFloat32(p.level) &&
                        block.ReadFloat32(p.curve) && block.ReadUInt8(locked);
                p.locked = locked != 0;
            }
            if (whole) staged.points = std::move(read);
        }
        std::int32_t v = 0;
        // Reading through a temporary leaves the preset value alone when the block has ended.
        if (block.ReadInt32(v)) staged.loopStart = v;
        if (block.ReadInt32(v)) staged.loopEnd = v;
        (void)block.ReadFloat32(staged.zoomPos);
        (void)block.ReadFloat32(staged.scale);
        std::uint8_t b = 0;
        if (block.ReadUInt8(b)) staged.synced = b != 0;
        if (block.ReadUInt8(b)) staged.slide = b != 0;
        (void)block.ReadFloat32(staged.offset);
    }
    return block.Finish();
}

// Needs a ParseChunk before it, since the staged shape is used up here and left at its defaults,
// with no points.
void MultiStepEnvelopeAU::ApplyStaged(const StagedValues& values) {
    ModifierAudio::ApplyStaged(values);
    TakeShape(std::move(staged));
    staged = {};
    AfterLoad();
}

void MultiStepEnvelopeAU::AfterLoad() {
    // A scale that is NaN or infinite would be useless as milliseconds per pixel, so it becomes a
    // request to fit the view.
    if (!std::isfinite(envelope.scale)) envelope.scale = kFitView;
    (void)ApplyBreakPoints();
    // Tempo sync follows the editor's beat grid.
    if (ParameterBase* sync = FindParameterById(u"snc")) sync->SetValueBool(envelope.synced);
    // An open editor shows the new points (and fits its view when the state asks for it).
    envelope.changed = true;
}

} // namespace MV::TAV::COMP
