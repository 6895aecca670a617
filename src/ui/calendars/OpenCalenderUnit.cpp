#include "ui/calendars/OpenCalenderUnit.h"

#include "core/calendars/NamesFile.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Application.h"
#include "platform/Settings.h"
#include "ui/calendars/CalendarDialogParts.h"
#include "ui/tasks/DialogParts.h"

#include <QCheckBox>
#include <QCollator>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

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
    std::vector<std::pair<QString, std::string>> entries;
    for (const std::string& name : read.names)
        if (IsSafeCalendarName(name))
            entries.emplace_back(QString::fromStdString(Cp1252ToUtf8(name)), name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
        [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    for (const auto& [text, stored] : entries) {
        auto* item = new QListWidgetItem(text, ListBox1);
        item->setData(StoredNameRole, QByteArray::fromStdString(stored));
    }
    return true;
}

void TOpenCalForm::ListBox1Click()
{
    if (!ListBox1->selectedItems().isEmpty())
        OKBT->setEnabled(true);
}

void TOpenCalForm::ListBox1DblClick()
{
    OKBTClick();
}

void TOpenCalForm::OKBTClick()
{
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty())
        return;
    CurrentCalendar = selected.front()->data(StoredNameRole).toByteArray().toStdString();
    if (DefaultCK->isChecked())
        WriteSetting(
            RootKey::CurrentUser, SettingsKey, DefaultCalendarValue, selected.front()->text());
    accept();
}

void TOpenCalForm::CancelBTClick()
{
    reject();
}

void TOpenCalForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace tallowin
