// The "Occurrence" group of the task dialogs: the six kinds as radio buttons, the weekday boxes
// of "Daily", the two lists of "On the" (the last weekday among them), the last-day boxes of
// "Monthly" and "every N" weeks, months or years, with the enabled state each kind gives them.
#pragma once

#include "core/store/TaskRecord.h"

#include <QGroupBox>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace tallowin {

class OccurrenceGroup final : public QGroupBox {
public:
    static constexpr int Width = 482;
    static constexpr int Height = 256;

    // `endPicker` and `noEnd` lie outside the group; the kinds enable and disable them too,
    // and a checked `noEnd` keeps the end picker disabled.
    OccurrenceGroup(QWidget* endPicker, QAbstractButton* noEnd, QWidget* parent);

    [[nodiscard]] QRadioButton* Button(OccurrenceKind kind) const;
    // Sets the enabled state of the end picker, the weekday boxes, the two lists, the last-day
    // boxes and the interval as `kind` wants them, and the interval's unit; changes no value.
    void EnableFor(OccurrenceKind kind);
    // Selects in the "On the" lists the place of `day` among its month's same weekdays: the
    // 3rd Wednesday, or "LAST" for the month's last one.
    void SelectPlaceOf(DayNumber day);
    // Whether the user has chosen or typed an entry of either "On the" list.
    [[nodiscard]] bool ListsTouched() const { return listsTouched_; }
    // kind, weekDays, weekOrdinal and ordinalWeekday as the controls show them, enabled or not;
    // the kind stays as it was when no kind is checked. The interval and the three RecurFlag
    // bits as the controls show them where the kind has them ("LAST" for On the, the last-day
    // boxes for Monthly, the one before the other; every one for Once), for a kind outside
    // 0..5 as they were; other flag bits are kept, and so is a stored interval shown unchanged.
    void ReadInto(TaskRecord& record) const;
    // Shows the same fields of `record`: its kind checked (none for a kind outside 0..5, which
    // leaves every control as enabled as it was), each weekday box from its bit, the lists'
    // entries from the values ("LAST" for the last weekday; none for 0 or a value beyond the
    // list), the last-day boxes from their flags and the interval.
    void ShowFrom(const TaskRecord& record);

private:
    void createKindButtons();
    void createWeekdayBoxes();
    void createOnTheLists();
    void createMonthlyBoxes();
    void createInterval();
    QComboBox* AddList(const char* name, const QStringList& items, int x, int width);

    // Enables the end controls for the checked kind; with none checked, the box as it was.
    void EnableEnd();
    // The interval's unit for the checked kind, singular for one.
    void ShowIntervalUnit();

    QWidget* endPicker_;
    QAbstractButton* noEnd_;
    QButtonGroup* kinds_ = nullptr;
    std::array<QCheckBox*, 7> weekdayBoxes_ {}; // SunCK .. SatCK
    QWidget* DaysGroupBox = nullptr;
    QWidget* GroupBox2 = nullptr;
    QComboBox* What1ST2ND3RD4TH = nullptr;
    QComboBox* WhatDay = nullptr;
    QCheckBox* LastDayCB = nullptr;
    QCheckBox* OrLastDayCB = nullptr;
    QSpinBox* IntervalSE = nullptr;
    QLabel* IntervalUnitLabel = nullptr;
    OccurrenceKind unitKind_ = OccurrenceKind::Once; // the kind the unit was shown for
    bool listsTouched_ = false;
};

} // namespace tallowin
