/*
 * Moves a format between the program and the system clipboard. Going out, the format writes its
 * own block, which is recoded to the system's form and handed over under a MIME type; coming in,
 * the same steps run backwards. Text and file lists are recoded by passing through a temporary
 * format object, so the block layout stays known to the format classes alone. Other formats travel
 * byte for byte.
 */
#include "uia/clipboard/Clipboard.h"

#include "uia/platform/WindowSystem.h"

#include "gp/text/Convert.h"

#include <cstring>

namespace MV::UIA {

namespace {

constexpr char kTextType[] = "text/plain;charset=utf-8";
constexpr char kUriListType[] = "text/uri-list";

// Escapes the path byte by byte, leaving slashes and the unreserved characters as they are. A
// space (0x20) becomes "%20", and "%" itself is escaped, so DecodeFileUri gets the same bytes
// back.
std::string EncodeFileUri(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // The bytes must be unsigned here: a negative value would be invalid for isalnum and would
    // index before the digit table.
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string DecodeFileUri(std::string_view uri) {
    if (uri.substr(0, 7) != "file://") return {};
    uri.remove_prefix(7);
    const auto slash = uri.find('/');
    if (slash == std::string_view::npos) return {};
    uri.remove_prefix(slash);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // A percent sign without two hex digits after it is kept as an ordinary character.
        if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0 && hex(uri[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(uri[i + 1]) * 16 + hex(uri[i + 2])));
            i += 2;
        } else {
            out.push_back(uri[i]);
        }
    }
    return out;
}

} // namespace

// An empty result means the number has no registered name, and both transfer functions then refuse
// the format.
std::string ClipboardTypeFor(std::uint16_t formatId) {
    if (formatId == kTextFormatId) return kTextType;
    if (formatId == kFileListFormatId) return kUriListType;
    const std::string name = GetClipBoardFormatName(formatId);
    return name.empty() ? std::string() : "application/x-" + name;
}

std::vector<std::uint8_t> BlockToSystem(std::uint16_t formatId, const ClipboardBlock& block) {
    if (formatId == kTextFormatId) {
        // Reading stops at the first NUL, so the block's terminator does not reach the UTF-8 text.
        TextClipBoardFormat text;
        (void)text.ReadGlobal(block);
        const std::string utf8 = GP::WStringToUtf8(text.text);
        return {utf8.begin(), utf8.end()};
    }
    if (formatId == kFileListFormatId) {
        FileListClipBoardFormat list;
        (void)list.ReadGlobal(block);
        std::string uris;
        for (const GP::FilePath& p : list.paths)
            uris += EncodeFileUri(p.GetSystemPath()) + "\r\n";
        return {uris.begin(), uris.end()};
    }
    return block;
}

std::optional<ClipboardBlock> BlockFromSystem(std::uint16_t formatId, const std::vector<std::uint8_t>& bytes) {
    if (formatId == kTextFormatId) {
        TextClipBoardFormat text(
            GP::Utf8ToWString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
        return text.WriteGlobal();
    }
    if (formatId == kFileListFormatId) {
        FileListClipBoardFormat list;
        std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        while (!all.empty()) {
            // Either character ends a line. With "\r\n" the line ends at the "\r", and the "\n"
            // left over yields an empty line that is skipped below, as are comment lines starting
            // with "#".
            const auto end = all.find_first_of("\r\n");
            const std::string_view line = all.substr(0, end);
            all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
            if (line.empty() || line[0] == '#') continue;
            const std::string path = DecodeFileUri(line);
            // Addresses that are not local files decode to an empty path and are left out.
            if (!path.empty()) list.paths.emplace_back(GP::Utf8ToWString(path));
        }
        return list.WriteGlobal();
    }
    return bytes;
}

bool PutOnClipboard(ClipBoardFormat& format) {
    WindowSystem* ws = GetWindowSystem();
    const std::string type = ClipboardTypeFor(format.GetId());
    if (ws == nullptr || type.empty()) return false;
    auto block = format.WriteGlobal();
    // A format that cannot supply its content leaves the clipboard as it was.
    if (!block) return false;
    return ws->SetClipboard({ClipboardItem{type, BlockToSystem(format.GetId(), *block)}});
}

bool GetFromClipboard(ClipBoardFormat& format) {
    WindowSystem* ws = GetWindowSystem();
    const std::string type = ClipboardTypeFor(format.GetId());
    if (ws == nullptr || type.empty()) return false;
    std::vector<std::uint8_t> bytes;
    if (!ws->GetClipboard(type, bytes)) return false;
    auto block = BlockFromSystem(format.GetId(), bytes);
    // A file list with no usable address still succeeds and leaves the format with no paths.
    return block && format.ReadGlobal(*block);
}

} // namespace MV::UIA
