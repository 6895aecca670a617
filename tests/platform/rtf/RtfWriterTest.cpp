// The writer: what it writes, checked by our reader and by an independent one (unrtf).
#include "platform/rtf/RtfWriter.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

namespace tallowin {
namespace {
    using namespace Qt::Literals::StringLiterals;

    QTextCharFormat Format(const QString& family, double points)
    {
        QTextCharFormat format;
        format.setFontFamilies({ family });
        format.setFontPointSize(points);
        return format;
    }

    // Takes the format by value, so one base format can serve several calls unchanged. All three
    // attributes are set even when false, which makes "not bold" an explicit property and not an
    // absent one.
    QTextCharFormat Styled(QTextCharFormat format, bool bold, bool italic, bool underline)
    {
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(italic);
        format.setFontUnderline(underline);
        return format;
    }

    // A new document already holds one empty paragraph. `first` formats that one, since inserting
    // a block would leave a blank line on top. The fresh block format belongs to no list, so a
    // paragraph started here also leaves the list before it.
    void StartParagraph(QTextCursor& cursor, Qt::Alignment alignment, bool first = false)
    {
        QTextBlockFormat block;
        block.setAlignment(alignment);
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
    }

    // A memo with everything the memo toolbar can set, plus text that needs escaping.
    void MakeMemo(QTextDocument& document)
    {
        document.setDefaultFont(QFont("MS Sans Serif", 8));
        QTextCursor cursor(&document);
        StartParagraph(cursor, Qt::AlignLeft, true);
        cursor.insertText("Default ");
        // Same family and size as the default font, but set explicitly: the writer is expected to
        // add only \b here, with no repeated font or size.
        cursor.insertText("bold", Styled(Format("MS Sans Serif", 8), true, false, false));
        cursor.insertText(" italic", Styled(Format("Courier New", 14), false, true, false));
        cursor.insertText(" underline", Styled(Format("Courier New", 105), false, false, true));
        cursor.insertText(" all", Styled(Format("DejaVu Sans", 6), true, true, true));
        QTextCharFormat struck = Format("DejaVu Sans", 10.5);
        struck.setFontStrikeOut(true);
        // In decimal 18, 52 and 86, the values looked for in the colour table.
        struck.setForeground(QColor(0x12, 0x34, 0x56));
        cursor.insertText(" struck", struck);
        StartParagraph(cursor, Qt::AlignHCenter);
        cursor.insertText(
            u"Centred {braces} \\ back\tslash \u00e9\u20ac \u0416\u03bb \U0001F600 \uffff"_qs
            + QChar::LineSeparator + "second line");
        StartParagraph(cursor, Qt::AlignRight);
        cursor.insertText("Right");
        StartParagraph(cursor, Qt::AlignLeft);
        cursor.createList(QTextListFormat::ListDisc);
        cursor.insertText("bullet one", Styled(Format("Arial", 12), true, false, false));
        // Without a block format of its own the new paragraph copies the current one, so it stays
        // in the same list.
        cursor.insertBlock();
        cursor.insertText("bullet two");
        QTextBlockFormat plain;
        plain.setAlignment(Qt::AlignJustify);
        cursor.insertBlock(plain);
        cursor.insertText("Justified");
        StartParagraph(cursor, Qt::AlignHCenter);
        // A second bullet list, separate from the first. From "bullet one" to "numbered", Blocks
        // therefore gives the lists 1, 1, 0, 2, 3.
        cursor.createList(QTextListFormat::ListDisc);
        cursor.insertText("centred bullet");
        StartParagraph(cursor, Qt::AlignLeft);
        cursor.createList(QTextListFormat::ListDecimal);
        cursor.insertText("numbered");
        // Ends the memo with an empty paragraph outside the list, which the round trip has to keep
        // too.
        StartParagraph(cursor, Qt::AlignLeft);
    }

    TEST(RtfWriter, ShouldKeepEveryToolbarAttributeThroughWriteAndRead)
    {
        QTextDocument original;
        MakeMemo(original);
        QTextDocument reread;
        ASSERT_TRUE(ReadRtf(WriteRtf(original), reread));
        EXPECT_EQ(
            testing::Describe(reread).toStdString(), testing::Describe(original).toStdString());
        // Describe shows only the style of a list. Blocks also tells which list a paragraph
        // belongs to, so two bullet lists merged into one would fail here.
        EXPECT_EQ(testing::Blocks(reread), testing::Blocks(original));
    }

    TEST(RtfWriter, ShouldWriteTheRichEditForm)
    {
        QTextDocument document;
        MakeMemo(document);
        const QByteArray rtf = WriteRtf(document);
        EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << rtf.toStdString();
        // Sizes are in half points: 8 gives \fs16, 105 gives \fs210 and 10.5 gives \fs21. The four
        // text fonts take \f0 to \f3 and Symbol comes last, hence \f4 for bullets and \f3 for the
        // number. The colour table opens with an empty entry, so the first real colour is \cf1.
        const char* expected[] = {
            "{\\fonttbl{\\f0\\fnil\\fcharset0 MS Sans Serif;}{\\f1\\fnil\\fcharset0 Courier New;}",
            "\\fcharset2 Symbol;}}",
            "{\\colortbl ;\\red18\\green52\\blue86;}",
            "\\viewkind4\\uc1\\pard\\fs16 Default \\b bold\\f1\\fs28\\b0\\i  italic\\fs210",
            "\\fs21\\b0\\i0\\ulnone\\strike\\cf1  struck\\par",
            "\\pard\\qc Centred \\{braces\\} \\\\ back\\tab slash \\'e9\\'80 \\u1046?\\u955? "
            "\\u-10179?\\u-8704? \\u-1?\\line second line\\par",
            "\\pard{\\pntext\\f4\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf4\\pnindent0{\\pntxtb\\'B7}}"
            "\\fi-360\\li360",
            "bullet one\\par\r\n{\\pntext\\f4\\'B7\\tab}bullet two\\par",
            "{\\pntext\\f3 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf3\\pnindent0\\pnstart1\\pndec{\\pntxta "
            ".}}",
        };
        // Each part is searched for on its own, so their order in the output is not checked.
        for (const char* part : expected)
            EXPECT_TRUE(rtf.contains(part)) << "missing " << part << "\nin\n" << rtf.toStdString();
        EXPECT_TRUE(rtf.endsWith("\\par\r\n}\r\n"));
    }

    TEST(RtfWriter, ShouldBeReadByUnrtfWithTheSameTextAndStyles)
    {
        QTextDocument document;
        document.setDefaultFont(QFont("MS Sans Serif", 8));
        QTextCursor cursor(&document);
        cursor.insertText(u"Plain caf\u00e9 "_qs);
        const QTextCharFormat base = Format("Arial", 10);
        cursor.insertText("Bold", Styled(base, true, false, false));
        // The spaces between the styled words use the plain base format, so each style has to be
        // switched off again before the next begins.
        cursor.insertText(" ", base);
        cursor.insertText("Italic", Styled(base, false, true, false));
        cursor.insertText(" ", base);
        cursor.insertText("Under", Styled(base, false, false, true));
        cursor.insertBlock();
        cursor.insertText(u"\u0416 <&>"_qs, base);

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("memo.rtf");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WriteRtf(document));
        // Closing flushes the buffered bytes; unrtf opens the file by its path and could otherwise
        // find it incomplete.
        file.close();

        QProcess unrtf;
        unrtf.start("unrtf", { "--html", path });
        // Also false when the program could not be started, so a machine without unrtf fails this
        // test and does not skip it.
        ASSERT_TRUE(unrtf.waitForFinished(30000)) << "unrtf did not run";
        ASSERT_EQ(unrtf.exitCode(), 0);
        const QString html = QString::fromUtf8(unrtf.readAllStandardOutput());
        // The underline has to end before the first letter of the second paragraph. The line break
        // may fall inside the tag or be absent, and &#1046; is U+0416 in decimal.
        EXPECT_TRUE(html.contains(QRegularExpression("<u>Under(<br>\\s*)?</u>&#1046;")))
            << html.toStdString();
        for (const char* part :
            { "Plain caf&eacute; ", "<b>Bold</b>", "<i>Italic</i>", "&#1046; &lt;&amp;&gt;" })
            EXPECT_TRUE(html.contains(QLatin1String(part))) << "missing " << part << " in\n"
                                                            << html.toStdString();
        // Bold must not begin too early, at the unstyled text in front of it.
        EXPECT_FALSE(html.contains("<b>Plain")) << html.toStdString();
    }
} // namespace
} // namespace tallowin
