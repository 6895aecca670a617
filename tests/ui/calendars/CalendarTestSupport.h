// A main window on a temporary program folder with a names file, and ways to run the calendar
// commands as a user does.
#pragma once

#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/Settings.h"
#include "support/TempFolder.h"
#include "ui/calendars/NewCalenderUnit.h"
#include "ui/calendars/OpenCalenderUnit.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/Controls.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"
#include "ui/support/SettingsLocation.h"
#include "ui/tasks/TaskDialogSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

namespace tallowin::testing {

class CalendarTest : public MainFormTest {
protected:
    std::filesystem::path NamesFile() const { return DataFile("CalendarNames.nms"); }
    void WriteNames(std::string_view bytes) const
    {
        WriteBytes(NamesFile(), { bytes.begin(), bytes.end() });
    }
    std::string Names() const
    {
        const std::vector<unsigned char> bytes = ReadBytes(NamesFile());
        return { bytes.begin(), bytes.end() };
    }
    static std::optional<QString> DefaultSetting()
    {
        if (!SettingExists(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue))
            return std::nullopt;
        return ReadSetting(RootKey::CurrentUser, SettingsKey, DefaultCalendarValue);
    }
    // The warning that `calendar` could not be made the one that opens at start.
    static QString NotMadeDefault(
        const QString& calendar, const std::filesystem::path& settings, const QString& reason)
    {
        return QStringLiteral("\"%1\" could not be made the calendar that opens at start.\n"
                              "Cannot write file %2: %3")
            .arg(calendar, QString::fromStdString(settings.string()), reason);
    }
    // Runs a calendar command whose dialog, after `choose`, makes `calendar` the default one
    // with the settings kept below a regular file, where they cannot be written; expects the
    // warning over the dialog.
    template <typename Dialog>
    void MakeDefaultWhereSettingsCannotBeWritten(
        const char* menuItem, const QString& calendar, std::function<void(Dialog&)> choose)
    {
        WriteBytes(Folder() / "blocker", { 'x' });
        const SettingsLocation settings(Folder() / "blocker" / "config");
        BoxRecorder boxes;
        RunCommand<Dialog>(menuItem, [&](Dialog& dialog) {
            choose(dialog);
            CheckDefault(dialog);
            ClickOk(dialog);
            ASSERT_EQ(boxes.boxes.size(), 1U);
            EXPECT_EQ(boxes.boxes[0].owner, &dialog);
        });
        ASSERT_EQ(boxes.boxes.size(), 1U);
        EXPECT_EQ(boxes.boxes[0].text,
            NotMadeDefault(calendar, settings.File(), QStringLiteral("Not a directory")));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Warning"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Warning);
    }
    // The files of Data whose names begin with `prefix`, sorted.
    std::vector<std::string> FilesOf(const std::string& prefix) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder() / "Data"))
            if (entry.path().filename().string().starts_with(prefix))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    void Choose(const char* menuItem) { Find<QAction>(QLatin1String(menuItem))->trigger(); }
    // Runs a calendar command; `inDialog` acts in its dialog once it is open.
    template <typename Dialog>
    void RunCommand(const char* menuItem, std::function<void(Dialog&)> inDialog)
    {
        const ModalDriver<Dialog> driver(std::move(inDialog));
        Choose(menuItem);
    }

    template <typename T> static T* In(QWidget& dialog, const char* name)
    {
        return FindControl<T>(&dialog, QLatin1String(name));
    }
    static void ClickOk(QWidget& dialog)
    {
        QTest::mouseClick(In<QPushButton>(dialog, "OKBT"), Qt::LeftButton);
    }
    static void CheckDefault(QWidget& dialog)
    {
        ClickIndicator(In<QCheckBox>(dialog, "DefaultCK"));
    }
    // The row of the list that shows `name`.
    static int RowOf(QListWidget* list, const QString& name)
    {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == name)
                return row;
        ADD_FAILURE() << "the list does not show " << name.toStdString();
        return 0;
    }
    static void ClickName(TOpenCalForm& dialog, const QString& name, bool twice = false)
    {
        auto* list = In<QListWidget>(dialog, "ListBox1");
        const QPoint at = list->visualItemRect(list->item(RowOf(list, name))).center();
        if (twice) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        }
    }
    // Opens `name` with the Open calendar command.
    void OpenCalendar(const QString& name, bool makeDefault = false)
    {
        RunCommand<TOpenCalForm>("OpenCalender1", [&](TOpenCalForm& dialog) {
            ClickName(dialog, name);
            if (makeDefault)
                CheckDefault(dialog);
            ClickOk(dialog);
        });
    }
    // The names of the tasks listed in a day cell of the displayed month.
    QStringList NamesOn(int cell) const
    {
        QStringList names;
        for (const QString& item : Items(cell))
            names << item.section(QStringLiteral("            id"), 0, 0);
        return names;
    }
};

} // namespace tallowin::testing
