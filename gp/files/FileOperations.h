#pragma once
// The file operations on paths, symbolic links, the special folders with the maker's sub-folder, and the
// temporary folder with its unique file names. Each reports by its result and leaves errno to the caller.

#include "gp/files/FilePath.h"

namespace MV::GP {

// True when anything (a file, a directory, a link) exists under the full path.
[[nodiscard]] bool FileExists(const FilePath& path);
// True when the path's directory exists as a directory.
[[nodiscard]] bool DirectoryExists(const FilePath& path);
// Creates the last level of the path's directory; a missing parent makes it fail.
[[nodiscard]] bool CreateDirectoryPath(const FilePath& path);
// Creates every missing level of the path's directory.
[[nodiscard]] bool CreateDirectoryTree(const FilePath& path);
// Renames within one file system; fails when the target exists.
[[nodiscard]] bool MoveFilePath(const FilePath& from, const FilePath& to);
// Moves, copying when the target is on another file system; fails when the target exists.
[[nodiscard]] bool MoveFilePathAcrossVolumes(const FilePath& from, const FilePath& to);
// Copies a file's content; the target is replaced safely unless failIfExists.
[[nodiscard]] bool CopyFilePath(const FilePath& from, const FilePath& to, bool failIfExists);
[[nodiscard]] bool DeleteFilePath(const FilePath& path);
// When the text names a symbolic link: out becomes its target (a directory path or a validated file path) and
// carries the link's path.
[[nodiscard]] bool ResolveShortcut(std::u16string_view link, FilePath& out);

enum class SpecialFolder {
    UserProfile,
    Music,
    Pictures,
    Documents,
    ProgramFiles,
    CommonFiles,
    CommonDocuments,
    Configuration, // the user's settings: $XDG_CONFIG_HOME, else ~/.config
};

// Out becomes the folder as a directory path; false when the system does not say where it is.
[[nodiscard]] bool GetSpecialFolder(FilePath& out, SpecialFolder folder);
[[nodiscard]] bool GetUserProfileFolder(FilePath& out);
[[nodiscard]] bool GetMyMusicFolder(FilePath& out);
[[nodiscard]] bool GetMyPicturesFolder(FilePath& out);
[[nodiscard]] bool GetProgramFilesFolder(FilePath& out, bool withMakerFolder, std::u16string_view subfolder);
[[nodiscard]] bool GetCommonFilesFolder(FilePath& out, bool withMakerFolder);
[[nodiscard]] bool GetCommonProgramFiles64Folder(FilePath& out, bool withMakerFolder);
[[nodiscard]] bool GetCommonDocumentsFolder(FilePath& out, std::u16string_view subfolder);
[[nodiscard]] bool GetDocumentsFolder(FilePath& out, std::u16string_view subfolder);
// Appends the maker's folder (its name translated) and then the sub-folder when one is given.
void AppendMakerSubfolder(FilePath& path, bool withMakerFolder, std::u16string_view subfolder);
// The product's shared content root: the common files folder with the maker's and the product's folders.
[[nodiscard]] bool GetProductContentFolder(FilePath& out);
[[nodiscard]] bool GetMetronomeContentFolder(FilePath& out);
// The user's own content: the documents folder with the maker's and the product's folders.
[[nodiscard]] bool GetUserContentRoot(FilePath& out);
// The user's component presets, a folder per component type below it.
[[nodiscard]] bool GetComponentPresetsFolder(FilePath& out);

// The application's temporary folder, set up by the application module; empty until then.
void SetTemporaryFolder(const FilePath& folder);
// Makes the user's private temporary folder, $TMPDIR (or /tmp) / name-uid, mode 0700, and sets it as the
// application's. A folder of that name that is a link, not ours or open to others is refused, since the parent
// is shared: the temporary folder then stays unset and the call fails.
[[nodiscard]] bool SetUpTemporaryFolder(std::u16string_view name);
[[nodiscard]] FilePath GetTemporaryFolder();
// In the temporary folder: the prefix, a blank and the local date and time ("Jan 02 02-03-55"), with " - 2",
// " - 3" and so on appended while such a file exists. Empty when the temporary folder is not set up.
[[nodiscard]] FilePath MakeUniqueTempFileName(std::u16string_view prefix, std::u16string_view extension,
                                              const FileType* type);
// The same name in the given folder.
[[nodiscard]] FilePath MakeUniqueFileName(const FilePath& folder, std::u16string_view prefix,
                                          std::u16string_view extension, const FileType* type);

} // namespace MV::GP
