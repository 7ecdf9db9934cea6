#include "driver/mwl/style/WidgetResources.h"

#include "driver/mwl/MwlStartup.h"
#include "driver/mwl/style/WidgetStyleCache.h"

#include "uia/app/AppModule.h"

#include "gp/files/FileStorage.h"
#include "gp/text/Convert.h"

#include <set>
#include <tuple>

namespace MV::MWL {
namespace {

// The skin folder beside the module, opened only in design mode.
constexpr std::string_view kSkinFolder = "skin";

class OwnedFileStream final : public GP::Stream {
public:
    OwnedFileStream() { SetStorage(&file_); }
    ~OwnedFileStream() override {
        if (file_.IsOpen()) (void)file_.Close();
    }
    bool Open(const GP::FilePath& path) { return file_.Open(path, GP::StorageMode::Read); }

private:
    GP::FileStorage file_;
};

std::string ToText(std::u16string_view text) {
    return GP::WStringToUtf8(text);
}

} // namespace

std::string_view GetSkinFolder(SkinKind kind) {
    switch (kind) {
    case SkinKind::Picture:
        return "pictures";
    case SkinKind::StyleSheet:
        return "stylesheets";
    case SkinKind::Font:
        return "fonts";
    }
    return "";
}

std::string_view GetSkinResourceType(SkinKind kind) {
    switch (kind) {
    case SkinKind::Picture:
        return "PICTURE";
    case SkinKind::StyleSheet:
        return "STYLESHEET";
    case SkinKind::Font:
        return "TTFd";
    }
    return "";
}

bool IsSafeSkinName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) return false;
    // No part of the name may be "..", whichever separator delimits it.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string_view part = name.substr(start, end == std::string_view::npos ? end : end - start);
        if (part == "..") return false;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return true;
}

bool IsExportableSkinName(std::string_view name) {
    if (!IsSafeSkinName(name)) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '"') return false;
    return true;
}

std::unique_ptr<GP::Stream> OpenSkinResource(std::string_view name, SkinKind kind) {
    if (!IsSafeSkinName(name)) return nullptr;
    UIA::AppModule* module = UIA::AppModule::GetInstance();
    if (GetDesignModeFlag() && module != nullptr && !module->GetPath().IsEmpty()) {
        std::string path = ToText(module->GetPath().GetDirectory(true));
        path += std::string(kSkinFolder) + "/" + std::string(GetSkinFolder(kind)) + "/";
        for (char c : name)
            path += c == '\\' ? '/' : c;
        auto file = std::make_unique<OwnedFileStream>();
        if (file->Open(GP::FilePath(GP::Utf8ToWString(path)))) return file;
    }
    if (module == nullptr || module->GetResources() == nullptr) return nullptr;
    auto stream = std::make_unique<GP::ResourceStream>();
    if (!stream->OpenByName(*module->GetResources(), name, GetSkinResourceType(kind))) return nullptr;
    return stream;
}

const UIA::FontSpec& GetDefaultFontSpec() {
    static const UIA::FontSpec spec = [] {
        UIA::FontSpec s;
        s.resourceId = 1;
        s.pixelHeight = 12;
        return s;
    }();
    return spec;
}

bool FontSpecLess::operator()(const UIA::FontSpec& a, const UIA::FontSpec& b) const {
    return std::make_tuple(static_cast<std::uint32_t>(a.resourceId), a.pixelHeight, static_cast<std::uint32_t>(a.style),
                           std::cref(a.faceName)) < std::make_tuple(static_cast<std::uint32_t>(b.resourceId),
                                                                    b.pixelHeight, static_cast<std::uint32_t>(b.style),
                                                                    std::cref(b.faceName));
}

bool PictureKeyLess::operator()(const PictureKey& a, const PictureKey& b) const {
    if (a.name != b.name) return a.name < b.name;
    const auto fields = [](const UIA::PictureProperties& p) {
        return std::make_tuple(p.GetFrameCount(), p.GetFixedTop(), p.GetFixedBottom(), p.GetFixedLeft(),
                               p.GetFixedRight(), p.GetFrameLayout(), p.GetFixedFlags() & 1, p.GetFixedFlags() & 2);
    };
    return fields(a.properties) < fields(b.properties);
}

WidgetResources::WidgetResources()
    : registry_(std::make_unique<StyleSheetRegistry>(this)) {}

WidgetResources::~WidgetResources() {
    registry_.reset();
    pictures_.clear();
    fonts_.clear();
}

UIA::Font* WidgetResources::GetFont(const UIA::FontSpec& spec) {
    std::unique_ptr<UIA::Font>& entry = fonts_[spec];
    if (entry) return entry.get();
    if (spec.resourceId != 0 || (spec.style & UIA::FontStyle::ByFaceName) != 0) {
        entry = std::make_unique<UIA::Font>();
        // Kept even when it cannot be made: the widgets then use the default font.
        (void)entry->CreateFromSpec(spec);
        return entry.get();
    }
    std::unique_ptr<GP::Stream> stream = OpenSkinResource(ToText(spec.faceName), SkinKind::Font);
    if (!stream) return nullptr;
    auto font = std::make_unique<UIA::Font>();
    if (!font->LoadFromStream(*stream, spec)) return nullptr;
    entry = std::move(font);
    return entry.get();
}

UIA::Font* WidgetResources::GetDefaultFont() {
    UIA::Font* font = GetFont(GetDefaultFontSpec());
    return font != nullptr && font->IsValid() ? font : nullptr;
}

UIA::Picture* WidgetResources::GetPicture(std::string_view name, const UIA::PictureProperties& properties) {
    PictureKey key{std::string(name), properties};
    auto it = pictures_.find(key);
    if (it != pictures_.end()) return it->second.get();
    it = pictures_.emplace(std::move(key), nullptr).first;
    LoadPicture(it->first, it->second);
    return it->second.get();
}

void WidgetResources::LoadPicture(const PictureKey& key, std::unique_ptr<UIA::Picture>& entry) {
    std::unique_ptr<GP::Stream> stream = OpenSkinResource(key.name, SkinKind::Picture);
    if (!stream) return;
    stream->SetByteOrder(GP::ByteOrder::LittleEndian);
    // Decoded into a picture of its own first: rules point at the entry's object, which a failed reload must keep.
    auto decoded = std::make_unique<UIA::Picture>();
    if (!decoded->Load(*stream, 0, true)) return;
    const UIA::PictureProperties& p = key.properties;
    decoded->SetFrameLayout(p.GetFrameLayout());
    decoded->SetFrameCount(p.GetFrameCount());
    decoded->SetFixedTop(p.GetFixedTop());
    decoded->SetFixedBottom(p.GetFixedBottom());
    decoded->SetFixedLeft(p.GetFixedLeft());
    decoded->SetFixedRight(p.GetFixedRight());
    decoded->SetFixedVertical((p.GetFixedFlags() & 1) != 0);
    decoded->SetFixedHorizontal((p.GetFixedFlags() & 2) != 0);
    if (entry)
        *entry = *decoded;
    else
        entry = std::move(decoded);
}

void WidgetResources::ReloadPictures() {
    for (auto& [key, picture] : pictures_)
        LoadPicture(key, picture);
}

std::vector<std::string> WidgetResources::ExportSkin(std::ostream& script, std::ostream& copyScript) {
    std::vector<std::string> refused;
    const auto lines = [&](const std::string& name, SkinKind kind) {
        if (!IsExportableSkinName(name)) {
            refused.push_back(std::string(GetSkinFolder(kind)) + "/" + name);
            return;
        }
        const std::string folder(GetSkinFolder(kind));
        script << name << ' ' << GetSkinResourceType(kind) << " \"" << folder << '/' << name << "\"\n";
        // The batch file takes backslashes, and a "%" of a name would start one of its variables.
        std::string file;
        for (char c : name) {
            if (c == '%') file += '%';
            file += c == '/' ? '\\' : c;
        }
        copyScript << "copy \"" << folder << '\\' << file << "\" \"skin_copy\\" << folder << '\\' << file << "\"\n";
    };
    std::set<std::string> pictures;
    registry_->ForEachSheet([&](const std::string& name, StyleSheet& sheet) {
        // The built-in sheet has no name and no file: there is nothing to list or copy for it.
        if (!name.empty()) lines(name, SkinKind::StyleSheet);
        if (const std::list<StyleRule>* images = sheet.FindPropertyRules("image"))
            for (const StyleRule& rule : *images)
                if (rule.declaration.unit == ValueUnit::Url)
                    if (const std::string* url = rule.declaration.AsText(); url && !url->empty()) pictures.insert(*url);
    });
    script << '\n';
    for (const std::string& name : pictures)
        lines(name, SkinKind::Picture);
    script << '\n';
    std::set<std::string> fonts;
    for (const auto& entry : fonts_)
        if (entry.first.resourceId == 0 && (entry.first.style & UIA::FontStyle::ByFaceName) == 0)
            fonts.insert(ToText(entry.first.faceName));
    for (const std::string& name : fonts)
        lines(name, SkinKind::Font);
    return refused;
}

} // namespace MV::MWL
