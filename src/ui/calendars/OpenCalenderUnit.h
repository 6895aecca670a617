// The Open calendar dialog: the names file's calendars in alphabetical order. OK sets
// CurrentCalendar to the chosen one (and, when asked, makes it the calendar that opens at start);
// the command then switches. Also shown after a calendar was deleted.
#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace tallowin {

class TOpenCalForm final : public QDialog {
public:
    static constexpr int ClientWidth = 337;
    static constexpr int ClientHeight = 234;

    explicit TOpenCalForm(QWidget* owner);

    // Fills the list from the names file, leaving out names that cannot be a calendar's file
    // name. When the file cannot be read the error is shown and false returned: the dialog is
    // then not shown.
    bool FormShow();

    void ListBox1Click();
    void ListBox1DblClick();
    void OKBTClick();
    void CancelBTClick();

private:
    void createControls();

    QListWidget* ListBox1 = nullptr;
    QCheckBox* DefaultCK = nullptr;
    QPushButton* OKBT = nullptr;
    QPushButton* CancelBT = nullptr;
};

} // namespace tallowin
