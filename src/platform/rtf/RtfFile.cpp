#include "platform/rtf/RtfFile.h"

#include "core/io/WholeFile.h"
#include "platform/rtf/RtfParser.h"
#include "platform/rtf/RtfWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <span>

namespace tallowin {

namespace {
    QString PathText(const std::filesystem::path& path)
    {
        return QString::fromStdString(path.string());
    }
} // namespace

QFont MemoDefaultFont()
{
    return { QStringLiteral("MS Sans Serif"), 8 };
}

namespace {
    // Reads the file whole and hands its bytes to `read`, naming the file in any refusal.
    template <class Read> RtfReadResult LoadFile(const std::filesystem::path& path, Read read)
    {
        const QString cannotOpen = QStringLiteral("Cannot open file %1").arg(PathText(path));
        // One byte more than the limit is enough to know that a file is too large. A FIFO or
        // a device in the memo's place is refused without waiting on it.
        const ReadResult file = ReadFileWhole(path, static_cast<std::size_t>(RtfInputLimit()) + 1);
        if (file.state != InputFile::State::Open) {
            const std::string reason
                = file.state == InputFile::State::Missing ? std::strerror(ENOENT) : file.reason;
            return { false, true,
                cannotOpen + QStringLiteral(": ") + QString::fromStdString(reason) };
        }
        const QByteArrayView bytes(reinterpret_cast<const char*>(file.bytes.data()),
            static_cast<qsizetype>(file.bytes.size()));
        RtfReadResult result = read(bytes);
        if (!result && !result.cancelled)
            result.message = cannotOpen + QStringLiteral(": ") + result.message;
        return result;
    }
} // namespace

RtfReadResult LoadRtfFile(
    const std::filesystem::path& path, QTextDocument& into, const std::stop_token& stop)
{
    return LoadFile(path, [&](QByteArrayView bytes) { return ReadRtf(bytes, into, stop); });
}

RtfReadResult LoadRtfFileModel(
    const std::filesystem::path& path, rtf::DocumentModel& into, const std::stop_token& stop)
{
    return LoadFile(path, [&](QByteArrayView bytes) { return ReadRtfModel(bytes, into, stop); });
}

RtfSaveResult SaveRtfFile(const std::filesystem::path& path, const QTextDocument& document)
{
    const QByteArray bytes = WriteRtf(document);
    if (RtfSaveResult refused = CheckMemoRtf(bytes); !refused)
        return refused;
    const FileResult written = WriteFileWhole(path,
        std::span(reinterpret_cast<const unsigned char*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())));
    if (written)
        return {};
    return { false, QStringLiteral("Cannot create file %1").arg(PathText(path)),
        QString::fromLocal8Bit(written.reason) };
}

RtfSaveResult CheckMemoRtf(const QByteArray& bytes)
{
    // A memo is never written larger than it can be read back: the old file stays as it was.
    if (bytes.size() > RtfInputLimit())
        return { false, QStringLiteral("The memo is too large to be saved."),
            QStringLiteral("As rich text it takes %1 MB; a memo may take at most %2 MB.")
                .arg(QString::number(
                    std::ceil(static_cast<double>(bytes.size()) * 10 / (1024 * 1024)) / 10, 'f', 1))
                .arg(MaxRtfInputMegabytes) };
    // Nor with anything else the reader would refuse (more paragraphs than it reads): what is
    // written must come back.
    if (const rtf::ParseResult parsed = rtf::ParseRtf(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        !parsed.model)
        return { false, QStringLiteral("The memo cannot be saved."),
            QStringLiteral("It could not be read back: %1.").arg(parsed.error) };
    return {};
}

} // namespace tallowin
