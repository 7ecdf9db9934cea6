/*
 * Lays all resources out in one byte string, writes that as the blob file, and generates a C++
 * source whose inline assembly pulls the blob in with .incbin. A single pass over the resources
 * builds both the blob and the table entries, so each offset matches the bytes it names. Both
 * outputs are complete in memory before a file is touched, so a resource given twice throws while
 * the old files are still in place.
 */
#include "tools/formc/src/ResourceTableWriter.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace MV::TOOLS {
namespace {

// FNV-1a: the source names the blob's content, so that a compiler cache never pairs a new table with an old blob.
std::uint64_t Digest(const std::string& bytes) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    // The loop variable is unsigned char because a signed one would sign-extend bytes from 0x80 up
    // and disturb the upper bits of h.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// Written to a temporary name and renamed, so that an interrupted build never leaves half a file.
void WriteWhole(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // A failed open ends up here too, since a stream in a failed state ignores the write and
        // the flush.
        if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

} // namespace

void WriteResourceTable(const std::vector<CompiledResource>& resources, const std::string& sourcePath,
                        const std::string& blobPath) {
    std::set<std::pair<std::string, std::int32_t>> seen;
    std::string blob;
    std::ostringstream entries;
    for (const CompiledResource& r : resources) {
        if (!seen.insert({r.type, r.id}).second)
            throw std::runtime_error("resource " + r.type + " " + std::to_string(r.id) + " is given twice");
        // Each resource starts on a 16-byte boundary.
        blob.resize((blob.size() + 15) / 16 * 16, '\0');
        // The offset is taken after the padding and before the bytes are appended. With 20 bytes
        // in the blob, (20 + 15) / 16 * 16 gives 32; the .balign 16 in the generated source makes
        // that offset an aligned address as well.
        entries << "        {\"" << r.type << "\", " << r.id << ", {}, {Blob() + " << blob.size() << ", "
                << r.bytes.size() << "}},\n";
        blob.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
    }
    std::ostringstream source;
    source << "// Made by tolvar_formc from resources/: the module's resources.\n"
           << "#include \"resources/Resources.h\"\n\n"
           << "asm(\".section .rodata\\n.balign 16\\n.global tolvar_resource_blob\\n.hidden tolvar_resource_blob\\n"
           << "tolvar_resource_blob:\\n.incbin \\\"" << blobPath << "\\\" # " << std::hex << Digest(blob) << std::dec
           << "\\n.previous\\n\");\n"
           << "extern \"C\" const unsigned char tolvar_resource_blob[];\n\n"
           << "namespace MV::RESOURCES {\nnamespace {\n"
           << "const unsigned char* Blob() {\n    return tolvar_resource_blob;\n}\n} // namespace\n\n"
           << "const GP::ResourceTable& ModuleResources() {\n"
           << "    static const GP::ResourceEntry kEntries[] = {\n"
           << entries.str() << "    };\n"
           << "    static const GP::ResourceTable kTable(kEntries);\n    return kTable;\n}\n\n"
           << "} // namespace MV::RESOURCES\n";
    // The blob goes first, so that a new source is never put in place before the blob it includes.
    WriteWhole(blobPath, blob);
    WriteWhole(sourcePath, source.str());
}

} // namespace MV::TOOLS
