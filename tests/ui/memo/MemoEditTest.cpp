// The memo control itself: Tab and Ctrl+Tab, links opened from a read-only memo, and rich
// text through the clipboard.
#include "platform/Shell.h"
#include "platform/rtf/RtfReader.h"
#include "ui/memo/MemoWindowFixture.h"
#include "ui/support/Controls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QTextOption>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tallowin::testing {
namespace {

    // Adds nothing to the fixture; it gives these tests a suite name of their own.
    class MemoEditTest : public MemoWindowTest { };

    TEST_F(MemoEditTest, ShouldTypeATabIntoTheMemo)
    {
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("\t"));
        EXPECT_TRUE(memo->hasFocus());
    }

    TEST_F(MemoEditTest, ShouldLeaveTheMemoWithControlTabWhereTabTypesATab)
    {
        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), List("FontNamesCB"));

        // The first key moved the focus away, so the memo needs it back before the other direction
        // is tried.
        memo->setFocus();
        // Qt reports Tab with Shift held as Key_Backtab, so the backward key is sent in that form.
        QTest::keyClick(memo, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), List("FontSizeCB"));
        EXPECT_EQ(memo->toPlainText(), QString());
    }

    // Where Tab moves on through a dialog, Ctrl+Tab types the tab.
    TEST(MemoTabTest, ShouldLeaveWithTabAndTypeATabWithControlTabWhereTabLeaves)
    {
        QWidget window;
        QTextEdit* memo = CreateMemo(&window, MemoTab::LeavesMemo);
        // The only other widget made here to take the focus, so both Tab and Shift+Tab from the
        // memo must end on it.
        auto* next = new QLineEdit(&window);
        next->move(0, 210);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
        EXPECT_EQ(memo->toPlainText(), QString());
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("\t"));
        EXPECT_TRUE(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), next) << "Shift+Tab goes back round the window";
    }

    TEST_F(MemoEditTest, ShouldOpenAWebLinkClickedInAReadOnlyMemoThroughTheDesktop)
    {
        // The opener writes into this local list, so it is taken out again further down, before
        // the list goes out of scope.
        QStringList opened;
        SetShellOpenerForTesting([&opened](const QUrl& url) {
            opened.push_back(url.toString());
            return true;
        });
        ASSERT_TRUE(ReadRtf("{\\rtf1 Go {\\field{\\*\\fldinst HYPERLINK "
                            "\"https://example.org/\"}{\\fldrslt there}} or {\\field{\\*\\fldinst "
                            "HYPERLINK \"file:///bin/sh\"}{\\fldrslt here}}}",
            *memo->document()));
        // Clicks just after the first letter of the last place where `text` occurs. The last one
        // matters: in "Go there or here", "here" is first found at 4, inside "there", and last at
        // 12, the second link. The click then goes to position 13.
        const auto clickOn = [this](const QString& text) {
            QTextCursor at(memo->document());
            at.setPosition(memo->toPlainText().lastIndexOf(text) + 1);
            QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->cursorRect(at).center());
        };

        clickOn(QStringLiteral("there")); // editable: a click only places the caret
        EXPECT_TRUE(opened.isEmpty());
        memo->setReadOnly(true);
        clickOn(QStringLiteral("there"));
        // The whole list is compared, so a second opening of the same address would fail as well.
        EXPECT_EQ(opened.join(' ').toStdString(), "https://example.org/");
        clickOn(QStringLiteral("here")); // no program or local file is opened from a memo
        EXPECT_EQ(opened.join(' ').toStdString(), "https://example.org/");
        // Plain text outside both links: a click on it opens nothing.
        clickOn(QStringLiteral("Go"));
        SetShellOpenerForTesting(nullptr);
        EXPECT_EQ(opened.join(' ').toStdString(), "https://example.org/");
    }

    TEST_F(MemoEditTest, ShouldKeepHiddenTextAndLinksThroughCopyAndPaste)
    {
        ASSERT_TRUE(ReadRtf("{\\rtf1 see{\\v secret}{\\field{\\*\\fldinst HYPERLINK "
                            "\"https://example.org/\"}{\\fldrslt site}} end}",
            *memo->document()));
        memo->selectAll();
        memo->copy();
        // Drops the selection, which the paste would otherwise replace; the memo would then hold
        // one copy and not the two counted below.
        memo->moveCursor(QTextCursor::End);
        memo->paste();

        QStringList hidden, links;
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                // A fragment is a run of text in one character format, so the link and the hidden
                // text's carrier are each met apart from the plain words around them.
                const QTextCharFormat format = it.fragment().charFormat();
                if (!HiddenTextOf(format).isEmpty())
                    hidden << HiddenTextOf(format);
                if (format.isAnchor())
                    links << format.anchorHref() + QLatin1Char('=') + it.fragment().text();
            }
        // One from the original and one from the pasted copy.
        EXPECT_EQ(hidden, QStringList({ "secret", "secret" }));
        EXPECT_EQ(links, QStringList({ "https://example.org/=site", "https://example.org/=site" }));
    }

    TEST_F(MemoEditTest, ShouldPasteRichTextFromOtherProgramsOrFallBackToPlainText)
    {
        auto* rich = new QMimeData;
        rich->setData(QStringLiteral("text/rtf"), "{\\rtf1 {\\b Bold} {\\i slanted}}");
        // Differs from the rich text on purpose, so the memo's content tells which of the two was
        // pasted.
        rich->setText(QStringLiteral("flat"));
        // The clipboard takes ownership of the data, so the test does not delete it.
        QApplication::clipboard()->setMimeData(rich);
        memo->paste();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("Bold slanted"));
        EXPECT_EQ(FormatAt(0).fontWeight(), QFont::Bold);
        // "slanted" starts at 5, after "Bold" and the space, so 6 lies inside it.
        EXPECT_TRUE(FormatAt(6).fontItalic());

        memo->clear();
        auto* unreadable = new QMimeData;
        // The length is given because the first byte is zero; read as a C string, the array would
        // be empty.
        unreadable->setData(QStringLiteral("application/rtf"), QByteArray("\0\1\2", 3));
        unreadable->setText(QStringLiteral("flat"));
        QApplication::clipboard()->setMimeData(unreadable);
        memo->paste();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("flat"));
    }

    TEST_F(MemoEditTest, ShouldWrapAnywhereOncePastedWordsWouldBeSlowToWrap)
    {
        // The limit lies between 10,000 and 10,001 characters without a break. The last case has
        // 5,001 bold and 5,000 plain ones: neither run is over the limit alone, but together they
        // form one word of 10,001, so a change of format does not end a word.
        const struct {
            const char* type;
            QByteArray data;
            QTextOption::WrapMode wrap;
        } cases[] = {
            { "text/plain", "a few short words", QTextOption::WrapAtWordBoundaryOrAnywhere },
            { "text/plain", QByteArray(10'000, 'a'), QTextOption::WrapAtWordBoundaryOrAnywhere },
            { "text/plain", QByteArray(10'001, 'a'), QTextOption::WrapAnywhere },
            { "text/html", "<b>" + QByteArray(10'001, 'a') + "</b>", QTextOption::WrapAnywhere },
            { "text/rtf",
                "{\\rtf1 {\\b " + QByteArray(5'001, 'a') + "}" + QByteArray(5'000, 'a') + "}",
                QTextOption::WrapAnywhere },
        };
        for (const auto& c : cases) {
            // Set back for each case; otherwise the WrapAnywhere left by the third would let the
            // later ones pass without the paste doing anything.
            memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            memo->clear();
            auto* data = new QMimeData;
            data->setData(QLatin1String(c.type), c.data);
            QApplication::clipboard()->setMimeData(data);
            memo->paste();
            EXPECT_EQ(memo->wordWrapMode(), c.wrap) << c.type << " " << c.data.size();
            // The shortest text, "a few short words", has 17 characters; this shows that each
            // paste really arrived.
            EXPECT_GE(memo->toPlainText().size(), 17) << c.type;
        }
    }

} // namespace
} // namespace tallowin::testing
