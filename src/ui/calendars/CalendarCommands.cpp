#include "ui/calendars/CalendarCommands.h"

#include "core/calendars/CalendarFiles.h"
#include "core/calendars/CalendarList.h"
#include "core/calendars/NamesFile.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/Trash.h"
#include "ui/calendars/CalendarDialogParts.h"
#include "ui/calendars/NewCalenderUnit.h"
#include "ui/calendars/OpenCalenderUnit.h"
#include "ui/month/OpenCalendar.h"

namespace tallowin {

namespace {
    QString Shown(const std::string& name)
    {
        return QString::fromStdString(Cp1252ToUtf8(name));
    }

    // Takes the calendar's line out of the names file, unless it keeps it ("Default").
    // False, after showing why, when the file could not be read or written.
    bool Unlist(const std::string& calendar, NameList& calendarNames)
    {
        if (KeepsItsLineWhenDeleted(calendar))
            return true;
        NamesReadResult read = ReadNamesFile(NamesFilePath());
        if (!read) {
            ShowExceptionBox(QString::fromStdString(read.error));
            return false;
        }
        calendarNames = std::move(read.names);
        UnlistDeletedCalendar(calendarNames, calendar);
        const FileResult written = WriteNamesFile(NamesFilePath(), calendarNames);
        if (!written)
            ShowExceptionBox(QString::fromStdString(written.error));
        return written.ok;
    }

    // Warns when the names file also lists the calendar's name in other letter case: that one
    // is a calendar of its own, and the user may have meant it.
    void WarnOfCaseVariant(QWidget* owner, const std::string& calendar)
    {
        const NamesReadResult read = ReadNamesFile(NamesFilePath());
        const std::optional<std::string> other
            = read ? FindCaseVariant(read.names, calendar) : std::nullopt;
        if (!other)
            return;
        ShowMessageBox(owner,
            QStringLiteral("The calendar list holds both \"%1\" and \"%2\", which differ only in "
                           "letter case. They are two calendars with files of their own: deleting "
                           "\"%1\" leaves the files and the entry of \"%2\" alone.")
                .arg(Shown(calendar), Shown(*other)),
            QStringLiteral("Delete"), MessageIcon::Warning);
    }

    // A line for each file: its path and why it could not be dealt with.
    QString Listed(const std::vector<FileFailure>& failures)
    {
        QString lines;
        for (const FileFailure& failed : failures)
            lines += QStringLiteral("\n%1: %2")
                         .arg(QString::fromStdString(failed.path.string()),
                             QString::fromStdString(failed.reason));
        return lines;
    }

    // Tells which files of the deleted calendar are left, and why: a calendar of the same name
    // created later would find them.
    void WarnOfFilesLeft(
        QWidget* owner, const std::string& deleted, const CalendarFilesDeleted& files)
    {
        if (files)
            return;
        QString text = QStringLiteral("The calendar \"%1\" is deleted, but not all of its files: "
                                      "a new calendar of that name would find those left.")
                           .arg(Shown(deleted));
        text += Listed(files.failed);
        ShowMessageBox(owner, text, QStringLiteral("Delete"), MessageIcon::Warning);
    }

    // The calendar's files go to the trash, from where the user can bring them back; those the
    // trash cannot take are deleted for good if the user agrees.
    CalendarFilesDeleted TrashCalendarFiles(
        QWidget* owner, const std::filesystem::path& data, const std::string& name)
    {
        CalendarFilesDeleted files = DeleteCalendarFiles(data, name, MoveToTrash);
        if (files)
            return files;
        QString text = QStringLiteral("Not all files of the calendar \"%1\" could be moved to "
                                      "the trash:")
                           .arg(Shown(name));
        text += Listed(files.failed);
        text += QStringLiteral("\n\nDelete them for good?");
        if (ShowMessageBox(
                owner, text, QStringLiteral("Delete"), MessageIcon::Warning, MessageButtons::YesNo)
            != MessageResult::Yes)
            return files;
        return DeleteCalendarFiles(data, name);
    }
} // namespace

void NewCalendar(OpenCalendar& calendar)
{
    TNewCalForm dialog(calendar.Window(), calendar.CalendarNames());
    if (calendar.SaveCalendar() && dialog.FormShow() && dialog.exec() == QDialog::Accepted)
        calendar.SwitchCalendar();
}

void OpenAnotherCalendar(OpenCalendar& calendar)
{
    TOpenCalForm dialog(calendar.Window());
    if (calendar.SaveCalendar() && dialog.FormShow() && dialog.exec() == QDialog::Accepted)
        calendar.SwitchCalendar();
}

void DeleteCurrentCalendar(OpenCalendar& calendar)
{
    WarnOfCaseVariant(calendar.Window(), CurrentCalendar);
    if (ShowMessageBox(calendar.Window(),
            QStringLiteral("Are you sure you want to delete the current Calendar?\n")
                + Shown(CurrentCalendar),
            QStringLiteral("Delete"), MessageIcon::None, MessageButtons::YesNo)
        != MessageResult::Yes)
        return;
    // The names file first: when it cannot be changed, nothing is deleted.
    if (!Unlist(CurrentCalendar, calendar.CalendarNames()))
        return;
    WarnOfFilesLeft(calendar.Window(), CurrentCalendar,
        TrashCalendarFiles(calendar.Window(), ProgramFolder / "Data", CurrentCalendar));
    calendar.ForgetCalendar(CurrentCalendar); // nothing kept in memory brings a file back
    if (const std::optional<std::string> setting
        = DefaultSettingAfterDeleting(ReadDefaultCalendarSetting(), CurrentCalendar))
        SetDefaultCalendar(calendar.Window(), Shown(*setting));
    TOpenCalForm dialog(calendar.Window());
    // Also when the names file cannot be read: the deleted calendar's tasks must not stay.
    if (!dialog.FormShow() || dialog.exec() != QDialog::Accepted)
        CurrentCalendar = std::string(DefaultCalendarName);
    calendar.SwitchCalendar();
}

} // namespace tallowin
