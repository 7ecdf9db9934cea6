/*
 * Implements file and folder operations on FilePath values over POSIX calls, reporting failure as
 * false or an empty path. The operations first turn a path into UTF-8 text and treat empty text as
 * failure. Copies go through SafeFileWriter, and moves use a rename that refuses to replace. The
 * folder getters build on one another: a base folder comes from the environment or the user-dirs
 * file, and AppendMakerSubfolder adds the levels below it. The temporary folder is shared state
 * behind a mutex and has to be set before temporary names can be made.
 */
#include "gp/files/FileOperations.h"

#include "gp/files/FileServices.h"
#include "gp/files/SafeSave.h"
#include "gp/text/Convert.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace MV::GP {

namespace {

// The process umask still removes bits from this mode: with umask 022 a new folder gets 0755.
constexpr mode_t kDirectoryMode = 0777;
constexpr std::u16string_view kMakerFolderName = u"Morvane";
constexpr std::u16string_view kProductFolderName = u"Tolvar";
constexpr std::u16string_view kMetronomeFolderName = u"Metronome Content";
// Far more than a folder of recordings made in one second can hold; it keeps the search finite.
constexpr int kMaxUniqueNameAttempts = 100000;

// Drops one trailing slash but keeps the root: "/a/b/" becomes "/a/b", while "/" stays as it is.
std::string DirectoryText(const FilePath& path) {
    std::string text = WStringToUtf8(path.GetDirectory(true));
    if (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// stat follows links, so a link to a directory counts as a directory.
bool IsDirectory(const std::string& text) {
    struct stat info {};
    return !text.empty() && stat(text.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writes through SafeFileWriter and calls Commit only after the whole source has been read and
// written without error; a failure on the way returns before Commit.
bool CopyContent(const std::string& from, const std::string& to) {
    std::FILE* source = std::fopen(from.c_str(), "rbe");
    if (!source) return false;
    SafeFileWriter writer;
    bool ok = writer.Begin(to, false);
    char buffer[65536];
    while (ok) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, source);
        if (got && std::fwrite(buffer, 1, got, writer.File()) != got) ok = false;
        // A short read means the end or an error, and ferror tells them apart. A file of 70000
        // bytes gives 65536 and then 4464, which ends the loop; one of exactly 65536 needs a
        // second read that gives 0.
        if (got < sizeof buffer) {
            ok = ok && !std::ferror(source);
            break;
        }
    }
    std::fclose(source);
    if (!ok) return false;
    return writer.Commit();
}

// The kernel checks for the target and renames in one step, so an existing target makes it fail
// instead of being overwritten. errno is left for the caller, and MoveFilePathAcrossVolumes
// depends on it.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

std::u16string Environment(const char* name) {
    const char* value = std::getenv(name);
    // XDG values that are not absolute are to be ignored.
    if (!value || value[0] != '/') return {};
    return Utf8ToWString(value);
}

std::u16string HomeFolder() {
    return Environment("HOME");
}

// With HOME at /home/u and no usable XDG_DATA_HOME this gives /home/u/.local/share. Without either
// the result is empty, which GetSpecialFolder turns into false.
std::u16string DataHome() {
    std::u16string data = Environment("XDG_DATA_HOME");
    if (data.empty() && !HomeFolder().empty()) data = HomeFolder() + u"/.local/share";
    return data;
}

std::u16string ConfigHome() {
    std::u16string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() && !HomeFolder().empty()) config = HomeFolder() + u"/.config";
    return config;
}

// A folder named in the user's XDG user-dirs file, else the home folder's sub-folder of the usual name.
// A variable of that name in the environment comes first, as the user-dirs tools let it.
std::u16string UserDirectory(const char* key, std::u16string_view fallback) {
    if (std::u16string exported = Environment(key); !exported.empty()) return exported;
    const std::u16string home = HomeFolder();
    const std::u16string config = ConfigHome();
    if (!config.empty()) {
        const std::string file = WStringToUtf8(config) + "/user-dirs.dirs";
        if (std::FILE* dirs = std::fopen(file.c_str(), "re")) {
            char line[4096];
            std::u16string found;
            while (std::fgets(line, sizeof line, dirs)) {
                std::string_view text(line);
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.remove_suffix(1);
                const std::string_view name(key);
                // At least three characters must follow the name, the equals sign and two quotes,
                // so that the size minus 3 below cannot wrap around.
                if (!text.starts_with(name) || text.size() < name.size() + 3) continue;
                text.remove_prefix(name.size());
                if (!text.starts_with("=\"") || !text.ends_with("\"")) continue;
                // For XDG_MUSIC_DIR="$HOME/Tunes" the rest after the name has 14 characters, and
                // the 11 between the quotes remain. Dropping the 5 of $HOME leaves /Tunes to go
                // behind the home folder. The loop does not stop at a match, so the last usable
                // line wins.
                text = text.substr(2, text.size() - 3);
                if (text.starts_with("$HOME/") && !home.empty())
                    found = home + Utf8ToWString(text.substr(5));
                else if (text.starts_with("/"))
                    found = Utf8ToWString(text);
            }
            std::fclose(dirs);
            if (!found.empty()) return found;
        }
    }
    return home.empty() ? std::u16string() : home + u"/" + std::u16string(fallback);
}

std::u16string SpecialFolderText(SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::UserProfile:
        return HomeFolder();
    case SpecialFolder::Music:
        return UserDirectory("XDG_MUSIC_DIR", u"Music");
    case SpecialFolder::Pictures:
        return UserDirectory("XDG_PICTURES_DIR", u"Pictures");
    case SpecialFolder::Documents:
        return UserDirectory("XDG_DOCUMENTS_DIR", u"Documents");
    // Installed program data and the content shared between programs live in the user's data folder.
    case SpecialFolder::ProgramFiles:
    case SpecialFolder::CommonFiles:
    case SpecialFolder::CommonDocuments:
        return DataHome();
    case SpecialFolder::Configuration:
        return ConfigHome();
    }
    return {};
}

// Guards gTemporaryFolder. GetTemporaryFolder returns a copy made under the lock, so callers hold
// no reference to the shared path.
std::mutex gTemporaryFolderLock;
FilePath gTemporaryFolder;

} // namespace

// lstat looks at the entry itself, so a dangling link also counts as existing and its name as
// taken.
bool FileExists(const FilePath& path) {
    const std::string text = path.GetSystemPath();
    struct stat info {};
    return !text.empty() && lstat(text.c_str(), &info) == 0;
}

bool DirectoryExists(const FilePath& path) {
    return IsDirectory(DirectoryText(path));
}

// Makes the last level only: the parent must exist already. A directory that is already there
// counts as success.
bool CreateDirectoryPath(const FilePath& path) {
    if (DirectoryExists(path)) return true;
    const std::string text = DirectoryText(path);
    return !text.empty() && mkdir(text.c_str(), kDirectoryMode) == 0;
}

bool CreateDirectoryTree(const FilePath& path) {
    const std::string text = DirectoryText(path);
    if (text.empty()) return false;
    // Starting at 1 skips the root slash. For "/a/b/c" the loop makes "/a" and "/a/b", and the
    // return line makes the whole path. Levels made before a failure stay.
    for (std::size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1)) {
        const std::string level = text.substr(0, slash);
        if (mkdir(level.c_str(), kDirectoryMode) != 0 && errno != EEXIST) return false;
    }
    // EEXIST is also reported when a file has that name, so the result is checked to be a
    // directory.
    return (mkdir(text.c_str(), kDirectoryMode) == 0 || errno == EEXIST) && IsDirectory(text);
}

bool MoveFilePath(const FilePath& from, const FilePath& to) {
    const std::string source = from.GetSystemPath();
    const std::string target = to.GetSystemPath();
    return !source.empty() && !target.empty() && RenameWithoutReplacing(source, target);
}

// Tries the rename first and copies only on EXDEV, when source and target are on different file
// systems. The source is removed only after the copy is committed; if that removal fails, the
// result is false and both files exist.
bool MoveFilePathAcrossVolumes(const FilePath& from, const FilePath& to) {
    const std::string source = from.GetSystemPath();
    const std::string target = to.GetSystemPath();
    if (source.empty() || target.empty()) return false;
    if (RenameWithoutReplacing(source, target)) return true;
    if (errno != EXDEV) return false;
    if (FileExists(to) || !CopyContent(source, target)) return false;
    return unlink(source.c_str()) == 0;
}

bool CopyFilePath(const FilePath& from, const FilePath& to, bool failIfExists) {
    const std::string source = from.GetSystemPath();
    const std::string target = to.GetSystemPath();
    if (source.empty() || target.empty()) return false;
    if (failIfExists && FileExists(to)) return false;
    return CopyContent(source, target);
}

// unlink removes a link itself, not its target, and fails on a directory.
bool DeleteFilePath(const FilePath& path) {
    const std::string text = path.GetSystemPath();
    return !text.empty() && unlink(text.c_str()) == 0;
}

// realpath follows the whole chain of links, so out gets the final target; a dangling link gives
// false and leaves out as it was. link is read again after out has been cleared, so it must not
// view text held by out.
bool ResolveShortcut(std::u16string_view link, FilePath& out) {
    const std::string text = WStringToUtf8(link);
    struct stat info {};
    if (text.empty() || lstat(text.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    char* real = realpath(text.c_str(), nullptr);
    if (!real) return false;
    const std::u16string target = Utf8ToWString(real);
    const bool isDirectory = IsDirectory(real);
    // realpath allocated this buffer with malloc, so it must be released with free, after its last
    // use just above.
    std::free(real);
    out.Clear();
    bool ok = true;
    if (isDirectory)
        out.SetDirectory(target, true);
    else
        ok = out.SetValidated(target);
    if (ok) out.SetLink(FilePath(link));
    return ok;
}

// The folder need not exist: only its path is built. On false out is unchanged, and the getters
// that build on this keep to that because they append only after it has succeeded.
bool GetSpecialFolder(FilePath& out, SpecialFolder folder) {
    const std::u16string text = SpecialFolderText(folder);
    if (text.empty()) return false;
    out.Clear();
    out.SetDirectory(text, true);
    return true;
}

bool GetUserProfileFolder(FilePath& out) {
    return GetSpecialFolder(out, SpecialFolder::UserProfile);
}
bool GetMyMusicFolder(FilePath& out) {
    return GetSpecialFolder(out, SpecialFolder::Music);
}
bool GetMyPicturesFolder(FilePath& out) {
    return GetSpecialFolder(out, SpecialFolder::Pictures);
}

bool GetProgramFilesFolder(FilePath& out, bool withMakerFolder, std::u16string_view subfolder) {
    if (!GetSpecialFolder(out, SpecialFolder::ProgramFiles)) return false;
    AppendMakerSubfolder(out, withMakerFolder, subfolder);
    return true;
}

bool GetCommonFilesFolder(FilePath& out, bool withMakerFolder) {
    if (!GetSpecialFolder(out, SpecialFolder::CommonFiles)) return false;
    AppendMakerSubfolder(out, withMakerFolder, {});
    return true;
}

bool GetCommonProgramFiles64Folder(FilePath& out, bool withMakerFolder) {
    return GetCommonFilesFolder(out, withMakerFolder);
}

bool GetCommonDocumentsFolder(FilePath& out, std::u16string_view subfolder) {
    if (!GetSpecialFolder(out, SpecialFolder::CommonDocuments)) return false;
    AppendMakerSubfolder(out, false, subfolder);
    return true;
}

bool GetDocumentsFolder(FilePath& out, std::u16string_view subfolder) {
    if (!GetSpecialFolder(out, SpecialFolder::Documents)) return false;
    AppendMakerSubfolder(out, false, subfolder);
    return true;
}

// The maker level goes in before the subfolder, and only the maker name passes through
// TranslateLibText. An empty subfolder adds nothing.
void AppendMakerSubfolder(FilePath& path, bool withMakerFolder, std::u16string_view subfolder) {
    if (withMakerFolder) path.SetDirectory(path.GetDirectory(true) + TranslateLibText(kMakerFolderName), true);
    if (!subfolder.empty()) path.SetDirectory(path.GetDirectory(true) + std::u16string(subfolder), true);
}

// The result is the user's data folder, then the maker level, then the product level.
// GetUserContentRoot has the same two levels below the documents folder.
bool GetProductContentFolder(FilePath& out) {
    if (!GetCommonProgramFiles64Folder(out, true)) return false;
    AppendMakerSubfolder(out, false, kProductFolderName);
    return true;
}

bool GetMetronomeContentFolder(FilePath& out) {
    if (!GetProductContentFolder(out)) return false;
    AppendMakerSubfolder(out, false, kMetronomeFolderName);
    return true;
}

bool GetUserContentRoot(FilePath& out) {
    if (!GetDocumentsFolder(out, {})) return false;
    AppendMakerSubfolder(out, true, kProductFolderName);
    return true;
}

bool GetComponentPresetsFolder(FilePath& out) {
    if (!GetUserContentRoot(out)) return false;
    AppendMakerSubfolder(out, false, u"Component Presets");
    return true;
}

void SetTemporaryFolder(const FilePath& folder) {
    std::lock_guard lock(gTemporaryFolderLock);
    gTemporaryFolder = folder;
}

// Makes a folder private to the user: name "App" and user id 1000 under /tmp give /tmp/App-1000.
// The shared temporary folder is set only when every step succeeds.
bool SetUpTemporaryFolder(std::u16string_view name) {
    const char* base = std::getenv("TMPDIR");
    std::string folder = base != nullptr && base[0] == '/' ? base : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    folder += "/" + WStringToUtf8(name) + "-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    // The name may have existed before, made by someone else, so it must be a real directory and
    // not a link, belong to this user and give group and others no access. Mode 0750 fails, since
    // 0750 & 077 is 050.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0)
        return false;
    FilePath path;
    path.SetDirectory(Utf8ToWString(folder), true);
    SetTemporaryFolder(path);
    return true;
}

FilePath GetTemporaryFolder() {
    std::lock_guard lock(gTemporaryFolderLock);
    return gTemporaryFolder;
}

FilePath MakeUniqueTempFileName(std::u16string_view prefix, std::u16string_view extension, const FileType* type) {
    const FilePath folder = GetTemporaryFolder();
    if (folder.IsEmpty()) return {};
    return MakeUniqueFileName(folder, prefix, extension, type);
}

// Prefix "Take" on 5 March at 14:07:09 gives "Take Mar 05 14-07-09", and if that is taken "Take
// Mar 05 14-07-09 - 2". No file is created here, so two calls within one second give the same name
// unless the first file has been created in between. The path is empty when the folder is empty or
// all attempts are used up.
FilePath MakeUniqueFileName(const FilePath& folder, std::u16string_view prefix, std::u16string_view extension,
                            const FileType* type) {
    if (folder.IsEmpty()) return {};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%s %02d %02d-%02d-%02d", kMonths[local.tm_mon % 12], local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    const std::u16string base = std::u16string(prefix) + u" " + Utf8ToWString(stamp);
    FilePath path;
    for (int attempt = 1; attempt <= kMaxUniqueNameAttempts; ++attempt) {
        std::u16string name = base;
        if (attempt > 1) {
            char number[16];
            const auto end = std::to_chars(number, number + sizeof number, attempt).ptr;
            name += u" - " + Utf8ToWString(std::string_view(number, static_cast<std::size_t>(end - number)));
        }
        // The path is rebuilt from the folder for each attempt, so nothing of the rejected name or
        // its extension carries over.
        path.Clear();
        path.SetDirectory(folder.GetDirectory(true), true);
        path.SetFileName(name, true);
        if (!extension.empty()) path.SetDottedExtension(extension);
        path.SetFileType(type);
        if (!FileExists(path)) return path;
    }
    return {};
}

} // namespace MV::GP
