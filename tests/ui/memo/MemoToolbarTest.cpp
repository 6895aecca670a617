// The memo's formatting bar: its lists, applying each choice to the selection, following the
// caret without touching the memo, and the memo's Copy/Paste menu.
#include "platform/Shell.h"
#include "platform/rtf/RtfReader.h"
#include "ui/memo/MemoWindowFixture.h"
#include "ui/support/Controls.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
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

    // Drives the memo's formatting bar with clicks, shortcuts and list choices, then checks two
    // sides that have to agree: the formats stored in the document, and the pressed buttons and
    // current list entries. The fixture gives each test a new window, memo and toolbar, so a test
    // builds its own text first. What a bar action reaches depends on the caret and selection at
    // that moment, so the order of typing, selecting and clicking is part of each case. Positions
    // count a paragraph end as one character.
    class MemoToolbarTest : public MemoWindowTest { };

    TEST_F(MemoToolbarTest, ShouldStartWithTheMemoFontAndLeftAlignment)
    {
        QComboBox* names = List("FontNamesCB");
        EXPECT_EQ(names->currentText(), QStringLiteral("MS Sans Serif"));
        EXPECT_FALSE(names->isEditable()) << "choose only";
        // Compares neighbours, which is enough to prove the whole list sorted. Names that differ
        // in case alone compare as 0 and pass in either order.
        for (int i = 1; i < names->count(); ++i)
            EXPECT_LE(names->itemText(i - 1).compare(names->itemText(i), Qt::CaseInsensitive), 0);

        QComboBox* sizes = List("FontSizeCB");
        EXPECT_EQ(sizes->currentText(), QStringLiteral("8"));
        // The count must hold before entry 99 is read below. The ends fit steps of one point: 6 +
        // 99 = 105.
        ASSERT_EQ(sizes->count(), 100);
        EXPECT_EQ(sizes->itemText(0), QStringLiteral("6"));
        EXPECT_EQ(sizes->itemText(99), QStringLiteral("105"));
        EXPECT_EQ(names->width(), 145);
        EXPECT_EQ(sizes->width(), 49);

        // The states come back in the order the names are given, so the expected vector has to
        // follow the same order.
        EXPECT_EQ(Down({ "LeftAlignSB", "CenterAlignSB", "RightAlignSB", "BoldSB", "ItalicSB",
                      "UnderlineSB", "BulletSB" }),
            (std::vector<bool> { true, false, false, false, false, false, false }));
        EXPECT_EQ(memo->font().family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(memo->font().pointSize(), 8);
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    TEST_F(MemoToolbarTest, ShouldAnswerTheRichEditKeysAndShowEachChangeOnTheBar)
    {
        Type(QStringLiteral("text"));
        // Selects the four letters, so positions 0 and 3 in the checks below are the first and
        // last character changed.
        Select(0, 4);
        const auto press = [this](Qt::Key key) { QTest::keyClick(memo, key, Qt::ControlModifier); };

        press(Qt::Key_B);
        press(Qt::Key_I);
        press(Qt::Key_U);
        EXPECT_EQ(FormatAt(0).fontWeight(), QFont::Bold);
        EXPECT_TRUE(FormatAt(3).fontItalic());
        EXPECT_TRUE(FormatAt(3).fontUnderline());
        EXPECT_EQ(Down({ "BoldSB", "ItalicSB", "UnderlineSB" }),
            (std::vector<bool> { true, true, true }));
        // The selection is still in place, so the second press toggles the same text back and the
        // button has to come up with it.
        press(Qt::Key_B);
        EXPECT_EQ(FormatAt(0).fontWeight(), QFont::Normal);
        EXPECT_FALSE(Button("BoldSB")->isChecked());

        // Reads the paragraph afresh at each call, since a block format is a copy that would not
        // follow the next key press.
        const auto alignment = [this] { return AlignmentCode(memo->textCursor().blockFormat()); };
        press(Qt::Key_E);
        EXPECT_EQ(alignment(), 2);
        EXPECT_TRUE(Button("CenterAlignSB")->isChecked());
        press(Qt::Key_R);
        EXPECT_EQ(alignment(), 1);
        EXPECT_TRUE(Button("RightAlignSB")->isChecked());
        press(Qt::Key_L);
        EXPECT_EQ(alignment(), 0);
        EXPECT_TRUE(Button("LeftAlignSB")->isChecked());
        // The text is still selected, so a shortcut that also typed its letter would have replaced
        // it.
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("text"));
    }

    TEST_F(MemoToolbarTest, ShouldOpenTheListsAboutADozenRowsHighWithAScrollBar)
    {
        // The number of fonts depends on the machine, so the checks below work for a long or a
        // short font list, while the size list always has its hundred entries.
        for (const char* name : { "FontSizeCB", "FontNamesCB" }) {
            QComboBox* list = List(name);
            list->showPopup();
            QAbstractItemView* rows = list->view();
            const int row = rows->sizeHintForRow(0);
            // A list of 12 entries or fewer may be lower than ten rows, so it gets no lower bound.
            // With rows of 20 pixels, a longer list has to be 200 to 280 pixels high.
            if (list->count() > 12) {
                EXPECT_GE(rows->height(), 10 * row) << name;
            }
            EXPECT_LE(rows->height(), 14 * row) << name;
            EXPECT_EQ(rows->verticalScrollBar()->isVisible(), list->count() > 12) << name;
            list->hidePopup();
        }
    }

    TEST_F(MemoToolbarTest, ShouldGiveTheAlignmentCodes2Then1Then0)
    {
        Type(QStringLiteral("A paragraph"));
        // Returns the whole block format, so that each step can check the numeric code and Qt's
        // own alignment flag on the same paragraph.
        const auto alignment = [this] { return memo->textCursor().blockFormat(); };

        Click("CenterAlignSB");
        EXPECT_EQ(AlignmentCode(alignment()), 2);
        EXPECT_TRUE(alignment().alignment() & Qt::AlignHCenter);
        Click("RightAlignSB");
        EXPECT_EQ(AlignmentCode(alignment()), 1);
        EXPECT_TRUE(alignment().alignment() & Qt::AlignRight);
        Click("LeftAlignSB");
        EXPECT_EQ(AlignmentCode(alignment()), 0);
        EXPECT_TRUE(alignment().alignment() & Qt::AlignLeft);
        EXPECT_EQ(Down({ "LeftAlignSB", "CenterAlignSB", "RightAlignSB" }),
            (std::vector<bool> { true, false, false }));

        // Left is already down from the click before, so this click shows that pressing the active
        // choice does not release it and leave the three without one.
        Click("LeftAlignSB");
        EXPECT_TRUE(Button("LeftAlignSB")->isChecked()) << "the pressed one stays pressed";
        EXPECT_EQ(AlignmentCode(alignment()), 0);
    }

    TEST_F(MemoToolbarTest, ShouldFollowTheCaretIntoABoldCentredBulletWithoutChangingTheMemo)
    {
        // Given a plain first paragraph and a bold, centred, bulleted second one in 14 points.
        Type(QStringLiteral("plain\n"));
        // Return has already moved the caret into the empty second paragraph, so these choices
        // leave the first one plain.
        Click("BoldSB");
        Click("CenterAlignSB");
        Click("BulletSB");
        // One entry down from the starting size gives the 9 that the bar has to show for this
        // paragraph later.
        Choose("FontSizeCB", Qt::Key_Down); // 8 -> 9
        memo->setFocus();
        Type(QStringLiteral("bold centred"));
        QTextCursor toStart = memo->textCursor();
        toStart.movePosition(QTextCursor::Start);
        memo->setTextCursor(toStart);
        // The caret was moved by code, not by a key, and the bar has to follow that too. This also
        // fixes the starting state, so the later change can come from nothing but the caret's
        // move.
        ASSERT_EQ(Down({ "BoldSB", "BulletSB", "LeftAlignSB", "CenterAlignSB", "RightAlignSB" }),
            (std::vector<bool> { false, false, true, false, false }));
        // Taken after all edits. Comparing the HTML later reveals any format the bar writes back
        // while it merely updates its buttons and lists.
        const QString before = memo->document()->toHtml();

        // When the caret moves into the second paragraph.
        QTest::keyClick(memo, Qt::Key_Down);
        // Puts the caret behind the last letter, where the format before the caret is that of the
        // bold text.
        QTest::keyClick(memo, Qt::Key_End);

        // Then the bar shows its attributes, and nothing of the memo changed.
        EXPECT_EQ(Down({ "BoldSB", "BulletSB", "LeftAlignSB", "CenterAlignSB", "RightAlignSB" }),
            (std::vector<bool> { true, true, false, true, false }));
        EXPECT_EQ(List("FontSizeCB")->currentText(), QStringLiteral("9"));
        EXPECT_EQ(memo->document()->toHtml(), before);

        QTest::keyClick(memo, Qt::Key_Up);
        EXPECT_EQ(Down({ "BoldSB", "BulletSB", "LeftAlignSB", "CenterAlignSB" }),
            (std::vector<bool> { false, false, true, false }));
        EXPECT_EQ(List("FontSizeCB")->currentText(), QStringLiteral("8"));
        EXPECT_EQ(memo->document()->toHtml(), before);
    }

    TEST_F(MemoToolbarTest, ShouldMakeAPartlyItalicSelectionUniformWhenBoldIsToggled)
    {
        Type(QStringLiteral("plain "));
        Click("ItalicSB");
        Type(QStringLiteral("italic"));
        // "plain " and "italic" have six characters each, so 0 to 12 covers both, with the change
        // of style between positions 5 and 6.
        Select(0, 12);
        ASSERT_FALSE(FormatAt(0).fontItalic());
        ASSERT_TRUE(FormatAt(11).fontItalic());

        Click("BoldSB");

        // The first character sets the reference after the click. The test requires one italic
        // state across the selection but accepts either value.
        const bool italic = FormatAt(0).fontItalic();
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(FormatAt(i).fontWeight(), QFont::Bold) << i;
            EXPECT_EQ(FormatAt(i).fontItalic(), italic) << i;
        }
        Click("BoldSB");
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(FormatAt(i).fontWeight(), QFont::Normal) << i;
    }

    // With nothing selected, a style button changes no existing letter: "a" stays plain after the
    // first click, "b" is underlined, and the second click ends it before "c".
    TEST_F(MemoToolbarTest, ShouldApplyStylesAtTheCaretToTheTextTypedNext)
    {
        Type(QStringLiteral("a"));
        Click("UnderlineSB");
        Type(QStringLiteral("b"));
        Click("UnderlineSB");
        Type(QStringLiteral("c"));
        EXPECT_EQ((std::vector<bool> { FormatAt(0).fontUnderline(), FormatAt(1).fontUnderline(),
                      FormatAt(2).fontUnderline() }),
            (std::vector<bool> { false, true, false }));
    }

    TEST_F(MemoToolbarTest, ShouldSetTheChosenSizeAndFontAndGiveTheFocusBack)
    {
        Type(QStringLiteral("some text"));
        Select(0, 4);
        Choose("FontSizeCB", Qt::Key_End);
        // End picks the last entry, 105. Position 4 is the space just behind the selection, and
        // its size of 0 means that the character has no size of its own.
        EXPECT_EQ(FormatAt(0).fontPointSize(), 105);
        EXPECT_EQ(FormatAt(4).fontPointSize(), 0) << "outside the selection: unchanged";
        // Choosing moved the focus to the list, so this holds only if the bar handed it back.
        EXPECT_TRUE(memo->hasFocus());

        Choose("FontNamesCB", Qt::Key_Home);
        const QString first = List("FontNamesCB")->itemText(0);
        EXPECT_EQ(FormatAt(0).font().families().value(0), first);
        EXPECT_TRUE(memo->hasFocus());
    }

    TEST_F(MemoToolbarTest, ShouldShowNoEntryForASizeOrFontTheListsLackAndStillApplyAChoice)
    {
        // Inserted through a cursor, because the bar could not produce this format: 5 points lies
        // below the smallest entry, 6.
        QTextCharFormat odd;
        odd.setFontPointSize(5);
        odd.setFontFamilies({ QStringLiteral("No Such Font Anywhere") });
        memo->textCursor().insertText(QStringLiteral("tiny"), odd);
        Select(0, 4);
        // An index of -1 means no current entry, so the bar does not keep showing the previous
        // value or the nearest one.
        EXPECT_EQ(List("FontSizeCB")->currentIndex(), -1);
        EXPECT_EQ(List("FontNamesCB")->currentIndex(), -1);

        Choose("FontSizeCB", Qt::Key_Home);
        EXPECT_EQ(FormatAt(0).fontPointSize(), 6);
    }

    TEST_F(MemoToolbarTest, ShouldTurnBulletsOnAndOffForTheSelectedParagraphs)
    {
        Type(QStringLiteral("one\ntwo\nthree"));
        // "one" and its paragraph end take positions 0 to 3, so "two" starts at 4 and the
        // selection covers just its first letter. That is enough to bullet the whole paragraph.
        Select(0, 5); // "one" and the start of "two"
        Click("BulletSB");
        const auto bulleted = [this](int block) {
            const QTextList* list = memo->document()->findBlockByNumber(block).textList();
            // A paragraph outside any list gives a null list, so the pointer is tested before its
            // style is read.
            return list && list->format().style() == QTextListFormat::ListDisc;
        };
        EXPECT_EQ((std::vector<bool> { bulleted(0), bulleted(1), bulleted(2) }),
            (std::vector<bool> { true, true, false }));

        Click("BulletSB");
        EXPECT_EQ((std::vector<bool> { bulleted(0), bulleted(1), bulleted(2) }),
            (std::vector<bool> { false, false, false }));
        // Leaving the list must not leave an indent behind on the paragraph.
        EXPECT_EQ(memo->document()->findBlockByNumber(0).blockFormat().indent(), 0);
    }

    TEST_F(MemoToolbarTest, ShouldInsertAParagraphWithEnterOnAnEmptyLineAfterBulletsAreOff)
    {
        Click("BulletSB");
        Type(QStringLiteral("item\n"));
        // Return at the end of a bulleted item carries the list on to the new, empty paragraph.
        // This has to be so before the next click can turn it off.
        ASSERT_NE(memo->textCursor().currentList(), nullptr);
        Click("BulletSB");
        ASSERT_EQ(memo->textCursor().currentList(), nullptr);

        QTest::keyClick(memo, Qt::Key_Return);
        // Return has to add a third paragraph here. Two line breaks in the plain text stand for
        // three paragraphs, the last two empty.
        EXPECT_EQ(memo->document()->blockCount(), 3);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("item\n\n"));
    }

    TEST_F(MemoToolbarTest, ShouldShowCharacterAndParagraphAttributesFromTheStartOfASelection)
    {
        // A plain left paragraph, then a bold centred one.
        Type(QStringLiteral("plain\n"));
        Click("BoldSB");
        Click("CenterAlignSB");
        Type(QStringLiteral("bold"));
        const int end = memo->textCursor().position();

        // Selects the same text forwards and backwards. The caret ends behind the bold text in the
        // first pass and in the plain text in the second, so a bar that read the format at the
        // caret would fail the first.
        for (const auto& [anchor, caret] : { std::pair { 0, end }, std::pair { end, 0 } }) {
            Select(anchor, caret);
            EXPECT_EQ(Down({ "BoldSB", "LeftAlignSB", "CenterAlignSB" }),
                (std::vector<bool> { false, true, false }))
                << "selected from " << anchor << " to " << caret;
        }
    }

    TEST_F(MemoToolbarTest, ShouldLeaveParagraphsAloneWhileTheWindowForbidsChangingThem)
    {
        Type(QStringLiteral("read only"));
        // The toolbar asks this callback whether paragraphs may change. Refusing leaves the
        // alignment and list untouched, although the clicked alignment button still goes down.
        toolbar->SetParagraphChangesAllowed([] { return false; });
        Click("CenterAlignSB");
        Click("BulletSB");
        EXPECT_TRUE(Button("CenterAlignSB")->isChecked());
        EXPECT_EQ(AlignmentCode(memo->textCursor().blockFormat()), 0);
        EXPECT_EQ(memo->textCursor().currentList(), nullptr);
    }

    TEST_F(MemoToolbarTest, ShouldCopyAndPasteTextWithItsFormatting)
    {
        Click("BoldSB");
        Type(QStringLiteral("bold"));
        Click("BoldSB");
        Type(QStringLiteral(" plain "));
        Select(0, 4);

        // Through the window, as the system delivers it, so that the press asks for the menu.
        QTest::mousePress(window.windowHandle(), Qt::RightButton, {},
            memo->viewport()->mapTo(&window, QPoint(5, 5)));
        auto* menu = window.findChild<QMenu*>(QStringLiteral("PopupMenu1"));
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        // Both actions are triggered through these pointers, the second after the menu is hidden,
        // so the menu has to outlive its hiding.
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->objectName(), QStringLiteral("Copy1"));
        EXPECT_EQ(items[0]->text(), QStringLiteral("Copy"));
        EXPECT_EQ(items[1]->objectName(), QStringLiteral("Paste1"));
        EXPECT_EQ(items[1]->text(), QStringLiteral("Paste"));
        items[0]->trigger();
        menu->hide();

        // Drops the selection as well, so the paste adds to the end instead of replacing "bold".
        memo->moveCursor(QTextCursor::End);
        items[1]->trigger();
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("bold plain bold"));
        // "bold" and " plain " take positions 0 to 10, so the pasted word starts at 11 and 12 is
        // its second letter. Position 6 lies inside "plain".
        EXPECT_EQ(FormatAt(12).fontWeight(), QFont::Bold);
        EXPECT_EQ(FormatAt(6).fontWeight(), QFont::Normal);
        // Typed text has the memo's font; the pasted copy keeps its look.
        const QFont shown = FormatAt(12).font().resolve(memo->document()->defaultFont());
        // Resolving keeps what the pasted format sets itself and fills the rest from the
        // document's font, so the check holds whether or not the paste names its font.
        EXPECT_EQ(shown.family(), QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(shown.pointSizeF(), 8.0);
    }

} // namespace
} // namespace tallowin::testing
