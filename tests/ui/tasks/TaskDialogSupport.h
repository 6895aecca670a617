// Helpers for tests of the task dialogs: the controls a user clicks, by name, and clicking them
// as a user does.
#pragma once

#include <QAbstractButton>
#include <QTest>
#include <array>

namespace tallowin::testing {

// The weekday check boxes of the Occurrence group, Sunday first.
inline constexpr std::array<const char*, 7> WeekdayBoxNames { "SunCK", "MonCK", "TueCK", "WedCK",
    "ThuCK", "FriCK", "SatCK" };

// A click on a check box or radio button's indicator, which every style takes as a click.
inline void ClickIndicator(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

} // namespace tallowin::testing
