#pragma once
// The library's one resource store: the registry of loaded stylesheets, and the fonts and pictures the rules use,
// each made once per description or key and shared by every rule and widget; they live as long as the store.
// Names are opened through OpenSkinResource: in design mode a file of the skin folder beside the module comes
// first, else the module's resource of that name. GUI thread only.

#include "driver/mwl/style/StyleSheet.h"

#include "uia/fonts/Font.h"
#include "uia/picture/Picture.h"

#include "gp/storage/Stream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace MV::MWL {

enum class SkinKind : std::int32_t { Picture = 0, StyleSheet = 1, Font = 2 };

// The sub-folder of the skin folder and the module resource type of a kind.
[[nodiscard]] std::string_view GetSkinFolder(SkinKind kind);
[[nodiscard]] std::string_view GetSkinResourceType(SkinKind kind);
// A resource name may not leave the skin folder: no "..", no leading separator, no NUL. Names failing this open
// nothing.
[[nodiscard]] bool IsSafeSkinName(std::string_view name);
// A safe name that the export's scripts can also carry in their double quotes: no control character, no quote.
[[nodiscard]] bool IsExportableSkinName(std::string_view name);
// The stream of a named skin resource, or null.
[[nodiscard]] std::unique_ptr<GP::Stream> OpenSkinResource(std::string_view name, SkinKind kind);

// The default description: the embedded font 1 at size 12.
[[nodiscard]] const UIA::FontSpec& GetDefaultFontSpec();

struct FontSpecLess {
    bool operator()(const UIA::FontSpec& a, const UIA::FontSpec& b) const;
};

struct PictureKey {
    std::string name;
    UIA::PictureProperties properties;
};
struct PictureKeyLess {
    bool operator()(const PictureKey& a, const PictureKey& b) const;
};

class WidgetResources {
public:
    WidgetResources();
    WidgetResources(const WidgetResources&) = delete;
    WidgetResources& operator=(const WidgetResources&) = delete;
    ~WidgetResources();

    [[nodiscard]] StyleSheetRegistry& GetRegistry() { return *registry_; }
    // The font of a description, made on first use; null when nothing could be made.
    UIA::Font* GetFont(const UIA::FontSpec& spec);
    // The font of the default description, or null when that cannot be made.
    UIA::Font* GetDefaultFont();
    // The picture of a key, loaded on first use; null when it cannot be opened or decoded.
    UIA::Picture* GetPicture(std::string_view name, const UIA::PictureProperties& properties);
    // Loads every picture again into the same objects; a picture that no longer loads keeps its old content.
    void ReloadPictures();
    // Resource-script lines and copy lines for every named stylesheet, picture and skin font in use. Names that are
    // not exportable are left out and given back, each with its skin sub-folder ("pictures/../x.png").
    [[nodiscard]] std::vector<std::string> ExportSkin(std::ostream& script, std::ostream& copyScript);
    [[nodiscard]] std::size_t GetPictureCount() const { return pictures_.size(); }

private:
    void LoadPicture(const PictureKey& key, std::unique_ptr<UIA::Picture>& entry);

    std::map<UIA::FontSpec, std::unique_ptr<UIA::Font>, FontSpecLess> fonts_;
    std::map<PictureKey, std::unique_ptr<UIA::Picture>, PictureKeyLess> pictures_;
    std::unique_ptr<StyleSheetRegistry> registry_;
};

} // namespace MV::MWL
