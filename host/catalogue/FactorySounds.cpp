#include "host/catalogue/FactorySounds.h"

#include "gp/files/FileOperations.h"
#include "gp/settings/Registry.h"
#include "gp/text/Convert.h"
#include "presets/browser/FactoryContent.h"
#include "presets/store/StoreFolders.h"

#include <filesystem>
#include <mutex>
#include <vector>

namespace MV::HOST {

namespace {

constexpr const char* kBundleSoundsFolder = "Sounds";
constexpr const char* kSoundExtension = ".vsd";
// The browser's run-once request to rescan the sounds folder at the first opening of an editor.
constexpr const char* kRescanDatabaseSetting = "RescanDatabase";

std::mutex gTakeLock;

} // namespace

FactorySoundsTaken TakeFactorySounds(const std::string& bundleFolder) {
    const std::lock_guard hold(gTakeLock);
    FactorySoundsTaken result;
    bool restore = false;
    (void)GP::ReadRegistryBool(PM::MGR::kRestoreFactoryContentSetting, false, restore, GP::SettingsScope::User);
    std::int32_t edition = 0;
    (void)GP::ReadRegistryInt32(kFactorySoundsSetting, 0, edition, GP::SettingsScope::User);
    if (edition >= kFactorySoundsEdition && !restore) {
        result.taken = true;
        return result;
    }
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(bundleFolder) / kBundleSoundsFolder, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == kSoundExtension) files.push_back(entry.path());
    if (files.empty()) return result;

    GP::FilePath sounds;
    if (!DB::GetSoundsFolder(sounds) || !GP::CreateDirectoryTree(sounds)) return result;
    bool failed = false;
    for (const std::filesystem::path& file : files) {
        GP::FilePath target;
        if (!DB::MakeFilePathIn(sounds, GP::Utf8ToWString(file.filename().string()), target)) continue;
        // A restore puts the shipped file back over the user's file of its name; otherwise the user's file stays.
        if (GP::FileExists(target) && !restore) {
            ++result.kept;
            continue;
        }
        if (GP::CopyFilePath(GP::FilePath(GP::Utf8ToWString(file.string())), target, !restore))
            ++result.copied;
        else
            failed = true;
    }
    if (failed) return result;
    result.taken = GP::WriteRegistryInt32(kFactorySoundsSetting, kFactorySoundsEdition, GP::SettingsScope::User);
    if (restore && result.taken) {
        // The library takes the restored files again at the first rescan, which then drops the tags left unused.
        result.restored = true;
        (void)GP::WriteRegistryBool(PM::MGR::kFactoryContentRestoredSetting, true);
        (void)GP::WriteRegistryBool(kRescanDatabaseSetting, true);
        (void)GP::WriteRegistryBool(PM::MGR::kRestoreFactoryContentSetting, false);
    }
    return result;
}

} // namespace MV::HOST
