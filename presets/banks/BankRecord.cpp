/*
 * Turns a preset collection into its stored bank form and back, in one pass over a stream. Reading
 * gathers everything in locals and moves them into the record after the last check, while writing
 * goes straight to the stream. Each preset reads and writes its own content in between. The field
 * order of ReadBank and WriteBank must stay the same, and a field added later needs a version test
 * when read.
 */
#include "presets/banks/BankRecord.h"

#include "gp/storage/Stream.h"

namespace MV::PM::PRS {

namespace {

constexpr std::int32_t kFirstHeaderVersion = 2;
constexpr std::int32_t kFirstPropertiesVersion = 3;
constexpr std::int32_t kFirstCategoryVersion = 4;
constexpr std::int32_t kFirstAppTypeVersion = 5;
constexpr std::int32_t kFirstUtf16Version = 6;

bool ReadText(GP::Stream& stream, std::int32_t version, std::u16string& text) {
    return version >= kFirstUtf16Version ? stream.ReadWString(text) : stream.ReadUtf8String(text);
}

} // namespace

bool PresetCollection::ReadBank(GP::Stream& stream) {
    ok = false;
    const std::int32_t version = stream.ReadInt32();
    if (stream.HasFailed() || version < kFirstFileVersion) return false;
    std::int32_t readAppType = 0;
    if (version >= kFirstAppTypeVersion) readAppType = stream.ReadInt32();
    std::u16string text;
    // The version test comes first so that no text is consumed from a version 1 file, which has no
    // header field.
    if (version >= kFirstHeaderVersion && (!ReadText(stream, version, text) || text != kHeader)) return false;
    if (!ReadText(stream, version, text)) return false; // the writing product, not needed
    (void)stream.ReadInt32();                           // reserved
    // Files of versions 1 to 3 hold no category, so the record keeps its present one.
    std::int32_t readCategory = category;
    if (version >= kFirstCategoryVersion) readCategory = stream.ReadInt32();
    const std::int32_t slotCount = stream.ReadInt32();
    if (stream.HasFailed()) return false;

    // Every slot costs at least its presence byte, so a damaged count ends with the bytes, not with the memory.
    std::vector<std::unique_ptr<MGR::Preset>> readSlots;
    for (std::int32_t i = 0; i < slotCount; ++i) {
        const std::uint8_t present = stream.ReadUInt8();
        if (stream.HasFailed()) return false;
        if (present == 0) {
            readSlots.emplace_back();
            continue;
        }
        auto preset = std::make_unique<MGR::Preset>();
        if (!preset->ReadContent(stream)) return false;
        readSlots.push_back(std::move(preset));
    }
    const bool readProtected = stream.ReadUInt8() != 0;
    std::map<std::int32_t, std::u16string> readProperties;
    if (version >= kFirstPropertiesVersion) {
        const std::int32_t count = stream.ReadInt32();
        for (std::int32_t i = 0; i < count && !stream.HasFailed(); ++i) {
            const std::int32_t key = stream.ReadInt32();
            if (!ReadText(stream, version, text)) return false;
            // A key that occurs twice keeps its last text.
            readProperties[key] = std::move(text);
        }
    }
    // Catches a failure in the protected flag, the property count or a key, whose reads are not
    // checked one by one.
    if (stream.HasFailed()) return false;

    fileVersion = version;
    appType = readAppType;
    category = readCategory;
    // Deletes the presets held so far, so a caller must drop pointers to them, such as those in an
    // undo history.
    slots = std::move(readSlots);
    isProtected = readProtected;
    properties = std::move(readProperties);
    modified = false;
    ok = true;
    return true;
}

// After false the stream may already hold part of a bank.
bool PresetCollection::WriteBank(GP::Stream& stream) {
    stream.WriteInt32(kFileVersion);
    // App type 0, as read from a version 4 file, is written as 4; another value goes back
    // unchanged.
    stream.WriteInt32(appType != 0 ? appType : kAppType);
    stream.WriteWString(kHeader);
    stream.WriteWString(kProductName);
    stream.WriteInt32(kReserved);
    stream.WriteInt32(category);
    stream.WriteInt32(static_cast<std::int32_t>(slots.size()));
    for (const auto& preset : slots) {
        stream.WriteUInt8(preset ? 1 : 0);
        if (preset && !preset->WriteContent(stream)) return false;
    }
    stream.WriteBool(isProtected);
    stream.WriteInt32(static_cast<std::int32_t>(properties.size()));
    for (const auto& [key, text] : properties) {
        stream.WriteInt32(key);
        stream.WriteWString(text);
    }
    if (stream.HasFailed()) return false;
    modified = false;
    return true;
}

} // namespace MV::PM::PRS
