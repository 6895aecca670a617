// The day window opened from the month as a user opens it, and what a user does in it.
#pragma once

#include "core/store/Calenderclasses.h"
#include "support/TempFolder.h"
#include "ui/day/DayUnit.h"
#include "ui/month/MonthGrid.h"
#include "ui/support/CellCommandFixture.h"
#include "ui/support/ModalDriver.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>

namespace tallowin::testing {

constexpr std::int32_t IdA = 301;
constexpr std::int32_t IdB = 302;
constexpr std::int32_t IdC = 303;
constexpr std::int32_t WeeklyId = 304;

inline std::string Text(const std::vector<unsigned char>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

class DayWindowTest : public CellCommandTest {
protected:
    void TearDown() override
    {
        SetWriteFailureAfterForTesting(std::nullopt);
        CellCommandTest::TearDown();
    }

    // Tasks A, B and C on every day of January 2008, each with a memo naming it.
    void OpenWithABC()
    {
        WriteTaskFile({ EveryDayTask("Task A", IdA), EveryDayTask("Task B", IdB),
            EveryDayTask("Task C", IdC) });
        for (const auto& [id, memo] : { std::pair { IdA, "memo of A" },
                 std::pair { IdB, "memo of B" }, std::pair { IdC, "memo of C" } })
            WriteMemo(id, memo);
        OpenForm();
        ShowMonthOf(2008, 1);
    }
    void WriteMemo(std::int32_t id, const std::string& text)
    {
        WriteBytes(DataFile("Default-" + std::to_string(id)), { text.begin(), text.end() });
    }
    std::string Memo(std::int32_t id) const
    {
        return Text(ReadBytes(DataFile("Default-" + std::to_string(id))));
    }

    // Double-clicks the panel of `day`; `work` runs while the day window is open.
    void OnDay(int day, std::function<void(TDayForm&)> work)
    {
        const ModalDriver<TDayForm> driver(std::move(work));
        // On the panel itself, beside the day's number.
        QTest::mouseDClick(Panel(CellOf(day)), Qt::LeftButton, {}, QPoint(60, 8));
    }
    // Selects item `row` on `day` and chooses "View selected Task".
    void OnSelectedTask(int day, int row, std::function<void(TDayForm&)> work)
    {
        ClickItem(CellOf(day), row);
        OpenCellMenu(day);
        const ModalDriver<TDayForm> driver(std::move(work));
        ChooseFromMenu("ViewselectedTask1");
    }

    // Selects item `row` on `day`, opens the cell's menu with the Menu key and chooses "View
    // Day".
    void OnDayFromTheMenuKey(int day, int row, std::function<void(TDayForm&)> work)
    {
        ClickItem(CellOf(day), row);
        QTest::keyClick(List(CellOf(day)), Qt::Key_Menu);
        const ModalDriver<TDayForm> driver(std::move(work));
        ChooseFromMenu("ShowDay1");
    }
    // Double-clicks item `row` on `day`: the first click selects it, the second opens the day.
    void OnDoubleClickedItem(int day, int row, std::function<void(TDayForm&)> work)
    {
        CheckListBox* list = List(CellOf(day));
        ClickItem(CellOf(day), row);
        const ModalDriver<TDayForm> driver(std::move(work));
        QTest::mouseDClick(
            list->viewport(), Qt::LeftButton, {}, QPoint(40, list->ItemRect(row).center().y()));
    }

public: // what the user sees and does in the day window
    template <typename T> static T* In(TDayForm& form, const char* name)
    {
        return FindControl<T>(&form, QLatin1String(name));
    }
    static CheckListBox* DayList(TDayForm& form) { return In<CheckListBox>(form, "DayListBox"); }
    static QTextEdit* MemoOf(TDayForm& form) { return In<QTextEdit>(form, "Memo1"); }
    static QStringList DayItems(TDayForm& form)
    {
        QStringList texts;
        for (const CheckListItem& item : DayList(form)->Items())
            texts << item.Text().section(QLatin1Char(' '), 0, 1);
        return texts;
    }
    static void Press(TDayForm& form, const char* button)
    {
        QTest::mouseClick(In<QPushButton>(form, button), Qt::LeftButton);
    }
    static void SelectDayItem(TDayForm& form, int row)
    {
        CheckListBox* list = DayList(form);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, QPoint(60, list->ItemRect(row).center().y()));
    }
    static void TickDayItem(TDayForm& form, int row)
    {
        CheckListBox* list = DayList(form);
        const QRect rect = list->ItemRect(row);
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    }
    // Edit, then types `text` at the end of the memo.
    static void EditAndType(TDayForm& form, const QString& text)
    {
        Press(form, "EditBT");
        QTextEdit* memo = MemoOf(form);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
    }
    // Chooses the entry "Level <level>" from the opened priority list.
    static void ChoosePriority(TDayForm& form, int level)
    {
        auto* box = In<QComboBox>(form, "PriorityCB");
        box->showPopup();
        QAbstractItemView* view = box->view();
        const QRect entry = view->visualRect(box->model()->index(level - 1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
    }
    static QStringList PriorityEntries(TDayForm& form)
    {
        auto* box = In<QComboBox>(form, "PriorityCB");
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        return entries;
    }
};

inline std::vector<std::int32_t> TaskListIds()
{
    std::vector<std::int32_t> ids;
    for (const cTask* task = FirstTask(TaskList); task; task = task->next)
        ids.push_back(task->record.id);
    return ids;
}

} // namespace tallowin::testing
