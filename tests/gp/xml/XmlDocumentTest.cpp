/*
 * Runs XML documents through memory streams and files and checks what is written, what is read
 * back and what is refused. A document has two stored forms: the bare text, and a frame of magic,
 * version and text length, four bytes each, in front of that text. MakeSample, Framed and
 * ParseBytes form the round trip that most parsing tests build on, with ParseText as the short way
 * in for bare text. The library must be started before any document is used, which the fixture
 * does around each test.
 */
#include "gp/xml/XmlDocument.h"

#include "gp/files/FileStorage.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <random>
#include <unistd.h>
#include <vector>

using namespace MV::GP;

namespace {

using Bytes = std::vector<unsigned char>;

class XmlTest : public ::testing::Test {
protected:
    // Each successful start is paired with the exit in TearDown, so the library's user count
    // returns to where it was after each test.
    void SetUp() override { ASSERT_TRUE(InitXmlLibrary(kXmlLibraryVersion, kBuildSeries | kPlugInBuildNumber)); }
    void TearDown() override { ExitXmlLibrary(); }

    // R with the child A carrying B="1".
    static void MakeSample(XmlDocument& document) {
        // A failed ASSERT leaves only this helper and not the calling test, which goes on with
        // whatever the document then holds.
        ASSERT_TRUE(document.Create("R"));
        XmlNode root;
        ASSERT_TRUE(document.GetRootElement(root));
        XmlNode child;
        ASSERT_TRUE(root.AppendElementA("A", nullptr, &child));
        ASSERT_TRUE(child.SetAttributeA("B", u"1"));
    }

    static void ExpectSample(const XmlDocument& document) {
        XmlNode node;
        ASSERT_TRUE(document.GetRootElement(node));
        EXPECT_TRUE(node.HasName("R"));
        // The node is a cursor: a successful step moves it from R to A, so the name and attribute
        // read next are those of the child.
        ASSERT_TRUE(node.FirstChildElement());
        EXPECT_EQ(node.GetName(), u"A");
        EXPECT_EQ(node.GetAttributeValue(u"B"), u"1");
        EXPECT_FALSE(node.NextSiblingElement());
    }

    static Bytes Framed(ByteOrder order) {
        XmlDocument document;
        MakeSample(document);
        MemoryStream stream;
        EXPECT_TRUE(stream.GetMemoryStorage().OpenGrowable(StorageMode::ReadWrite, 256, 256));
        stream.SetByteOrder(order);
        EXPECT_TRUE(document.Write(stream, true));
        const unsigned char* data = stream.GetMemoryStorage().GetBuffer();
        // Tell gives the number of bytes written, which can be less than the buffer's size. The
        // bytes are copied out before the stream, and its buffer with it, goes away.
        return {data, data + stream.GetMemoryStorage().Tell()};
    }

    // A length of 0 means that the stream starts with a frame that carries its own length; any
    // other length means bare text of that many bytes.
    static bool ParseBytes(XmlDocument& document, const Bytes& bytes, std::int64_t length = 0,
                           ByteOrder order = ByteOrder::LittleEndian) {
        MemoryStream stream;
        stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
        stream.SetByteOrder(order);
        return document.Parse(stream, length);
    }

    static bool ParseText(XmlDocument& document, std::string_view text) {
        // Empty text has length 0 and is therefore read as a frame, which fails for want of a
        // header.
        return ParseBytes(document, Bytes(text.begin(), text.end()), static_cast<std::int64_t>(text.size()));
    }
};

// Puts the value together byte by byte, independent of the machine's own order: the bytes 01 00 00
// 00 give 1 when read as little-endian and 0x01000000 as big-endian.
std::uint32_t FieldAt(const Bytes& bytes, std::size_t offset, ByteOrder order) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = order == ByteOrder::LittleEndian ? 8 * i : 24 - 8 * i;
        value |= static_cast<std::uint32_t>(bytes[offset + static_cast<std::size_t>(i)]) << shift;
    }
    return value;
}

} // namespace

TEST_F(XmlTest, FrameHoldsMagicVersionAndLengthInEitherByteOrder) {
    for (ByteOrder order : {ByteOrder::LittleEndian, ByteOrder::BigEndian}) {
        const Bytes bytes = Framed(order);
        ASSERT_GT(bytes.size(), 12u);
        EXPECT_EQ(FieldAt(bytes, 0, order), 0x584D4C20u);
        EXPECT_EQ(FieldAt(bytes, 4, order), 1u);
        // The length field counts the text alone, so the 12 bytes of the header are taken off.
        EXPECT_EQ(FieldAt(bytes, 8, order), bytes.size() - 12);
        // The magic reads "XML " when written big-endian.
        if (order == ByteOrder::BigEndian) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "XML ");
        }
        const std::string text(bytes.begin() + 12, bytes.end());
        EXPECT_NE(text.find("<A B=\"1\"/>"), std::string::npos) << text;

        XmlDocument back;
        ASSERT_TRUE(ParseBytes(back, bytes, 0, order));
        ExpectSample(back);
        // The bare text parses with its length given.
        XmlDocument bare;
        ASSERT_TRUE(ParseText(bare, text));
        ExpectSample(bare);
    }
}

TEST_F(XmlTest, BadFramesAndBrokenTextAreRefused) {
    const Bytes good = Framed(ByteOrder::LittleEndian);
    // Returns a copy of the good frame with one four-byte field replaced, written low byte first
    // to match the order the frame was made in.
    auto withField = [&](std::size_t offset, std::uint32_t value) {
        Bytes bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value >> (8 * i));
        return bytes;
    };
    XmlDocument document;
    // Each variant breaks one field: another version, another magic, then a length far beyond the
    // data, one that would be -16 as a signed number, and one of zero.
    for (const Bytes& bytes : {withField(4, 2), withField(0, 0xA7526362), withField(8, 0x7FFFFFFF),
                               withField(8, 0xFFFFFFF0), withField(8, 0)}) {
        // Filled again each time, so that IsEmpty proves a refused parse also drops what the
        // document held before.
        MakeSample(document);
        EXPECT_FALSE(ParseBytes(document, bytes));
        EXPECT_TRUE(document.IsEmpty());
    }
    // Cut anywhere, the frame is refused: the length promises bytes that are not there, or the text is unfinished.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(ParseBytes(document, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size))))
            << size;
    // Damaged anywhere, it is either well-formed still or refused; never a crash.
    std::mt19937 random(11);
    // The fixed seed gives the same 300 variants on each run. The new byte may equal the old one
    // or fall inside a value, so an accepted parse is no failure, but it must then have a root.
    for (int round = 0; round < 300; ++round) {
        Bytes bytes = good;
        bytes[random() % bytes.size()] = static_cast<unsigned char>(random());
        if (ParseBytes(document, bytes)) {
            XmlNode root;
            EXPECT_TRUE(document.GetRootElement(root));
        }
    }
    // In turn: no markup, an element left open, an attribute given twice, two roots, and nothing
    // at all.
    for (std::string_view text : {"not xml at all", "<R><A></R>", "<R a='1' a='2'/>", "<R/><S/>", ""}) {
        EXPECT_FALSE(ParseText(document, text)) << text;
        XmlNode root;
        EXPECT_FALSE(document.GetRootElement(root));
    }
}

TEST_F(XmlTest, NoExternalEntityOrDtdIsLoadedAndExpansionIsBounded) {
    char folder[] = "/tmp/gp-xml-XXXXXX";
    // mkdtemp writes the unique name over the X characters, so the path must be a writable array
    // and not a literal.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string secret = std::string(folder) + "/secret.txt";
    std::ofstream(secret) << "SECRET";
    const std::string dtd = std::string(folder) + "/r.dtd";
    std::ofstream(dtd) << "<!ENTITY e \"FROMDTD\">";

    XmlDocument document;
    const std::string external = "<!DOCTYPE R [<!ENTITY e SYSTEM \"file://" + secret + "\">]><R>&e;</R>";
    EXPECT_FALSE(ParseText(document, external)); // the entity cannot be resolved, so the text is refused

    // An external DTD is not read: the entity it would define stays unknown and expands to nothing.
    const std::string withDtd = "<!DOCTYPE R SYSTEM \"file://" + dtd + "\"><R>&e;</R>";
    ASSERT_TRUE(ParseText(document, withDtd));
    XmlNode root;
    ASSERT_TRUE(document.GetRootElement(root));
    // The text is searched for the replacement the DTD file defines; finding it would prove that
    // the file had been opened.
    EXPECT_EQ(root.GetText().find(u"FROMDTD"), std::u16string::npos);
    // Without entity references, a document naming an unreachable DTD parses.
    EXPECT_TRUE(ParseText(document, "<!DOCTYPE R SYSTEM \"file:///nonexistent/r.dtd\"><R/>"));

    // Each entity names the one before ten times: 10^11 characters when expanded.
    std::string laughs = "<!DOCTYPE R [<!ENTITY a0 \"lol\">";
    // Every level multiplies the size by ten: a0 has 3 characters, a1 30 and a2 300, while the
    // document itself grows by only one short declaration.
    for (int i = 1; i < 12; ++i) {
        const std::string previous = "&a" + std::to_string(i - 1) + ";";
        laughs.append("<!ENTITY a").append(std::to_string(i)).append(" \"");
        for (int k = 0; k < 10; ++k)
            laughs.append(previous);
        laughs.append("\">");
    }
    laughs += "]><R>&a11;</R>";
    EXPECT_FALSE(ParseText(document, laughs));
    std::filesystem::remove_all(folder);
}

// Nesting is counted before any tree is built, so that a small document of deep elements cannot exhaust a host
// thread's stack (parsed here on one of 512 KiB) or its time; markup that looks like an element inside comments,
// CDATA, declarations and quoted values counts for nothing.
TEST_F(XmlTest, DeepNestingIsRefusedBeforeAnyTreeIsBuilt) {
    // The quoted '>' and "/>" are there to mislead a scan that ignores quotes: it would end the
    // tag early or take the element for an empty one. Real nesting grows by one for each
    // repetition.
    auto nested = [](int depth, std::string_view inner = "") {
        std::string text;
        for (int n = 0; n < depth; ++n)
            text += "<a v='>' w=\"/>\">";
        text += inner;
        for (int n = 0; n < depth; ++n)
            text += "</a>";
        return text;
    };
    struct Case {
        std::string text;
        bool accepted;
    };
    // Only b and c are real elements here, and both close themselves, so together they add a
    // single level. Inside kMaxXmlDepth - 1 elements they reach the limit exactly and must be
    // accepted.
    const std::string decoys = "<!-- <a><a><a> --><![CDATA[<a><a>]]><?pi <a><a>?><b/><c x='a>b/>'/>";
    // The cases sit on both sides of the limit, with one far past it: each level takes 20 bytes,
    // so 100000 of them make a text of about 2 MB.
    const Case cases[] = {
        {nested(kMaxXmlDepth), true},
        {nested(kMaxXmlDepth - 1, decoys), true},
        {"<!DOCTYPE a [<!ENTITY e '<a><a>'>]>" + nested(kMaxXmlDepth), true},
        {nested(kMaxXmlDepth + 1), false},
        {nested(100000), false},
    };
    for (const Case& c : cases) {
        struct Job {
            const std::string* text;
            // Starts as the opposite of the expected answer, so a thread that never stored its
            // result fails the check.
            bool parsed;
        } job{&c.text, !c.accepted};
        // A thread of 512 KiB, as some hosts give their workers.
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 512 * 1024);
        pthread_t thread;
        ASSERT_EQ(pthread_create(
                      &thread, &attributes,
                      [](void* p) -> void* {
                          // The lambda captures nothing, as a plain function pointer is needed, so
                          // the job comes in through the void pointer. It lives on the test's
                          // stack and stays valid because the thread is joined before the loop
                          // body ends.
                          auto& j = *static_cast<Job*>(p);
                          XmlDocument document;
                          j.parsed = ParseText(document, *j.text);
                          return nullptr;
                      },
                      &job),
                  0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attributes);
        EXPECT_EQ(job.parsed, c.accepted) << c.text.size() << " bytes";
    }
}

TEST_F(XmlTest, FailedWritesAreReported) {
    XmlDocument document;
    MakeSample(document);
    // Four bytes hold the magic and no more, so the header fails; twenty hold the whole header and
    // eight bytes of text, so the failure comes while the text is written.
    for (std::size_t room : {std::size_t{4}, std::size_t{20}}) {
        std::vector<unsigned char> buffer(room);
        MemoryStream small;
        small.GetMemoryStorage().OpenExternal(StorageMode::ReadWrite, buffer.data(), buffer.size());
        EXPECT_FALSE(document.Write(small, true)) << room;
    }
    MemoryStream closed;
    EXPECT_FALSE(document.Write(closed, false));
    XmlDocument empty;
    MemoryStream stream;
    // This stream could take the data, so the refusal that follows is due to the document having
    // no content.
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(StorageMode::ReadWrite, 64, 64));
    EXPECT_FALSE(empty.Write(stream, true));
}

TEST_F(XmlTest, FilesHoldTheBareText) {
    // The standard types must be set up before one is looked up for the path below; ExitFileTypes
    // undoes this at the end.
    ASSERT_TRUE(InitStandardFileTypes());
    char folder[] = "/tmp/gp-xml-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    FilePath path(Utf8ToWString(std::string(folder) + "/doc.xml"));
    path.SetFileType(GetStandardFileType(StandardFileType::AllFiles));

    XmlDocument document;
    MakeSample(document);
    ASSERT_TRUE(document.SaveToFile(path));
    std::ifstream in(WStringToUtf8(path.GetFullPath()));
    // Stream buffer iterators take every character, white space included, where formatted reading
    // would skip it.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text.starts_with("<?xml")) << text;
    XmlDocument back;
    ASSERT_TRUE(back.LoadFromFile(path));
    ExpectSample(back);

    // An empty file is taken as a frame and has none.
    std::ofstream(WStringToUtf8(path.GetFullPath()), std::ios::trunc).close();
    EXPECT_FALSE(back.LoadFromFile(path));
    EXPECT_FALSE(back.LoadFromFile(FilePath(Utf8ToWString(std::string(folder) + "/missing.xml"))));
    std::filesystem::remove_all(folder);
    ExitFileTypes();
}

TEST_F(XmlTest, NodeCursorTextsAndAttributes) {
    XmlDocument document;
    ASSERT_TRUE(ParseText(document, "<R x='1' xy='2'><A>t1<B/>t2</A><C/>text<D><E/></D></R>"));
    XmlNode root;
    ASSERT_TRUE(document.GetRootElement(root));
    // The preset value shows that a failed lookup leaves the output string as it was.
    std::u16string value = u"kept";
    EXPECT_FALSE(root.GetAttributeA("X", value)); // names are exact
    EXPECT_EQ(value, u"kept");
    EXPECT_TRUE(root.GetAttributeA("xy", value));
    EXPECT_EQ(value, u"2");

    // Stepping moves the node itself, so the walk is done on copies and root keeps pointing at R
    // for the later checks.
    XmlNode a = root;
    ASSERT_TRUE(a.FirstChildElement());
    std::u16string text;
    EXPECT_TRUE(a.FindTextValue(text));
    EXPECT_EQ(text, u"t2"); // the last text child

    XmlNode c = a;
    ASSERT_TRUE(c.NextSiblingElement());
    EXPECT_TRUE(c.HasName("C"));
    EXPECT_FALSE(c.FindTextValue(text)); // no children at all
    XmlNode d = c;
    ASSERT_TRUE(d.NextSiblingElement()); // the text between is passed over
    EXPECT_TRUE(d.HasName("D"));
    // Starts non-empty to show that the call sets it: D has a child but no text, which counts as
    // success with an empty string, whereas C without children is a failure.
    std::u16string none(u"x");
    EXPECT_TRUE(d.FindTextValue(none)); // element children only
    EXPECT_EQ(none, u"");

    XmlNode keyed;
    ASSERT_TRUE(FindKeyedChild(root, u"D", keyed));
    EXPECT_TRUE(keyed.HasName("D"));
    EXPECT_FALSE(FindKeyedChild(root, u"d", keyed)); // exact names
    EXPECT_FALSE(FindKeyedChild(root, u"E", keyed)); // direct children only

    // The children of R are A, C, the text and D, so index 2 is the text node. It can carry no
    // attributes, and both calls must report that.
    XmlNode textNode(root.GetDomNode()->getChildNodes()->item(2));
    EXPECT_FALSE(textNode.GetAttribute(u"x", value));
    EXPECT_FALSE(textNode.SetAttribute(u"x", u"1"));

    // From here on d stands for R, not for D.
    EXPECT_TRUE(d.Parent());
    EXPECT_TRUE(d.HasName("R"));
    XmlNode bad;
    // Spaces are not allowed in an element name, so nothing is appended and the output node stays
    // null.
    EXPECT_FALSE(root.AppendElement(u"not a name", nullptr, &bad));
    EXPECT_TRUE(bad.IsNull());
    // The attribute exists already with the value 1, so setting it replaces the value.
    EXPECT_TRUE(root.SetAttribute(u"x", u"3"));
    EXPECT_EQ(root.GetAttributeValue(u"x"), u"3");

    // Removal also resets the node passed in, so it no longer refers to the removed element. A's
    // next sibling element is then D.
    root.RemoveChild(c);
    EXPECT_TRUE(c.IsNull());
    XmlNode first = root;
    ASSERT_TRUE(first.FirstChildElement());
    ASSERT_TRUE(first.NextSiblingElement());
    EXPECT_TRUE(first.HasName("D"));
    XmlNode null;
    EXPECT_FALSE(null.NextSiblingElement());
    EXPECT_FALSE(null.Parent());
}

// Uses no fixture, because it counts the library's starts and exits itself.
TEST(XmlLibrary, StartsAndEndsRepeatedly) {
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(InitXmlLibrary(kXmlLibraryVersion, kBuildSeries | kPlugInBuildNumber));
        // Two starts need two exits; the first exit only lowers the count, so the library stays up
        // for the document below.
        ASSERT_TRUE(InitXmlLibrary(kXmlLibraryVersion, kBuildSeries | kPlugInBuildNumber));
        ExitXmlLibrary();
        XmlDocument document; // still usable while one user remains
        EXPECT_TRUE(document.Create("R"));
        // Released by hand, because the document's destructor runs only at the end of the block,
        // after the last exit has shut the library down.
        document.Release();
        ExitXmlLibrary();
    }
    ExitXmlLibrary(); // one exit too many does nothing
    EXPECT_EQ(VerifyXmlLibraryVersion(kXmlLibraryVersion, 0x70001), 1u);
    // The call ends the process, so EXPECT_EXIT runs it in a child process and matches the text
    // against what that child wrote to standard error.
    EXPECT_EXIT(VerifyXmlLibraryVersion(0x2010000, 0x70001), testing::ExitedWithCode(1), "interface version");
    EXPECT_EXIT(VerifyXmlLibraryVersion(kXmlLibraryVersion, 0x80001), testing::ExitedWithCode(1), "series");
}
