#pragma once
// One stored sound of the preset library: its descriptive properties and a copy of the rack state it restores,
// kept as raw bytes with an index of where each part lies. Presets fill collections and banks, come from bank
// files and from the preset payload of sound files, and are handed to the Synth to be loaded into the rack.
//
// Not thread-safe: a preset belongs to one owner (a slot, an undo command, the clipboard) and is used by one thread
// at a time.

#include "presets/library/PresetPayload.h"
#include "presets/library/PresetStateChunk.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace MV::PM::PRS {

// The base of the records a preset collection holds.
class PresetFormat {
public:
    PresetFormat() = default;
    PresetFormat(const PresetFormat&) = delete;
    PresetFormat& operator=(const PresetFormat&) = delete;
    virtual ~PresetFormat() = default;
};

} // namespace MV::PM::PRS

namespace MV::PM::MGR {

class Preset : public PRS::PresetFormat {
public:
    static constexpr int kAttributeCount = 4;
    static constexpr int kInstrumentAttribute = 2;
    static constexpr int kAuthorAttribute = 3;
    // The content version written: UTF-16 texts and an app type.
    static constexpr std::int32_t kContentVersion = 3;
    // The app type this program writes into a content stream; readers keep it without interpreting it.
    static constexpr std::int32_t kAppType = 4;
    // Content versions up to this one store texts as UTF-8.
    static constexpr std::int32_t kLastUtf8ContentVersion = 2;
    static constexpr std::int32_t kFirstAppTypeContentVersion = 2;

    Preset();
    ~Preset() override;

    // Replaces every field of target by this preset's; target reads its own copy of the state and payload bytes.
    virtual void CopyTo(Preset& target) const;
    // Name, attributes, rating and comment; target's rack state is untouched and target is marked modified.
    virtual void CopyPropertiesTo(Preset& target) const;

    [[nodiscard]] const std::u16string& GetName() const { return name_; }
    void SetName(std::u16string name);
    // Index 0 to 3; another index gives an empty text and sets nothing.
    [[nodiscard]] const std::u16string& GetAttribute(int index) const;
    void SetAttribute(int index, std::u16string text);
    [[nodiscard]] const std::u16string& GetComment() const { return comment_; }
    void SetComment(std::u16string text);
    [[nodiscard]] std::uint8_t GetRating() const { return rating_; }
    void SetRating(std::uint8_t rating);
    [[nodiscard]] std::int32_t GetCreationTime() const { return creationTime_; }
    void SetCreationTime(std::int32_t seconds);
    void TouchCreationTime();
    [[nodiscard]] const std::map<std::int32_t, std::u16string>& GetProperties() const { return properties_; }
    void SetProperty(std::int32_t key, std::u16string text);

    [[nodiscard]] bool IsModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    [[nodiscard]] std::int32_t GetContentVersion() const { return contentVersion_; }
    [[nodiscard]] std::int32_t GetAppType() const { return appType_; }

    // The rack state: its bytes, their index and a stream to read them at the markers.
    [[nodiscard]] PresetStateChunk& GetStateChunk() { return stateChunk_; }
    [[nodiscard]] const PresetStateChunk& GetStateChunk() const { return stateChunk_; }
    // New rack state bytes (a rack block, then the controller version and block); sets modified.
    void SetState(std::string bytes);

    // Reads the content stream at the stream's position. False when the stream failed on the way (a cut or
    // damaged stream); the fields read before stay. Clears modified on success.
    [[nodiscard]] bool ReadContent(GP::Stream& stream);
    // Writes the content stream in the current version; false when the stream failed.
    [[nodiscard]] bool WriteContent(GP::Stream& stream) const;

    // Reads a sound file's preset payload of length bytes. False, with nothing changed, when the preset already
    // holds a payload or the bytes are not all there.
    [[nodiscard]] bool LoadPayload(GP::Stream& stream, std::int64_t length);
    [[nodiscard]] bool HasPayload() const { return payloadStream_ != nullptr; }
    // The payload's own stream; all markers of a payload point into it. Null without a payload.
    [[nodiscard]] const GP::Stream* GetPayloadStream() const { return payloadStream_; }

    [[nodiscard]] const PayloadSettings& GetPayloadSettings() const { return payloadSettings_; }
    [[nodiscard]] const PayloadFlags& GetPayloadFlags() const { return payloadFlags_; }
    [[nodiscard]] const PayloadSections& GetPayloadSections() const { return payloadSections_; }

    // Old instrument texts of attribute 2 and those stored instead; matched exactly, case included.
    [[nodiscard]] const std::map<std::u16string, std::u16string>& GetInstrumentRenames() const {
        return *instrumentRenames_;
    }

private:
    // The payload's bytes with the read-only stream over them.
    struct Payload;

    void Touch() { modified_ = true; }
    bool ReadText(GP::Stream& stream, std::u16string& text) const;

    std::uint8_t rating_ = 0;
    bool modified_ = true;
    std::int32_t contentVersion_ = -1;
    PresetStateChunk stateChunk_;
    std::u16string name_;
    std::int32_t appType_ = 0;
    std::array<std::u16string, kAttributeCount> attributes_;
    std::u16string comment_;
    std::map<std::int32_t, std::u16string> properties_;
    std::int32_t creationTime_ = 0;
    const std::map<std::u16string, std::u16string>* instrumentRenames_; // shared, never changed
    PayloadSettings payloadSettings_;
    PayloadFlags payloadFlags_;
    PayloadSections payloadSections_;
    std::unique_ptr<Payload> payload_;
    GP::Stream* payloadStream_ = nullptr;
};

} // namespace MV::PM::MGR
