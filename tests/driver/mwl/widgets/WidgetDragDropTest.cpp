/*
 * Tests drag and drop on single widgets, without a pane. The first test covers the source side,
 * where a left press is held back until the pointer has moved far enough to start a drag. The
 * second covers the target side, where DragOver picks a handler by the data on offer, Drop goes to
 * that handler and DragLeave forgets it. The handlers count or note each request, which shows the
 * ones that were passed over as well.
 */
#include "../MwlTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Mouse;
using Support::Probe;

// Adds nothing to the base but inherits its constructors, so that a type id can be passed in. The
// handler template needs a concrete payload type.
struct Payload : UIA::DragDropData {
    using UIA::DragDropData::DragDropData;
};

TEST(WidgetDragDropTest, APressBecomesADragOnceItHasMovedEightSquarePixels) {
    Probe probe;
    int started = 0;
    // The first function says whether a drag may start at a point, here left of x = 15; the second
    // starts it.
    probe.SetFunctions([](GP::Point p) { return p.x < 15; }, [&](const UIA::MouseButtonEventData&) { ++started; });
    UIA::MouseButtonEventData press = Mouse(10, 10, UIA::MouseButtonBit::Left, UIA::ButtonAction::Pressed);
    EXPECT_TRUE(probe.DispatchEvent(WidgetEvent::Press + 1, &press)); // a drag may start here: not passed on
    UIA::MouseButtonEventData near = Mouse(12, 11, UIA::MouseButtonBit::Left);
    EXPECT_TRUE(probe.DispatchEvent(WidgetEvent::DragMove + 1, &near)); // 4 + 1 < 8
    EXPECT_EQ(started, 0);
    UIA::MouseButtonEventData far = Mouse(12, 12, UIA::MouseButtonBit::Left);
    // The distance is taken from the press at (10, 10), not from the previous move, which was only
    // 1 away.
    EXPECT_TRUE(probe.DispatchEvent(WidgetEvent::DragMove + 1, &far)); // 4 + 4 = 8
    EXPECT_EQ(started, 1);
    // Neither the press nor the moves reached the widget's own handling, as all of them belonged
    // to the drag.
    EXPECT_TRUE(probe.events.empty());

    // Elsewhere, and with the right button, presses reach the widget.
    UIA::MouseButtonEventData elsewhere = Mouse(20, 10, UIA::MouseButtonBit::Left, UIA::ButtonAction::Pressed);
    // False means that the drag did not claim the press. At x = 20 the start function refuses; the
    // right button is passed on even at a point where a left drag may start.
    EXPECT_FALSE(probe.DispatchEvent(WidgetEvent::Press + 1, &elsewhere));
    UIA::MouseButtonEventData right = Mouse(10, 10, UIA::MouseButtonBit::Right, UIA::ButtonAction::Pressed);
    EXPECT_FALSE(probe.DispatchEvent(WidgetEvent::Press + 2, &right));
    EXPECT_EQ(Support::Codes(probe), (std::vector<std::uint32_t>{100002, 100003}));
}

TEST(WidgetDragDropTest, HandlersArePickedByPayloadTypeThenInOrder) {
    const std::uint32_t typeA = UIA::GetInternalFormatId("mwl-test-a");
    const std::uint32_t typeB = UIA::GetInternalFormatId("mwl-test-b");
    Probe target;
    int internalAsked = 0;
    auto internal = std::make_shared<DETAIL::tInternalFunction<Payload>>();
    internal->typeId = typeA;
    // The comma expression counts the call and then accepts.
    internal->request = [&](UIA::DragDropRequestEventData&, Payload&) { return ++internalAsked, true; };
    target.AddInternalFunction(internal);
    std::vector<int> asked;
    // Both handlers would accept the text, so a list of just 1 proves that the search stops at the
    // first one that does.
    for (int n : {1, 2}) {
        auto text = std::make_shared<DETAIL::tExternalFunction<UIA::TextClipBoardFormat>>();
        text->request = [&asked, n](UIA::DragDropRequestEventData&) { return asked.push_back(n), true; };
        text->receive = [](UIA::DragDropReceiveEventData&, UIA::TextClipBoardFormat& f) { return f.text == u"t"; };
        target.AddExternalFunction(text);
    }
    bool typeFunctionAsked = false;
    target.AddFileTypeFunction(
        nullptr, [&](UIA::DragDropRequestEventData&) { return typeFunctionAsked = true; },
        [](UIA::DragDropReceiveEventData&, const std::vector<GP::FilePath>&) { return true; });

    // A payload of type B with text beside it goes to the first text handler only.
    Payload payload(typeB);
    // The payload is a local object, so its registration is ended with this token after the last
    // event that may need it.
    const std::uint32_t token = UIA::RegisterDragPayload(&payload);
    UIA::InternalClipBoardFormat internalFormat(&payload, typeB);
    UIA::TextClipBoardFormat text(u"t");
    UIA::BlockDataSource source;
    ASSERT_TRUE(source.AddFormat(internalFormat));
    ASSERT_TRUE(source.AddFormat(text));
    UIA::DragDropRequestEventData request;
    request.data = UIA::DataObjectRef(&source);
    EXPECT_TRUE(target.HandleEvent(UIA::Event::DragOver, &request));
    // The internal format comes first in the source, but its type B does not match the handler for
    // type A, so the search moves on to the text.
    EXPECT_EQ(internalAsked, 0);
    EXPECT_EQ(asked, std::vector<int>{1});
    // Needs the DragOver before it: a drop goes to the handler that accepted then, and no new
    // search is made.
    EXPECT_TRUE(target.HandleEvent(UIA::Event::Drop, &request));
    EXPECT_TRUE(target.HandleEvent(UIA::Event::DragLeave, &request));
    EXPECT_FALSE(target.HandleEvent(UIA::Event::Drop, &request)); // no active handler any more
    EXPECT_FALSE(typeFunctionAsked);
    UIA::UnregisterDragPayload(token);

    // A file list without a matching file is refused without asking the file handler.
    UIA::FileListClipBoardFormat files;
    files.paths.push_back(GP::FilePath(u"/tmp/some.unknownextension"));
    UIA::BlockDataSource fileSource;
    ASSERT_TRUE(fileSource.AddFormat(files));
    UIA::DragDropRequestEventData fileRequest;
    fileRequest.data = UIA::DataObjectRef(&fileSource);
    // A new target with nothing but the file function, so no text handler can accept in its place.
    Probe fileTarget;
    fileTarget.AddFileTypeFunction(
        nullptr, [&](UIA::DragDropRequestEventData&) { return typeFunctionAsked = true; },
        [](UIA::DragDropReceiveEventData&, const std::vector<GP::FilePath>&) { return true; });
    EXPECT_FALSE(fileTarget.HandleEvent(UIA::Event::DragOver, &fileRequest));
    EXPECT_FALSE(typeFunctionAsked);
}

} // namespace
} // namespace MV::MWL
