/*
 * Keeps, for the sound files of one folder, what the file system says about each file together
 * with a digest, and stores this as a text file. Save writes a header line, the folder, one line
 * per file and an end line with count and checksum; Load accepts such a file whole or not at all.
 * ReadFileFingerprint supplies the file's current state for comparison with an entry from Find,
 * and TextDigest turns a series of texts into one number.
 */
#include "presets/browser/SoundFingerprints.h"

#include "gp/files/SafeSave.h"
#include "gp/text/Convert.h"

#include <sys/stat.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <span>

namespace MV::PM::MGR {

namespace {

constexpr std::string_view kHeader = "Tolvar sound fingerprints 1";
constexpr std::string_view kEnd = "end ";
// Far above any real sounds folder; a count beyond it is damage.
constexpr std::size_t kMaxEntries = 10'000'000;

std::uint64_t Checksum(std::string_view bytes) {
    std::uint64_t value = 0xCBF29CE484222325ull;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte above 0x7F would otherwise be
        // sign-extended and flip the upper bits as well.
        value ^= static_cast<unsigned char>(c);
        value *= 0x100000001B3ull;
    }
    return value;
}

std::string Hex(std::uint64_t value) {
    char text[17];
    // Sixteen digits hold any 64-bit value. to_chars writes no terminator and no leading zeros, so
    // the end pointer sets the length: 255 gives "ff".
    const auto end = std::to_chars(text, text + 16, value, 16).ptr;
    return std::string(text, end);
}

// The next blank-ended field of the line; false when there is none or it is not a number of the type.
template <typename T>
bool ReadField(std::string_view& line, T& out, int base = 10) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view field = line.substr(0, blank);
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out, base);
    // The whole field must be used up, so "12x" is refused. The line moves on only after a field
    // was read in full.
    if (error != std::errc() || end != field.data() + field.size()) return false;
    line.remove_prefix(blank + 1);
    return true;
}

std::int64_t Nanoseconds(const timespec& time) {
    // 64 bits of nanoseconds reach about 292 years either side of 1970.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

std::optional<FileFingerprint> ReadFileFingerprint(const GP::FilePath& path) {
    struct stat status {};
    if (::stat(path.GetSystemPath().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // The status change time is kept beside the modification time because a program can set the
    // latter back, while doing so updates the former.
    return FileFingerprint{static_cast<std::int64_t>(status.st_size), Nanoseconds(status.st_mtim),
                           Nanoseconds(status.st_ctim), static_cast<std::uint64_t>(status.st_ino)};
}

bool SoundFingerprints::Load(const GP::FilePath& file, std::u16string_view folder) {
    entries_.clear();
    // Set before anything can fail, so a later Save writes this folder even when nothing was
    // loaded.
    folder_ = std::u16string(folder);
    std::ifstream in(file.GetSystemPath(), std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last match is wanted, since a file name such as "Weekend 1.vsd" holds the same
    // characters. The test below also requires it to start a line.
    const std::size_t endLine = text.rfind(kEnd);
    if (endLine == std::string::npos || (endLine > 0 && text[endLine - 1] != '\n') || text.back() != '\n') return false;
    std::string tail = text.substr(endLine + kEnd.size());
    tail.back() = ' '; // the newline ends the last field as a blank ends the others
    std::string_view fields(tail);
    std::size_t count = 0;
    std::uint64_t checksum = 0;
    // The checksum covers all bytes before the end line, the same ones Save summed.
    if (!ReadField(fields, count) || !ReadField(fields, checksum, 16) || !fields.empty() || count > kMaxEntries ||
        Checksum(std::string_view(text.data(), endLine)) != checksum)
        return false;

    std::string_view body(text.data(), endLine);
    const auto nextLine = [&](std::string_view& line) {
        const std::size_t newline = body.find('\n');
        if (newline == std::string_view::npos) return false;
        line = body.substr(0, newline);
        body.remove_prefix(newline + 1);
        return true;
    };
    std::string_view line;
    // A list made for another folder is refused here.
    if (!nextLine(line) || line != kHeader || !nextLine(line) || GP::Utf8ToWString(line) != folder) return false;
    while (nextLine(line)) {
        FingerprintEntry entry;
        // Five numbers are taken off the front and the rest is the name, which may therefore hold
        // blanks: "120 5 7 42 ab My Pad.vsd" gives the digest 0xab and the name "My Pad.vsd".
        if (!ReadField(line, entry.file.size) || !ReadField(line, entry.file.modified) ||
            !ReadField(line, entry.file.changed) || !ReadField(line, entry.file.inode) ||
            !ReadField(line, entry.itemDigest, 16) || line.empty()) {
            entries_.clear();
            return false;
        }
        entries_[GP::Utf8ToWString(line)] = entry;
    }
    // A name that occurs twice overwrites its entry, so the map ends up smaller than the count and
    // the file is refused.
    if (entries_.size() != count) {
        entries_.clear();
        return false;
    }
    return true;
}

bool SoundFingerprints::Save(const GP::FilePath& file) const {
    std::string text;
    text.reserve(64 + entries_.size() * 96);
    text.append(kHeader).append("\n").append(GP::WStringToUtf8(folder_)).append("\n");
    std::size_t count = 0;
    for (const auto& [name, entry] : entries_) {
        const std::string utf8 = GP::WStringToUtf8(name);
        // A name that would break the line is left out: that file is read at every rescan.
        if (utf8.empty() || utf8.find_first_of("\r\n") != std::string::npos) continue;
        text.append(std::to_string(entry.file.size)).append(" ");
        text.append(std::to_string(entry.file.modified)).append(" ");
        text.append(std::to_string(entry.file.changed)).append(" ");
        text.append(std::to_string(entry.file.inode)).append(" ");
        text.append(Hex(entry.itemDigest)).append(" ").append(utf8).append("\n");
        // Counts the lines written, not the entries; with a name left out, the size of the map
        // would make Load refuse the file.
        ++count;
    }
    // Taken before the end line is appended, because that line carries it.
    const std::uint64_t checksum = Checksum(text);
    text.append(kEnd).append(std::to_string(count)).append(" ").append(Hex(checksum)).append("\n");
    return GP::SaveFileSafely(file.GetSystemPath(),
                              std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
}

const FingerprintEntry* SoundFingerprints::Find(std::u16string_view fileName) const {
    const auto it = entries_.find(std::u16string(fileName));
    // The pointer refers into entries_, which Load clears, so it must not be kept across a Load.
    return it == entries_.end() ? nullptr : &it->second;
}

void TextDigest::Add(std::u16string_view text) {
    for (const char16_t c : text) {
        // The low byte goes first by arithmetic, so the digest does not depend on the machine's
        // byte order.
        for (const unsigned byte : {static_cast<unsigned>(c & 0xFF), static_cast<unsigned>(c >> 8)}) {
            value_ ^= byte;
            value_ *= 0x100000001B3ull;
        }
    }
    // An end mark no text holds.
    value_ ^= 0x1FF;
    // With the mark mixed in after each text, "ab" then "c" and "a" then "bc" feed different
    // sequences. 0x1FF is larger than any byte, so no character can imitate it.
    value_ *= 0x100000001B3ull;
}

} // namespace MV::PM::MGR
