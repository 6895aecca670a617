#include "platform/rtf/RtfDocumentBuilder.h"

#include "platform/rtf/RtfParser.h"
#include "platform/rtf/RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>

namespace tallowin::rtf {

namespace {
    Qt::Alignment QtAlignment(Alignment alignment)
    {
        switch (alignment) {
        case Alignment::Right:
            return Qt::AlignRight;
        case Alignment::Center:
            return Qt::AlignHCenter;
        case Alignment::Justify:
            return Qt::AlignJustify;
        default:
            return Qt::AlignLeft;
        }
    }

    QTextListFormat::Style QtListStyle(ListKind kind)
    {
        switch (kind) {
        case ListKind::Decimal:
            return QTextListFormat::ListDecimal;
        case ListKind::LowerAlpha:
            return QTextListFormat::ListLowerAlpha;
        case ListKind::UpperAlpha:
            return QTextListFormat::ListUpperAlpha;
        case ListKind::LowerRoman:
            return QTextListFormat::ListLowerRoman;
        case ListKind::UpperRoman:
            return QTextListFormat::ListUpperRoman;
        default:
            return QTextListFormat::ListDisc;
        }
    }

    // Everything is inserted inside one edit block: a QTextCursor outside one lays the
    // paragraph out again after every insert, which makes loading quadratic in its runs.
    class Builder {
    public:
        Builder(const DocumentModel& model, QTextDocument& document, std::stop_token stop)
            : model_(model)
            , cursor_(&document)
            , stop_(std::move(stop))
        {
            cursor_.beginEditBlock();
        }
        ~Builder() { cursor_.endEditBlock(); }
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;

        // False when a stop was requested: the paragraph may then be incomplete.
        bool AddParagraph(const Paragraph& paragraph, bool first);

    private:
        bool Stopped() { return ++runs_ % StopCheckInterval == 0 && stop_.stop_requested(); }
        const QTextCharFormat& QtFormat(const CharFormat& format);
        [[nodiscard]] std::optional<QColor> ColorAt(int index) const;
        void JoinList(const Paragraph& paragraph);

        const DocumentModel& model_;
        QTextCursor cursor_;
        // Each distinct format is made once: most memos hold a handful, used over and over.
        std::map<CharFormat, QTextCharFormat> formats_;
        // The open list of each nesting level; a paragraph outside lists closes them all.
        std::array<QTextList*, 9> lists_ {};
        std::stop_token stop_;
        std::uint32_t runs_ = 0;
    };

    bool Builder::AddParagraph(const Paragraph& paragraph, bool first)
    {
        QTextBlockFormat blockFormat;
        blockFormat.setAlignment(QtAlignment(paragraph.alignment));
        CharFormat mark = paragraph.markFormat; // a paragraph mark is no link and not hidden
        mark.link = -1;
        mark.hidden = false;
        const QTextCharFormat markFormat = QtFormat(mark);
        if (first) {
            cursor_.setBlockFormat(blockFormat);
            cursor_.setBlockCharFormat(markFormat);
        } else {
            cursor_.insertBlock(blockFormat, markFormat);
        }
        JoinList(paragraph);
        const auto& runs = paragraph.runs;
        for (auto run = runs.begin(); run != runs.end(); ++run) {
            if (Stopped())
                return false;
            if (!run->format.hidden) {
                cursor_.insertText(run->text, QtFormat(run->format));
                continue;
            }
            // Hidden runs next to each other that look alike are one piece of hidden text, as
            // they are when written back.
            QTextCharFormat hidden = QtFormat(run->format);
            QString text = run->text;
            while (std::next(run) != runs.end() && std::next(run)->format.hidden
                && QtFormat(std::next(run)->format) == hidden)
                text += (++run)->text;
            hidden.setObjectType(HiddenTextObject);
            hidden.setProperty(HiddenTextProperty, text);
            cursor_.insertText(QString(QChar::ObjectReplacementCharacter), hidden);
        }
        return !Stopped();
    }

    std::optional<QColor> Builder::ColorAt(int index) const
    {
        const auto at = static_cast<std::size_t>(index);
        if (index <= 0 || at >= model_.colors.size() || !model_.colors[at])
            return std::nullopt;
        return QColor(*model_.colors[at]);
    }

    // Consecutive list paragraphs of one kind and level form one QTextList.
    void Builder::JoinList(const Paragraph& paragraph)
    {
        if (paragraph.list == ListKind::None) {
            lists_.fill(nullptr);
            return;
        }
        const auto level = static_cast<std::size_t>(std::clamp(paragraph.level, 0, 8));
        std::fill(lists_.begin() + static_cast<std::ptrdiff_t>(level) + 1, lists_.end(), nullptr);
        QTextList*& list = lists_[level];
        const QTextListFormat::Style style = QtListStyle(paragraph.list);
        if (list != nullptr && list->format().style() == style) {
            list->add(cursor_.block());
            return;
        }
        QTextListFormat format;
        format.setStyle(style);
        format.setIndent(static_cast<int>(level) + 1);
        list = cursor_.createList(format);
    }

    // Every property is set once, in one fixed order: QTextFormat compares its properties in
    // the order they were set, so two runs that look the same must be built alike, or the
    // hidden runs beside each other that the writer writes alike come back merged.
    const QTextCharFormat& Builder::QtFormat(const CharFormat& format)
    {
        const auto known = formats_.lower_bound(format);
        if (known != formats_.end() && known->first == format)
            return known->second;
        const auto link = static_cast<std::size_t>(format.link);
        const bool isLink = format.link >= 0 && link < model_.links.size();
        const auto index = static_cast<std::size_t>(format.color);
        std::optional<QColor> color;
        if (index < model_.colors.size() && model_.colors[index])
            color = QColor(*model_.colors[index]);
        // A link without a colour of its own looks like one.
        const bool linkLook = isLink && !color;
        if (linkLook)
            color = QColor(Qt::blue);

        QTextCharFormat qt;
        const auto font = model_.fonts.find(format.font < 0 ? model_.defaultFont : format.font);
        if (font != model_.fonts.end() && !font->second.name.isEmpty())
            qt.setFontFamilies({ font->second.name });
        qt.setFontPointSize(format.halfPoints / 2.0);
        qt.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
        qt.setFontItalic(format.italic);
        qt.setFontUnderline(format.underline || linkLook);
        qt.setFontStrikeOut(format.strike);
        if (color)
            qt.setForeground(*color);
        if (const auto background = ColorAt(format.background))
            qt.setBackground(*background);
        if (format.position != VerticalPosition::Normal)
            qt.setVerticalAlignment(format.position == VerticalPosition::Super
                    ? QTextCharFormat::AlignSuperScript
                    : QTextCharFormat::AlignSubScript);
        if (isLink) {
            qt.setAnchor(true);
            qt.setAnchorHref(model_.links[link]);
        }
        return formats_.emplace_hint(known, format, std::move(qt))->second;
    }
} // namespace

void WrapCost::Add(QStringView text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            EndWord();
        else
            ++word_;
    }
}

void WrapCost::EndWord()
{
    sum_ = std::min(sum_ + word_ * word_, MaxWordWrapCost + 1);
    word_ = 0;
}

void PrepareWrapping(QTextDocument& document, bool anywhere)
{
    document.clear(); // so that changing the wrapping lays out nothing
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
}

bool BuildDocument(const DocumentModel& model, QTextDocument& document, std::stop_token stop)
{
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    WrapCost cost;
    for (const Paragraph& paragraph : model.paragraphs) {
        for (const Run& run : paragraph.runs) // a word goes on across runs
            cost.Add(run.text);
        cost.EndWord();
    }
    PrepareWrapping(document, cost.TooHighForWordBoundaries());
    bool complete = true;
    {
        Builder builder(model, document, std::move(stop));
        bool first = true;
        for (const Paragraph& paragraph : model.paragraphs) {
            if (!builder.AddParagraph(paragraph, first)) {
                complete = false;
                break;
            }
            first = false;
        }
    }
    document.setUndoRedoEnabled(undo);
    return complete;
}

} // namespace tallowin::rtf
