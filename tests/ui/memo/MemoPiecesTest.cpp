// Editing a memo whose long paragraph is shown in pieces saves what the same edit saves in the
// memo read whole: Enter, a paste and the paragraph buttons act on the paragraph the user sees.
#include "platform/rtf/RtfDocumentBuilder.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "ui/memo/MemoWindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextBlock>
#include <QTextList>
#include <chrono>
#include <functional>

namespace tallowin::testing {
namespace {
    // A short paragraph, one of about 24,000 characters in words of two formats, a short one.
    QByteArray LongParagraphMemo()
    {
        QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Before\\par ";
        for (int i = 0; i < 4'000; ++i)
            rtf += (i % 2 ? "{\\b w" : "x") + QByteArray::number(10'000 + i) + (i % 2 ? "} " : " ");
        return rtf + "\\par After\\par}";
    }

    struct Edit {
        const char* name;
        int piece; // the block of the long paragraph where it happens, 0 for its first
        int into; // characters into that block
        std::function<void(QTextEdit& memo, QWidget& window)> act;
    };

    void Press(QTextEdit& memo, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&memo, key, modifiers);
    }

    void ClickOn(QWidget& window, const char* button)
    {
        QTest::mouseClick(FindControl<QToolButton>(&window, QLatin1String(button)), Qt::LeftButton);
    }

    class MemoPiecesTest : public MemoWindowTest {
    protected:
        void ShowInPieces(const QByteArray& rtf)
        {
            rtf::DocumentModel model;
            ASSERT_TRUE(ReadRtfModel(rtf, model));
            const bool anywhere = rtf::WrapsAnywhere(model);
            rtf::DocumentFill fill(std::move(model), *memo->document(), anywhere, true);
            ASSERT_TRUE(fill.Step(std::chrono::steady_clock::time_point::max()));
        }
        // Where the edit happens in the memo as shown in pieces, as a position in the text of
        // the memo read whole (each piece's start is no character there).
        [[nodiscard]] int WholePosition(int piece, int into) const
        {
            int soft = 0;
            QTextBlock block = memo->document()->findBlockByNumber(1);
            for (int i = 0; i < piece; ++i, block = block.next())
                soft += block.next().blockFormat().boolProperty(ContinuesParagraphProperty) ? 1 : 0;
            return block.position() + into - soft;
        }
        void Place(int position)
        {
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(position);
            memo->setTextCursor(cursor);
        }
    };

    TEST_F(MemoPiecesTest, ShouldSaveAnEditInPiecesAsTheSameEditInTheWholeParagraph)
    {
        const QByteArray rtf = LongParagraphMemo();
        const std::vector<Edit> edits {
            { "Typing", 2, 100, [](QTextEdit& m, QWidget&) { QTest::keyClicks(&m, "typed"); } },
            { "EnterInAPiece", 2, 100, [](QTextEdit& m, QWidget&) { Press(m, Qt::Key_Return); } },
            { "EnterAtAPiecesStart", 1, 0,
                [](QTextEdit& m, QWidget&) { Press(m, Qt::Key_Return); } },
            { "EnterThenUndo", 2, 100,
                [](QTextEdit& m, QWidget&) {
                    Press(m, Qt::Key_Return);
                    Press(m, Qt::Key_Z, Qt::ControlModifier);
                } },
            { "PasteOfTwoParagraphs", 1, 50,
                [](QTextEdit& m, QWidget&) {
                    auto* data = new QMimeData;
                    data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi {\\i one}\\par two}");
                    QApplication::clipboard()->setMimeData(data);
                    Press(m, Qt::Key_V, Qt::ControlModifier);
                } },
            { "Centre", 3, 10, [](QTextEdit&, QWidget& w) { ClickOn(w, "CenterAlignSB"); } },
            { "Bullets", 2, 10, [](QTextEdit&, QWidget& w) { ClickOn(w, "BulletSB"); } },
        };
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            ShowInPieces(rtf);
            ASSERT_TRUE(memo->document()
                            ->findBlockByNumber(1 + edit.piece)
                            .blockFormat()
                            .boolProperty(ContinuesParagraphProperty)
                || edit.piece == 0);
            const int whole = WholePosition(edit.piece, edit.into);
            Place(memo->document()->findBlockByNumber(1 + edit.piece).position() + edit.into);
            memo->setFocus();
            edit.act(*memo, window);
            const QByteArray pieced = WriteRtf(*memo->document());
            if (std::string(edit.name) == "Bullets") { // one bullet, on the paragraph's first piece
                for (QTextBlock block = memo->document()->findBlockByNumber(1);
                     block.isValid() && block.blockNumber() < memo->document()->blockCount() - 1;
                     block = block.next())
                    EXPECT_EQ(block.textList() != nullptr, block.blockNumber() == 1)
                        << block.blockNumber();
            }

            ASSERT_TRUE(ReadRtf(rtf, *memo->document()));
            ASSERT_EQ(memo->document()->blockCount(), 3);
            Place(whole);
            memo->setFocus();
            edit.act(*memo, window);
            EXPECT_EQ(pieced, WriteRtf(*memo->document()));
        }
    }

    // Copied across the end of a piece, the text goes to the clipboard as in one paragraph.
    TEST_F(MemoPiecesTest, ShouldCopyAcrossAPiecesEndAsFromTheWholeParagraph)
    {
        const QByteArray rtf = LongParagraphMemo();
        ShowInPieces(rtf);
        const int pieceStart = memo->document()->findBlockByNumber(2).position();
        const int whole = WholePosition(1, 0);
        Select(pieceStart - 30, pieceStart + 30);
        memo->copy();
        const QMimeData* pieced = QApplication::clipboard()->mimeData();
        const QString text = pieced->text();
        const QByteArray copied = pieced->data(QStringLiteral("text/rtf"));
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        const qsizetype paragraphs = pieced->html().count(QStringLiteral("<p "));

        ASSERT_TRUE(ReadRtf(rtf, *memo->document()));
        Select(whole - 29, whole + 30);
        memo->copy();
        EXPECT_EQ(text, QApplication::clipboard()->mimeData()->text());
        EXPECT_EQ(
            paragraphs, QApplication::clipboard()->mimeData()->html().count(QStringLiteral("<p ")));
        EXPECT_EQ(copied, QApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")));
    }

} // namespace
} // namespace tallowin::testing
