/*
 * Builds the memo's formatting bar and keeps the two in step. A button, list or shortcut changes
 * the memo through its current format or a copy of its cursor; the memo's cursor and selection
 * signals then run Memo1SelectionChange, which shows what the start of the selection holds. It
 * sets buttons and lists with their signals blocked, so that showing a state does not apply it.
 * The lists stay empty until FillLists is called, and paragraph changes first ask
 * paragraphChangesAllowed_.
 */
#include "ui/memo/MemoToolbar.h"

#include "platform/ThemeColours.h"
#include "platform/rtf/RtfReader.h"
#include "ui/memo/MemoGlyphs.h"
#include "ui/memo/MemoPieces.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace tallowin {

namespace {
    constexpr int ButtonWidth = 23;
    constexpr int FirstSize = 6;
    constexpr int SizeCount = 100; // "6" .. "105"
    constexpr int VisibleListRows = 12;

    // AlignmentOfTag and AlignmentCode translate these to and from Qt's flags and must agree on
    // them. Justified text has no tag, as it has no button.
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
        // The default font's family may not be installed under that name; it is added so that
        // FillLists has an entry to show.
        const QString memoFont = MemoDefaultFont().family();
        if (!names.contains(memoFont))
            names << memoFont;
        // A plain comparison would put names in small letters after those in capitals.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return names;
    }

    // Shows the entry whose text is `text`, or none, without raising the box's change event.
    void ShowEntry(QComboBox* box, const QString& text)
    {
        const QSignalBlocker quiet(box);
        // findText gives -1 for a text that is not listed, which empties the box: a size of 120
        // shows as nothing, as the list ends at 105.
        box->setCurrentIndex(box->findText(text));
    }

    void SetDown(QAbstractButton* button, bool down)
    {
        const QSignalBlocker quiet(button);
        button->setChecked(down);
    }

    // The blocks a selection touches, in document order, or the cursor's own block when nothing is
    // selected. A selection that ends at the very start of a block counts that block too. The
    // result is a finished list, so callers can change the blocks while going through it.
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

// The tag of the button to show for a paragraph, or -1 for justified text. A format that sets no
// horizontal alignment counts as left.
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
    // ApplyGlyphColours sets an icon on all seven buttons, so this has to come after they are
    // made.
    FollowPalette(this, [this] { ApplyGlyphColours(); });
    // BulletSB is the rightmost button: from 360 and 23 wide, its right() is 382, which makes the
    // bar 383 wide.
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

// The caller gives the left edge. Buttons of one group stand ButtonWidth apart so that they touch,
// as at 206, 229 and 252; a larger step leaves a gap between groups.
QToolButton* MemoToolbar::AddButton(const char* name, const QString& tip, int x)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 0, ButtonWidth, Height);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    // A click leaves the focus in the memo, so the user can go on typing.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void MemoToolbar::createStyleButtons()
{
    BoldSB = AddButton("BoldSB", QStringLiteral("Bold"), 206);
    ItalicSB = AddButton("ItalicSB", QStringLiteral("Italic"), 229);
    UnderlineSB = AddButton("UnderlineSB", QStringLiteral("Underline"), 252);
    BulletSB = AddButton("BulletSB", QStringLiteral("Bullets"), 360);
    connect(BoldSB, &QToolButton::clicked, this, &MemoToolbar::BoldSBClick);
    connect(ItalicSB, &QToolButton::clicked, this, &MemoToolbar::ItalicSBClick);
    connect(UnderlineSB, &QToolButton::clicked, this, &MemoToolbar::UnderlineSBClick);
    connect(BulletSB, &QToolButton::clicked, this, &MemoToolbar::BulletSBClick);
}

void MemoToolbar::createAlignmentGroup()
{
    LeftAlignSB = AddButton("LeftAlignSB", QStringLiteral("Left"), 283);
    CenterAlignSB = AddButton("CenterAlignSB", QStringLiteral("Center"), 306);
    RightAlignSB = AddButton("RightAlignSB", QStringLiteral("Right"), 329);
    alignGroup_ = new QButtonGroup(this);
    alignGroup_->setExclusive(true);
    // The group's ids are the buttons' Tags: the alignment codes they give.
    for (const auto& [button, tag] : { std::pair { LeftAlignSB, LeftTag },
             std::pair { CenterAlignSB, CenterTag }, std::pair { RightAlignSB, RightTag } }) {
        button->setProperty("Tag", static_cast<int>(tag));
        alignGroup_->addButton(button, tag);
    }
    LeftAlignSB->setChecked(true);
    // The id is the tag, so AlignClick needs no look at the buttons. idClicked follows a click and
    // not setChecked, so showing an alignment through SetDown does not come back as a change.
    connect(alignGroup_, &QButtonGroup::idClicked, this, &MemoToolbar::AlignClick);
}

void MemoToolbar::ApplyGlyphColours()
{
    const QPalette& colours = palette();
    // Auto-raised buttons can show the window's colour behind the glyph as well as their own, so
    // both are passed.
    const QColor glyph = Readable(colours.color(QPalette::ButtonText),
        { colours.color(QPalette::Button), colours.color(QPalette::Window) });
    const QColor disabled = colours.color(QPalette::Disabled, QPalette::ButtonText);
    for (const auto& [button, picture] :
        { std::pair { BoldSB, MemoGlyph::Bold }, std::pair { ItalicSB, MemoGlyph::Italic },
            std::pair { UnderlineSB, MemoGlyph::Underline },
            std::pair { LeftAlignSB, MemoGlyph::AlignLeft },
            std::pair { CenterAlignSB, MemoGlyph::AlignCenter },
            std::pair { RightAlignSB, MemoGlyph::AlignRight },
            std::pair { BulletSB, MemoGlyph::Bullet } })
        button->setIcon(MemoGlyphIcon(picture, glyph, disabled));
}

void MemoToolbar::createPopupMenu(const QString& name)
{
    // The memo is the menu's parent and deletes it.
    popupMenu_ = new QMenu(memo_);
    popupMenu_->setObjectName(name);
    QAction* copy = popupMenu_->addAction(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("Copy1"));
    QAction* paste = popupMenu_->addAction(QStringLiteral("Paste"));
    paste->setObjectName(QStringLiteral("Paste1"));
    connect(copy, &QAction::triggered, this, &MemoToolbar::Copy1Click);
    connect(paste, &QAction::triggered, this, &MemoToolbar::Paste1Click);
    // With this policy Qt emits customContextMenuRequested instead of opening the text edit's
    // standard menu.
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
    // Ctrl has to be the only modifier, apart from the keypad flag: Ctrl+Shift+B goes on to the
    // memo.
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
    // click() toggles the button before it emits clicked, so the handlers find the new state in
    // isChecked(). An alignment button that is already down stays down and still aligns. On a
    // disabled button click() does nothing, yet the key is consumed.
    button->click();
    return true;
}

// Adds to what the lists hold, so a second call would repeat the entries. An empty box selects its
// first entry when it is filled, which is why ShowEntry comes after the filling.
void MemoToolbar::FillLists()
{
    const QFont font = MemoDefaultFont();
    FontNamesCB->addItems(ScreenFontNames());
    ShowEntry(FontNamesCB, font.family());
    for (int i = 0; i < SizeCount; ++i)
        FontSizeCB->addItem(QString::number(i + FirstSize));
    ShowEntry(FontSizeCB, QString::number(font.pointSize()));
}

// While no function is set, AlignClick and BulletSBClick go ahead without asking. Otherwise they
// ask on each click and leave the text alone when the answer is false.
void MemoToolbar::SetParagraphChangesAllowed(std::function<bool()> allowed)
{
    paragraphChangesAllowed_ = std::move(allowed);
}

QTextCharFormat MemoToolbar::SelectionFormat() const
{
    const QTextCursor cursor = memo_->textCursor();
    // Without a selection the current format counts: it includes a style just chosen for the text
    // to be typed next, which no character has yet.
    if (!cursor.hasSelection())
        return memo_->currentCharFormat();
    QTextCursor first(memo_->document());
    // A cursor's charFormat is that of the character before it, so the first selected character is
    // read from one place further on: for a selection from 5 to 9, at 6. A separate cursor keeps
    // the memo's selection as it is.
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
    // The format's font holds what the text sets itself; resolve fills the rest from the
    // document's default font, so text without a family or size of its own reports the one it is
    // shown in.
    return SelectionFormat().font().resolve(memo_->document()->defaultFont());
}

// The lists can take the focus and pass true to hand it back to the memo; the style buttons do not
// take it and pass false.
void MemoToolbar::ApplyCharFormat(const QTextCharFormat& format, bool focusMemo)
{
    // Changes the selected text, or without a selection the format for what is typed next.
    // Properties that `format` does not set stay as they are.
    memo_->mergeCurrentCharFormat(format);
    if (focusMemo)
        memo_->setFocus();
}

void MemoToolbar::FontNamesCBChange(int index)
{
    // Holds the family alone, so a selection of mixed sizes and styles keeps them.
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

// Writes the whole set of styles, not just the clicked one, with the others taken from the start
// of the selection. The selection so becomes uniform: where its first letter is italic and the
// rest plain, a click on Bold makes all of it bold and italic.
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
    // bold() is true for weights above Medium, so demi-bold text becomes Bold here even when the
    // click was on Italic.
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
    QTextBlockFormat format;
    format.setAlignment(AlignmentOfTag(tag));
    // The widened cursor is a copy, so the user's selection stays as it was. Merging sets the
    // alignment and leaves indents, lists and the marks of pieces in place.
    WholeParagraphs(memo_->textCursor()).mergeBlockFormat(format);
}

void MemoToolbar::BulletSBClick()
{
    if (paragraphChangesAllowed_ && !paragraphChangesAllowed_())
        return;
    QTextCursor cursor = WholeParagraphs(memo_->textCursor());
    // Makes the list, the removals and the new formats one undo step.
    cursor.beginEditBlock();
    // The click has already toggled the button, so this is the state the user wants, not the one
    // the text is in.
    if (BulletSB->isChecked()) {
        QTextList* list = cursor.createList(QTextListFormat::ListDisc);
        // One bullet to a paragraph: its pieces after the first stay out of the list, where
        // its text goes.
        for (const QTextBlock& block : BlocksOf(cursor))
            if (block.blockFormat().boolProperty(ContinuesParagraphProperty)) {
                list->remove(block);
                // Read after the removal: a format taken earlier would still refer to the list,
                // and setting it would put the block back in.
                QTextBlockFormat format = block.blockFormat();
                // Sets the list's own depth, 1 for a new list, so that the piece lines up with the
                // text beside the bullet.
                format.setIndent(list->format().indent());
                QTextCursor(block).setBlockFormat(format);
            }
    } else {
        for (const QTextBlock& block : BlocksOf(cursor)) {
            if (QTextList* list = block.textList())
                list->remove(block);
            // Out of the list the paragraph goes back to the margin, as without bullets. The
            // indent goes rather than becoming 0: in an empty paragraph with an indent of its
            // own, even 0, Enter would only outdent and insert nothing.
            QTextCursor at(block);
            // Again read after the removal. setBlockFormat replaces the whole format, which is how
            // the cleared indent goes away; a merge would keep the old value.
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
    // The list holds whole sizes, so the fraction is cut off: 10.5 shows as 10.
    ShowEntry(FontSizeCB, QString::number(static_cast<int>(font.pointSizeF())));
    ShowEntry(FontNamesCB, font.family());
    // For justified text there is no button with the id -1, so none is pressed. Otherwise checking
    // one releases the others, as the group is exclusive.
    if (QAbstractButton* button = alignGroup_->button(AlignmentCode(block.blockFormat())))
        SetDown(button, true);
}

// QTextEdit's copy() asks the virtual createMimeDataFromSelection for the data, so a MemoEdit puts
// RTF on the clipboard from this menu as it does for Ctrl+C.
void MemoToolbar::Copy1Click()
{
    memo_->copy();
}

// Likewise paste() goes through the virtual insertFromMimeData, where a MemoEdit tries RTF first.
void MemoToolbar::Paste1Click()
{
    memo_->paste();
}

} // namespace tallowin
