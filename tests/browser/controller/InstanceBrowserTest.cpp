// An instance as the module makes it, with the sound library in a folder of the test's own: the browser controller
// comes with the instrument, saves the rack as presets, and a program change from the host loads the preset of
// that number with no editor open; the foot controller's display shows the number.

#include "browser/controller/InstrumentLink.h"
#include "browser/controller/TV4BrowserController.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/files/FileOperations.h"
#include "gp/filetypes/FileTypes.h"
#include "host/catalogue/Catalogue.h"
#include "host/catalogue/SoundState.h"
#include "presets/sound/SoundFile.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/StoreFolders.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace MV::TAV::GUI {
namespace {

// Builds a two-byte MIDI message. The high nibble of 0xC0 means program change and its low nibble,
// 0, means the first channel. The program is a MIDI data byte, so it has to stay within 0 to 127.
AB::InstrumentEvent ProgramChange(std::uint8_t program) {
    AB::InstrumentEvent e;
    e.type = AB::InstrumentEventType::Midi;
    e.midi[0] = 0xC0;
    e.midi[1] = program;
    return e;
}

TEST(InstanceBrowser, AProgramChangeLoadsThePresetOfThatNumberWithoutAnEditor) {
    MV::TEST::TemporaryHome home{"tolvar-instance-browser"};
    // The libraries, the sound file type, the sound database, the sounds folder and the browser
    // controller factory are all set up before the instrument is constructed. The two closing
    // calls at the end of the test take the database and the libraries down in the opposite order.
    ASSERT_TRUE(HOST::StartLibraries());
    {
        const GP::FileTypeBatch batch = GP::BeginFileTypeBatch();
        (void)SND::RegisterSoundFileType();
        (void)GP::EndFileTypeBatch(batch);
    }
    MV::DB::InitSoundDatabaseForApp();
    GP::FilePath sounds;
    ASSERT_TRUE(MV::DB::GetSoundsFolder(sounds));
    ASSERT_TRUE(GP::CreateDirectoryTree(sounds));
    RegisterBrowserControllerFactory();
    {
        // The instrument lives in its own block so that it and the rack model it owns are
        // destroyed before the sound database is closed and the libraries stop.
        AUDIO::TolvarAudioClassTV instrument;
        auto model = std::make_unique<AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        // The reference has to be taken before the move, because the unique_ptr is null
        // afterwards. It stays usable because the instrument, which now owns the model, outlives
        // every use of it in this block.
        AUDIO::DatabaseRackModel& rack = *model;
        instrument.SetRackModel(std::move(model));
        instrument.SetStateFormat(std::make_unique<HOST::SoundDocumentState>());
        ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(48000.0);
        ASSERT_TRUE(instrument.WaitUntilSettled(5000));
        ASSERT_TRUE(instrument.HasBrowserController());
        TV4BrowserController& controller = instrument.GetBrowserController();
        EXPECT_EQ(instrument.GetPresetSelection(), &controller);

        const MV::DB::Item alpha = controller.SavePreset(u"Alpha", u"Test", u"", 0, u"");
        const MV::DB::Item beta = controller.SavePreset(u"Beta", u"Test", u"", 0, u"");
        ASSERT_TRUE(alpha.IsValid());
        ASSERT_TRUE(beta.IsValid());
        // The list is refreshed after both saves, so it holds exactly these two presets. The
        // program number and the next step below both work on rows of this list.
        controller.RefreshResults();
        ASSERT_EQ(controller.GetResultOrdering().Size(), 2u);

        instrument.Activate();
        std::vector<float> in(256, 0.0f), out0(256), out1(256);
        const float* ins[] = {in.data()};
        float* outs[] = {out0.data(), out1.data()};
        // The test does not assume how the list is sorted. If Alpha is in row 0, program 0 is
        // sent. Otherwise it is in the other of the two rows and program 1 is sent.
        const int first = controller.GetResultIndexOf(alpha) == 0 ? 0 : 1;
        const AB::InstrumentEvent events[] = {ProgramChange(static_cast<std::uint8_t>(first))};
        // The one input and two output pointers match the {1, 2} given to Initialize, and the
        // buffers hold the 256 frames asked for. The render call only delivers the event, and the
        // load may finish later, so the test waits for the controller to be idle before it reads
        // anything.
        instrument.Render(ins, outs, 256, events, {});
        ASSERT_TRUE(controller.WaitUntilIdle(10000));
        EXPECT_EQ(controller.GetCurrentItem(), alpha);
        EXPECT_EQ(instrument.GetCurrentPreset().name, u"Alpha");
        EXPECT_EQ(controller.CurrentPresetNumber(), first);
        const COMP::StompelManagerAU* manager = COMP::FindStompelManager(&rack.GetDatabase());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetPresetNumberSource(), &controller);
        EXPECT_EQ(manager->ReadPresetNumber(), first) << "the foot controller's display";

        // With two rows the next preset is Beta whichever way they are sorted: from row 0 the step
        // goes to row 1, and from row 1 it wraps to row 0.
        controller.PostNextPreset(PostMode::GuiThread);
        ASSERT_TRUE(controller.WaitUntilIdle(10000));
        EXPECT_EQ(controller.GetCurrentItem(), beta);
        ASSERT_TRUE(rack.GetDatabase().GetUndoBuffer()->Undo());
        EXPECT_EQ(controller.GetCurrentItem(), alpha) << "the load is undone with its current preset";

        // The tag hierarchy's edits over the store: removing a tag with a sub-tag is one step, and its undo gives
        // every preset back exactly its tags and its order numbers.
        MV::DB::TagPath lead, high;
        lead.SetRoot(MV::DB::kRackPresetRoot);
        lead.SetFirstLevel(u"Lead");
        // The copy is made after the first level is set and before the second, so high is Lead
        // with High below it while lead itself stays one level deep.
        high = lead;
        high.SetSecondLevel(u"High");
        controller.AddTag(high, false);
        controller.AssignTagToItems({{alpha, 0}, {beta, 1}}, high, true, true);
        // Beta goes first here, the reverse of the places given with the assignment to High. The
        // order under Lead therefore differs from the order under High, and an undo that mixed the
        // two up would show.
        TV4BrowserQueryResults order;
        order.SetTagText(lead.ToText());
        order.Append(beta);
        order.Append(alpha);
        controller.SetPresetOrder(order);
        PresetLibrary& library = controller.GetLibrary();
        // Both lambdas read the library again on each call, so their results can be compared as
        // values before and after an edit.
        const auto tagsOf = [&] { return std::pair{library.GetItemTags(alpha), library.GetItemTags(beta)}; };
        const auto ordersOf = [&] {
            return std::vector{library.GetOrderNumber(alpha, lead.ToText()),
                               library.GetOrderNumber(beta, lead.ToText()),
                               library.GetOrderNumber(alpha, high.ToText())};
        };
        // The snapshots are taken once the tags and the order are complete and before the first
        // removal, and every later undo is measured against them.
        const auto tagsBefore = tagsOf();
        const auto ordersBefore = ordersOf();
        // Alpha has two tags although only High was assigned by hand. Removing Lead then leaves it
        // with none, so both belong to Lead's branch.
        ASSERT_EQ(tagsBefore.first.size(), 2u);
        controller.RemoveTag(lead, true, true, true);
        EXPECT_FALSE(library.TagExists(lead));
        EXPECT_FALSE(library.TagExists(high));
        EXPECT_TRUE(library.GetItemTags(alpha).empty());
        ASSERT_TRUE(rack.GetDatabase().GetUndoBuffer()->Undo());
        EXPECT_TRUE(library.TagExists(lead));
        EXPECT_TRUE(library.TagExists(high));
        EXPECT_EQ(tagsOf(), tagsBefore);
        EXPECT_EQ(ordersOf(), ordersBefore);
        controller.UnassignTag(alpha, lead, true, true);
        ASSERT_TRUE(rack.GetDatabase().GetUndoBuffer()->Undo());
        EXPECT_EQ(tagsOf(), tagsBefore) << "an unassignment's undo gives the tag texts as they were";

        // Deleting a preset takes its file and its item; the undo writes the file back and files the preset
        // again under exactly its tags and places, with its rating, which only the library keeps.
        library.SetPresetRating(alpha, 4, true);
        // The path is taken while the preset still exists, so that the same file can be looked for
        // after the delete, the undo and the redo.
        const std::optional<PresetLibrary::KeptPresetFile> kept = library.KeepPresetFile(alpha);
        ASSERT_TRUE(kept.has_value());
        ASSERT_FALSE(kept->bytes.empty());
        const GP::FilePath file(kept->path);
        ASSERT_TRUE(GP::FileExists(file));
        controller.DeletePreset(alpha, true, true);
        EXPECT_FALSE(GP::FileExists(file));
        EXPECT_FALSE(library.FindRackPreset(u"Alpha").IsValid());
        ASSERT_TRUE(rack.GetDatabase().GetUndoBuffer()->Undo());
        EXPECT_TRUE(GP::FileExists(file));
        // The preset is found again by name instead of through alpha, so the checks hold even if
        // the undo files it as a different item.
        const MV::DB::Item back = library.FindRackPreset(u"Alpha");
        ASSERT_TRUE(back.IsValid());
        EXPECT_EQ(library.GetItemTags(back), tagsBefore.first);
        EXPECT_EQ(library.GetOrderNumber(back, lead.ToText()), ordersBefore[0]);
        EXPECT_EQ(library.GetPresetRating(back), 4);
        ASSERT_TRUE(rack.GetDatabase().GetUndoBuffer()->Redo());
        EXPECT_FALSE(GP::FileExists(file));
        instrument.Deactivate();
    }
    MV::DB::ExitSoundDatabaseForApp();
    HOST::StopLibraries();
}

} // namespace
} // namespace MV::TAV::GUI
