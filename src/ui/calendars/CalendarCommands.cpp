// The File menu's calendar commands of the main window: New, Open and Delete calendar.
#include "core/calendars/CalendarFiles.h"
#include "core/calendars/NamesFile.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "ui/app/MainUnit.h"
#include "ui/calendars/NewCalenderUnit.h"
#include "ui/calendars/OpenCalenderUnit.h"

namespace tallowin {

namespace {
    QString Shown(const std::string& name)
    {
        return QString::fromStdString(Cp1252ToUtf8(name));
    }

    // Takes the calendar out of the names file, unless it is "Default", whose line stays.
    // False, after showing why, when the file could not be read or written.
    bool Unlist(const std::string& calendar, NameList& calendarNames)
    {
        if (calendar == DefaultCalendarName)
            return true;
        NamesReadResult read = ReadNamesFile(NamesFilePath());
        if (!read) {
            ShowExceptionBox(QString::fromStdString(read.error));
            return false;
        }
        calendarNames = std::move(read.names);
        if (const std::optional<std::size_t> line = FindCalendarName(calendarNames, calendar))
            calendarNames.erase(calendarNames.begin() + static_cast<std::ptrdiff_t>(*line));
        const FileResult written = WriteNamesFile(NamesFilePath(), calendarNames);
        if (!written)
            ShowExceptionBox(QString::fromStdString(written.error));
        return written.ok;
    }
} // namespace

void TMainForm::NewCalender1Click()
{
    TNewCalForm dialog(this, CalendarNames);
    if (SaveCalendar() && dialog.FormShow() && dialog.exec() == QDialog::Accepted)
        SwitchCalendar();
}

void TMainForm::OpenCalender1Click()
{
    TOpenCalForm dialog(this);
    if (SaveCalendar() && dialog.FormShow() && dialog.exec() == QDialog::Accepted)
        SwitchCalendar();
}

void TMainForm::DeleteCalender1Click()
{
    if (ShowMessageBox(this,
            QStringLiteral("Are you sure you want to delete the current Calendar?\n")
                + Shown(CurrentCalendar),
            QStringLiteral("Delete"), MessageIcon::None, MessageButtons::YesNo)
        != MessageResult::Yes)
        return;
    // The names file first: when it cannot be changed, nothing is deleted.
    if (!Unlist(CurrentCalendar, CalendarNames))
        return;
    DeleteCalendarFiles(ProgramFolder / "Data", CurrentCalendar);
    ticks_.Forget(CurrentCalendar); // no tick kept in memory brings a file of it back
    // A missing setting reads as empty text.
    if (ReadSetting(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue)
        == Shown(CurrentCalendar))
        WriteSetting(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue,
            QString::fromUtf8(DefaultCalendarName.data(), DefaultCalendarName.size()));
    TOpenCalForm dialog(this);
    // Also when the names file cannot be read: the deleted calendar's tasks must not stay.
    if (!dialog.FormShow() || dialog.exec() != QDialog::Accepted)
        CurrentCalendar = std::string(DefaultCalendarName);
    SwitchCalendar();
}

} // namespace tallowin
