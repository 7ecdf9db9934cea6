/*
 * Builds file filters from type groups, asks for a path and turns the answer into a GP::FilePath.
 * FileDialog::Run calls BuildFilters, offers the job to the widget hook and otherwise runs a modal
 * BuiltInFileDialog, whose confirmed text goes through Accept and ResultPath into path_. A filter
 * index means the same position in entries_, in the result of GetFilters and in the built-in
 * dialog, so these orders must stay in step. Inside the built-in dialog modes are plain integers:
 * 0 opens, 1 saves and 2 picks a folder.
 */
#include "uia/dialogs/FileDialog.h"

#include "uia/dialogs/Dialog.h"
#include "uia/dialogs/WidgetHook.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"
#include "uia/menus/HMenu.h"

#include "gp/files/FileOperations.h"
#include "gp/locale/TranslationTable.h"
#include "gp/system/MessageBox.h"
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

// Whether a file name matches a filter's patterns ("*.wav;*.aif"); "*" and "*.*" match every name. Extensions are
// compared without regard to case.
bool MatchesPattern(std::u16string_view name, std::u16string_view patterns) {
    // "Kick.AIF" against "*.wav;*.aif" fails on ".wav", then matches ".aif" once both sides are in
    // lower case. An empty pattern list matches nothing here; List tests for that case itself and
    // then applies no filter.
    while (!patterns.empty()) {
        const auto semicolon = patterns.find(u';');
        std::u16string_view one = patterns.substr(0, semicolon);
        patterns = semicolon == std::u16string_view::npos ? std::u16string_view() : patterns.substr(semicolon + 1);
        if (one == u"*" || one == u"*.*") return true;
        // Pieces that are not of the form "*.x" are skipped, not treated as general wildcards.
        if (one.size() < 3 || one.substr(0, 2) != u"*.") continue;
        const std::u16string_view ext = one.substr(1); // with its dot
        // At least one character must stand before the extension: "a.wav" can match "*.wav", but a
        // file called ".wav" cannot.
        if (name.size() <= ext.size()) continue;
        const std::u16string_view tail = name.substr(name.size() - ext.size());
        if (std::equal(tail.begin(), tail.end(), ext.begin(), ext.end(), [](char16_t a, char16_t b) {
                auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
                return lower(a) == lower(b);
            }))
            return true;
    }
    return false;
}

// The layer's own dialog: the folder's entries (only those of the chosen filter), a name field and, when there are
// filters, the filter field, whose click offers the filters as a menu. Typing edits the name; a click on an entry
// takes it, a double click enters a folder; Up and Down walk the entries; Enter confirms (or enters the folder the
// name names) and Escape cancels. Saving over a file that is there asks first.
class BuiltInFileDialog final : public Dialog {
public:
    // The filter index is clamped into the list, so 5 with three filters becomes 2. List runs last
    // because it reads folder_, filters_ and filter_.
    BuiltInFileDialog(FileDialog& owner, int mode, int filterIndex)
        : owner_(owner)
        , mode_(mode)
        , filters_(owner.GetFilters())
        , filter_(filters_.empty() ? -1 : std::clamp(filterIndex, 0, static_cast<int>(filters_.size()) - 1)) {
        folder_ = GP::WStringToUtf8(owner.StartFolder());
        if (owner.GetInitialFolder().GetKind() == GP::PathKind::File)
            name_ = owner.GetInitialFolder().GetFileName(true);
        List();
    }

    // The chosen filter after a confirmed run; -1 without filters.
    [[nodiscard]] int GetFilterIndex() const { return filter_; }

    bool Run(WindowBase* parent, std::u16string& chosen) {
        WindowParams p;
        p.flags = WindowParams::SizeGiven | WindowParams::TitleGiven;
        if (parent) {
            p.flags |= WindowParams::ParentGiven;
            p.parent = parent;
        }
        p.rect = GP::Rect{0, 0, kWidth, Height()};
        p.title = owner_.GetTitle().empty() ? (mode_ == 1   ? u"Save"
                                               : mode_ == 2 ? u"Choose Folder"
                                                            : u"Open")
                                            : owner_.GetTitle();
        // Create also returns true for a modal run that ended with Escape, so confirmed_ decides
        // whether chosen is written. When Run returns false, chosen keeps its old value.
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
            // Control characters are dropped, so a Backspace or Enter that also arrives as text
            // does not end up in the name; those keys act through KeyDown.
            for (char16_t c : text)
                if (c >= 0x20 && c != 0x7F && name_.size() < kMaxPathUnits) name_.push_back(c);
            Invalidate();
            return true;
        }
        case Event::KeyDown: {
            // Keys without a use here must return false: DialogImpl::Translate looks at Escape
            // only when the key was left unhandled, and the dialog could not be cancelled by key
            // otherwise.
            const std::uint32_t key = static_cast<KeyEventData*>(data)->key & Key::KeyMask;
            if (key == Key::Backspace && !name_.empty())
                name_.pop_back();
            else if (key == Key::Enter)
                Confirm();
            else if (key == Key::Down || key == Key::Up)
                Select(selected_ + (key == Key::Down ? 1 : -1));
            else
                return false;
            Invalidate();
            return true;
        }
        case Event::MouseButton: {
            const auto* b = static_cast<MouseButtonEventData*>(data);
            if (b->button != MouseButtonBit::Left || b->action == ButtonAction::Released) return true;
            if (FilterField().ContainsPoint({b->x, b->y})) {
                ChooseFilter();
                return true;
            }
            // Division rounds towards zero, so y = 20 gives (20 - 36) / 18 = 0, the first row; the
            // separate test against kListTop keeps clicks above the list out.
            const std::int32_t row = (b->y - kListTop) / kRow;
            if (b->y >= kListTop && b->y < kListTop + kListRows * kRow && row + top_ < std::int32_t(entries_.size())) {
                const std::int32_t index = row + top_;
                const Entry& e = entries_[static_cast<std::size_t>(index)];
                if (e.folder && b->action == ButtonAction::DoubleClick)
                    Enter(e.name);
                else
                    Select(index);
                Invalidate();
            }
            return true;
        }
        case Event::MouseWheel:
            // A positive delta moves towards the top: 120 lowers top_ by three rows. The inner max
            // keeps the upper bound at 0 when all entries fit, since std::clamp needs an upper
            // bound that is not below the lower one.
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
    static constexpr std::int32_t kWidth = 480, kRow = 18, kListTop = 36, kListRows = 15;
    // kFieldTop comes to 36 + 15 * 18 + 12 = 318, which makes the window 354 high without filters
    // and 386 with them.
    static constexpr std::int32_t kFieldTop = kListTop + kListRows * kRow + 12, kFieldHeight = 24, kFieldGap = 8;

    [[nodiscard]] bool HasFilterField() const { return filter_ >= 0; }
    [[nodiscard]] std::int32_t Height() const {
        return kFieldTop + kFieldHeight + (HasFilterField() ? kFieldGap + kFieldHeight : 0) + 12;
    }
    [[nodiscard]] GP::Rect FilterField() const {
        if (!HasFilterField()) return {};
        const std::int32_t top = kFieldTop + kFieldHeight + kFieldGap;
        return GP::Rect{8, top, kWidth - 8, top + kFieldHeight};
    }

    // Rebuilds entries_ and drops the scroll position and selection, which belong to the old list.
    // The order is "..", then folders, then files. A folder that cannot be read ends the loop
    // through ec and still leaves ".." as a way out.
    void List() {
        entries_.clear();
        top_ = 0;
        selected_ = -1;
        entries_.push_back({"..", true});
        std::error_code ec;
        std::vector<Entry> files;
        const std::u16string patterns =
            filter_ >= 0 ? filters_[static_cast<std::size_t>(filter_)].pattern : std::u16string();
        for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string n = it->path().filename().string();
            if (n.empty() || n[0] == '.') continue;
            const bool dir = it->is_directory(ec);
            if (!dir && (mode_ == 2 || (!patterns.empty() && !MatchesPattern(GP::Utf8ToWString(n), patterns))))
                continue;
            (dir ? entries_ : files).push_back({n, dir});
        }
        // Sorting starts at the second entry to keep ".." first. Names compare by character code,
        // so "Z" comes before "a".
        std::sort(entries_.begin() + 1, entries_.end(), [](auto& a, auto& b) { return a.name < b.name; });
        std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.name < b.name; });
        entries_.insert(entries_.end(), files.begin(), files.end());
    }

    // Takes an index outside the list too: with nothing selected, Up asks for -2 and Down for 0,
    // and both become the first entry.
    void Select(std::int32_t index) {
        if (entries_.empty()) return;
        selected_ = std::clamp(index, 0, static_cast<std::int32_t>(entries_.size()) - 1);
        const Entry& e = entries_[static_cast<std::size_t>(selected_)];
        // Walking over a folder keeps the typed name, unless a folder is what is being asked for.
        if ((!e.folder || mode_ == 2) && e.name != "..") name_ = GP::Utf8ToWString(e.name);
        if (selected_ < top_) top_ = selected_;
        // Scrolls just far enough: entry 20 with top_ at 0 gives top_ = 20 - 15 + 1 = 6, which
        // puts it on the last visible row.
        if (selected_ >= top_ + kListRows) top_ = selected_ - kListRows + 1;
    }

    void Enter(const std::string& name) {
        // name may refer into entries_, which List clears, so the new folder must be worked out
        // first.
        folder_ = name == ".." ? std::filesystem::path(folder_).parent_path().string()
                               : (std::filesystem::path(folder_) / name).string();
        List();
    }

    void ChooseFilter() {
        PopupMenu menu;
        menu.CreatePopup();
        // Command ids are the index plus 1, which keeps them apart from the 0 and negative results
        // that are taken as no choice.
        for (std::size_t i = 0; i < filters_.size(); ++i)
            menu.InsertItem(-1, filters_[i].text, static_cast<std::int32_t>(i) + 1,
                            static_cast<int>(i) == filter_ ? MenuFlag::Checked : 0);
        GP::Point corner{FilterField().left, FilterField().bottom};
        ClientToScreen(corner);
        const std::int32_t id = menu.TrackPopup(nullptr, this, false, &corner);
        if (id < 1 || id > static_cast<std::int32_t>(filters_.size()) || id - 1 == filter_) return;
        filter_ = id - 1;
        List();
        Invalidate();
    }

    void Confirm() {
        std::u16string full = name_;
        if (full.empty() && mode_ != 2) return;
        // A name without a leading slash is relative to folder_: "a.wav" in "/x" becomes
        // "/x/a.wav". In folder mode an empty name gives folder_ itself, ending in a slash.
        if (full.empty() || full[0] != u'/') {
            std::string base = folder_;
            if (base.empty() || base.back() != '/') base.push_back('/');
            full = GP::Utf8ToWString(base) + full;
        }
        const std::string system = GP::WStringToUtf8(full);
        // A name that names a folder is entered, not chosen, when a file is asked for.
        if (mode_ != 2 && std::filesystem::is_directory(system)) {
            folder_ = system;
            name_.clear();
            List();
            return;
        }
        // From here on, returning without EndDialog refuses the name: the dialog stays open and
        // the user can correct it.
        if (mode_ == 0 && !std::filesystem::is_regular_file(system)) return;
        if (mode_ == 2 && !std::filesystem::is_directory(system)) return;
        if (mode_ == 1 && !ConfirmSave(full)) return;
        chosen_ = full;
        confirmed_ = true;
        EndDialog();
    }

    // The folder must be there; a file that is there is replaced only when the user says so.
    bool ConfirmSave(const std::u16string& full) const {
        // Asks ResultPath for the final path, so that a bare name is checked with the extension it
        // will get: typing "take" can ask about "take.wav".
        const GP::FilePath result = owner_.ResultPath(FileDialog::Save, full, filter_);
        if (!std::filesystem::is_directory(std::filesystem::path(result.GetSystemPath()).parent_path())) return false;
        if (!std::filesystem::exists(result.GetSystemPath())) return true;
        const std::u16string question =
            result.GetFileName(true) + u"\n" + GP::GetLibTranslationTable().TranslateW("already exists. Replace it?");
        return GP::ShowMessageBox(question, GP::MessageButtons::YesNo, GP::MessageResult::No) == GP::MessageResult::Yes;
    }

    void Paint(DeviceContext& dc) {
        Picture& p = *dc.GetTarget();
        Font& font = GetDefaultGuiFont();
        p.FillRect(0, 0, kWidth, Height(), BuiltInLook::Face);
        font.DrawText(p, 10, 10, GP::Utf8ToWString(folder_), BuiltInLook::Text);
        p.FillRect(8, kListTop, kWidth - 16, kListRows * kRow, BuiltInLook::Field);
        p.DrawRect(8, kListTop, kWidth - 16, kListRows * kRow, BuiltInLook::Border);
        for (std::int32_t i = 0; i < kListRows && i + top_ < std::int32_t(entries_.size()); ++i) {
            const Entry& e = entries_[static_cast<std::size_t>(i + top_)];
            const bool selected = i + top_ == selected_;
            if (selected) p.FillRect(9, kListTop + i * kRow, kWidth - 18, kRow, BuiltInLook::Highlight);
            const std::u16string label = GP::Utf8ToWString(e.folder ? e.name + "/" : e.name);
            font.DrawText(p, 14, kListTop + i * kRow + 2, label,
                          selected ? BuiltInLook::HighlightText : BuiltInLook::Text);
        }
        p.FillRect(8, kFieldTop, kWidth - 16, kFieldHeight, BuiltInLook::Field);
        p.DrawRect(8, kFieldTop, kWidth - 16, kFieldHeight, BuiltInLook::Border);
        // Centres the text in the field: a line height of 14 gives (24 - 14) / 2 = 5.
        const std::int32_t textTop = (kFieldHeight - font.GetLineHeight()) / 2;
        const std::int32_t w = font.DrawText(p, 14, kFieldTop + textTop, name_, BuiltInLook::Text);
        p.DrawVerticalLine(15 + w, kFieldTop + 4, kFieldHeight - 8, BuiltInLook::Text);
        if (HasFilterField()) {
            const GP::Rect f = FilterField();
            p.FillRectangle(f, BuiltInLook::Field);
            p.DrawRect(f.left, f.top, f.Width(), f.Height(), BuiltInLook::Border);
            font.DrawText(p, f.left + 6, f.top + textTop, filters_[static_cast<std::size_t>(filter_)].text,
                          BuiltInLook::Text);
            font.DrawText(p, f.right - 16, f.top + textTop, u"\u25BE", BuiltInLook::Text);
        }
    }

    FileDialog& owner_;
    int mode_;
    std::vector<FileDialog::Filter> filters_;
    // Must be declared after filters_: members are initialised in declaration order, and the
    // constructor reads filters_ to set filter_.
    int filter_;
    std::string folder_;
    std::u16string name_;
    std::vector<Entry> entries_;
    std::int32_t top_ = 0;
    std::int32_t selected_ = -1;
    bool confirmed_ = false;
    std::u16string chosen_;
};

} // namespace

void FileDialog::Reset() {
    *this = FileDialog();
}

// Fills entries_ in the order shown to the user: when opening, group entries, then single types,
// then All Files; when saving, single types alone. Folder mode leaves the list empty. Run must
// call this before it clears preferredType_, which is read here to preselect an entry.
void FileDialog::BuildFilters(int mode) {
    entries_.clear();
    selectedIndex_ = -1;
    includeAllFiles_ = false;
    defaultExtension_.clear();
    if (mode != Open && mode != Save) return;
    auto next = [&] { return static_cast<int>(entries_.size()); };
    if (mode == Open) {
        for (const GP::FileTypeGroup* g : groups_) {
            // All Files is only noted here and added once at the very end, however often its group
            // was added.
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
            // When opening, a group with one member is already covered by its group entry; a group
            // with two or more also gets an entry for each member.
            if (!(mode == Save || i > 0 || members.size() > 1)) continue;
            if (preferredType_ == members[i]) selectedIndex_ = next();
            entries_.push_back({nullptr, members[i], mode == Save});
        }
    }
    if (includeAllFiles_) {
        if (IsAllFiles(preferredGroup_)) selectedIndex_ = next();
        entries_.push_back({GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::AllFiles), nullptr, false});
    }
    // The default extension comes from the first entry whose first extension has no wildcard,
    // whichever entry is preselected.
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

// Makes one filter for each entry, even for one without extensions, whose pattern stays empty.
// Skipping such an entry would shift the indexes that ResultPath and Accept use in entries_.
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

GP::FilePath FileDialog::ResultPath(int mode, const std::u16string& chosen, int filterIndex) const {
    if (mode == Folder) {
        std::u16string text = chosen;
        // Makes the text end in a slash, so "/x/y" is passed on as "/x/y/".
        if (text.empty() || text.back() != u'/') text.push_back(u'/');
        GP::FilePath folder;
        (void)folder.SetValidated(text);
        folder.SetFileType(GP::GetStandardFileType(GP::StandardFileType::Directory));
        return folder;
    }
    GP::FilePath path(chosen);
    if (mode == Save && filterIndex >= 0 && filterIndex < static_cast<int>(entries_.size())) {
        // The type is set whatever the name, the extension only when there is none: "take" with
        // the first extension "wav" becomes "take.wav", while "take.aif" keeps its own. An index
        // outside entries_ leaves the path as chosen.
        if (const GP::FileType* t = entries_[static_cast<std::size_t>(filterIndex)].type) {
            path.SetFileType(t);
            if (path.GetExtension(false).empty() && !t->GetExtensions().empty())
                path.SetExtension(t->GetExtensions().front(), false);
        }
    } else if (mode == Open) {
        path.AssignFileTypeFromExtension();
    }
    return path;
}

void FileDialog::Accept(int mode, const std::u16string& chosen, int filterIndex) {
    path_ = ResultPath(mode, chosen, filterIndex);
    // Keeps the type of the chosen filter, so that GetPreferredType returns it and the next
    // BuildFilters can preselect it.
    if (mode == Save && filterIndex >= 0 && filterIndex < static_cast<int>(entries_.size()))
        preferredType_ = entries_[static_cast<std::size_t>(filterIndex)].type;
}

bool FileDialog::Run(int mode, WindowBase* owner) {
    if (mode != Open && mode != Save && mode != Folder) return false;
    if (mode != Folder) path_.Clear();
    // The order counts: BuildFilters reads the preferred type, the index is kept, and only then is
    // the type cleared. A save cancelled in the built-in dialog therefore leaves no preferred type
    // behind.
    BuildFilters(mode);
    const int filterIndex = selectedIndex_;
    if (mode != Folder) preferredType_ = nullptr;
    // An answer from the hook is final. Run does not call Accept for it, so a hook that confirms
    // has to apply the choice to the dialog itself.
    if (WidgetHook* hook = GetWidgetHook())
        if (auto r = hook->RunFileDialog(*this, mode, owner)) return *r;
    std::u16string chosen;
    BuiltInFileDialog dialog(*this, mode, filterIndex < 0 ? 0 : filterIndex);
    if (!dialog.Run(owner, chosen)) {
        if (mode != Folder) path_.Clear();
        return false;
    }
    Accept(mode, chosen, dialog.GetFilterIndex());
    return true;
}

} // namespace MV::UIA
