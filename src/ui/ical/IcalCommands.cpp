/*
 * Carries out the two iCalendar menu commands: each saves the ticks, asks for a file, does the
 * conversion under a wait cursor and reports in message boxes. Export turns the task list into
 * text in memory and then writes it in one go. Import first reads the file into a plan and applies
 * it only if the plan is valid, so a file that fails to parse changes no task.
 */
#include "ui/ical/IcalCommands.h"

#include "core/ical/IcalExport.h"
#include "core/ical/IcalImport.h"
#include "core/io/WholeFile.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "platform/rtf/MemoText.h"
#include "ui/month/OpenCalendar.h"

#include <QApplication>
#include <QFileDialog>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace tallowin {

namespace {
    const QString ExportCaption = QStringLiteral("Export to iCalendar");
    const QString ImportCaption = QStringLiteral("Import from iCalendar");
    // 512 shifted left by 20 is 536,870,912 bytes. The message for a larger file in
    // ImportFromIcalendar names this limit in words and has to change with it.
    constexpr std::size_t MaxIcsBytes = std::size_t { 512 } << 20;

    // The file the user picks; empty when cancelled.
    QString ChooseFile(QWidget* owner, bool save)
    {
        QFileDialog dialog(owner, save ? ExportCaption : ImportCaption);
        dialog.setObjectName(QStringLiteral("IcalFileDialog"));
        // With Qt's own dialog, the object name set above belongs to the widget the user really
        // sees.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(
            { QStringLiteral("iCalendar files (*.ics *.ical)"), QStringLiteral("All files (*)") });
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // A name typed without an extension gets this one: "plan" is saved as "plan.ics".
            dialog.setDefaultSuffix(QStringLiteral("ics"));
            // The calendar name is held in Windows-1252 and has to be converted before Qt can take
            // it as UTF-8.
            dialog.selectFile(QString::fromStdString(Cp1252ToUtf8(CurrentCalendar)) + ".ics");
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    QString Text(const std::string& utf8)
    {
        return QString::fromStdString(utf8);
    }
} // namespace

void ExportToIcalendar(OpenCalendar& calendar)
{
    // The exporter is handed the task list and a memo reader but nothing from the window, so ticks
    // still held there have to be saved first.
    calendar.SaveTicks();
    const QString file = ChooseFile(calendar.Window(), true);
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ical::ExportResult result
        = ical::ExportCalendar(TaskList, &MemoPlainTexts, ical::UtcStampNow());
    // This is a view into result.ics, not a copy, so result must live until the write is over.
    const auto* bytes = reinterpret_cast<const unsigned char*>(result.ics.data());
    const FileResult written = WriteFileWhole(file.toStdString(), { bytes, result.ics.size() });
    // Override cursors stack, so each set needs exactly one restore on every path. It comes before
    // the boxes, which would otherwise show the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!written) {
        ShowMessageBox(calendar.Window(), Text(written.error), ExportCaption, MessageIcon::Stop);
        return;
    }
    // The file has already been written here: the export stands, and the box lists what it lacks.
    if (!result.unreadable.empty()) {
        QStringList lines { QStringLiteral("Exported, but without what these files hold, which "
                                           "cannot be read:") };
        for (const std::string& unreadable : result.unreadable)
            lines << Text(unreadable);
        ShowMessageBox(calendar.Window(), lines.join('\n'), ExportCaption, MessageIcon::Warning);
    }
}

void ImportFromIcalendar(OpenCalendar& calendar)
{
    // Refusing comes before the file dialog, so the user isn't asked for a file that can't be
    // used.
    if (calendar.RefusedForUnreadableTaskFile(QStringLiteral("import tasks")))
        return;
    calendar.SaveTicks();
    const QString file = ChooseFile(calendar.Window(), false);
    if (file.isEmpty())
        return;
    const ReadResult read = ReadFileWhole(file.toStdString(), MaxIcsBytes);
    // A file over the limit counts as a failure even though it opened, so a cut-off part is never
    // parsed.
    if (read.state != InputFile::State::Open || read.more) {
        const std::string reason = read.state == InputFile::State::Missing ? std::strerror(ENOENT)
            : read.more                                                    ? "larger than 512 MB"
                                                                           : read.reason;
        ShowMessageBox(calendar.Window(), "Cannot open file " + file + ": " + Text(reason),
            ImportCaption, MessageIcon::Stop);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ical::ImportPlan plan = ical::ReadIcs(
        { reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size() }, TaskList);
    if (!plan) {
        QApplication::restoreOverrideCursor();
        ShowMessageBox(calendar.Window(),
            file + ": " + Text(plan.error) + QStringLiteral("; nothing was imported."),
            ImportCaption, MessageIcon::Stop);
        return;
    }
    // From here on the calendar may change; the plan's own errors have been dealt with above.
    const ical::ImportDone done
        = ical::ApplyImport(plan, &MemoFilesOfTexts, static_cast<std::int32_t>(std::time(nullptr)));
    QApplication::restoreOverrideCursor();
    if (!done.error.empty()) {
        ShowMessageBox(calendar.Window(),
            Text(done.error) + QStringLiteral("; nothing was imported."), ImportCaption,
            MessageIcon::Stop);
        return;
    }
    // The tasks stay in memory when the file cannot be written; the window says so itself.
    calendar.WriteTaskFile();
    // The redraw comes after the tasks are applied, so the month shows the imported ones.
    calendar.RedrawKeepingTicks();
    QStringList lines;
    for (const std::string& line : ical::ImportSummary(plan, done))
        lines << Text(line);
    // One refused item or one failure is enough for the warning icon, even if the other items came
    // in.
    ShowMessageBox(calendar.Window(), lines.join('\n'), ImportCaption,
        plan.refused.empty() && done.failures.empty() ? MessageIcon::Information
                                                      : MessageIcon::Warning);
}

} // namespace tallowin
