#include "uia/dialogs/FileDialog.h"

#include "uia/dialogs/Dialog.h"
#include "uia/dialogs/WidgetHook.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"

#include "gp/files/FileOperations.h"
#include "gp/text/Convert.h"

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace MV::UIA {

namespace {

constexpr std::size_t kMaxPathUnits = 4096;

bool IsAllFiles(const GP::FileTypeGroup* g) {
    return g != nullptr && g == GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::AllFiles);
}

// The layer's own dialog: the folder's entries and a name field. Typing edits the name, a click on an entry takes
// it (a folder is entered on a double click), Enter confirms and Escape cancels.
class BuiltInFileDialog final : public Dialog {
public:
    BuiltInFileDialog(FileDialog& owner, int mode)
        : owner_(owner)
        , mode_(mode) {
        folder_ = GP::WStringToUtf8(owner.StartFolder());
        if (owner.GetInitialFolder().GetKind() == GP::PathKind::File)
            name_ = owner.GetInitialFolder().GetFileName(true);
        List();
    }

    bool Run(WindowBase* parent, std::u16string& chosen) {
        WindowParams p;
        p.flags = WindowParams::SizeGiven | WindowParams::TitleGiven;
        if (parent) {
            p.flags |= WindowParams::ParentGiven;
            p.parent = parent;
        }
        p.rect = GP::Rect{0, 0, kWidth, kHeight};
        p.title = owner_.GetTitle().empty() ? (mode_ == 1   ? u"Save"
                                               : mode_ == 2 ? u"Choose Folder"
                                                            : u"Open")
                                            : owner_.GetTitle();
        if (!Create(p, DialogMode::Modal) || !confirmed_) return false;
        chosen = chosen_;
        return true;
    }

    bool HandleEvent(std::uint32_t code, void* data) override {
        switch (code) {
        case Event::Paint:
            Paint(*static_cast<DeviceContext*>(data));
            return true;
        case Event::Character: {
            const auto& text = *static_cast<TextInputEventData*>(data);
            for (char16_t c : text)
                if (c >= 0x20 && c != 0x7F && name_.size() < kMaxPathUnits) name_.push_back(c);
            Invalidate();
            return true;
        }
        case Event::KeyDown: {
            const std::uint32_t key = static_cast<KeyEventData*>(data)->key & Key::KeyMask;
            if (key == Key::Backspace && !name_.empty())
                name_.pop_back();
            else if (key == Key::Enter)
                Confirm();
            else
                return false;
            Invalidate();
            return true;
        }
        case Event::MouseButton: {
            const auto* b = static_cast<MouseButtonEventData*>(data);
            if (b->button != MouseButtonBit::Left || b->action == ButtonAction::Released) return true;
            const std::int32_t row = (b->y - kListTop) / kRow;
            if (b->y >= kListTop && b->y < kListTop + kListRows * kRow && row + top_ < std::int32_t(entries_.size())) {
                const Entry& e = entries_[static_cast<std::size_t>(row + top_)];
                if (e.folder && b->action == ButtonAction::DoubleClick) {
                    folder_ = e.name == ".." ? std::filesystem::path(folder_).parent_path().string()
                                             : (std::filesystem::path(folder_) / e.name).string();
                    List();
                } else if (!e.folder || mode_ == 2) {
                    name_ = GP::Utf8ToWString(e.name);
                }
                Invalidate();
            }
            return true;
        }
        case Event::MouseWheel:
            top_ = std::clamp(top_ - static_cast<WheelEventData*>(data)->delta / 40, 0,
                              std::max(0, std::int32_t(entries_.size()) - kListRows));
            Invalidate();
            return true;
        default:
            return Dialog::HandleEvent(code, data);
        }
    }

private:
    struct Entry {
        std::string name;
        bool folder;
    };
    static constexpr std::int32_t kWidth = 480, kHeight = 360, kRow = 18, kListTop = 36, kListRows = 15;

    void List() {
        entries_.clear();
        top_ = 0;
        entries_.push_back({"..", true});
        std::error_code ec;
        std::vector<Entry> files;
        for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string n = it->path().filename().string();
            if (n.empty() || n[0] == '.') continue;
            const bool dir = it->is_directory(ec);
            if (!dir && mode_ == 2) continue;
            (dir ? entries_ : files).push_back({n, dir});
        }
        std::sort(entries_.begin() + 1, entries_.end(), [](auto& a, auto& b) { return a.name < b.name; });
        std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.name < b.name; });
        entries_.insert(entries_.end(), files.begin(), files.end());
    }

    void Confirm() {
        std::u16string full = name_;
        if (full.empty() && mode_ != 2) return;
        if (full.empty() || full[0] != u'/') {
            std::string base = folder_;
            if (base.empty() || base.back() != '/') base.push_back('/');
            full = GP::Utf8ToWString(base) + full;
        }
        if (mode_ == 0 && !std::filesystem::is_regular_file(GP::WStringToUtf8(full))) return;
        if (mode_ == 2 && !std::filesystem::is_directory(GP::WStringToUtf8(full))) return;
        chosen_ = full;
        confirmed_ = true;
        EndDialog();
    }

    void Paint(DeviceContext& dc) {
        Picture& p = *dc.GetTarget();
        Font& font = GetDefaultGuiFont();
        p.FillRect(0, 0, kWidth, kHeight, BuiltInLook::Face);
        font.DrawText(p, 10, 10, GP::Utf8ToWString(folder_), BuiltInLook::Text);
        p.FillRect(8, kListTop, kWidth - 16, kListRows * kRow, BuiltInLook::Field);
        p.DrawRect(8, kListTop, kWidth - 16, kListRows * kRow, BuiltInLook::Border);
        for (std::int32_t i = 0; i < kListRows && i + top_ < std::int32_t(entries_.size()); ++i) {
            const Entry& e = entries_[static_cast<std::size_t>(i + top_)];
            const std::u16string label = GP::Utf8ToWString(e.folder ? e.name + "/" : e.name);
            font.DrawText(p, 14, kListTop + i * kRow + 2, label, BuiltInLook::Text);
        }
        const std::int32_t fieldTop = kListTop + kListRows * kRow + 12;
        p.FillRect(8, fieldTop, kWidth - 16, 24, BuiltInLook::Field);
        p.DrawRect(8, fieldTop, kWidth - 16, 24, BuiltInLook::Border);
        const std::int32_t w = font.DrawText(p, 14, fieldTop + 5, name_, BuiltInLook::Text);
        p.DrawVerticalLine(15 + w, fieldTop + 4, 16, BuiltInLook::Text);
    }

    FileDialog& owner_;
    int mode_;
    std::string folder_;
    std::u16string name_;
    std::vector<Entry> entries_;
    std::int32_t top_ = 0;
    bool confirmed_ = false;
    std::u16string chosen_;
};

} // namespace

void FileDialog::Reset() {
    *this = FileDialog();
}

void FileDialog::BuildFilters(int mode) {
    entries_.clear();
    selectedIndex_ = -1;
    includeAllFiles_ = false;
    defaultExtension_.clear();
    if (mode != Open && mode != Save) return;
    auto next = [&] { return static_cast<int>(entries_.size()); };
    if (mode == Open) {
        for (const GP::FileTypeGroup* g : groups_) {
            if (IsAllFiles(g)) {
                includeAllFiles_ = true;
                continue;
            }
            if (g == nullptr || g->GetMembers().empty()) continue;
            if (preferredGroup_ == g || preferredType_ == g->GetMembers().front()) selectedIndex_ = next();
            entries_.push_back({g, g->GetMembers().front(), false});
        }
    }
    for (const GP::FileTypeGroup* g : groups_) {
        if (g == nullptr || IsAllFiles(g)) continue;
        const auto& members = g->GetMembers();
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!(mode == Save || i > 0 || members.size() > 1)) continue;
            if (preferredType_ == members[i]) selectedIndex_ = next();
            entries_.push_back({nullptr, members[i], mode == Save});
        }
    }
    if (includeAllFiles_) {
        if (IsAllFiles(preferredGroup_)) selectedIndex_ = next();
        entries_.push_back({GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::AllFiles), nullptr, false});
    }
    for (const FilterEntry& e : entries_) {
        std::vector<std::u16string> exts;
        if (e.group) {
            for (const GP::FileType* m : e.group->GetMembers())
                for (const auto& x : m->GetExtensions())
                    exts.push_back(x);
        } else if (e.type) {
            exts = e.type->GetExtensions();
        }
        if (!exts.empty() && exts.front().find_first_of(u"*?") == std::u16string::npos) {
            defaultExtension_ = exts.front();
            break;
        }
    }
}

std::vector<FileDialog::Filter> FileDialog::GetFilters() const {
    std::vector<Filter> filters;
    for (const FilterEntry& e : entries_) {
        Filter f;
        std::vector<std::u16string> exts;
        if (e.group) {
            f.text = e.singular ? e.group->GetSingularName() : e.group->GetPluralName();
            for (const GP::FileType* m : e.group->GetMembers())
                for (const auto& x : m->GetExtensions())
                    exts.push_back(x);
        } else if (e.type) {
            f.text = e.singular ? e.type->GetSingularName() : e.type->GetPluralName();
            exts = e.type->GetExtensions();
        }
        for (std::size_t i = 0; i < exts.size(); ++i) {
            f.text += (i == 0 ? u" (*." : u";*.") + exts[i];
            f.pattern += (i == 0 ? u"*." : u";*.") + exts[i];
        }
        if (!exts.empty()) f.text += u")";
        filters.push_back(std::move(f));
    }
    return filters;
}

std::u16string FileDialog::StartFolder() const {
    if (initialFolder_.IsEmpty()) {
        char buffer[kMaxPathUnits];
        return getcwd(buffer, sizeof buffer) ? GP::Utf8ToWString(buffer) : std::u16string();
    }
    return initialFolder_.GetDirectory(true);
}

void FileDialog::Accept(int mode, const std::u16string& chosen, int filterIndex) {
    if (mode == Folder) {
        std::u16string text = chosen;
        if (text.empty() || text.back() != u'/') text.push_back(u'/');
        path_ = GP::FilePath();
        (void)path_.SetValidated(text);
        path_.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Directory));
        return;
    }
    path_ = GP::FilePath(chosen);
    if (mode == Save && filterIndex >= 0 && filterIndex < static_cast<int>(entries_.size())) {
        const GP::FileType* t = entries_[static_cast<std::size_t>(filterIndex)].type;
        preferredType_ = t;
        if (t) {
            path_.SetFileType(t);
            if (path_.GetExtension(false).empty() && !t->GetExtensions().empty())
                path_.SetExtension(t->GetExtensions().front(), false);
        }
    } else if (mode == Open) {
        path_.AssignFileTypeFromExtension();
    }
}

bool FileDialog::Run(int mode, WindowBase* owner) {
    if (mode != Open && mode != Save && mode != Folder) return false;
    if (mode != Folder) path_.Clear();
    BuildFilters(mode);
    const int filterIndex = selectedIndex_;
    if (mode != Folder) preferredType_ = nullptr;
    if (WidgetHook* hook = GetWidgetHook())
        if (auto r = hook->RunFileDialog(*this, mode, owner)) return *r;
    std::u16string chosen;
    BuiltInFileDialog dialog(*this, mode);
    if (!dialog.Run(owner, chosen)) {
        if (mode != Folder) path_.Clear();
        return false;
    }
    Accept(mode, chosen, filterIndex < 0 && !entries_.empty() ? 0 : filterIndex);
    return true;
}

} // namespace MV::UIA
