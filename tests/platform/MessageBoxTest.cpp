// Message boxes: what the user sees on screen, and the responder that stands in for the user.
#include "platform/MessageBox.h"

#include "ui/support/BoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    struct Shown {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
    };

    // Reads the box on screen once it is up, then presses the button with `press` on it.
    void AnswerWhenShown(Shown& shown, const QString& press)
    {
        QTimer::singleShot(0, [&shown, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = { box->windowTitle(), box->text(), box->icon(), {} };
            for (QAbstractButton* button : box->buttons())
                shown.buttons << button->text().remove(QLatin1Char('&'));
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(QLatin1Char('&')) == press)
                    button->click();
        });
    }

    TEST(MessageBoxTest, ShouldShowTheTextCaptionIconAndButtonsAndReturnTheAnswer)
    {
        Shown shown;
        AnswerWhenShown(shown, QStringLiteral("No"));
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Delete it?"), QStringLiteral("Confirm"),
                      MessageIcon::Question, MessageButtons::YesNo),
            MessageResult::No);
        EXPECT_EQ(shown.caption, QStringLiteral("Confirm"));
        EXPECT_EQ(shown.text, QStringLiteral("Delete it?"));
        EXPECT_EQ(shown.icon, QMessageBox::Question);
        EXPECT_EQ(shown.buttons.size(), 2);

        AnswerWhenShown(shown, QStringLiteral("OK"));
        EXPECT_EQ(ShowMessageBox(nullptr, QStringLiteral("Name too short"),
                      QStringLiteral("Warning"), MessageIcon::Warning),
            MessageResult::Ok);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.buttons, QStringList { QStringLiteral("OK") });
    }

    TEST(MessageBoxTest, ShouldLetTheResponderAnswerInsteadOfTheScreen)
    {
        QWidget owner;
        BoxRecorder boxes({ MessageResult::Yes });
        EXPECT_EQ(ShowMessageBox(&owner, QStringLiteral("Sure?"), QStringLiteral("Delete"),
                      MessageIcon::None, MessageButtons::YesNo),
            MessageResult::Yes);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].owner, &owner);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Sure?"));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Delete"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::None);
    }

} // namespace
} // namespace tallowin::testing
