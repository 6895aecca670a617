// The reader on documents as the rich-edit control, LibreOffice, Word and AbiWord write them.
#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfDocumentBuilder.h"
#include "platform/rtf/RtfParser.h"
#include "platform/rtf/RtfTestSupport.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextListFormat>
#include <QTextOption>
#include <gtest/gtest.h>
#include <stop_token>

namespace tallowin {
namespace {
    using namespace Qt::Literals::StringLiterals;
    using testing::BlockView;
    using testing::RunView;

    // Feeds RTF and plain bytes to ReadRtf and compares the resulting document with what is
    // expected. Fixture files are described in a table, Cases(), which one test walks, comparing
    // all paragraphs and a sample of runs through the helpers Blocks and RunAt. The other tests
    // use short inline inputs for paragraph ends, replacing a document, wrapping, telling RTF from
    // plain text and decoding. The last test also calls ParseRtf and BuildDocument separately, so
    // that a stop can be checked in the building alone.
    constexpr int DiscList = QTextListFormat::ListDisc;
    constexpr int DecimalList = QTextListFormat::ListDecimal;
    const QColor AutoColour;

    // A piece of text to look up in the document and the formatting expected there. The text is
    // UTF-8 and is decoded before the search.
    struct RunCheck {
        const char* text;
        RunView run;
    };

    // The blocks must match the whole document in order, so an extra or missing paragraph fails.
    // The runs are only samples, and the list may be empty where text and paragraphs are all that
    // is checked.
    struct FixtureCase {
        const char* file;
        std::vector<BlockView> blocks;
        std::vector<RunCheck> runs;
    };

    // In a run the font name and point size come first, then the flags for bold, italic,
    // underlined and struck out, then the colour. A value left out keeps RunView's default, so {
    // "Arial", 11, false, true } is italic and nothing else.
    std::vector<FixtureCase> Cases()
    {
        // Table cells are expected as paragraphs of their own, row by row: A1, B1, A2, B2. In
        // nested.rtf the letters b, c and d each add a format, and e, f and g each lose one again,
        // so the formatting must return to its earlier state step by step.
        return {
            { "wordpad.rtf",
                {
                    { "Plain bold italic underline struck red" },
                    { "Centred title", Qt::AlignHCenter },
                    { "Right", Qt::AlignRight },
                    { "Justified", Qt::AlignJustify },
                    { "First bullet", Qt::AlignLeft, DiscList, 1 },
                    { "Second bullet", Qt::AlignLeft, DiscList, 1 },
                    { u"Caf\u00e9 \u20ac tab\tend\u2028next line"_qs },
                },
                {
                    { "Plain", { "Arial", 11 } },
                    { "bold", { "Arial", 11, true } },
                    { "italic", { "Arial", 11, false, true } },
                    { "underline", { "Arial", 11, false, false, true } },
                    { "struck", { "Arial", 11, false, false, false, true } },
                    { "red", { "Arial", 11, false, false, false, false, Qt::red } },
                    { "Centred", { "Times New Roman", 16 } },
                    { "Right", { "Times New Roman", 10 } },
                    { "First", { "Arial", 11 } },
                } },
            { "libreoffice.rtf",
                {
                    { u"Intro with \u20ac euro and \u0416 Zhe"_qs },
                    { "Bullet A", Qt::AlignLeft, DiscList, 1 },
                    { "Bullet B bold", Qt::AlignLeft, DiscList, 1 },
                    { "Number one", Qt::AlignLeft, DecimalList, 2 },
                    { "Blue italic centred", Qt::AlignHCenter },
                },
                {
                    { "Intro", { "Liberation Serif", 12 } },
                    { "Bullet B", { "Liberation Serif", 12, true } },
                    { "Blue", { "Liberation Serif", 12, false, true, false, false, Qt::blue } },
                } },
            { "abiword.rtf", { { "Abi centred", Qt::AlignHCenter }, { "Red text" } },
                {
                    { "Abi", { "DejaVu Sans", 12, false, false, false, false, Qt::black } },
                    { "Red", { "DejaVu Sans", 12, false, false, false, false, Qt::red } },
                } },
            { "word_table.rtf",
                {
                    { "A1" },
                    { "B1" },
                    { "A2" },
                    { "B2" },
                    { "Word bullet", Qt::AlignLeft, DiscList, 1 },
                    { "link text" },
                },
                {
                    { "B2", { "Calibri", 11, true } },
                    { "link",
                        { "Calibri", 11, false, false, true, false, Qt::blue, {}, 0,
                            "http://example.org/" } },
                } },
            { "cp1250.rtf", { { u"\u0160\u010d\u0159\u00fd \u013e"_qs } },
                { { "\u0160", { "Arial CE", 10 } } } },
            { "cp1251.rtf", { { u"\u041f\u0440\u0438\u0432\u0435\u0442"_qs } }, {} },
            { "charset204.rtf",
                { { u"caf\u00e9 \u041f\u0440\u0438\u0432\u0435\u0442 \u03b1\u03b5"_qs } },
                {
                    { "caf", { "Arial", 10 } },
                    { "\u041f", { "Arial Cyr", 10 } },
                    { "\u03b1", { "Arial Greek", 10 } },
                } },
            { "cp932.rtf", { { u"\u3042\u3044 \u30c6\u30b9\u30c8"_qs } },
                { { "\u3042", { u"\uff2d\uff33 \u30b4\u30b7\u30c3\u30af"_qs, 10 } } } },
            { "unicode_uc.rtf", { { u"A\u0394BC\u03b5DE\u03bbFG\U0001F600H"_qs } }, {} },
            { "nested.rtf", { { "abcdefg visible" } },
                {
                    { "a", { "Arial", 10 } },
                    { "b", { "Arial", 10, true } },
                    { "c", { "Arial", 10, true, true } },
                    { "d", { "Arial", 10, true, true, true } },
                    { "e", { "Arial", 10, true, true } },
                    { "f", { "Arial", 10, true } },
                    { "g", { "Arial", 10 } },
                } },
            { "pictures.rtf", { { "before after" }, { "xy" }, { "z" } }, {} },
        };
    }

    TEST(RtfReader, ShouldReadEachFixtureWithItsTextParagraphsAndFormatting)
    {
        for (const FixtureCase& c : Cases()) {
            // Adds the file name to any failure in this round. A failed ASSERT leaves the whole
            // test, so the fixtures after it are not checked in that run.
            SCOPED_TRACE(c.file);
            QTextDocument document;
            const RtfReadResult result = ReadRtf(testing::ReadRtfFixture(c.file), document);
            ASSERT_TRUE(result.ok) << result.message.toStdString();
            EXPECT_TRUE(result.wasRtf);
            // Comparing the full list first shows whether text and paragraphs are right, before
            // single runs are looked up by their text.
            EXPECT_EQ(testing::Blocks(document), c.blocks);
            for (const RunCheck& check : c.runs)
                EXPECT_EQ(testing::RunAt(document, QString::fromUtf8(check.text)), check.run)
                    << "at " << check.text;
        }
    }

    TEST(RtfReader, ShouldKeepTheSizeOfAnEmptyLineAndDropOnlyTheLastParagraphMark)
    {
        QTextDocument document;
        ASSERT_TRUE(
            ReadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one\\par\\fs48\\par\\fs20 "
                    "three\\par\\par}",
                document));
        // The input has four \par marks: after "one", on the large empty line, after "three" and
        // on a last empty line. Were the final mark to open one more paragraph there would be five
        // blocks; dropping all trailing marks would leave three.
        ASSERT_EQ(document.blockCount(), 4);
        EXPECT_EQ(document.toPlainText(), "one\n\nthree\n");
        // \fs counts half points, so \fs48 is 24 points. An empty line has no run to carry a size,
        // so it has to be kept in the block's own character format.
        EXPECT_EQ(document.findBlockByNumber(1).charFormat().fontPointSize(), 24);
    }

    TEST(RtfReader, ShouldReadAParagraphWithoutFinalMarkAndStopAtTheClosingBrace)
    {
        QTextDocument document;
        // No \par follows the text, so the end of the outer group must finish the paragraph and
        // still apply \qc. The second group is itself valid RTF, which shows that reading ends at
        // the first group's brace.
        ASSERT_TRUE(ReadRtf("{\\rtf1 \\qc Last words}{\\rtf1 not read}", document));
        EXPECT_EQ(testing::Blocks(document),
            (std::vector<BlockView> { { "Last words", Qt::AlignHCenter } }));
    }

    TEST(RtfReader, ShouldReplaceTheDocumentAndLeaveNoUndoStep)
    {
        QTextDocument document;
        document.setPlainText("old");
        ASSERT_TRUE(ReadRtf("{\\rtf1 new}", document));
        EXPECT_EQ(document.toPlainText(), "new");
        // If the replacement were an undo step, undoing could bring the old text back into the new
        // document.
        EXPECT_FALSE(document.isUndoAvailable());
    }

    // Qt's search for a break inside a word too long for its line costs the square of the
    // word's length: a memo whose squared word lengths add up to more than one word of 10,000
    // characters wraps anywhere.
    TEST(RtfReader, ShouldWrapAnywhereOnlyAMemoWhoseLongWordsWouldBeSlowToWrap)
    {
        const QByteArray half(5'000, 'a');
        const QByteArray thousand(1'000, 'w');
        // Joins count words of 1,000 characters. The first is already in place, so the loop starts
        // at 1 and no separator follows the last word.
        const auto words = [&](int count, const char* between) {
            QByteArray all = thousand;
            for (int i = 1; i < count; ++i)
                all += between + thousand;
            return all;
        };
        // The limit is 10,000 squared, or 100,000,000. A hundred words of 1,000 reach it exactly
        // and 101 make 101,000,000, so only the latter wraps anywhere. The bold word is 5,000 +
        // 5,000 + 1 characters: a change of format does not end a word, and the "z" after the
        // group still belongs to it. Paragraph breaks end words but do not restart the sum.
        const struct {
            const char* what;
            QByteArray bytes;
            QTextOption::WrapMode wrap;
        } cases[] = {
            { "a word at the limit", "{\\rtf1 " + half + half + "}",
                QTextOption::WrapAtWordBoundaryOrAnywhere },
            { "one more, the word made of runs", "{\\rtf1 x " + half + "{\\b " + half + "}z}",
                QTextOption::WrapAnywhere },
            { "100 words of 1,000 in paragraphs", "{\\rtf1 " + words(100, "\\par ") + "}",
                QTextOption::WrapAtWordBoundaryOrAnywhere },
            { "101 words of 1,000 on a line", "{\\rtf1 " + words(101, " ") + "}",
                QTextOption::WrapAnywhere },
            { "plain text, 100 lines of 1,000", words(100, "\n"),
                QTextOption::WrapAtWordBoundaryOrAnywhere },
            { "plain text, a word of 10,001", "x" + half + half, QTextOption::WrapAnywhere },
        };
        // One document serves all cases, and the expected modes alternate. A read that only ever
        // switched WrapAnywhere on, without setting the ordinary mode back, would fail at the
        // third case.
        QTextDocument document;
        for (const auto& c : cases) {
            ASSERT_TRUE(ReadRtf(c.bytes, document)) << c.what;
            EXPECT_EQ(document.defaultTextOption().wrapMode(), c.wrap) << c.what;
            // Makes sure the text arrived, as an empty document could also have the expected wrap
            // mode.
            EXPECT_TRUE(
                document.toPlainText().contains(u'a') || document.toPlainText().contains(u'w'))
                << c.what;
        }
    }

    TEST(RtfReader, ShouldReadRtfAfterAByteOrderMarkOrWhiteSpace)
    {
        // Covers the mark alone, white space alone and the mark followed by white space. Each has
        // to be skipped before the RTF signature is looked for.
        for (const char* rtf : { "\xef\xbb\xbf{\\rtf1 rich}", " \r\n\t{\\rtf1 rich}",
                 "\xef\xbb\xbf\r\n{\\rtf1 rich}" }) {
            QTextDocument document;
            const RtfReadResult result = ReadRtf(rtf, document);
            // Success alone would prove little, because bytes not recognised as RTF are read as
            // plain text and succeed too.
            EXPECT_TRUE(result.ok && result.wasRtf) << rtf;
            EXPECT_EQ(document.toPlainText(), "rich") << rtf;
        }
    }

    TEST(RtfReader, ShouldEndAParagraphAtAPageOrSectionBreak)
    {
        QTextDocument document;
        // A break ends a paragraph that has text but adds no empty one: \page and \sect straight
        // after \par leave no blank line between "three" and "four". \column ends a paragraph as
        // well.
        ASSERT_TRUE(ReadRtf(
            "{\\rtf1 one\\page two\\sect three\\par\\page\\sect four\\column five}", document));
        EXPECT_EQ(document.toPlainText(), "one\ntwo\nthree\nfour\nfive");
    }

    TEST(RtfReader, ShouldReadOtherBytesAsPlainText)
    {
        struct Case {
            // A byte array with a length of its own, since the UTF-16 case contains NULs that
            // would cut short a plain C string.
            QByteArray bytes;
            QString text;
        };
        // "bom" is a separate literal because its "b" is a hex digit and would be taken into the
        // \xbf escape. In the next case \xe9 followed by a space is not valid UTF-8, so the bytes
        // are read as Windows-1252, where \x80 is the euro sign. "{\rt" falls short of the RTF
        // signature and stays as text. Empty input is a success with an empty document.
        const Case cases[] = {
            { "line 1\r\nline 2 \xc3\xbc", u"line 1\nline 2 \u00fc"_qs }, // UTF-8
            { "\xef\xbb\xbf"
              "bom",
                "bom" },
            { "caf\xe9 \x80", u"caf\u00e9 \u20ac"_qs }, // not UTF-8: Windows-1252
            { QByteArray("\xff\xfeh\0i\0", 6), "hi" }, // UTF-16 with byte-order mark
            { "{\\rt", "{\\rt" },
            { "", "" },
        };
        for (const Case& c : cases) {
            QTextDocument document;
            const RtfReadResult result = ReadRtf(c.bytes, document);
            EXPECT_TRUE(result.ok);
            EXPECT_FALSE(result.wasRtf);
            EXPECT_EQ(document.toPlainText(), c.text);
        }
    }

    // A read in the background is cancelled through its stop token: the parse ends with no
    // model and the document as it was, the building with part of the paragraphs.
    TEST(RtfReader, ShouldStopParsingAndBuildingSoonAfterAStopIsRequested)
    {
        // Large enough that stopping soon is clearly different from finishing. Each paragraph has
        // a bold and a plain run, so there is work in both parsing and building.
        constexpr int paragraphs = 20'000;
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; i < paragraphs; ++i)
            rtf += "{\\b a}b\\par ";
        rtf += "}";
        std::stop_source stop;
        // Requested before the read begins, so the outcome does not depend on the timing of
        // another thread.
        stop.request_stop();

        QTextDocument document;
        document.setPlainText("kept");
        const RtfReadResult cancelled = ReadRtf(rtf, document, stop.get_token());
        EXPECT_FALSE(cancelled.ok);
        EXPECT_TRUE(cancelled.cancelled);
        EXPECT_EQ(document.toPlainText(), "kept");

        // Parsed without a token to get a complete model, so that the stop below can only act on
        // the building. The local variable rtf does not hide the namespace, because a name before
        // :: is looked up among namespaces and types only.
        const rtf::ParseResult parsed = rtf::ParseRtf(
            std::string_view(rtf.constData(), static_cast<std::size_t>(rtf.size())));
        ASSERT_TRUE(parsed.model);
        EXPECT_FALSE(rtf::BuildDocument(*parsed.model, document, stop.get_token()));
        // The stop may be noticed after some blocks have been built, so no exact count is
        // expected, just fewer than 10,000. Unlike a cancelled ReadRtf, this leaves the document
        // partly filled.
        EXPECT_LT(document.blockCount(), paragraphs / 2);

        // A token without a stop request must change nothing. The read also replaces the partly
        // built document, and as the last \par opens no further paragraph the count is 20,000, not
        // 20,001.
        const RtfReadResult whole = ReadRtf(rtf, document, std::stop_source().get_token());
        EXPECT_TRUE(whole.ok);
        EXPECT_FALSE(whole.cancelled);
        EXPECT_EQ(document.blockCount(), paragraphs);
    }
} // namespace
} // namespace tallowin
