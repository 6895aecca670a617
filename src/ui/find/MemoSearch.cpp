/*
 * Runs memo searches one at a time on a worker thread, which sleeps until Start leaves a job in
 * pending_. The mutex guards that slot, while the atomic latest_ is also read without it, between
 * candidates, to notice that a job has been replaced or stopped. Results leave only through
 * deliver_, called on the worker.
 */
#include "ui/find/MemoSearch.h"

#include "platform/rtf/RtfText.h"

#include <chrono>

namespace tallowin {

namespace {
    // Batches go out this often, or at the end: often enough for the progress to move, seldom
    // enough for the list not to be rebuilt for every file.
    constexpr auto BatchInterval = std::chrono::milliseconds(100);
} // namespace

MemoSearch::MemoSearch(std::function<void(Batch)> deliver)
    : deliver_(std::move(deliver))
    , thread_([this](const std::stop_token& stop) { Run(stop); })
{
}

MemoSearch::~MemoSearch()
{
    // This only asks for the stop. The join is in the destructor of thread_, which as the last
    // member goes first, while the mutex, cache and callback still exist.
    thread_.request_stop();
    wake_.notify_all();
}

void MemoSearch::Start(std::uint64_t generation, std::vector<std::string> words,
    std::vector<TaskNameIndex::Candidate> candidates, std::string memoPrefix)
{
    {
        const std::scoped_lock lock(mutex_);
        latest_ = generation;
        // A job not yet picked up is overwritten, so of several quick calls only the last is
        // searched.
        pending_
            = Job { generation, std::move(words), std::move(candidates), std::move(memoPrefix) };
    }
    wake_.notify_all();
}

void MemoSearch::Stop()
{
    const std::scoped_lock lock(mutex_);
    // Moving latest_ off the running job's generation makes Abandoned true for it.
    ++latest_;
    pending_.reset();
}

bool MemoSearch::Abandoned(std::uint64_t generation, const std::stop_token& stop) const
{
    return stop.stop_requested() || latest_ != generation;
}

void MemoSearch::Run(const std::stop_token& stop)
{
    while (!stop.stop_requested()) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); }))
                return;
            job = std::move(*pending_);
            // The job is moved out and the slot emptied under the lock, so the search itself runs
            // unlocked and Start never waits for it.
            pending_.reset();
        }
        Search(job, stop);
    }
}

void MemoSearch::Search(const Job& job, const std::stop_token& stop)
{
    Batch batch { job.generation, 0, job.candidates.size(), {}, false };
    auto sent = std::chrono::steady_clock::now();
    std::string file = job.memoPrefix;
    for (const TaskNameIndex::Candidate& candidate : job.candidates) {
        if (Abandoned(job.generation, stop))
            return;
        // Cuts the previous id off: after id 12, id 7 would otherwise give a name ending in 127.
        file.resize(job.memoPrefix.size());
        file += std::to_string(candidate.id);
        if (const std::string* memo = FoldedMemo(file);
            memo && MemoCompletes(candidate, job.words, *memo))
            batch.found.push_back(candidate.index);
        ++batch.checked;
        if (const auto now = std::chrono::steady_clock::now(); now - sent >= BatchInterval) {
            sent = now;
            deliver_(batch);
            // Only the finds start afresh; checked keeps counting. Batches of 250 candidates may
            // report 90, then 200, each with just its new finds.
            batch.found.clear();
        }
    }
    // The last batch goes out even with no finds or no candidates, so the receiver learns of the
    // end.
    batch.done = true;
    if (!Abandoned(job.generation, stop))
        deliver_(std::move(batch));
}

const std::string* MemoSearch::FoldedMemo(const std::string& file)
{
    const std::optional<FileStamp> stamp = StampOf(file);
    if (!stamp)
        return nullptr; // most tasks have no memo file
    if (const std::string* kept = cache_.Find(file, *stamp))
        return kept;
    // A memo that cannot be read is kept as empty text: it is told where it is opened.
    const std::optional<QString> text = MemoFilePlainText(file);
    // Storing the empty text keeps an unreadable file from being tried again while its stamp is
    // the same.
    return &cache_.Store(file, *stamp, text ? SearchFolded(*text) : std::string());
}

} // namespace tallowin
