// The memo control of a task, shared by the day window and the task dialogs: rich text with a
// vertical scroll bar, Tab typed as text and Ctrl+Tab leaving it (or the other way round), web
// and mail links that open
// with a click while it is read-only, and a clipboard that carries the memo as RTF.
#pragma once

#include <QTextEdit>

namespace tallowin {

// The clipboard carries the memo as rich text (RTF) beside Qt's HTML: hidden text and
// everything else a memo file keeps survive a copy, and rich text that word processors put on
// the clipboard pastes with its formatting. Rich text the reader refuses is pasted as Qt would
// paste it without.
class MemoEdit final : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    [[nodiscard]] QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// What Tab does in a memo: type a tab (Ctrl+Tab then leaves the memo), or move on to the next
// control as in the rest of a dialog (Ctrl+Tab then types the tab).
enum class MemoTab { TypesTab, LeavesMemo };

// A memo control named Memo1, in MemoDefaultFont, with the keys and links above. A memo whose
// own colours would not read on the theme's base (black text in a dark theme) shows on a white
// page with black text.
QTextEdit* CreateMemo(QWidget* parent, MemoTab tab = MemoTab::TypesTab);

} // namespace tallowin
