// A memo built a step at a time, its long paragraphs in pieces: every piece within its size and
// cut where it may be, the pieces marked, and the memo written back exactly as one read at once.
#include "platform/rtf/RtfDocumentBuilder.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfTestSupport.h"
#include "platform/rtf/RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <chrono>
#include <gtest/gtest.h>

namespace tallowin {
namespace {
    using rtf::PieceChars;
    using rtf::PieceSlack;

    // `count` words of five characters and a space, every other one bold: six characters each.
    std::string Words(int count, int first = 0)
    {
        std::string rtf;
        for (int i = first; i < first + count; ++i) {
            char word[32];
            std::snprintf(word, sizeof word, i % 2 ? "{\\b w%04d} " : "x%04d ", i % 10'000);
            rtf += word;
        }
        return rtf;
    }

    struct PiecesCase {
        const char* name;
        std::string bytes;
        bool spaces; // the long paragraph has white space to cut after
    };
    void PrintTo(const PiecesCase& c, std::ostream* out)
    {
        *out << c.name;
    }

    std::vector<PiecesCase> Cases()
    {
        const std::string start = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
        // A word of 12,000 characters with a surrogate pair (U+1F600) across the place of the
        // hard cut after PieceChars + PieceSlack.
        std::string word(static_cast<std::size_t>(PieceChars + PieceSlack - 1), 'a');
        word += "\\u-10179?\\u-8704?" + std::string(12'000 - word.size(), 'b');
        std::string plain(30'000, 'p');
        for (std::size_t i = 7; i < plain.size(); i += 11)
            plain[i] = ' ';
        return {
            { "WordsInTwoFormats", start + "Before\\par " + Words(12'000) + "\\par After\\par}",
                true },
            { "OneLongWord", start + word + "\\par}", false },
            { "LongBulletedParagraph",
                start
                    + "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent200{\\pntxtb\\'b7}}"
                      "\\fi-200\\li200 "
                    + Words(3'000) + "\\par\\pard\\qc after\\par}",
                true },
            { "HiddenTextAndALinkAcrossAPieceEnd",
                start + Words(640)
                    + "{\\v hidden}{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}"
                      "{\\fldrslt "
                    + Words(200, 640) + "}}" + Words(2'000, 840) + "\\par}",
                true },
            { "PlainTextWithALongLine", plain + "\r\nsecond line\r\n", true },
        };
    }

    class RtfPiecesTest : public ::testing::TestWithParam<PiecesCase> { };

    TEST_P(RtfPiecesTest, ShouldBuildLongParagraphsInPiecesAndWriteThemBackAsOne)
    {
        const QByteArray bytes = QByteArray::fromStdString(GetParam().bytes);
        QTextDocument atOnce;
        ASSERT_TRUE(ReadRtf(bytes, atOnce));

        rtf::DocumentModel model;
        ASSERT_TRUE(ReadRtfModel(bytes, model));
        QTextDocument pieced;
        pieced.setUndoRedoEnabled(true);
        int steps = 0;
        {
            const bool anywhere = rtf::WrapsAnywhere(model);
            rtf::DocumentFill fill(std::move(model), pieced, anywhere, true);
            // A deadline already past: a block a step.
            while (!fill.Step(std::chrono::steady_clock::now()))
                ++steps;
        }
        EXPECT_TRUE(pieced.isUndoRedoEnabled());
        EXPECT_EQ(pieced.defaultTextOption().wrapMode(), atOnce.defaultTextOption().wrapMode());
        EXPECT_EQ(WriteRtf(pieced), WriteRtf(atOnce));

        int continuations = 0;
        QString joined;
        for (QTextBlock block = pieced.begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            const bool continues = block.blockFormat().boolProperty(ContinuesParagraphProperty);
            continuations += continues ? 1 : 0;
            EXPECT_LE(text.size(), PieceChars + PieceSlack + 1)
                << block.blockNumber(); // + a pair's half
            if (continues) {
                EXPECT_FALSE(text.front().isLowSurrogate()) << block.blockNumber();
                EXPECT_EQ(block.textList(), nullptr) << "one bullet to a paragraph";
                if (GetParam().spaces) { // cut after white space where there is some
                    EXPECT_TRUE(block.previous().text().back().isSpace()) << block.blockNumber();
                }
            } else if (block.blockNumber() > 0) {
                joined += QChar::ParagraphSeparator;
            }
            joined += text;
        }
        EXPECT_GE(continuations, 2);
        EXPECT_EQ(pieced.blockCount(), atOnce.blockCount() + continuations);
        EXPECT_EQ(joined, atOnce.toRawText());
        EXPECT_GE(steps, pieced.blockCount() - 1);
    }

    INSTANTIATE_TEST_SUITE_P(Memos, RtfPiecesTest, ::testing::ValuesIn(Cases()),
        [](const ::testing::TestParamInfo<PiecesCase>& info) { return info.param.name; });

    // Plain text built from a model is the document a read at once makes: the same blocks in
    // the document's own formats.
    TEST(RtfPiecesPlainTest, ShouldBuildPlainTextAsAReadAtOnceDoes)
    {
        const QByteArray bytes = "first line\r\n\tsecond\r\n\r\nfourth \xc3\xa9\n";
        QTextDocument atOnce;
        ASSERT_TRUE(ReadRtf(bytes, atOnce));
        rtf::DocumentModel model;
        ASSERT_TRUE(ReadRtfModel(bytes, model));
        EXPECT_TRUE(model.plain);
        QTextDocument built;
        rtf::DocumentFill fill(model, built, rtf::WrapsAnywhere(model), true);
        ASSERT_TRUE(fill.Step(std::chrono::steady_clock::time_point::max()));
        ASSERT_EQ(built.toRawText(), atOnce.toRawText());
        for (QTextBlock a = atOnce.begin(), b = built.begin(); a.isValid();
             a = a.next(), b = b.next()) {
            EXPECT_EQ(b.blockFormat(), a.blockFormat()) << a.blockNumber();
            EXPECT_EQ(b.charFormat(), a.charFormat()) << a.blockNumber();
            for (auto x = a.begin(), y = b.begin(); !x.atEnd(); ++x, ++y)
                EXPECT_EQ(y.fragment().charFormat(), x.fragment().charFormat());
        }
    }

} // namespace
} // namespace tallowin
