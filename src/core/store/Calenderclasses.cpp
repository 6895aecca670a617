#include "core/store/Calenderclasses.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tallowin {

cTask* TaskList = nullptr;

#if defined(__SANITIZE_ADDRESS__)
#define TALLOWIN_PLAIN_NODES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALLOWIN_PLAIN_NODES 1
#endif
#endif

namespace {
    // Hands out node-sized slots from growing blocks, in order from each block's start, and
    // takes them back on a free list. Blocks live until the process ends; large ones are asked
    // for in huge pages, since a large calendar would otherwise spend most of its loading time
    // in page faults. A slot is first written when it is given out, so the unused end of the
    // last block costs no memory. Justified by bench_core Load and LoadAndEvaluate at 100k tasks.
    class NodePool {
    public:
        void* Take()
        {
            ++taken_;
            if (Slot* slot = free_) {
                free_ = slot->next;
                return slot;
            }
            if (unused_ == end_)
                Grow();
            return unused_++;
        }
        void Return(void* node)
        {
            auto* slot = static_cast<Slot*>(node);
            slot->next = free_;
            free_ = slot;
            --taken_;
        }

    private:
        union Slot {
            Slot* next;
            alignas(cTask) unsigned char bytes[sizeof(cTask)];
        };
        static constexpr std::size_t HugePage = std::size_t { 2 } << 20;

        void Grow()
        {
            std::size_t bytes = std::clamp<std::size_t>(taken_, 64, 1 << 16) * sizeof(Slot);
            void* block = nullptr;
            if (bytes >= HugePage) {
                bytes = (bytes + HugePage - 1) / HugePage * HugePage;
                block = ::mmap(
                    nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (block == MAP_FAILED)
                    throw std::bad_alloc();
                ::madvise(block, bytes, MADV_HUGEPAGE);
            } else {
                block = ::operator new(bytes);
            }
            unused_ = static_cast<Slot*>(block);
            end_ = unused_ + bytes / sizeof(Slot);
        }

        Slot* free_ = nullptr;
        Slot* unused_ = nullptr; // the next slot of the newest block never given out
        Slot* end_ = nullptr;
        std::size_t taken_ = 0;
    };

    NodePool& Pool()
    {
        static NodePool pool;
        return pool;
    }

    // Sanitizer builds take nodes from the plain heap, so that a use of a freed node is caught;
    // a test switches the pool on there to have its own code checked.
#ifdef TALLOWIN_PLAIN_NODES
    constexpr bool PoolByDefault = false;
#else
    constexpr bool PoolByDefault = true;
#endif
    bool nodesFromPool = PoolByDefault;
    std::size_t liveNodes = 0;

    // The bytes a save writes, told apart by their size and an order-sensitive 64-bit hash;
    // kept instead of a copy, which for a large calendar would be tens of megabytes. A record
    // counts as eight words: its seven words before the skipped days and one that sums these
    // up, the same for every record whose skipped days are all zero, so that the common record
    // costs eight steps, not 55.
    class TaskFileFingerprint {
    public:
        explicit TaskFileFingerprint(std::filesystem::path path)
            : path_(std::move(path))
        {
        }
        void Add(const TaskRecord& record)
        {
            std::array<unsigned char, SkippedDaysOffset> head;
            EncodeTaskRecordHead(record, head);
            hash_ = Chain(hash_, head);
            hash_ = Step(hash_, SumOfSkippedDays(record.skipped));
            size_ += TaskRecordSize;
        }
        friend bool operator==(const TaskFileFingerprint&, const TaskFileFingerprint&) = default;

    private:
        static_assert(TaskRecordSize % sizeof(std::uint64_t) == 0);
        static_assert(SkippedDaysOffset % sizeof(std::uint64_t) == 0);
        using TailBytes = std::array<unsigned char, TaskRecordSize - SkippedDaysOffset>;

        // Each step is a bijection of the state, so a single changed word always changes the
        // result, also through the sum of the skipped days.
        static std::uint64_t Step(std::uint64_t hash, std::uint64_t word)
        {
            hash = (hash ^ word) * 0x9E3779B97F4A7C15U;
            return hash ^ (hash >> 32);
        }
        static std::uint64_t Chain(std::uint64_t hash, std::span<const unsigned char> bytes)
        {
            for (std::size_t at = 0; at < bytes.size(); at += sizeof(std::uint64_t)) {
                std::uint64_t word = 0;
                std::memcpy(&word, bytes.data() + at, sizeof word);
                hash = Step(hash, word);
            }
            return hash;
        }
        static std::uint64_t SumOfSkippedDays(const SkippedDayTail& days)
        {
            static const std::uint64_t none = Chain(0, TailBytes {});
            if (!days.Held())
                return none;
            TailBytes bytes;
            days.Encode(bytes);
            return Chain(0, bytes);
        }

        std::filesystem::path path_;
        std::uint64_t hash_ = 0;
        std::size_t size_ = 0;
    };

    // What the task file holds, as far as this process knows: the fingerprint of the bytes a
    // save would write for the tasks last loaded from it or written to it. A save that would
    // write them again writes nothing, so an unchanged file keeps its bytes and its time, and
    // a calendar that was only read can be left where nothing may be written.
    std::optional<TaskFileFingerprint> taskFileHolds;

    TaskFileFingerprint FingerprintOfTaskList(const std::filesystem::path& path)
    {
        TaskFileFingerprint fingerprint(path);
        for (const cTask* t = FirstTask(TaskList); t; t = t->next)
            fingerprint.Add(t->record);
        return fingerprint;
    }
} // namespace

void* cTask::operator new(std::size_t size)
{
    void* node = nodesFromPool && size == sizeof(cTask) ? Pool().Take() : ::operator new(size);
    ++liveNodes;
    return node;
}

void cTask::operator delete(void* node, std::size_t size) noexcept
{
    if (!node)
        return;
    --liveNodes;
    if (nodesFromPool && size == sizeof(cTask))
        Pool().Return(node);
    else
        ::operator delete(node);
}

void UseNodePoolForTesting(std::optional<bool> on)
{
    if (liveNodes != 0)
        throw std::logic_error("the node source changes only while no task node lives");
    nodesFromPool = on.value_or(PoolByDefault);
}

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
    record.recurFlags = source.recurFlags;
    record.interval = source.interval;
    record.skipCount = source.skipCount;
    record.skipped = source.skipped;
    AppendTo(listNode);
}

cTask::cTask(std::span<const unsigned char, TaskRecordSize> fileRecord, cTask* listNode)
{
    DecodeTaskRecordInto(fileRecord, record);
    AppendTo(listNode);
}

void cTask::AppendTo(cTask* listNode)
{
    if (!listNode)
        return;
    cTask* tail = listNode;
    while (tail->next)
        tail = tail->next;
    tail->next = this;
    prev = tail;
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

std::size_t CountTasks(const cTask* node)
{
    std::size_t count = 0;
    for (const cTask* t = FirstTask(node); t; t = t->next)
        ++count;
    return count;
}

cTask* FindTask(std::int32_t id)
{
    for (cTask* t = FirstTask(TaskList); t; t = t->next)
        if (t->record.id == id)
            return t;
    return nullptr;
}

namespace {
    // Nodes taken out of TaskList while a view may still show them: see KeepRemovedTasks.
    bool keepRemoved = false;
    std::vector<cTask*> removedNodes;

    void Dispose(cTask* node)
    {
        if (!keepRemoved) {
            delete node;
            return;
        }
        if (node->prev)
            node->prev->next = node->next;
        if (node->next)
            node->next->prev = node->prev;
        node->prev = node->next = nullptr;
        removedNodes.push_back(node);
    }
} // namespace

void KeepRemovedTasks(bool keep)
{
    keepRemoved = keep;
    if (!keep)
        ReleaseRemovedTasks();
}

void ReleaseRemovedTasks()
{
    for (cTask* node : removedNodes)
        delete node;
    removedNodes.clear();
    removedNodes.shrink_to_fit();
}

void RemoveTask(cTask* node)
{
    if (!node)
        return;
    if (TaskList == node)
        TaskList = node->next ? node->next : node->prev;
    Dispose(node);
}

bool MoveTaskBeside(std::int32_t movedId, std::int32_t targetId, bool after)
{
    cTask* moved = FindTask(movedId);
    cTask* target = FindTask(targetId);
    if (!moved || !target || moved == target)
        return false;
    if (TaskList == moved)
        TaskList = target;
    if (moved->prev)
        moved->prev->next = moved->next;
    if (moved->next)
        moved->next->prev = moved->prev;
    cTask* before = after ? target : target->prev;
    cTask* behind = after ? target->next : target;
    moved->prev = before;
    moved->next = behind;
    if (before)
        before->next = moved;
    if (behind)
        behind->prev = moved;
    return true;
}

cTask* FreeTasks(cTask* node)
{
    cTask* head = FirstTask(node);
    while (head) {
        cTask* next = head->next;
        head->next = nullptr;
        if (next)
            next->prev = nullptr;
        Dispose(head);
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

std::int32_t FreeTaskId(std::int32_t wanted)
{
    std::unordered_set<std::int32_t> taken;
    for (const cTask* t = FirstTask(TaskList); t; t = t->next)
        taken.insert(t->record.id);
    // Fewer tasks than numbers, so a free one is always found; unsigned steps wrap cleanly.
    auto id = static_cast<std::uint32_t>(wanted);
    while (taken.contains(static_cast<std::int32_t>(id)))
        ++id;
    return static_cast<std::int32_t>(id);
}

cTask* LoadTasks(const std::filesystem::path& path, LoadResult* result)
{
    if (result)
        *result = {};
    TaskList = FreeTasks(TaskList);
    taskFileHolds.reset();
    auto fail = [&](const std::string& error) {
        TaskList = FreeTasks(TaskList);
        if (result)
            *result = { false, error };
        return TaskList;
    };
    const std::string tooMany = path.string() + ": more than " + std::to_string(MaxTaskFileRecords)
        + " tasks; the file was not loaded";
    constexpr std::size_t maxBytes = MaxTaskFileRecords * TaskRecordSize;

    InputFile file(path);
    if (file.GetState() == InputFile::State::Missing) {
        taskFileHolds = TaskFileFingerprint(path); // no tasks: nothing to write
        return TaskList;
    }
    if (file.GetState() == InputFile::State::Refused)
        return fail(file.Error());
    if (file.SizeHint() > maxBytes)
        return fail(tooMany);

    // Read in blocks of whole records; keep the tail so that each append is one step. The
    // limit holds on what was read, as a file may grow while it is read.
    constexpr std::size_t recordsPerBlock = 512;
    std::vector<unsigned char> block(recordsPerBlock * TaskRecordSize);
    // What a save of these tasks would write, taken while each node is fresh in the cache: a
    // second walk would read every node of a large calendar from memory again.
    TaskFileFingerprint loaded(path);
    cTask* tail = nullptr;
    std::size_t carried = 0;
    std::size_t total = 0;
    for (;;) {
        const std::optional<std::size_t> got
            = file.Read(std::span(block).subspan(carried, block.size() - carried));
        if (!got)
            return fail(file.Error());
        total += *got;
        if (total > maxBytes)
            return fail(tooMany);
        const std::size_t have = carried + *got;
        const std::size_t whole = have / TaskRecordSize;
        for (std::size_t i = 0; i < whole; ++i) {
            tail = new cTask(std::span<const unsigned char, TaskRecordSize>(
                                 block.data() + i * TaskRecordSize, TaskRecordSize),
                tail);
            if (!TaskList)
                TaskList = tail;
            loaded.Add(tail->record);
        }
        carried = have - whole * TaskRecordSize;
        if (*got == 0)
            break;
        std::memmove(block.data(), block.data() + whole * TaskRecordSize, carried);
    }
    if (result)
        result->droppedBytes = carried;
    // A trailing piece or bytes that loading normalises make what a save would write differ
    // from the file, and still the file is not rewritten for them.
    taskFileHolds = std::move(loaded);
    return TaskList;
}

FileResult SaveTasks(const std::filesystem::path& path)
{
    TaskFileFingerprint fingerprint = FingerprintOfTaskList(path);
    if (fingerprint == taskFileHolds)
        return {};
    FileResult saved;
    if (!TaskList) {
        saved = RemoveFileIfPresent(path);
    } else {
        // Encoded piece by piece while written: a large calendar's file is never whole in
        // memory.
        constexpr std::size_t recordsPerPiece = 512;
        std::vector<unsigned char> piece(recordsPerPiece * TaskRecordSize);
        const cTask* next = FirstTask(TaskList);
        saved = WriteFileWhole(path, [&]() -> std::span<const unsigned char> {
            std::size_t n = 0;
            for (; next && n < recordsPerPiece; next = next->next, ++n)
                EncodeTaskRecordInto(next->record,
                    std::span<unsigned char, TaskRecordSize>(
                        piece.data() + n * TaskRecordSize, TaskRecordSize));
            return std::span(piece).first(n * TaskRecordSize);
        });
    }
    // After a failure the file is as it was, and so is what it is known to hold.
    if (saved)
        taskFileHolds = std::move(fingerprint);
    return saved;
}

void ResetTaskListForTesting()
{
    TaskList = FreeTasks(TaskList);
    ReleaseRemovedTasks();
    taskFileHolds.reset();
}

} // namespace tallowin
