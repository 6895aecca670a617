// File > "Synchronize...": the open calendar's sync with a CalDAV server. The server address
// (the collection's, or the server's, then one of the calendars that "Find Calendars" lists),
// the user name, the password (kept in the desktop's keyring only), "Sync every N minutes" and
// "Sync at start and close". "Sync now" keeps the settings and syncs, showing the progress and
// then what was done; the dialog is not modal, so the month stays usable meanwhile. Save keeps
// the settings; Cancel and Escape close it and keep nothing.
#pragma once

#include "sync/Discovery.h"

#include <QDialog>
#include <QUrl>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tallowin {

class SyncControl;

namespace sync {
    struct SyncSummary;
}

class TSyncForm final : public QDialog {
public:
    TSyncForm(QWidget* owner, SyncControl& control);
    ~TSyncForm() override;

    // Fills the controls from the calendar's sync settings and asks the keyring for the
    // password; false (told) when the settings cannot be read.
    bool FormShow();

    void FindBTClick();
    void CalendarCBChange();
    void SyncNowBTClick();
    void StopBTClick();
    void SaveBTClick();

private:
    void createControls();
    // The address, refused (told) when it cannot be used.
    std::optional<QUrl> CheckedUrl();
    // Writes the settings to the calendar's sync state and the password to the keyring.
    bool KeepSettings(const QUrl& url);
    void Discovered(const QList<sync::CalendarInfo>& calendars, const QString& error);
    void ShowRunning(bool running);
    void ShowProgress(const QString& step, int done, int total);
    void ShowSummary(const sync::SyncSummary& summary);
    void SetNote(const QString& text);

    SyncControl& control_;
    sync::Discovery discovery_;
    bool syncAfterDiscovery_ = false;
    QObject context_; // the keyring's answers, dropped once the dialog is gone
    QLineEdit* ServerEB = nullptr;
    QPushButton* FindBT = nullptr;
    QComboBox* CalendarCB = nullptr;
    QLineEdit* UserEB = nullptr;
    QLineEdit* PasswordEB = nullptr;
    QCheckBox* EveryCK = nullptr;
    QSpinBox* MinutesSE = nullptr;
    QCheckBox* StartCloseCK = nullptr;
    QLabel* NoteLB = nullptr;
    QProgressBar* ProgressPB = nullptr;
    QLabel* StatusLB = nullptr;
    QPlainTextEdit* SummaryMM = nullptr;
    QPushButton* SyncNowBT = nullptr;
    QPushButton* StopBT = nullptr;
    QPushButton* SaveBT = nullptr;
    QPushButton* CancelBT = nullptr;
};

// Opens the dialog for the open calendar, or raises it when it is open already.
void ShowSyncDialog(QWidget* owner, SyncControl& control);
// Closes it, keeping nothing as Cancel does, when it is open.
void CloseSyncDialog();

} // namespace tallowin
