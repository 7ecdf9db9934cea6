/*
 * Checks how bank files are read and written through Record. One test saves 128 slots, loads them
 * and saves again, while the others feed the reader bytes that OldBank lays out by hand, so the
 * bank layouts of versions 1 to 6 are checked without leaning on WriteBank. Read and Written carry
 * the bytes through memory streams, so no file on disk is touched. The damage test holds the
 * reader to a rule that callers can build on: a refused read leaves the record's earlier content
 * in place.
 */
#include "presets/banks/BankRecord.h"

#include "BankTestSupport.h"

#include <gtest/gtest.h>

using namespace MV;
using BankTest::Bytes;
using BankTest::ContentBytes;
using BankTest::MakePreset;
using PM::MGR::Preset;
using Record = PM::PRS::PresetCollection;

namespace {

// A bank file of any version, laid out field by field from the format's table, with slots [A, empty, B].
struct OldBank {
    std::int32_t version = 6;
    std::u16string header = u"Morvane Preset Bank";
    std::int32_t appType = 9;
    std::int32_t category = 7;
    std::int32_t slotCount = 3;
    std::int32_t claimedSlotCount = -1; // the count written when it is not the true one
    bool isProtected = true;

    // Versions above 5 store wide strings, older ones UTF-8. The accented letter in some of the
    // texts takes different bytes in each, so a reader that picks the wrong form is caught.
    void Text(GP::Stream& s, const std::u16string& text) const {
        if (version > 5)
            s.WriteWString(text);
        else
            s.WriteUtf8String(text);
    }
    void Write(GP::Stream& s) const {
        s.WriteInt32(version);
        if (version >= 5) s.WriteInt32(appType);
        if (version >= 2) Text(s, header);
        Text(s, u"Morvane Tolvar \u00e9");
        s.WriteInt32(2);
        if (version >= 4) s.WriteInt32(category);
        // A claimed count of 0 or more replaces the true one in the bytes, while the loop still
        // writes slotCount slots. That is how a file can claim 0x7fffffff slots and hold three.
        s.WriteInt32(claimedSlotCount >= 0 ? claimedSlotCount : slotCount);
        for (int i = 0; i < slotCount; ++i) {
            // A byte of 1 goes before a preset's content, and a byte of 0 stands alone for an
            // empty slot.
            s.WriteUInt8(i % 2 == 0 ? 1 : 0);
            if (i % 2 == 0) (void)MakePreset(i == 0 ? u"A" : u"B")->WriteContent(s);
        }
        s.WriteBool(isProtected);
        if (version >= 3) {
            // Three entries are written, but key 5 comes twice. The later text must win, so a
            // reader ends up with two properties.
            s.WriteInt32(3);
            s.WriteInt32(5);
            Text(s, u"first");
            s.WriteInt32(1);
            Text(s, u"Caf\u00e9");
            s.WriteInt32(5);
            Text(s, u"replaced");
        }
    }
    std::string Bytes() const {
        return BankTest::Bytes([&](GP::Stream& s) { Write(s); });
    }
};

bool Read(Record& record, const std::string& bytes) {
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    return record.ReadBank(stream);
}

std::string Written(Record& record) {
    return Bytes([&](GP::Stream& s) { EXPECT_TRUE(record.WriteBank(s)); });
}

} // namespace

TEST(BankFile, SavedBankOf128SlotsGivesBackEveryPresetsBytes) {
    Record saved;
    // Indexes 4, 9, 14 and so on stay empty, so a reader that loses its place after an empty slot
    // is noticed. The letters start over at index 26.
    for (int i = 0; i < 128; ++i)
        saved.slots.push_back(i % 5 == 4 ? nullptr : MakePreset(u"Sound " + std::u16string(1, u'A' + i % 26)));
    // The length is given because the state begins with a zero byte; without it the string would
    // end there and be empty.
    saved.slots[3]->SetState(std::string("\0\x01\xff", 3));
    saved.properties = {{2, u"two"}, {-1, u"minus one"}};
    saved.category = 12;
    saved.isProtected = true;
    saved.modified = true;
    const std::string bytes = Written(saved);
    EXPECT_FALSE(saved.modified);

    Record loaded;
    ASSERT_TRUE(Read(loaded, bytes));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.fileVersion, 6);
    EXPECT_EQ(loaded.appType, Record::kAppType);
    EXPECT_EQ(loaded.category, 12);
    EXPECT_TRUE(loaded.isProtected);
    EXPECT_EQ(loaded.properties, saved.properties);
    ASSERT_EQ(loaded.slots.size(), 128u);
    for (std::size_t i = 0; i < 128; ++i) {
        ASSERT_EQ(loaded.slots[i] == nullptr, saved.slots[i] == nullptr) << i;
        if (saved.slots[i]) {
            EXPECT_EQ(ContentBytes(*loaded.slots[i]), ContentBytes(*saved.slots[i])) << i;
        }
    }
    // Saving the loaded record must give the same bytes again, which also covers written fields
    // that are not compared above.
    EXPECT_EQ(Written(loaded), bytes);
}

TEST(BankFile, ReadsEveryVersionsFields) {
    struct Case {
        std::int32_t version;
        std::int32_t appType;  // what the record keeps
        std::int32_t category; // the record's own when the file has none
        std::size_t properties;
    };
    // Version 3 brings the properties, version 4 the category 7 and version 5 the app type 9.
    // Below those versions the record keeps its default category and an app type of 0.
    for (const Case c :
         {Case{1, 0, Record::kDefaultCategory, 0}, Case{2, 0, Record::kDefaultCategory, 0},
          Case{3, 0, Record::kDefaultCategory, 2}, Case{4, 0, 7, 2}, Case{5, 9, 7, 2}, Case{6, 9, 7, 2}}) {
        SCOPED_TRACE(c.version);
        OldBank file;
        file.version = c.version;
        Record record;
        ASSERT_TRUE(Read(record, file.Bytes()));
        EXPECT_EQ(record.fileVersion, c.version);
        EXPECT_EQ(record.appType, c.appType);
        EXPECT_EQ(record.category, c.category);
        EXPECT_TRUE(record.isProtected);
        EXPECT_FALSE(record.modified);
        ASSERT_EQ(record.slots.size(), 3u);
        // An ASSERT, because the lines below dereference both slots.
        ASSERT_TRUE(record.slots[0] && record.slots[2]);
        EXPECT_EQ(record.slots[0]->GetName(), u"A");
        EXPECT_EQ(record.slots[1], nullptr);
        EXPECT_EQ(record.slots[2]->GetName(), u"B");
        EXPECT_EQ(record.slots[2]->GetStateChunk().GetBytes(), "state of B");
        ASSERT_EQ(record.properties.size(), c.properties);
        if (c.properties) {
            EXPECT_EQ(record.properties[1], u"Caf\u00e9");
            EXPECT_EQ(record.properties[5], u"replaced");
        }
    }
}

TEST(BankFile, EmptySlotListStillReadsFlagAndProperties) {
    OldBank file;
    // With a count of 0 the flag follows the count directly, so the reader must not take an empty
    // bank for the end of the file.
    file.slotCount = 0;
    Record record;
    ASSERT_TRUE(Read(record, file.Bytes()));
    EXPECT_TRUE(record.slots.empty());
    EXPECT_TRUE(record.isProtected);
    EXPECT_EQ(record.properties.size(), 2u);
}

TEST(BankFile, DamagedFileIsRefusedAndLeavesTheRecordAsItWas) {
    Record record;
    record.slots.push_back(MakePreset(u"Kept"));
    record.category = 3;
    // The same record goes through all the bad inputs, so a trace left by one refusal would also
    // show after the next. The ASSERT inside leaves only the lambda, not the test.
    const auto unchanged = [&] {
        EXPECT_FALSE(record.ok);
        ASSERT_EQ(record.slots.size(), 1u);
        EXPECT_EQ(record.slots[0]->GetName(), u"Kept");
        EXPECT_EQ(record.category, 3);
        EXPECT_EQ(record.fileVersion, -1);
    };
    OldBank foreign;
    // One extra space at the end: a check of the header's beginning alone would let this file
    // through.
    foreign.header += u' ';
    OldBank noVersion;
    noVersion.version = 0;
    OldBank hugeCount;
    hugeCount.claimedSlotCount = 0x7fffffff;
    for (const std::string& bytes : {foreign.Bytes(), noVersion.Bytes(), std::string()}) {
        EXPECT_FALSE(Read(record, bytes));
        unchanged();
    }
    // A count past the bytes: the reader stops where they end.
    std::string cut = hugeCount.Bytes();
    EXPECT_FALSE(Read(record, cut));
    unchanged();
    // Every cut of a good file, down to its last byte.
    const std::string whole = OldBank{}.Bytes();
    // The length stops one short of the whole, since the uncut file is a good one and would be
    // read.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Read(record, whole.substr(0, length)));
        unchanged();
    }
}
