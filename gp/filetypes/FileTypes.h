#pragma once
// File types name a kind of file for the user and for the program: a singular and a plural display name and the
// extensions that identify it. Groups of types (all audio files, say) serve as filters. The library registers its
// built-in types at start-up; the application adds its own in a batch of its own and removes that batch at exit.
// Types are registered and removed on the start-up thread and only read afterwards, from any thread.

#include "gp/files/FilePath.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace MV::GP {

class FileTypeGroup;

class FileType {
public:
    FileType(std::u16string singular, std::u16string plural, FileTypeGroup* group, std::uint32_t typeCode);

    void AddExtension(std::u16string extension) { extensions_.push_back(std::move(extension)); }

    [[nodiscard]] const std::u16string& GetSingularName() const { return singular_; }
    [[nodiscard]] const std::u16string& GetPluralName() const { return plural_; }
    // Without the dot; "*" for a type that stands for no particular extension.
    [[nodiscard]] const std::vector<std::u16string>& GetExtensions() const { return extensions_; }
    // The group made together with the type, with the same names and the type as its only member.
    [[nodiscard]] FileTypeGroup* GetGroup() const { return group_; }
    // A four-character code, first character in the most significant byte; 0 when none was given.
    [[nodiscard]] std::uint32_t GetTypeCode() const { return typeCode_; }

private:
    std::u16string singular_;
    std::u16string plural_;
    std::vector<std::u16string> extensions_;
    FileTypeGroup* group_;
    std::uint32_t typeCode_;
};

class FileTypeGroup {
public:
    FileTypeGroup(std::u16string singular, std::u16string plural)
        : singular_(std::move(singular))
        , plural_(std::move(plural)) {}

    void AddMember(const FileType* type) { members_.push_back(type); }

    [[nodiscard]] const std::u16string& GetSingularName() const { return singular_; }
    [[nodiscard]] const std::u16string& GetPluralName() const { return plural_; }
    [[nodiscard]] const std::vector<const FileType*>& GetMembers() const { return members_; }

private:
    std::u16string singular_;
    std::u16string plural_;
    std::vector<const FileType*> members_;
};

// A registration batch: all -1 for a batch that was refused.
struct FileTypeBatch {
    int number = -1;
    int firstType = -1;
    int firstGroup = -1;
};

// Indices of the built-in types and groups.
enum class StandardFileType : int {
    AllFiles = 0,
    Directory = 1,
    Volume = 2,
    Wav = 3,
    Aiff = 4,
    Sd2 = 5,
    Midi = 6,
    Executable = 7,
    DynamicLibrary = 8,
    Gif = 9,
    Bitmap = 10,
    Picture = 11,
    TrueTypeFont = 12,
};
enum class StandardFileTypeGroup : int { AllFiles = 0, Audio = 1, Sample = 2, Bitmap = 3, MidiSequence = 4 };
constexpr int kStandardFileTypeCount = 13;
constexpr int kStandardFileTypeGroupCount = 5;

// Registers the built-in types (names through the "lib" translation table) once; a second call does nothing.
bool InitStandardFileTypes();
// Removes the built-in batch and everything still registered.
void ExitFileTypes();

[[nodiscard]] FileTypeBatch BeginFileTypeBatch();
// Null before start-up and outside a batch.
FileType* RegisterFileType(std::u16string_view singular, std::u16string_view plural, std::u16string_view extension,
                           std::uint32_t typeCode = 0);
FileTypeGroup* CreateFileTypeGroup(std::u16string_view singular, std::u16string_view plural);
void AddFileTypeToGroup(FileType* type, FileTypeGroup* group);
// Closes the open batch when the record is the open one and the last begun: -1. Otherwise the record's number,
// and nothing changes.
int EndFileTypeBatch(const FileTypeBatch& batch);
// Deletes the types and groups of the last batch begun, once it is closed; anything else changes nothing.
void RemoveFileTypeBatch(const FileTypeBatch& batch);

// Null before start-up or for an index outside the tables.
[[nodiscard]] FileType* GetStandardFileType(int index);
[[nodiscard]] FileTypeGroup* GetStandardFileTypeGroup(int index);
[[nodiscard]] inline FileType* GetStandardFileType(StandardFileType index) {
    return GetStandardFileType(static_cast<int>(index));
}
[[nodiscard]] inline FileTypeGroup* GetStandardFileTypeGroup(StandardFileTypeGroup index) {
    return GetStandardFileTypeGroup(static_cast<int>(index));
}

[[nodiscard]] const FileType* FileTypeOrAllFiles(const FileType* type);
[[nodiscard]] const FileTypeGroup* FileTypeGroupOrDefault(const FileTypeGroup* group);
// The first extension of the type (of "All Files" for null).
[[nodiscard]] std::u16string FileTypeDefaultExtension(const FileType* type);

// The one registered type that lists the extension, ignoring case: "All Files" when none does, null when more than
// one listing matches (ambiguous).
[[nodiscard]] const FileType* FindFileTypeByExtension(std::u16string_view extension);

[[nodiscard]] bool FileTypeGroupContains(const FileTypeGroup* group, const FileType* type);

// Whether a path with this type and extension passes a group filter (the "All Files" group for null). A path still
// of type "All Files" is judged by the type its extension names.
[[nodiscard]] bool FileTypeGroupAcceptsPath(const FileTypeGroup* group, const FileType* type,
                                            std::u16string_view extension);

// A path passes the group filter as FileTypeGroupAcceptsPath judges it by its type and extension.
[[nodiscard]] bool FileTypeGroupAcceptsFilePath(const FileTypeGroup* group, const FilePath& path);

// Moves it to the next path of [it, end) that the group accepts, copies that path to out and leaves it behind the
// path. False, with it at end, when no further path passes.
template <class Iterator>
bool NextPathInFileTypeGroup(const FileTypeGroup* group, Iterator& it, Iterator end, FilePath& out) {
    while (it != end) {
        const FilePath& path = *it;
        ++it;
        if (FileTypeGroupAcceptsFilePath(group, path)) {
            out = path;
            return true;
        }
    }
    return false;
}

[[nodiscard]] std::size_t RegisteredFileTypeCount();
[[nodiscard]] std::size_t RegisteredFileTypeGroupCount();

} // namespace MV::GP
