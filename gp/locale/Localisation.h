#pragma once
// Where the translation catalogues come from and which language is used. A module carries its catalogues in a
// table compiled into it (CatalogueResources), each a GNU gettext MO file named domain + "_" + language code, for
// example "lib_DEU". The language is chosen once at start-up, before the first translation table is built.

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace MV::GP {

// A module's catalogue resources by name. The bytes are the module's own static data and are not copied.
class CatalogueResources {
public:
    // A later registration of the same name replaces the earlier one.
    void Register(std::string_view name, std::span<const std::byte> data);
    // The bytes of a resource, or nullopt when the module has none of that name.
    [[nodiscard]] std::optional<std::span<const std::byte>> Find(std::string_view name) const;

private:
    mutable std::mutex lock_;
    std::map<std::string, std::span<const std::byte>, std::less<>> resources_;
};

// The catalogues of this module. None ships yet, so every text reads as its English key until catalogues are
// registered here.
[[nodiscard]] CatalogueResources& ModuleCatalogueResources();

constexpr std::size_t kMaxLanguageCodeLength = 15;

// With a module and no (or an empty) code the language follows the user's locale (LanguageCodeForLocale of the
// environment's LC_ALL, LC_MESSAGES or LANG, the first that is set); with a code, that code (its first
// kMaxLanguageCodeLength characters). Without module and code no catalogue language is set.
void SetLocalisationLanguage(const CatalogueResources* module, std::string_view code);

// The catalogue language, or nullopt when none is set.
[[nodiscard]] std::optional<std::string> GetLocalisationLanguage();
[[nodiscard]] const CatalogueResources* GetLocalisationModule();

// The catalogue code of a POSIX locale name such as "de_AT.UTF-8": only the language counts. German "DEU",
// Spanish "SPA", French "FRA", Italian "ITA", Japanese "JPN", anything else "ENG".
[[nodiscard]] std::string LanguageCodeForLocale(std::string_view localeName);

} // namespace MV::GP
