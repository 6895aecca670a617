#include "ui/memo/MemoEdit.h"

#include "core/text/LinkSafety.h"
#include "platform/Shell.h"
#include "platform/ThemeColours.h"
#include "platform/rtf/RtfFile.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "ui/memo/MemoPieces.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <array>

namespace tallowin {

namespace {
    // Ctrl+Tab (Ctrl+Shift+Tab) moves the focus on from the memo where Tab types a tab, and
    // types the tab where Tab moves on; links in a read-only memo show the hand and open with
    // a left click.
    class MemoBehaviour final : public QObject {
    public:
        MemoBehaviour(QTextEdit* memo, MemoTab tab)
            : QObject(memo)
            , memo_(memo)
            , tab_(tab)
        {
            memo->installEventFilter(this);
            memo->viewport()->installEventFilter(this);
            memo->viewport()->setMouseTracking(true);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == memo_)
                return event->type() == QEvent::KeyPress
                    && LeaveOnControlTab(static_cast<QKeyEvent*>(event));
            const QEvent::Type type = event->type();
            if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress
                && type != QEvent::MouseButtonRelease)
                return false;
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QUrl link(memo_->anchorAt(mouse->position().toPoint()));
            const bool active = memo_->isReadOnly() && link.isValid()
                && IsOpenableLink(link.toEncoded().toStdString());
            if (type == QEvent::MouseMove) {
                if (active)
                    memo_->viewport()->setCursor(Qt::PointingHandCursor);
                else if (memo_->viewport()->cursor().shape() == Qt::PointingHandCursor)
                    memo_->viewport()->setCursor(
                        memo_->isReadOnly() ? Qt::ArrowCursor : Qt::IBeamCursor);
            } else if (mouse->button() == Qt::LeftButton) {
                // A click is a press and a release on the same link.
                if (type == QEvent::MouseButtonPress)
                    pressedLink_ = active ? link : QUrl();
                else if (active && link == std::exchange(pressedLink_, QUrl()))
                    ShellOpen(link);
            }
            return false;
        }

    private:
        bool LeaveOnControlTab(const QKeyEvent* key)
        {
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const bool forward = key->key() == Qt::Key_Tab && modifiers == Qt::ControlModifier;
            const bool backward = (key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Tab)
                && modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
            if (!forward && !backward)
                return false;
            if (tab_ == MemoTab::LeavesMemo) {
                if (!forward)
                    return false; // Shift+Tab's own move back
                if (!memo_->isReadOnly())
                    memo_->textCursor().insertText(QStringLiteral("\t"));
                return true;
            }
            QWidget* next = memo_;
            do {
                next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
            } while (next != memo_
                && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)
                    && next->window() == memo_->window() && !next->focusProxy()));
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }

        QTextEdit* memo_;
        MemoTab tab_;
        QUrl pressedLink_;
    };

    constexpr std::array<QLatin1String, 2> RtfMimeTypes { QLatin1String("text/rtf"),
        QLatin1String("application/rtf") };

    // The design's page: black text on white.
    const QColor PageColour(255, 255, 255);
    const QColor PageTextColour(0, 0, 0);

    // Whether a colour chosen for the memo's text reads worse on `base` than on the white page
    // it was chosen for (and below 4.5:1).
    bool UnreadableOn(const QColor& colour, const QColor& base, const QColor& page)
    {
        return Contrast(colour, base) < std::min(MinimumContrast, Contrast(colour, page));
    }

    // Whether text coloured by the memo's own formats (a colour, or a marker behind text of
    // the theme's colour) would be hard to read on the theme's base. The document's formats are
    // few, whatever its length.
    bool NeedsPage(const QTextDocument& document, const QPalette& theme)
    {
        const QColor base = theme.color(QPalette::Base);
        const QColor text = theme.color(QPalette::Text);
        for (const QTextFormat& format : document.allFormats()) {
            if (!format.isCharFormat())
                continue;
            const bool coloured = format.hasProperty(QTextFormat::ForegroundBrush);
            if (coloured && UnreadableOn(format.foreground().color(), base, PageColour))
                return true;
            if (!coloured && format.hasProperty(QTextFormat::BackgroundBrush)
                && UnreadableOn(text, format.background().color(), PageTextColour))
                return true;
        }
        return false;
    }

    // A memo whose author coloured its text for a white page shows on that page, black text on
    // white, where the theme's base would not let it read; any other follows the theme.
    void FitPage(QTextEdit& memo)
    {
        const QPalette theme = memo.parentWidget()->palette();
        const bool page = NeedsPage(*memo.document(), theme);
        const QColor base = page ? PageColour : theme.color(QPalette::Base);
        const QColor text = page ? PageTextColour : theme.color(QPalette::Text);
        QPalette palette = memo.palette();
        if (palette.color(QPalette::Base) == base && palette.color(QPalette::Text) == text)
            return;
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, text);
        memo.setPalette(palette);
    }

    // The type under which `source` holds rich text; empty when it holds none.
    QString RtfOn(const QMimeData* source)
    {
        for (const QLatin1String type : RtfMimeTypes)
            if (source->hasFormat(type))
                return { type };
        return {};
    }
} // namespace

QMimeData* MemoEdit::createMimeDataFromSelection() const
{
    // Qt's own answer lists a fixed set of types until it is read, which would hide
    // the rich text; the same HTML and text go in a plain one.
    const QTextDocumentFragment fragment = textCursor().selection();
    auto* data = new QMimeData;
    data->setHtml(fragment.toHtml());
    data->setText(fragment.toPlainText());
    QTextDocument selection;
    selection.setDefaultFont(document()->defaultFont()); // what unsized text shows in
    QTextCursor(&selection).insertFragment(fragment);
    if (JoinPieces(selection)) { // a long paragraph's pieces go out as the one paragraph
        data->setHtml(selection.toHtml());
        data->setText(selection.toPlainText());
    }
    data->setData(RtfMimeTypes[0], WriteRtf(selection));
    return data;
}

bool MemoEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return !RtfOn(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
}

void MemoEdit::keyPressEvent(QKeyEvent* event)
{
    const int from = textCursor().selectionStart();
    const int revision = document()->revision();
    QTextEdit::keyPressEvent(event);
    // Enter made a paragraph (Shift+Enter only a line break within one).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && document()->revision() != revision)
        EndPieces(*document(), from, textCursor().position());
}

void MemoEdit::insertFromMimeData(const QMimeData* source)
{
    QTextDocument pasted;
    const QString type = RtfOn(source);
    const bool rich = !type.isEmpty() && ReadRtf(source->data(type), pasted);
    // Words long enough to take seconds to wrap at word boundaries: wrap anywhere
    // before they are laid out, as the memo would when read from its file.
    if (WrapsAnywhere(rich          ? pasted.toPlainText()
                : source->hasText() ? source->text()
                                    : source->html()))
        setWordWrapMode(QTextOption::WrapAnywhere);
    if (!rich) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    textCursor().insertFragment(QTextDocumentFragment(&pasted));
    ensureCursorVisible();
}

QTextEdit* CreateMemo(QWidget* parent, MemoTab tab)
{
    auto* memo = new MemoEdit(parent);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setAcceptRichText(true);
    memo->setTabChangesFocus(tab == MemoTab::LeavesMemo);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFont(MemoDefaultFont());
    new MemoBehaviour(memo, tab);
    // A memo read from its file or pasted brings its formats; a theme's change its base.
    QObject::connect(memo, &QTextEdit::textChanged, memo, [memo] { FitPage(*memo); });
    FollowPalette(parent, [memo] { FitPage(*memo); });
    return memo;
}

} // namespace tallowin
