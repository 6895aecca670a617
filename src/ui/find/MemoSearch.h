// The memo half of Find: reads the memos of the tasks whose names lack some of the words, on a
// thread of its own so that typing never waits for a file, and hands back what it found in
// batches. Memo texts are kept folded by file while the file is unchanged, so a second query
// reads only what changed.
#pragma once

#include "core/search/TaskSearch.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tallowin {

class MemoSearch {
public:
    struct Batch {
        std::uint64_t generation = 0; // of the search it belongs to
        std::size_t checked = 0; // candidates looked at so far, of
        std::size_t total = 0;
        std::vector<std::uint32_t> found; // list places whose memo completes the words, ascending
        bool done = false; // the last batch of its search
    };
    // `deliver` runs on the search's thread; it must hand the batch over to its own thread.
    explicit MemoSearch(std::function<void(Batch)> deliver);
    // Abandons the search under way and waits for the thread (at most the file being read).
    ~MemoSearch();
    MemoSearch(const MemoSearch&) = delete;
    MemoSearch& operator=(const MemoSearch&) = delete;

    // Abandons any search under way and looks at the memos of `candidates`, in their order: the
    // file of a task is `memoPrefix` followed by its id. A memo that cannot be read is skipped.
    void Start(std::uint64_t generation, std::vector<std::string> words,
        std::vector<TaskNameIndex::Candidate> candidates, std::string memoPrefix);
    // Abandons the search under way; no batch of it follows.
    void Stop();

private:
    struct Job {
        std::uint64_t generation = 0;
        std::vector<std::string> words;
        std::vector<TaskNameIndex::Candidate> candidates;
        std::string memoPrefix;
    };
    void Run(const std::stop_token& stop);
    void Search(const Job& job, const std::stop_token& stop);
    // The folded text of a memo file, read when the cache has none for its stamp; null when there
    // is no such file.
    const std::string* FoldedMemo(const std::string& file);
    [[nodiscard]] bool Abandoned(std::uint64_t generation, const std::stop_token& stop) const;

    std::function<void(Batch)> deliver_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Job> pending_;
    std::atomic<std::uint64_t> latest_ { 0 }; // the generation wanted; others are abandoned
    MemoTextCache cache_; // the search thread's alone
    std::jthread thread_; // last: started once everything above is there
};

} // namespace tallowin
