/*
 * Turns a typed name into a listed calendar. FormShow must succeed before exec, as it loads the
 * list that the name is checked against and that every close may write back. OK then goes through
 * fixed steps: check the name, ask about files already there, write the list, and only then change
 * CurrentCalendar and the start-up setting. A step that fails before the list is written leaves
 * the dialog open for another try.
 */
#include "ui/calendars/NewCalenderUnit.h"

#include "core/calendars/CalendarFiles.h"
#include "core/workspace/Workspace.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "ui/calendars/CalendarDialogParts.h"
#include "ui/tasks/DialogParts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tallowin {

TNewCalForm::TNewCalForm(QWidget* owner, NameList& calendarNames)
    : QDialog(owner, CalendarDialogFlags)
    , names_(calendarNames)
{
    setObjectName(QStringLiteral("NewCalForm"));
    setWindowTitle(QStringLiteral("New Calender"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(CalendarDialogFont());
    createControls();
}

void TNewCalForm::createControls()
{
    QLabel* label = AddLabel("Label1",
        QStringLiteral("Type a name between %1 and %2 characters in length for the new calendar.")
            .arg(MinCalendarNameLength)
            .arg(MaxCalendarNameLength),
        QRect(8, 8, 234, 28), this);
    label->setWordWrap(true);
    NameEB = new QLineEdit(this);
    NameEB->setObjectName(QStringLiteral("NameEB"));
    NameEB->setGeometry(8, 40, 234, 21);
    NameEB->setMaxLength(static_cast<int>(MaxCalendarNameLength));
    DefaultCK = AddDefaultCheckBox(QRect(8, 68, 234, 17), this);
    OKBT = AddDialogButton("OKBT", QStringLiteral("&OK"), QRect(88, 96, 75, 25), this);
    OKBT->setDefault(true);
    CancelBT = AddDialogButton("CancelBT", QStringLiteral("&Cancel"), QRect(168, 96, 75, 25), this);
    connect(OKBT, &QPushButton::clicked, this, &TNewCalForm::OKBTClick);
    connect(CancelBT, &QPushButton::clicked, this, &TNewCalForm::CancelBTClick);
}

bool TNewCalForm::FormShow()
{
    NamesReadResult read = ReadNamesFile(NamesFilePath());
    if (!read) {
        ShowExceptionBox(QString::fromStdString(read.error));
        return false;
    }
    // names_ refers to the caller's list, so the program sees the fresh names even if the dialog
    // is cancelled.
    names_ = std::move(read.names);
    return true;
}

void TNewCalForm::Warn(const QString& text, bool stopSign)
{
    ShowMessageBox(
        this, text, QStringLiteral("Warning"), stopSign ? MessageIcon::Stop : MessageIcon::Warning);
}

void TNewCalForm::OKBTClick()
{
    const TypedNameCheck checked = CheckTypedCalendarName(NameEB->text().toStdString(), names_);
    // Put back before any warning, so the user sees the name as it was checked; MayUseFilesFound
    // also quotes it from the box.
    NameEB->setText(QString::fromStdString(checked.trimmed));
    switch (checked.check) {
    case NameCheck::Ok:
        break;
    case NameCheck::TooShort:
        return Warn(QStringLiteral("Name must be at least %1 characters in length.")
                        .arg(MinCalendarNameLength));
    case NameCheck::TooLong:
        return Warn(QStringLiteral("Name must be at most %1 characters in length.")
                        .arg(MaxCalendarNameLength));
    case NameCheck::SpecialCharacters:
        return Warn(QStringLiteral(
            "Name must not contain special characters such as \\ / ? * ~ or begin with (.)"));
    case NameCheck::NotWindows1252:
        return Warn(QStringLiteral("Name must contain only Western European characters "
                                   "(those of the Windows-1252 character set)."));
    case NameCheck::Exists:
        return Warn(QStringLiteral("A Calendar with that name already exists."), true);
    }
    // Asked before the list is touched: a No needs nothing undone.
    if (!MayUseFilesFound(checked.name))
        return;
    // WriteNames writes the whole of names_, so the name has to be in it first. With three
    // calendars listed, the list grows to four and drops back to three if the write fails;
    // otherwise the next close would write the name after all.
    names_.push_back(checked.name);
    // The calendar exists once it is listed: nothing else changes until the file is written.
    if (!WriteNames()) {
        names_.pop_back();
        return;
    }
    // The stored form of the name, in Windows-1252, while the setting below takes the form shown.
    CurrentCalendar = checked.name;
    // A failure here only warns: the calendar is already listed, so the dialog still closes as
    // accepted.
    if (DefaultCK->isChecked())
        SetDefaultCalendar(this, QString::fromStdString(checked.trimmed));
    accept();
}

bool TNewCalForm::MayUseFilesFound(const std::string& name)
{
    // Looks on disk, not in the list: CheckTypedCalendarName has already ruled out listed names.
    if (!HasCalendarFiles(ProgramFolder / "Data", name))
        return true;
    return ShowMessageBox(this,
               QStringLiteral(
                   "Files of a calendar named \"%1\" are already in the Data folder (tasks, "
                   "memos or ticks left behind or copied in), though no such calendar "
                   "is listed.\n\nUse those files for the new calendar? Choose No to "
                   "create nothing.")
                   .arg(NameEB->text()),
               QStringLiteral("New Calendar"), MessageIcon::Question, MessageButtons::YesNo,
               MessageResult::No)
        == MessageResult::Yes;
}

void TNewCalForm::CancelBTClick()
{
    // Leads to done, as Escape and the title bar's close box do, so the list is written back on
    // this way too.
    reject();
}

bool TNewCalForm::WriteNames()
{
    const FileResult written = WriteNamesFile(NamesFilePath(), names_);
    if (!written)
        ShowExceptionBox(QString::fromStdString(written.error));
    // Tells done whether a write is still due. After OK succeeds it is true and accept writes
    // nothing more; after a failed OK it stays false, so closing tries again with the list as
    // loaded.
    namesWritten_ = written.ok;
    return written.ok;
}

void TNewCalForm::done(int result)
{
    // After OK the file was written already; any other close rewrites what was loaded and
    // closes whether or not that works.
    if (!namesWritten_)
        WriteNames();
    QDialog::done(result);
}

} // namespace tallowin
