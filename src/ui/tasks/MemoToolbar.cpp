#include "ui/tasks/MemoToolbar.h"

#include "platform/Shell.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"
#include "ui/tasks/MemoGlyphs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <vector>

namespace tallowin {

namespace {
    constexpr int ButtonWidth = 23;
    constexpr int FirstSize = 6;
    constexpr int SizeCount = 100; // "6" .. "105"
    constexpr int VisibleListRows = 12;

    enum AlignmentTag { LeftTag = 0, RightTag = 1, CenterTag = 2 };

    Qt::Alignment AlignmentOfTag(int tag)
    {
        switch (tag) {
        case RightTag:
            return Qt::AlignRight;
        case CenterTag:
            return Qt::AlignHCenter;
        default:
            return Qt::AlignLeft;
        }
    }

    QStringList ScreenFontNames()
    {
        QStringList names = QFontDatabase::families();
        const QString memoFont = MemoDefaultFont().family();
        if (!names.contains(memoFont))
            names << memoFont;
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return names;
    }

    // Shows the entry whose text is `text`, or none, without raising the box's change event.
    void ShowEntry(QComboBox* box, const QString& text)
    {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(box->findText(text));
    }

    void SetDown(QAbstractButton* button, bool down)
    {
        const QSignalBlocker quiet(button);
        button->setChecked(down);
    }

    std::vector<QTextBlock> BlocksOf(const QTextCursor& cursor)
    {
        const QTextDocument* document = cursor.document();
        const QTextBlock last = document->findBlock(cursor.selectionEnd());
        std::vector<QTextBlock> blocks;
        for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid();
             block = block.next()) {
            blocks.push_back(block);
            if (block == last)
                break;
        }
        return blocks;
    }
} // namespace

namespace {
    // Whether a link found in a memo may be opened: web pages and mail addresses only, so that
    // a memo from elsewhere cannot have a click run a program or open a local file.
    bool IsOpenableLink(const QUrl& url)
    {
        const QString scheme = url.scheme().toLower();
        return url.isValid()
            && (scheme == QLatin1String("http") || scheme == QLatin1String("https")
                || scheme == QLatin1String("mailto"));
    }

    // Ctrl+Tab (Ctrl+Shift+Tab) moves the focus on from the memo, where Tab types a tab; links
    // in a read-only memo show the hand and open with a left click.
    class MemoBehaviour final : public QObject {
    public:
        explicit MemoBehaviour(QTextEdit* memo)
            : QObject(memo)
            , memo_(memo)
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
            const bool active = memo_->isReadOnly() && IsOpenableLink(link);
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
        QUrl pressedLink_;
    };

    // The clipboard carries the memo as rich text (RTF) beside Qt's HTML: hidden text and
    // everything else a memo file keeps survive a copy, and rich text that word processors
    // put on the clipboard pastes with its formatting. Rich text the reader refuses is
    // pasted as Qt would paste it without.
    class MemoEdit final : public QTextEdit {
    public:
        using QTextEdit::QTextEdit;

    protected:
        QMimeData* createMimeDataFromSelection() const override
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
            data->setData(RtfMimeTypes[0], WriteRtf(selection));
            return data;
        }

        bool canInsertFromMimeData(const QMimeData* source) const override
        {
            return !RtfOn(source).isEmpty() || QTextEdit::canInsertFromMimeData(source);
        }

        void insertFromMimeData(const QMimeData* source) override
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

    private:
        static constexpr std::array<QLatin1String, 2> RtfMimeTypes { QLatin1String("text/rtf"),
            QLatin1String("application/rtf") };

        // The type under which `source` holds rich text; empty when it holds none.
        static QString RtfOn(const QMimeData* source)
        {
            for (const QLatin1String type : RtfMimeTypes)
                if (source->hasFormat(type))
                    return QString(type);
            return {};
        }
    };
} // namespace

QTextEdit* CreateMemo(QWidget* parent)
{
    auto* memo = new MemoEdit(parent);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setAcceptRichText(true);
    memo->setTabChangesFocus(false);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setFont(MemoDefaultFont());
    new MemoBehaviour(memo);
    return memo;
}

int AlignmentCode(const QTextBlockFormat& format)
{
    const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignHCenter)
        return CenterTag;
    if (horizontal & Qt::AlignJustify)
        return -1;
    if (horizontal & Qt::AlignRight)
        return RightTag;
    return LeftTag;
}

MemoToolbar::MemoToolbar(QTextEdit* memo, const QString& menuName, QWidget* parent)
    : QWidget(parent)
    , memo_(memo)
{
    setObjectName(QStringLiteral("MemoToolbar"));
    createLists();
    createStyleButtons();
    createAlignmentGroup();
    createPopupMenu(menuName);
    setFixedSize(BulletSB->geometry().right() + 1, Height);
    memo_->installEventFilter(this);
    connect(memo_, &QTextEdit::cursorPositionChanged, this, &MemoToolbar::Memo1SelectionChange);
    connect(memo_, &QTextEdit::selectionChanged, this, &MemoToolbar::Memo1SelectionChange);
}

void MemoToolbar::createLists()
{
    FontNamesCB = new QComboBox(this);
    FontNamesCB->setObjectName(QStringLiteral("FontNamesCB"));
    FontNamesCB->setGeometry(0, 0, 145, Height);
    FontSizeCB = new QComboBox(this);
    FontSizeCB->setObjectName(QStringLiteral("FontSizeCB"));
    FontSizeCB->setGeometry(149, 0, 49, Height);
    // Both lists open as a scrolling list a dozen rows high, not as tall as the screen, which
    // some styles make of a list to choose from.
    for (QComboBox* list : { FontNamesCB, FontSizeCB }) {
        list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
        list->setMaxVisibleItems(VisibleListRows);
    }
    // activated: the user's choice only, as the design's OnChange.
    connect(FontNamesCB, &QComboBox::activated, this, &MemoToolbar::FontNamesCBChange);
    connect(FontSizeCB, &QComboBox::activated, this, &MemoToolbar::FontSizeCBChange);
}

QToolButton* MemoToolbar::AddButton(
    const char* name, const QIcon& picture, const QString& tip, int x)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 0, ButtonWidth, Height);
    button->setIcon(picture);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void MemoToolbar::createStyleButtons()
{
    BoldSB = AddButton("BoldSB", MemoGlyphIcon(MemoGlyph::Bold), QStringLiteral("Bold"), 206);
    ItalicSB
        = AddButton("ItalicSB", MemoGlyphIcon(MemoGlyph::Italic), QStringLiteral("Italic"), 229);
    UnderlineSB = AddButton(
        "UnderlineSB", MemoGlyphIcon(MemoGlyph::Underline), QStringLiteral("Underline"), 252);
    BulletSB
        = AddButton("BulletSB", MemoGlyphIcon(MemoGlyph::Bullet), QStringLiteral("Bullets"), 360);
    connect(BoldSB, &QToolButton::clicked, this, &MemoToolbar::BoldSBClick);
    connect(ItalicSB, &QToolButton::clicked, this, &MemoToolbar::ItalicSBClick);
    connect(UnderlineSB, &QToolButton::clicked, this, &MemoToolbar::UnderlineSBClick);
    connect(BulletSB, &QToolButton::clicked, this, &MemoToolbar::BulletSBClick);
}

void MemoToolbar::createAlignmentGroup()
{
    LeftAlignSB = AddButton(
        "LeftAlignSB", MemoGlyphIcon(MemoGlyph::AlignLeft), QStringLiteral("Left"), 283);
    CenterAlignSB = AddButton(
        "CenterAlignSB", MemoGlyphIcon(MemoGlyph::AlignCenter), QStringLiteral("Center"), 306);
    RightAlignSB = AddButton(
        "RightAlignSB", MemoGlyphIcon(MemoGlyph::AlignRight), QStringLiteral("Right"), 329);
    alignGroup_ = new QButtonGroup(this);
    alignGroup_->setExclusive(true);
    // The group's ids are the buttons' Tags: the alignment codes they give.
    for (const auto& [button, tag] : { std::pair { LeftAlignSB, LeftTag },
             std::pair { CenterAlignSB, CenterTag }, std::pair { RightAlignSB, RightTag } }) {
        button->setProperty("Tag", static_cast<int>(tag));
        alignGroup_->addButton(button, tag);
    }
    LeftAlignSB->setChecked(true);
    connect(alignGroup_, &QButtonGroup::idClicked, this, &MemoToolbar::AlignClick);
}

void MemoToolbar::createPopupMenu(const QString& name)
{
    popupMenu_ = new QMenu(memo_);
    popupMenu_->setObjectName(name);
    QAction* copy = popupMenu_->addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("Copy1"));
    QAction* paste = popupMenu_->addAction(QStringLiteral("Paste"));
    paste->setObjectName(QStringLiteral("Paste1"));
    connect(copy, &QAction::triggered, this, &MemoToolbar::Copy1Click);
    connect(paste, &QAction::triggered, this, &MemoToolbar::Paste1Click);
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports the position in its viewport's coordinates.
    connect(memo_, &QWidget::customContextMenuRequested, this,
        [this](QPoint at) { popupMenu_->popup(memo_->viewport()->mapToGlobal(at)); });
}

// The rich-edit control's own keys: Ctrl+B, Ctrl+I, Ctrl+U toggle the styles and Ctrl+L, Ctrl+E,
// Ctrl+R align, each as a click on its button, so that the bar shows the change.
bool MemoToolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != memo_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    QToolButton* button = nullptr;
    switch (key->key()) {
    case Qt::Key_B:
        button = BoldSB;
        break;
    case Qt::Key_I:
        button = ItalicSB;
        break;
    case Qt::Key_U:
        button = UnderlineSB;
        break;
    case Qt::Key_L:
        button = LeftAlignSB;
        break;
    case Qt::Key_E:
        button = CenterAlignSB;
        break;
    case Qt::Key_R:
        button = RightAlignSB;
        break;
    default:
        return false;
    }
    button->click();
    return true;
}

void MemoToolbar::FillLists()
{
    const QFont font = MemoDefaultFont();
    FontNamesCB->addItems(ScreenFontNames());
    ShowEntry(FontNamesCB, font.family());
    for (int i = 0; i < SizeCount; ++i)
        FontSizeCB->addItem(QString::number(i + FirstSize));
    ShowEntry(FontSizeCB, QString::number(font.pointSize()));
}

void MemoToolbar::SetParagraphChangesAllowed(std::function<bool()> allowed)
{
    paragraphChangesAllowed_ = std::move(allowed);
}

QTextCharFormat MemoToolbar::SelectionFormat() const
{
    const QTextCursor cursor = memo_->textCursor();
    if (!cursor.hasSelection())
        return memo_->currentCharFormat();
    QTextCursor first(memo_->document());
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

QTextBlock MemoToolbar::SelectionBlock() const
{
    const QTextCursor cursor = memo_->textCursor();
    return memo_->document()->findBlock(cursor.selectionStart());
}

QFont MemoToolbar::SelectionFont() const
{
    return SelectionFormat().font().resolve(memo_->document()->defaultFont());
}

void MemoToolbar::ApplyCharFormat(const QTextCharFormat& format, bool focusMemo)
{
    memo_->mergeCurrentCharFormat(format);
    if (focusMemo)
        memo_->setFocus();
}

void MemoToolbar::FontNamesCBChange(int index)
{
    QTextCharFormat format;
    format.setFontFamilies({ FontNamesCB->itemText(index) });
    ApplyCharFormat(format, true);
}

void MemoToolbar::FontSizeCBChange(int index)
{
    QTextCharFormat format;
    format.setFontPointSize(FontSizeCB->itemText(index).toInt());
    ApplyCharFormat(format, true);
}

void MemoToolbar::ApplyStyleSet(const QToolButton* clicked)
{
    const QFont current = SelectionFont();
    // The clicked button's flag comes from the button; the others as the selection reports them.
    const auto flag = [clicked](const QToolButton* button, bool reported) {
        return button == clicked ? button->isChecked() : reported;
    };
    const bool bold = flag(BoldSB, current.bold());
    const bool italic = flag(ItalicSB, current.italic());
    const bool underline = flag(UnderlineSB, current.underline());
    QTextCharFormat set;
    set.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    set.setFontItalic(italic);
    set.setFontUnderline(underline);
    set.setFontStrikeOut(current.strikeOut());
    ApplyCharFormat(set, false);
}

void MemoToolbar::BoldSBClick()
{
    ApplyStyleSet(BoldSB);
}

void MemoToolbar::ItalicSBClick()
{
    ApplyStyleSet(ItalicSB);
}

void MemoToolbar::UnderlineSBClick()
{
    ApplyStyleSet(UnderlineSB);
}

void MemoToolbar::AlignClick(int tag)
{
    if (paragraphChangesAllowed_ && !paragraphChangesAllowed_())
        return;
    memo_->setAlignment(AlignmentOfTag(tag));
}

void MemoToolbar::BulletSBClick()
{
    if (paragraphChangesAllowed_ && !paragraphChangesAllowed_())
        return;
    QTextCursor cursor = memo_->textCursor();
    cursor.beginEditBlock();
    if (BulletSB->isChecked()) {
        cursor.createList(QTextListFormat::ListDisc);
    } else {
        for (const QTextBlock& block : BlocksOf(cursor)) {
            if (QTextList* list = block.textList())
                list->remove(block);
            // Out of the list the paragraph goes back to the margin, as without bullets. The
            // indent goes rather than becoming 0: in an empty paragraph with an indent of its
            // own, even 0, Enter would only outdent and insert nothing.
            QTextCursor at(block);
            QTextBlockFormat format = block.blockFormat();
            format.clearProperty(QTextFormat::BlockIndent);
            at.setBlockFormat(format);
        }
    }
    cursor.endEditBlock();
}

void MemoToolbar::Memo1SelectionChange()
{
    // Character and paragraph attributes both come from the start of a selection.
    const QFont font = SelectionFont();
    const QTextBlock block = SelectionBlock();
    SetDown(BoldSB, font.bold());
    SetDown(ItalicSB, font.italic());
    SetDown(UnderlineSB, font.underline());
    SetDown(BulletSB, block.textList() != nullptr);
    ShowEntry(FontSizeCB, QString::number(static_cast<int>(font.pointSizeF())));
    ShowEntry(FontNamesCB, font.family());
    if (QAbstractButton* button = alignGroup_->button(AlignmentCode(block.blockFormat())))
        SetDown(button, true);
}

void MemoToolbar::Copy1Click()
{
    memo_->copy();
}

void MemoToolbar::Paste1Click()
{
    memo_->paste();
}

} // namespace tallowin
