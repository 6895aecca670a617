// The New calendar dialog: asks for a name, checks it, lists it in the names file and may make
// it the calendar that opens at start. OK sets CurrentCalendar; the command then switches.
#pragma once

#include "core/calendars/NamesFile.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tallowin {

class TNewCalForm final : public QDialog {
public:
    static constexpr int ClientWidth = 250;
    static constexpr int ClientHeight = 128;

    // `calendarNames` is the program's list of names, loaded and written by the dialog.
    TNewCalForm(QWidget* owner, NameList& calendarNames);

    // Loads the names file into the list. When it cannot be read the error is shown and false
    // returned: the dialog is then not shown, and the file not written.
    bool FormShow();

    void OKBTClick();
    void CancelBTClick();

protected:
    // Every way of closing ends here: the list is written back to the names file.
    void done(int result) override;

private:
    void createControls();
    void Warn(const QString& text, bool stopSign = false);
    // True when no file of the calendar is in Data yet, or the user chose to take on those
    // found there; a new calendar never takes on old tasks unasked.
    bool MayUseFilesFound(const std::string& name);
    bool WriteNames();

    NameList& names_;
    QLineEdit* NameEB = nullptr;
    QCheckBox* DefaultCK = nullptr;
    QPushButton* OKBT = nullptr;
    QPushButton* CancelBT = nullptr;
    bool namesWritten_ = false;
};

} // namespace tallowin
