// The formatting bar of a task's memo and the memo's Copy/Paste menu, shared by the windows that
// edit a memo: font name and size, bold, italic, underline, alignment and bullets, each applied
// at once to the memo's selection, and a bar that follows the caret without applying anything.
// The memo's own keys (Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+L, Ctrl+E, Ctrl+R) work as the buttons.
#pragma once

#include "platform/rtf/RtfFile.h"

#include <QTextCharFormat>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QMenu;
class QTextBlock;
class QTextBlockFormat;
class QTextEdit;
class QToolButton;

namespace tallowin {

// Paragraph alignment codes: left 0, right 1, center 2; -1 for any other alignment.
int AlignmentCode(const QTextBlockFormat& format);

// The bar's row: FontNamesCB, FontSizeCB, BoldSB, ItalicSB, UnderlineSB, LeftAlignSB,
// CenterAlignSB, RightAlignSB and BulletSB, working on `memo`. It also gives the memo its
// pop-up menu with Copy1 and Paste1.
class MemoToolbar final : public QWidget {
public:
    static constexpr int Height = 22;

    MemoToolbar(QTextEdit* memo, const QString& menuName, QWidget* parent);

    // Fills the two lists and selects the memo's default font and size: the last step of the
    // owning window's FormCreate.
    void FillLists();

    // The memo's pop-up menu, for a window that adds items of its own.
    [[nodiscard]] QMenu* PopupMenu() const { return popupMenu_; }

    // Alignment and bullets reach the memo only while this holds (always, unless set): a
    // window whose memo is not always editable decides when paragraphs may change.
    void SetParagraphChangesAllowed(std::function<bool()> allowed);

    void FontNamesCBChange(int index);
    void FontSizeCBChange(int index);
    void BoldSBClick();
    void ItalicSBClick();
    void UnderlineSBClick();
    void AlignClick(int tag);
    void BulletSBClick();
    void Memo1SelectionChange();
    void Copy1Click();
    void Paste1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLists();
    void createStyleButtons();
    void createAlignmentGroup();
    void createPopupMenu(const QString& name);
    QToolButton* AddButton(const char* name, const QString& tip, int x);
    // Draws the buttons' glyphs in the palette's button text, made readable on the buttons.
    void ApplyGlyphColours();

    // The format the memo reports for its selection: at the caret, what is typed next;
    // over a selection, the format of its first character.
    [[nodiscard]] QTextCharFormat SelectionFormat() const;
    [[nodiscard]] QTextBlock SelectionBlock() const;
    [[nodiscard]] QFont SelectionFont() const;
    void ApplyCharFormat(const QTextCharFormat& format, bool focusMemo);
    // Writes bold, italic, underline and strike-out back as the selection's style set, with
    // the clicked button's flag as the button now shows it.
    void ApplyStyleSet(const QToolButton* clicked);

    QTextEdit* memo_;
    QComboBox* FontNamesCB = nullptr;
    QComboBox* FontSizeCB = nullptr;
    QToolButton* BoldSB = nullptr;
    QToolButton* ItalicSB = nullptr;
    QToolButton* UnderlineSB = nullptr;
    QToolButton* LeftAlignSB = nullptr;
    QToolButton* CenterAlignSB = nullptr;
    QToolButton* RightAlignSB = nullptr;
    QToolButton* BulletSB = nullptr;
    QButtonGroup* alignGroup_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    std::function<bool()> paragraphChangesAllowed_;
};

} // namespace tallowin
