#include "browser/controller/TV4BrowserController.h"
#include "tests/browser/controller/FakePresetLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace MV::TAV::GUI {
namespace {

// The worker imports into the library while an audio thread posts program changes and the foot controller's
// display reads the shown number; afterwards the last program change has been carried out.
TEST(BrowserControllerThreads, ProgramChangesDuringAnImportAreCarriedOut) {
    TEST::FakePresetLibrary library;
    TEST::FakeInstrument instrument;
    library.onLoad = [&](const std::u16string& name) { instrument.LoadSound(name); };
    for (const char16_t* name : {u"A", u"B", u"C", u"D"})
        library.AddPreset(name);
    TV4BrowserController controller(library, instrument);
    controller.RefreshResults();

    std::atomic<bool> importing{true};
    controller.QueueTask(
        [&] {
            for (int i = 0; i < 200; ++i) {
                const MV::DB::Item item = library.AddPreset(u"Imported " + std::u16string(1, char16_t(u'a' + i % 26)));
                library.SetItemAttribute(item, u"Comment", u"imported", true, true);
            }
        },
        [&] { importing = false; });

    std::thread audio([&] {
        for (int i = 0; importing || i < 50; ++i) {
            controller.PostProgramChange(i % 4);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        controller.PostProgramChange(2);
    });
    std::thread display([&] {
        while (importing)
            (void)controller.CurrentPresetNumber();
    });
    audio.join();
    display.join();
    ASSERT_TRUE(controller.WaitUntilIdle(10000));
    EXPECT_EQ(instrument.Rack(), u"C");
    EXPECT_EQ(controller.CurrentPresetNumber(), 2);
}

// The previous version's banks imported on the worker through the controller's own road, their presets coming into
// the list, while the audio thread posts program changes.
TEST(BrowserControllerThreads, ProgramChangesDuringABankImportAreCarriedOut) {
    TEST::FakePresetLibrary library;
    TEST::FakeInstrument instrument;
    library.onLoad = [&](const std::u16string& name) { instrument.LoadSound(name); };
    library.presetsPerImport = 100;
    for (const char16_t* name : {u"A", u"B", u"C"})
        library.AddPreset(name);
    TV4BrowserController controller(library, instrument);
    controller.RefreshResults();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tolvar-bank-import-threads";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "Live.bnk") << "bank";

    std::atomic<bool> posting{true};
    std::thread audio([&] {
        for (int i = 0; posting; ++i) {
            controller.PostProgramChange(i % 3);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        controller.PostProgramChange(1);
    });
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(controller.ImportTV3Banks(folder.u16string() + u"/"));
        ASSERT_TRUE(controller.ImportDroppedBank((folder / "Live.bnk").u16string()));
    }
    ASSERT_TRUE(controller.WaitUntilIdle(10000));
    posting = false;
    audio.join();
    ASSERT_TRUE(controller.WaitUntilIdle(10000));
    EXPECT_EQ(library.Imports().size(), 10u);
    EXPECT_FALSE(controller.IsBusy());
    // The last program change loaded the preset the list shows as number 1, whatever the imports put before it.
    const TV4BrowserQueryResults list = controller.GetResultOrdering();
    std::u16string expected;
    for (std::size_t row = 0; row < list.Size(); ++row)
        if (controller.GetResultNumber(row) == 1) {
            ASSERT_TRUE(library.GetItemString(list[row].item, u"Name", expected));
        }
    EXPECT_EQ(instrument.Rack(), expected);
    std::filesystem::remove_all(folder);
}

// The worker sleeps until something wakes it: every program change and foot-switch step that an audio thread posts,
// at whatever moment of the worker's round, is carried out, and so is GUI work left for a form that went; the stop
// ends the sleep at once.
TEST(BrowserControllerThreads, EveryPostWakesTheSleepingWorkerAndTheStopEndsItsSleep) {
    TEST::FakePresetLibrary library;
    TEST::FakeInstrument instrument;
    library.onLoad = [&](const std::u16string& name) { instrument.LoadSound(name); };
    const std::u16string names[] = {u"A", u"B", u"C"};
    for (const std::u16string& name : names)
        library.AddPreset(name);
    auto controller = std::make_unique<TV4BrowserController>(library, instrument);
    controller->RefreshResults();
    const auto within = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
        return true;
    };

    // The audio thread posts turn by turn, each as soon as the last one was carried out.
    std::atomic<int> turn{-1};
    std::atomic<bool> playing{true};
    std::thread audio([&] {
        for (int posted = -1; playing;) {
            const int t = turn.load();
            if (t == posted) {
                std::this_thread::yield();
                continue;
            }
            if (t % 2 == 0)
                controller->PostProgramChange(t % 3);
            else
                controller->PostPresetStep(1);
            posted = t;
        }
    });
    std::u16string expected = u"A";
    for (int t = 0; t < 300; ++t) {
        // A program change loads its number; a step the row after the current one.
        expected = t % 2 == 0 ? names[t % 3] : names[(std::find(names, names + 3, expected) - names + 1) % 3];
        turn = t;
        ASSERT_TRUE(within([&] { return instrument.Rack() == expected; })) << "turn " << t;
    }
    playing = false;
    audio.join();

    // GUI work waits while a form is attached, and the worker takes it over when the form goes.
    std::atomic<bool> ran{false};
    {
        struct View final : BrowserView {
            MV::DB::TagPath GetActiveTagPath() const override { return {}; }
            void SelectResult(MV::DB::Item, bool, bool) override {}
            std::int32_t Ask(const BrowserQuestion&) override { return BrowserQuestion::kNotShown; }
        } view;
        auto connection = controller->AttachView(view);
        controller->PostToGuiThread([&] { ran = true; }, false);
        EXPECT_FALSE(ran);
    }
    EXPECT_TRUE(within([&] { return ran.load(); }));

    const auto stopping = std::chrono::steady_clock::now();
    controller.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(1));
}

} // namespace
} // namespace MV::TAV::GUI
