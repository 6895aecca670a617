#include "platform/rtf/RtfFile.h"

#include "core/io/WholeFile.h"
#include "platform/rtf/RtfWriter.h"

#include <QFile>
#include <span>

namespace tallowin {

namespace {
    QString PathText(const std::filesystem::path& path)
    {
        return QString::fromStdString(path.string());
    }
} // namespace

RtfReadResult LoadRtfFile(const std::filesystem::path& path, QTextDocument& into)
{
    const QString cannotOpen = QStringLiteral("Cannot open file %1").arg(PathText(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { false, true, cannotOpen + QStringLiteral(": ") + file.errorString() };
    // One byte more than the limit is enough to know that a file is too large.
    const QByteArray bytes = file.read(MaxRtfInputBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return { false, true, cannotOpen + QStringLiteral(": ") + file.errorString() };
    RtfReadResult result = ReadRtf(bytes, into);
    if (!result)
        result.message = cannotOpen + QStringLiteral(": ") + result.message;
    return result;
}

RtfSaveResult SaveRtfFile(const std::filesystem::path& path, const QTextDocument& document)
{
    const QByteArray bytes = WriteRtf(document);
    const FileResult written = WriteFileWhole(path,
        std::span(reinterpret_cast<const unsigned char*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())));
    if (written)
        return {};
    return { false, QStringLiteral("Cannot create file %1").arg(PathText(path)),
        QString::fromStdString(written.error) };
}

} // namespace tallowin
