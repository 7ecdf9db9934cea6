#include "browser/controller/TV4BrowserController.h"
#include "tests/browser/controller/FakePresetLibrary.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace MV::TAV::GUI
