#include "store/Calenderclasses.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace tallowin {

cTask* TaskList = nullptr;

cTask::cTask(const TaskRecord& source, cTask* listNode)
{
    record.id = static_cast<std::int32_t>(std::time(nullptr));
    record.SetName(source.Name());
    record.startDay = source.startDay;
    record.endDay = source.endDay;
    record.kind = source.kind;
    record.weekDays = source.weekDays;
    record.weekOrdinal = source.weekOrdinal;
    record.ordinalWeekday = source.ordinalWeekday;
    record.reservedInt = source.reservedInt;
    if (listNode) {
        cTask* tail = listNode;
        while (tail->next)
            tail = tail->next;
        tail->next = this;
        prev = tail;
    }
}

cTask::~cTask()
{
    if (prev)
        prev->next = next;
    if (next)
        next->prev = prev;
}

cTask* FirstTask(cTask* node)
{
    if (!node)
        return nullptr;
    while (node->prev)
        node = node->prev;
    return node;
}

const cTask* FirstTask(const cTask* node)
{
    return FirstTask(const_cast<cTask*>(node));
}

cTask* FindTask(std::int32_t id)
{
    for (cTask* t = FirstTask(TaskList); t; t = t->next)
        if (t->record.id == id)
            return t;
    return nullptr;
}

void RemoveTask(cTask* node)
{
    if (!node)
        return;
    if (TaskList == node)
        TaskList = node->next ? node->next : node->prev;
    delete node;
}

cTask* FreeTasks(cTask* node)
{
    cTask* head = FirstTask(node);
    while (head) {
        cTask* next = head->next;
        head->next = nullptr;
        if (next)
            next->prev = nullptr;
        delete head;
        head = next;
    }
    return nullptr;
}

cTask* AppendTask(const TaskRecord& record)
{
    auto* node = new cTask(record, TaskList);
    node->record.id = record.id;
    if (!TaskList)
        TaskList = node;
    return node;
}

cTask* LoadTasks(const std::filesystem::path& path, LoadResult* result)
{
    if (result)
        *result = {};
    TaskList = FreeTasks(TaskList);
    auto fail = [&](int errorNumber, const std::string& why) {
        if (result)
            *result = { false,
                path.string() + ": " + (why.empty() ? std::strerror(errorNumber) : why) };
        return TaskList;
    };

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return errno == ENOENT ? TaskList : fail(errno, {});
    if (std::error_code ec;
        std::filesystem::file_size(path, ec) > MaxTaskFileRecords * TaskRecordSize && !ec)
        return fail(0,
            "more than " + std::to_string(MaxTaskFileRecords) + " tasks; the file was not loaded");

    // Read in blocks of whole records; keep the tail so that each append is one step.
    constexpr std::size_t recordsPerBlock = 512;
    std::vector<unsigned char> block(recordsPerBlock * TaskRecordSize);
    cTask* tail = nullptr;
    std::size_t carried = 0;
    for (;;) {
        const std::size_t got
            = std::fread(block.data() + carried, 1, block.size() - carried, file.get());
        const std::size_t have = carried + got;
        const std::size_t whole = have / TaskRecordSize;
        for (std::size_t i = 0; i < whole; ++i) {
            const TaskRecord r = DecodeTaskRecord(std::span<const unsigned char, TaskRecordSize>(
                block.data() + i * TaskRecordSize, TaskRecordSize));
            tail = new cTask(r, tail);
            tail->record.id = r.id;
            if (!TaskList)
                TaskList = tail;
        }
        carried = have - whole * TaskRecordSize;
        if (got == 0 || std::feof(file.get()))
            break;
        std::memmove(block.data(), block.data() + whole * TaskRecordSize, carried);
    }
    if (std::ferror(file.get())) {
        const int readError = errno;
        TaskList = FreeTasks(TaskList);
        return fail(readError, {});
    }
    return TaskList;
}

FileResult SaveTasks(const std::filesystem::path& path)
{
    if (!TaskList)
        return RemoveFileIfPresent(path);
    std::vector<unsigned char> bytes;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next) {
        const TaskRecordBytes r = EncodeTaskRecord(t->record);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return WriteFileWhole(path, bytes);
}

void ResetTaskListForTesting()
{
    TaskList = FreeTasks(TaskList);
}

} // namespace tallowin
