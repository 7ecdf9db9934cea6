#pragma once
// XML documents over the Xerces-C DOM: XmlDocument owns one tree, XmlNode is a cursor on one of its elements. Inside
// a stream a document is framed by a small header so that it can travel in binary containers; files hold the bare
// text. Attribute values are texts: the number conversions of gp/text/Numbers.h and the Base64 of gp/text/Base64.h
// make them.
//
// Stream frame, every field an Int32 in the stream's byte order: magic 0x584D4C20 ("XML "), version 1 (0 is read
// too), the length of the text in bytes; then the text.
//
// Parsing loads no external entity and no external DTD. A document and its nodes belong to one thread at a time.

#include "gp/files/FilePath.h"
#include "gp/storage/Stream.h"

#include <xercesc/util/XercesDefs.hpp>

#include <cstdint>
#include <string>
#include <string_view>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace MV::GP {

constexpr std::uint32_t kXmlLibraryVersion = 0x2000000;
constexpr std::uint32_t kXmlFrameMagic = 0x584D4C20;
constexpr std::int32_t kXmlFrameVersion = 1;
// The most a document from outside may hold, and the deepest its elements may nest: far beyond any file of ours
// (a rack of containers within containers nests a few levels a container), and short of what would exhaust a
// host thread's stack, or its time and memory, in the parser's tree and everything that walks it.
constexpr std::int64_t kMaxXmlDocumentBytes = 256 * 1024 * 1024;
constexpr int kMaxXmlDepth = 512;

// Reference-counted: every successful InitXmlLibrary is paired with one ExitXmlLibrary, and the parser runtime ends
// with the last. Checks the foundation's version and the wrapper's own first (a mismatch is a fatal error). False
// when the parser runtime cannot start.
[[nodiscard]] bool InitXmlLibrary(std::uint32_t version, std::uint32_t build);
void ExitXmlLibrary();
// Ends the process through FatalError when the version is not kXmlLibraryVersion or the build not of this
// deliverable and series; otherwise the low 16 bits of the build.
std::uint32_t VerifyXmlLibraryVersion(std::uint32_t version, std::uint32_t build);

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(xercesc::DOMNode* node)
        : node_(node) {}

    [[nodiscard]] bool IsNull() const { return node_ == nullptr; }
    [[nodiscard]] xercesc::DOMNode* GetDomNode() const { return node_; }

    // Narrow names are ASCII, compared and widened byte by byte.
    [[nodiscard]] bool HasName(std::string_view name) const;
    [[nodiscard]] std::u16string GetName() const;

    // The cursor moves; false and unchanged when there is no such element.
    bool FirstChildElement();
    bool NextSiblingElement();
    bool Parent();

    // Appends an element (with a text child when text is given) as the last child. The new element goes to out when
    // given; a name the document cannot take leaves out null and the tree unchanged.
    bool AppendElement(std::u16string_view name, const char16_t* text = nullptr, XmlNode* out = nullptr);
    bool AppendElementA(std::string_view name, const char16_t* text = nullptr, XmlNode* out = nullptr);
    // Removes and frees the child; the handle is null afterwards in every case.
    void RemoveChild(XmlNode& child);

    // Adds or replaces the attribute; false for a node that is not an element or a name it cannot take.
    bool SetAttribute(std::u16string_view name, std::u16string_view value);
    bool SetAttributeA(std::string_view name, std::u16string_view value);

    // Only for an element: the first attribute of that exact name. False (out unchanged) when there is none.
    bool GetAttribute(std::u16string_view name, std::u16string& out) const;
    bool GetAttributeA(std::string_view name, std::u16string& out) const;
    bool ReadAttribute(std::u16string_view name, std::u16string& out) const { return GetAttribute(name, out); }
    [[nodiscard]] std::u16string GetAttributeValue(std::u16string_view name) const;

    // False when the node has no children; otherwise out becomes the last text child's value (empty when none).
    bool FindTextValue(std::u16string& out) const;
    [[nodiscard]] std::u16string GetText() const;

private:
    xercesc::DOMNode* node_ = nullptr;
};

// The first child element of node whose name equals name exactly, into out; false (out unchanged) when none.
bool FindKeyedChild(const XmlNode& node, std::u16string_view name, XmlNode& out);

class XmlDocument {
public:
    XmlDocument() = default;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument() { Release(); }

    void Release();
    [[nodiscard]] bool IsEmpty() const { return document_ == nullptr; }

    // A new document with one root element of that (ASCII) name. False, and empty, for a name XML cannot take.
    bool Create(std::string_view rootName);

    // With length 0 the stream holds a framed document; otherwise length bytes of bare text. False, and empty,
    // for a bad frame, bytes that are not all there, text that is not well-formed XML, or a document beyond
    // kMaxXmlDocumentBytes or kMaxXmlDepth (refused before any tree is built).
    [[nodiscard]] bool Parse(Stream& stream, std::int64_t length);
    // Writes the text (UTF-8, indented), framed when withHeader. False for an empty document or when the stream
    // does not take every byte.
    [[nodiscard]] bool Write(Stream& stream, bool withHeader) const;

    [[nodiscard]] bool LoadFromFile(const FilePath& path);
    // Saves the bare text safely: the old file stays unless every byte was written.
    [[nodiscard]] bool SaveToFile(const FilePath& path) const;

    // Index -1: the first child of the document that is an element; otherwise the child at the index when it is
    // an element. False (out unchanged) when there is none.
    bool GetRootElement(XmlNode& out, int index = -1) const;

private:
    xercesc::DOMDocument* document_ = nullptr;
};

} // namespace MV::GP
