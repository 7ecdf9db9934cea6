#pragma once
// Asks the user for a file to open, a name to save under, or a folder. The filters come from the foundation
// library's file-type groups: a combined filter per accepted group (when opening), one per member type, and "All
// Files" when its group was added; the first filter of the preferred group or type is selected at the start, and
// after a save a bare name gets the chosen type's extension.

#include "gp/files/FilePath.h"
#include "gp/filetypes/FileTypes.h"

#include <string>
#include <vector>

namespace MV::UIA {

class WindowBase;

class FileDialog {
public:
    enum Mode : int { Open = 0, Save = 1, Folder = 2 };

    struct FilterEntry {
        const GP::FileTypeGroup* group = nullptr; // null for a single-type entry
        const GP::FileType* type = nullptr;       // a group entry's first member; null for "All Files"
        bool singular = false;
    };
    struct Filter {
        std::u16string text;    // "Audio Files (*.wav;*.aif)"
        std::u16string pattern; // "*.wav;*.aif"
    };

    void SetInitialFolder(const GP::FilePath& path) { initialFolder_ = path; }
    void AddFileType(const GP::FileTypeGroup* group) { groups_.push_back(group); }
    void SetTitle(std::u16string_view text) { title_ = text; }
    void SetPreferredGroup(const GP::FileTypeGroup* group) { preferredGroup_ = group; }
    void SetPreferredType(const GP::FileType* type) { preferredType_ = type; }
    void Reset();

    // Shows the dialog (the widget hook's, or the layer's own) and blocks until it closes. True when the user
    // confirmed; the result is GetPath. False for an unknown mode, without showing anything.
    bool Run(int mode, WindowBase* owner);

    [[nodiscard]] const GP::FilePath& GetPath() const { return path_; }
    // The dialog chooses one path: every index gives it.
    [[nodiscard]] const GP::FilePath& GetSelectedPath(int) const { return path_; }
    [[nodiscard]] const GP::FilePath& GetInitialFolder() const { return initialFolder_; }
    [[nodiscard]] const std::u16string& GetTitle() const { return title_; }
    [[nodiscard]] const GP::FileType* GetPreferredType() const { return preferredType_; }

    // The filters of a mode, with the index of the preselected one (-1 when none) and the default extension.
    void BuildFilters(int mode);
    [[nodiscard]] const std::vector<FilterEntry>& GetEntries() const { return entries_; }
    [[nodiscard]] std::vector<Filter> GetFilters() const;
    [[nodiscard]] int GetSelectedIndex() const { return selectedIndex_; }
    [[nodiscard]] const std::u16string& GetDefaultExtension() const { return defaultExtension_; }
    // Applies a confirmed choice: the chosen name and the index of the chosen filter (-1 for none).
    void Accept(int mode, const std::u16string& chosen, int filterIndex);
    // The path a choice gives, without applying it: after a save, a bare name has the chosen type's extension.
    [[nodiscard]] GP::FilePath ResultPath(int mode, const std::u16string& chosen, int filterIndex) const;
    // The starting folder text: the initial folder's directory, or the current directory.
    [[nodiscard]] std::u16string StartFolder() const;

private:
    GP::FilePath path_;
    GP::FilePath initialFolder_;
    std::vector<const GP::FileTypeGroup*> groups_;
    std::vector<FilterEntry> entries_;
    const GP::FileTypeGroup* preferredGroup_ = nullptr;
    const GP::FileType* preferredType_ = nullptr;
    bool includeAllFiles_ = false;
    std::u16string title_;
    int selectedIndex_ = -1;
    std::u16string defaultExtension_;
};

} // namespace MV::UIA
