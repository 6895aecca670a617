#include "ui/memo/MemoLoad.h"

#include "platform/rtf/RtfFile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTextDocument>
#include <algorithm>
#include <chrono>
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

MemoLoad::MemoLoad(std::filesystem::path path, QTextDocument& into, Done done, QObject* parent)
    : QObject(parent)
    , into_(into)
    , done_(std::move(done))
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    busyPointer_ = true;
    steps_.setInterval(1); // leaves the window its turn between steps
    connect(&steps_, &QTimer::timeout, this, &MemoLoad::Step);
    thread_ = std::jthread([this, path = std::move(path)](const std::stop_token& stop) {
        RtfReadResult result = LoadRtfFileModel(path, model_, stop);
        if (stop.stop_requested())
            return;
        wrapsAnywhere_ = result && rtf::WrapsAnywhere(model_);
        result_ = std::move(result);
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
    Read();
    return true;
}

void MemoLoad::Read()
{
    thread_.join(); // it has nothing left to do but end
    if (!result_) {
        Finish();
        return;
    }
    fill_ = std::make_unique<rtf::DocumentFill>(std::move(model_), into_, wrapsAnywhere_, true);
    steps_.start();
    Step(); // the first lines at once
}

void MemoLoad::Step()
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::microseconds;
    const Clock::time_point start = Clock::now();
    const bool done = fill_->Step(start + building_);
    // Qt lays out what a step built as the step ends, which takes longer than the building: the
    // time to build is kept to what makes the whole step take about StepMilliseconds.
    const Clock::duration step = std::chrono::milliseconds(StepMilliseconds);
    const Clock::duration took = std::max<Clock::duration>(Clock::now() - start, microseconds(100));
    const double ratio = std::clamp(
        static_cast<double>(step.count()) / static_cast<double>(took.count()), 0.5, 2.0);
    building_ = std::clamp(std::chrono::duration_cast<Clock::duration>(building_ * ratio),
        Clock::duration(microseconds(200)), step);
    if (!done)
        return; // the timer asks for the next step
    steps_.stop();
    fill_.reset(); // undo back on for the memo
    Finish();
}

void MemoLoad::Finish()
{
    RestoreCursor(); // before any message about the memo
    // `done` may destroy this load (a later deletion, not within this call).
    done_(result_);
}

void MemoLoad::RestoreCursor()
{
    if (std::exchange(busyPointer_, false))
        QGuiApplication::restoreOverrideCursor();
}

} // namespace tallowin
