// Helpers for tests of the task dialogs: the controls a user clicks, by name, and clicking them
// as a user does.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <array>
#include <gtest/gtest.h>

namespace tallowin::testing {

// The weekday check boxes of the Occurrence group, Sunday first.
inline constexpr std::array<const char*, 7> WeekdayBoxNames { "SunCK", "MonCK", "TueCK", "WedCK",
    "ThuCK", "FriCK", "SatCK" };

// A click on a check box or radio button's indicator, which every style takes as a click.
inline void ClickIndicator(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The dialog's own controls (those with a name of ours), shown, not pop-ups.
inline QList<QWidget*> ShownControls(QWidget* dialog)
{
    QList<QWidget*> controls;
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (child->isVisible() && !child->isWindow() && !child->objectName().isEmpty()
            && !child->objectName().startsWith(QLatin1String("qt_")))
            controls << child;
    return controls;
}

// The width a control's caption needs to be shown whole: a label's text, a check box's or radio
// button's indicator, spacing and text, a push button's text with a little room; 0 for others
// and for word-wrapped labels.
inline int CaptionWidth(const QWidget* control)
{
    const QStyle* style = control->style();
    const auto textWidth = [control](const QString& text) {
        return control->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    };
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->wordWrap() ? 0 : textWidth(label->text());
    if (const auto* box = qobject_cast<const QCheckBox*>(control))
        return style->pixelMetric(QStyle::PM_IndicatorWidth)
            + style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) + textWidth(box->text());
    if (const auto* radio = qobject_cast<const QRadioButton*>(control))
        return style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
            + style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing) + textWidth(radio->text());
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return textWidth(button->text()) + 8;
    return 0;
}

// What a user sees of a dialog's layout: every control inside the dialog and inside its own
// parent, no two controls of one parent over each other, and every caption whole in its control.
inline void ExpectNothingOverlapsOrIsCut(QWidget* dialog)
{
    const QList<QWidget*> controls = ShownControls(dialog);
    for (QWidget* control : controls) {
        const std::string name = control->objectName().toStdString();
        const QRect area(control->mapTo(dialog, QPoint(0, 0)), control->size());
        EXPECT_TRUE(dialog->rect().contains(area)) << name;
        EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry())) << name;
        for (QWidget* other : controls) {
            if (other != control && other->parentWidget() == control->parentWidget()
                && control->objectName() < other->objectName()) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                    << name << " and " << other->objectName().toStdString();
            }
        }
        EXPECT_LE(CaptionWidth(control), control->width()) << name;
        if (const auto* label = qobject_cast<QLabel*>(control); label && label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        }
    }
}

} // namespace tallowin::testing
