/*
 * Converts batches of memo files to plain text and back. Each direction sizes its result vector
 * first, then fills slot i from input i. Results thus keep the input's order, and the threads
 * share no slot and need no lock.
 */
#include "platform/rtf/MemoText.h"

#include "platform/rtf/RtfFile.h"
#include "platform/rtf/RtfText.h"
#include "platform/rtf/RtfWriter.h"

#include <QTextDocument>
#include <algorithm>
#include <thread>

namespace tallowin {

namespace {
    // Runs convert(i) for i in 0..count on up to one thread per core; each thread has its own
    // documents (QTextDocument is reentrant).
    template <typename Convert> void InParallel(std::size_t count, Convert convert)
    {
        // One thread per 64 items, at most 8: 200 items give up to 3, fewer than 128 stay on the
        // caller's thread. The lower bound also covers hardware_concurrency() returning 0.
        const std::size_t threads = std::clamp<std::size_t>(
            std::min<std::size_t>(std::thread::hardware_concurrency(), count / 64), 1, 8);
        if (threads == 1) {
            for (std::size_t i = 0; i < count; ++i)
                convert(i);
            return;
        }
        std::vector<std::thread> pool;
        for (std::size_t t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                // With 3 threads, thread 1 takes items 1, 4, 7 and so on.
                for (std::size_t i = t; i < count; i += threads)
                    convert(i);
            });
        // The threads hold references to `convert` and `count`, so they must end before this
        // returns.
        for (std::thread& thread : pool)
            thread.join();
    }
} // namespace

std::vector<std::string> MemoPlainTexts(const std::vector<std::vector<unsigned char>>& files)
{
    std::vector<std::string> texts(files.size());
    InParallel(files.size(), [&](std::size_t i) {
        const QByteArrayView bytes(reinterpret_cast<const char*>(files[i].data()),
            static_cast<qsizetype>(files[i].size()));
        if (const std::optional<QString> text = RtfPlainText(bytes))
            texts[i] = text->toStdString();
    });
    return texts;
}

std::vector<std::vector<unsigned char>> MemoFilesOfTexts(const std::vector<std::string>& texts)
{
    std::vector<std::vector<unsigned char>> files(texts.size());
    InParallel(texts.size(), [&](std::size_t i) {
        QTextDocument document;
        document.setDefaultFont(MemoDefaultFont());
        document.setPlainText(QString::fromStdString(texts[i]));
        const QByteArray rtf = WriteRtf(document);
        files[i].assign(rtf.begin(), rtf.end());
    });
    return files;
}

} // namespace tallowin
