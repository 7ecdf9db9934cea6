/*
 * Supplies the checks and conversions that stored state is read and written with: block bounds,
 * number texts and a search for a named element. The parsers return nothing for unusable text, so
 * the caller chooses what to do instead.
 */
#include "components/framework/StateIO.h"

#include "gp/text/Convert.h"
#include "gp/text/Numbers.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace MV::TAV::COMP {

BlockReader::BlockReader(GP::Stream& s)
    : stream(s)
    , block(s) {}

bool BlockReader::HasRoomForBlock() const {
    GP::IStorage* storage = stream.GetStorage();
    if (storage == nullptr || !stream.IsGood()) return false;
    // Counts the header alone, not the nested block's contents; a header ending exactly at the
    // block's end still fits.
    return storage->Tell() + GP::kChunkBlockHeaderBytes <= block.GetEndOffset();
}

std::u16string FloatText(float v) {
    char buffer[32];
    // Nine significant digits bring any finite float back exactly: 0.1f is written as 0.100000001.
    // The longest such text fits the 32 characters, so the error code needs no test.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 9);
    std::u16string text;
    for (const char* c = buffer; c != result.ptr; ++c)
        text.push_back(static_cast<char16_t>(*c));
    return text;
}

std::optional<float> ParseFiniteFloat(const std::u16string& text) {
    std::string ascii;
    for (char16_t c : text) {
        // Text from the first non-ASCII character on is dropped; what stands before it is still
        // parsed.
        if (c > 0x7F) break;
        ascii.push_back(static_cast<char>(c));
    }
    std::size_t from = ascii.find_first_not_of(" \t\r\n");
    if (from == std::string::npos) return std::nullopt;
    // std::from_chars takes no leading plus. It also stops at the first character that does not
    // belong, so "+0.5 x" gives 0.5.
    if (ascii[from] == '+') ++from;
    float value = 0.0f;
    const auto [end, error] = std::from_chars(ascii.data() + from, ascii.data() + ascii.size(), value);
    if (end == ascii.data() + from || error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> ParseUnsigned(const std::u16string& text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    // A sign, or blank other than a space, in front of the digits is refused here.
    if (at == text.size() || text[at] < u'0' || text[at] > u'9') return std::nullopt;
    return GP::ParseUInt32FromWString(text);
}

bool FindElementDeep(std::u16string_view name, const GP::XmlNode& start, GP::XmlNode& found) {
    // Iterative, so that a deep or long document cannot exhaust the stack.
    std::vector<GP::XmlNode> pending{start};
    while (!pending.empty()) {
        GP::XmlNode node = pending.back();
        pending.pop_back();
        if (node.GetName() == name) {
            found = node;
            return true;
        }
        GP::XmlNode sibling = node;
        // The sibling goes on the stack before the child, so the child's whole subtree is searched
        // first. When nothing matches, found is left untouched.
        if (sibling.NextSiblingElement()) pending.push_back(sibling);
        GP::XmlNode child = node;
        if (child.FirstChildElement()) pending.push_back(child);
    }
    return false;
}

} // namespace MV::TAV::COMP
