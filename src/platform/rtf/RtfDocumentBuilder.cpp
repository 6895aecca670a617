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
#include <chrono>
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

    // Adds paragraphs at the end of a document. The caller wraps what it adds in an edit
    // block: a QTextCursor outside one lays the paragraph out again after every insert, which
    // makes loading quadratic in its runs.
    class Builder {
    public:
        Builder(const DocumentModel& model, QTextDocument& document)
            : model_(model)
            , cursor_(&document)
        {
        }

        QTextCursor& Cursor() { return cursor_; }
        // A block for the paragraph: its first, or a piece that goes on with it (ContinuesBlock).
        void StartBlock(const Paragraph& paragraph, bool first, bool continuation);
        // `run`'s text from `from` on, `count` characters of it. Hidden runs go whole, with
        // those after them that look alike: returns the run after the last one taken.
        std::vector<Run>::const_iterator AddRun(const Paragraph& paragraph,
            std::vector<Run>::const_iterator run, qsizetype from, qsizetype count);

    private:
        const QTextCharFormat& QtFormat(const CharFormat& format);
        [[nodiscard]] std::optional<QColor> ColorAt(int index) const;
        void JoinList(const Paragraph& paragraph);

        const DocumentModel& model_;
        QTextCursor cursor_;
        // Each distinct format is made once: most memos hold a handful, used over and over.
        std::map<CharFormat, QTextCharFormat> formats_;
        const QTextCharFormat plain_; // every run of plain text
        // The open list of each nesting level; a paragraph outside lists closes them all.
        std::array<QTextList*, 9> lists_ {};
    };

    void Builder::StartBlock(const Paragraph& paragraph, bool first, bool continuation)
    {
        QTextBlockFormat blockFormat;
        if (!model_.plain)
            blockFormat.setAlignment(QtAlignment(paragraph.alignment));
        if (continuation) {
            blockFormat.setProperty(ContinuesParagraphProperty, true);
            // Out of the list, so that it has no bullet or number, but where its text goes.
            if (paragraph.list != ListKind::None)
                blockFormat.setIndent(std::clamp(paragraph.level, 0, 8) + 1);
        }
        CharFormat mark = paragraph.markFormat; // a paragraph mark is no link and not hidden
        mark.link = -1;
        mark.hidden = false;
        const QTextCharFormat& markFormat = QtFormat(mark);
        if (first) {
            cursor_.setBlockFormat(blockFormat);
            cursor_.setBlockCharFormat(markFormat);
        } else {
            cursor_.insertBlock(blockFormat, markFormat);
        }
        if (!continuation)
            JoinList(paragraph);
    }

    std::vector<Run>::const_iterator Builder::AddRun(const Paragraph& paragraph,
        std::vector<Run>::const_iterator run, qsizetype from, qsizetype count)
    {
        if (!run->format.hidden) {
            cursor_.insertText(
                from == 0 && count == run->text.size() ? run->text : run->text.mid(from, count),
                QtFormat(run->format));
            return std::next(run);
        }
        // Hidden runs next to each other that look alike are one piece of hidden text, as
        // they are when written back.
        QTextCharFormat hidden = QtFormat(run->format);
        QString text = run->text;
        const auto& runs = paragraph.runs;
        while (std::next(run) != runs.end() && std::next(run)->format.hidden
            && QtFormat(std::next(run)->format) == hidden)
            text += (++run)->text;
        hidden.setObjectType(HiddenTextObject);
        hidden.setProperty(HiddenTextProperty, text);
        cursor_.insertText(QString(QChar::ObjectReplacementCharacter), hidden);
        return std::next(run);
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
        if (model_.plain)
            return plain_;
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

namespace {
    qsizetype ParagraphLength(const Paragraph& paragraph)
    {
        qsizetype length = 0;
        for (const Run& run : paragraph.runs)
            length += run.format.hidden ? 1 : run.text.size();
        return length;
    }

    // How much of `text` from `from` on still goes into a piece that holds `chars` characters:
    // up to the first white space that makes it PieceChars long, or PieceChars + PieceSlack
    // where there is none (never between the halves of a surrogate pair); -1 when the piece
    // takes all of it and goes on.
    qsizetype PieceCut(const QString& text, qsizetype from, qsizetype chars)
    {
        if (chars + text.size() - from < PieceChars)
            return -1;
        for (qsizetype i = from; i < text.size(); ++i) {
            const qsizetype before = chars + (i - from);
            if (before >= PieceChars + PieceSlack && !text[i].isLowSurrogate())
                return i - from;
            if (before + 1 >= PieceChars && text[i].isSpace())
                return i - from + 1;
        }
        return -1;
    }
} // namespace

struct DocumentFill::State {
    State(const DocumentModel& model, QTextDocument& document)
        : builder(model, document)
    {
    }
    Builder builder;
    std::size_t paragraph = 0; // where the next block starts: paragraph, run, offset in the run
    std::size_t run = 0;
    qsizetype offset = 0;
    bool first = true;
    bool split = false; // the paragraph under way goes in pieces
    bool stopped = false;
};

bool WrapsAnywhere(const DocumentModel& model)
{
    WrapCost cost;
    for (const Paragraph& paragraph : model.paragraphs) {
        for (const Run& run : paragraph.runs) // a word goes on across runs
            cost.Add(run.text);
        cost.EndWord();
    }
    return cost.TooHighForWordBoundaries();
}

DocumentFill::DocumentFill(
    const DocumentModel& model, QTextDocument& document, bool wrapAnywhere, bool pieces)
    : model_(&model)
    , document_(document)
    , undo_(document.isUndoRedoEnabled())
    , pieces_(pieces)
{
    Start(wrapAnywhere);
}

DocumentFill::DocumentFill(
    DocumentModel&& model, QTextDocument& document, bool wrapAnywhere, bool pieces)
    : owned_(std::make_unique<DocumentModel>(std::move(model)))
    , model_(owned_.get())
    , document_(document)
    , undo_(document.isUndoRedoEnabled())
    , pieces_(pieces)
{
    Start(wrapAnywhere);
}

void DocumentFill::Start(bool wrapAnywhere)
{
    document_.setUndoRedoEnabled(false);
    PrepareWrapping(document_, wrapAnywhere);
    state_ = std::make_unique<State>(*model_, document_);
}

DocumentFill::~DocumentFill()
{
    document_.setUndoRedoEnabled(undo_);
}

bool DocumentFill::Done() const
{
    return !state_->stopped && state_->paragraph >= model_->paragraphs.size();
}

bool DocumentFill::Step(std::chrono::steady_clock::time_point deadline, const std::stop_token& stop)
{
    State& s = *state_;
    if (s.stopped || Done())
        return Done();
    QTextCursor& cursor = s.builder.Cursor();
    cursor.beginEditBlock();
    std::uint32_t runs = 0;
    while (s.paragraph < model_->paragraphs.size()) {
        const Paragraph& paragraph = model_->paragraphs[s.paragraph];
        // What is in the document is freed from a model of our own as it goes in.
        const auto release = [&](auto from, auto to) {
            if (owned_)
                for (auto at = from; at != to; ++at)
                    owned_->paragraphs[s.paragraph]
                        .runs[static_cast<std::size_t>(at - paragraph.runs.begin())]
                        .text
                        = QString();
        };
        const bool continuation = s.run != 0 || s.offset != 0;
        if (!continuation)
            s.split = pieces_ && ParagraphLength(paragraph) > LongParagraphChars;
        s.builder.StartBlock(paragraph, s.first, continuation);
        s.first = false;
        qsizetype chars = 0;
        bool pieceEnds = false;
        auto run = paragraph.runs.begin() + static_cast<std::ptrdiff_t>(s.run);
        while (run != paragraph.runs.end() && !pieceEnds) {
            if (++runs % StopCheckInterval == 0 && stop.stop_requested()) {
                s.stopped = true;
                break;
            }
            if (run->format.hidden) { // one character, never cut
                const auto next = s.builder.AddRun(paragraph, run, 0, run->text.size());
                release(run, next);
                run = next;
                ++chars;
                continue;
            }
            qsizetype count = run->text.size() - s.offset;
            if (s.split) {
                if (const qsizetype cut = PieceCut(run->text, s.offset, chars); cut >= 0) {
                    count = cut;
                    pieceEnds = true;
                }
            }
            if (count > 0)
                s.builder.AddRun(paragraph, run, s.offset, count);
            chars += count;
            s.offset += count;
            if (s.offset == run->text.size()) {
                release(run, std::next(run));
                ++run;
                s.offset = 0;
            }
        }
        s.run = static_cast<std::size_t>(run - paragraph.runs.begin());
        if (s.stopped)
            break;
        if (run == paragraph.runs.end()) {
            if (owned_)
                std::vector<Run>().swap(owned_->paragraphs[s.paragraph].runs);
            ++s.paragraph;
            s.run = 0;
            s.offset = 0;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    cursor.endEditBlock();
    return Done();
}

bool BuildDocument(const DocumentModel& model, QTextDocument& document, const std::stop_token& stop)
{
    DocumentFill fill(model, document, WrapsAnywhere(model), false);
    return fill.Step(std::chrono::steady_clock::time_point::max(), stop);
}

} // namespace tallowin::rtf
