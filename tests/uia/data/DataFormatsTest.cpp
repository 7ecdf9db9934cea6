/*
 * Pins down key codes, clipboard blocks, drag and drop, menus, file dialogs and fonts by comparing
 * results with literal values. The tests create their own objects, but part of the state belongs
 * to the process: key tables must be set up before key lookups, the standard file types before
 * their groups are fetched, and a drag payload can be found only between its registration and
 * removal. The drag manager also remembers which target accepted last, so the order of calls
 * inside a test is part of what it checks. The font test is skipped where the DejaVu font file is
 * not installed.
 */
#include "uia/clipboard/ClipBoardFormat.h"
#include "uia/clipboard/Clipboard.h"
#include "uia/dialogs/FileDialog.h"
#include "uia/dragdrop/DragDrop.h"
#include "uia/fonts/Font.h"
#include "uia/keys/KeyCodes.h"
#include "uia/menus/HMenu.h"
#include "uia/picture/Picture.h"

#include "gp/filetypes/FileTypes.h"
#include "gp/text/Convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace MV::UIA {
namespace {

TEST(KeyCodesTest, NamesAndPhysicalPositions) {
    ASSERT_TRUE(InitKeyTables());
    // Modifiers are bits or-ed onto a key code, so the order in which a case writes them carries
    // no meaning. The text has its own order: Ctrl comes first, even where the case names Alt
    // before it.
    struct Case {
        std::uint32_t code;
        const char16_t* text;
    } cases[] = {
        {Key::Enter | Modifier::Ctrl | Modifier::Shift, u"Ctrl+Shift+Enter"},
        {Key::KeypadBit | '5', u"Num 5"},
        {0x1000B, u"F11"},
        {Modifier::Alt | Modifier::Ctrl | 'A', u"Ctrl+Alt+A"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        EXPECT_TRUE(KeyCodeToText(out, c.code));
        EXPECT_EQ(out, c.text);
    }
    // Modifiers without a key have no text: the call returns false and leaves the output empty.
    // The menu test relies on the same rule for its "Plain" item.
    std::u16string none;
    EXPECT_FALSE(KeyCodeToText(none, Modifier::Ctrl));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(PhysicalKeyCode(30), 'A');
    // The keypad flag of the scan code turns into the keypad bit of the key code, which keeps this
    // 5 apart from the digit row. The cast is there because the function returns a signed value,
    // with -1 for "no code".
    EXPECT_EQ(PhysicalKeyCode(0x4C + Key::ScanKeypad), static_cast<std::int32_t>(Key::KeypadBit | '5'));
    EXPECT_EQ(PhysicalKeyCode(28 + Key::ScanKeypad), -1); // the keypad's Enter has no position code
    EXPECT_EQ(PhysicalKeyCode(87), 0x1000B);
    EXPECT_EQ(PhysicalKeyCode(26), '[');
}

TEST(ClipBoardFormatTest, TextBlocks) {
    TextClipBoardFormat t;
    // There is no terminator here, so the length must come from the byte count: 10 bytes are 5
    // units of two bytes.
    const char16_t noNul[5] = {u'a', u'b', u'c', u'd', u'e'};
    ASSERT_TRUE(t.Read(reinterpret_cast<const std::uint8_t*>(noNul), 10));
    EXPECT_EQ(t.text, u"abcde");
    // The first zero unit ends the text even though the byte count covers more: x, y, 0, z, w
    // gives "xy".
    const char16_t withNul[5] = {u'x', u'y', 0, u'z', u'w'};
    ASSERT_TRUE(t.Read(reinterpret_cast<const std::uint8_t*>(withNul), 10));
    EXPECT_EQ(t.text, u"xy");
    t.text.clear();
    // Empty text still writes its terminator, one zero unit of two bytes, so the block itself is
    // not empty.
    auto block = t.WriteGlobal();
    ASSERT_TRUE(block);
    EXPECT_EQ(*block, (ClipboardBlock{0, 0}));
    EXPECT_EQ(TextClipBoardFormat::GetFormatId(), 13);
}

TEST(ClipBoardFormatTest, FileListsMarkFoldersAndKeepFiles) {
    const auto folder = std::filesystem::temp_directory_path() / "uia-filelist";
    // The folder has to exist on disk, because its path is written without a trailing slash and
    // still has to come back as a directory. A folder left by a run that stopped at an assertion
    // does no harm, as create_directories accepts an existing one.
    std::filesystem::create_directories(folder);
    FileListClipBoardFormat empty;
    auto zero = empty.WriteGlobal();
    ASSERT_TRUE(zero);
    // An empty list takes 22 bytes. A path then adds two bytes per character plus two for its
    // terminator: "/tmp/a.wav" has 10 characters and adds 22, which makes 44 before the folder is
    // counted.
    EXPECT_EQ(zero->size(), 22u);
    FileListClipBoardFormat list;
    list.paths.emplace_back(u"/tmp/a.wav");
    list.paths.emplace_back(GP::Utf8ToWString(folder.string()));
    auto block = list.WriteGlobal();
    ASSERT_TRUE(block);
    EXPECT_EQ(block->size(), 22u + (10 + 1) * 2 + (folder.string().size() + 1) * 2);
    FileListClipBoardFormat back;
    ASSERT_TRUE(back.ReadGlobal(*block));
    ASSERT_EQ(back.paths.size(), 2u);
    EXPECT_EQ(back.paths[0].GetFullPath(), u"/tmp/a.wav");
    // The slash was not in the block, whose size was checked above; it marks the path as a
    // directory. The other path names no existing folder and stays as it was.
    EXPECT_EQ(back.paths[1].GetFullPath(), GP::Utf8ToWString(folder.string()) + u"/");
    EXPECT_EQ(back.paths[1].GetKind(), GP::PathKind::Directory);
    // A system list with escaped characters comes back as the same paths.
    auto system = BlockFromSystem(kFileListFormatId, BlockToSystem(kFileListFormatId, *block));
    ASSERT_TRUE(system);
    FileListClipBoardFormat again;
    ASSERT_TRUE(again.ReadGlobal(*system));
    EXPECT_EQ(again.paths.size(), 2u);
    // This removes only an empty directory, which holds because the test puts nothing into it.
    std::filesystem::remove(folder);
}

TEST(ClipBoardFormatTest, InternalPayloadsTravelAsTokens) {
    EXPECT_EQ(InternalClipBoardFormat().GetId(), InternalClipBoardFormat().GetId());
    DragDropData payload(GetInternalFormatId("test.payload"));
    // The payload is registered before the format writes its block, and the token returned here is
    // what later ends the registration.
    const std::uint32_t token = RegisterDragPayload(&payload);
    InternalClipBoardFormat out(&payload, payload.type);
    auto block = out.WriteGlobal();
    ASSERT_TRUE(block && block->size() == 8);
    // The block names no address: a reader finds the payload only while it is registered.
    std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&payload);
    // Searching for four bytes of the address, at any offset in the eight-byte block, also catches
    // a block that holds only part of the pointer. std::search returns the end of the range when
    // nothing matches.
    EXPECT_EQ(std::search(block->begin(), block->end(), reinterpret_cast<std::uint8_t*>(&address),
                          reinterpret_cast<std::uint8_t*>(&address) + 4),
              block->end());
    InternalClipBoardFormat in;
    ASSERT_TRUE(in.ReadGlobal(*block));
    EXPECT_EQ(in.payload, &payload);
    UnregisterDragPayload(token);
    // Reading still succeeds once the token is gone, but the payload is null. A reader must
    // therefore test the payload and not just the return value.
    ASSERT_TRUE(in.ReadGlobal(*block));
    EXPECT_EQ(in.payload, nullptr);
    // A forged block with a wrong type or too few bytes finds nothing either.
    EXPECT_FALSE(in.ReadGlobal(std::span<const std::uint8_t>(block->data(), 7)));
    // These two names map to fixed ids, the first equal to the text format's own id. Another name
    // gets an id that stays the same when it is looked up again.
    EXPECT_EQ(ClipBoardFormatId("morvane.unicodetext").Get(), 13);
    EXPECT_EQ(ClipBoardFormatId("morvane.filelist").Get(), 15);
    EXPECT_EQ(ClipBoardFormatId("morvane.Tolvar::Rack::Components").Get(),
              ClipBoardFormatId("morvane.Tolvar::Rack::Components").Get());
}

// The choice starts from the bits both sides share: 1 and 3 leave 1, which is Copy, while 2 and 1
// leave nothing, so the result is 0. Without modifiers Move goes before Copy, and Copy is taken
// when Move is not shared, as with 5 and 5. Ctrl turns the choice to Copy, Ctrl+Shift or Alt alone
// to Link, and Alt+Shift to Move.
TEST(DragDropTest, EffectChoice) {
    struct Case {
        std::uint32_t allowed, requested, modifiers, expected;
    } cases[] = {
        {3, 3, 0, DropEffect::Move},
        {3, 3, Modifier::Ctrl, DropEffect::Copy},
        {7, 7, Modifier::Ctrl | Modifier::Shift, DropEffect::Link},
        {7, 7, Modifier::Alt, DropEffect::Link},
        {7, 7, Modifier::Alt | Modifier::Shift, DropEffect::Move},
        {1, 3, 0, DropEffect::Copy},
        {5, 5, 0, DropEffect::Copy},
        {2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        DragDropRequestEventData r;
        r.allowedEffects = c.allowed;
        r.modifiers = c.modifiers;
        EventTarget target;
        EXPECT_EQ(r.AcceptEffect(&target, c.requested), c.expected);
        // The target is recorded only along with an effect; a refusal leaves the pointer null,
        // which is how a caller can tell the two apart.
        EXPECT_EQ(r.acceptingTarget, c.expected ? &target : nullptr);
    }
}

TEST(DragDropTest, DragStartNeedsDistanceAndHoldTime) {
    struct Source : DropSource {
        bool CanStartDrag(const MouseEventData&) override { return true; }
    } s;
    MouseButtonEventData press;
    press.x = press.y = 10;
    press.button = MouseButtonBit::Left;
    press.action = ButtonAction::Pressed;
    EXPECT_EQ(s.TrackDragStart(Event::MouseButton, &press), DropSource::Wait);
    MouseEventData near{12, 11, 0}; // squared distance 5
    EXPECT_EQ(s.TrackDragStart(Event::MouseDrag, &near), DropSource::Wait);
    // Three pixels to the side give a squared distance of 9, which is enough where 5 was not.
    MouseEventData far{13, 10, 0};
    EXPECT_EQ(s.TrackDragStart(Event::MouseDrag, &far), DropSource::StartNow);
    // Reporting the start also ends the tracking, so the same move starts no second drag until a
    // button is pressed again.
    EXPECT_EQ(s.TrackDragStart(Event::MouseDrag, &far), DropSource::NoDrag);
    // With this hold time the distance of 9 no longer starts the drag by itself; the answer stays
    // Wait until the time has passed as well.
    s.SetMinimumHoldTime(60000);
    EXPECT_EQ(s.TrackDragStart(Event::MouseButton, &press), DropSource::Wait);
    EXPECT_EQ(s.TrackDragStart(Event::MouseDrag, &far), DropSource::Wait);
    MouseEventData leave{};
    // Leaving gives up the pending drag at once, whatever hold time is left.
    EXPECT_EQ(s.TrackDragStart(Event::MouseLeave, &leave), DropSource::NoDrag);
    EXPECT_FALSE(s.IsTracking());
    EXPECT_EQ(GetInternalFormatId("kind-a"), GetInternalFormatId("kind-a"));
    EXPECT_NE(GetInternalFormatId("kind-a"), GetInternalFormatId("kind-b"));
}

TEST(DragDropTest, MovingToAnotherTargetTellsTheFirstItLeft) {
    struct Target : EventTarget {
        bool accept = true;
        int leaves = 0, drops = 0;
        // Stands in for a window under the mouse: it offers Copy and Move (3) on DragOver if it
        // accepts at all, and counts the leaves and drops it is sent.
        bool HandleEvent(std::uint32_t code, void* data) override {
            if (code == Event::DragOver)
                return accept && static_cast<DragDropRequestEventData*>(data)->AcceptEffect(this, 3);
            if (code == Event::DragLeave) ++leaves;
            if (code == Event::Drop) ++drops;
            return code == Event::Drop;
        }
    } first, second;
    second.accept = false;
    DragDropRequestEventData r;
    r.allowedEffects = 3;
    EXPECT_TRUE(DragDropManager::DispatchDragOver(nullptr, r, &first));
    DragDropRequestEventData r2;
    r2.allowedEffects = 3;
    EXPECT_FALSE(DragDropManager::DispatchDragOver(nullptr, r2, &second));
    // The first target is told even though the second one refuses, so a target can drop its
    // highlight without knowing what comes next.
    EXPECT_EQ(first.leaves, 1);
    EXPECT_FALSE(DragDropManager::DispatchDrop(r2)); // nobody accepted last: no drop
    EXPECT_EQ(second.drops, 0);
    DragDropRequestEventData r3;
    r3.allowedEffects = 3;
    EXPECT_TRUE(DragDropManager::DispatchDragOver(nullptr, r3, &first));
    EXPECT_TRUE(DragDropManager::DispatchDrop(r3));
    EXPECT_EQ(first.drops, 1);
    // Both sides gave 3 and no modifier is held, so Move wins as in the effect table above.
    EXPECT_EQ(r3.effect, DropEffect::Move);
    // The drop sends a leave too: one came from moving to the second target, one from the drop.
    // Cleanup done on DragLeave therefore also runs after a drop.
    EXPECT_EQ(first.leaves, 2);
}

TEST(MenuTest, ItemsPositionsAndPreparation) {
    PopupMenu menu;
    menu.CreatePopup();
    // A negative position appends, and the result is then the new item count: "One" returns 1 but
    // sits at position 0, and "Save" returns 2 and is read back at position 1. Inserting at a real
    // position returns that position, as the submenu below does with 0.
    EXPECT_EQ(menu.InsertItem(-5, u"One", 1), 1);
    EXPECT_EQ(menu.InsertItem(-1, u"Save", 2, 0, Modifier::Ctrl | 'S'), 2);
    EXPECT_EQ(menu.InsertItem(-1, u"Plain", 9, 0, Modifier::Ctrl), 3);
    EXPECT_EQ(menu.GetItem(1)->shortcutText, u"Ctrl+S");
    EXPECT_TRUE(menu.GetItem(2)->shortcutText.empty());
    HMenu sub;
    sub.CreatePopup();
    sub.InsertItem(-1, u"Inner", 5);
    // Going in at the front moves the others down by one: Sub 0, One 1, Save 2, Plain 3, then the
    // separator at 4 and Outer at 5.
    EXPECT_EQ(menu.InsertSubMenu(0, u"Sub", sub), 0);
    menu.InsertSeparator(-1);
    // The id 5 is used twice on purpose, here and inside the submenu, to show which item a lookup
    // by id reaches.
    menu.InsertItem(-1, u"Outer", 5);
    EXPECT_EQ(menu.GetItemKind(0), MenuItemKind::SubMenu);
    EXPECT_EQ(menu.GetItemKind(4), MenuItemKind::Separator);
    HMenu found;
    std::int32_t pos = -1;
    ASSERT_TRUE(menu.FindItem(5, found, pos));
    EXPECT_EQ(found.GetHandle(), sub.GetHandle()); // the submenu comes first
    // Uses the id as well and reaches the item in the submenu. The change shows through "sub"
    // because the inserted menu and this object share one handle.
    menu.EnableItem(5, false);
    EXPECT_TRUE(sub.GetItem(0)->flags & MenuFlag::Greyed);

    struct Updater : EventTarget {
        // Answering true to MenuUpdate means the whole menu has been dealt with, so no calls for
        // its items follow.
        bool stopAtWhole = false;
        std::vector<std::pair<std::int32_t, MenuData*>> seen;
        bool HandleEvent(std::uint32_t code, void* data) override {
            auto* m = static_cast<MenuEventData*>(data);
            seen.push_back({m->id, m->menu->GetHandle()});
            if (code == Event::MenuItemUpdate && m->id == 5) m->SetEnabled(true);
            return code == Event::MenuUpdate ? stopAtWhole : true;
        }
    } u;
    PrepareMenu(menu, &u);
    // 1202 for the menu, then the submenu (1202 and its item), then each command item.
    ASSERT_EQ(u.seen.size(), 7u);
    EXPECT_EQ(u.seen[0], std::make_pair(-1, menu.GetHandle()));
    EXPECT_EQ(u.seen[1], std::make_pair(-1, sub.GetHandle()));
    EXPECT_EQ(u.seen[2], std::make_pair(5, sub.GetHandle()));
    // The updater enabled item 5 during preparation, which undoes the greying done by EnableItem
    // above.
    EXPECT_FALSE(sub.GetItem(0)->flags & MenuFlag::Greyed);
    Updater whole;
    whole.stopAtWhole = true;
    PrepareMenu(menu, &whole);
    EXPECT_EQ(whole.seen.size(), 1u);
}

TEST(FileDialogTest, FiltersFromFileTypeGroups) {
    ASSERT_TRUE(GP::InitStandardFileTypes());
    const GP::FileTypeGroup* audio = GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::Audio);
    const GP::FileTypeGroup* all = GP::GetStandardFileTypeGroup(GP::StandardFileTypeGroup::AllFiles);
    ASSERT_GE(audio->GetMembers().size(), 2u);
    FileDialog open;
    open.AddFileType(audio);
    open.AddFileType(all);
    open.BuildFilters(FileDialog::Open);
    const auto filters = open.GetFilters();
    // One filter per audio type, plus one for the group as a whole and one for all files.
    ASSERT_EQ(filters.size(), audio->GetMembers().size() + 2);
    std::u16string pattern;
    // Builds the expected group pattern in member order, with a semicolon between extensions but
    // none at the start, in the form "*.a;*.b".
    for (const GP::FileType* t : audio->GetMembers())
        for (const auto& e : t->GetExtensions())
            pattern += (pattern.empty() ? u"*." : u";*.") + e;
    EXPECT_EQ(filters.front().pattern, pattern);
    EXPECT_EQ(filters.front().text, audio->GetPluralName() + u" (" + pattern + u")");
    EXPECT_EQ(filters.back().text.substr(0, all->GetPluralName().size()), all->GetPluralName());
    EXPECT_EQ(open.GetSelectedIndex(), -1);
    EXPECT_EQ(open.GetDefaultExtension(), audio->GetMembers().front()->GetExtensions().front());

    FileDialog save;
    save.AddFileType(audio);
    save.AddFileType(all);
    save.SetPreferredType(audio->GetMembers()[1]);
    save.BuildFilters(FileDialog::Save);
    ASSERT_EQ(save.GetEntries().size(), audio->GetMembers().size()); // singular names, no group, no "All Files"
    EXPECT_TRUE(save.GetEntries()[0].singular);
    // The save list has no group entry in front, so member 1 is also entry 1.
    EXPECT_EQ(save.GetSelectedIndex(), 1);
    // A name without an extension gets that of the filter chosen in the dialog, here index 0, and
    // not that of the preferred type. A name that has one keeps it.
    save.Accept(FileDialog::Save, u"/tmp/take", 0);
    EXPECT_EQ(save.GetPath().GetExtension(false), audio->GetMembers()[0]->GetExtensions().front());
    save.Accept(FileDialog::Save, u"/tmp/take.aif", 0);
    EXPECT_EQ(save.GetPath().GetExtension(false), u"aif");
    FileDialog none;
    EXPECT_FALSE(none.Run(7, nullptr));
}

TEST(FontTest, SharedFacesMetricsAndMeasuring) {
    const std::string path = FindSystemFontFile(u"DejaVu Sans", 0);
    if (path.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    FontCache cache;
    // Faces are shared by file and size: a second request for 13 returns the same object and
    // raises its count to 2, while 20 gives another face over the same single file. Each request
    // needs its own Release.
    FontFace* a = cache.GetFaceFromFile(path, 13);
    FontFace* b = cache.GetFaceFromFile(path, 13);
    FontFace* c = cache.GetFaceFromFile(path, 20);
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    EXPECT_EQ(cache.GetFileCount(), 1u);
    EXPECT_GT(a->GetLineHeight(), a->GetAscent());
    cache.Release(b);
    EXPECT_EQ(a->GetReferenceCount(), 1);
    cache.Release(a);
    cache.Release(c);

    Font font;
    FontDescription d;
    d.faceName = u"DejaVu Sans";
    d.style = FontStyle::ByFaceName;
    d.pixelHeight = 16;
    // The font borrows this cache, which must outlive it; it is declared first and so is destroyed
    // last.
    d.cache = &cache;
    ASSERT_TRUE(font.Create(d));
    EXPECT_FALSE(font.Create(d)); // once
    const std::int32_t w = font.MeasureText(u"Hi");
    // Only the first line is measured, and the optional second argument limits the number of
    // characters, so both calls come down to the width of "Hi".
    EXPECT_EQ(font.MeasureText(u"Hi\nthere"), w);
    EXPECT_EQ(font.MeasureText(u"Hi there", 2), w);
    // The width is an inclusive limit: text that fills it exactly still fits.
    EXPECT_EQ(font.FitText(u"Hi there", w, true), 2);
    EXPECT_EQ(font.FitText(u"Hi there", 0, false), 0);
    EXPECT_EQ(font.GetAlignOffset(u"Hi", Font::kAlignRight, w + 10), 10);
    // Centred text gets half of the free space, rounded up: 11 pixels left over give an offset of
    // 6.
    EXPECT_EQ(font.GetAlignOffset(u"Hi", 0, w + 11), 6);
    EXPECT_EQ(font.GetAlignOffset(u"Hi", Font::kAlignLeft, w + 10), 0);
    Picture p;
    ASSERT_TRUE(p.SetSize(40, 24));
    p.Clear(0xFFFFFFFF);
    EXPECT_EQ(font.DrawText(p, 2, 2, u"Hi", 0xFF000000), w);
    // Counts pixels whose low byte is below half. On a white ground this leaves out the faint
    // edges of the smoothed letters, so the test needs real strokes.
    int dark = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            dark += (p.GetPixel(x, y) & 0xFF) < 0x80;
    EXPECT_GT(dark, 10);
    font.Release();
    FontDescription unknown;
    unknown.faceName = u"Helvetica";
    EXPECT_FALSE(Font().Create(unknown)); // neither the default face nor a family search
}

} // namespace
} // namespace MV::UIA
