/*
 * Lists the regular files of a folder that carry a wanted extension. Both public functions walk
 * the directory with error codes instead of exceptions, gather the matching paths and hand them to
 * one sorting step. An error ends the walk, and what was found up to then is still returned.
 */
#include "presets/browser/FolderFiles.h"

#include "gp/text/Convert.h"
#include "presets/browser/TV4BrowserManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace MV::PM::MGR {

namespace {

char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameExtension(std::u16string_view a, std::u16string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char16_t x, char16_t y) { return LowerAscii(x) == LowerAscii(y); });
}

std::vector<GP::FilePath> SortedPaths(std::vector<std::filesystem::path> files) {
    // Directory iteration gives no fixed order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<GP::FilePath> paths;
    paths.reserve(files.size());
    for (const auto& file : files)
        paths.emplace_back(GP::Utf8ToWString(file.string()));
    return paths;
}

} // namespace

std::vector<GP::FilePath> ListFolderFiles(const GP::FilePath& folder, std::u16string_view extension, bool recursive) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path directory(folder.GetSystemPath());
    const auto take = [&](const std::filesystem::directory_entry& entry) {
        std::error_code typeError;
        // The test follows symbolic links, so a link to a regular file is listed.
        if (!entry.is_regular_file(typeError) || typeError) return;
        const std::string own = entry.path().extension().string();
        // The extension comes with its dot, which is cut off before comparing. A name ending in a
        // bare dot has the extension "." and is dropped by the size test.
        if (own.size() > 1 && SameExtension(GP::Utf8ToWString(own.substr(1)), extension)) files.push_back(entry.path());
    };
    std::error_code error;
    if (recursive) {
        for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
             it.increment(error))
            take(*it);
    } else {
        for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
            take(*it);
    }
    return SortedPaths(std::move(files));
}

std::vector<GP::FilePath> ListSoundFiles(const GP::FilePath& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    const std::filesystem::path directory(folder.GetSystemPath());
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) continue;
        const std::string extension = it->path().extension().string();
        // Four bytes are the dot and three letters. The comparison is exact, so "a.vsd" is listed
        // and "a.VSD" is not.
        if (extension.size() == 4 && extension[0] == '.' &&
            GP::Utf8ToWString(extension.substr(1)) == kSoundFileExtension)
            files.push_back(it->path());
    }
    return SortedPaths(std::move(files));
}

} // namespace MV::PM::MGR
