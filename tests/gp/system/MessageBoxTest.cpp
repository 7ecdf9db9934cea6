/*
 * Checks how numeric button sets and default codes become a message box request, and how the
 * request reaches a presenter whose answer goes back to the caller. The caption and the presenter
 * are process-wide and are set before a box is shown.
 */
#include "gp/system/MessageBox.h"

#include <gtest/gtest.h>

using namespace MV::GP;

TEST(MessageBox, ButtonSetsAndDefaults) {
    using R = MessageResult;
    struct Case {
        std::int32_t buttons;
        std::int32_t defaultCode;
        std::vector<R> expected;
        std::size_t defaultIndex;
    };
    // The default code names a result, not a position. Code 1 is Cancel: index 1 in set 1, index 2
    // in set 3, and in set 2, which has no Cancel, the first button. Unknown sets such as 9 or -1
    // fall back to a single Ok.
    const Case cases[] = {
        {0, 1, {R::Ok}, 0},
        {1, 1, {R::Ok, R::Cancel}, 1},
        {2, 3, {R::Yes, R::No}, 1},
        {2, 1, {R::Yes, R::No}, 0},
        {3, 3, {R::Yes, R::No, R::Cancel}, 1},
        {3, 1, {R::Yes, R::No, R::Cancel}, 2},
        {4, 1, {R::Retry, R::Cancel}, 1},
        {4, 5, {R::Retry, R::Cancel}, 0},
        {5, 5, {R::Abort, R::Retry, R::Ignore}, 1},
        {5, 6, {R::Abort, R::Retry, R::Ignore}, 2},
        {9, 0, {R::Ok}, 0},
        {-1, 1, {R::Ok}, 0},
    };
    for (const Case& c : cases) {
        const MessageBoxRequest request = MakeMessageBoxRequest(u"text", c.buttons, c.defaultCode);
        EXPECT_EQ(request.buttons, c.expected) << c.buttons << "/" << c.defaultCode;
        EXPECT_EQ(request.defaultIndex, c.defaultIndex) << c.buttons << "/" << c.defaultCode;
    }
}

TEST(MessageBox, PresenterGetsCaptionAndAnswers) {
    struct Presenter : MessageBoxPresenter {
        MessageResult Show(const MessageBoxRequest& request) override {
            text = request.text;
            caption = request.caption;
            return MessageResult::No;
        }
        std::u16string text, caption;
    } presenter;

    SetMessageBoxCaption(u"Tolvar 4");
    SetMessageBoxPresenter(&presenter);
    EXPECT_EQ(ShowMessageBox(u"Replace?", MessageButtons::YesNo), MessageResult::No);
    // The presenter is a local object, so it is withdrawn before it goes out of scope.
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(presenter.text, u"Replace?");
    EXPECT_EQ(presenter.caption, u"Tolvar 4");

    // Without a presenter nobody can answer: the default button is taken.
    EXPECT_EQ(ShowMessageBox(u"Save?", 3, 3), MessageResult::No);
    SetMessageBoxCaption(u"");
    EXPECT_EQ(GetMessageBoxCaption(), u"Morvane");
}
