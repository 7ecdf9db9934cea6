/*
 * Holds one preset in memory and moves it between the content stream, the payload stream and other
 * presets. ReadContent and WriteContent walk the same sequence of fields, so a change to one needs
 * the matching change in the other. LoadPayload takes a private copy of the payload bytes, settles
 * their byte order and then indexes them through markers into the preset's own stream. Copying
 * therefore has to duplicate the bytes and point the copied markers at the new stream. Setters
 * mark the preset modified, and a successful ReadContent clears that mark.
 */
#include "presets/library/Preset.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace MV::PM::MGR {

namespace {

std::int32_t Now() {
    // Read as local calendar time and converted back, so that the seconds are those a calendar shows. The
    // conversion reads the time zone each time; presets made within one second (a search copying thousands of
    // hits) share its result.
    thread_local std::time_t lastNow = -1;
    // Each thread has its own cached pair, so no lock is needed.
    thread_local std::int32_t lastSeconds = 0;
    const std::time_t now = std::time(nullptr);
    if (now == lastNow) return lastSeconds;
    std::tm local{};
    localtime_r(&now, &local);
    const std::time_t back = std::mktime(&local);
    lastNow = now;
    // The clamp keeps the result within 32 bits: a failed conversion, which yields -1, becomes 0,
    // and times past 2147483647 stay at that value.
    lastSeconds =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(back, 0, std::numeric_limits<std::int32_t>::max()));
    return lastSeconds;
}

// Old instrument texts of attribute 2 and the ones stored instead; one table for every preset.
const std::map<std::u16string, std::u16string>& InstrumentRenames() {
    static const std::map<std::u16string, std::u16string> renames{
        {u"Bass, electric", u"Bass, Electric"},
        {u"Bass, acoustic", u"Bass, Acoustic"},
        {u"Guitar, electric", u"E-Guitar"},
        {u"Guitar, electric, single-coil", u"E-Guitar, SC"},
        {u"Guitar, electric, humbucker", u"E-Guitar, Humb."},
        {u"Guitar, acoustic", u"Acoustic Guitar"},
    };
    return renames;
}

// Reads length bytes in pieces, so that a damaged length allocates no more than the bytes that arrive.
bool ReadBytes(GP::Stream& stream, std::int64_t length, std::string& bytes) {
    // A length of 150000 is read as 65536, 65536 and 18928 bytes. A length of zero succeeds with
    // no bytes, and a short piece ends the read with false.
    constexpr std::size_t kPiece = 64 * 1024;
    bytes.clear();
    while (static_cast<std::int64_t>(bytes.size()) < length) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(
            static_cast<std::int64_t>(kPiece), length - static_cast<std::int64_t>(bytes.size())));
        const std::size_t at = bytes.size();
        bytes.resize(at + want);
        if (stream.Read(bytes.data() + at, want) != want) return false;
    }
    return true;
}

// GetAttribute returns a reference, so the empty text for a bad index must outlive the call.
const std::u16string kNoText;

} // namespace

// The order of the members matters: the stream is built on the address of the storage, and the
// storage is opened over the bytes. The bytes must not change afterwards, and the object is held
// by pointer so that these addresses stay fixed.
struct Preset::Payload {
    std::string bytes;
    GP::MemoryStorage storage;
    GP::Stream stream{&storage};

    explicit Payload(std::string from)
        : bytes(std::move(from)) {
        storage.OpenReadOnly(bytes.data(), bytes.size());
    }
};

Preset::Preset()
    : creationTime_(Now())
    , instrumentRenames_(&InstrumentRenames()) {}

Preset::~Preset() = default;

void Preset::SetName(std::u16string name) {
    name_ = std::move(name);
    Touch();
}

// The reference refers to the preset's own text and shows later changes made by SetAttribute, so a
// caller that needs the old text has to copy it.
const std::u16string& Preset::GetAttribute(int index) const {
    return index >= 0 && index < kAttributeCount ? attributes_[static_cast<std::size_t>(index)] : kNoText;
}

void Preset::SetAttribute(int index, std::u16string text) {
    if (index < 0 || index >= kAttributeCount) return;
    attributes_[static_cast<std::size_t>(index)] = std::move(text);
    Touch();
}

void Preset::SetComment(std::u16string text) {
    comment_ = std::move(text);
    Touch();
}

void Preset::SetRating(std::uint8_t rating) {
    rating_ = rating;
    Touch();
}

void Preset::SetCreationTime(std::int32_t seconds) {
    creationTime_ = seconds;
    Touch();
}

void Preset::TouchCreationTime() {
    SetCreationTime(Now());
}

void Preset::SetProperty(std::int32_t key, std::u16string text) {
    properties_[key] = std::move(text);
    Touch();
}

void Preset::SetState(std::string bytes) {
    stateChunk_.Assign(std::move(bytes));
    Touch();
}

// Depends on contentVersion_, which ReadContent sets before the first text: version 2 reads UTF-8,
// version 3 reads wide strings.
bool Preset::ReadText(GP::Stream& stream, std::u16string& text) const {
    return contentVersion_ > kLastUtf8ContentVersion ? stream.ReadWString(text) : stream.ReadUtf8String(text);
}

bool Preset::ReadContent(GP::Stream& stream) {
    contentVersion_ = stream.ReadInt32();
    // The app type came one version before the wide texts. Version 1 has neither, version 2 has an
    // app type with UTF-8 texts, and version 3 has both.
    appType_ = contentVersion_ >= kFirstAppTypeContentVersion ? stream.ReadInt32() : 0;
    if (stream.HasFailed() || !ReadText(stream, name_) || !stateChunk_.Read(stream)) return false;
    for (int i = 0; i < kAttributeCount; ++i) {
        auto& attribute = attributes_[static_cast<std::size_t>(i)];
        if (!ReadText(stream, attribute)) return false;
        if (i != kInstrumentAttribute) continue;
        // Only the instrument text is translated, and only while reading: a stored "Guitar,
        // electric" becomes "E-Guitar", and a text not in the table stays as it is. SetAttribute
        // does not translate.
        if (const auto renamed = instrumentRenames_->find(attribute); renamed != instrumentRenames_->end())
            attribute = renamed->second;
    }
    if (!ReadText(stream, comment_)) return false;
    rating_ = stream.ReadUInt8();
    creationTime_ = stream.ReadInt32();
    const std::int32_t count = stream.ReadInt32();
    if (stream.HasFailed()) return false;
    if (count < 0) return false;
    // Every entry takes bytes from the stream, so a damaged count ends at the stream's end with a failed read.
    properties_.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t key = stream.ReadInt32();
        std::u16string text;
        if (stream.HasFailed() || !ReadText(stream, text)) return false;
        // When a key occurs twice, the later text wins.
        properties_[key] = std::move(text);
    }
    modified_ = false;
    return true;
}

// Writes the current version whatever version was read, so an older preset is upgraded in the
// stream while its contentVersion_ stays. An app type of 0 is written as kAppType, any other is
// passed through. The single check at the end covers the writes before it.
bool Preset::WriteContent(GP::Stream& stream) const {
    stream.WriteInt32(kContentVersion);
    stream.WriteInt32(appType_ != 0 ? appType_ : kAppType);
    stream.WriteWString(name_);
    stateChunk_.Write(stream);
    for (const std::u16string& attribute : attributes_)
        stream.WriteWString(attribute);
    stream.WriteWString(comment_);
    stream.WriteUInt8(rating_);
    stream.WriteInt32(creationTime_);
    stream.WriteInt32(static_cast<std::int32_t>(properties_.size()));
    for (const auto& [key, text] : properties_) {
        stream.WriteInt32(key);
        stream.WriteWString(text);
    }
    return stream.IsGood();
}

// The bytes go into a local string first, so a short read leaves the preset as it was, though the
// source stream has moved on. The test of payload_ comes first, so a preset that holds a payload
// reads nothing.
bool Preset::LoadPayload(GP::Stream& stream, std::int64_t length) {
    std::string bytes;
    if (payload_ || length < 0 || !ReadBytes(stream, length, bytes)) return false;
    payload_ = std::make_unique<Payload>(std::move(bytes));
    payloadStream_ = &payload_->stream;
    GP::Stream& in = payload_->stream;
    // Must come before the indexes and records, since their integers are read in the order it
    // sets.
    ReadPayloadByteOrder(in);
    RackIndex& rack = stateChunk_.rackIndex;
    ControllerIndex& controller = stateChunk_.controllerIndex;
    rack = RackIndex{};
    controller = ControllerIndex{};
    // The controller index follows the rack index in the stream, so its position is known only
    // once the rack index has been read.
    if (rack.Read(in)) (void)controller.Read(in);
    (void)payloadSettings_.Read(in);
    (void)payloadFlags_.Read(in);
    (void)payloadSections_.Read(in);
    // Success means that the bytes are held; the results of the record reads are not passed on.
    return true;
}

void Preset::CopyPropertiesTo(Preset& target) const {
    if (&target == this) return;
    target.name_ = name_;
    target.attributes_ = attributes_;
    target.rating_ = rating_;
    target.comment_ = comment_;
    target.Touch();
}

void Preset::CopyTo(Preset& target) const {
    if (&target == this) return;
    CopyPropertiesTo(target);
    // CopyPropertiesTo has just marked the target modified, so the source's own mark is copied
    // after it.
    target.modified_ = modified_;
    target.contentVersion_ = contentVersion_;
    target.appType_ = appType_;
    target.properties_ = properties_;
    target.creationTime_ = creationTime_;
    target.instrumentRenames_ = instrumentRenames_;
    target.payloadSettings_ = payloadSettings_;
    target.payloadFlags_ = payloadFlags_;
    target.payloadSections_ = payloadSections_;
    stateChunk_.CopyTo(target.stateChunk_);
    target.payload_.reset();
    target.payloadStream_ = nullptr;
    if (payload_) {
        // The copy has the same bytes at the same offsets, so marker positions stay valid and only
        // their stream has to change.
        target.payload_ = std::make_unique<Payload>(payload_->bytes);
        target.payloadStream_ = &target.payload_->stream;
        // The header is not parsed again for the copy, so the order found by LoadPayload is
        // carried over.
        target.payloadStream_->SetByteOrder(payloadStream_->GetByteOrder());
        // Runs after the indexes and sections were copied, because it changes the target's
        // markers. Without it they would still name the source's stream, which ends with the
        // source.
        target.stateChunk_.rackIndex.Rebase(payloadStream_, target.payloadStream_);
        target.stateChunk_.controllerIndex.Rebase(payloadStream_, target.payloadStream_);
        target.payloadSections_.Rebase(payloadStream_, target.payloadStream_);
    }
}

} // namespace MV::PM::MGR
