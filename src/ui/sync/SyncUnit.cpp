/*
 * Lets the user set up and run the open calendar's sync, keeping no sync logic of its own. An
 * address check comes first, then a lookup through Discovery, then the writing of the settings,
 * and only then is SyncControl asked to start. The lookup answers later through a signal, so
 * syncAfterDiscovery_ remembers whether its answer should go on to a sync. While the form lives it
 * is SyncControl's watcher, which brings it the steps and the end of syncs it did not start as
 * well. One file-level pointer keeps the form single.
 */
#include "ui/sync/SyncUnit.h"

#include "core/sync/SyncState.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/Keyring.h"
#include "platform/MessageBox.h"
#include "sync/DavClient.h"
#include "sync/SyncSession.h"
#include "ui/sync/SyncControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tallowin {

namespace {
    const QString Caption = QStringLiteral("Synchronize");

    // Hands the control back with its own type, so that creating and naming it stay one
    // expression.
    template <typename T> T* Named(T* control, const char* name)
    {
        control->setObjectName(QString::fromLatin1(name));
        return control;
    }

    // The calendar's name is kept in code page 1252 and must be converted just as
    // SyncControl::KeepPassword does it: the name is part of the keyring account, and a different
    // spelling would not find the password stored there.
    QString CalendarName()
    {
        return QString::fromStdString(Cp1252ToUtf8(CurrentCalendar));
    }

    // The collection's address as the server names it, a slash at the end either way.
    bool SameCollection(const QUrl& a, const QUrl& b)
    {
        // Dot segments are resolved too: /dav/x/../tasks/ and /dav/tasks compare equal. Without
        // this a mere difference in spelling would send Sync now into another lookup.
        return a.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments)
            == b.adjusted(QUrl::StripTrailingSlash | QUrl::NormalizePathSegments);
    }
} // namespace

TSyncForm::TSyncForm(QWidget* owner, SyncControl& control)
    : QDialog(owner)
    , control_(control)
{
    setObjectName(QStringLiteral("SyncForm"));
    setWindowTitle(Caption + QStringLiteral(" - ") + CalendarName());
    // A modal form would hold up the very sync it shows: SyncControl's apply gate stays shut while
    // a modal widget is active, unless the window is closing, and its timed syncs are put off as
    // well.
    setModal(false);
    createControls();
    connect(&discovery_, &sync::Discovery::Finished, this,
        [this](const QList<sync::CalendarInfo>& calendars, const QString& error) {
            Discovered(calendars, error);
        });
    // Both functions capture this form, so they must be taken back before it is gone; the
    // destructor does that. SyncControl holds one watcher, and setting this one replaces any
    // before it.
    control_.SetWatcher(
        { [this](const QString& step, int done, int total) { ShowProgress(step, done, total); },
            [this](const sync::SyncSummary& summary) { ShowSummary(summary); } });
    // A timed sync may be under way when the form opens; the buttons have to show that from the
    // beginning.
    ShowRunning(control_.Running());
}

TSyncForm::~TSyncForm()
{
    control_.ClearWatcher();
}

void TSyncForm::createControls()
{
    auto* form = new QFormLayout;
    ServerEB = Named(new QLineEdit, "ServerEB");
    ServerEB->setPlaceholderText(QStringLiteral("https://dav.example.org/calendars/ann/tasks/"));
    ServerEB->setMinimumWidth(360);
    form->addRow(QStringLiteral("&Server address:"), ServerEB);
    auto* found = new QHBoxLayout;
    CalendarCB = Named(new QComboBox, "CalendarCB");
    CalendarCB->setEnabled(false);
    CalendarCB->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FindBT = Named(new QPushButton(QStringLiteral("&Find Calendars")), "FindBT");
    found->addWidget(CalendarCB);
    found->addWidget(FindBT);
    auto* calendarLabel = new QLabel(QStringLiteral("Calen&dar:"));
    // The row's field is a layout, for which QFormLayout sets no buddy; the label's shortcut needs
    // this one to reach the combo box.
    calendarLabel->setBuddy(CalendarCB);
    form->addRow(calendarLabel, found);
    UserEB = Named(new QLineEdit, "UserEB");
    form->addRow(QStringLiteral("&User name:"), UserEB);
    PasswordEB = Named(new QLineEdit, "PasswordEB");
    PasswordEB->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&Password:"), PasswordEB);

    auto* every = new QHBoxLayout;
    EveryCK = Named(new QCheckBox(QStringLiteral("sync &every")), "EveryCK");
    MinutesSE = Named(new QSpinBox, "MinutesSE");
    // From one minute to a day. The spin box clamps what it is given, so a kept interval of 2000
    // would show as 1440.
    MinutesSE->setRange(1, 1440);
    MinutesSE->setValue(30);
    MinutesSE->setEnabled(false);
    every->addWidget(EveryCK);
    every->addWidget(MinutesSE);
    every->addWidget(new QLabel(QStringLiteral("minutes")));
    every->addStretch();
    StartCloseCK = Named(new QCheckBox(QStringLiteral("sync at start and c&lose")), "StartCloseCK");

    NoteLB = Named(new QLabel, "NoteLB");
    NoteLB->setWordWrap(true);
    NoteLB->setText(QStringLiteral("The password is kept in the desktop's keyring only."));
    ProgressPB = Named(new QProgressBar, "ProgressPB");
    ProgressPB->setVisible(false);
    StatusLB = Named(new QLabel, "StatusLB");
    StatusLB->setWordWrap(true);
    SummaryMM = Named(new QPlainTextEdit, "SummaryMM");
    SummaryMM->setReadOnly(true);
    SummaryMM->setMinimumHeight(120);

    auto* buttons = new QHBoxLayout;
    SyncNowBT = Named(new QPushButton(QStringLiteral("Sync &now")), "SyncNowBT");
    StopBT = Named(new QPushButton(QStringLiteral("S&top")), "StopBT");
    SaveBT = Named(new QPushButton(QStringLiteral("Sa&ve")), "SaveBT");
    CancelBT = Named(new QPushButton(QStringLiteral("&Cancel")), "CancelBT");
    SyncNowBT->setDefault(true);
    buttons->addWidget(SyncNowBT);
    buttons->addWidget(StopBT);
    buttons->addStretch();
    buttons->addWidget(SaveBT);
    buttons->addWidget(CancelBT);

    auto* column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addLayout(every);
    column->addWidget(StartCloseCK);
    column->addWidget(NoteLB);
    column->addWidget(ProgressPB);
    column->addWidget(StatusLB);
    column->addWidget(SummaryMM);
    column->addLayout(buttons);

    connect(FindBT, &QPushButton::clicked, this, &TSyncForm::FindBTClick);
    // The activated signal comes only from the user's choice, also when the entry already shown is
    // picked again. Filling the list in Discovered therefore does not overwrite the typed address.
    connect(CalendarCB, &QComboBox::activated, this, &TSyncForm::CalendarCBChange);
    connect(EveryCK, &QCheckBox::toggled, MinutesSE, &QSpinBox::setEnabled);
    connect(SyncNowBT, &QPushButton::clicked, this, &TSyncForm::SyncNowBTClick);
    connect(StopBT, &QPushButton::clicked, this, &TSyncForm::StopBTClick);
    connect(SaveBT, &QPushButton::clicked, this, &TSyncForm::SaveBTClick);
    connect(CancelBT, &QPushButton::clicked, this, &QDialog::reject);
}

bool TSyncForm::FormShow()
{
    const sync::SyncStateRead read = SyncControl::ReadSettings();
    if (!read) {
        // The message belongs to the owner window, since this form is not shown yet.
        ShowMessageBox(parentWidget(),
            QStringLiteral("The sync settings of this calendar cannot be read:\n%1")
                .arg(QString::fromStdString(read.error)),
            Caption, MessageIcon::Stop);
        return false;
    }
    const sync::SyncState& state = read.state;
    ServerEB->setText(QString::fromStdString(state.url));
    UserEB->setText(QString::fromStdString(state.user));
    EveryCK->setChecked(state.intervalMinutes > 0);
    // With the interval off, the 30 set in createControls stays as the suggestion; passing 0 on
    // would be clamped to 1.
    if (state.intervalMinutes > 0)
        MinutesSE->setValue(state.intervalMinutes);
    StartCloseCK->setChecked(state.atStartAndClose);
    // The password arrives later, by callback, so the form can be on screen before the field is
    // filled. The account is built from the same three parts as in KeepPassword.
    if (!state.url.empty())
        ReadPassword({ CalendarName(), ServerEB->text(), UserEB->text() }, &context_,
            [this](const KeyringAnswer& answer) {
                if (answer.status == KeyringStatus::Ok && PasswordEB->text().isEmpty())
                    PasswordEB->setText(answer.password);
                else if (answer.status != KeyringStatus::NotFound)
                    SetNote(KeyringProblem(answer));
            });
    return true;
}

std::optional<QUrl> TSyncForm::CheckedUrl()
{
    // Leading and trailing blanks are dropped, and fromUserInput adds a scheme where none was
    // typed, so what is checked and returned can differ from the field's text.
    const QUrl url = QUrl::fromUserInput(ServerEB->text().trimmed());
    std::optional<QString> refused;
    // The sync layer is asked only about an address that parsed; a message from it means refusal,
    // none means the address is accepted.
    if (ServerEB->text().trimmed().isEmpty() || !url.isValid())
        refused = QStringLiteral("Type the address of the server or of its calendar.");
    else
        refused = sync::RefusedUrl(url);
    if (refused) {
        ShowMessageBox(this, *refused, Caption, MessageIcon::Warning);
        ServerEB->setFocus();
        return std::nullopt;
    }
    return url;
}

bool TSyncForm::KeepSettings(const QUrl& url)
{
    // The state is read anew and changed in place, not built from the controls alone, because the
    // form shows only some of what it may hold.
    sync::SyncStateRead read = SyncControl::ReadSettings();
    if (!read) {
        ShowMessageBox(this,
            QStringLiteral("The sync settings of this calendar cannot be read:\n%1")
                .arg(QString::fromStdString(read.error)),
            Caption, MessageIcon::Stop);
        return false;
    }
    sync::SyncState& state = read.state;
    sync::SetTarget(state, url.toString().toStdString(), UserEB->text().toStdString());
    // Zero stands for no timed sync: CalendarOpened starts its timer only for an interval above 0.
    // A ticked box with 15 is kept as 15, an unticked one as 0 whatever the spin box shows.
    state.intervalMinutes = EveryCK->isChecked() ? MinutesSE->value() : 0;
    state.atStartAndClose = StartCloseCK->isChecked();
    if (const FileResult written = sync::WriteSyncState(sync::SyncStatePath(), state); !written) {
        ShowMessageBox(this,
            QStringLiteral("The sync settings could not be saved:\n%1")
                .arg(QString::fromStdString(written.error)),
            Caption, MessageIcon::Stop);
        return false;
    }
    // An empty field writes nothing to the keyring. The callback belongs to SyncControl, not to
    // this form, and can come after Save has closed it; the QPointer then is null and the note is
    // dropped.
    if (!PasswordEB->text().isEmpty())
        control_.KeepPassword(url.toString(), UserEB->text(), PasswordEB->text(),
            [note = QPointer<QLabel>(NoteLB)](const QString& problem) {
                if (note)
                    note->setText(problem);
            });
    // Must follow the write, since CalendarOpened reads the file again. It also restarts the
    // timer, so the next timed sync is a full interval away.
    control_.CalendarOpened();
    return true;
}

void TSyncForm::SaveBTClick()
{
    // The disabled button is not enough: Running is already true while a timed sync waits for its
    // password, before a first step has reached ShowRunning.
    if (control_.Running()) {
        SetNote(QStringLiteral("Wait for the sync to end, then save."));
        return;
    }
    const std::optional<QUrl> url = CheckedUrl();
    if (url && KeepSettings(*url))
        accept();
}

void TSyncForm::FindBTClick()
{
    const std::optional<QUrl> url = CheckedUrl();
    if (!url)
        return;
    // This lookup only lists calendars; the flag is cleared so that its answer does not start a
    // sync.
    syncAfterDiscovery_ = false;
    StatusLB->setText(QStringLiteral("Looking for calendars..."));
    // Both buttons can start a lookup, so both are off until Discovered gives them back.
    FindBT->setEnabled(false);
    SyncNowBT->setEnabled(false);
    discovery_.Start(*url, UserEB->text(), PasswordEB->text());
}

void TSyncForm::Discovered(const QList<sync::CalendarInfo>& calendars, const QString& error)
{
    FindBT->setEnabled(true);
    // A timed sync may have begun during the lookup; the button then stays off until ShowSummary.
    SyncNowBT->setEnabled(!control_.Running());
    const QUrl typed = QUrl::fromUserInput(ServerEB->text().trimmed());
    CalendarCB->clear();
    for (const sync::CalendarInfo& calendar : calendars) {
        const QString name = calendar.displayName.isEmpty()
            ? calendar.url.path()
            : calendar.displayName + QStringLiteral(" (") + calendar.url.path() + ')';
        // The address travels as the entry's data; CalendarCBChange and SyncNowBTClick read it
        // from there, not from the label.
        CalendarCB->addItem(name, calendar.url);
    }
    CalendarCB->setEnabled(!calendars.isEmpty());
    if (calendars.isEmpty()) {
        StatusLB->setText(error.isEmpty()
                ? QStringLiteral("No calendar was found at this address.")
                : QStringLiteral("The calendars could not be looked up: %1.").arg(error));
        syncAfterDiscovery_ = false;
        return;
    }
    // A single calendar is taken even if its address differs from the typed one, as when the
    // server's address was given. Among several only a match counts: three calendars and no match
    // leave -1, so the first is displayed but the address field stays as typed and no sync starts.
    int chosen = calendars.size() == 1 ? 0 : -1;
    for (int i = 0; i < calendars.size(); ++i)
        if (SameCollection(calendars[i].url, typed))
            chosen = i;
    CalendarCB->setCurrentIndex(std::max(chosen, 0));
    if (chosen < 0) {
        StatusLB->setText(QStringLiteral("%1 calendars were found: choose one, then press "
                                         "Sync now.")
                              .arg(calendars.size()));
        syncAfterDiscovery_ = false;
        return;
    }
    // Together with the current entry set above, this makes the address and the choice agree, so
    // the repeated SyncNowBTClick passes its check instead of looking up again.
    ServerEB->setText(calendars[chosen].url.toString());
    StatusLB->setText(QStringLiteral("Calendar found."));
    // The flag is cleared before the call, so one press of Sync now leads to one continuation.
    if (std::exchange(syncAfterDiscovery_, false))
        SyncNowBTClick();
}

void TSyncForm::CalendarCBChange()
{
    const QUrl url = CalendarCB->currentData().toUrl();
    if (url.isValid())
        ServerEB->setText(url.toString());
}

void TSyncForm::SyncNowBTClick()
{
    const std::optional<QUrl> url = CheckedUrl();
    if (!url)
        return;
    // An address that is not one of the calendars found is looked up first: the server's own,
    // or a calendar's.
    const QUrl chosen = CalendarCB->currentData().toUrl();
    // The combo box is enabled only once a lookup has found something. On a first press this
    // branch is taken and the method returns; Discovered calls it again when the calendar is
    // settled.
    if (!CalendarCB->isEnabled() || !SameCollection(chosen, *url)) {
        syncAfterDiscovery_ = true;
        StatusLB->setText(QStringLiteral("Looking for calendars..."));
        FindBT->setEnabled(false);
        SyncNowBT->setEnabled(false);
        discovery_.Start(*url, UserEB->text(), PasswordEB->text());
        return;
    }
    // From here the address as the server named it is used, not the typed one, for the settings,
    // the keyring and the sync alike. A failed write stops the sync.
    if (!KeepSettings(chosen))
        return;
    SummaryMM->clear();
    if (control_.Start(chosen, UserEB->text(), PasswordEB->text()))
        ShowRunning(true);
}

void TSyncForm::StopBTClick()
{
    // The buttons are left alone here: they change when the cancelled sync reports its end to
    // ShowSummary.
    control_.Cancel();
}

void TSyncForm::ShowRunning(bool running)
{
    SyncNowBT->setEnabled(!running);
    FindBT->setEnabled(!running);
    SaveBT->setEnabled(!running);
    StopBT->setEnabled(running);
    ProgressPB->setVisible(running);
    if (running) {
        // A range of 0 to 0 makes the bar a busy indicator until the first step brings a total.
        ProgressPB->setRange(0, 0);
        StatusLB->setText(QStringLiteral("Synchronizing..."));
    }
}

void TSyncForm::ShowProgress(const QString& step, int done, int total)
{
    // Repeated at each step because a sync started by the timer does not announce itself to the
    // form in another way.
    ShowRunning(true);
    // Done 3 of total 12 fills a quarter and reads "3 of 12"; a total of 0 keeps the busy
    // indicator and shows the step's name alone.
    ProgressPB->setRange(0, total);
    ProgressPB->setValue(done);
    StatusLB->setText(total > 0 ? QStringLiteral("%1: %2 of %3").arg(step).arg(done).arg(total)
                                : step + QStringLiteral("..."));
}

void TSyncForm::ShowSummary(const sync::SyncSummary& summary)
{
    ShowRunning(false);
    // Cancelled is tested before ok, so a sync the user stopped is not reported as failed.
    StatusLB->setText(summary.cancelled ? QStringLiteral("The sync was stopped.")
            : summary.ok                ? QStringLiteral("Synchronized.")
                                        : QStringLiteral("The sync failed."));
    SummaryMM->setPlainText(summary.Lines().join('\n'));
}

void TSyncForm::SetNote(const QString& text)
{
    NoteLB->setText(text);
}

namespace {
    // Becomes null by itself when the form is deleted, whether by closing or by CloseSyncDialog,
    // so no code has to reset it.
    QPointer<TSyncForm> openForm;
}

void CloseSyncDialog()
{
    delete openForm.data(); // at once: it uses the window's sync, which may go next
}

void ShowSyncDialog(QWidget* owner, SyncControl& control)
{
    QPointer<TSyncForm>& open = openForm;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* form = new TSyncForm(owner, control);
    form->setAttribute(Qt::WA_DeleteOnClose);
    // Filled before it is shown or remembered: a form whose settings cannot be read is deleted
    // unseen, and its destructor gives up the watcher that the constructor set.
    if (!form->FormShow()) {
        delete form;
        return;
    }
    open = form;
    form->show();
}

} // namespace tallowin
