// Formatting that must survive a read, a write and a second read: what other word processors
// put in a memo and what reaches the memo through the clipboard.
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfTestSupport.h"
#include "platform/rtf/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace tallowin {
namespace {
    using namespace Qt::Literals::StringLiterals;
    using testing::RunView;

    struct RunCheck {
        QString text;
        RunView run;
    };

    // Checks the runs in the document as read, then again after our writer and reader.
    void ExpectRunsReadAndKept(const QByteArray& rtf, const std::vector<RunCheck>& checks)
    {
        QTextDocument read;
        ASSERT_TRUE(ReadRtf(rtf, read));
        QTextDocument again;
        const QByteArray written = WriteRtf(read);
        ASSERT_TRUE(ReadRtf(written, again));
        for (const RunCheck& check : checks) {
            EXPECT_EQ(testing::RunAt(read, check.text), check.run)
                << "read: " << check.text.toStdString();
            EXPECT_EQ(testing::RunAt(again, check.text), check.run)
                << "written and read: " << check.text.toStdString() << "\n"
                << written.toStdString();
        }
    }

    RunView Arial(double points = 10)
    {
        return { "Arial", points };
    }

    TEST(RtfRoundTrip, ShouldKeepSuperscriptSubscriptAndHighlight)
    {
        const QByteArray rtf
            = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green255"
              "\\blue0;\\red0\\green128\\blue0;}\\f0\\fs20 "
              "E=mc{\\super 2} H{\\sub 2}O x\\up6 up\\up0  y\\dn4 down\\nosupersub  "
              "z{\\highlight1 marked} {\\cb2 shaded} {\\chcbpat1 patterned}\\par}";
        RunView super = Arial(), sub = Arial(), marked = Arial(), shaded = Arial();
        super.position = 1;
        sub.position = 2;
        marked.background = QColor(255, 255, 0);
        shaded.background = QColor(0, 128, 0);
        ExpectRunsReadAndKept(rtf,
            {
                { "E=mc", Arial() },
                { "2", super },
                { "H", Arial() },
                { "2O", sub },
                { "O x", Arial() },
                { "up", super },
                { "down", sub },
                { " z", Arial() },
                { "marked", marked },
                { "shaded", shaded },
                { "patterned", marked },
            });
    }

    TEST(RtfRoundTrip, ShouldShowTheResultOfAHyperlinkFieldAsALinkAndWriteItBackAsAField)
    {
        const QByteArray rtf
            = "{\\rtf1\\ansi{\\fonttbl{\\f0 "
              "Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 "
              "See {\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a b?q=1\" \\\\o \"tip\"}}"
              "{\\fldrslt{\\cf1 the site}}} or {\\field{\\*\\fldinst HYPERLINK \\\\l \"intro\"}"
              "{\\fldrslt intro}}{\\field{\\*\\fldinst{ PAGE }}{\\fldrslt 7}}.\\par}";
        RunView site = Arial(), intro = Arial();
        site.color = Qt::red;
        site.link = "https://example.org/a b?q=1";
        intro.color = Qt::blue; // no colour of its own: the look of a link
        intro.underline = true;
        intro.link = "#intro";
        ExpectRunsReadAndKept(rtf, { { "the site", site }, { "intro", intro }, { "7", Arial() } });

        QTextDocument document;
        ASSERT_TRUE(ReadRtf(rtf, document));
        EXPECT_EQ(document.toPlainText(), "See the site or intro7.");
        const QByteArray written = WriteRtf(document);
        EXPECT_TRUE(written.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/a "
                                     "b?q=1\"}}{\\fldrslt{\\cf"))
            << written.toStdString();
    }

    TEST(RtfRoundTrip, ShouldReadALinksAddressAndTextThroughTheGroupsNestedInItsField)
    {
        // As word processors write links: the instruction and the result each in groups of
        // their own, with data beside the instruction, and the result marked \* or not.
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Visit "
                               "{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
                               "\\insrsid7 HYPERLINK \"https://example.org/\" }{\\rtlch\\fcs1 "
                               "\\insrsid7 {\\*\\datafield 00d0c9ea79f9bace}}}{\\*\\fldrslt{"
                               "\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\ul\\insrsid7 our site}}} "
                               "for details, or {\\field{\\*\\fldinst {\\insrsid7 HYPERLINK "
                               "\"https://example.org/faq\"}}{\\fldrslt {\\ul\\insrsid7 the "
                               "answers}}}.\\par}";
        RunView site = Arial(), faq = Arial();
        site.color = faq.color = Qt::blue;
        site.underline = faq.underline = true;
        site.link = "https://example.org/";
        faq.link = "https://example.org/faq";
        ExpectRunsReadAndKept(rtf, { { "our site", site }, { "the answers", faq } });

        QTextDocument document;
        ASSERT_TRUE(ReadRtf(rtf, document));
        EXPECT_EQ(document.toPlainText(), "Visit our site for details, or the answers.");
    }

    TEST(RtfRoundTrip, ShouldKeepHiddenTextOutOfSightAndWriteItBack)
    {
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                               "shown{\\v  a long hidden remark}{\\b  bold\\v  also hidden}\\par}";
        RunView hidden = Arial(), boldHidden = Arial();
        hidden.hidden = " a long hidden remark";
        boldHidden.bold = true;
        boldHidden.hidden = " also hidden";
        const QString object(QChar::ObjectReplacementCharacter);
        ExpectRunsReadAndKept(rtf, { { "shown", Arial() }, { object, hidden } });

        QTextDocument document;
        ASSERT_TRUE(ReadRtf(rtf, document));
        EXPECT_EQ(document.toPlainText(), "shown" + object + " bold" + object);
        QTextCursor at(&document);
        at.setPosition(document.toPlainText().lastIndexOf(object) + 1);
        EXPECT_EQ(testing::ViewOf(at.charFormat(), document), boldHidden);
        EXPECT_TRUE(WriteRtf(document).contains("{\\v  a long hidden remark}"));

        // Hidden runs side by side that look alike are one piece of hidden text, before and
        // after writing.
        ExpectRunsReadAndKept(
            "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Arial;}}\\fs20\\f0 a{\\v x}\\f1{\\v y}b}",
            { { object, { "Arial", 10, false, false, false, false, {}, {}, 0, {}, "xy" } } });

        // Out of sight: the hidden runs take no room on the line (but for a pixel or two of how the
        // line ends).
        QTextDocument visibleOnly;
        ASSERT_TRUE(ReadRtf(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 shown{\\b  bold}\\par}", visibleOnly));
        EXPECT_NEAR(document.documentLayout()->documentSize().width(),
            visibleOnly.documentLayout()->documentSize().width(), 3);
    }

    TEST(RtfRoundTrip, ShouldTakeTheAssociatedFormattingOfEastAsianAndRightToLeftText)
    {
        // \'d6\'d0\'ce\'c4 is "中文" in GBK, the code page of \fcharset134.
        const QByteArray rtf
            = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 "
              "SimSun;}{\\f2 Tahoma;}}\\f0\\fs20 "
              "{\\hich\\af0\\dbch\\af1\\ab\\afs28\\loch\\f0 Latin "
              "\\dbch\\'d6\\'d0\\'ce\\'c4}"
              "{\\rtlch\\ab\\af2 \\ltrch plain }{\\ltrch\\b0\\rtlch\\ab\\af2 rtl}\\par}";
        RunView chinese { "SimSun", 14, true };
        RunView rtl { "Tahoma", 10, true };
        ExpectRunsReadAndKept(rtf,
            {
                { "Latin", Arial() },
                { u"\u4e2d\u6587"_s, chinese },
                { "plain", Arial() },
                { "rtl", rtl },
            });
    }

    TEST(RtfRoundTrip, ShouldKeepFontNamesOutsideWindows1252)
    {
        ExpectRunsReadAndKept(testing::ReadRtfFixture("cp932.rtf"),
            { { u"\u3042"_s, { u"\uff2d\uff33 \u30b4\u30b7\u30c3\u30af"_s, 10 } } });
        ExpectRunsReadAndKept(
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil \\u1040?\\u1041?x;}}\\f0 cyr\\par}",
            { { "cyr", { u"\u0410\u0411x"_s, 12 } } });
    }

    TEST(RtfRoundTrip, ShouldWriteTextSizedInPixelsOrRelativelyWithItsSize)
    {
        // As a browser puts text on the clipboard: sizes in pixels, or relative ones.
        QTextDocument pasted;
        pasted.setDefaultFont(QFont("MS Sans Serif", 8));
        pasted.setHtml(
            "<p>plain <span style=\"font-size:20px\">pixels</span> "
            "<span style=\"font-size:x-large\">larger</span> <small>smaller</small></p>");
        QTextDocument again;
        ASSERT_TRUE(ReadRtf(WriteRtf(pasted), again));
        EXPECT_EQ(testing::RunAt(again, "plain").points, 8);
        EXPECT_EQ(testing::RunAt(again, "pixels").points, 15);
        EXPECT_EQ(testing::RunAt(again, "larger").points, 12);
        EXPECT_EQ(testing::RunAt(again, "smaller").points, 6.5); // 6.4 to the nearest half point
    }

    // Read, written and read again, a document keeps its paragraphs and the look of every run.
    void ExpectSameShapeWhenWrittenAndRead(const QByteArray& rtf, const std::string& what)
    {
        QTextDocument read;
        ASSERT_TRUE(ReadRtf(rtf, read)) << what;
        const QByteArray written = WriteRtf(read);
        QTextDocument again;
        ASSERT_TRUE(ReadRtf(written, again)) << what;
        EXPECT_EQ(testing::Describe(again), testing::Describe(read)) << what << "\nwritten:\n"
                                                                     << written.toStdString();
    }

    // Inputs the memo fuzzer found, smallest first. A link's own look (blue, underlined) and
    // the same look set by hand are one look: hidden runs beside each other in either must
    // stay apart, as the writer writes them alike.
    TEST(RtfRoundTrip, ShouldKeepTheShapeOfInputsFuzzingFound)
    {
        const char* const found[] = {
            R"({\rtf\v{\fldinst{HYPERLINK:}}\fldrslt;\ul\cf2r\colortbl;;\blue255;)",
            R"({\rtf1{\colortbl;\red0\green0\blue255;}{\field{\*\fldinst HYPERLINK "a"})"
            R"({\fldrslt{\v x}{\v\ul\cf1 y}}}\par})",
            R"({\rtf1{\colortbl;\red0\green0\blue255;}{\field{\*\fldinst HYPERLINK "a"})"
            R"({\fldrslt{\v\ul\cf1 x}{\v y}}}\par})",
        };
        for (const char* input : found)
            ExpectSameShapeWhenWrittenAndRead(input, input);
        // A NUL inside an address is dropped: the address left, "\x", looks like a switch,
        // which is never in quotes, and is written in quotes.
        static constexpr char address[]
            = "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \\\\\0x}{\\fldrslt y}}}";
        ExpectSameShapeWhenWrittenAndRead(
            QByteArray(address, sizeof address - 1), "a NUL in an address");
    }

    // The seed corpus of the memo fuzzer: documents written by LibreOffice, AbiWord, pandoc
    // and by hand in WordPad's way (tests/fuzz/rtf/make-corpus.sh).
    TEST(RtfRoundTrip, ShouldKeepTheShapeOfDocumentsWrittenByWordProcessors)
    {
        const QDir corpus(QStringLiteral(TALLOWIN_TEST_DATA "/../fuzz/corpus/rtf"));
        const QStringList names = corpus.entryList({ "*.rtf" }, QDir::Files, QDir::Name);
        ASSERT_FALSE(names.isEmpty()) << corpus.path().toStdString();
        for (const QString& name : names) {
            QFile file(corpus.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            ExpectSameShapeWhenWrittenAndRead(file.readAll(), name.toStdString());
        }
    }
} // namespace
} // namespace tallowin
