// The type registry: lookups, categories, creation by type id and from XML, and the deferred deletion of removed
// components through the undo history and the deletion queue.

#include "rack/registry/ComponentsDatabase.h"
#include "components/framework/ComponentType.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace MV::TAV::DB {
namespace {

// Counts its destructions and remembers their order.
std::vector<int> deletedOrder;

// Takes its whole identity from the row given as template argument, so two rows make two distinct
// component types from the same code. The tag tells single objects apart in the deletion log.
template <const COMP::ComponentTypeRow& Row>
class CountedComponent final : public COMP::Component {
public:
    static constexpr const COMP::ComponentTypeRow& kRow = Row;
    static std::u16string DisplayName() { return std::u16string(Row.displayName); }
    // The default tag allows construction without arguments, while tests pass their own tag to
    // recognise an object later.
    explicit CountedComponent(int tag_ = 0)
        : tag(tag_) {}
    // Writes to a shared vector without a lock, so components must be destroyed on one thread
    // only. The tests keep to that: the producer threads only queue, and the test thread drains.
    ~CountedComponent() override { deletedOrder.push_back(tag); }
    int GetTypeId() const override { return Row.typeId; }
    int tag;
};

inline constexpr COMP::ComponentTypeRow kAudioIn{.typeId = 2000, .displayName = u"Audio In", .category = u"Hidden"};
inline constexpr COMP::ComponentTypeRow kAmp{.typeId = 81000, .displayName = u"Ultraschall", .category = u"Amps"};
// The only row here that names a cid file, which the lookup test reads back through the
// descriptor.
inline constexpr COMP::ComponentTypeRow kDrive{
    .typeId = 15000, .displayName = u"Zaduzuzi", .category = u"Distortion", .cidFileName = u"Zaduzuzi.cid"};
inline constexpr COMP::ComponentTypeRow kSecondAmp{.typeId = 82000, .displayName = u"Rectifier", .category = u"Amps"};

using AudioIn = CountedComponent<kAudioIn>;
using Amp = CountedComponent<kAmp>;

class Registry final : public ComponentsDatabase {
public:
    // Four types in three categories, as both amps share one. The counts of 4 and 3 expected below
    // depend on this list.
    void RegisterComponentTypes() override {
        RegisterDescriptor(COMP::MakeDescriptor<Amp>());
        RegisterDescriptor(COMP::MakeDescriptor<CountedComponent<kDrive>>());
        RegisterDescriptor(COMP::MakeDescriptor<CountedComponent<kSecondAmp>>());
        RegisterDescriptor(COMP::MakeDescriptor<AudioIn>());
    }
};

class ComponentsDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is global and outlives each test, so tags left by the previous one are cleared
        // before the new database is set up.
        deletedOrder.clear();
        database.Setup(std::make_unique<Registry>());
    }
    ComponentsDatabase& Reg() { return *database.GetComponentsDatabase(); }
    Database database;
};

TEST_F(ComponentsDatabaseTest, LookupsAndCategories) {
    EXPECT_EQ(Reg().GetDescriptorMap().size(), 4u);
    ASSERT_EQ(Reg().GetDescriptorList().size(), 4u);
    EXPECT_EQ(Reg().GetDescriptorList()[1]->typeId, 15000); // registration order, not id order
    // Four registered types give three entries, since the two amps fall under the same name.
    const std::map<unsigned, std::u16string> categories{{0, u"Amps"}, {1, u"Distortion"}, {2, u"Hidden"}};
    EXPECT_EQ(Reg().GetCategoryList(), categories);
    // The table is separate from the list above: it has nine entries and holds categories, such as
    // Reverb & Delay, that no type registered here uses.
    ASSERT_EQ(Reg().GetCategoryTable().size(), 9u);
    EXPECT_EQ(Reg().GetCategoryTable().at(u"Reverb & Delay").pictureId, 1036);
    EXPECT_EQ(Reg().GetCategoryTable().at(u"Hidden").cidFileName, u"Hidden.cid");

    EXPECT_EQ(*Reg().GetTypeName(2000), u"Audio In");
    EXPECT_EQ(*database.GetTypeName(81000), u"Ultraschall");
    for (int unknown : {0, 1000, 5000, 39000})
        EXPECT_EQ(Reg().GetTypeName(unknown), nullptr) << unknown;
    EXPECT_EQ(Reg().GetDescriptor(5000), nullptr);
    EXPECT_EQ(Reg().GetDescriptorMap().size(), 4u); // a miss adds nothing
    // The name must match in full and in case. Zero is the answer for no match, so it cannot serve
    // as a type id.
    EXPECT_EQ(Reg().FindTypeByName(u"Audio In"), 2000);
    EXPECT_EQ(Reg().FindTypeByName(u"audio in"), 0);
    EXPECT_EQ(Reg().FindTypeByName(u"Audio"), 0);
    EXPECT_EQ(Reg().GetDescriptor(15000)->cidFileName, u"Zaduzuzi.cid");
}

TEST_F(ComponentsDatabaseTest, CreatesByTypeIdAndFromXml) {
    std::unique_ptr<COMP::Component> c = Reg().CreateComponent(81000);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetTypeId(), 81000);
    EXPECT_EQ(c->GetDatabase(), &database);
    EXPECT_EQ(Reg().CreateComponent(1000), nullptr);

    // The inner block destroys the document and its nodes before the library is closed.
    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    {
        GP::XmlDocument doc;
        ASSERT_TRUE(doc.Create("component"));
        GP::XmlNode element;
        ASSERT_TRUE(doc.GetRootElement(element));
        // Three states of the id are tried on one element: absent, not a number, and a registered
        // number. The first two give null and no component.
        EXPECT_EQ(Reg().CreateComponentFromXml(element), nullptr);
        element.SetAttribute(u"id", u"amp");
        EXPECT_EQ(Reg().CreateComponentFromXml(element), nullptr);
        element.SetAttribute(u"id", u"81000");
        std::unique_ptr<COMP::Component> made = Reg().CreateComponentFromXml(element);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->GetTypeId(), 81000);
        EXPECT_EQ(made->GetDatabase(), &database);
    }
    GP::ExitXmlLibrary();
}

TEST_F(ComponentsDatabaseTest, UndoableDisposalLivesUntilItsStepIsDropped) {
    PM::UndoBuffer& undo = *database.GetUndoBuffer();
    // The raw pointer is kept because the test becomes responsible for the object once its
    // disposal has been undone.
    auto* kept = new AudioIn(1);
    Reg().DisposeComponent(std::unique_ptr<COMP::Component>(kept), true, true);
    Reg().DrainDisposedComponents();
    EXPECT_TRUE(deletedOrder.empty()); // the removal can still be undone
    ASSERT_TRUE(undo.CanUndo());

    // Undone and then its redo branch dropped: the rack owns the component again, so it is not queued.
    ASSERT_TRUE(undo.Undo());
    // The new step discards the undone one. That one no longer owns component 1, so the drain
    // finds nothing and the test deletes the object itself.
    Reg().DisposeComponent(std::make_unique<AudioIn>(2), true, true); // drops the redo branch
    Reg().DrainDisposedComponents();
    EXPECT_TRUE(deletedOrder.empty());
    delete kept;
    EXPECT_EQ(deletedOrder, std::vector<int>{1});

    // Trimmed from the history while done: queued, and deleted at the next drain.
    deletedOrder.clear();
    // Component 2 already has a step in the history, so adding as many steps as the limit allows
    // makes one too many. Only the oldest, that of component 2, is trimmed; tags from 10 upward
    // stay in the history.
    for (int i = 0; i < PM::UndoBuffer::kMaxSteps; ++i)
        Reg().DisposeComponent(std::make_unique<AudioIn>(10 + i), true, true);
    // Trimming only queues the component. The destructor runs in the drain that follows.
    EXPECT_TRUE(deletedOrder.empty());
    Reg().DrainDisposedComponents();
    EXPECT_EQ(deletedOrder, std::vector<int>{2});
}

TEST_F(ComponentsDatabaseTest, UnrecordedOrDirectDisposalWaitsForTheDrain) {
    // Both calls pass false as the last argument, so neither leaves an undo step and both
    // components go straight to the queue.
    Reg().DisposeComponent(std::make_unique<AudioIn>(1), true, false);
    Reg().DisposeComponent(std::make_unique<AudioIn>(2), false, false);
    EXPECT_TRUE(deletedOrder.empty());
    EXPECT_EQ(database.GetUndoBuffer()->UndoStepCount(), 0);
    // The drain returns how many it deleted and empties the queue, which is why a second call
    // gives 0.
    EXPECT_EQ(Reg().DrainDisposedComponents(), 2);
    EXPECT_EQ(deletedOrder, (std::vector<int>{1, 2}));
    EXPECT_EQ(Reg().DrainDisposedComponents(), 0);
}

TEST_F(ComponentsDatabaseTest, QueueTakesEachComponentOnceFromManyThreads) {
    // Far more than a ring of 1,024 could hold, pushed from four threads at once.
    constexpr int kPerThread = 1500;
    std::vector<std::thread> producers;
    // The thread number is captured by value, because the loop variable changes while the threads
    // run.
    for (int t = 0; t < 4; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                Reg().QueueForDeletion(new AudioIn(t * kPerThread + i));
        });
    // All producers must have finished before the drain, or the count of 6,000 would depend on
    // timing.
    for (auto& p : producers)
        p.join();
    EXPECT_EQ(Reg().DrainDisposedComponents(), 4 * kPerThread);
    ASSERT_EQ(deletedOrder.size(), 4u * kPerThread);
    // Each producer's components go in the order it pushed them.
    std::vector<int> last(4, -1);
    for (int tag : deletedOrder) {
        // Dividing a tag by 1,500 gives its producer: tag 3,005 is item 5 of thread 2. Starting
        // from -1 lets tag 0 pass. Items of different producers may interleave freely.
        EXPECT_GT(tag, last[tag / kPerThread]);
        last[tag / kPerThread] = tag;
    }

    auto* once = new AudioIn(99);
    EXPECT_TRUE(Reg().QueueForDeletion(once));
    // A component already waiting is refused, so it is deleted once and not twice. Null is refused
    // as well.
    EXPECT_FALSE(Reg().QueueForDeletion(once));
    EXPECT_FALSE(Reg().QueueForDeletion(nullptr));
    deletedOrder.clear();
    EXPECT_EQ(Reg().DrainDisposedComponents(), 1);
    EXPECT_EQ(deletedOrder, std::vector<int>{99});
}

TEST_F(ComponentsDatabaseTest, ShutdownClearsTheTableAndDrains) {
    Reg().DisposeComponent(std::make_unique<AudioIn>(5), false, false);
    // The component queued just before is deleted within this call, without a separate drain.
    Reg().Shutdown();
    EXPECT_EQ(deletedOrder, std::vector<int>{5});
    EXPECT_FALSE(Reg().IsRegistered());
    EXPECT_EQ(Reg().GetTypeName(2000), nullptr);
    EXPECT_EQ(Reg().CreateComponent(2000), nullptr);
    EXPECT_EQ(Reg().FindTypeByName(u"Audio In"), 0);
    // The category list survives, although names, descriptors and creation are gone.
    EXPECT_EQ(Reg().GetCategoryList().size(), 3u);
    Reg().Shutdown(); // only drains
}

TEST(DatabaseTest, TeardownAndDestructionDeleteWhatTheHistoryKept) {
    // This test does not use the fixture, so it clears the shared log itself.
    deletedOrder.clear();
    {
        Database database;
        database.Setup(std::make_unique<Registry>());
        EXPECT_EQ(database.GetBlockSize(), 128);
        EXPECT_TRUE(database.GetUndoBuffer()->IsRecording());
        database.GetComponentsDatabase()->DisposeComponent(std::make_unique<AudioIn>(3), true, true);
        // Teardown and destruction are checked apart: after this call the component is still
        // alive, and leaving the block deletes it.
        database.Teardown();
        EXPECT_TRUE(deletedOrder.empty()); // queued by the history's reset, deleted by the last drain
    }
    EXPECT_EQ(deletedOrder, std::vector<int>{3});
}

} // namespace
} // namespace MV::TAV::DB
