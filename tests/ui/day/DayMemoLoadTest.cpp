// A large memo in the day window: read in the background while the window answers, shown as the
// same document as a read at once, with Edit only after it; cancelled, superseded by another
// task's memo, or cut short by closing the window, without anything written over its file.
#include "platform/rtf/RtfFile.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "ui/day/DayWindowFixture.h"
#include "ui/memo/MemoLoad.h"
#include "ui/support/BoxRecorder.h"

#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTimer>
#include <map>

namespace tallowin::testing {
namespace {

    // Rich text of `copies` pieces in many formats: fonts, sizes, colours, bold and italic
    // runs, hidden text, a link, centred paragraphs and a bulleted list; about 330 bytes each.
    std::string LargeMemo(const std::string& name, int copies)
    {
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                          "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}"
                          "\\f0\\fs20 "
            + name + "\\par ";
        for (int i = 0; i < copies; ++i)
            rtf += "\\pard\\qc{\\f1\\fs28\\b Heading " + std::to_string(i)
                + "}\\par\\pard plain {\\b bold}{\\i\\cf1 red italic} and {\\ul\\cf2 blue}"
                  "{\\v hidden} {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}"
                  "{\\fldrslt link}} text\\par"
                  "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent200{\\pntxtb\\'b7}}"
                  "\\fi-200\\li200 item {\\super 2}{\\sub x}\\par\\pard\n";
        return rtf + "}";
    }

    // The document as a sequence of runs: each paragraph's format and list (its style and
    // which list of the document it is, by order), and each fragment's text and character
    // format.
    struct MemoRun {
        int paragraph;
        QTextBlockFormat block;
        int listStyle;
        int list;
        QString text;
        QTextCharFormat format;
        bool operator==(const MemoRun&) const = default;
    };

    std::vector<MemoRun> Runs(const QTextDocument& document)
    {
        std::vector<MemoRun> runs;
        std::map<const QTextList*, int> lists;
        int paragraph = 0;
        for (QTextBlock block = document.begin(); block.isValid();
             block = block.next(), ++paragraph) {
            // The list's object number is the document's own: compared as `list` instead.
            QTextBlockFormat format = block.blockFormat();
            format.clearProperty(QTextFormat::ObjectIndex);
            const QTextList* list = block.textList();
            const int number
                = list ? lists.emplace(list, static_cast<int>(lists.size())).first->second : -1;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                runs.push_back({ paragraph, format, list ? list->format().style() : 0, number,
                    it.fragment().text(), it.fragment().charFormat() });
        }
        return runs;
    }

    int Pointer()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor == nullptr ? -1 : static_cast<int>(cursor->shape());
    }

    class DayMemoLoadTest : public DayWindowTest {
    protected:
        // Tasks A, B and C with memos; A's and B's are large.
        void OpenWithLargeMemos()
        {
            WriteTaskFile({ EveryDayTask("Task A", IdA), EveryDayTask("Task B", IdB),
                EveryDayTask("Task C", IdC) });
            WriteMemo(IdA, LargeMemo("memo of A", 600));
            WriteMemo(IdB, LargeMemo("memo of B", 600));
            WriteMemo(IdC, "memo of C");
            OpenForm();
            ShowMonthOf(2008, 1);
        }

        static bool Loading(TDayForm& form) { return In<QFrame>(form, "MemoLoading")->isVisible(); }
        static bool WaitForTheMemo(TDayForm& form)
        {
            return QTest::qWaitFor([&form] { return !Loading(form); }, 20'000);
        }
        static QString FirstLine(TDayForm& form)
        {
            return MemoOf(form)->document()->firstBlock().text();
        }

        // Memos over 1 KB are read in the background here.
        const BackgroundMemoBytesForTesting background_ { 1024 };
    };

    TEST_F(DayMemoLoadTest, ShouldReadALargeMemoWhileTheWindowAnswersAndShowWhatAReadAtOnceShows)
    {
        OpenWithLargeMemos();
        BoxRecorder boxes({ MessageResult::Ok }); // the Edit warning, the recurring question
        OnSelectedTask(15, 2, [&](TDayForm& form) {
            SelectDayItem(form, 1);
            // Under way, not done: the event loop runs while B's memo is read.
            EXPECT_TRUE(Loading(form));
            EXPECT_TRUE(MemoOf(form)->toPlainText().isEmpty());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
            EXPECT_EQ(Pointer(), Qt::BusyCursor);
            int ticks = 0;
            int ticksWhenShown = -1;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
            timer.start(0);
            QObject::connect(
                MemoOf(form), &QTextEdit::textChanged, &timer, [&] { ticksWhenShown = ticks; });
            ASSERT_TRUE(WaitForTheMemo(form));
            EXPECT_GT(ticksWhenShown, 0) << "the window was frozen until the memo came";
            EXPECT_EQ(Pointer(), -1);
            EXPECT_TRUE(In<QPushButton>(form, "EditBT")->isEnabled());

            QTextDocument atOnce;
            atOnce.setDefaultFont(MemoOf(form)->font());
            ASSERT_TRUE(LoadRtfFile(DataFile("Default-302"), atOnce));
            const QTextDocument& shown = *MemoOf(form)->document();
            EXPECT_EQ(shown.defaultFont(), atOnce.defaultFont());
            EXPECT_EQ(shown.defaultTextOption().wrapMode(), atOnce.defaultTextOption().wrapMode());
            const std::vector<MemoRun> expected = Runs(atOnce);
            const std::vector<MemoRun> runs = Runs(shown);
            ASSERT_EQ(runs.size(), expected.size());
            ASSERT_GT(runs.size(), 6000U);
            for (std::size_t i = 0; i < runs.size(); ++i)
                ASSERT_TRUE(runs[i] == expected[i])
                    << "run " << i << " (" << runs[i].text.toStdString() << ")";

            // What was read in the background is edited and saved as any memo.
            EditAndType(form, QStringLiteral("typed"));
            Press(form, "SaveBT");
        });
        EXPECT_NE(Memo(IdB).find("typed"), std::string::npos);
    }

    // One paragraph of about 150,000 characters, in words of two formats by turns.
    std::string LongParagraph()
    {
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
        for (int i = 0; i < 25'000; ++i)
            rtf += (i % 2 ? "{\\b w" : "x") + std::to_string(10'000 + i % 10'000)
                + (i % 2 ? "} " : " ");
        return rtf + "\\par}";
    }

    // A long paragraph is built into the memo a step at a time, in pieces, and shows while the
    // window answers; edited and saved, it is written as the same edit of the memo read whole.
    TEST_F(DayMemoLoadTest, ShouldShowALongParagraphAsItIsBuiltAndSaveItWhole)
    {
        OpenWithLargeMemos();
        const std::string memo = LongParagraph();
        WriteMemo(IdB, memo);
        BoxRecorder boxes({ MessageResult::Ok });
        OnSelectedTask(15, 2, [&](TDayForm& form) {
            SelectDayItem(form, 1);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !MemoOf(form)->document()->isEmpty() || !Loading(form); }, 20'000));
            ASSERT_TRUE(Loading(form)) << "shown only once all of it was built";
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
            const auto* print = form.findChild<QAction*>(QStringLiteral("Print2"));
            EXPECT_FALSE(print->isEnabled()) << "part of the memo would be printed";
            int ticks = 0;
            QTimer timer;
            QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
            timer.start(0);
            ASSERT_TRUE(WaitForTheMemo(form));
            EXPECT_GT(ticks, 0) << "the window was frozen while the memo was built";
            EXPECT_GT(MemoOf(form)->document()->blockCount(), 30);
            EXPECT_TRUE(In<QPushButton>(form, "EditBT")->isEnabled());
            EXPECT_TRUE(print->isEnabled());
            EditAndType(form, QStringLiteral("typed"));
            Press(form, "SaveBT");
        });
        QTextDocument whole;
        whole.setDefaultFont(MemoDefaultFont());
        ASSERT_TRUE(ReadRtf(QByteArray::fromStdString(memo), whole));
        QTextCursor end(&whole);
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("typed"));
        EXPECT_EQ(Memo(IdB), WriteRtf(whole).toStdString());
    }

    // Cancelled while it is built: the part built goes, and nothing can be saved over the file.
    TEST_F(DayMemoLoadTest, ShouldDropWhatWasBuiltWhenCancelledWhileItIsBuilt)
    {
        OpenWithLargeMemos();
        WriteMemo(IdB, LongParagraph());
        const std::string before = Memo(IdB);
        BoxRecorder boxes({ MessageResult::Ok });
        OnSelectedTask(15, 2, [&](TDayForm& form) {
            SelectDayItem(form, 1);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !MemoOf(form)->document()->isEmpty() || !Loading(form); }, 20'000));
            ASSERT_TRUE(Loading(form));
            Press(form, "CancelLoadBT");
            EXPECT_FALSE(Loading(form));
            EXPECT_EQ(Pointer(), -1);
            QTest::qWait(200); // a fill that went on would show by now
            EXPECT_TRUE(MemoOf(form)->document()->isEmpty());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
            EditAndType(form, QStringLiteral("typed"));
            Press(form, "SaveBT");
            EXPECT_FALSE(In<QPushButton>(form, "SaveBT")->isEnabled());
        });
        EXPECT_EQ(Memo(IdB), before);
    }

    // A memo read in the background that the reader refuses is reported over the window, and
    // nothing is offered that could write over it.
    TEST_F(DayMemoLoadTest, ShouldReportALargeMemoThatCannotBeReadOnlyWhenItsReadEnds)
    {
        OpenWithLargeMemos();
        std::string binary(4096, 'x');
        binary[100] = '\0';
        WriteMemo(IdB, binary);
        std::vector<int> pointerAtMessages;
        BoxRecorder boxes({ MessageResult::Ok });
        SetMessageBoxResponderForTesting([&](const MessageBoxRequest& box) {
            boxes.boxes.push_back(box);
            pointerAtMessages.push_back(Pointer());
            return MessageResult::Ok;
        });
        OnSelectedTask(15, 0, [&](TDayForm& form) {
            SelectDayItem(form, 1);
            EXPECT_TRUE(boxes.boxes.empty());
            ASSERT_TRUE(WaitForTheMemo(form));
            ASSERT_EQ(boxes.boxes.size(), 1U);
            EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("Default-302")));
            EXPECT_EQ(boxes.boxes[0].owner, &form);
            EXPECT_EQ(pointerAtMessages, std::vector<int> { -1 });
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
            EditAndType(form, QStringLiteral("typed"));
            Press(form, "SaveBT");
        });
        EXPECT_EQ(Memo(IdB), binary);
    }

    enum class Cancelling { Button, Escape };

    class DayMemoCancelTest : public DayMemoLoadTest,
                              public ::testing::WithParamInterface<Cancelling> { };

    TEST_P(DayMemoCancelTest, ShouldLeaveTheMemoEmptyEditOffAndTheFileAsItWas)
    {
        OpenWithLargeMemos();
        const std::string before = Memo(IdB);
        BoxRecorder boxes({ MessageResult::Ok });
        bool stayedOpen = false;
        OnSelectedTask(15, 2, [&](TDayForm& form) {
            SelectDayItem(form, 1);
            ASSERT_TRUE(Loading(form));
            if (GetParam() == Cancelling::Button)
                Press(form, "CancelLoadBT");
            else
                QTest::keyClick(DayList(form), Qt::Key_Escape);
            stayedOpen = form.isVisible();
            EXPECT_FALSE(Loading(form));
            EXPECT_EQ(Pointer(), -1);
            QTest::qWait(200); // a read that went on would show by now
            EXPECT_TRUE(MemoOf(form)->toPlainText().isEmpty());
            EXPECT_FALSE(In<QPushButton>(form, "EditBT")->isEnabled());
            EditAndType(form, QStringLiteral("typed"));
            Press(form, "SaveBT");
            EXPECT_FALSE(In<QPushButton>(form, "SaveBT")->isEnabled());
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(Memo(IdB), before);
    }

    INSTANTIATE_TEST_SUITE_P(Ways, DayMemoCancelTest,
        ::testing::Values(Cancelling::Button, Cancelling::Escape),
        [](const ::testing::TestParamInfo<Cancelling>& info) {
            return info.param == Cancelling::Button ? "Button" : "Escape";
        });

    // Another task selected while a memo is read: its memo is shown, and the one being read
    // never appears under it, whether the new memo is read at once or in the background too.
    TEST_F(DayMemoLoadTest, ShouldShowTheMemoOfTheTaskSelectedLastWhileAnotherWasRead)
    {
        OpenWithLargeMemos();
        struct Case {
            int then;
            const char* shown;
        };
        for (const Case c : { Case { 2, "memo of C" }, Case { 0, "memo of A" } }) {
            BoxRecorder boxes({ MessageResult::Ok });
            OnSelectedTask(15, 2, [&](TDayForm& form) {
                SelectDayItem(form, 1);
                ASSERT_TRUE(Loading(form));
                SelectDayItem(form, c.then == 2 ? 0 : 2); // away from B, then to the task
                SelectDayItem(form, c.then);
                ASSERT_TRUE(WaitForTheMemo(form));
                QTest::qWait(200); // a read that went on would show by now
                EXPECT_EQ(FirstLine(form), QString::fromLatin1(c.shown)) << c.shown;
                EXPECT_TRUE(In<QPushButton>(form, "EditBT")->isEnabled());
                EditAndType(form, QStringLiteral(" typed"));
                Press(form, "SaveBT");
            });
            EXPECT_EQ(Memo(IdB).find("typed"), std::string::npos) << c.shown;
        }
        EXPECT_NE(Memo(IdC).find("memo of C typed"), std::string::npos);
        EXPECT_NE(Memo(IdA).find("typed"), std::string::npos);
    }

    TEST_F(DayMemoLoadTest, ShouldCloseAtOnceWhileAMemoIsReadAndWriteNothing)
    {
        OpenWithLargeMemos();
        const std::string before = Memo(IdB);
        BoxRecorder boxes;
        OnSelectedTask(15, 2, [&](TDayForm& form) {
            SelectDayItem(form, 1);
            ASSERT_TRUE(Loading(form));
            Press(form, "CloseBT");
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(Pointer(), -1);
        QTest::qWait(200); // a read that went on would end by now, in a window gone
        EXPECT_TRUE(boxes.boxes.empty()) << "no save question for a memo not shown";
        EXPECT_EQ(Memo(IdB), before);
    }

} // namespace
} // namespace tallowin::testing
