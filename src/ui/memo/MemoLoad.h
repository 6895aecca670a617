// Reading a memo file off the user-interface thread: a memo of megabytes takes seconds to
// read, and the window must go on painting and answering meanwhile (and let the read be
// cancelled). Small memos are read at once, as before; this is for the large ones.
#pragma once

#include "platform/rtf/RtfReader.h"

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

class QTextDocument;
class QTextEdit;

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

// One memo file being read in a thread of its own into a new document with the settings
// (default font, wrapping, margins) of an empty `like`. The busy pointer shows while it runs.
// When the read ends, `done` runs on the thread that made the load, with the result and, when
// it is ok, the document, which then belongs to that thread and to the caller. Destroying the
// load before that stops the read and waits for it to stop (a few milliseconds); `done` then
// never runs and the partial document is thrown away.
class MemoLoad final : public QObject {
public:
    using Done = std::function<void(const RtfReadResult&, std::unique_ptr<QTextDocument>)>;

    MemoLoad(std::filesystem::path path, const QTextDocument& like, Done done, QObject* parent);
    ~MemoLoad() override;
    MemoLoad(const MemoLoad&) = delete;
    MemoLoad& operator=(const MemoLoad&) = delete;

protected:
    bool event(QEvent* event) override;

private:
    void Finish();
    void RestoreCursor();

    std::unique_ptr<QTextDocument> like_; // read by the thread, deleted here after it ends
    Done done_;
    RtfReadResult result_; // written by the thread before it posts Finish
    std::unique_ptr<QTextDocument> document_; // likewise
    bool busyPointer_ = false;
    std::jthread thread_; // last: started once everything above is in place
};

// Shows a document that a MemoLoad read in `memo`, in place of the one it shows, which is
// deleted. The memo takes the document's wrapping, so that it lays the document out once.
void ShowMemoDocument(QTextEdit& memo, std::unique_ptr<QTextDocument> document);

} // namespace tallowin
