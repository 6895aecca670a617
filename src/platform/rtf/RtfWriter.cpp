/*
 * Turns a QTextDocument into RTF bytes in two passes over its blocks. The first resolves the
 * character formats in use to RunAttributes, cached by format index, and so fills the font and
 * colour tables. These must be complete before the header is written, since the header holds them.
 * The second pass writes paragraphs and runs, putting out just what differs from current_, which
 * mirrors the state a reader has reached at that point of the output. A Writer is good for a
 * single Write, as its buffer is not reset.
 */
#include "platform/rtf/RtfWriter.h"

#include "platform/rtf/RtfCodePages.h"
#include "platform/rtf/RtfReader.h"

#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <optional>

namespace tallowin {

namespace {
    // The range of \fs, in half points: sizes come out between 1 and 1638 points.
    constexpr int MinHalfPoints = 2;
    constexpr int MaxHalfPoints = 3276;
    // A quarter inch, a twip being 1/1440 inch. It is both the step of one list level and the
    // width the bullet or number hangs out to the left.
    constexpr int ListIndentTwips = 360;

    // The character attributes one run is written with.
    struct RunAttributes {
        // The defaults are the state a reader starts in: font 0 by \deff0, and 24 half points,
        // which is 12 points. current_ starts from them, so a first run in 12 points gets no \fs.
        // Change them only together with the header.
        int font = 0;
        int halfPoints = 24;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        // Numbers in the colour table, where 0 is the automatic colour and, for the background, no
        // highlight.
        int color = 0;
        int background = 0;
        int position = 0; // 0 normal, 1 superscript, 2 subscript
        bool skipped = false; // a picture, not written
        QString link; // the address of a link; empty outside links
        QString hidden; // the text of a hidden-text object
    };

    // What a paragraph is written with after \pard; a paragraph like the one before needs none.
    struct ParagraphKey {
        Qt::Alignment alignment;
        // Compared by identity: of two lists in the same style that follow each other, the second
        // is a different key, gets its own \pard and \pn, and so counts from 1 again.
        const QTextList* list = nullptr;

        bool operator==(const ParagraphKey&) const = default;
    };

    // The list of families wins over the single family. Just its first name is kept, because a
    // font table entry names one font.
    QString FamilyOf(const QTextCharFormat& format, const QString& fallback)
    {
        const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
        if (!families.isEmpty() && !families.first().isEmpty())
            return families.first();
        const QString family = format.property(QTextFormat::FontFamily).toString();
        return family.isEmpty() ? fallback : family;
    }

    // Masks out alpha, so that colours differing in nothing but transparency share one table
    // entry. No value, for a missing or empty brush, becomes colour number 0.
    std::optional<QRgb> ColorOf(const QTextCharFormat& format, QTextFormat::Property property)
    {
        if (!format.hasProperty(property) || format.brushProperty(property).style() == Qt::NoBrush)
            return std::nullopt;
        return format.brushProperty(property).color().rgb() & 0xFFFFFF;
    }

    int PositionOf(const QTextCharFormat& format)
    {
        switch (format.verticalAlignment()) {
        case QTextCharFormat::AlignSuperScript:
            return 1;
        case QTextCharFormat::AlignSubScript:
            return 2;
        default:
            return 0;
        }
    }

    const char* PositionWord(int position)
    {
        return position == 1 ? "\\super" : position == 2 ? "\\sub" : "\\nosupersub";
    }

    // Left alignment gives an empty word, which WriteWord drops: the \pard written just before has
    // already set the paragraph to left.
    const char* AlignmentWord(Qt::Alignment alignment)
    {
        if (alignment & Qt::AlignHCenter)
            return "\\qc";
        if (alignment & Qt::AlignJustify)
            return "\\qj";
        if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
            return "\\qr";
        return "";
    }

    // The \pn words of a numbered list style; nullptr for bullets.
    const char* NumberingWord(QTextListFormat::Style style)
    {
        switch (style) {
        case QTextListFormat::ListDecimal:
            return "\\pndec";
        case QTextListFormat::ListLowerAlpha:
            return "\\pnlcltr";
        case QTextListFormat::ListUpperAlpha:
            return "\\pnucltr";
        case QTextListFormat::ListLowerRoman:
            return "\\pnlcrm";
        case QTextListFormat::ListUpperRoman:
            return "\\pnucrm";
        // Discs, circles, squares and any style without a \pn word here are all written as the
        // same bullet.
        default:
            return nullptr;
        }
    }

    // The document must outlive the Writer and stay unchanged meanwhile: formats_ is a copy of its
    // format table, and the indexes that blocks and fragments report are looked up in that copy.
    class Writer {
    public:
        explicit Writer(const QTextDocument& document);
        QByteArray Write();

    private:
        void CollectTables();
        int FontIndex(const QString& family);
        int ColorIndex(std::optional<QRgb> color);
        [[nodiscard]] double PointsOf(const QTextCharFormat& format) const;
        RunAttributes AttributesOf(int formatIndex);
        RunAttributes Resolve(const QTextCharFormat& format);
        void WriteHeader();
        void WriteParagraph(const QTextBlock& block);
        void WriteParagraphStart(const QTextBlock& block);
        void WriteListStart(const QTextList& list);
        void WriteListText(const QTextBlock& block);
        void WriteLinkChange(const QString& link);
        void WriteHidden(const QString& text);
        void WriteAttributes(const RunAttributes& next);
        void WriteFlag(bool next, bool& current, const char* on, const char* off);
        void WriteWord(const char* word);
        void WriteWord(const char* word, int parameter);
        void WriteText(QStringView text);
        void WriteCharacter(char16_t c);

        const QTextDocument& document_;
        const QList<QTextFormat> formats_; // the document's formats, by index
        QHash<int, RunAttributes> attributes_; // resolved formats, by index
        QString defaultFamily_;
        double defaultPoints_ = 12;
        QStringList fonts_;
        QHash<QString, int> fontIndex_;
        QList<QRgb> colors_; // colour table entries after the automatic colour
        int symbolFont_ = -1; // the font of bullet characters, when there are bullets
        QByteArray out_;
        // True while the output ends in a control word that a following letter, digit or space
        // would run into. WriteCharacter then puts one space, which the reader swallows with the
        // word. Code that appends to out_ directly has to set or clear this itself.
        bool needDelimiter_ = false;
        RunAttributes current_; // the RTF state at the current point of the output
        QString openLink_; // the link whose field result is being written
        RunAttributes beforeLink_; // the RTF state outside that field
        // Empty until the first paragraph, which therefore differs from it and gets its \pard.
        std::optional<ParagraphKey> paragraph_;
        bool paragraphEmpty_ = true; // nothing written yet of the paragraph under way
    };

    // A block that goes on with the paragraph of the one before it (a piece of a long one).
    bool Continues(const QTextBlock& block)
    {
        // The first block has nothing to go on with, even if it carries the property. An invalid
        // block counts as no continuation, so WriteParagraph may ask about block.next() at the end
        // of the document.
        return block.isValid() && block.blockNumber() > 0
            && block.blockFormat().boolProperty(ContinuesParagraphProperty);
    }

    Writer::Writer(const QTextDocument& document)
        : document_(document)
        , formats_(document.allFormats())
        , defaultFamily_(document.defaultFont().family())
    {
        // A font set in pixels reports no positive point size; the 12 points then stay.
        if (document.defaultFont().pointSizeF() > 0)
            defaultPoints_ = document.defaultFont().pointSizeF();
        // Registered before any other, the default family gets number 0, the font that \deff0
        // names and current_ starts with.
        FontIndex(defaultFamily_);
    }

    QByteArray Writer::Write()
    {
        CollectTables();
        WriteHeader();
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next())
            WriteParagraph(block);
        // Closes the group that WriteHeader opened with {\rtf1.
        out_.append("}\r\n");
        return out_;
    }

    // Visits the same formats that WriteParagraph asks for, including each block's own, which an
    // empty paragraph is written with. During the second pass AttributesOf then finds them cached,
    // and no font or colour can turn up after the header is out.
    void Writer::CollectTables()
    {
        bool bullets = false;
        for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
            const QTextList* list = block.textList();
            bullets = bullets || (list && !NumberingWord(list->format().style()));
            AttributesOf(block.charFormatIndex());
            for (auto it = block.begin(); !it.atEnd(); ++it)
                AttributesOf(it.fragment().charFormatIndex());
        }
        if (bullets) { // after the text fonts, which keep their numbers
            // Left out of fontIndex_ on purpose: text that uses a family called Symbol has an
            // entry of its own, with the ordinary character set, while this one is marked as a
            // symbol font in the header.
            symbolFont_ = static_cast<int>(fonts_.size());
            fonts_.append(QStringLiteral("Symbol"));
        }
    }

    // A font's number is its position in fonts_, so entries may be appended but not removed or
    // reordered. Names are matched exactly, upper and lower case included.
    int Writer::FontIndex(const QString& family)
    {
        const auto found = fontIndex_.constFind(family);
        if (found != fontIndex_.constEnd())
            return *found;
        const int index = static_cast<int>(fonts_.size());
        fonts_.append(family);
        fontIndex_.insert(family, index);
        return index;
    }

    // Runs share their document's formats: each format is resolved once.
    RunAttributes Writer::AttributesOf(int formatIndex)
    {
        auto found = attributes_.constFind(formatIndex);
        if (found == attributes_.constEnd()) {
            // An index outside the table stands for a plain format, which resolves to the default
            // family and no colours.
            const QTextCharFormat format = formatIndex >= 0 && formatIndex < formats_.size()
                ? formats_[formatIndex].toCharFormat()
                : QTextCharFormat();
            found = attributes_.insert(formatIndex, Resolve(format));
        }
        return *found;
    }

    // Registers the run's font and colour in the tables on the way.
    RunAttributes Writer::Resolve(const QTextCharFormat& format)
    {
        RunAttributes run;
        run.font = FontIndex(FamilyOf(format, defaultFamily_));
        // \fs takes whole half points: 10.25 points make 20.5 and are written as 21.
        run.halfPoints = std::clamp(qRound(PointsOf(format) * 2), MinHalfPoints, MaxHalfPoints);
        // RTF has bold on or off and no weights between. DemiBold (600) and heavier count as bold,
        // Medium (500) does not.
        run.bold = format.fontWeight() > QFont::Medium;
        run.italic = format.fontItalic();
        run.underline = format.fontUnderline();
        run.strike = format.fontStrikeOut();
        run.color = ColorIndex(ColorOf(format, QTextFormat::ForegroundBrush));
        run.background = ColorIndex(ColorOf(format, QTextFormat::BackgroundBrush));
        run.position = PositionOf(format);
        run.skipped = format.isImageFormat();
        if (format.isAnchor())
            run.link = format.anchorHref();
        run.hidden = HiddenTextOf(format);
        return run;
    }

    // The colour's number in the colour table, which it joins if new; 0 for none.
    int Writer::ColorIndex(std::optional<QRgb> color)
    {
        if (!color)
            return 0;
        qsizetype index = colors_.indexOf(*color);
        if (index < 0) {
            index = colors_.size();
            colors_.append(*color);
        }
        // One more than the position in colors_, because the table opens with the entry of the
        // automatic colour: the first colour collected is number 1.
        return static_cast<int>(index) + 1;
    }

    // The size as shown: set in points, or in pixels (text pasted from a web page, a CSS pixel
    // being 1/96 inch), scaled by a relative size; the document's default where none is set.
    double Writer::PointsOf(const QTextCharFormat& format) const
    {
        const QFont font = format.font(); // resolved against the document's default font
        if (font.pointSizeF() > 0)
            return font.pointSizeF();
        // 16 pixels, for example, are 12 points.
        if (font.pixelSize() > 0)
            return font.pixelSize() * 72.0 / 96.0;
        return defaultPoints_;
    }

    void Writer::WriteHeader()
    {
        out_.append(R"({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl)");
        for (qsizetype i = 0; i < fonts_.size(); ++i) {
            out_.append("{");
            WriteWord("\\f", static_cast<int>(i));
            WriteWord("\\fnil");
            WriteWord("\\fcharset", i == symbolFont_ ? 2 : 0);
            // A semicolon ends the entry in the font table, so it cannot stand in the name.
            QString name = fonts_[i];
            WriteText(name.remove(QLatin1Char(';')));
            out_.append(";}");
        }
        out_.append("}\r\n");
        // Without colours every run has number 0, and no table is needed to resolve it.
        if (!colors_.isEmpty()) {
            // The semicolon alone is the empty entry 0, the automatic colour.
            out_.append("{\\colortbl ;");
            for (const QRgb color : colors_) {
                WriteWord("\\red", qRed(color));
                WriteWord("\\green", qGreen(color));
                WriteWord("\\blue", qBlue(color));
                out_.append(";");
            }
            out_.append("}\r\n");
        }
        WriteWord("\\viewkind4");
        WriteWord("\\uc1");
    }

    // Pieces of one paragraph are written as one: its format is that of its first block.
    void Writer::WriteParagraph(const QTextBlock& block)
    {
        if (!Continues(block)) {
            WriteParagraphStart(block);
            paragraphEmpty_ = true;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const RunAttributes run = AttributesOf(fragment.charFormatIndex());
            // Passed over before anything is written, so a paragraph made of pictures alone still
            // counts as empty below.
            if (run.skipped)
                continue;
            // The link goes first: closing a field sets current_ back, and the attributes must be
            // compared with the state after that.
            WriteLinkChange(run.link);
            WriteAttributes(run);
            if (run.hidden.isEmpty()) {
                WriteText(fragment.text());
            } else {
                for (qsizetype i = 0; i < fragment.length(); ++i)
                    WriteHidden(run.hidden); // adjacent objects alike share one fragment
            }
            paragraphEmpty_ = false;
        }
        // The next block is a piece of the same paragraph, so there is no \par yet, and a link
        // still open may run on into it.
        if (Continues(block.next()))
            return;
        // A field is closed before \par, so that it does not reach into the next paragraph.
        WriteLinkChange({});
        // With no run to set font and size, the block's own character format is written for the
        // \par to take.
        if (paragraphEmpty_)
            WriteAttributes(AttributesOf(block.charFormatIndex()));
        WriteWord("\\par");
        out_.append("\r\n");
        needDelimiter_ = false;
    }

    void Writer::WriteParagraphStart(const QTextBlock& block)
    {
        const ParagraphKey key { block.blockFormat().alignment(), block.textList() };
        // A paragraph with the same alignment in the same list inherits the \pard and \pn in force
        // and adds just its own bullet or number. \pard leaves character formatting alone, so
        // current_ stays valid across it.
        if (key != paragraph_) {
            WriteWord("\\pard");
            if (key.list)
                WriteListText(block);
            if (key.list)
                WriteListStart(*key.list);
            WriteWord(AlignmentWord(key.alignment));
            paragraph_ = key;
        } else if (key.list) {
            WriteListText(block);
        }
    }

    // {\*\pn ...}: the paragraph and those after it, up to the next \pard, are list items.
    void Writer::WriteListStart(const QTextList& list)
    {
        const char* numbering = NumberingWord(list.format().style());
        out_.append("{\\*\\pn");
        if (numbering) {
            out_.append("\\pnlvlbody");
            WriteWord("\\pnf", current_.font);
            out_.append("\\pnindent0\\pnstart1");
            out_.append(numbering);
            out_.append("{\\pntxta .}}");
        } else {
            out_.append("\\pnlvlblt");
            // symbolFont_ is set by now: CollectTables looks for bullets with the same
            // NumberingWord test that leads here.
            WriteWord("\\pnf", symbolFont_);
            out_.append(R"(\pnindent0{\pntxtb\'B7}})");
        }
        needDelimiter_ = false;
        // A list at indent 2 gets \li720 and \fi-360: its text starts at 720 twips and its bullet
        // at 360. An indent of 0 is treated as 1.
        const int indent = ListIndentTwips * std::max(1, list.format().indent());
        WriteWord("\\fi", -ListIndentTwips);
        WriteWord("\\li", indent);
    }

    // {\pntext ...}: the bullet or number as shown, for readers that do not number themselves.
    void Writer::WriteListText(const QTextBlock& block)
    {
        const QTextList* list = block.textList();
        // The font is set inside a group and ends with it, so current_ need not follow the change.
        out_.append("{\\pntext");
        if (NumberingWord(list->format().style())) {
            WriteWord("\\f", current_.font);
            WriteText(list->itemText(block));
        } else {
            WriteWord("\\f", symbolFont_);
            out_.append("\\'B7");
        }
        out_.append("\\tab}");
        needDelimiter_ = false;
    }

    // Links are HYPERLINK fields; the field's groups keep the formatting inside to themselves.
    void Writer::WriteLinkChange(const QString& link)
    {
        if (link == openLink_)
            return;
        // The three braces end the inner group, \fldrslt and \field. A reader then falls back to
        // the formatting from before the field, and current_ has to do the same.
        if (!openLink_.isEmpty()) {
            out_.append("}}}");
            current_ = beforeLink_;
        }
        openLink_ = link;
        if (!link.isEmpty()) {
            out_.append(R"({\field{\*\fldinst{HYPERLINK ")");
            // The address follows a quote and not a control word; a delimiter here would become
            // part of the address.
            needDelimiter_ = false;
            // A quote would end the address early, so it is percent-encoded. WriteText takes care
            // of backslashes and braces.
            QString address = link;
            WriteText(address.replace(QLatin1Char('"'), QLatin1String("%22")));
            out_.append("\"}}{\\fldrslt{");
            beforeLink_ = current_;
        }
        needDelimiter_ = false;
    }

    void Writer::WriteHidden(const QString& text)
    {
        // \v ends with its group, so no \v0 is needed and current_ stays as it is. The word is
        // appended directly, hence the flag set by hand.
        out_.append("{\\v");
        needDelimiter_ = true;
        WriteText(text);
        out_.append('}');
        needDelimiter_ = false;
    }

    // Going from bold to regular text in the same font and size costs just \b0. Attributes that
    // are equal in both runs put out nothing.
    void Writer::WriteAttributes(const RunAttributes& next)
    {
        if (next.font != current_.font)
            WriteWord("\\f", next.font);
        if (next.halfPoints != current_.halfPoints)
            WriteWord("\\fs", next.halfPoints);
        WriteFlag(next.bold, current_.bold, "\\b", "\\b0");
        WriteFlag(next.italic, current_.italic, "\\i", "\\i0");
        WriteFlag(next.underline, current_.underline, "\\ul", "\\ulnone");
        WriteFlag(next.strike, current_.strike, "\\strike", "\\strike0");
        if (next.color != current_.color)
            WriteWord("\\cf", next.color);
        if (next.background != current_.background)
            WriteWord("\\highlight", next.background);
        if (next.position != current_.position)
            WriteWord(PositionWord(next.position));
        current_ = next;
    }

    void Writer::WriteFlag(bool next, bool& current, const char* on, const char* off)
    {
        if (next != current)
            WriteWord(next ? on : off);
        current = next;
    }

    void Writer::WriteWord(const char* word)
    {
        if (*word == '\0')
            return;
        out_.append(word);
        needDelimiter_ = true;
    }

    void Writer::WriteWord(const char* word, int parameter)
    {
        out_.append(word);
        out_.append(QByteArray::number(parameter));
        needDelimiter_ = true;
    }

    void Writer::WriteText(QStringView text)
    {
        for (const QChar c : text)
            WriteCharacter(c.unicode());
    }

    void Writer::WriteCharacter(char16_t c)
    {
        // These three have a meaning in RTF and are escaped. The backslash also ends a control
        // word before it, so no space is due.
        if (c == u'\\' || c == u'{' || c == u'}') {
            out_.append('\\').append(static_cast<char>(c));
            needDelimiter_ = false;
        } else if (c == u'\t') {
            WriteWord("\\tab");
        } else if (c == 0x2028) {
            WriteWord("\\line");
        } else if (c < 0x20 || c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1 || c == 0x2029) {
            return; // controls and Qt's object and frame markers are no text
        } else if (c < 0x7F) {
            // Without the space, "\b" followed by "old" would be read as one word, \bold.
            if (std::exchange(needDelimiter_, false))
                out_.append(' ');
            out_.append(static_cast<char>(c));
        } else if (const int byte = rtf::Cp1252ByteOf(c); byte >= 0) {
            // Two hex digits, high half first: byte 0xE9 becomes \'e9.
            static const char hex[] = "0123456789abcdef";
            out_.append("\\'").append(hex[byte >> 4]).append(hex[byte & 15]);
            needDelimiter_ = false;
        } else {
            // U+FF01, for example, is 65281 and is written as -255. The "?" after it ends the
            // number, so no delimiter is needed.
            WriteWord("\\u", c > 0x7FFF ? c - 0x10000 : c); // RTF numbers are signed 16-bit
            out_.append('?');
            needDelimiter_ = false;
        }
    }
} // namespace

QByteArray WriteRtf(const QTextDocument& document)
{
    return Writer(document).Write();
}

} // namespace tallowin
