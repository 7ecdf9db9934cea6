/*
 * Reads, edits and writes XML through the Xerces DOM, keeping that library's exceptions inside.
 * Parse collects the bytes under a size limit, checks the nesting depth, and only then lets the
 * parser build a tree, which the document takes over. XmlNode is a cursor holding a bare pointer
 * into that tree, so it is valid only while the document and the node exist. Write serialises to
 * memory first and then sends the text to the stream, with a frame header if asked. InitXmlLibrary
 * must have succeeded before documents are used, and they must be released before the last
 * ExitXmlLibrary.
 */
#include "gp/xml/XmlDocument.h"

#include "gp/files/FileStorage.h"
#include "gp/system/FatalError.h"
#include "gp/system/Version.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUniDefs.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace MV::GP {

using namespace xercesc;

namespace {

// Read in pieces, so that a damaged length allocates no more than the bytes that arrive.
constexpr std::size_t kReadPiece = 64 * 1024;
// Internal entities may refer to each other; this bounds what one document can expand to.
constexpr XMLSize_t kEntityExpansionLimit = 10000;
constexpr XMLSize_t kSerializerInitialCapacity = 1023;

// The position after the first `end` at or after `from`, or the size when there is none.
std::size_t After(std::string_view text, std::size_t from, std::string_view end) {
    // Searching "a-->b" from 1 for "-->" finds it at 1 and gives 4, the index of "b". An unclosed
    // construct gives the size, which ends the caller's scan.
    const std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
}

// Whether the elements of the text nest no deeper than `limit`, by one pass over its markup without building
// anything: comments, CDATA sections, processing instructions and declarations are stepped over, and a '>' inside
// a quoted attribute value ends nothing. Text that is not well-formed may be miscounted; the parser refuses it.
bool NestsWithin(std::string_view text, int limit) {
    // The number of elements open at position i. For an element a holding an empty b and then a c
    // with an end tag, it goes 1, 1, 2, 1, 0: within a limit of 2, refused with a limit of 1.
    int depth = 0;
    std::size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("<!--")) {
            // Skipping the four opening characters first keeps their dashes from being counted as
            // part of the closing mark.
            i = After(text, i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = After(text, i + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            i = After(text, i + 2, "?>");
        } else if (rest.starts_with("<!")) {
            // A declaration; its internal subset, in brackets, may hold '>'.
            const std::size_t close = text.find_first_of(">[", i + 2);
            // Whichever of '>' and '[' comes first decides: without a subset the declaration ends
            // at '>', with one the scan goes on to ']' and then to the next '>'.
            i = close == std::string_view::npos ? text.size()
                : text[close] == '['            ? After(text, After(text, close, "]"), ">")
                                                : close + 1;
        } else if (rest.starts_with("</")) {
            --depth;
            i = After(text, i + 2, ">");
        } else {
            char quote = 0;
            std::size_t n = i + 1;
            for (; n < text.size(); ++n) {
                const char c = text[n];
                if (quote != 0) {
                    // Only the same kind of quote closes a value, so an apostrophe inside double
                    // quotes changes nothing.
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (n >= text.size()) return true; // cut short: not well-formed
            // A tag ending in "/>" opens and closes at once and leaves the depth alone. The test
            // comes right after the increment, so the pass stops at the first element too deep.
            if (text[n - 1] != '/' && ++depth > limit) return false;
            i = n + 1;
        }
    }
    return true;
}
constexpr char16_t kFeatureCore[] = u"Core";
constexpr char16_t kFeatureLS[] = u"LS";
constexpr char16_t kEncodingUtf8[] = u"UTF-8";

// Guards gLibraryUsers and also covers the library's start and end, so no caller returns from
// InitXmlLibrary while another is still initialising.
std::mutex gLibraryLock;
int gLibraryUsers = 0;

// Each byte becomes one UTF-16 unit without decoding, so the text must be pure ASCII.
std::u16string Widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// A null text equals only an empty name.
bool EqualsAscii(const XMLCh* text, std::string_view ascii) {
    if (text == nullptr) return ascii.empty();
    for (char c : ascii) {
        if (*text != static_cast<unsigned char>(c)) return false;
        ++text;
    }
    // Refuses a text that merely starts with the name: "abc" against "ab" stops here at "c".
    return *text == 0;
}

bool Equals(const XMLCh* text, std::u16string_view name) {
    if (text == nullptr) return name.empty();
    return std::u16string_view(text) == name;
}

// Counts the errors of a parse instead of printing them.
class CountingErrorHandler final : public HandlerBase {
public:
    // Warnings do not make a parse fail; errors and fatal errors do.
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException&) override { ++errors; }
    void fatalError(const SAXParseException&) override { ++errors; }
    void resetErrors() override { errors = 0; }
    int errors = 0;
};

bool ReadBytes(Stream& stream, std::int64_t length, std::vector<unsigned char>& bytes) {
    bytes.clear();
    // The length must not be negative, or the conversion makes it huge; Parse refuses such lengths
    // before calling.
    const auto total = static_cast<std::size_t>(length);
    while (bytes.size() < total) {
        // A length of 150,000 is read as 65,536, 65,536 and 18,928 bytes.
        const std::size_t piece = std::min(kReadPiece, total - bytes.size());
        const std::size_t old = bytes.size();
        bytes.resize(old + piece);
        // A short read fails the whole call, although bytes then already holds the pieces read so
        // far.
        if (stream.Read(bytes.data() + old, piece) != piece) return false;
    }
    return true;
}

// Runs a DOM operation; an exception of the parser library (a name it cannot take, no memory) gives false. Nothing
// of that library's passes on to the callers.
template <class Operation>
bool Guarded(Operation&& operation) {
    try {
        // What the operation changed before an exception is not undone, so callers make the step
        // that shows its result their last one. Exceptions of the standard library are not caught
        // here.
        return operation();
    } catch (const XMLException&) {
    } catch (const DOMException&) {
    } catch (const SAXException&) {
    } catch (const OutOfMemoryException&) {
    }
    return false;
}

// Releases serializer objects when leaving the scope, also through an exception.
struct ReleaseDom {
    template <class T>
    void operator()(T* object) const {
        // These objects come from the library's own memory and must go back through release, not
        // delete.
        object->release();
    }
};

bool IsElement(const DOMNode* node) {
    return node != nullptr && node->getNodeType() == DOMNode::ELEMENT_NODE;
}

// The node itself when it is an element, else the first element among its following siblings; null when none.
DOMNode* ElementFrom(DOMNode* node) {
    // Steps over text, comments and other nodes, such as the white space between indented
    // elements.
    while (node != nullptr && !IsElement(node))
        node = node->getNextSibling();
    return node;
}

} // namespace

std::uint32_t VerifyXmlLibraryVersion(std::uint32_t version, std::uint32_t build) {
    if (version != kXmlLibraryVersion) GP_FATAL_ERROR("The XML library's interface version does not match.");
    // The low 16 bits hold the build number and the high 16 the series: 0x00050012 is number 0x12
    // of series 0x00050000.
    if ((build & 0xFFFF) != GetDeliverableBuildNumber())
        GP_FATAL_ERROR("The XML library was built for another deliverable.");
    if ((build & 0xFFFF0000) != kBuildSeries) GP_FATAL_ERROR("The XML library belongs to another build series.");
    return build & 0xFFFF;
}

bool InitXmlLibrary(std::uint32_t version, std::uint32_t build) {
    (void)VerifyGPLibraryVersion(kGPLibraryVersion, kBuildSeries | GetDeliverableBuildNumber());
    (void)VerifyXmlLibraryVersion(version, build);
    std::lock_guard guard(gLibraryLock);
    // Only the first user starts the library. If that fails, the count stays 0 and the next call
    // tries again.
    if (gLibraryUsers == 0) {
        try {
            XMLPlatformUtils::Initialize("en_US");
        } catch (const XMLException&) {
            return false;
        }
    }
    ++gLibraryUsers;
    return true;
}

void ExitXmlLibrary() {
    std::lock_guard guard(gLibraryLock);
    // A surplus call is ignored, which keeps the count from going negative.
    if (gLibraryUsers == 0) return;
    if (--gLibraryUsers == 0) XMLPlatformUtils::Terminate();
}

// Documents

void XmlDocument::Release() {
    // Frees the whole tree with the document, so each XmlNode still pointing into it becomes
    // invalid.
    if (document_ != nullptr) document_->release();
    document_ = nullptr;
}

bool XmlDocument::Create(std::string_view rootName) {
    // The old document goes first, so a failed Create leaves this object empty.
    Release();
    return Guarded([&] {
        DOMImplementation* implementation = DOMImplementationRegistry::getDOMImplementation(kFeatureCore);
        if (implementation == nullptr) return false;
        // The root element gets no namespace, and the document no document type.
        document_ = implementation->createDocument(nullptr, Widen(rootName).c_str(), nullptr);
        return document_ != nullptr;
    });
}

bool XmlDocument::Parse(Stream& stream, std::int64_t length) {
    Release();
    if (length < 0) return false;
    // Length 0 stands for the framed form, as Write makes it with a header: magic, version and
    // byte count, 4 bytes each, before the text. A positive length means bare text of that size.
    if (length == 0) {
        const std::uint32_t magic = stream.ReadUInt32();
        const std::uint32_t version = stream.ReadUInt32();
        const std::int32_t framed = stream.ReadInt32();
        // Older frame versions are accepted and newer ones refused. Compared unsigned, a version
        // field with its top bit set counts as too new.
        if (stream.HasFailed() || magic != kXmlFrameMagic || version > static_cast<std::uint32_t>(kXmlFrameVersion) ||
            framed <= 0)
            return false;
        length = framed;
    }
    // Applies to both forms, because length by now holds the frame's count if there was a frame.
    if (length > kMaxXmlDocumentBytes) return false;
    std::vector<unsigned char> text;
    if (!ReadBytes(stream, length, text)) return false;
    // Done before parsing, so a text nested too deeply never becomes a tree.
    if (!NestsWithin({reinterpret_cast<const char*>(text.data()), text.size()}, kMaxXmlDepth)) return false;

    return Guarded([&] {
        XercesDOMParser parser;
        CountingErrorHandler errors;
        SecurityManager security;
        security.setEntityExpansionLimit(kEntityExpansionLimit);
        parser.setErrorHandler(&errors);
        // The text only has to be well-formed; it is not checked against a DTD or schema.
        parser.setValidationScheme(XercesDOMParser::Val_Never);
        parser.setDoNamespaces(false);
        parser.setDoSchema(false);
        // This and the disabled default entity resolution below keep a document from making the
        // parser open other files or network addresses it names.
        parser.setLoadExternalDTD(false);
        parser.setSkipDTDValidation(true);
        parser.setDisableDefaultEntityResolution(true);
        parser.setSecurityManager(&security);
        // The false leaves the buffer with text, which therefore has to outlive the parse.
        MemBufInputSource source(text.data(), text.size(), "XMLParser", false);
        parser.parse(source);
        // The parser can deliver a tree in spite of errors; one counted error is enough to refuse
        // it.
        if (errors.errors != 0 || parser.getErrorCount() != 0) return false;
        // Takes the tree from the parser, whose destructor would otherwise free it. From here each
        // failing path has to release it.
        DOMDocument* parsed = parser.adoptDocument();
        if (parsed == nullptr) return false;
        if (parsed->getDocumentElement() == nullptr) {
            parsed->release();
            return false;
        }
        document_ = parsed;
        return true;
    });
}

bool XmlDocument::Write(Stream& stream, bool withHeader) const {
    if (document_ == nullptr) return false;
    // Collected in memory because the frame header states the length before the text, and so that
    // a failed serialisation leaves the stream untouched.
    std::string text;
    const bool serialised = Guarded([&] {
        auto* implementation =
            static_cast<DOMImplementationLS*>(DOMImplementationRegistry::getDOMImplementation(kFeatureLS));
        if (implementation == nullptr) return false;
        const std::unique_ptr<DOMLSSerializer, ReleaseDom> serializer(implementation->createLSSerializer());
        const std::unique_ptr<DOMLSOutput, ReleaseDom> output(implementation->createLSOutput());
        DOMConfiguration* config = serializer->getDomConfig();
        // Indentation is optional for a serializer, so it is requested only where supported.
        if (config->canSetParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true))
            config->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, true);
        MemBufFormatTarget target(kSerializerInitialCapacity);
        output->setByteStream(&target);
        output->setEncoding(kEncodingUtf8);
        if (!serializer->write(document_, output.get())) return false;
        // Copies the bytes out, since the buffer belongs to target and ends with this scope. The
        // length is in bytes of UTF-8, not characters.
        text.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
        return true;
    });
    if (!serialised) return false;
    // The frame stores the length as a signed 32-bit number; the same limit holds without a
    // header.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    if (withHeader) {
        std::size_t header = stream.WriteUInt32(kXmlFrameMagic);
        header += stream.WriteInt32(kXmlFrameVersion);
        header += stream.WriteInt32(static_cast<std::int32_t>(text.size()));
        // Three fields of 4 bytes; anything less means that the stream took only part of the
        // header.
        if (header != 12) return false;
    }
    return stream.Write(text.data(), text.size()) == text.size() && stream.IsGood();
}

bool XmlDocument::LoadFromFile(const FilePath& path) {
    Release();
    FileStream file;
    if (!file.Open(path, StorageMode::Read)) return false;
    IStorage* storage = file.GetStorage();
    // The size is the position at the end of the file, or -1 when it cannot be found, which
    // prevents the parse.
    const std::int64_t size = storage->Seek(0, SeekOrigin::End) >= 0 ? storage->Tell() : -1;
    storage->Seek(0, SeekOrigin::Begin);
    // An empty file gives size 0, which Parse treats as the framed form rather than as bare text.
    const bool parsed = size >= 0 && file.IsGood() && Parse(file, size);
    (void)file.Close();
    return parsed;
}

bool XmlDocument::SaveToFile(const FilePath& path) const {
    if (document_ == nullptr) return false;
    FileStream file;
    if (!file.Open(path, StorageMode::Write)) return false;
    if (!Write(file, false)) {
        file.GetFileStorage().Discard(); // the old file stays as it was
        return false;
    }
    // Closing can still fail, so its result decides whether the save succeeded.
    return file.Close();
}

bool XmlDocument::GetRootElement(XmlNode& out, int index) const {
    if (document_ == nullptr) return false;
    // A negative index finds the first element at the top level. Others count all top-level nodes:
    // with a comment before the root element, 0 is the comment and gives false, while 1 gives the
    // root. An index past the end yields null and so false as well.
    DOMNode* node = index < 0 ? ElementFrom(document_->getFirstChild())
                              : document_->getChildNodes()->item(static_cast<XMLSize_t>(index));
    if (!IsElement(node)) return false;
    out = XmlNode(node);
    return true;
}

// Nodes

bool XmlNode::HasName(std::string_view name) const {
    return node_ != nullptr && EqualsAscii(node_->getNodeName(), name);
}

std::u16string XmlNode::GetName() const {
    if (node_ == nullptr || node_->getNodeName() == nullptr) return {};
    return node_->getNodeName();
}

bool XmlNode::FirstChildElement() {
    DOMNode* child = node_ != nullptr ? ElementFrom(node_->getFirstChild()) : nullptr;
    // When there is no child element the node stays where it was; NextSiblingElement and Parent do
    // the same, so a loop can end on false and still use the node.
    if (child == nullptr) return false;
    node_ = child;
    return true;
}

bool XmlNode::NextSiblingElement() {
    DOMNode* sibling = node_ != nullptr ? ElementFrom(node_->getNextSibling()) : nullptr;
    if (sibling == nullptr) return false;
    node_ = sibling;
    return true;
}

bool XmlNode::Parent() {
    if (node_ == nullptr || node_->getParentNode() == nullptr) return false;
    // From the root element this leads to the document node, which is not an element: attribute
    // calls and AppendElement fail on it.
    node_ = node_->getParentNode();
    return true;
}

bool XmlNode::AppendElement(std::u16string_view name, const char16_t* text, XmlNode* out) {
    // Here out must be another object than this node, because it is overwritten before node_ is
    // read.
    if (out != nullptr) *out = XmlNode();
    if (node_ == nullptr || node_->getOwnerDocument() == nullptr) return false;
    DOMDocument* document = node_->getOwnerDocument();
    return Guarded([&] {
        DOMElement* element = document->createElement(std::u16string(name).c_str());
        // Null adds no text node at all, while an empty string adds an empty one.
        if (text != nullptr) element->appendChild(document->createTextNode(text));
        node_->appendChild(element);
        if (out != nullptr) *out = XmlNode(element);
        return true;
    });
}

bool XmlNode::AppendElementA(std::string_view name, const char16_t* text, XmlNode* out) {
    return AppendElement(Widen(name), text, out);
}

void XmlNode::RemoveChild(XmlNode& child) {
    if (node_ != nullptr && child.node_ != nullptr) {
        try {
            // removeChild only detaches the node; release then frees it with its subtree, so other
            // cursors into that part become invalid. If child is not directly below this node, the
            // library throws and the tree stays unchanged.
            node_->removeChild(child.node_)->release();
        } catch (const DOMException&) {
        }
    }
    // Cleared in each case, also when nothing was removed.
    child.node_ = nullptr;
}

bool XmlNode::SetAttribute(std::u16string_view name, std::u16string_view value) {
    if (!IsElement(node_)) return false;
    return Guarded([&] {
        // The views need not end in a null character, which the library expects, hence the copies.
        // An attribute of the same name gets the new value.
        static_cast<DOMElement*>(node_)->setAttribute(std::u16string(name).c_str(), std::u16string(value).c_str());
        return true;
    });
}

bool XmlNode::SetAttributeA(std::string_view name, std::u16string_view value) {
    return SetAttribute(Widen(name), value);
}

bool XmlNode::GetAttribute(std::u16string_view name, std::u16string& out) const {
    // On each path that returns false, out keeps its old content.
    if (!IsElement(node_)) return false;
    const DOMNamedNodeMap* attributes = node_->getAttributes();
    if (attributes == nullptr) return false;
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        const DOMNode* attribute = attributes->item(i);
        if (!Equals(attribute->getNodeName(), name)) continue;
        const XMLCh* value = attribute->getNodeValue();
        out = value != nullptr ? std::u16string(value) : std::u16string();
        return true;
    }
    return false;
}

bool XmlNode::GetAttributeA(std::string_view name, std::u16string& out) const {
    return GetAttribute(Widen(name), out);
}

// A missing attribute and an empty one look the same here; GetAttribute tells them apart.
std::u16string XmlNode::GetAttributeValue(std::u16string_view name) const {
    std::u16string value;
    (void)GetAttribute(name, value);
    return value;
}

bool XmlNode::FindTextValue(std::u16string& out) const {
    // False means a null node or one without children, and leaves out alone. A node with only
    // child elements gives true and an empty text.
    if (node_ == nullptr || node_->getFirstChild() == nullptr) return false;
    out.clear();
    // Walks backwards, so the last text node wins: for text "a", an element and text "b", the
    // result is "b", not "ab". CDATA sections have a type of their own and are passed over.
    for (DOMNode* child = node_->getLastChild(); child != nullptr; child = child->getPreviousSibling()) {
        if (child->getNodeType() == DOMNode::TEXT_NODE) {
            if (child->getNodeValue() != nullptr) out = child->getNodeValue();
            break;
        }
    }
    return true;
}

std::u16string XmlNode::GetText() const {
    std::u16string text;
    (void)FindTextValue(text);
    return text;
}

bool FindKeyedChild(const XmlNode& node, std::u16string_view name, XmlNode& out) {
    // The search moves a copy, so node keeps its place.
    XmlNode child = node;
    for (bool more = child.FirstChildElement(); more; more = child.NextSiblingElement()) {
        // Looks at direct children only and takes the first match; without one, out is unchanged.
        if (child.GetName() == name) {
            out = child;
            return true;
        }
    }
    return false;
}

} // namespace MV::GP
