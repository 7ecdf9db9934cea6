/*
 * Turns one UTF-16 text into directory, name and extension and composes it again from them. The
 * setters build a new full text from the current parts and hand it to Parse, which splits it
 * afresh, so text and parts agree after each change. The kind held before parsing steers the
 * result: an empty kind is worked out from the text, another one is kept. File types come from the
 * installed services, so these must be in place before paths are parsed.
 */
#include "gp/files/FilePath.h"

#include "gp/files/FileServices.h"
#include "gp/text/Convert.h"

namespace MV::GP {

namespace {
constexpr char16_t kSeparator = u'/';
constexpr std::u16string_view kRoot = u"/";
} // namespace

FilePath::FilePath(const FilePath& other)
    : full_(other.full_)
    , drive_(other.drive_)
    , directory_(other.directory_)
    , name_(other.name_)
    , extension_(other.extension_)
    , fileType_(other.fileType_)
    , kind_(other.kind_)
    , link_(other.link_ ? std::make_unique<FilePath>(*other.link_) : nullptr) {}

FilePath& FilePath::operator=(const FilePath& other) {
    if (this == &other) return *this;
    full_ = other.full_;
    drive_ = other.drive_;
    directory_ = other.directory_;
    name_ = other.name_;
    extension_ = other.extension_;
    fileType_ = other.fileType_;
    kind_ = other.kind_;
    // Assigned last because other may be the path that link_ owns: the copy is finished before the
    // old link is destroyed.
    link_ = other.link_ ? std::make_unique<FilePath>(*other.link_) : nullptr;
    return *this;
}

// The link is not carried over. A directory drops name and extension, so "/a/b.txt" gives "/a/".
FilePath FilePath::ConstructAs(const FilePath& other, PathKind kind) {
    FilePath path;
    switch (kind) {
    case PathKind::File:
        path.fileType_ = other.fileType_;
        // Set before Parse, which would otherwise work out the kind from the text and turn "/a/"
        // into a directory.
        path.kind_ = PathKind::File;
        path.full_ = other.full_;
        path.Parse(false);
        break;
    case PathKind::Directory:
        path.SetDirectory(other.drive_ + other.directory_, true);
        break;
    case PathKind::Volume:
        path.kind_ = PathKind::Volume;
        path.full_ = other.drive_ + std::u16string(kRoot);
        path.Parse(false);
        break;
    case PathKind::Empty:
        break;
    }
    return path;
}

void FilePath::Clear() {
    full_.clear();
    drive_.clear();
    directory_.clear();
    name_.clear();
    extension_.clear();
    fileType_ = nullptr;
    kind_ = PathKind::Empty;
    link_.reset();
}

// The kind survives: on a directory path "/a/b" becomes "/a/b/", while on an empty path it becomes
// a file named "b".
bool FilePath::Set(std::u16string_view text) {
    full_ = text;
    Parse(false);
    return true;
}

bool FilePath::SetValidated(std::u16string_view text) {
    full_ = text;
    return Parse(true);
}

bool FilePath::Parse(bool validate) {
    // A link belongs to the text it was reached by, so a new text drops it; callers set the link
    // after the text.
    link_.reset();
    if (full_.empty()) {
        kind_ = PathKind::Empty;
        drive_.clear();
        directory_.clear();
        name_.clear();
        extension_.clear();
        return true;
    }
    // Without the closing separator the last component would land in the name instead of the
    // directory.
    if (kind_ == PathKind::Directory && full_.back() != kSeparator) full_.push_back(kSeparator);
    // POSIX paths have no drive.
    drive_.clear();
    const std::size_t lastSeparator = full_.rfind(kSeparator);
    std::u16string_view base;
    if (lastSeparator == std::u16string::npos) {
        directory_.clear();
        base = full_;
    } else {
        directory_ = full_.substr(0, lastSeparator + 1);
        base = std::u16string_view(full_).substr(lastSeparator + 1);
    }
    const std::size_t dot = base.rfind(u'.');
    // The last dot splits: "b.tar.gz" gives "b.tar" and ".gz". A leading dot does not count, so
    // ".profile" is all name.
    if (dot == std::u16string_view::npos || dot == 0) {
        name_ = base;
        extension_.clear();
    } else {
        name_ = base.substr(0, dot);
        extension_ = base.substr(dot);
    }
    // The text "/" comes out as a directory here; a caller that wants the volume sets the kind
    // beforehand.
    if (kind_ == PathKind::Empty) {
        if (!name_.empty())
            kind_ = PathKind::File;
        else if (!directory_.empty())
            kind_ = PathKind::Directory;
        else
            kind_ = PathKind::Volume;
    }
    const FileTypeServices& types = GetFileTypeServices();
    // A file keeps the type it had, so renaming or moving it within the value does not lose the
    // type.
    if (kind_ == PathKind::Directory) fileType_ = types.directories;
    if (kind_ == PathKind::Volume) fileType_ = types.volumes;
    if (!validate) return true;
    // A bare "b.txt" parses into its parts but does not validate, as it has no directory.
    if (kind_ != PathKind::Volume && directory_.empty()) return false;
    if (kind_ == PathKind::File && name_.empty()) return false;
    if (kind_ != PathKind::File && !extension_.empty()) return false;
    if (kind_ == PathKind::Volume && full_ != drive_ + std::u16string(kRoot)) return false;
    return true;
}

void FilePath::SetDirectory(std::u16string_view text, bool textIncludesDrive) {
    if (kind_ == PathKind::Empty || kind_ == PathKind::Volume) kind_ = PathKind::Directory;
    std::u16string directory(text);
    // An empty text gets no separator; adding one would turn a relative name into one under the
    // root.
    if (!directory.empty() && directory.back() != kSeparator) directory.push_back(kSeparator);
    full_ = (textIncludesDrive ? std::u16string() : drive_) + directory + name_ + extension_;
    Parse(false);
}

void FilePath::SetFileName(std::u16string_view name, bool nameCarriesExtension) {
    // With "/a/b.txt", the name "c" gives "/a/c.txt" when the old extension is kept, and "/a/c"
    // when the name carries its own.
    full_ = drive_ + directory_ + std::u16string(name) + (nameCarriesExtension ? std::u16string() : extension_);
    const FileTypeServices& types = GetFileTypeServices();
    // Parse leaves a file's type alone, so a directory or volume type has to be dropped here.
    if (fileType_ && (fileType_ == types.directories || fileType_ == types.volumes)) fileType_ = nullptr;
    // Must precede Parse: a directory kind would append "/" to the new name.
    kind_ = PathKind::File;
    Parse(false);
}

void FilePath::SetExtension(std::u16string_view text, bool asGiven) {
    full_ = drive_ + directory_ + name_ + (asGiven ? std::u16string() : std::u16string(u".")) + std::u16string(text);
    Parse(false);
}

bool FilePath::SetExtensionFromFileType() {
    const FileTypeServices& types = GetFileTypeServices();
    const FileType* type = fileType_ ? fileType_ : types.allFiles;
    const std::u16string extension = type && types.firstExtension ? types.firstExtension(type) : std::u16string();
    SetDottedExtension(extension);
    return true;
}

bool FilePath::SetFileType(const FileType* type) {
    const bool changed = type != fileType_;
    fileType_ = type;
    return changed;
}

bool FilePath::AssignFileTypeFromExtension() {
    // Rules out a missing extension and a lone dot, so the lookup gets at least one character.
    if (kind_ != PathKind::File || extension_.size() < 2) return false;
    const FileTypeServices& types = GetFileTypeServices();
    if (!types.findByExtension) return false;
    const FileType* type = types.findByExtension(std::u16string_view(extension_).substr(1));
    // The catch-all type says nothing about the extension, so the present type stays.
    if (!type || type == types.allFiles) return false;
    return SetFileType(type);
}

std::u16string FilePath::GetDirectory(bool withDrive) const {
    return withDrive ? drive_ + directory_ : directory_;
}

std::u16string FilePath::GetFileName(bool withExtension) const {
    return withExtension ? name_ + extension_ : name_;
}

std::u16string FilePath::GetExtension(bool withDot) const {
    if (withDot || extension_.empty() || extension_[0] != u'.') return extension_;
    return extension_.substr(1);
}

std::string FilePath::GetSystemPath() const {
    return WStringToUtf8(full_);
}

// Climbing from "/a/b.txt" gives "/a/", then "/" as a directory, then the volume, and there the
// result turns false and ends the loop.
bool FilePath::GetParent(FilePath& out) const {
    switch (kind_) {
    case PathKind::Volume:
        out = *this;
        return false;
    case PathKind::File: {
        // Built aside and then moved, because out may be this very path, whose parts are still
        // being read.
        FilePath parent;
        parent.SetDirectory(drive_ + directory_, true);
        out = std::move(parent);
        return !out.IsEmpty();
    }
    case PathKind::Directory: {
        if (directory_.size() <= 1) {
            out = ConstructAs(*this, PathKind::Volume);
            return true;
        }
        const std::u16string up = ParentDirectoryText(directory_);
        if (up.empty()) {
            out.Clear();
            return false;
        }
        FilePath parent;
        parent.SetDirectory(drive_ + up, true);
        out = std::move(parent);
        return true;
    }
    case PathKind::Empty:
        break;
    }
    out.Clear();
    return false;
}

// For "/ab/c/", forwards from 0 gives "ab" and 3, from 3 gives "c" and 5, from 5 gives -1.
// Backwards from -1 gives "c" and 3, then "ab" and 0, then -1. Each result is the next index.
int FilePath::GetDirectoryComponent(int index, std::u16string& out, bool backwards) const {
    if (kind_ == PathKind::Volume) {
        // Out is filled although the result is -1; in the other -1 cases it is left as it was.
        out = drive_;
        return -1;
    }
    if (kind_ == PathKind::Empty || directory_.size() <= 1) return -1;
    const auto last = static_cast<int>(directory_.size()) - 1;
    if (!backwards) {
        if (index < 0 || index > last) return -1;
        const std::size_t open = directory_.find(kSeparator, static_cast<std::size_t>(index));
        if (open == std::u16string::npos) return -1;
        const std::size_t close = directory_.find(kSeparator, open + 1);
        if (close == std::u16string::npos) return -1;
        out = directory_.substr(open + 1, close - open - 1);
        return static_cast<int>(close);
    }
    // A returned -1 passed in again starts over at the end, so a backwards loop must stop on it.
    if (index < 0 || index > last) index = last;
    const std::size_t close = directory_.rfind(kSeparator, static_cast<std::size_t>(index));
    // With close at 0, close - 1 would wrap round and search the whole text.
    if (close == std::u16string::npos || close == 0) return -1;
    const std::size_t open = directory_.rfind(kSeparator, close - 1);
    if (open == std::u16string::npos) return -1;
    out = directory_.substr(open + 1, close - open - 1);
    return static_cast<int>(open);
}

// The root "/" and a single relative level such as "a/" have nothing above them and give an empty
// text.
std::u16string ParentDirectoryText(std::u16string_view directory) {
    if (directory.empty()) return {};
    if (directory.back() == kSeparator) directory.remove_suffix(1);
    const std::size_t last = directory.rfind(kSeparator);
    if (last == std::u16string_view::npos) return {};
    return std::u16string(directory.substr(0, last + 1));
}

} // namespace MV::GP
