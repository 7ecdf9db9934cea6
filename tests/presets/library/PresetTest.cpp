/*
 * Builds binary preset data in memory and checks that Preset and RackIndex parse it, write it
 * back, copy it and refuse damaged counts. Bytes runs a writer over a growable stream, RackFixture
 * supplies the nested blocks of a state, Content and Payload wrap them in two different outer
 * layouts, and Reader opens the result for reading. Indexes hold markers, each a stream pointer
 * with a position, into a stream the preset owns. The tests therefore compare the pointer and also
 * follow the marker with ItemAt to see that it lands on the right block.
 */
#include "presets/library/Preset.h"
#include "gp/storage/ChunkBlock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <set>
#include <string>

using namespace MV;
using MV::PM::MGR::Preset;
using MV::PM::MGR::RackIndex;

namespace {

using Writer = std::function<void(GP::Stream&)>;

// The bytes a writer puts into a fresh memory stream of the given order.
std::string Bytes(const Writer& write, GP::ByteOrder order = GP::ByteOrder::LittleEndian) {
    GP::MemoryStream stream;
    // The order must be set before the writer runs, since it governs how the integers are laid
    // out.
    stream.SetByteOrder(order);
    EXPECT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    write(stream);
    // The current position serves as the length, so a writer has to finish at the end of its data.
    const auto length = static_cast<std::size_t>(stream.GetMemoryStorage().Tell());
    // Copied into a string because the stream and its buffer end with this function.
    return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()), length);
}

// OpenReadOnly is handed a pointer and a size, not the string itself, so keep the bytes in a named
// variable that outlives the Reader, as the tests here do.
struct Reader {
    explicit Reader(const std::string& bytes, GP::ByteOrder order = GP::ByteOrder::LittleEndian) {
        storage.OpenReadOnly(bytes.data(), bytes.size());
        stream.SetByteOrder(order);
    }
    // Must stay declared before the stream: members are built in declaration order, and the stream
    // is given this address.
    GP::MemoryStorage storage;
    GP::Stream stream{&storage};
};

// Writes one versioned block, with the callback running between opening and Close. Calling Block
// again on the same stream inside the callback nests a block; without a callback the block stays
// empty.
void Block(GP::Stream& s, std::int32_t version, const std::function<void(GP::ChunkBlockWrite&)>& items = {}) {
    GP::ChunkBlockWrite block(s, version);
    if (items) items(block);
    block.Close();
}

// A rack block of the given version with a fixed-components block, the user components by type id (each with a
// data block holding its id again) and trailing blocks; then the controller version and block.
struct RackFixture {
    std::int32_t version = 6;
    std::vector<std::int32_t> components{11, 22};
    // False leaves the count out altogether, which RackIndex reports as -1.
    bool writeCount = true;
    int trailing = 1;
    std::int32_t claimedCount = -1; // the count written when it is not the true one

    void Write(GP::Stream& s) const {
        Block(s, version, [&](GP::ChunkBlockWrite& rack) {
            // The header grows with the version: version 2 has neither app type nor name, version
            // 4 has the name alone, and versions 5 and 6 have both. The name is written as bytes
            // up to version 5 and as wide text from 6; the bytes c3 a9 are UTF-8 for the same
            // accented letter, so both forms must read back equal.
            if (version >= 5) rack.WriteInt32(4);
            if (version > 5)
                rack.WriteWideString(u"Rack \u00e9");
            else if (version >= 3)
                rack.WriteString("Rack \xc3\xa9");
            Block(s, 1);
            if (writeCount)
                rack.WriteInt32(claimedCount >= 0 ? claimedCount : static_cast<std::int32_t>(components.size()));
            for (std::int32_t id : components)
                Block(s, 1, [&](GP::ChunkBlockWrite& c) {
                    // The inner block holds ten times the id, so 22 gives 220. Reading 220 through
                    // a marker proves it points at the data block and not at the component block
                    // around it, whose first item is 22.
                    c.WriteInt32(id);
                    Block(s, 1, [&](GP::ChunkBlockWrite& data) { data.WriteInt32(id * 10); });
                });
            for (int i = 0; i < trailing; ++i)
                Block(s, 1);
        });
        // The controller part follows the rack block on the stream, after that block has been
        // closed.
        s.WriteInt32(7);
        Block(s, 1, [](GP::ChunkBlockWrite& c) { c.WriteInt32(99); });
    }
    std::string Bytes() const {
        // The leading colons are needed because this member hides the free function of the same
        // name.
        return ::Bytes([&](GP::Stream& s) { Write(s); });
    }
};

// Reads the Int32 item inside the block at a marker of the preset's own stream.
std::int32_t ItemAt(const PM::MGR::BlockMarker& marker) {
    // Following a marker moves the position of the preset's own stream, even though the marker is
    // const.
    auto& stream = const_cast<GP::Stream&>(*marker.stream);
    (void)stream.GetStorage()->Seek(marker.position, GP::SeekOrigin::Begin);
    // The block reader is built at the marker's position, so the marker has to point at the start
    // of a block and not at its first item.
    GP::ChunkBlockRead block(stream);
    std::int32_t value = 0;
    EXPECT_TRUE(block.ReadInt32(value));
    return value;
}

// A content stream of the given version in the old layouts: UTF-8 texts up to version 2.
std::string Content(std::int32_t version, const std::u16string& instrument, const std::string& state,
                    std::int32_t propertyCount = 2) {
    return Bytes([&](GP::Stream& s) {
        auto text = [&](const std::u16string& t) {
            if (version > 2)
                s.WriteWString(t);
            else
                s.WriteUtf8String(t);
        };
        s.WriteInt32(version);
        // Version 1 has no app type, and the reader is expected to report 0 for it.
        if (version >= 2) s.WriteInt32(42);
        text(u"Crunch \u00fc");
        s.WriteInt32(1);
        s.WriteString(state);
        text(u"Rock");
        text(u"Clean");
        text(instrument);
        text(u"Mara");
        text(u"a comment");
        s.WriteUInt8(3);
        s.WriteInt32(1700000000);
        // Two properties follow whatever count is given here, so any other value makes the count
        // disagree with the data.
        s.WriteInt32(propertyCount);
        // Both properties use key 5. The reader must end up with one entry holding the later text.
        s.WriteInt32(5);
        text(u"first");
        s.WriteInt32(5);
        text(u"later");
    });
}

TEST(Preset, ReadsEveryContentVersionAndRenamesOldInstrumentsExactly) {
    const std::string state = RackFixture{}.Bytes();
    struct Case {
        std::int32_t version;
        std::u16string instrument;
        std::int32_t appType;
        std::u16string stored;
    };
    // Renaming needs an exact match: the last case differs from the first by its small g and must
    // come through unchanged. The cases also cover both text encodings, with the switch between
    // versions 2 and 3.
    const Case cases[] = {
        {1, u"Guitar, electric", 0, u"E-Guitar"},
        {2, u"Bass, acoustic", 42, u"Bass, Acoustic"},
        {3, u"Guitar, electric, humbucker", 42, u"E-Guitar, Humb."},
        {3, u"guitar, electric", 42, u"guitar, electric"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string bytes = Content(c.version, c.instrument, state);
        Reader in(bytes);
        Preset preset;
        ASSERT_TRUE(preset.ReadContent(in.stream));
        // A new preset starts out modified, so this shows that a successful read clears the flag.
        EXPECT_FALSE(preset.IsModified());
        EXPECT_EQ(preset.GetContentVersion(), c.version);
        EXPECT_EQ(preset.GetAppType(), c.appType);
        EXPECT_EQ(preset.GetName(), u"Crunch \u00fc");
        EXPECT_EQ(preset.GetAttribute(0), u"Rock");
        EXPECT_EQ(preset.GetAttribute(Preset::kInstrumentAttribute), c.stored);
        EXPECT_EQ(preset.GetAttribute(Preset::kAuthorAttribute), u"Mara");
        EXPECT_EQ(preset.GetComment(), u"a comment");
        EXPECT_EQ(preset.GetRating(), 3);
        EXPECT_EQ(preset.GetCreationTime(), 1700000000);
        ASSERT_EQ(preset.GetProperties().size(), 1u);
        EXPECT_EQ(preset.GetProperties().at(5), u"later");
        EXPECT_EQ(preset.GetStateChunk().GetSize(), static_cast<std::int32_t>(state.size()));
        EXPECT_TRUE(preset.GetStateChunk().rackIndex.loaded);
        // The reader must stop exactly at the end of the content, with nothing left over and
        // nothing read past it.
        EXPECT_EQ(in.stream.GetStorage()->Tell(), static_cast<std::int64_t>(bytes.size()));
    }
}

TEST(Preset, WritesContentThatReadsBackWithItsIndexOverItsOwnBytes) {
    Preset preset;
    preset.SetName(u"Lead");
    // Each attribute gets its own letter, so a shifted index would show up: attribute 3 must read
    // back as D.
    for (int i = 0; i < Preset::kAttributeCount; ++i)
        preset.SetAttribute(i, std::u16string(1, static_cast<char16_t>(u'A' + i)));
    preset.SetComment(u"warm");
    preset.SetRating(5);
    // Negative keys are legal and must survive the trip too.
    preset.SetProperty(-1, u"minus");
    preset.SetProperty(9, u"nine");
    preset.SetState(RackFixture{}.Bytes());
    const std::string bytes = Bytes([&](GP::Stream& s) { EXPECT_TRUE(preset.WriteContent(s)); });

    Reader in(bytes);
    Preset back;
    ASSERT_TRUE(back.ReadContent(in.stream));
    EXPECT_EQ(back.GetContentVersion(), Preset::kContentVersion);
    EXPECT_EQ(back.GetAppType(), Preset::kAppType);
    EXPECT_EQ(back.GetName(), u"Lead");
    EXPECT_EQ(back.GetAttribute(3), u"D");
    EXPECT_EQ(back.GetComment(), u"warm");
    EXPECT_EQ(back.GetRating(), 5);
    // Compared with the source preset because the time is stamped at construction and not set by
    // this test.
    EXPECT_EQ(back.GetCreationTime(), preset.GetCreationTime());
    EXPECT_EQ(back.GetProperties(), preset.GetProperties());
    EXPECT_EQ(back.GetStateChunk().GetBytes(), preset.GetStateChunk().GetBytes());
    const RackIndex& rack = back.GetStateChunk().rackIndex;
    ASSERT_EQ(rack.components.size(), 2u);
    EXPECT_EQ(rack.components[1].typeId, 22);
    // The marker must refer to the stream of the preset that was read into, not to the input
    // stream, which belongs to the Reader.
    EXPECT_EQ(rack.components[1].data.stream, &back.GetStateChunk().GetStream());
    EXPECT_EQ(ItemAt(rack.components[1].data), 220);
    EXPECT_EQ(back.GetStateChunk().controllerIndex.version, 7);
    EXPECT_EQ(ItemAt(back.GetStateChunk().controllerIndex.block), 99);
}

TEST(Preset, RackIndexFollowsTheBlockVersion) {
    struct Case {
        RackFixture rack;
        std::int32_t appType;
        std::u16string name;
        std::int32_t count;
    };
    // The version 2 rack carries no app type or name, so those read as 0 and empty. Version 4 adds
    // the name, and its written count of 0 stays 0. The version 6 rack ends before any count,
    // which must give -1, distinct from a count of 0.
    const Case cases[] = {
        {{2, {5}, true, 0}, 0, u"", 1},
        {{4, {}, true, 2}, 0, u"Rack \u00e9", 0},
        {{6, {}, false, 0}, 4, u"Rack \u00e9", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rack.version);
        const std::string bytes = c.rack.Bytes();
        Reader in(bytes);
        RackIndex index;
        ASSERT_TRUE(index.Read(in.stream));
        EXPECT_EQ(index.blockVersion, c.rack.version);
        EXPECT_EQ(index.appType, c.appType);
        EXPECT_EQ(index.rackName, c.name);
        EXPECT_EQ(index.componentCount, c.count);
        EXPECT_EQ(index.components.size(), c.rack.components.size());
        EXPECT_EQ(index.trailingBlocks.size(), static_cast<std::size_t>(c.rack.trailing));
        EXPECT_FALSE(index.fixedComponents.IsEmpty());
    }
}

// Counts and sizes from a damaged file are bounded by the bytes there: the read fails, it neither allocates for
// the claimed size nor loops.
TEST(Preset, DamagedCountsAndSizesAreRefused) {
    const std::string state = RackFixture{}.Bytes();
    std::string hugeState = Content(3, u"x", state);
    // The offset is 32: version 4, app type 4, name length 4, eight two-byte characters 16, and
    // one more integer 4. In little-endian order the new bytes read as 0x7fffffff. Changing the
    // name or the fields before the state in Content moves this offset.
    hugeState.replace(4 + 4 + 4 + 2 * 8 + 4, 4, std::string("\xff\xff\xff\x7f", 4)); // the chunk's byte count
    std::string negativeName = Content(3, u"x", state);
    // Offset 8 skips the version and the app type and reaches the name's length, which becomes -1.
    negativeName.replace(8, 4, std::string("\xff\xff\xff\xff", 4));
    // Two properties are there, so the read has to fail on running out of data, long before the
    // claimed count is reached.
    const std::string hugeProperties = Content(3, u"x", state, 0x7fffffff);
    const std::string negativeProperties = Content(3, u"x", state, -1);
    // The state's bytes begin at 36, after its count at 32, so a cut at 60 leaves 24 of them and
    // ends inside the state.
    const std::string cut = Content(3, u"x", state).substr(0, 60);
    for (const std::string* bytes : std::initializer_list<const std::string*>{
             &hugeState, &negativeName, &hugeProperties, &negativeProperties, &cut}) {
        Reader in(*bytes);
        Preset preset;
        EXPECT_FALSE(preset.ReadContent(in.stream));
        // The flag is already set at construction; a failed read must not clear it as a successful
        // one does.
        EXPECT_TRUE(preset.IsModified());
    }

    // A component count far above the blocks there, and a trailing block that claims more than the rack holds.
    RackFixture many;
    // The rack really holds two components and one trailing block.
    many.claimedCount = 0x0fffffff;
    const std::string rack = many.Bytes();
    Reader in(rack);
    RackIndex index;
    EXPECT_FALSE(index.Read(in.stream));
    EXPECT_FALSE(index.loaded);
    // The block after the two components is empty and has no id to read, so it must not be
    // recorded as a third.
    EXPECT_LE(index.components.size(), 2u);
}

TEST(Preset, CopiesReadTheirOwnBytes) {
    Preset copy;
    Preset properties;
    // This target gets a state of its own, with the single component 3, to show later that copying
    // properties leaves the state alone.
    properties.SetState(RackFixture{6, {3}, true, 0}.Bytes());
    // Cleared so that the later check proves CopyPropertiesTo sets the flag; a new preset would
    // have it set anyway.
    properties.SetModified(false);
    {
        // The source lives in an inner scope and is destroyed before the checks, so a copied
        // marker that still pointed into its stream would dangle.
        Preset source;
        source.SetName(u"Source");
        source.SetAttribute(3, u"Ann");
        source.SetRating(4);
        source.SetProperty(1, u"p");
        source.SetState(RackFixture{}.Bytes());
        source.CopyTo(copy);
        source.CopyPropertiesTo(properties);
    }
    EXPECT_EQ(copy.GetName(), u"Source");
    EXPECT_EQ(copy.GetProperties().at(1), u"p");
    const RackIndex& rack = copy.GetStateChunk().rackIndex;
    ASSERT_EQ(rack.components.size(), 2u);
    EXPECT_EQ(rack.components[0].data.stream, &copy.GetStateChunk().GetStream());
    EXPECT_EQ(ItemAt(rack.components[0].data), 110);

    EXPECT_TRUE(properties.IsModified());
    EXPECT_EQ(properties.GetName(), u"Source");
    EXPECT_EQ(properties.GetAttribute(3), u"Ann");
    EXPECT_EQ(properties.GetRating(), 4);
    // CopyPropertiesTo carries the name, attributes and rating, but not the keyed property map,
    // although the source has an entry in it. CopyTo does carry the map.
    EXPECT_TRUE(properties.GetProperties().empty());
    ASSERT_EQ(properties.GetStateChunk().rackIndex.components.size(), 1u);
    EXPECT_EQ(properties.GetStateChunk().rackIndex.components[0].typeId, 3);
}

TEST(Preset, NewPresetIsModifiedUnratedAndStampedNow) {
    // Clock readings on both sides of the construction bound the stamp without needing an exact
    // time.
    const auto before = std::time(nullptr);
    Preset preset;
    const auto after = std::time(nullptr);
    EXPECT_TRUE(preset.IsModified());
    EXPECT_EQ(preset.GetRating(), 0);
    // Both -1 values mean that nothing has been read or set yet, which keeps an absent state apart
    // from one of zero bytes.
    EXPECT_EQ(preset.GetContentVersion(), -1);
    EXPECT_EQ(preset.GetStateChunk().GetSize(), -1);
    EXPECT_GE(preset.GetCreationTime(), before);
    EXPECT_LE(preset.GetCreationTime(), after);
    EXPECT_EQ(preset.GetInstrumentRenames().size(), 6u);
}

// A sound file's preset payload: the order marker or the first value's size, the indexes, then the three records.
std::string Payload(GP::ByteOrder order, bool marker, std::int32_t sectionsVersion, bool flagsEmpty) {
    return Bytes(
        [&](GP::Stream& s) {
            // Without the marker the payload opens straight with the rack block. The big-endian
            // case takes this path, so the reader has to work out the order from the data.
            if (marker) {
                s.Write(PM::MGR::kPayloadOrderMarker, 8);
                s.WriteInt32(1);
            }
            // This first rack, with two components, is the one expected in the preset's state
            // index. The second one below is empty, so mixing them up would show in the component
            // count.
            RackFixture{}.Write(s);
            s.WriteInt32(3); // settings version 3
            s.WriteInt32(1);
            s.WriteInt32(2);
            s.WriteInt32(3);
            RackFixture{5, {}, true, 0}.Write(s);
            Block(s, 2, [&](GP::ChunkBlockWrite& outer) {
                // A zero byte ends the record here. The reader should still call it loaded, with
                // the switches off and valueC at -1.
                outer.WriteUInt8(flagsEmpty ? 0 : 1);
                if (flagsEmpty) return;
                Block(s, 1, [](GP::ChunkBlockWrite& inner) {
                    // The switches alternate starting with true, so switch 0 is on whenever the
                    // record is filled.
                    for (int i = 0; i < 6; ++i)
                        inner.WriteBool(i % 2 == 0);
                    inner.WriteInt32(8);
                    inner.WriteInt32(9);
                    inner.WriteInt32(10);
                    inner.WriteBool(true);
                });
            });
            s.WriteInt32(sectionsVersion);
            // Eleven blocks are written whatever the version says; how many get recorded is up to
            // the reader.
            for (int i = 0; i < 11; ++i)
                Block(s, 1);
            s.WriteInt32(0);
        },
        order);
}

TEST(Preset, ReadsSoundFilePayloadsInEitherByteOrder) {
    struct Case {
        GP::ByteOrder order;
        bool marker;
        std::int32_t sections;
        bool flagsEmpty;
        std::size_t distinctSections; // 0: none recorded
    };
    // At version 8 each of the eleven blocks gets a marker of its own. At version 3 seven markers
    // are set but share one position. At version 9 nothing is recorded, yet the sections still
    // count as loaded.
    const Case cases[] = {
        {GP::ByteOrder::LittleEndian, true, 8, false, 11},
        {GP::ByteOrder::BigEndian, false, 3, false, 1},
        {GP::ByteOrder::LittleEndian, true, 9, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sections);
        const std::string bytes = Payload(c.order, c.marker, c.sections, c.flagsEmpty);
        Reader in(bytes);
        Preset preset;
        ASSERT_TRUE(preset.LoadPayload(in.stream, static_cast<std::int64_t>(bytes.size())));
        ASSERT_TRUE(preset.HasPayload());
        EXPECT_EQ(preset.GetPayloadStream()->GetByteOrder(), c.order);
        const RackIndex& rack = preset.GetStateChunk().rackIndex;
        ASSERT_EQ(rack.components.size(), 2u);
        // After LoadPayload the rack markers refer to the payload stream, whereas after
        // ReadContent or SetState they refer to the state chunk's stream.
        EXPECT_EQ(rack.components[0].data.stream, preset.GetPayloadStream());
        EXPECT_EQ(ItemAt(rack.components[0].data), 110);
        EXPECT_EQ(preset.GetPayloadSettings().valueC, 3);
        const auto& flags = preset.GetPayloadFlags();
        EXPECT_TRUE(flags.loaded);
        EXPECT_EQ(flags.switches[0], !c.flagsEmpty);
        EXPECT_EQ(flags.valueC, c.flagsEmpty ? -1 : 10);
        const auto& sections = preset.GetPayloadSections();
        EXPECT_TRUE(sections.loaded);
        // A set drops repeated positions, so its size can differ from the number of markers:
        // version 3 gives 1 against 7.
        std::set<std::int32_t> positions;
        std::size_t recorded = 0;
        for (const auto& m : sections.sections)
            if (!m.IsEmpty()) {
                ++recorded;
                positions.insert(m.position);
            }
        EXPECT_EQ(positions.size(), c.distinctSections);
        EXPECT_EQ(recorded, c.sections == 3 ? 7u : c.distinctSections);

        Reader again(bytes);
        // A preset that already holds a payload refuses a second one and keeps the first, even
        // though the bytes are valid.
        EXPECT_FALSE(preset.LoadPayload(again.stream, static_cast<std::int64_t>(bytes.size())));
        EXPECT_EQ(preset.GetPayloadStream()->GetByteOrder(), c.order);

        Preset copy;
        preset.CopyTo(copy);
        // The copy has to own a payload stream and have its markers moved over to it.
        EXPECT_EQ(copy.GetStateChunk().rackIndex.components[0].data.stream, copy.GetPayloadStream());
    }

    // A length beyond the bytes there loads nothing.
    const std::string bytes = Payload(GP::ByteOrder::LittleEndian, true, 8, false);
    Reader in(bytes);
    Preset preset;
    // The claimed length is 2 to the power 40 bytes, far more than the buffer holds; it must be
    // refused before a payload is set up.
    EXPECT_FALSE(preset.LoadPayload(in.stream, 1LL << 40));
    EXPECT_FALSE(preset.HasPayload());
}

} // namespace
