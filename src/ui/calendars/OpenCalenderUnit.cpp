/*
 * Lists the calendars by their readable names and makes the chosen one current. Each row carries
 * two forms of its name: the text shown, and the stored Windows-1252 bytes that CurrentCalendar
 * needs. FormShow fills the list and must run once before exec, since it adds rows without
 * clearing earlier ones. The names file is only read here, and nothing outside the dialog changes
 * until OK.
 */
#include "ui/calendars/OpenCalenderUnit.h"

#include "core/calendars/CalendarList.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Application.h"
#include "ui/calendars/CalendarDialogParts.h"
#include "ui/tasks/DialogParts.h"

#include <QCheckBox>
#include <QCollator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace tallowin {

namespace {
    // The entry's name as stored, Windows-1252 bytes.
    constexpr int StoredNameRole = Qt::UserRole;
} // namespace

TOpenCalForm::TOpenCalForm(QWidget* owner)
    : QDialog(owner, CalendarDialogFlags)
{
    setObjectName(QStringLiteral("OpenCalForm"));
    setWindowTitle(QStringLiteral("Open"));
    setFixedSize(ClientWidth, ClientHeight);
    setFont(CalendarDialogFont());
    createControls();
}

void TOpenCalForm::createControls()
{
    QLabel* label
        = AddLabel("Label1", QStringLiteral("Select a calendar from the list below to open."),
            QRect(8, 8, 321, 16), this);
    label->setWordWrap(true);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 28, 321, 150);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    DefaultCK = AddDefaultCheckBox(QRect(8, 184, 234, 17), this);
    OKBT = AddDialogButton("OKBT", QStringLiteral("&OK"), QRect(174, 204, 75, 25), this);
    OKBT->setDefault(true);
    // Nothing is selected at first; ListBox1Click turns it on.
    OKBT->setEnabled(false);
    CancelBT
        = AddDialogButton("CancelBT", QStringLiteral("&Cancel"), QRect(254, 204, 75, 25), this);
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TOpenCalForm::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TOpenCalForm::ListBox1DblClick);
    connect(OKBT, &QPushButton::clicked, this, &TOpenCalForm::OKBTClick);
    connect(CancelBT, &QPushButton::clicked, this, &TOpenCalForm::CancelBTClick);
}

bool TOpenCalForm::FormShow()
{
    const NamesReadResult read = ReadNamesFile(NamesFilePath());
    if (!read) {
        ShowExceptionBox(QString::fromStdString(read.error));
        return false;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto shown
        = [](const std::string& name) { return QString::fromStdString(Cp1252ToUtf8(name)); };
    // Names are compared as Unicode text by the collator, not byte by byte: in Windows-1252 "É" is
    // 0xC9 and "z" is 0x7A, so byte order would put "École" after "zoo".
    const NameList offered
        = OfferedCalendarNames(read.names, [&](const std::string& a, const std::string& b) {
              return collator.compare(shown(a), shown(b)) < 0;
          });
    for (const std::string& name : offered) {
        auto* item = new QListWidgetItem(shown(name), ListBox1);
        // Kept beside the text so that OK gets the exact bytes back without converting the shown
        // name.
        item->setData(StoredNameRole, QByteArray::fromStdString(name));
    }
    return true;
}

void TOpenCalForm::ListBox1Click()
{
    // Only ever enables the button; OKBTClick checks for an empty selection itself.
    if (!ListBox1->selectedItems().isEmpty())
        OKBT->setEnabled(true);
}

void TOpenCalForm::ListBox1DblClick()
{
    // The first press of the double click has already selected the row, so OKBTClick finds it.
    OKBTClick();
}

void TOpenCalForm::OKBTClick()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    // Set before accept, because the calling command loads CurrentCalendar as soon as exec returns
    // Accepted.
    CurrentCalendar = selected.front()->data(StoredNameRole).toByteArray().toStdString();
    if (DefaultCK->isChecked())
        SetDefaultCalendar(this, selected.front()->text());
    accept();
}

void TOpenCalForm::CancelBTClick()
{
    // CurrentCalendar is left as it was; after a deletion the command itself falls back to the
    // default calendar.
    reject();
}

} // namespace tallowin
