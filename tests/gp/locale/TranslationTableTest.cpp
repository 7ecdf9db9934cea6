/*
 * Covers the way from a locale name to displayed text: choosing a language code, loading the
 * catalogue registered for a domain, looking up and caching UTF-16 translations, and filling
 * numbered placeholders. The language and the message box presenter are process-wide, so tests
 * that set them put them back. One test looks up the same keys from several threads to check that
 * they share one cache.
 */
#include "gp/locale/TranslationTable.h"

#include "MoFixture.h"
#include "gp/system/MessageBox.h"

#include <gtest/gtest.h>

#include <thread>

using namespace MV::GP;
using MV::GP::Test::MakeMoCatalogue;

namespace {

// Static, so references and spans into the data stay valid from one test to the next. The byte
// 0xC3 opens a two-byte UTF-8 sequence that "(" cannot continue.
const std::vector<std::byte>& GermanLib() {
    static const std::vector<std::byte> data = MakeMoCatalogue({
        {"", "Project-Id-Version: lib\n"},
        {"WAV Files", "WAV-Dateien"},
        {"%1% of %2%", "%2%: %1%"},
        {"Broken", "\xC3("}, // not UTF-8
    });
    return data;
}

// Resets the language when the test's scope ends, also when a failed ASSERT leaves the test early.
class LanguageGuard {
public:
    ~LanguageGuard() { SetLocalisationLanguage(nullptr, ""); }
};

} // namespace

// The country, encoding and modifier are ignored: de_AT and de_CH both give DEU. A language
// without a code of its own here, such as Portuguese, falls back to ENG.
TEST(Localisation, LanguageFollowsOnlyThePrimaryLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "DEU"}, {"de_AT", "DEU"}, {"de_CH.UTF-8@euro", "DEU"}, {"es_MX", "SPA"}, {"fr_CA", "FRA"},
        {"it_IT", "ITA"},       {"ja_JP", "JPN"}, {"pt_BR.UTF-8", "ENG"},      {"C", "ENG"},     {"", "ENG"},
    };
    for (const auto& [locale, code] : cases)
        EXPECT_EQ(LanguageCodeForLocale(locale), code) << locale;
}

TEST(Localisation, LanguageIsSetFromCodeOrModule) {
    LanguageGuard restore;
    CatalogueResources module;
    SetLocalisationLanguage(&module, "DEU_with_a_very_long_suffix");
    // The code is cut to its first 15 characters.
    EXPECT_EQ(GetLocalisationLanguage(), std::optional<std::string>("DEU_with_a_very"));
    SetLocalisationLanguage(nullptr, "");
    EXPECT_EQ(GetLocalisationLanguage(), std::nullopt);
    SetLocalisationLanguage(&module, "");
    // With a module but no code, a language is chosen for the caller; the test does not fix which
    // one.
    EXPECT_TRUE(GetLocalisationLanguage().has_value());
}

TEST(TranslationTable, LoadsTheDomainsCatalogueForTheLanguage) {
    LanguageGuard restore;
    CatalogueResources module;
    // A resource is named by domain, underscore and language code. Table "lib" with language DEU
    // therefore finds "lib_DEU" without an explicit load.
    module.Register("lib_DEU", GermanLib());
    module.Register("lib_FRA", std::span<const std::byte>(GermanLib()).first(20)); // truncated
    SetLocalisationLanguage(&module, "DEU");

    TranslationTable lib("lib");
    EXPECT_EQ(lib.CatalogueSize(), 3u); // the header entry is not stored
    EXPECT_EQ(lib.Translate("WAV Files"), "WAV-Dateien");
    EXPECT_EQ(lib.Translate("Missing"), "Missing");
    EXPECT_EQ(lib.TranslateW("WAV Files"), u"WAV-Dateien");
    EXPECT_EQ(lib.TranslateW("Broken"), u"Broken"); // an unreadable translation shows the key

    TranslationTable application("application"); // no such resource: every key stands for itself
    EXPECT_EQ(application.CatalogueSize(), 0u);

    // The 20 bytes registered for French end inside the 28-byte header, so the load fails and the
    // table stays empty.
    TranslationTable french("x");
    EXPECT_FALSE(french.LoadCatalogue(module, "lib", "FRA"));
    EXPECT_EQ(french.CatalogueSize(), 0u);
}

TEST(TranslationTable, CachesLiteralsByAddressAndResourcesByText) {
    TranslationTable table("test");
    // Equal text in two arrays at different addresses: the address cache makes two entries, the
    // text cache one. Caching by address suits strings that keep their address and content, as
    // literals do.
    static const char first[] = "Sound";
    static const char second[] = "Sound";
    const std::u16string& a = table.TranslateW(first);
    EXPECT_EQ(&table.TranslateW(first), &a);
    EXPECT_EQ(table.TranslateW(second), u"Sound");
    EXPECT_EQ(table.CacheSize(), 2u);

    TranslationTable resources("resources", TranslationTable::CacheKey::Text);
    EXPECT_EQ(&resources.TranslateW(first), &resources.TranslateW(second));
    EXPECT_EQ(resources.CacheSize(), 1u);
    EXPECT_TRUE(table.TranslateW(static_cast<const char*>(nullptr)).empty());
}

TEST(TranslationTable, TranslatedFormatsReorderArgumentsAndReportFailures) {
    TranslationTable table("formats");
    ASSERT_EQ(table.ParseCatalogue(GermanLib()), MoParseResult::Ok);
    static const char key[] = "%1% of %2%";
    const PositionalFormat& format = GetTranslatedFormat(table, key);
    EXPECT_EQ(&GetTranslatedFormat(table, key), &format);
    // The translation is "%2%: %1%", so the second argument comes first.
    EXPECT_EQ(format(u"3", u"10"), u"10: 3");

    struct Presenter : MessageBoxPresenter {
        MessageResult Show(const MessageBoxRequest& request) override {
            shown.emplace_back(request.text);
            return MessageResult::Ok;
        }
        std::vector<std::u16string> shown;
    } presenter;
    SetMessageBoxPresenter(&presenter);
    std::u16string fallback;
    for (int i = 0; i < 2; ++i) {
        try {
            // One argument for two placeholders throws, and the reporter hands back the key as
            // replacement text.
            fallback = format(u"3");
        } catch (const FormatError& error) {
            fallback = ReportTranslationException(error, key);
        }
    }
    // Reset before the assertions, since a failed ASSERT returns at once and would leave a pointer
    // to a destroyed presenter.
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(fallback, u"%1% of %2%");
    ASSERT_EQ(presenter.shown.size(), 1u); // only the first failure of the process is shown
    EXPECT_TRUE(presenter.shown[0].starts_with(u"Internationalization exception:\n"));
    EXPECT_TRUE(presenter.shown[0].ends_with(u"\n( '%1% of %2%' )"));
}

TEST(PositionalFormat, PlaceholdersAndLiterals) {
    EXPECT_EQ(PositionalFormat(u"%1% - %2%")(u"a", u"b"), u"a - b");
    // A double percent sign gives a single one, and a sign that starts no placeholder stays as it
    // is. After "%1%" is replaced, "% %x %" is left unchanged.
    EXPECT_EQ(PositionalFormat(u"100%% %1%% %x %")(u"done"), u"100% done% %x %");
    EXPECT_EQ(PositionalFormat(u"%2%")(u"unused", u"b", u"extra"), u"b");
    EXPECT_EQ(PositionalFormat(u"%123%")(u"a"), u"%123%");
    // Too few arguments is an error, while unused or extra arguments are ignored.
    EXPECT_THROW((void)PositionalFormat(u"%3%")(u"a", u"b"), FormatError);
}

TEST(TranslationTableThreads, ConcurrentLookupsShareOneCache) {
    TranslationTable table("threads");
    ASSERT_EQ(table.ParseCatalogue(GermanLib()), MoParseResult::Ok);
    static const char* const keys[] = {"WAV Files", "Missing", "Broken", "%1% of %2%"};
    std::vector<std::thread> threads;
    // Each thread writes its own four slots, so the vector needs no lock.
    std::vector<const std::u16string*> seen(8 * 4);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (int k = 0; k < 4; ++k) {
                    // The address is kept, so an entry must not move while other threads add
                    // theirs.
                    seen[t * 4 + k] = &table.TranslateW(keys[k]);
                    (void)GetTranslatedFormat(table, keys[k]);
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < 8; ++t)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(seen[t * 4 + k], seen[k]);
    EXPECT_EQ(table.CacheSize(), 4u);
}
