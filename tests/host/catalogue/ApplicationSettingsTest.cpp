// The application's settings: opened under its name in the user's configuration folder, where a stored preference
// is found and a new one is kept in the file.

#include "gp/settings/Registry.h"
#include "host/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using namespace MV;

namespace {

TEST(ApplicationSettings, AreTheUsersOwnUnderTheApplicationsName) {
    char pattern[] = "/tmp/tolvar-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path config = pattern;
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);

    const std::filesystem::path folder = config / "Morvane" / "Tolvar 4";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / std::string(GP::kSettingsFileName)) << "ShowTooltips=dword:0\n";

    ASSERT_TRUE(HOST::StartLibraries());
    ASSERT_TRUE(HOST::OpenApplicationSettings());
    bool tooltips = true;
    EXPECT_TRUE(GP::ReadRegistryBool("ShowTooltips", true, tooltips));
    EXPECT_FALSE(tooltips);
    EXPECT_TRUE(GP::WriteRegistryInt32("PreferencesPage", 2));
    GP::ExitRegistry(); // another test's libraries may still run: the scratch folder is not theirs to write
    HOST::StopLibraries();

    std::ifstream in(folder / std::string(GP::kSettingsFileName));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("PreferencesPage=dword:2\n"), std::string::npos) << text;

    if (saved)
        ::setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(config);
}

} // namespace
