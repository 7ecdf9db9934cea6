#pragma once
// Design mode's export of the skin: the resource script that lists every stylesheet, picture and font in use for the
// module's resource compiler, and the batch file "copy_skin.bat" beside it that copies those files of the skin
// folder into a "skin_copy" tree. Both are 8-bit text with CR LF line ends, each replaced safely; a file that cannot
// be written keeps its old content and is reported, and so is every name that was left out as unsafe.

#include "gp/files/FilePath.h"

#include <string>
#include <vector>

namespace MV::MWL {

class WidgetResources;

constexpr std::u16string_view kResourceScriptName = u"ZVL.rc";
constexpr std::u16string_view kCopyScriptName = u"copy_skin.bat";

// The place offered for the resource script: "resources/ZVL.rc" two folder levels above the module's folder.
[[nodiscard]] GP::FilePath GetDefaultResourceScriptPath(const GP::FilePath& modulePath);

struct SkinExportResult {
    bool scriptWritten = false;
    bool copyScriptWritten = false;
    // Resource names left out: they would leave the skin folder or break the script's quoting.
    std::vector<std::string> refused;
    [[nodiscard]] bool Complete() const { return scriptWritten && copyScriptWritten && refused.empty(); }
};

// The two texts as they go to disk (CR LF line ends); the names left out are added to refused.
struct SkinExportTexts {
    std::string script;
    std::string copyScript;
};
[[nodiscard]] SkinExportTexts MakeSkinExportTexts(WidgetResources& resources, std::vector<std::string>& refused);

// Writes the resource script at the path and the batch file in its folder.
[[nodiscard]] SkinExportResult WriteSkinExport(const GP::FilePath& scriptPath, WidgetResources& resources);

// What the user is told when an export was not complete; empty when it was.
[[nodiscard]] std::u16string DescribeSkinExport(const SkinExportResult& result, const GP::FilePath& scriptPath);

} // namespace MV::MWL
