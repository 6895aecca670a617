#include "ui/memo/MemoLoad.h"

#include "platform/rtf/RtfFile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <system_error>
#include <utility>

namespace tallowin {

namespace {
    std::uintmax_t backgroundBytes = BackgroundMemoBytes;
    const auto ReadEnded = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

bool ReadsInBackground(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size > backgroundBytes;
}

BackgroundMemoBytesForTesting::BackgroundMemoBytesForTesting(std::uintmax_t bytes)
    : previous_(std::exchange(backgroundBytes, bytes))
{
}

BackgroundMemoBytesForTesting::~BackgroundMemoBytesForTesting()
{
    backgroundBytes = previous_;
}

MemoLoad::MemoLoad(
    std::filesystem::path path, const QTextDocument& like, Done done, QObject* parent)
    : QObject(parent)
    , like_(like.clone())
    , done_(std::move(done))
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    busyPointer_ = true;
    QThread* home = thread();
    thread_ = std::jthread([this, home, path = std::move(path)](const std::stop_token& stop) {
        // Made here, so that the lists and frames the reader adds belong to this thread.
        std::unique_ptr<QTextDocument> document(like_->clone());
        RtfReadResult result = LoadRtfFile(path, *document, stop);
        if (stop.stop_requested())
            return; // the document is thrown away here, on the thread it belongs to
        if (result)
            document->moveToThread(home);
        else
            document.reset();
        result_ = std::move(result);
        document_ = std::move(document);
        // Posted to this object: dropped unread when it is destroyed first.
        QCoreApplication::postEvent(this, new QEvent(ReadEnded));
    });
}

MemoLoad::~MemoLoad()
{
    thread_.request_stop();
    if (thread_.joinable())
        thread_.join();
    RestoreCursor();
}

bool MemoLoad::event(QEvent* event)
{
    if (event->type() != ReadEnded)
        return QObject::event(event);
    Finish();
    return true;
}

void MemoLoad::Finish()
{
    thread_.join(); // it has nothing left to do but end
    RestoreCursor(); // before any message about the memo
    // `done` may destroy this load (a later deletion, not within this call).
    done_(result_, std::move(document_));
}

void MemoLoad::RestoreCursor()
{
    if (std::exchange(busyPointer_, false))
        QGuiApplication::restoreOverrideCursor();
}

void ShowMemoDocument(QTextEdit& memo, std::unique_ptr<QTextDocument> document)
{
    // Qt deletes a memo's first document itself; one read in the background before is ours.
    QTextDocument* shown = memo.document();
    const std::unique_ptr<QTextDocument> replaced(shown->parent() == &memo ? shown : nullptr);
    memo.setWordWrapMode(document->defaultTextOption().wrapMode());
    document->setParent(&memo);
    memo.setDocument(document.release());
}

} // namespace tallowin
