// Message boxes: what the user sees on screen, and the responder that stands in for the user.
#include "platform/MessageBox.h"

#include "ui/support/BoxRecorder.h"
#include "ui/support/ModalDriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    // A copy of what a box displayed, taken while it is open, so that a test can compare it after
    // ShowMessageBox has returned.
    struct Shown {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
    };

    // Shows a box on screen, reads it once it is up and presses the button with `press` on it
    // (a box without that button is closed by the driver); returns the box's answer.
    MessageResult ShowAndAnswer(Shown& shown, const QString& press, const QString& text,
        const QString& caption, MessageIcon icon, MessageButtons buttons)
    {
        // The driver has to exist before ShowMessageBox is called, since that call returns only
        // once the box is answered; the callback runs in between.
        const ModalDriver<QMessageBox> driver([&shown, press](QMessageBox& box) {
            // The whole struct is assigned, which also empties the button list, so one Shown can
            // serve several boxes in a row.
            shown = { box.windowTitle(), box.text(), box.icon(), {} };
            // Hidden buttons are left out. The ampersand that marks a shortcut letter is removed
            // from a copy of the label, so "&No" is listed as "No" and the button itself keeps its
            // text.
            for (QAbstractButton* button : box.buttons())
                if (button->isVisible())
                    shown.buttons << button->text().remove(QLatin1Char('&'));
            // Clicking comes last because it answers the box, and everything to be compared must
            // have been read by then.
            for (QAbstractButton* button : box.buttons())
                if (button->text().remove(QLatin1Char('&')) == press)
                    button->click();
        });
        return ShowMessageBox(nullptr, text, caption, icon, buttons);
    }

    TEST(MessageBoxTest, ShouldShowTheTextCaptionIconAndButtonsAndReturnTheAnswer)
    {
        Shown shown;
        EXPECT_EQ(ShowAndAnswer(shown, QStringLiteral("No"), QStringLiteral("Delete it?"),
                      QStringLiteral("Confirm"), MessageIcon::Question, MessageButtons::YesNo),
            MessageResult::No);
        EXPECT_EQ(shown.caption, QStringLiteral("Confirm"));
        EXPECT_EQ(shown.text, QStringLiteral("Delete it?"));
        EXPECT_EQ(shown.icon, QMessageBox::Question);
        EXPECT_EQ(shown.buttons.size(), 2);

        EXPECT_EQ(ShowAndAnswer(shown, QStringLiteral("OK"), QStringLiteral("Name too short"),
                      QStringLiteral("Warning"), MessageIcon::Warning, MessageButtons::Ok),
            MessageResult::Ok);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.buttons, QStringList { QStringLiteral("OK") });

        EXPECT_EQ(
            ShowAndAnswer(shown, QStringLiteral("Cancel"), QStringLiteral("Continue?"),
                QStringLiteral("Warning"), MessageIcon::Information, MessageButtons::OkCancel),
            MessageResult::Cancel);
        EXPECT_EQ(shown.icon, QMessageBox::Information);
        EXPECT_EQ(shown.buttons.size(), 2);
        EXPECT_TRUE(shown.buttons.contains(QStringLiteral("Cancel")));
    }

    TEST(MessageBoxTest, ShouldAnswerWithTheDefaultButtonWhenEnterIsPressed)
    {
        // Both buttons take a turn as the default: a box that ignored the requested default would
        // answer the same twice and fail one of the two passes.
        for (const MessageResult wanted : { MessageResult::No, MessageResult::Yes }) {
            // The key goes to the box and not to a button, so it is the box that has to pass it on
            // to its default button.
            const ModalDriver<QMessageBox> driver(
                [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
            EXPECT_EQ(
                ShowMessageBox(nullptr, QStringLiteral("Close anyway?"), QStringLiteral("Tallowin"),
                    MessageIcon::Stop, MessageButtons::YesNo, wanted),
                wanted);
        }
    }

    // Escape or the close box on a box with a choice chooses nothing: neither Yes nor No.
    TEST(MessageBoxTest, ShouldAnswerCancelWhenABoxWithAChoiceIsEscapedOrClosed)
    {
        // The name beside each action only labels a failure, telling which dismissal and not just
        // which button set went wrong.
        const std::pair<const char*, std::function<void(QMessageBox&)>> dismissals[] = {
            { "Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); } },
            { "close box", [](QMessageBox& box) { box.close(); } },
        };
        for (const MessageButtons buttons : { MessageButtons::YesNo, MessageButtons::OkCancel })
            for (const auto& [how, dismiss] : dismissals) {
                // Records whether the dismissal itself hid the box. The answer alone would not
                // show this, because the driver closes a box that is still open after the
                // callback, and that could give Cancel as well.
                bool closed = false;
                const ModalDriver<QMessageBox> driver([&closed, &dismiss](QMessageBox& box) {
                    dismiss(box);
                    closed = !box.isVisible();
                });
                EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Save the changes?"),
                              QStringLiteral("Save"), MessageIcon::Question, buttons),
                    MessageResult::Cancel)
                    << how;
                EXPECT_TRUE(closed) << how;
            }
    }

    TEST(MessageBoxTest, ShouldLetTheResponderAnswerInsteadOfTheScreen)
    {
        QWidget owner;
        // The recorder holds one prepared answer, Yes, for the one box asked for. No driver runs
        // here, so a box that did reach the screen would wait for input and hold up the test.
        BoxRecorder boxes({ MessageResult::Yes });
        EXPECT_EQ(ShowMessageBox(&owner, QStringLiteral("Sure?"), QStringLiteral("Delete"),
                      MessageIcon::None, MessageButtons::YesNo),
            MessageResult::Yes);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        // The responder receives the very owner pointer the caller passed, along with the text,
        // caption and icon.
        EXPECT_EQ(boxes.boxes[0].owner, &owner);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Sure?"));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Delete"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::None);
    }

} // namespace
} // namespace tallowin::testing
