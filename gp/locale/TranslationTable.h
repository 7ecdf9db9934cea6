#pragma once
// The translations of one text domain ("application", "lib" or "resources"): English UTF-8 keys to the texts of the
// catalogue language, with a cache of the UTF-16 results. A key without translation stands for itself. Every
// operation may be called from any thread; the caches are guarded by the table's lock.

#include "gp/locale/Localisation.h"
#include "gp/locale/MoCatalogue.h"
#include "gp/locale/PositionalFormat.h"

#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace MV::GP {

class TranslationTable {
public:
    // How TranslateW (const char*) caches: by the key's address (keys are string literals of the program, so each
    // is converted once) or by its text (keys read from resources).
    enum class CacheKey { Address, Text };

    // Loads the domain's catalogue from the localisation module when a catalogue language is set.
    explicit TranslationTable(std::string_view domain, CacheKey cacheKey = CacheKey::Address);
    TranslationTable(const TranslationTable&) = delete;
    TranslationTable& operator=(const TranslationTable&) = delete;

    // Reads the resource domain + "_" + language (the domain alone for an empty language) from the module. A missing
    // resource leaves the catalogue empty and gives true; a malformed one leaves it empty and gives false.
    // Meant for building the table: views from Translate do not survive a later load, and texts already cached by
    // TranslateW keep the translation they had (the caches only grow, so their references stay valid).
    [[nodiscard]] bool LoadCatalogue(const CatalogueResources& module, std::string_view domain,
                                     std::string_view language);
    [[nodiscard]] MoParseResult ParseCatalogue(std::span<const std::byte> data);

    // The catalogue's UTF-8 translation, or the key itself.
    [[nodiscard]] std::string_view Translate(std::string_view key) const;

    // The UTF-16 translation. The reference stays valid for the life of the table. A null key gives an empty text.
    const std::u16string& TranslateW(const char* key);
    const std::u16string& TranslateW(std::string_view key); // always cached by text

    [[nodiscard]] std::size_t CatalogueSize() const;
    [[nodiscard]] std::size_t CacheSize() const;

private:
    [[nodiscard]] std::u16string Convert(std::string_view key) const;

    mutable std::mutex lock_;
    CacheKey cacheKey_;
    std::map<std::string, std::string, std::less<>> catalogue_;
    std::unordered_map<const char*, std::u16string> byAddress_;
    std::map<std::string, std::u16string, std::less<>> byText_;
};

// The tables of the three domains, each built on first use with the language set at that time.
[[nodiscard]] TranslationTable& GetApplicationTranslationTable();
[[nodiscard]] TranslationTable& GetLibTranslationTable();
[[nodiscard]] TranslationTable& GetResourcesTranslationTable();

// The format made from the translation of a key literal, built once per table and key address.
[[nodiscard]] const PositionalFormat& GetTranslatedFormat(TranslationTable& table, const char* key);

// For the catch block around a translated format: the first time in the process shows the failure in a message
// box; always returns the "lib" table's translation of the key ("???" for a null key), to be shown instead.
[[nodiscard]] std::u16string ReportTranslationException(const std::exception& error, const char* key);

} // namespace MV::GP
