/*
 * Builds the occurrence controls shared by the task dialogs and carries their values to and from a
 * TaskRecord. A kind's number ties the parts together: it is the radio button's id, the row of
 * EnabledByKind and the value stored in the record. The owning dialog connects the radio buttons
 * to handlers that call EnableFor, which sets enabled states but leaves values alone. ShowFrom
 * fills the controls from a record, and ReadInto writes them back, limiting the flags and the
 * interval to kinds that use them. The end picker and the "No end date" box belong to the dialog,
 * yet are enabled and disabled from here.
 */
#include "ui/tasks/OccurrenceGroup.h"

#include "core/store/Occurrence.h"
#include "ui/tasks/DialogParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace tallowin {

namespace {
    struct KindRow {
        OccurrenceKind kind;
        const char* name;
        const char* caption;
        int y;
    };
    // The order of these rows is free, as each carries its own kind for the button's id; only y
    // decides where a button stands.
    constexpr std::array<KindRow, 6> KindRows { {
        { OccurrenceKind::Once, "RadioButtonOnce", "Only Once", 18 },
        { OccurrenceKind::Daily, "RadioButtonDaily", "Daily", 40 },
        { OccurrenceKind::Weekly, "RadioButtonWeekly", "Weekly", 114 },
        { OccurrenceKind::Monthly, "RadioButtonMonthly", "Monthly", 136 },
        { OccurrenceKind::OnThe, "RadioButtonOnThe", "On the", 180 },
        { OccurrenceKind::Yearly, "RadioButtonYearly", "Yearly", 202 },
    } };

    // What each kind enables: the end picker, the weekday boxes, the two "On the" lists, the
    // last-day boxes, the interval; and what the interval counts.
    struct Enabled {
        bool endPicker;
        bool weekdays;
        bool lists;
        bool lastDay;
        bool interval;
        const char* unit;
        const char* units;
    };
    // Looked up by the kind's number, so the rows have to stay in the order of the OccurrenceKind
    // values. Daily counts its interval in weeks, because it repeats a pattern of weekdays.
    constexpr std::array<Enabled, 6> EnabledByKind { {
        { false, false, false, false, false, "week", "weeks" }, // Once
        { true, true, false, false, true, "week", "weeks" }, // Daily
        { true, false, false, false, true, "week", "weeks" }, // Weekly
        { true, false, false, true, true, "month", "months" }, // Monthly
        { true, false, true, false, true, "month", "months" }, // OnThe
        { true, false, false, false, true, "year", "years" }, // Yearly
    } };

    // The ordinal list's entry for the month's last such weekday, after "1ST" to "4TH".
    constexpr int LastEntry = 4;

    // Changes one bit and keeps the others: clearing bit 4 in flags 5 gives 1. The bit is widened
    // to unsigned before it is inverted, and the result is cut back to eight bits.
    void SetFlag(TaskRecord& record, std::uint8_t bit, bool on)
    {
        record.recurFlags = static_cast<std::uint8_t>(
            on ? record.recurFlags | bit : record.recurFlags & ~unsigned { bit });
    }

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
        // The text is compared rather than currentIndex, which can still name an earlier choice
        // after the user has typed something else. The match is exact and case-sensitive, so the
        // text "last" does not find "LAST" and gives -1.
        return list->findText(list->currentText());
    }
} // namespace

OccurrenceGroup::OccurrenceGroup(QWidget* endPicker, QAbstractButton* noEnd, QWidget* parent)
    : QGroupBox(QStringLiteral("Occurrence"), parent)
    , endPicker_(endPicker)
    , noEnd_(noEnd)
{
    // EnableEnd uses kinds_, which is still null at this line; the box is not toggled before
    // createKindButtons has filled it.
    connect(noEnd_, &QAbstractButton::toggled, this, [this] { EnableEnd(); });
    setObjectName(QStringLiteral("GroupBox1"));
    createKindButtons();
    createWeekdayBoxes();
    createOnTheLists();
    createMonthlyBoxes();
    createInterval();
}

// The group makes the six buttons exclusive and reports the checked one's id, which is the kind
// itself. It reports -1 while none is checked, as is the case until the dialog checks one.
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
    // The index is also the bit in weekDays, with Sunday as bit 0, so names, captions and boxes
    // have to keep the same order.
    for (std::size_t day = 0; day < weekdayBoxes_.size(); ++day) {
        auto* box = new QCheckBox(QLatin1String(WeekdayBoxCaptions[day]), DaysGroupBox);
        box->setObjectName(QLatin1String(WeekdayBoxNames[day]));
        // Seven boxes at steps of 52 fit the 372 wide frame: Saturday starts at 8 + 52 * 6 = 320
        // and ends at 368.
        box->setGeometry(8 + 52 * static_cast<int>(day), 8, 48, 17);
        box->setChecked(true);
        weekdayBoxes_[day] = box;
    }
    AddLabel("Label9", QStringLiteral("Select what days of the week this task will occur on"),
        QRect(8, 30, 356, 16), DaysGroupBox);
}

// Parents the list to GroupBox2, which therefore has to exist first. Typed text is not added as an
// item, so the indexes keep their meaning. Adding items to an empty list selects the first one,
// and the -1 undoes that so the list starts blank.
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
    GroupBox2 = AddPlainGroup("GroupBox2", QRect(96, 172, 296, 32), this);
    What1ST2ND3RD4TH = AddList("What1ST2ND3RD4TH",
        { QStringLiteral("1ST"), QStringLiteral("2ND"), QStringLiteral("3RD"),
            QStringLiteral("4TH"), QStringLiteral("LAST") },
        6, 64);
    WhatDay = AddList("WhatDay",
        { QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
            QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
            QStringLiteral("Saturday") },
        76, 110);
    AddLabel("Label4", QStringLiteral("of each month"), QRect(194, 8, 96, 16), GroupBox2);
    // Both signals come from the user's actions alone. SelectPlaceOf and ShowFrom use
    // setCurrentIndex, which emits neither, so filling the lists from code does not count as
    // touching them.
    for (QComboBox* list : { What1ST2ND3RD4TH, WhatDay }) {
        connect(list, &QComboBox::activated, this, [this] { listsTouched_ = true; });
        connect(list->lineEdit(), &QLineEdit::textEdited, this, [this] { listsTouched_ = true; });
    }
}

// Checking LastDayCB disables the second box and clearing it enables that box again, but only
// while LastDayCB is itself enabled. Without that condition, showing a record of another kind
// could enable a box its kind does not use.
void OccurrenceGroup::createMonthlyBoxes()
{
    const auto addBox = [this](const char* name, const QString& caption, int y) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(96, y, 300, 17);
        return box;
    };
    LastDayCB = addBox("LastDayCB", QStringLiteral("on the last day of the month"), 136);
    OrLastDayCB
        = addBox("OrLastDayCB", QStringLiteral("or the last day when a month is shorter"), 155);
    // Every month's last day leaves no shorter month to fall back in.
    connect(LastDayCB, &QCheckBox::toggled, this,
        [this](bool on) { OrLastDayCB->setEnabled(LastDayCB->isEnabled() && !on); });
}

void OccurrenceGroup::createInterval()
{
    AddLabel("EveryLabel", QStringLiteral("Every"), QRect(12, 230, 38, 17), this);
    IntervalSE = new QSpinBox(this);
    IntervalSE->setObjectName(QStringLiteral("IntervalSE"));
    // These limits keep the value that ReadInto passes to SetInterval in range.
    IntervalSE->setRange(1, MaxInterval);
    IntervalSE->setGeometry(52, 227, 52, 22);
    IntervalUnitLabel = AddLabel("IntervalUnitLabel", QString(), QRect(110, 230, 80, 17), this);
    connect(IntervalSE, &QSpinBox::valueChanged, this, [this] { ShowIntervalUnit(); });
    // The label was made empty and no valueChanged has come yet, so the first unit has to be set
    // here.
    ShowIntervalUnit();
}

// The cast holds because createKindButtons adds only radio buttons to kinds_.
QRadioButton* OccurrenceGroup::Button(OccurrenceKind kind) const
{
    return static_cast<QRadioButton*>(kinds_->button(IndexOf(kind)));
}

void OccurrenceGroup::EnableFor(OccurrenceKind kind)
{
    const Enabled enabled = EnabledByKind.at(static_cast<std::size_t>(IndexOf(kind)));
    noEnd_->setEnabled(enabled.endPicker);
    // The end picker needs both a kind with an end and a cleared "No end date" box. Disabled
    // controls keep their values, so going from Daily to Once and back loses no date or weekday.
    endPicker_->setEnabled(enabled.endPicker && !noEnd_->isChecked());
    for (QCheckBox* box : weekdayBoxes_)
        box->setEnabled(enabled.weekdays);
    What1ST2ND3RD4TH->setEnabled(enabled.lists);
    WhatDay->setEnabled(enabled.lists);
    LastDayCB->setEnabled(enabled.lastDay);
    OrLastDayCB->setEnabled(enabled.lastDay && !LastDayCB->isChecked());
    IntervalSE->setEnabled(enabled.interval);
    // Set before ShowIntervalUnit, which reads it; later changes of the interval use it too,
    // giving "month" for 1 and "months" for 2 under Monthly.
    unitKind_ = kind;
    ShowIntervalUnit();
}

void OccurrenceGroup::ShowIntervalUnit()
{
    const Enabled& of = EnabledByKind.at(static_cast<std::size_t>(IndexOf(unitKind_)));
    IntervalUnitLabel->setText(QLatin1String(IntervalSE->value() == 1 ? of.unit : of.units));
}

// Goes through EnableFor so that the checked kind still decides: toggling the box under Once
// leaves the picker disabled.
void OccurrenceGroup::EnableEnd()
{
    if (const int checked = kinds_->checkedId(); checked != -1)
        EnableFor(static_cast<OccurrenceKind>(checked));
    else
        endPicker_->setEnabled(noEnd_->isEnabled() && !noEnd_->isChecked());
}

// Ordinal and weekday count from 1 and the lists from 0, so a 3rd Wednesday, ordinal 3 and weekday
// 4, selects indexes 2 and 3. Being last goes before the ordinal: a day that is both the 4th and
// the last of its weekday shows "LAST".
void OccurrenceGroup::SelectPlaceOf(DayNumber day)
{
    const WeekdayPlace place = WeekdayPlaceOf(day);
    What1ST2ND3RD4TH->setCurrentIndex(place.last ? LastEntry : place.ordinal - 1);
    WhatDay->setCurrentIndex(place.weekday - 1);
}

void OccurrenceGroup::ReadInto(TaskRecord& record) const
{
    if (const int checked = kinds_->checkedId(); checked != -1)
        record.kind = static_cast<std::int8_t>(checked);
    // Rebuilt from nothing so that cleared boxes lose their bits. Monday, Wednesday and Friday
    // give 2 + 8 + 32 = 42.
    record.weekDays = 0;
    for (std::size_t day = 0; day < weekdayBoxes_.size(); ++day)
        if (weekdayBoxes_[day]->isChecked())
            record.weekDays |= static_cast<std::uint8_t>(1U << day);
    // Index 1, "2ND", is stored as 2. Text that matches no entry gives -1 and is stored as 0,
    // which ShowFrom shows as a blank list.
    const int ordinal = ShownIndex(What1ST2ND3RD4TH);
    const bool last = ordinal == LastEntry;
    // The last weekday is stored as the 4th, which a reader without the flag shows instead.
    record.weekOrdinal = static_cast<std::int8_t>(last ? 4 : ordinal + 1);
    record.ordinalWeekday = static_cast<std::int8_t>(ShownIndex(WhatDay) + 1);
    if (record.kind < 0 || static_cast<std::size_t>(record.kind) >= EnabledByKind.size())
        return; // a kind of another program's: its extensions as they were
    // The extensions only where the kind has them, so that a task of the original kinds is
    // stored as the original format has it.
    const Enabled& uses = EnabledByKind.at(static_cast<std::size_t>(record.kind));
    // Also used to drop OrLastDay, so with both boxes checked only LastDayOfMonth is stored. For
    // kinds without these boxes both flags are cleared, even if the disabled boxes are still
    // checked.
    const bool lastDay = uses.lastDay && LastDayCB->isChecked();
    SetFlag(record, RecurFlag::LastWeekday, uses.lists && last);
    SetFlag(record, RecurFlag::LastDayOfMonth, lastDay);
    SetFlag(record, RecurFlag::OrLastDay, uses.lastDay && !lastDay && OrLastDayCB->isChecked());
    // A kind without an interval gets 1: a weekly task every 3 weeks that is changed to Once loses
    // the 3. Nothing is written when the record already has the wanted interval.
    if (const int every = uses.interval ? IntervalSE->value() : 1; IntervalOf(record) != every)
        static_cast<void>(SetInterval(record, every)); // always in range
}

void OccurrenceGroup::ShowFrom(const TaskRecord& record)
{
    // No button has an id outside 0..5, so such a kind gives null and is skipped.
    if (QAbstractButton* button = kinds_->button(record.kind))
        button->setChecked(true); // its click handler sets what is enabled
    for (std::size_t day = 0; day < weekdayBoxes_.size(); ++day)
        weekdayBoxes_[day]->setChecked((record.weekDays >> day) & 1U);
    // Turns a stored value counted from 1 into an index: weekday 7 selects index 6, Saturday,
    // while 0 or 8 leaves the list blank.
    const auto showEntry = [](QComboBox* list, int value) {
        list->setCurrentIndex(value >= 1 && value <= list->count() ? value - 1 : -1);
    };
    // The flag is tested first because the last weekday is stored with ordinal 4, which alone
    // would show "4TH". An ordinal of 5 without the flag is turned into 0, as it would otherwise
    // select "LAST", the list's fifth entry.
    if (record.recurFlags & RecurFlag::LastWeekday)
        What1ST2ND3RD4TH->setCurrentIndex(LastEntry);
    else
        showEntry(What1ST2ND3RD4TH, record.weekOrdinal <= 4 ? record.weekOrdinal : 0);
    showEntry(WhatDay, record.ordinalWeekday);
    // Comes after the kind is checked, so the toggled handler sees whether Monthly has enabled
    // this box when it sets the state of OrLastDayCB.
    LastDayCB->setChecked(record.recurFlags & RecurFlag::LastDayOfMonth);
    OrLastDayCB->setChecked(record.recurFlags & RecurFlag::OrLastDay);
    IntervalSE->setValue(IntervalOf(record));
}

} // namespace tallowin
