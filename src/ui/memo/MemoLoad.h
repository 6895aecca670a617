// Reading a memo file off the user-interface thread: a memo of megabytes takes seconds to
// read, and the window must go on painting and answering meanwhile (and let the read be
// cancelled). Small memos are read at once, as before; this is for the large ones.
#pragma once

#include "platform/rtf/RtfDocumentBuilder.h"
#include "platform/rtf/RtfReader.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

class QTextDocument;

namespace tallowin {

// Memo files larger than this are read in the background: even in the costliest shape of rich
// text (the formatting changing at every character) this much reads in about 60 ms.
inline constexpr std::uintmax_t BackgroundMemoBytes = std::uintmax_t { 128 } * 1024;

// Whether the memo at `path` is large enough to be read by a MemoLoad. Anything that is not a
// regular file is read at once: the reader refuses it without waiting on it.
bool ReadsInBackground(const std::filesystem::path& path);

// Test seam: makes `bytes` the size above which memos are read in the background while it
// lives, so that tests need no memo of megabytes.
class BackgroundMemoBytesForTesting {
public:
    explicit BackgroundMemoBytesForTesting(std::uintmax_t bytes);
    ~BackgroundMemoBytesForTesting();
    BackgroundMemoBytesForTesting(const BackgroundMemoBytesForTesting&) = delete;
    BackgroundMemoBytesForTesting& operator=(const BackgroundMemoBytesForTesting&) = delete;

private:
    std::uintmax_t previous_;
};

// One memo file being read in a thread of its own, then built into `into` a step at a time on
// the thread that made the load, so that the window paints and answers all along: each step
// adds about StepMilliseconds of paragraphs, and paragraphs of megabytes go in pieces (see
// rtf::DocumentFill). What is built shows as it comes. The busy pointer shows until the end.
// When the memo is in, or could not be read, `done` runs with the result; `into` is untouched
// by a read that fails. Destroying the load before that stops the read (waiting a few
// milliseconds for the thread) or the building; `done` then never runs and `into` may hold
// part of the memo. `into` must outlive the load.
class MemoLoad final : public QObject {
public:
    using Done = std::function<void(const RtfReadResult&)>;
    static constexpr int StepMilliseconds = 12;

    MemoLoad(std::filesystem::path path, QTextDocument& into, Done done, QObject* parent);
    ~MemoLoad() override;
    MemoLoad(const MemoLoad&) = delete;
    MemoLoad& operator=(const MemoLoad&) = delete;

protected:
    bool event(QEvent* event) override;

private:
    void Read();
    void Step();
    void Finish();
    void RestoreCursor();

    QTextDocument& into_;
    Done done_;
    RtfReadResult result_; // written by the thread before it posts the end of the read
    rtf::DocumentModel model_; // likewise; handed over to the fill
    bool wrapsAnywhere_ = false; // likewise
    std::unique_ptr<rtf::DocumentFill> fill_;
    QTimer steps_;
    std::chrono::steady_clock::duration building_ = std::chrono::milliseconds(3); // of a step
    bool busyPointer_ = false;
    std::jthread thread_; // last: started once everything above is in place
};

} // namespace tallowin
