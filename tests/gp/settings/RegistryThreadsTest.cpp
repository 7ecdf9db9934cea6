/*
 * Runs four threads against one user-scope registry, each writing 1 to 25 under a name of its own
 * and reading every value straight back. Once they are joined, the registry is shut down and
 * started again with the same locations, so the final reads depend on what outlived the shutdown.
 */
#include "gp/settings/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

using namespace MV::GP;
namespace fs = std::filesystem;

TEST(RegistryThreads, ConcurrentWritersEachKeepTheirLastValue) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("settings-threads-" + std::to_string(::getpid()));
    SettingsLocations locations;
    locations.userFolder = (root / "user").string();
    ASSERT_TRUE(InitRegistry("Tolvar 4", locations));

    constexpr int kThreads = 4;
    constexpr int kWrites = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string name = "Value" + std::to_string(t);
            for (int i = 1; i <= kWrites; ++i) {
                EXPECT_TRUE(WriteRegistryInt32(name, i));
                std::int32_t read = 0;
                EXPECT_TRUE(ReadRegistryInt32(name, 0, read, SettingsScope::User));
                EXPECT_EQ(read, i);
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    // Has to follow the joins, because the threads call into the registry until their last read.
    ExitRegistry();
    ASSERT_TRUE(InitRegistry("Tolvar 4", locations));
    for (int t = 0; t < kThreads; ++t) {
        std::int32_t read = 0;
        EXPECT_TRUE(ReadRegistryInt32("Value" + std::to_string(t), 0, read, SettingsScope::User));
        EXPECT_EQ(read, kWrites);
    }
    ExitRegistry();
    fs::remove_all(root);
}
