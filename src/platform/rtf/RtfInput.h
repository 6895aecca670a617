// What the RTF reader takes in, on QtCore alone: the limit on its input, and the bytes that are
// plain text rather than RTF. Shared by the memo windows and the memo search.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tallowin {

inline constexpr qsizetype MaxRtfInputMegabytes = 16;
inline constexpr qsizetype MaxRtfInputBytes = MaxRtfInputMegabytes * 1024 * 1024;

// The largest input read: MaxRtfInputBytes unless a test has set a smaller limit. Messages
// name MaxRtfInputBytes, the limit users meet.
qsizetype RtfInputLimit();

// Test seam: makes `bytes` the input limit while it lives, so that tests of the limit need
// no input of 16 MB.
class RtfInputLimitForTesting {
public:
    explicit RtfInputLimitForTesting(qsizetype bytes);
    ~RtfInputLimitForTesting();
    RtfInputLimitForTesting(const RtfInputLimitForTesting&) = delete;
    RtfInputLimitForTesting& operator=(const RtfInputLimitForTesting&) = delete;

private:
    qsizetype previous_;
};

namespace rtf {
    // Where RTF would start: after a UTF-8 byte-order mark and white space, which some tools
    // write before the document.
    QByteArrayView RtfStart(QByteArrayView bytes);
    // Bytes that are not RTF as text: UTF-16 with a byte-order mark, else UTF-8 when they are
    // valid UTF-8, else Windows-1252; none when they hold a NUL byte.
    std::optional<QString> DecodePlainText(QByteArrayView bytes);
    // Line ends become paragraph breaks; characters a QTextDocument reserves are dropped.
    QString CleanPlainText(QString text);
} // namespace rtf

} // namespace tallowin
