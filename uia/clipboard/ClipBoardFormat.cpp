/*
 * Turns clipboard and drag content into byte blocks and back, and keeps the two process-wide
 * tables this needs. One table gives format names their numbers; the other maps tokens to the
 * payloads being dragged. Each table has its own lock and is built on first use. Readers accept
 * short or unterminated blocks and take what is there, while writers produce the exact layout the
 * readers expect.
 */
#include "uia/clipboard/ClipBoardFormat.h"

#include "uia/dragdrop/DragDrop.h"

#include "gp/files/FileOperations.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include <unistd.h>

namespace MV::UIA {

namespace {

constexpr std::uint16_t kFirstRegisteredId = 0xC000;
constexpr std::uint32_t kFileListHeader = 20;

// Both maps are filled together under the lock, so a number handed out here can be turned back
// into its name. Entries are not removed, which keeps a number valid for the life of the process.
struct FormatRegistry {
    std::mutex lock;
    // The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::uint16_t, std::less<>> byName;
    std::map<std::uint16_t, std::string> byId;
    std::uint16_t next = kFirstRegisteredId;
};

FormatRegistry& Formats() {
    static FormatRegistry r;
    return r;
}

// Copies the bytes in the machine's own order; memcpy also allows a destination that is not
// aligned for a 32-bit value.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}
std::uint32_t GetU32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Does not own the payloads. Whoever registers one must unregister it before destroying it,
// because a lookup reads the payload's type through the stored pointer.
struct PayloadRegistry {
    std::mutex lock;
    std::map<std::uint32_t, DragDropData*> live;
    std::uint32_t next;
    PayloadRegistry() {
        // Tokens start at a random place so that a block kept from an earlier run names nothing now.
        std::random_device rd;
        // Setting the low bit keeps the first token from being 0, the value that stands for no
        // payload.
        next = rd() | 1u;
    }
};

PayloadRegistry& Payloads() {
    static PayloadRegistry r;
    return r;
}

} // namespace

ClipBoardFormatId::ClipBoardFormatId(std::string_view name) {
    if (name == "morvane.unicodetext") {
        id_ = kTextFormatId;
        return;
    }
    if (name == "morvane.filelist") {
        id_ = kFileListFormatId;
        return;
    }
    // The two fixed names were answered above and do not enter the table. The first other name
    // gets 0xC000, the second 0xC001, and asking for the first again finds 0xC000.
    FormatRegistry& r = Formats();
    std::lock_guard lock(r.lock);
    if (auto it = r.byName.find(name); it != r.byName.end()) {
        id_ = it->second;
        return;
    }
    id_ = r.next++;
    r.byName.emplace(std::string(name), id_);
    r.byId.emplace(id_, std::string(name));
}

std::string GetClipBoardFormatName(std::uint16_t id) {
    FormatRegistry& r = Formats();
    std::lock_guard lock(r.lock);
    auto it = r.byId.find(id);
    return it == r.byId.end() ? std::string() : it->second;
}

// The block is allocated from Size() before Write runs, so a derived format's Write must fill no
// more than Size() bytes.
std::optional<ClipboardBlock> RawDataClipBoardFormat::WriteGlobal() {
    ClipboardBlock block(Size());
    Write(block.data());
    return block;
}

bool TextClipBoardFormat::Read(const std::uint8_t* data, std::size_t size) {
    text.clear();
    // An odd last byte is ignored: 5 bytes give 2 units.
    const std::size_t units = size / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char16_t c;
        // Copied rather than cast, since the block may start at any address.
        std::memcpy(&c, data + 2 * i, 2);
        if (c == 0) break;
        text.push_back(c);
    }
    return true;
}

// Fills exactly Size() bytes, the closing NUL included: "ab" takes 4 bytes of text and 2 of NUL.
void TextClipBoardFormat::Write(std::uint8_t* destination) {
    std::memcpy(destination, text.data(), text.size() * 2);
    std::memset(destination + text.size() * 2, 0, 2);
}

// Walks the paths from the offset given in the header until an empty path or the end of the block.
// A block shorter than the header, or an offset past the end, gives an empty list and still counts
// as read. A last path without its NUL is kept.
bool FileListClipBoardFormat::ReadGlobal(std::span<const std::uint8_t> block) {
    paths.clear();
    if (block.size() < kFileListHeader) return true;
    const std::uint32_t offset = GetU32(block.data());
    const bool wide = GetU32(block.data() + 16) != 0;
    std::size_t i = offset;
    while (i < block.size()) {
        std::u16string text;
        if (wide) {
            while (i + 1 < block.size()) {
                char16_t c;
                std::memcpy(&c, block.data() + i, 2);
                i += 2;
                if (c == 0) break;
                text.push_back(c);
            }
            if (i + 1 >= block.size() && text.empty()) break;
        } else {
            // Eight-bit lists are taken as Latin-1.
            while (i < block.size()) {
                const std::uint8_t c = block[i++];
                if (c == 0) break;
                text.push_back(c);
            }
        }
        if (text.empty()) break;
        if (text.back() != u'/') {
            // The disk is asked whether the path is a folder, so a path that does not exist here
            // stays a file.
            GP::FilePath asFolder(text + u"/");
            if (GP::DirectoryExists(asFolder)) text.push_back(u'/');
        }
        paths.emplace_back(text);
    }
    for (GP::FilePath& p : paths)
        p.AssignFileTypeFromExtension();
    return true;
}

std::optional<ClipboardBlock> FileListClipBoardFormat::WriteGlobal() {
    // The extra 2 bytes are the NUL that closes the list. One path of 4 units makes 20 + 2 + (4 +
    // 1) * 2 = 32 bytes.
    std::size_t size = kFileListHeader + 2;
    for (const GP::FilePath& p : paths)
        size += (p.GetFullPath().size() + 1) * 2;
    // The zero fill supplies the drop point, the non-client flag and the NULs, so only the offset,
    // the wide flag and the characters are written below.
    ClipboardBlock block(size, 0);
    PutU32(block.data(), kFileListHeader);
    PutU32(block.data() + 16, 1);
    std::size_t at = kFileListHeader;
    for (const GP::FilePath& p : paths) {
        const std::u16string& t = p.GetFullPath();
        std::memcpy(block.data() + at, t.data(), t.size() * 2);
        at += (t.size() + 1) * 2;
    }
    return block;
}

InternalClipBoardFormat::InternalClipBoardFormat()
    : RawDataClipBoardFormat(GetFormatId()) {}

InternalClipBoardFormat::InternalClipBoardFormat(DragDropData* payload, std::uint32_t typeId)
    : RawDataClipBoardFormat(GetFormatId())
    , payload(payload)
    , typeId(typeId) {}

// The name is built once, on the first call; later calls return the same number.
std::uint16_t InternalClipBoardFormat::GetFormatId() {
    // The name carries an address of this module and the process id, so no other module or process shares it.
    static const std::uint16_t id = [] {
        static const int anchor = 0;
        char name[96];
        std::snprintf(name, sizeof name, "morvane.application.internalclipboardformat.%p.%ld",
                      static_cast<const void*>(&anchor), static_cast<long>(::getpid()));
        return ClipBoardFormatId(name).Get();
    }();
    return id;
}

bool InternalClipBoardFormat::Read(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return false;
    const std::uint32_t token = GetU32(data);
    typeId = GetU32(data + 4);
    PayloadRegistry& r = Payloads();
    std::lock_guard lock(r.lock);
    auto it = r.live.find(token);
    payload = it == r.live.end() ? nullptr : it->second;
    // The type in the block must match the live object's, so that a caller may rely on typeId when
    // it uses the payload.
    if (payload != nullptr && payload->type != typeId) payload = nullptr;
    return true;
}

void InternalClipBoardFormat::Write(std::uint8_t* destination) {
    PayloadRegistry& r = Payloads();
    // Stays 0 when the payload is not registered, and Read then finds nothing for it. The payload
    // therefore has to be registered before the block is written.
    std::uint32_t token = 0;
    {
        std::lock_guard lock(r.lock);
        for (const auto& [t, p] : r.live)
            if (p == payload) token = t;
    }
    PutU32(destination, token);
    PutU32(destination + 4, typeId);
}

std::uint32_t RegisterDragPayload(DragDropData* payload) {
    PayloadRegistry& r = Payloads();
    std::lock_guard lock(r.lock);
    std::uint32_t token = r.next++;
    // The counter can wrap round to 0, which is skipped because Write uses it for no payload.
    if (token == 0) token = r.next++;
    r.live[token] = payload;
    return token;
}

void UnregisterDragPayload(std::uint32_t token) {
    PayloadRegistry& r = Payloads();
    std::lock_guard lock(r.lock);
    r.live.erase(token);
}

} // namespace MV::UIA
