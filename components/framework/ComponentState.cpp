// The stored forms of a component: the "component" element, the component chunk and component presets.

#include "components/framework/Component.h"
#include "components/framework/StateIO.h"
#include "gp/text/Base64.h"
#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"

namespace MV::TAV::COMP {

namespace {
// ReadChunk tells the layouts apart by this number: from version 2 a uuid may follow the visible
// flag, and from version 3 the name is wide text instead of Windows-1252.
constexpr std::int32_t kComponentBlockVersion = 3;
constexpr std::int32_t kPresetPartBlockVersion = 1;
constexpr std::size_t kUuidTextBytes = 20; // four bytes of zeros, then the identifier
constexpr std::u16string_view kPowerId = u"Pwr";

// Accepts 0 up to and including ViewMode::None and gives nothing for the rest, so that callers
// keep the mode they have. The wide parameter lets a number be checked before it is narrowed to
// the enum.
std::optional<ViewMode> ModeFromStored(std::int64_t v) {
    if (v < 0 || v > static_cast<std::int64_t>(ViewMode::None)) return std::nullopt;
    return static_cast<ViewMode>(v);
}
} // namespace

void Component::WriteState(GP::XmlNode& parent) const {
    GP::XmlNode element;
    if (!parent.AppendElement(u"component", nullptr, &element)) return;
    const DB::Database* db = GetDatabase();
    // Without a database or a known type the name attribute is written empty. ReadState looks at
    // neither this name nor the id.
    const std::u16string* typeName = db ? db->GetTypeName(GetTypeId()) : nullptr;
    element.SetAttribute(u"name", typeName ? *typeName : std::u16string());
    element.SetAttribute(u"id", GP::IntToWString(GetTypeId()));
    unsigned char bytes[kUuidTextBytes] = {};
    const auto id = uuid.ToBytes();
    std::copy(id.begin(), id.end(), bytes + 4);
    element.SetAttribute(u"uuid", GP::EncodeBase64(bytes));

    GP::XmlNode gui;
    GP::XmlNode view;
    if (element.AppendElement(u"component-gui", nullptr, &gui) && gui.AppendElement(u"view", nullptr, &view)) {
        view.SetAttribute(u"view-mode", GP::IntToWString(static_cast<int>(viewMode)));
        view.SetAttribute(u"stored-view-mode", GP::IntToWString(static_cast<int>(storedViewMode)));
        view.SetAttribute(u"visible", visible ? u"true" : u"false");
        // The attribute is left out for a component without a named preset, and ReadState takes
        // its absence as an empty name.
        if (IsNamedPreset()) view.SetAttribute(u"component-template-name", name);
    }
    if (audio) audio->Save(element);
}

// Only text that decodes to exactly 20 bytes counts; the first four are skipped unchecked. With
// any other length the component keeps the uuid it has.
std::optional<DB::Uuid> Component::StoredUuid(const GP::XmlNode& element) {
    std::u16string text;
    if (!element.GetAttribute(u"uuid", text)) return std::nullopt;
    unsigned char bytes[kUuidTextBytes] = {};
    std::size_t written = 0;
    if (!GP::DecodeBase64(text, bytes, sizeof bytes, written) || written != kUuidTextBytes) return std::nullopt;
    return DB::Uuid::FromBytes(bytes + 4);
}

void Component::ReadState(const GP::XmlNode& element) {
    if (element.GetName() != u"component") return;
    std::u16string text;
    if (takesStoredUuid)
        if (const std::optional<DB::Uuid> stored = StoredUuid(element)) uuid = *stored;
    GP::XmlNode gui;
    GP::XmlNode view;
    // Without both nodes reading ends here: modes, visibility, audio parameters and name stay as
    // they were, though the uuid may already have been taken.
    if (!GP::FindKeyedChild(element, u"component-gui", gui) || !GP::FindKeyedChild(gui, u"view", view)) return;

    // A missing attribute means Mid, while unreadable text or a number beyond the known modes
    // gives nothing and keeps the present mode.
    auto readMode = [&](std::u16string_view attribute) -> std::optional<ViewMode> {
        std::u16string t;
        if (!view.GetAttribute(attribute, t)) return ViewMode::Mid;
        const auto v = ParseUnsigned(t);
        return v ? ModeFromStored(*v) : std::nullopt;
    };
    const std::optional<ViewMode> mode = readMode(u"view-mode");
    const std::optional<ViewMode> storedMode = readMode(u"stored-view-mode");
    if (view.GetAttribute(u"visible", text)) SetVisible(text == u"true");

    ParameterBase* power = HasPowerSwitch() && audio ? audio->FindParameterById(kPowerId) : nullptr;
    // Taken before Load, which may overwrite the switch. While loadingPreset is set this value
    // goes back in afterwards, and the view modes are left alone.
    const bool powerBefore = power && power->GetValueBool();
    if (audio) audio->Load(element);
    if (power) {
        if (power->GetValueBool())
            audio->SwitchOnData(false);
        else
            audio->SwitchOffData(false);
    }
    if (loadingPreset && power) {
        power->SetValueBool(powerBefore);
    } else {
        // A mode that no view mode is keeps the one there was.
        if (mode) viewMode = *mode;
        if (storedMode) storedViewMode = *storedMode;
    }
    name = view.GetAttribute(u"component-template-name", text) ? text : std::u16string();
    RefreshCurrentLabel();
}

// The order of the fields is the format: modes, audio-off byte, audio block, name, visible flag,
// uuid. ReadChunk reads them in the same order, so a new field needs a new version and a matching
// branch there.
void Component::WriteChunk(GP::Stream& stream) const {
    GP::ChunkBlockWrite block(stream, kComponentBlockVersion);
    block.WriteInt32(static_cast<std::int32_t>(viewMode));
    block.WriteInt32(static_cast<std::int32_t>(storedViewMode));
    // The component's own switch, not the engine's state of the moment: a sound saved while the plug-in is
    // bypassed, or while no chain runs, loads as it was set.
    const bool audioOff = HasPowerSwitch() ? !IsPowerOn() : false;
    block.WriteUInt8(audioOff ? 1 : 0);
    if (audio) audio->WriteChunk(stream);
    // The name itself: the label a view shows may be shortened to fit.
    block.WriteWideString(name);
    block.WriteUInt8(visible ? 1 : 0);
    DB::WriteUuid(stream, uuid);
    block.Close();
}

// Everything is read into locals and staged values first, and the component changes only after its
// block has finished. A false return from the parsing part therefore leaves it untouched.
bool Component::ReadChunk(GP::Stream& stream) {
    try {
        std::int32_t mode = static_cast<std::int32_t>(ViewMode::Mid);
        std::int32_t storedMode = static_cast<std::int32_t>(ViewMode::Mid);
        std::uint8_t audioOff = 0;
        ComponentAudioBase::StagedValues staged;
        std::u16string storedName;
        bool hasName = false;
        std::uint8_t storedVisible = 1;
        bool hasVisible = false;
        // Starts as the present uuid, so a version 1 chunk, or one that ends before the uuid,
        // changes nothing.
        DB::Uuid storedUuid = uuid;
        {
            BlockReader block(stream);
            const std::int32_t version = block->GetVersion();
            (void)block->ReadInt32(mode);
            (void)block->ReadInt32(storedMode);
            (void)block->ReadUInt8(audioOff);
            if (audio) {
                // A component with an audio unit needs the unit's block here; a chunk without it
                // is refused.
                if (!block.HasRoomForBlock() || !audio->ParseChunk(stream, staged)) return false;
            }
            if (version >= 3) {
                hasName = block->ReadWideString(storedName);
            } else {
                std::string narrow;
                hasName = block->ReadString(narrow);
                if (hasName)
                    storedName = GP::MultiByteToWString(narrow.data(), narrow.size(), GP::TextEncoding::Windows1252);
            }
            hasVisible = block->ReadUInt8(storedVisible);
            if (version >= 2 && block.HasRoomForBlock()) DB::ReadUuid(stream, storedUuid);
            if (!block->Finish()) return false;
        }

        if (audio) audio->ApplyStaged(staged);
        if (const auto m = ModeFromStored(mode)) viewMode = *m;
        if (const auto m = ModeFromStored(storedMode)) storedViewMode = *m;
        // With a power switch the audio-off byte is ignored and the parameter just applied
        // decides. The byte counts only for the other components, and there only when it differs
        // from the present state.
        if (audio && HasPowerSwitch()) {
            // The audio follows "On/Off", as it does when the state comes from XML.
            if (IsPowerOn())
                SwitchOnAudio(false);
            else
                SwitchOffAudio(false);
        } else if ((audioOff != 0) != IsAudioOff()) {
            if (audioOff != 0)
                SwitchOffAudio(false);
            else
                SwitchOnAudio(false);
        }
        // Three cases: a name that could not be read clears the present one, an empty stored name
        // keeps it, and any other text replaces it.
        if (!hasName)
            name.clear();
        else if (!storedName.empty())
            name = storedName;
        if (hasVisible) SetVisible(storedVisible != 0);
        if (takesStoredUuid) uuid = storedUuid;
        RefreshCurrentLabel();
        return true;
    } catch (const GP::ChunkBlockError&) {
        return false;
    }
}

// Reads only the audio parameters and then switches the audio on, whatever state it was in. View
// modes, visibility and uuid are not touched.
void Component::LoadPresetXml(const GP::XmlNode& element) {
    if (audio) audio->Load(element);
    SwitchOnAudio(false);
    RefreshCurrentLabel();
}

void Component::SavePresetXml(GP::XmlNode& element) const {
    if (audio) audio->Save(element);
}

// ReadChunk overwrites the view modes, so they are saved and put back: a view in Mid stays in Mid
// even if the preset was stored in another mode. Clearing takesStoredUuid keeps the component's
// own identity. Both flags are restored on failure too, since ReadChunk reports block errors as
// false.
bool Component::LoadPresetChunk(GP::Stream& stream) {
    const ViewMode mode = viewMode;
    const ViewMode storedMode = storedViewMode;
    const bool takes = takesStoredUuid;
    loadingPreset = true;
    takesStoredUuid = false;
    const bool ok = ReadChunk(stream);
    viewMode = mode;
    storedViewMode = storedMode;
    loadingPreset = false;
    takesStoredUuid = takes;
    return ok;
}

// Data of block version 1 has no part block, so nothing may be taken from the stream for it. From
// version 2 on the block is opened and closed without reading a field.
void Component::ReadPresetPartChunk(GP::Stream& stream, int blockVersion) {
    if (blockVersion <= 1) return;
    GP::ChunkBlockRead block(stream);
    block.Close();
}

void Component::WritePresetPartChunk(GP::Stream& stream) const {
    GP::ChunkBlockWrite block(stream, kPresetPartBlockVersion);
    block.Close();
}

bool Component::ApplyPreset(const ComponentPreset& preset) {
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(preset.data.data(), preset.data.size());
    stream.SetByteOrder(GP::ByteOrder::LittleEndian);
    bool ok = false;
    switch (preset.format) {
    case PresetFormat::Chunk:
        ok = LoadPresetChunk(stream);
        break;
    case PresetFormat::Xml: {
        GP::XmlDocument document;
        GP::XmlNode root;
        ok = document.Parse(stream, 0) && document.GetRootElement(root);
        if (ok) LoadPresetXml(root);
        break;
    }
    }
    // Set after loading because ReadChunk may have put the name stored in the chunk here; the
    // preset's own name wins. A failed load, or a format that is neither case, does not assign it.
    if (ok) name = preset.name;
    return ok;
}

} // namespace MV::TAV::COMP
