#pragma once
// Which stream class reads or writes a file: registries that map a file extension or a MIME type to the factory of
// a decoder or an encoder. The module's two registries (extensions, MIME types) are filled once at start-up on the
// main thread and only read afterwards, without a lock.

#include "gp/files/FilePath.h"
#include "media/stream/AudioStream.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace MV::MEDIA {

using DecoderFactory = std::unique_ptr<AudioDecoderStream> (*)();
using EncoderFactory = std::unique_ptr<AudioEncoderStream> (*)();

constexpr std::int32_t kDefaultFormatPriority = 128;

struct AudioFormatEntry {
    std::u16string description; // display name, already translated
    std::u16string key;         // extension without the dot, or MIME type, upper-cased
    bool decoder = true;
    DecoderFactory decoderFactory = nullptr;
    EncoderFactory encoderFactory = nullptr;
    std::int32_t priority = kDefaultFormatPriority; // larger wins
};

// Upper-cases the ASCII letters only; every other code unit stays.
[[nodiscard]] std::u16string UpperCaseFormatKey(std::u16string_view key);

class AudioFormatRegistry {
public:
    void Add(AudioFormatEntry entry);
    // The matching entry of the wanted kind with the highest priority, the first registered among equals. A filter
    // that is given must equal the entry's factory. With remove, every match is erased and the result is null.
    const AudioFormatEntry* Find(std::u16string_view key, bool wantDecoder, DecoderFactory decoderFilter = nullptr,
                                 EncoderFactory encoderFilter = nullptr, bool remove = false);
    [[nodiscard]] const std::vector<AudioFormatEntry>& GetEntries() const { return entries_; }
    void Clear() { entries_.clear(); }

private:
    std::vector<AudioFormatEntry> entries_;
};

[[nodiscard]] AudioFormatRegistry& GetExtensionRegistry();
[[nodiscard]] AudioFormatRegistry& GetMimeTypeRegistry();

// Into the extension registry when byExtension, else the MIME-type registry.
void RegisterAudioDecoder(std::u16string_view description, std::u16string_view key, bool byExtension,
                          DecoderFactory factory, std::int32_t priority = kDefaultFormatPriority);
void RegisterAudioEncoder(std::u16string_view description, std::u16string_view key, bool byExtension,
                          EncoderFactory factory, std::int32_t priority = kDefaultFormatPriority);

// Registers the module's formats once; descriptions go through the library's translation table. An exception
// from one registration leaves the later formats out and is not passed on.
void RegisterAudioFormats();

// By the path's extension (or, without one, the first extension of the path's file type): a decoder attached to
// the opened file, which it owns. The header is not read yet. Null when no decoder is registered for it or the file
// cannot be opened.
[[nodiscard]] std::unique_ptr<AudioDecoderStream> OpenAudioFileForReading(const GP::FilePath& path);
// The same with an encoder on a new file, saved safely: the old file is replaced only when the encoder's
// DetachStorage succeeds. The path must carry a file type.
[[nodiscard]] std::unique_ptr<AudioEncoderStream> OpenAudioFileForWriting(const GP::FilePath& path);

} // namespace MV::MEDIA
