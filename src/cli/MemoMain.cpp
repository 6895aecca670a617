// tallowin-memo: prints one memo file as plain text, Qt's HTML or our RTF ("memo": the RTF to
// store as a memo, refused when the program could not read it back). tallowin-cli runs it
// for its memo commands, so that the agenda commands never load the GUI libraries.
#include "platform/rtf/RtfFile.h"
#include "platform/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 3
        || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "html") != 0
            && std::strcmp(argv[1], "rtf") != 0 && std::strcmp(argv[1], "memo") != 0)) {
        std::fprintf(stderr, "tallowin-memo: usage: tallowin-memo text|html|rtf|memo FILE\n");
        return 2;
    }
    // The only text on stderr is our own one-line message; Qt's notes about the session are
    // of no use to someone reading a memo.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "tallowin-cli: %s\n", message.toUtf8().constData());
    });
    // Fonts and layout need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int appArgc = 1;
    QGuiApplication app(appArgc, argv);

    QTextDocument document;
    document.setDefaultFont(tallowin::MemoDefaultFont()); // as the memo windows show it
    const tallowin::RtfReadResult read = tallowin::LoadRtfFile(argv[2], document);
    if (!read) {
        std::fprintf(stderr, "tallowin-cli: %s\n", read.message.toUtf8().constData());
        return 2;
    }
    const std::string_view format = argv[1];
    QByteArray out;
    if (format == "text")
        out = document.toPlainText().remove(QChar::ObjectReplacementCharacter).toUtf8() + '\n';
    else if (format == "html")
        out = document.toHtml().toUtf8() + '\n';
    else // rtf, or memo: the RTF to store
        out = tallowin::WriteRtf(document);
    // What becomes a memo must be one the program can read back.
    if (format == "memo")
        if (const tallowin::RtfSaveResult refused = tallowin::CheckMemoRtf(out); !refused) {
            std::fprintf(stderr, "tallowin-cli: %s %s\n", refused.message.toUtf8().constData(),
                refused.detail.toUtf8().constData());
            return 2;
        }
    // The output is whole or the failure is told: a full disk or a closed pipe is no success.
    const bool written
        = std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stdout)
            == static_cast<std::size_t>(out.size())
        && std::fflush(stdout) == 0;
    if (!written) {
        std::fprintf(stderr, "tallowin-cli: cannot write the output: %s\n", std::strerror(errno));
        return 2;
    }
    return 0;
}
