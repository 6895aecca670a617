#include "ui/tasks/OccurrenceGroup.h"

#include "ui/tasks/DialogParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace tallowin {

namespace {
    struct KindRow {
        OccurrenceKind kind;
        const char* name;
        const char* caption;
        int y;
    };
    constexpr std::array<KindRow, 6> KindRows { {
        { OccurrenceKind::Once, "RadioButtonOnce", "Only Once", 18 },
        { OccurrenceKind::Daily, "RadioButtonDaily", "Daily", 40 },
        { OccurrenceKind::Weekly, "RadioButtonWeekly", "Weekly", 114 },
        { OccurrenceKind::Monthly, "RadioButtonMonthly", "Monthly", 136 },
        { OccurrenceKind::OnThe, "RadioButtonOnThe", "On the", 158 },
        { OccurrenceKind::Yearly, "RadioButtonYearly", "Yearly", 180 },
    } };

    // What each kind enables: the end picker, the weekday boxes, the two "On the" lists.
    struct Enabled {
        bool endPicker;
        bool weekdays;
        bool lists;
    };
    constexpr std::array<Enabled, 6> EnabledByKind { {
        { false, false, false }, // Once
        { true, true, false }, // Daily
        { true, false, false }, // Weekly
        { true, false, false }, // Monthly
        { true, false, true }, // OnThe
        { true, false, false }, // Yearly
    } };

    constexpr std::array<const char*, 7> WeekdayBoxNames { "SunCK", "MonCK", "TueCK", "WedCK",
        "ThuCK", "FriCK", "SatCK" };
    constexpr std::array<const char*, 7> WeekdayBoxCaptions { "Sun", "Mon", "Tue", "Wed", "Thu",
        "Fri", "Sat" };

    int IndexOf(OccurrenceKind kind)
    {
        return static_cast<int>(kind);
    }

    QGroupBox* AddPlainGroup(const char* name, QRect where, QWidget* parent)
    {
        auto* group = new QGroupBox(parent);
        group->setObjectName(QLatin1String(name));
        group->setGeometry(where);
        return group;
    }

    // The item index whose text the list shows, or -1: an editable list may hold typed text.
    int ShownIndex(const QComboBox* list)
    {
        return list->findText(list->currentText());
    }
} // namespace

OccurrenceGroup::OccurrenceGroup(QWidget* endPicker, QAbstractButton* noEnd, QWidget* parent)
    : QGroupBox(QStringLiteral("Occurrence"), parent)
    , endPicker_(endPicker)
    , noEnd_(noEnd)
{
    connect(noEnd_, &QAbstractButton::toggled, this, [this] { EnableEnd(); });
    setObjectName(QStringLiteral("GroupBox1"));
    createKindButtons();
    createWeekdayBoxes();
    createOnTheLists();
}

void OccurrenceGroup::createKindButtons()
{
    kinds_ = new QButtonGroup(this);
    for (const KindRow& row : KindRows) {
        auto* button = new QRadioButton(QLatin1String(row.caption), this);
        button->setObjectName(QLatin1String(row.name));
        button->setGeometry(12, row.y, 80, 17);
        kinds_->addButton(button, IndexOf(row.kind));
    }
    AddLabel("Label8",
        QStringLiteral("- (choose this option for a single occurrence on the date above)"),
        QRect(96, 18, 380, 17), this);
}

void OccurrenceGroup::createWeekdayBoxes()
{
    DaysGroupBox = AddPlainGroup("DaysGroupBox", QRect(28, 58, 372, 52), this);
    for (std::size_t day = 0; day < weekdayBoxes_.size(); ++day) {
        auto* box = new QCheckBox(QLatin1String(WeekdayBoxCaptions[day]), DaysGroupBox);
        box->setObjectName(QLatin1String(WeekdayBoxNames[day]));
        box->setGeometry(8 + 52 * static_cast<int>(day), 8, 48, 17);
        box->setChecked(true);
        weekdayBoxes_[day] = box;
    }
    AddLabel("Label9", QStringLiteral("Select what days of the week this task will occur on"),
        QRect(8, 30, 356, 16), DaysGroupBox);
}

QComboBox* OccurrenceGroup::AddList(const char* name, const QStringList& items, int x, int width)
{
    auto* list = new QComboBox(GroupBox2);
    list->setObjectName(QLatin1String(name));
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(items);
    list->setCurrentIndex(-1);
    list->setGeometry(x, 5, width, 22);
    return list;
}

void OccurrenceGroup::createOnTheLists()
{
    GroupBox2 = AddPlainGroup("GroupBox2", QRect(96, 150, 296, 32), this);
    What1ST2ND3RD4TH = AddList("What1ST2ND3RD4TH",
        { QStringLiteral("1ST"), QStringLiteral("2ND"), QStringLiteral("3RD"),
            QStringLiteral("4TH") },
        6, 64);
    WhatDay = AddList("WhatDay",
        { QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
            QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
            QStringLiteral("Saturday") },
        76, 110);
    AddLabel("Label4", QStringLiteral("of each month"), QRect(194, 8, 96, 16), GroupBox2);
}

QRadioButton* OccurrenceGroup::Button(OccurrenceKind kind) const
{
    return static_cast<QRadioButton*>(kinds_->button(IndexOf(kind)));
}

void OccurrenceGroup::EnableFor(OccurrenceKind kind)
{
    const Enabled enabled = EnabledByKind.at(static_cast<std::size_t>(IndexOf(kind)));
    noEnd_->setEnabled(enabled.endPicker);
    endPicker_->setEnabled(enabled.endPicker && !noEnd_->isChecked());
    for (QCheckBox* box : weekdayBoxes_)
        box->setEnabled(enabled.weekdays);
    What1ST2ND3RD4TH->setEnabled(enabled.lists);
    WhatDay->setEnabled(enabled.lists);
}

void OccurrenceGroup::EnableEnd()
{
    if (const int checked = kinds_->checkedId(); checked != -1)
        EnableFor(static_cast<OccurrenceKind>(checked));
    else
        endPicker_->setEnabled(noEnd_->isEnabled() && !noEnd_->isChecked());
}

void OccurrenceGroup::SelectFirstEntries()
{
    What1ST2ND3RD4TH->setCurrentIndex(0);
    WhatDay->setCurrentIndex(0);
}

void OccurrenceGroup::ReadInto(TaskRecord& record) const
{
    if (const int checked = kinds_->checkedId(); checked != -1)
        record.kind = static_cast<std::int8_t>(checked);
    record.weekDays = 0;
    for (std::size_t day = 0; day < weekdayBoxes_.size(); ++day)
        if (weekdayBoxes_[day]->isChecked())
            record.weekDays |= static_cast<std::uint8_t>(1U << day);
    record.weekOrdinal = static_cast<std::int8_t>(ShownIndex(What1ST2ND3RD4TH) + 1);
    record.ordinalWeekday = static_cast<std::int8_t>(ShownIndex(WhatDay) + 1);
}

void OccurrenceGroup::ShowFrom(const TaskRecord& record)
{
    if (QAbstractButton* button = kinds_->button(record.kind))
        button->setChecked(true); // its click handler sets what is enabled
    for (std::size_t day = 0; day < weekdayBoxes_.size(); ++day)
        weekdayBoxes_[day]->setChecked((record.weekDays >> day) & 1U);
    const auto showEntry = [](QComboBox* list, int value) {
        list->setCurrentIndex(value >= 1 && value <= list->count() ? value - 1 : -1);
    };
    showEntry(What1ST2ND3RD4TH, record.weekOrdinal);
    showEntry(WhatDay, record.ordinalWeekday);
}

} // namespace tallowin
