// The reader on damaged and hostile input: bounded work and memory, a clear refusal or a
// partial document, never a crash.
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfTestSupport.h"

#include <QTextDocument>
#include <QTextListFormat>
#include <gtest/gtest.h>

namespace tallowin {
namespace {
    using namespace Qt::Literals::StringLiterals;

    // The depth counts the outer rtf1 group, hence one brace fewer is added in front than behind:
    // a depth of 3 around "x" gives "{\rtf1 {{x}}}". The depth must be at least 1.
    QByteArray Nested(int depth, const QByteArray& inner)
    {
        return "{\\rtf1 " + QByteArray(depth - 1, '{') + inner + QByteArray(depth, '}');
    }

    TEST(RtfBadInput, ShouldReadGroupsNestedPastTheLimitAsPartOfTheDeepestGroupKept)
    {
        QTextDocument document;
        // Exactly 256 groups, the deepest nesting in which each group still has formatting of its
        // own.
        ASSERT_TRUE(ReadRtf(Nested(256, "deep"), document));
        EXPECT_EQ(document.toPlainText(), "deep");

        // Past 256 groups the formatting of deeper groups stays in force until the 256th ends.
        ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 " + QByteArray(255, '{')
                + "{\\b{\\i deeper}more}" + QByteArray(255, '}') + " after}",
            document));
        EXPECT_EQ(document.toPlainText(), "deepermore after");
        EXPECT_EQ(
            testing::RunAt(document, "deeper"), (testing::RunView { "Arial", 12, true, true }));
        // The rtf1 group and 255 braces make 256, so \b opens the 257th group and \i the 258th.
        // The brace before "more" ends only the 258th, which restores nothing, and the text stays
        // italic.
        EXPECT_EQ(testing::RunAt(document, "more"), (testing::RunView { "Arial", 12, true, true }));
        // The excess closing braces must be counted without ending a kept group. The 255 that
        // follow then lead back to the rtf1 group, where Arial was chosen but neither bold nor
        // italic.
        EXPECT_EQ(testing::RunAt(document, "after"), (testing::RunView { "Arial", 12 }));

        // None of the million groups is closed, so the input also ends inside them; the text is
        // kept all the same.
        ASSERT_TRUE(ReadRtf("{\\rtf1 " + QByteArray(1'000'000, '{') + "text", document));
        EXPECT_EQ(document.toPlainText(), "text");
    }

    TEST(RtfBadInput, ShouldSkipBinaryDataOfAnyLengthWithoutCopyingIt)
    {
        struct Case {
            QByteArray rtf;
            QString text;
        };
        // In the first case \bin3 covers the bytes "{}\", so the next brace ends the picture and
        // "b" is text again. A length beyond the end takes the rest of the input, and a negative
        // one takes no bytes.
        const Case cases[] = {
            { "{\\rtf1 a{\\pict\\bin3 {}\\}b}", "ab" },
            { "{\\rtf1 a{\\pict\\bin2147483647 xyz}}", "a" },
            { "{\\rtf1 a{\\pict\\bin99999999999999999999 xyz}}", "a" },
            { "{\\rtf1 a{\\pict\\bin-5 x}b}", "ab" },
        };
        for (const Case& c : cases) {
            QTextDocument document;
            ASSERT_TRUE(ReadRtf(c.rtf, document)) << c.rtf.toStdString();
            EXPECT_EQ(document.toPlainText(), c.text) << c.rtf.toStdString();
        }
    }

    TEST(RtfBadInput, ShouldKeepHugeAndNegativeNumbersWithinEachAttributesRange)
    {
        QTextDocument document;
        ASSERT_TRUE(ReadRtf("{\\rtf1{\\fonttbl{\\f99999999999 Odd;}}\\f2147483647\\fs99999999999 "
                            "big\\fs-4 small{\\uc99999999 \\u99999999 abc}\\cf99999999 \\u-99999?"
                            "\\ls999999999\\ilvl999999 e\\ansicpg-1 \\'e9}",
            document));
        EXPECT_EQ(document.toPlainText(), u"bigsmall\ufffd\ufffde\u00e9"_qs);
        // The font table and the text give different numbers, both huge, and still meet at the
        // same font. The size stops at 1638 points.
        EXPECT_EQ(testing::RunAt(document, "big"), (testing::RunView { "Odd", 1638 }));
        EXPECT_EQ(testing::RunAt(document, "small").points, 12);
        EXPECT_EQ(testing::Blocks(document).front().listStyle, QTextListFormat::ListDisc);
    }

    TEST(RtfBadInput, ShouldLoadWhatWasReadOfATruncatedFileWhereverItIsCut)
    {
        for (const char* name :
            { "wordpad.rtf", "libreoffice.rtf", "pictures.rtf", "unicode_uc.rtf" }) {
            const QByteArray whole = testing::ReadRtfFixture(name);
            // Starts after five bytes, the length of "{\rtf", and tries each further length short
            // of the whole, so cuts also fall inside control words and groups.
            for (qsizetype length = 5; length < whole.size(); ++length) {
                QTextDocument document;
                const RtfReadResult result = ReadRtf(whole.first(length), document);
                ASSERT_TRUE(result.ok) << name << " cut at " << length;
            }
        }
        const QByteArray wordpad = testing::ReadRtfFixture("wordpad.rtf");
        QTextDocument document;
        // The fixture has to contain this marker: without it indexOf gives -1, which is not a
        // valid length for first().
        ASSERT_TRUE(ReadRtf(wordpad.first(wordpad.indexOf("\\pard\\qr")), document));
        EXPECT_EQ(document.toPlainText(), "Plain bold italic underline struck red\nCentred title");
    }

    TEST(RtfBadInput, ShouldDropCharactersThatQtReservesWhicheverWayTheyArrive)
    {
        QTextDocument document;
        // Negative numbers stand for the value plus 65536: -560 is U+FDD0 and -559 is U+FDD1,
        // which Qt uses inside a document to mark frames, and -4 is U+FFFC, its placeholder for
        // objects. The last two are a high and a low surrogate, kept apart by "i" so that they
        // form no pair.
        ASSERT_TRUE(ReadRtf("{\\rtf1 a\\u-560?b\\u-559?c\\u-4?d\\u8233?e\\u10?f\\'0a\\'0dg\\u0?h"
                            "\\u-10179?i\\u-8704?j}",
            document));
        EXPECT_EQ(document.blockCount(), 1);
        EXPECT_EQ(document.toPlainText(), u"abcdefgh\ufffdi\ufffdj"_qs);
    }

    TEST(RtfBadInput, ShouldRefuseOversizedInputAndTooManyParagraphs)
    {
        QTextDocument document;
        document.setPlainText("kept");
        QByteArray huge(MaxRtfInputBytes + 1, 'x');
        // Overwrites six bytes with six, so the input stays exactly one byte over the limit.
        huge.replace(0, 6, "{\\rtf1");
        const RtfReadResult tooLarge = ReadRtf(huge, document);
        EXPECT_FALSE(tooLarge.ok);
        EXPECT_TRUE(tooLarge.message.contains("larger than 16 MB"))
            << tooLarge.message.toStdString();
        // The size limit holds without the RTF signature too.
        EXPECT_FALSE(ReadRtf(QByteArray(MaxRtfInputBytes + 1, 'x'), document).ok);

        QByteArray manyParagraphs = "{\\rtf1 ";
        // At four bytes each these come to about 2 MB, far below the size limit, so only the
        // paragraph count can cause the refusal.
        for (int i = 0; i < 500'001; ++i)
            manyParagraphs += "\\par";
        const RtfReadResult tooMany = ReadRtf(manyParagraphs + "}", document);
        EXPECT_FALSE(tooMany.ok);
        EXPECT_TRUE(tooMany.message.contains("500000 paragraphs")) << tooMany.message.toStdString();
        EXPECT_EQ(document.toPlainText(), "kept");

        // Plain text too: each line is a paragraph, whichever line end it has.
        for (const char* end : { "\n", "\r\n", "\r" }) {
            // 500,000 line ends separate 500,001 paragraphs, one more than allowed.
            const RtfReadResult manyLines = ReadRtf(QByteArray(end).repeated(500'000), document);
            EXPECT_FALSE(manyLines.ok);
            EXPECT_TRUE(manyLines.message.contains("500000 paragraphs"));
            EXPECT_EQ(document.toPlainText(), "kept");
        }
    }

    TEST(RtfBadInput, ShouldRefuseBinaryThatIsNotRtfAndKeepTheDocument)
    {
        QTextDocument document;
        document.setPlainText("kept");
        // The length is given because the data contains zero bytes; without it the array would end
        // at the first of them, after eight bytes.
        const RtfReadResult result
            = ReadRtf(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), document);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.wasRtf);
        EXPECT_EQ(result.message, "it is neither rich text nor plain text");
        EXPECT_EQ(document.toPlainText(), "kept");
    }
} // namespace
} // namespace tallowin
