// The "Occurrence" group of the task dialogs: the six kinds as radio buttons, the weekday boxes
// of "Daily" and the two lists of "On the", with the enabled state each kind gives them.
#pragma once

#include "core/store/TaskRecord.h"

#include <QGroupBox>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tallowin {

class OccurrenceGroup final : public QGroupBox {
public:
    // `endPicker` and `noEnd` lie outside the group; the kinds enable and disable them too,
    // and a checked `noEnd` keeps the end picker disabled.
    OccurrenceGroup(QWidget* endPicker, QAbstractButton* noEnd, QWidget* parent);

    [[nodiscard]] QRadioButton* Button(OccurrenceKind kind) const;
    // Sets the enabled state of the end picker, the weekday boxes and the two lists as
    // `kind` wants them; changes no value.
    void EnableFor(OccurrenceKind kind);
    // Selects the lists' first entries, "1ST" and "Sunday".
    void SelectFirstEntries();
    // kind, weekDays, weekOrdinal and ordinalWeekday as the controls show them, enabled or not;
    // the kind stays as it was when no kind is checked.
    void ReadInto(TaskRecord& record) const;
    // Shows the same fields of `record`: its kind checked (none for a kind outside 0..5, which
    // leaves every control as enabled as it was), each weekday box from its bit, the lists'
    // entries from the values (none for 0 or a value beyond the list).
    void ShowFrom(const TaskRecord& record);

private:
    void createKindButtons();
    void createWeekdayBoxes();
    void createOnTheLists();
    QComboBox* AddList(const char* name, const QStringList& items, int x, int width);

    // Enables the end controls for the checked kind; with none checked, the box as it was.
    void EnableEnd();

    QWidget* endPicker_;
    QAbstractButton* noEnd_;
    QButtonGroup* kinds_ = nullptr;
    std::array<QCheckBox*, 7> weekdayBoxes_ {}; // SunCK .. SatCK
    QWidget* DaysGroupBox = nullptr;
    QWidget* GroupBox2 = nullptr;
    QComboBox* What1ST2ND3RD4TH = nullptr;
    QComboBox* WhatDay = nullptr;
};

} // namespace tallowin
