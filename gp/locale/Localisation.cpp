/*
 * Holds the named catalogue data and one shared choice of module and language.
 * SetLocalisationLanguage takes the language from a given code or from the environment, and later
 * lookups read the stored choice. The table and the choice each have their own lock.
 */
#include "gp/locale/Localisation.h"

#include <cstdlib>

namespace MV::GP {

namespace {

struct LanguageState {
    std::mutex lock;
    const CatalogueResources* module = nullptr;
    std::optional<std::string> language;
};

// Created on first use, so it is ready even for callers running during static initialisation.
LanguageState& State() {
    static LanguageState state;
    return state;
}

std::string_view UserLocaleName() {
    // An empty variable counts as unset. The returned view points into the environment, so it must
    // be used before that changes.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value != nullptr && value[0] != '\0') return value;
    return {};
}

} // namespace

void CatalogueResources::Register(std::string_view name, std::span<const std::byte> data) {
    std::lock_guard guard(lock_);
    resources_.insert_or_assign(std::string(name), data);
}

std::optional<std::span<const std::byte>> CatalogueResources::Find(std::string_view name) const {
    std::lock_guard guard(lock_);
    const auto found = resources_.find(name);
    if (found == resources_.end()) return std::nullopt;
    // The span refers to the registered bytes, not to the map, so it outlasts the lock.
    return found->second;
}

CatalogueResources& ModuleCatalogueResources() {
    static CatalogueResources resources;
    return resources;
}

std::string LanguageCodeForLocale(std::string_view localeName) {
    // Without a separator the whole name is compared, and case matters: "de" gives DEU, while "DE"
    // and "C" give ENG.
    const std::string_view language = localeName.substr(0, localeName.find_first_of("_.@"));
    if (language == "de") return "DEU";
    if (language == "es") return "SPA";
    if (language == "fr") return "FRA";
    if (language == "it") return "ITA";
    if (language == "ja") return "JPN";
    return "ENG";
}

void SetLocalisationLanguage(const CatalogueResources* module, std::string_view code) {
    LanguageState& state = State();
    std::lock_guard guard(state.lock);
    state.module = module;
    if (!code.empty())
        state.language = std::string(code.substr(0, kMaxLanguageCodeLength));
    else if (module != nullptr)
        state.language = LanguageCodeForLocale(UserLocaleName());
    else
        state.language.reset();
}

std::optional<std::string> GetLocalisationLanguage() {
    LanguageState& state = State();
    std::lock_guard guard(state.lock);
    return state.language;
}

const CatalogueResources* GetLocalisationModule() {
    LanguageState& state = State();
    std::lock_guard guard(state.lock);
    return state.module;
}

} // namespace MV::GP
