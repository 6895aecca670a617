// What the sync tests share: requests and syncs run to their end, and workspaces ("machines")
// of their own that the tests switch between, each a program folder with Data/.
#pragma once

#include "core/store/TaskRecord.h"
#include "support/TempFolder.h"
#include "sync/DavClient.h"
#include "sync/SyncSession.h"

#include <QString>
#include <QUrl>
#include <string>
#include <vector>

namespace tallowin::testing {

// One request, waited for.
sync::DavReply SendNow(const QString& user, const QString& password, const QByteArray& method,
    const QUrl& url, const QByteArray& body, const sync::DavClient::Headers& headers);

inline const QString User = QStringLiteral("ann");
inline const QString Password = QStringLiteral("s3cret-Pa55word");

class Workspace {
public:
    Workspace();
    // Makes this workspace the open one: ProgramFolder, CurrentCalendar "Default", TaskList
    // loaded from its task file.
    void Open() const;
    [[nodiscard]] const std::filesystem::path& Folder() const { return folder_.Path(); }
    [[nodiscard]] std::filesystem::path Data() const { return folder_ / "Data"; }

    // In the open workspace: a new task with a memo and ticks; returns its id.
    std::int32_t Add(TaskRecord record, const std::string& memo = {},
        const std::vector<DayNumber>& ticks = {}) const;
    // Sets the memo text, the ticks of the task's month(s) or the record of a task, and writes.
    void SetMemo(std::int32_t id, const std::string& memo) const;
    void SetTicks(std::int32_t id, const std::vector<DayNumber>& ticks) const;
    void Rename(std::int32_t id, const std::string& name) const;
    void Delete(std::int32_t id) const;

    // Opens this workspace and syncs it with `url`, waiting for the end.
    sync::SyncSummary Sync(const QUrl& url, const sync::DavLimits& limits = {},
        const QString& password = Password) const;

    // What a person sees of the calendar, ids aside, one line per task, sorted: the name, the
    // rule fields, the memo's text and the ticked days.
    [[nodiscard]] std::vector<std::string> Describe() const;

private:
    TempFolder folder_;
};

// The ids of the open calendar's tasks named `name`.
std::vector<std::int32_t> TasksNamed(const std::string& name);

} // namespace tallowin::testing
