/*
 * Keeps two tables, one by file extension and one by MIME type, that lead from a key to the
 * factory of a decoder or encoder stream. RegisterAudioFormats fills them. The two open functions
 * use only the extension table: they take the key from the path, find the entry, open the file and
 * attach it to a new stream, which then owns the storage. Keys are folded to upper case both when
 * stored and when looked up, so case does not matter.
 */
#include "media/stream/AudioFormatRegistry.h"

#include "gp/files/FileServices.h"
#include "gp/files/FileStorage.h"
#include "gp/filetypes/FileTypes.h"
#include "media/aiff/AIFFDecoderStream.h"
#include "media/mp3/MP3DecoderStream.h"
#include "media/ogg/OggVorbisDecoderStream.h"
#include "media/wav/WaveDecoderStream.h"
#include "media/wav/WaveEncoderStream.h"

namespace MV::MEDIA {

// Changes only a to z, whatever the locale: "mp3" becomes "MP3", and other characters stay as they
// are.
std::u16string UpperCaseFormatKey(std::u16string_view key) {
    std::u16string upper(key);
    for (char16_t& unit : upper)
        if (unit >= u'a' && unit <= u'z') unit = static_cast<char16_t>(unit - u'a' + u'A');
    return upper;
}

// Duplicate keys are kept side by side; Find chooses between them by priority.
void AudioFormatRegistry::Add(AudioFormatEntry entry) {
    entry.key = UpperCaseFormatKey(entry.key);
    entries_.push_back(std::move(entry));
}

// A null filter accepts any factory. With remove set, every match is erased, not just the best
// one, and the result is null even when something was erased. A returned entry belongs to the
// registry, so use it before the entries change again.
const AudioFormatEntry* AudioFormatRegistry::Find(std::u16string_view key, bool wantDecoder,
                                                  DecoderFactory decoderFilter, EncoderFactory encoderFilter,
                                                  bool remove) {
    const std::u16string upper = UpperCaseFormatKey(key);
    const auto matches = [&](const AudioFormatEntry& entry) {
        return entry.key == upper && entry.decoder == wantDecoder &&
               (!decoderFilter || entry.decoderFactory == decoderFilter) &&
               (!encoderFilter || entry.encoderFactory == encoderFilter);
    };
    if (remove) {
        std::erase_if(entries_, matches);
        return nullptr;
    }
    const AudioFormatEntry* best = nullptr;
    // Only a strictly higher priority replaces the best so far, so the entry registered first wins
    // a tie: with priorities 0, 5 and 5 the second is returned.
    for (const AudioFormatEntry& entry : entries_)
        if (matches(entry) && (!best || entry.priority > best->priority)) best = &entry;
    return best;
}

AudioFormatRegistry& GetExtensionRegistry() {
    // Built on the first call, so registration works even from another static object's
    // constructor.
    static AudioFormatRegistry registry;
    return registry;
}

AudioFormatRegistry& GetMimeTypeRegistry() {
    static AudioFormatRegistry registry;
    return registry;
}

void RegisterAudioDecoder(std::u16string_view description, std::u16string_view key, bool byExtension,
                          DecoderFactory factory, std::int32_t priority) {
    // The encoder factory stays null here, as the decoder factory does for encoders; the flag in
    // between is what Find compares with wantDecoder.
    AudioFormatEntry entry{std::u16string(description), std::u16string(key), true, factory, nullptr, priority};
    (byExtension ? GetExtensionRegistry() : GetMimeTypeRegistry()).Add(std::move(entry));
}

void RegisterAudioEncoder(std::u16string_view description, std::u16string_view key, bool byExtension,
                          EncoderFactory factory, std::int32_t priority) {
    AudioFormatEntry entry{std::u16string(description), std::u16string(key), false, nullptr, factory, priority};
    (byExtension ? GetExtensionRegistry() : GetMimeTypeRegistry()).Add(std::move(entry));
}

void RegisterAudioFormats() {
    static bool registered = false;
    if (registered) return;
    // Set before the work, so that a registration cut short by an exception is not run again and
    // cannot add the first formats twice.
    registered = true;
    try {
        const std::u16string wave = GP::TranslateLibText(u"Wave Audio File");
        RegisterAudioDecoder(wave, u"wav", true, &CreateWaveDecoderStream);
        const std::u16string mp3 = GP::TranslateLibText(u"MPEG Layer III");
        for (const char16_t* mime : {u"audio/mpeg", u"audio/x-mpeg", u"audio/mp3", u"audio/x-mp3", u"audio/mpeg3",
                                     u"audio/x-mpeg3", u"audio/mpg", u"audio/x-mpg", u"audio/x-mpegaudio"})
            RegisterAudioDecoder(mp3, mime, false, &CreateMP3DecoderStream);
        RegisterAudioDecoder(mp3, u"mp3", true, &CreateMP3DecoderStream);
        const std::u16string ogg = GP::TranslateLibText(u"Ogg Vorbis");
        for (const char16_t* mime : {u"audio/x-ogg", u"application/ogg", u"application/x-ogg"})
            RegisterAudioDecoder(ogg, mime, false, &CreateOggVorbisDecoderStream);
        RegisterAudioDecoder(ogg, u"ogg", true, &CreateOggVorbisDecoderStream);
        RegisterAudioEncoder(wave, u"wav", true, &CreateWaveEncoderStream);
        const std::u16string aiff = GP::TranslateLibText(u"AIFF Audio File");
        for (const char16_t* extension : {u"aif", u"aiff", u"aifc"})
            RegisterAudioDecoder(aiff, extension, true, &CreateAIFFDecoderStream);
    } catch (...) {
        // Start-up goes on with the formats registered so far.
    }
}

namespace {

// Falls back to the first extension listed by the path's file type when the name has none. A
// listed "*" stands for any name and is no key, so the result may be empty.
std::u16string ExtensionOf(const GP::FilePath& path) {
    std::u16string extension = path.GetExtension(false);
    if (extension.empty() && path.GetFileType()) {
        const auto& listed = path.GetFileType()->GetExtensions();
        if (!listed.empty() && listed.front() != u"*") extension = listed.front();
    }
    return extension;
}

// Shared by reading and writing; factoryOf picks the entry's factory that makes the wanted kind of
// stream.
template <class Stream, class Factory>
std::unique_ptr<Stream> Open(const GP::FilePath& path, bool decoder, GP::StorageMode mode, Factory factoryOf) {
    const std::u16string extension = ExtensionOf(path);
    if (extension.empty()) return nullptr;
    const AudioFormatEntry* entry = GetExtensionRegistry().Find(extension, decoder);
    // Checked before the file is opened, so that an unknown extension in write mode does not touch
    // the disk.
    if (!entry || !factoryOf(*entry)) return nullptr;
    auto storage = std::make_unique<GP::FileStorage>();
    if (!storage->Open(path, mode)) return nullptr;
    std::unique_ptr<Stream> stream = factoryOf(*entry)();
    // The storage is attached as seekable and owned, but the local pointer lets go only after
    // success. On failure the stream is destroyed first and the storage after it, in reverse order
    // of declaration.
    if (!stream || !stream->AttachStorage(storage.get(), true, true)) {
        if (mode != GP::StorageMode::Read) storage->Discard();
        return nullptr;
    }
    (void)storage.release(); // the stream owns it now
    return stream;
}

} // namespace

std::unique_ptr<AudioDecoderStream> OpenAudioFileForReading(const GP::FilePath& path) {
    return Open<AudioDecoderStream>(path, true, GP::StorageMode::Read,
                                    [](const AudioFormatEntry& e) { return e.decoderFactory; });
}

std::unique_ptr<AudioEncoderStream> OpenAudioFileForWriting(const GP::FilePath& path) {
    return Open<AudioEncoderStream>(path, false, GP::StorageMode::Write,
                                    [](const AudioFormatEntry& e) { return e.encoderFactory; });
}

} // namespace MV::MEDIA
