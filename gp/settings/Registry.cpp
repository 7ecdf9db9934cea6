/*
 * Keeps one process-wide store behind the free read and write functions and answers them from
 * settings files on disk. A call goes through gRegistry to FileRegistryImpl and from there, under
 * one mutex, to a SettingsStore for the user's file, the system file or a fallback. A store
 * compares the file's identity with the one it last loaded before it is used, so a read may reload
 * and a write starts from current contents. Writes edit the parsed copy, save the whole file and
 * restore the copy if saving fails. InitRegistry has to come first; without it reads give the
 * default and writes return false.
 */
#include "gp/settings/Registry.h"

#include "gp/files/FileOperations.h"
#include "gp/files/SafeSave.h"
#include "gp/settings/SettingsFile.h"
#include "gp/text/Convert.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace MV::GP {

namespace DETAIL {

namespace {

// A settings file is a few kilobytes; anything far larger is not ours and is left alone.
constexpr off_t kMaxSettingsFileBytes = 4 << 20;

// Creates every missing level of a settings folder; true when it exists afterwards.
bool CreateFolders(const std::string& folder) {
    FilePath path;
    path.SetDirectory(Utf8ToWString(folder), true);
    return CreateDirectoryTree(path);
}

bool SaveText(const std::string& path, const std::string& text) {
    return SaveFileSafely(path, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

// A default FileIdentity means no file and never equals a result of Of, which sets exists. Inode
// and time are compared as well as size, which catches a file replaced by another of the same
// length.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    static FileIdentity Of(const struct stat& info) {
        return {true, info.st_dev, info.st_ino, info.st_size,
                static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    }
};

// One settings file and what was last read from it. Re-read whenever the file changed on disk, so that values
// written by another process (another host running the module) are seen and not overwritten by an old copy.
class SettingsStore {
public:
    SettingsStore() = default;
    // An empty folder leaves path_ empty, which makes the store unusable: lookups skip it and
    // Modify refuses to write.
    explicit SettingsStore(std::string folder)
        : folder_(std::move(folder)) {
        if (!folder_.empty()) path_ = folder_ + "/" + std::string(kSettingsFileName);
    }

    [[nodiscard]] bool IsUsable() { return !path_.empty() && Refresh(); }

    [[nodiscard]] const SettingsFile& File() const { return file_; }

    // Brings the copy up to date; false when the file exists but cannot be read as a settings file.
    bool Refresh() {
        if (path_.empty()) return false;
        struct stat info;
        if (::stat(path_.c_str(), &info) != 0) {
            // The copy is dropped when a loaded file has gone or the last attempt failed, so that
            // deleted values are not served again.
            if (loaded_.exists || !readable_) {
                file_ = SettingsFile();
                loaded_ = FileIdentity();
            }
            // A missing file counts as an empty, usable one, which lets the first write create it.
            // Another stat error, such as a denied folder, makes the store unusable.
            readable_ = errno == ENOENT;
            return readable_;
        }
        // readable_ is tested too because a failed Load leaves loaded_ at the older identity; the
        // next call then has to try again instead of reusing the old copy.
        if (readable_ && loaded_ == FileIdentity::Of(info)) return true;
        readable_ = Load();
        return readable_;
    }

    // Applies a change and saves the file; on failure the file and the copy stay as they were.
    template <typename Change>
    bool Modify(Change change) {
        // An unreadable file is refused here, so it is not replaced by one that holds just the new
        // value.
        if (!IsUsable()) return false;
        // The change edits file_ in place and the save can still fail; without this copy, later
        // reads would return a value that never reached the disk.
        SettingsFile before = file_;
        // A change that returns false must have left the file untouched, since nothing is restored
        // on this path.
        if (!change(file_)) return false;
        if (!CreateFolders(folder_) || !SaveText(path_, file_.Serialize())) {
            file_ = std::move(before);
            return false;
        }
        // Remembering the identity of the file just written spares the next Refresh a reload. If
        // stat fails, the empty identity forces one.
        struct stat info;
        loaded_ = ::stat(path_.c_str(), &info) == 0 ? FileIdentity::Of(info) : FileIdentity();
        return true;
    }

    [[nodiscard]] const std::string& Path() const { return path_; }

private:
    bool Load() {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat info;
        // fstat on the open descriptor ties size and identity to the file being read, even if the
        // path is replaced meanwhile. Folders and devices are refused; a file of exactly 4194304
        // bytes is still accepted.
        bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxSettingsFileBytes;
        std::string bytes;
        if (ok) {
            bytes.resize(static_cast<std::size_t>(info.st_size));
            std::size_t done = 0;
            // read may deliver less than asked, so done marks the filled part. A return of 0
            // before the end means the file shrank, and the load fails rather than parse text
            // padded with zero bytes.
            while (ok && done < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR) continue;
                ok = n > 0;
                if (ok) done += static_cast<std::size_t>(n);
            }
        }
        ::close(fd);
        if (!ok) return false;
        // file_ and loaded_ change only after a complete read, so a failed load keeps both as they
        // were.
        file_.Parse(bytes);
        loaded_ = FileIdentity::Of(info);
        return true;
    }

    std::string folder_;
    std::string path_;
    SettingsFile file_;
    FileIdentity loaded_;
    bool readable_ = true;
};

// Store access is locked in Lookup, Write and the two delete methods. The mutex is not recursive,
// so the typed readers and writers that lead to them must not lock it themselves.
class FileRegistryImpl final : public IRegistryImpl {
public:
    FileRegistryImpl(std::string_view applicationKeyName, const SettingsLocations& locations)
        : name_(applicationKeyName)
        , user_(locations.userFolder) {
        // The first system folder is the one that may be written; later ones are fallbacks in list
        // order. An empty list leaves machine_ without a path and machineReadOnly_ true, so
        // machine writes fail.
        if (!locations.systemFolders.empty()) {
            machine_ = SettingsStore(locations.systemFolders.front());
            for (std::size_t i = 1; i < locations.systemFolders.size(); ++i)
                fallbacks_.emplace_back(locations.systemFolders[i]);
            // The order of the tests matters: IsWritable creates folders, and with systemWritable
            // false it is not called at all.
            machineReadOnly_ = !locations.systemWritable || !IsWritable(locations.systemFolders.front());
        }
    }

    // The result of ReadUInt32, not the number, decides whether a value was found, so a stored 0
    // is not mistaken for a missing one. The number 1065353216 (0x3F800000) comes back as 1.0f.
    bool ReadFloat(std::string_view name, float defaultValue, float& out, SettingsScope scope) override {
        std::uint32_t bits = 0;
        if (ReadUInt32(name, 0, bits, scope)) {
            out = std::bit_cast<float>(bits);
            return true;
        }
        out = defaultValue;
        return false;
    }
    bool ReadInt32(std::string_view name, std::int32_t defaultValue, std::int32_t& out, SettingsScope scope) override {
        std::uint32_t value = 0;
        const bool found = ReadUInt32(name, 0, value, scope);
        out = found ? static_cast<std::int32_t>(value) : defaultValue;
        return found;
    }
    bool ReadUInt32(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out,
                    SettingsScope scope) override {
        const std::optional<SettingValue> value = Lookup(name, scope, SettingValue::Type::Number);
        out = value ? value->number : defaultValue;
        return value.has_value();
    }
    bool ReadString(std::string_view name, std::u16string& out, SettingsScope scope) override {
        std::optional<SettingValue> value = Lookup(name, scope, SettingValue::Type::Text);
        if (value) out = std::move(value->text);
        return value.has_value();
    }

    bool WriteFloat(std::string_view name, float value, SettingsScope scope) override {
        return WriteUInt32(name, std::bit_cast<std::uint32_t>(value), scope);
    }
    // Signed values share the unsigned form: -1 is stored as 4294967295, and the cast in ReadInt32
    // turns it back.
    bool WriteInt32(std::string_view name, std::int32_t value, SettingsScope scope) override {
        return WriteUInt32(name, static_cast<std::uint32_t>(value), scope);
    }
    bool WriteUInt32(std::string_view name, std::uint32_t value, SettingsScope scope) override {
        return Write(name, SettingValue{SettingValue::Type::Number, value, {}}, scope);
    }
    bool WriteString(std::string_view name, std::u16string_view value, SettingsScope scope) override {
        return Write(name, SettingValue{SettingValue::Type::Text, 0, std::u16string(value)}, scope);
    }

    // Gives false when the name is not there, because Remove then reports no change and Modify
    // skips the save.
    bool DeleteValue(std::string_view name, bool inMachine) override {
        std::lock_guard guard(lock_);
        if (inMachine && machineReadOnly_) return false;
        return (inMachine ? machine_ : user_).Modify([&](SettingsFile& file) { return file.Remove(name); });
    }
    bool DeleteKey(std::string_view subKey, bool inMachine) override {
        std::lock_guard guard(lock_);
        if (inMachine && machineReadOnly_) return false;
        return (inMachine ? machine_ : user_).Modify([&](SettingsFile& file) { return file.RemoveKey(subKey) > 0; });
    }
    // Every write is saved at once, so nothing is pending here.
    void Flush() override {}
    [[nodiscard]] bool IsMachineKeyReadOnly() const override { return machineReadOnly_; }

private:
    // Creates the folder if it is missing, so the test has a side effect. A settings file that
    // does not exist yet counts as writable once the folder is.
    static bool IsWritable(const std::string& folder) {
        if (!CreateFolders(folder) || ::access(folder.c_str(), W_OK) != 0) return false;
        const std::string path = folder + "/" + std::string(kSettingsFileName);
        return ::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), W_OK) == 0;
    }

    // Returns a copy because Find points into the store's lines, which a later reload or write may
    // replace once the lock is released.
    std::optional<SettingValue> Lookup(std::string_view name, SettingsScope scope, SettingValue::Type type) {
        std::lock_guard guard(lock_);
        auto look = [&](SettingsStore& store) -> std::optional<SettingValue> {
            if (!store.IsUsable()) return std::nullopt;
            const SettingValue* value = store.File().Find(name);
            // A value of the other type counts as not found, so the search goes on: text in the
            // user's file does not hide a number of that name in the system file.
            if (value == nullptr || value->type != type) return std::nullopt;
            return *value;
        };
        if (scope == SettingsScope::User || scope == SettingsScope::UserThenMachine)
            if (auto value = look(user_)) return value;
        if (scope == SettingsScope::Machine || scope == SettingsScope::UserThenMachine) {
            if (auto value = look(machine_)) return value;
            for (SettingsStore& fallback : fallbacks_)
                if (auto value = look(fallback)) return value;
        }
        return std::nullopt;
    }

    bool Write(std::string_view name, const SettingValue& value, SettingsScope scope) {
        std::lock_guard guard(lock_);
        auto put = [&](SettingsStore& store) {
            return store.Modify([&](SettingsFile& file) {
                const SettingValue* old = file.Find(name);
                if (old != nullptr && *old == value) return true; // unchanged; the save is harmless
                return file.Set(name, value);
            });
        };
        switch (scope) {
        case SettingsScope::User:
            return put(user_);
        case SettingsScope::Machine:
            return !machineReadOnly_ && put(machine_);
        case SettingsScope::UserThenMachine:
            if (machineReadOnly_) return put(user_);
            // The system file is written first, so that if this fails the user's own value is
            // still in place.
            if (!put(machine_)) return false;
            // The user's own value of this name would hide the new one from the next read.
            if (!user_.IsUsable() || user_.File().Find(name) == nullptr) return true;
            return user_.Modify([&](SettingsFile& file) { return file.Remove(name); });
        }
        return false;
    }

    std::string name_;
    std::mutex lock_;
    SettingsStore user_;
    SettingsStore machine_;
    std::vector<SettingsStore> fallbacks_;
    bool machineReadOnly_ = true;
};

// Null before InitRegistry and after ExitRegistry. WriteMatchingMachineValue uses it without a
// test, so its callers must have tested it.
std::unique_ptr<IRegistryImpl> gRegistry;

} // namespace

std::unique_ptr<IRegistryImpl> CreateFileRegistry(std::string_view applicationKeyName,
                                                  const SettingsLocations& locations) {
    return std::make_unique<FileRegistryImpl>(applicationKeyName, locations);
}

} // namespace DETAIL

namespace {

using DETAIL::gRegistry;

// The key name becomes one folder level, so a slash, "." or ".." would lead to another folder, and
// a NUL would cut the path short in the system calls. Inner spaces are allowed, as in "Tolvar 4".
bool IsValidKeyName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string MakerFolder(std::string base, std::string_view applicationKeyName) {
    base += "/Morvane/";
    base += applicationKeyName;
    return base;
}

// With a read-only system file, a write for all users of the value the system file already holds stores nothing:
// only a different value of the user's own, which would hide it, is removed. Returns nullopt when that does not apply.
template <typename T, typename Read>
std::optional<bool> WriteMatchingMachineValue(std::string_view name, const T& value, SettingsScope scope, Read read) {
    if (scope != SettingsScope::UserThenMachine || !gRegistry->IsMachineKeyReadOnly()) return std::nullopt;
    T machine{};
    // The Machine scope includes the fallbacks, so a value held only by a later system folder
    // matches as well.
    if (!read(SettingsScope::Machine, machine) || !(machine == value)) return std::nullopt;
    T user{};
    // With 5 in the system file and 7 in the user's, writing 5 deletes the 7 and the next read
    // gives 5. If the user has 5 or nothing, true is returned without a save.
    if (!read(SettingsScope::User, user) || user == value) return true;
    return gRegistry->DeleteValue(name, false);
}

} // namespace

SettingsLocations SettingsLocations::FromEnvironment(std::string_view applicationKeyName) {
    SettingsLocations locations;
    // The system's file is only read: a program run as root must not make folders of its own under /etc.
    locations.systemWritable = false;
    FilePath config;
    if (GetSpecialFolder(config, SpecialFolder::Configuration)) {
        std::string folder = WStringToUtf8(config.GetDirectory(true));
        // A lone "/" is kept, since removing it would leave an empty string that fails the
        // absolute test below.
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // A relative folder (HOME unset, a variable set wrongly) would be the host's working folder: none then.
        if (folder.starts_with('/')) locations.userFolder = MakerFolder(std::move(folder), applicationKeyName);
    }

    const char* configDirs = std::getenv("XDG_CONFIG_DIRS");
    std::string_view dirs = configDirs != nullptr && configDirs[0] != '\0' ? configDirs : "/etc/xdg";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        // substr clamps its length, so the last entry runs to the end. From "/a::b:/c" the entries
        // /a and /c are kept in that order; the empty and the relative one are skipped.
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && dir.front() == '/')
            locations.systemFolders.push_back(MakerFolder(std::string(dir), applicationKeyName));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return locations;
}

bool InitRegistry(std::string_view applicationKeyName) {
    return InitRegistry(applicationKeyName, SettingsLocations::FromEnvironment(applicationKeyName));
}

bool InitRegistry(std::string_view applicationKeyName, const SettingsLocations& locations) {
    // A refused name leaves a store opened earlier in place; an accepted one replaces it.
    if (!IsValidKeyName(applicationKeyName)) return false;
    gRegistry = DETAIL::CreateFileRegistry(applicationKeyName, locations);
    return true;
}

bool ExitRegistry() {
    if (gRegistry) {
        gRegistry->Flush();
        gRegistry.reset();
    }
    return true;
}

bool ReadRegistryInt32(std::string_view name, std::int32_t defaultValue, std::int32_t& out, SettingsScope scope) {
    if (!gRegistry) {
        out = defaultValue;
        return false;
    }
    return gRegistry->ReadInt32(name, defaultValue, out, scope);
}

bool ReadRegistryUInt32(std::string_view name, std::uint32_t defaultValue, std::uint32_t& out, SettingsScope scope) {
    if (!gRegistry) {
        out = defaultValue;
        return false;
    }
    return gRegistry->ReadUInt32(name, defaultValue, out, scope);
}

bool ReadRegistryFloat(std::string_view name, float defaultValue, float& out, SettingsScope scope) {
    if (!gRegistry) {
        out = defaultValue;
        return false;
    }
    return gRegistry->ReadFloat(name, defaultValue, out, scope);
}

bool ReadRegistryBool(std::string_view name, bool defaultValue, bool& out, SettingsScope scope) {
    std::int32_t value = 0;
    // The default travels through the integer read as 0 or 1, so one conversion serves both cases.
    // A stored number other than 0 reads as true.
    const bool found = ReadRegistryInt32(name, defaultValue ? 1 : 0, value, scope);
    out = value != 0;
    return found;
}

bool ReadRegistryBool(std::string_view name, bool& flag) {
    bool value = flag;
    if (!ReadRegistryBool(name, flag, value, SettingsScope::UserThenMachine)) return false;
    flag = value;
    return true;
}

bool ReadRegistryString(std::string_view name, std::u16string_view defaultValue, std::u16string& out,
                        SettingsScope scope) {
    // ReadString does not touch out when nothing is found, so the default is assigned afterwards,
    // for a missing store as well.
    if (gRegistry && gRegistry->ReadString(name, out, scope)) return true;
    out = defaultValue;
    return false;
}

bool ReadRegistryStringA(std::string_view name, std::string_view defaultValue, std::u16string& out,
                         SettingsScope scope) {
    std::u16string wide;
    // Bytes are widened with their sign, not decoded as UTF-8: 0x41 becomes 0x0041, while 0xE9
    // becomes 0xFFE9.
    for (const char c : defaultValue)
        wide += static_cast<char16_t>(static_cast<signed char>(c));
    return ReadRegistryString(name, wide, out, scope);
}

bool WriteRegistryUInt32(std::string_view name, std::uint32_t value, SettingsScope scope) {
    if (!gRegistry) return false;
    // done is empty when the normal write is still needed. Otherwise it is the final result, which
    // is false if the user's value could not be deleted.
    if (auto done = WriteMatchingMachineValue(name, value, scope, [&](SettingsScope s, std::uint32_t& v) {
            return gRegistry->ReadUInt32(name, 0, v, s);
        }))
        return *done;
    return gRegistry->WriteUInt32(name, value, scope);
}

bool WriteRegistryInt32(std::string_view name, std::int32_t value, SettingsScope scope) {
    if (!gRegistry) return false;
    if (auto done = WriteMatchingMachineValue(
            name, value, scope, [&](SettingsScope s, std::int32_t& v) { return gRegistry->ReadInt32(name, 0, v, s); }))
        return *done;
    return gRegistry->WriteInt32(name, value, scope);
}

bool WriteRegistryFloat(std::string_view name, float value, SettingsScope scope) {
    if (!gRegistry) return false;
    // A NaN never equals itself, so it does not match the system value and takes the normal write.
    if (auto done = WriteMatchingMachineValue(
            name, value, scope, [&](SettingsScope s, float& v) { return gRegistry->ReadFloat(name, 0.0f, v, s); }))
        return *done;
    return gRegistry->WriteFloat(name, value, scope);
}

bool WriteRegistryBool(std::string_view name, bool value, SettingsScope scope) {
    if (!gRegistry) return false;
    if (auto done = WriteMatchingMachineValue(name, value, scope, [&](SettingsScope s, bool& v) {
            // Truth values are compared, not numbers: a system value of 5 already matches true.
            std::int32_t stored = 0;
            const bool found = gRegistry->ReadInt32(name, 0, stored, s);
            v = stored != 0;
            return found;
        }))
        return *done;
    return gRegistry->WriteInt32(name, value ? 1 : 0, scope);
}

bool WriteRegistryString(std::string_view name, std::u16string_view value, SettingsScope scope) {
    if (!gRegistry) return false;
    // SettingsFile::Set cuts text at the first NUL, so the comparison needs the cut form too;
    // otherwise such a text would never match the system value it was stored as.
    const std::u16string stored(value.substr(0, value.find(u'\0')));
    if (auto done = WriteMatchingMachineValue(
            name, stored, scope, [&](SettingsScope s, std::u16string& v) { return gRegistry->ReadString(name, v, s); }))
        return *done;
    return gRegistry->WriteString(name, value, scope);
}

bool DeleteRegistryValue(std::string_view name, bool inMachine) {
    return gRegistry && gRegistry->DeleteValue(name, inMachine);
}

} // namespace MV::GP
