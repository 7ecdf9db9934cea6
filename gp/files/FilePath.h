#pragma once
// The module's value for a location in the file system: a file, a directory or a volume, kept as one UTF-16 text
// and split into directory, name and extension, with its file type and, when it was reached through a symbolic
// link, the path of that link. Paths follow POSIX rules: "/" separates, a directory's text ends with "/", and the
// volume is the root "/". The drive part is always empty, as POSIX has no drives; callers that compose drive and
// directory work unchanged.

#include <memory>
#include <string>
#include <string_view>

namespace MV::GP {

class FileType;

enum class PathKind : int { Empty = 0, File = 1, Directory = 2, Volume = 3 };

class FilePath {
public:
    FilePath() = default;
    explicit FilePath(std::u16string_view text) { Set(text); }
    FilePath(const FilePath& other);
    FilePath& operator=(const FilePath& other);
    FilePath(FilePath&&) noexcept = default;
    FilePath& operator=(FilePath&&) noexcept = default;
    ~FilePath() = default;

    [[nodiscard]] static FilePath ConstructFromString(std::u16string_view text) { return FilePath(text); }
    void Assign(const FilePath& other) { *this = other; }
    // File: the other's text, keeping its type; Directory: its directory; Volume: its root.
    [[nodiscard]] static FilePath ConstructAs(const FilePath& other, PathKind kind);

    void Clear();

    // Parses without validation; always true.
    bool Set(std::u16string_view text);
    // False when the text does not fit its kind; the parts are set all the same.
    [[nodiscard]] bool SetValidated(std::u16string_view text);
    // Keeps name and extension; an empty or volume path becomes a directory.
    void SetDirectory(std::u16string_view text, bool textIncludesDrive);
    // Makes this a file path; a directory or volume type is dropped.
    void SetFileName(std::u16string_view name, bool nameCarriesExtension);
    void SetFileNameKeepExtension(std::u16string_view name) { SetFileName(name, false); }
    // asGiven: the text brings its own dot; otherwise "." is put in front.
    void SetExtension(std::u16string_view text, bool asGiven);
    void SetDottedExtension(std::u16string_view text) { SetExtension(text, false); }
    // The first extension of the path's type, or of the catch-all type when it has none.
    bool SetExtensionFromFileType();
    // True when the type changed.
    bool SetFileType(const FileType* type);
    // For a file with an extension: the registered type of that extension. True when the type changed.
    bool AssignFileTypeFromExtension();

    [[nodiscard]] bool IsEmpty() const { return kind_ == PathKind::Empty; }
    [[nodiscard]] PathKind GetKind() const { return kind_; }
    [[nodiscard]] const std::u16string& GetFullPath() const { return full_; }
    [[nodiscard]] const std::u16string& GetDrive() const { return drive_; }
    [[nodiscard]] std::u16string GetDirectory(bool withDrive) const;
    [[nodiscard]] std::u16string GetFileName(bool withExtension) const;
    [[nodiscard]] const std::u16string& GetNameField() const { return name_; }
    [[nodiscard]] std::u16string GetExtension(bool withDot) const;
    [[nodiscard]] const FileType* GetFileType() const { return fileType_; }
    // The symbolic link through which this path was reached, or null.
    [[nodiscard]] const FilePath* GetLink() const { return link_.get(); }
    void SetLink(const FilePath& link) { link_ = std::make_unique<FilePath>(link); }
    // The full text in the system's encoding (UTF-8); empty when the text cannot be encoded.
    [[nodiscard]] std::string GetSystemPath() const;

    // The enclosing directory (out may be this path). A volume gives itself and false; the root directory gives
    // the volume; an empty path, or a directory with no enclosing one, gives an empty path and false.
    bool GetParent(FilePath& out) const;
    // Walks the directory's components. Forwards: the component after the separator at or after index; returns the
    // position of the separator that ends it. Backwards: the component ending at the last separator at or before
    // index (clamped to the text); returns the position of the separator in front of it. -1 when there is none.
    int GetDirectoryComponent(int index, std::u16string& out, bool backwards) const;

private:
    bool Parse(bool validate);

    std::u16string full_;
    std::u16string drive_;
    std::u16string directory_;
    std::u16string name_;
    std::u16string extension_;
    const FileType* fileType_ = nullptr;
    PathKind kind_ = PathKind::Empty;
    std::unique_ptr<FilePath> link_;
};

// Drops one trailing separator and everything after the last remaining one ("/a/b/" gives "/a/").
[[nodiscard]] std::u16string ParentDirectoryText(std::u16string_view directory);

} // namespace MV::GP
