/*
 * Looks up the translations of English keys and keeps their UTF-16 forms. The constructor fills
 * catalogue_ through LoadCatalogue and ParseCatalogue; TranslateW asks a cache first and, on a
 * miss, goes through Convert and Translate and stores the result. One non-recursive mutex guards
 * the catalogue and both caches, so TranslateW lets go of it before Convert, which locks it again
 * inside Translate. The parsed formats of GetTranslatedFormat sit in a separate cache with its own
 * lock.
 */
#include "gp/locale/TranslationTable.h"

#include "gp/system/MessageBox.h"
#include "gp/text/Convert.h"

#include <atomic>
#include <utility>

namespace MV::GP {

TranslationTable::TranslationTable(std::string_view domain, CacheKey cacheKey)
    : cacheKey_(cacheKey) {
    const std::optional<std::string> language = GetLocalisationLanguage();
    const CatalogueResources* module = GetLocalisationModule();
    // The result can be dropped: after a failed load the catalogue is empty and each key stands
    // for itself.
    if (language && module != nullptr) (void)LoadCatalogue(*module, domain, *language);
}

bool TranslationTable::LoadCatalogue(const CatalogueResources& module, std::string_view domain,
                                     std::string_view language) {
    std::string name(domain);
    if (!language.empty()) {
        // Domain "lib" with language "de" gives the resource name "lib_de".
        name += '_';
        name += language;
    }
    const std::optional<std::span<const std::byte>> data = module.Find(name);
    if (!data) return true;
    return ParseCatalogue(*data) == MoParseResult::Ok;
}

MoParseResult TranslationTable::ParseCatalogue(std::span<const std::byte> data) {
    std::map<std::string, std::string, std::less<>> entries;
    // Parsing works on a local map, outside the lock. On failure that map is still empty, so
    // moving it in also clears whatever an earlier load had left.
    const MoParseResult result = ParseMoCatalogue(data, entries);
    std::lock_guard guard(lock_);
    catalogue_ = std::move(entries);
    return result;
}

std::string_view TranslationTable::Translate(std::string_view key) const {
    std::lock_guard guard(lock_);
    const auto found = catalogue_.find(key);
    // The view refers either to the catalogue's string or to the caller's own key, and lasts no
    // longer than the one it came from.
    return found == catalogue_.end() ? key : std::string_view(found->second);
}

std::u16string TranslationTable::Convert(std::string_view key) const {
    std::u16string wide = Utf8ToWString(Translate(key));
    // A translation that is not UTF-8 is not shown; the English key is.
    if (wide.empty() && !key.empty()) wide = Utf8ToWString(key);
    return wide;
}

const std::u16string& TranslationTable::TranslateW(const char* key) {
    static const std::u16string kEmpty;
    if (key == nullptr) return kEmpty;
    if (cacheKey_ == CacheKey::Text) return TranslateW(std::string_view(key));
    {
        std::lock_guard guard(lock_);
        // The pointer is compared, not the characters: a buffer reused for a different text would
        // get the translation of the earlier one.
        if (const auto found = byAddress_.find(key); found != byAddress_.end()) return found->second;
    }
    std::u16string wide = Convert(key);
    std::lock_guard guard(lock_);
    // Another thread may have stored this key while the lock was free. try_emplace then keeps that
    // entry, so references already given out stay valid, and growth of the map does not move its
    // elements.
    return byAddress_.try_emplace(key, std::move(wide)).first->second;
}

const std::u16string& TranslationTable::TranslateW(std::string_view key) {
    {
        std::lock_guard guard(lock_);
        if (const auto found = byText_.find(key); found != byText_.end()) return found->second;
    }
    std::u16string wide = Convert(key);
    std::lock_guard guard(lock_);
    return byText_.try_emplace(std::string(key), std::move(wide)).first->second;
}

std::size_t TranslationTable::CatalogueSize() const {
    std::lock_guard guard(lock_);
    return catalogue_.size();
}

std::size_t TranslationTable::CacheSize() const {
    std::lock_guard guard(lock_);
    return byAddress_.size() + byText_.size();
}

TranslationTable& GetApplicationTranslationTable() {
    static TranslationTable table("application");
    return table;
}

TranslationTable& GetLibTranslationTable() {
    static TranslationTable table("lib");
    return table;
}

TranslationTable& GetResourcesTranslationTable() {
    static TranslationTable table("resources", TranslationTable::CacheKey::Text);
    return table;
}

const PositionalFormat& GetTranslatedFormat(TranslationTable& table, const char* key) {
    struct FormatCache {
        std::mutex lock;
        std::map<std::pair<const TranslationTable*, const char*>, PositionalFormat> formats;
    };
    static FormatCache cache;
    // Done before cache.lock is taken, so the table's lock and the cache's lock are not held
    // together here.
    const std::u16string& text = table.TranslateW(key);
    std::lock_guard guard(cache.lock);
    // The text is parsed only when the pair is new. Map nodes stay in place, so the reference
    // remains good after the lock is released.
    return cache.formats.try_emplace({&table, key}, text).first->second;
}

std::u16string ReportTranslationException(const std::exception& error, const char* key) {
    static std::atomic<bool> reported{false};
    const char* shown = key != nullptr ? key : "???";
    // The exchange lets exactly one caller through, even when several threads fail at the same
    // moment.
    if (!reported.exchange(true)) {
        std::string text = "Internationalization exception:\n";
        text += error.what();
        text += "\n( '";
        text += shown;
        text += "' )";
        ShowMessageBox(WidenToWString(text.data(), text.size()), MessageButtons::Ok);
    }
    return GetLibTranslationTable().TranslateW(shown);
}

} // namespace MV::GP
