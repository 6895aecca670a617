#include "core/sync/LocalSync.h"

#include "core/calendars/CalendarFiles.h"
#include "core/ical/IcalText.h"
#include "core/month/CheckMarks.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"

#include <libical/ical.h>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

namespace tallowin::sync {

namespace {
    constexpr std::size_t MemoReadLimit = std::size_t { 64 } << 20;

    struct Fnv {
        std::uint64_t value = 14695981039346656037ULL;
        void Add(std::span<const unsigned char> bytes)
        {
            for (const unsigned char b : bytes)
                value = (value ^ b) * 1099511628211ULL;
        }
        template <typename T> void AddValue(T v)
        {
            Add({ reinterpret_cast<const unsigned char*>(&v), sizeof v });
        }
    };

    std::vector<unsigned char> ReadMemo(std::int32_t id, std::vector<std::string>* unreadable)
    {
        ReadResult read = ReadFileWhole(MemoPath(id), MemoReadLimit);
        if (read.state == InputFile::State::Open && read.error.empty() && !read.more)
            return std::move(read.bytes);
        if (read.state != InputFile::State::Missing && unreadable)
            unreadable->push_back(
                read.error.empty() ? MemoPath(id).string() + ": too large" : read.error);
        return {};
    }

    struct ComponentFree {
        void operator()(icalcomponent* c) const { icalcomponent_free(c); }
    };

    // The UID of the first event or to-do of a resource.
    std::string UidOf(std::string_view body)
    {
        const std::string text(body.substr(0, body.find('\0')));
        const std::unique_ptr<icalcomponent, ComponentFree> root(
            icalparser_parse_string(text.c_str()));
        if (!root)
            return {};
        for (const icalcomponent_kind kind : { ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT }) {
            icalcomponent* c = icalcomponent_isa(root.get()) == kind
                ? root.get()
                : icalcomponent_get_first_component(root.get(), kind);
            if (c) {
                const char* uid = icalcomponent_get_uid(c);
                return uid ? uid : "";
            }
        }
        return {};
    }

    // Removes every tick of the tasks `ids` from the calendar's month files.
    void RemoveTicks(const std::unordered_set<std::int32_t>& ids, const ical::TickedDays& ticks,
        std::vector<std::string>& failures)
    {
        std::map<DayNumber, bool> months; // first day of each month holding a tick of theirs
        for (const auto& [id, days] : ticks.byTask)
            if (ids.contains(id))
                for (const DayNumber day : days) {
                    const CivilDate c = DecodeDate(day);
                    months[EncodeDate(c.year, c.month, 1)] = true;
                }
        for (const auto& [first, unused] : months) {
            const std::filesystem::path path = DataPath(CheckFileName(MakeDateTime(first, 1.0)));
            std::string error;
            std::vector<CheckMarkRecord> records = ReadCheckMarks(path, &error);
            if (!error.empty()) {
                failures.push_back(error);
                continue;
            }
            std::erase_if(
                records, [&](const CheckMarkRecord& r) { return ids.contains(r.taskId); });
            if (const FileResult written = WriteCheckMarks(path, records); !written)
                failures.push_back(written.error);
        }
    }

    // Removes the memo files and the ticks, in every month of the calendar, of `ids`, which no
    // task of TaskList has.
    void RemoveOrphans(
        const std::unordered_set<std::int32_t>& ids, std::vector<std::string>& failures)
    {
        if (ids.empty())
            return;
        std::vector<std::filesystem::path> memos;
        memos.reserve(ids.size());
        for (const std::int32_t id : ids)
            memos.push_back(MemoPath(id));
        if (const FileResult removed = RemoveFilesIfPresent(memos); !removed)
            failures.push_back(removed.error);
        const std::filesystem::path folder = ProgramFolder / "Data";
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!name.ends_with(".cks") || !BelongsToCalendar(name, CurrentCalendar))
                continue;
            std::string error;
            std::vector<CheckMarkRecord> records = ReadCheckMarks(it->path(), &error);
            if (!error.empty()) {
                failures.push_back(error);
                continue;
            }
            if (std::erase_if(
                    records, [&](const CheckMarkRecord& r) { return ids.contains(r.taskId); })
                == 0)
                continue;
            if (const FileResult written = WriteCheckMarks(it->path(), records); !written)
                failures.push_back(written.error);
        }
    }

    SyncStepHook stepHook = nullptr;

    std::string ConflictName(std::string_view name)
    {
        std::string base(name.substr(0, MaxTaskNameLength - ConflictSuffix.size()));
        while (!base.empty() && base.back() == ' ')
            base.pop_back();
        return base + std::string(ConflictSuffix);
    }

    // The end of the content line that starts at `begin`: past its folds, at its CR LF.
    std::size_t LineEnd(const std::string& text, std::size_t begin)
    {
        std::size_t end = begin;
        for (;;) {
            end = text.find("\r\n", end);
            if (end == std::string::npos || end + 2 >= text.size()
                || (text[end + 2] != ' ' && text[end + 2] != '\t'))
                return end;
            end += 2;
        }
    }

    // Replaces the UID line of an event our export wrote.
    void ReplaceUid(std::string& event, std::string_view uid)
    {
        const std::size_t begin = event.find("\r\nUID:");
        if (begin == std::string::npos)
            return;
        const std::size_t end = LineEnd(event, begin + 2);
        if (end == std::string::npos)
            return;
        std::string line = "UID:";
        ical::AppendEscapedText(line, uid);
        std::string folded;
        ical::AppendFoldedLine(folded, line);
        event.replace(begin + 2, end + 2 - (begin + 2), folded);
    }
    // The content keys of the tasks of the plans, as the calendar now holds them.
    std::unordered_map<std::int32_t, std::uint64_t> KeysOf(
        const ical::ImportPlan& plan, const ical::ImportPlan& copies)
    {
        std::unordered_set<std::int32_t> ids;
        for (const ical::ImportPlan* p : { &plan, &copies })
            for (const ical::ImportedTask& t : p->tasks)
                ids.insert(t.record.id);
        std::unordered_map<std::int32_t, std::uint64_t> keys;
        for (const LocalTask& t : LocalTasks(&ids))
            keys.emplace(t.id, t.key);
        return keys;
    }
    // Our base64 properties as plain text values: servers built on vobject decode an ENCODING
    // parameter's value into bytes they then fail to store, and our reader takes either form.
    void PlainBase64(std::string& event)
    {
        for (const std::string_view name : { "X-TALLOWIN-RTF", "X-TALLOWIN-NAME" }) {
            const std::string binary
                = "\r\n" + std::string(name) + ";ENCODING=BASE64;VALUE=BINARY:";
            if (const std::size_t at = event.find(binary); at != std::string::npos)
                event.replace(at, binary.size(), "\r\n" + std::string(name) + ":");
        }
    }
    // The ticked days one property each: servers that keep unknown properties as text escape
    // the commas of a list, which a reader then takes for one value.
    void OneDonePerLine(std::string& event)
    {
        constexpr std::string_view Name = "X-TALLOWIN-DONE;VALUE=DATE:";
        const std::size_t begin = event.find("\r\n" + std::string(Name));
        if (begin == std::string::npos)
            return;
        const std::size_t end = LineEnd(event, begin + 2);
        if (end == std::string::npos)
            return;
        std::string value;
        for (std::size_t i = begin + 2 + Name.size(); i < end; ++i) {
            if (event.compare(i, 3, "\r\n ") == 0 || event.compare(i, 3, "\r\n\t") == 0)
                i += 2; // a fold
            else
                value += event[i];
        }
        std::string lines;
        for (std::size_t at = 0; at <= value.size();) {
            const std::size_t comma = std::min(value.find(',', at), value.size());
            lines += "\r\n" + std::string(Name) + value.substr(at, comma - at);
            at = comma + 1;
        }
        event.replace(begin, end - begin, lines);
    }
} // namespace

void SetSyncStepHook(SyncStepHook hook)
{
    stepHook = hook;
}

void SyncStep(std::string_view point)
{
    if (stepHook)
        stepHook(point);
}

std::uint64_t ContentKey(const TaskRecord& record, std::span<const unsigned char> memo,
    const std::vector<DayNumber>& ticks)
{
    TaskRecord copy = record;
    copy.id = 0;
    const TaskRecordBytes bytes = EncodeTaskRecord(copy);
    Fnv h;
    h.Add(bytes);
    h.AddValue(memo.size());
    h.Add(memo);
    h.AddValue(ticks.size());
    for (const DayNumber day : ticks)
        h.AddValue(day);
    return h.value;
}

std::vector<LocalTask> LocalTasks(
    const std::unordered_set<std::int32_t>* only, std::vector<std::string>* unreadable)
{
    const ical::TickedDays ticks = ical::ReadTickedDays(TaskList);
    if (unreadable)
        unreadable->insert(unreadable->end(), ticks.unreadable.begin(), ticks.unreadable.end());
    static const std::vector<DayNumber> none;
    std::vector<LocalTask> out;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next) {
        const std::int32_t id = t->record.id;
        if (only && !only->contains(id))
            continue;
        const std::vector<DayNumber>* days = ticks.Of(id);
        out.push_back({ id, ContentKey(t->record, ReadMemo(id, unreadable), days ? *days : none) });
    }
    return out;
}

ServerResource ReadServerResource(
    std::string href, std::string etag, std::string_view body, const ical::MemoFiles& memoFiles)
{
    ServerResource r;
    r.item.href = std::move(href);
    r.item.etag = std::move(etag);
    ical::ImportPlan plan = ical::ReadIcs(body, nullptr);
    if (!plan) {
        r.reason = plan.error;
        return r;
    }
    r.item.uid = UidOf(body);
    if (!plan.refused.empty()) {
        r.summary = plan.refused.front().summary;
        r.reason = plan.refused.front().reason;
        return r;
    }
    if (plan.tasks.size() != 1) {
        r.reason = plan.tasks.empty() ? "it holds no event or to-do"
                                      : "it holds more than one event or to-do";
        return r;
    }
    if (r.item.uid.empty()) {
        r.reason = "it has no UID";
        return r;
    }
    r.task = std::move(plan.tasks.front());
    r.task.updates = false;
    if (!r.task.rtf && r.task.description) {
        std::vector<std::vector<unsigned char>> rtfs = memoFiles({ *r.task.description });
        if (!rtfs.empty())
            r.task.rtf = std::move(rtfs.front());
    }
    r.item.mappable = true;
    r.item.key = ContentKey(r.task.record,
        r.task.rtf ? std::span<const unsigned char>(*r.task.rtf) : std::span<const unsigned char>(),
        r.task.ticks);
    return r;
}

LocalOutcome ApplyDecisions(const SyncState& before, const std::vector<Decision>& decisions,
    std::vector<ServerResource>& resources, std::int32_t firstNewId, const StateWriter& saveState)
{
    LocalOutcome out;
    out.state = before;
    out.state.items.clear();
    out.state.sending.clear(); // the decisions took them into account
    std::unordered_map<std::string_view, ServerResource*> byHref;
    for (ServerResource& r : resources)
        byHref.emplace(r.item.href, &r);
    std::unordered_map<std::string_view, const SyncItem*> oldByHref;
    for (const SyncItem& item : before.items)
        oldByHref.emplace(item.href, &item);
    const auto keepOld = [&](const std::string& href) {
        if (const auto at = oldByHref.find(href); at != oldByHref.end())
            out.state.items.push_back(*at->second);
    };

    // Which tasks change here, and the server's versions they take.
    ical::ImportPlan plan;
    std::vector<const Decision*> planned; // the decision of each task of the plan
    std::unordered_set<std::int32_t> replaced; // tasks whose ticks and memo the server's replace
    std::vector<std::int32_t> removedTasks;
    std::vector<const Decision*> copies; // conflicts: our version becomes a new task
    for (const Decision& d : decisions) {
        switch (d.action) {
        case Action::Keep:
        case Action::Adopt:
        case Action::Unmapped:
            out.state.items.push_back({ d.taskId, d.key, d.etag, d.uid, d.href });
            break;
        case Action::Fetch:
        case Action::Conflict: {
            ServerResource& r = *byHref.at(d.href);
            ical::ImportedTask task = r.task;
            task.updates = d.taskId != 0;
            task.record.id = d.taskId;
            if (d.taskId != 0)
                replaced.insert(d.taskId);
            plan.tasks.push_back(std::move(task));
            planned.push_back(&d);
            if (d.action == Action::Conflict)
                copies.push_back(&d);
            break;
        }
        case Action::DeleteLocal:
            removedTasks.push_back(d.taskId);
            replaced.insert(d.taskId);
            break;
        case Action::Put:
            keepOld(d.href);
            out.uploads.push_back({ d.taskId, d.href, d.etag, d.uid, d.key, false });
            break;
        case Action::DeleteRemote:
            keepOld(d.href);
            out.removals.push_back({ d.href, d.etag });
            break;
        case Action::Forget:
            break;
        }
    }
    if (plan.tasks.empty() && removedTasks.empty())
        return out;

    // New tasks take ids above every one the state names: a task deleted here keeps its id there
    // until the server's copy is removed, and a new task under it would be taken for that one.
    // They are chosen here, before any file is written, so that the state can name them first.
    std::int32_t nextId = firstNewId;
    for (const SyncItem& item : before.items)
        if (item.taskId >= nextId && item.taskId < INT32_MAX)
            nextId = item.taskId + 1;
    std::unordered_set<std::int32_t> inUse;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        inUse.insert(t->record.id);
    std::unordered_set<std::int32_t> orphans; // ids whose memo and ticks no task of the list owns
    const auto newId = [&] {
        while (inUse.contains(nextId) || orphans.contains(nextId))
            nextId = nextId == INT32_MAX ? 1 : nextId + 1;
        orphans.insert(nextId);
        return nextId;
    };
    for (ical::ImportedTask& task : plan.tasks)
        if (!task.updates) {
            task.record.id = newId();
            task.keepsId = true;
        }
    // A killed sync may have written the memos and ticks of tasks it was adding, never the task
    // file: they go, or a task given that id later would take them for its own.
    for (const SyncItem& item : before.items)
        if (item.adding && !inUse.contains(item.taskId))
            orphans.insert(item.taskId);

    // Our versions of conflicts, as new tasks beside them: record, memo and ticks. A copy that
    // a killed sync already made is among the new tasks going to the server: not made twice.
    const ical::TickedDays ticks = ical::ReadTickedDays(TaskList);
    std::unordered_multiset<std::uint64_t> newHere;
    for (const Decision& d : decisions)
        if (d.action == Action::Put && d.href.empty())
            newHere.insert(d.key);
    ical::ImportPlan copyPlan;
    for (const Decision* d : copies) {
        const cTask* mine = FindTask(d->taskId);
        if (!mine)
            continue;
        out.conflicts.push_back(Cp1252ToUtf8(mine->record.Name()));
        ical::ImportedTask copy;
        copy.record = mine->record;
        copy.record.SetName(ConflictName(mine->record.Name()));
        copy.rtf = ReadMemo(mine->record.id, &out.notWritten);
        if (const std::vector<DayNumber>* days = ticks.Of(d->taskId))
            copy.ticks = *days;
        if (const auto made = newHere.find(ContentKey(copy.record, *copy.rtf, copy.ticks));
            made != newHere.end()) {
            newHere.erase(made);
            continue;
        }
        copy.record.id = newId();
        copy.keepsId = true;
        copyPlan.tasks.push_back(std::move(copy));
    }
    const auto noConversion = [](const std::vector<std::string>& texts) {
        return std::vector<std::vector<unsigned char>>(texts.size());
    };
    RemoveOrphans(orphans, out.notWritten);
    // The copies first, in a task file of their own: from then on our versions are safe.
    ical::ImportDone copyDone;
    if (!copyPlan.tasks.empty()) {
        copyDone = ical::ApplyImport(copyPlan, noConversion, nextId);
        if (!copyDone.error.empty()) { // nothing of the copies was written
            out.ok = false;
            out.error = "cannot write the copies' memos and ticks: " + copyDone.error;
            return out;
        }
        if (const FileResult saved = SaveTasks(DataPath(TaskFileName)); !saved) {
            ical::RestoreMemos(copyDone);
            for (const ical::ImportedTask& copy : copyPlan.tasks)
                if (cTask* t = FindTask(copy.record.id))
                    RemoveTask(t);
            out.ok = false;
            out.error = "cannot write the task file: " + saved.error;
            return out;
        }
        SyncStep("copies");
    }
    // The tasks about to take the server's version are marked as such, so that a sync killed
    // half-way through the files below takes what it finds of them for its own work, not the
    // user's: the next sync fetches them again. The new ones are named with the ids they get,
    // so that the next sync knows them, whether or not the task file came to hold them.
    SyncState applying = before;
    std::unordered_set<std::string_view> marked;
    for (const Decision& d : decisions)
        if (d.action == Action::Fetch || d.action == Action::Conflict
            || d.action == Action::DeleteLocal)
            marked.insert(d.href);
    std::unordered_map<std::string_view, SyncItem> added;
    for (std::size_t i = 0; i < plan.tasks.size(); ++i)
        if (!plan.tasks[i].updates) {
            const Decision& d = *planned[i];
            added.emplace(d.href,
                SyncItem { plan.tasks[i].record.id, d.key, d.etag, d.uid, d.href, true, true });
        }
    for (SyncItem& item : applying.items) {
        if (const auto at = added.find(item.href); at != added.end()) {
            item = std::move(at->second);
            added.erase(at);
        } else {
            item.applying = item.applying || marked.contains(item.href);
        }
    }
    for (const Decision& d : decisions)
        if (const auto at = added.find(d.href); at != added.end()) {
            applying.items.push_back(std::move(at->second));
            added.erase(at);
        }
    if (const FileResult saved = saveState(applying); !saved) {
        out.ok = false;
        out.error = "cannot write the sync state: " + saved.error;
        return out;
    }
    RemoveTicks(replaced, ticks, out.notWritten);
    // A server version without a memo takes ours away.
    std::vector<std::pair<std::filesystem::path, std::optional<std::vector<unsigned char>>>>
        memosBefore;
    for (const ical::ImportedTask& t : plan.tasks)
        if (t.updates && !t.rtf) {
            ReadResult old = ReadFileWhole(MemoPath(t.record.id), MemoReadLimit);
            if (old.state == InputFile::State::Open) {
                memosBefore.emplace_back(MemoPath(t.record.id), std::move(old.bytes));
                (void)RemoveFileIfPresent(MemoPath(t.record.id));
            }
        }
    ical::ImportDone done = ical::ApplyImport(plan, noConversion, nextId);
    if (!done.error.empty()) {
        // Nothing of the plan was written; the state marks its tasks, so the next sync
        // fetches them again rather than taking the calendar for in step.
        for (const auto& [path, bytes] : memosBefore)
            (void)WriteFileWhole(path, *bytes);
        out.ok = false;
        out.error = "cannot write the memos and ticks: " + done.error;
        return out;
    }
    SyncStep("files");
    std::vector<std::filesystem::path> removedMemos;
    for (const std::int32_t id : removedTasks)
        if (cTask* t = FindTask(id)) {
            RemoveTask(t);
            removedMemos.push_back(MemoPath(id));
        }
    if (const FileResult saved = SaveTasks(DataPath(TaskFileName)); !saved) {
        ical::RestoreMemos(done);
        for (const auto& [path, bytes] : memosBefore)
            (void)WriteFileWhole(path, *bytes);
        out.ok = false;
        out.error = "cannot write the task file: " + saved.error;
        return out;
    }
    for (const std::filesystem::path& memo : removedMemos)
        if (const FileResult removed = RemoveFileIfPresent(memo); !removed)
            out.notWritten.push_back(removed.error);
    out.notWritten.insert(out.notWritten.end(), done.failures.begin(), done.failures.end());
    out.notWritten.insert(out.notWritten.end(), copyDone.failures.begin(), copyDone.failures.end());
    out.added = done.added;
    out.changed = done.updated;
    out.deleted = removedTasks.size();

    // The state learns the keys the changed tasks and the copies now have.
    std::unordered_map<std::int32_t, std::uint64_t> keys = KeysOf(plan, copyPlan);
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
        const Decision& d = *planned[i];
        const std::int32_t id = plan.tasks[i].record.id;
        out.state.items.push_back({ id, keys[id], d.etag, d.uid, d.href });
    }
    for (const ical::ImportedTask& copy : copyPlan.tasks)
        out.uploads.push_back({ copy.record.id, {}, {}, {}, keys[copy.record.id], true });
    return out;
}

std::vector<std::string> UploadBodies(std::vector<Upload>& uploads, const SyncState& state,
    std::string_view collectionPath, const ical::MemoTexts& memoTexts, std::string_view stamp)
{
    // A list of copies of the tasks, in the uploads' order, for the export.
    cTask* head = nullptr;
    cTask* tail = nullptr;
    std::vector<std::size_t> exported; // the upload of each exported task
    for (std::size_t i = 0; i < uploads.size(); ++i) {
        Upload& u = uploads[i];
        const cTask* t = FindTask(u.taskId);
        if (!t)
            continue;
        tail = new cTask(t->record, tail);
        tail->record.id = u.taskId;
        if (!head)
            head = tail;
        exported.push_back(i);
        const std::string ours = state.origin + "-" + std::to_string(u.taskId);
        if (u.uid.empty())
            u.uid = ours + "@tallowin";
        if (u.href.empty())
            u.href = std::string(collectionPath) + ours + ".ics";
    }
    std::vector<std::string> bodies(uploads.size());
    if (!head)
        return bodies;
    const ical::ExportResult result = ical::ExportCalendar(head, memoTexts, stamp);
    FreeTasks(head);
    constexpr std::string_view Begin = "BEGIN:VEVENT\r\n", End = "END:VEVENT\r\n";
    std::size_t at = 0;
    for (const std::size_t i : exported) {
        const std::size_t begin = result.ics.find(Begin, at);
        const std::size_t end = result.ics.find(End, begin);
        if (begin == std::string::npos || end == std::string::npos)
            break;
        at = end + End.size();
        std::string event = result.ics.substr(begin, at - begin);
        ReplaceUid(event, uploads[i].uid);
        PlainBase64(event);
        OneDonePerLine(event);
        bodies[i] = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvane//Tallowin//EN\r\n" + event
            + "END:VCALENDAR\r\n";
    }
    return bodies;
}

} // namespace tallowin::sync
