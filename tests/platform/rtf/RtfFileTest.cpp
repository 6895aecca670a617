// Memo files on disk: saved whole through the crash-safe writer, loaded with clear failures.
#include "platform/rtf/RtfFile.h"

#include "core/io/WholeFile.h"
#include "platform/rtf/RtfWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tallowin {
namespace {
    // Saves memos into a temporary folder with SaveRtfFile, loads them with LoadRtfFile, and
    // checks the results, the error texts and the bytes on disk. The tests of a failed overwrite
    // save once, keep the bytes through Contents, provoke a refusal or a write error and expect
    // the same bytes afterwards. The tests of a failed load pass a document that already holds
    // text and expect it unchanged. Contents gives an empty array for a file it cannot open, so
    // those tests first assert that the earlier save succeeded.
    QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    class RtfFile : public ::testing::Test {
    protected:
        // The failure is set through a free function and so is not tied to one fixture object.
        // Clearing it here also covers a test that an ASSERT ends early; otherwise the next test's
        // saves could fail.
        void TearDown() override { SetWriteFailureAfterForTesting(std::nullopt); }

        std::filesystem::path PathOf(const char* name) const
        {
            // Only joins the names and creates nothing on disk, so a test can name a file or
            // folder that does not exist.
            return std::filesystem::path(folder_.path().toStdString()) / name;
        }

        // GoogleTest makes a new fixture for each test, so each has an empty folder of its own,
        // removed with its contents when the fixture is destroyed.
        QTemporaryDir folder_;
    };

    TEST_F(RtfFile, ShouldSaveTheWriterOutputAndLoadItBack)
    {
        QTextDocument memo;
        memo.setPlainText("first line\nsecond line");
        const auto path = PathOf("1199145600");
        ASSERT_TRUE(SaveRtfFile(path, memo));
        EXPECT_EQ(Contents(QString::fromStdString(path.string())), WriteRtf(memo));

        QTextDocument loaded;
        const RtfReadResult result = LoadRtfFile(path, loaded);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_EQ(loaded.toPlainText(), "first line\nsecond line");
    }

    TEST_F(RtfFile, ShouldReportAFileThatCannotBeCreatedWithItsPath)
    {
        QTextDocument memo;
        memo.setPlainText("text");
        // The parent folder is never made, so it is creating the file that fails, before any memo
        // data could be written.
        const auto path = PathOf("missing-folder") / "42";
        const RtfSaveResult result = SaveRtfFile(path, memo);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message.toStdString(), "Cannot create file " + path.string());
        EXPECT_TRUE(result.detail.contains("No such file")) << result.detail.toStdString();
    }

    TEST_F(RtfFile, ShouldLeaveTheOldFileWholeWhenTheDiskFillsDuringASave)
    {
        QTextDocument memo;
        memo.setPlainText("old memo");
        const auto path = PathOf("7");
        ASSERT_TRUE(SaveRtfFile(path, memo));
        const QByteArray before = Contents(QString::fromStdString(path.string()));

        memo.setPlainText("a much longer new memo that does not fit");
        // Set only after the first save, which must succeed to give an old file. The new text
        // alone has 40 characters, so its RTF is sure to be longer than 20 bytes.
        SetWriteFailureAfterForTesting(20);
        const RtfSaveResult result = SaveRtfFile(path, memo);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.detail.contains("No space")) << result.detail.toStdString();
        EXPECT_EQ(Contents(QString::fromStdString(path.string())), before);
    }

    TEST_F(RtfFile, ShouldSaveAMemoUpToTheReadLimitAndRefuseOneByteMoreLeavingTheOldFile)
    {
        // Lowers the limit to 8192 bytes, so that a small memo can reach it. The object is named
        // so that it lives to the end of the test, past both saves and the load.
        const RtfInputLimitForTesting limit(8 * 1024);
        // Characters outside Windows-1252 make the RTF grow fast; plain letters then fill it
        // to the byte.
        QTextDocument memo;
        // 8192 / 9 gives 910 characters. The assertion on the size below makes sure that they and
        // the RTF header still leave room for the filling.
        QTextCursor(&memo).insertText(QString(RtfInputLimit() / 9, QChar(0x4E00)));
        const qsizetype start = WriteRtf(memo).size();
        ASSERT_LT(start, RtfInputLimit());
        QTextCursor end(&memo);
        // A new cursor stands at the start of the document. Once moved to the end it stays behind
        // what it inserts, so the extra letter further down also goes last.
        end.movePosition(QTextCursor::End);
        end.insertText(QString(RtfInputLimit() - start, QLatin1Char('a')));
        ASSERT_EQ(WriteRtf(memo).size(), RtfInputLimit());

        const auto path = PathOf("8");
        ASSERT_TRUE(SaveRtfFile(path, memo)) << "the largest memo that can be read back";
        QTextDocument loaded;
        ASSERT_TRUE(LoadRtfFile(path, loaded));
        EXPECT_EQ(loaded.characterCount(), memo.characterCount());

        const QByteArray before = Contents(QString::fromStdString(path.string()));
        // Takes the RTF to 8193 bytes, one over the limit. That is about 0.008 MB, which the
        // message shows as 0.1 MB.
        end.insertText(QStringLiteral("a"));
        const RtfSaveResult result = SaveRtfFile(path, memo);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QStringLiteral("The memo is too large to be saved."));
        // The size is rounded up, never to 0.0; the limit named is the one users meet.
        EXPECT_EQ(result.detail,
            QStringLiteral("As rich text it takes 0.1 MB; a memo may take at most 16 MB."));
        EXPECT_EQ(Contents(QString::fromStdString(path.string())), before);
    }

    TEST_F(RtfFile, ShouldRefuseAMemoTheReaderWouldRefuseLeavingTheOldFile)
    {
        // Lines pasted from a log: well under the size limit, over the paragraph limit.
        QTextDocument memo;
        // Each newline separates two blocks, so 499,999 of them make 500,000 empty paragraphs,
        // exactly the number allowed.
        memo.setPlainText(QString(499'999, QLatin1Char('\n')));
        const auto path = PathOf("9");
        ASSERT_TRUE(SaveRtfFile(path, memo)) << "as many paragraphs as can be read back";
        const QByteArray before = Contents(QString::fromStdString(path.string()));

        QTextCursor end(&memo);
        end.movePosition(QTextCursor::End);
        // Makes paragraph 500,001. The refusal must come before the old file is replaced, as the
        // last check compares its bytes.
        end.insertBlock();
        const RtfSaveResult result = SaveRtfFile(path, memo);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, QStringLiteral("The memo cannot be saved."));
        EXPECT_EQ(result.detail,
            QStringLiteral("It could not be read back: the rich text has more than 500000 "
                           "paragraphs."));
        EXPECT_EQ(Contents(QString::fromStdString(path.string())), before);
    }

    TEST_F(RtfFile, ShouldReportAFileThatCannotBeOpenedOrIsRefusedAndKeepTheDocument)
    {
        QTextDocument memo;
        memo.setPlainText("kept");
        const auto missing = PathOf("absent");
        const RtfReadResult notThere = LoadRtfFile(missing, memo);
        EXPECT_FALSE(notThere.ok);
        EXPECT_EQ(notThere.message.toStdString(),
            "Cannot open file " + missing.string() + ": No such file or directory");

        const auto binary = PathOf("binary");
        QFile file(QString::fromStdString(binary.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The length is given because a QByteArray made from the literal alone would end at the
        // first NUL and hold just "MZ".
        file.write(QByteArray("MZ\0\0", 4));
        // Closing flushes QFile's buffer, so the load below finds all four bytes on disk.
        file.close();
        const RtfReadResult refused = LoadRtfFile(binary, memo);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.message.toStdString(),
            "Cannot open file " + binary.string() + ": it is neither rich text nor plain text");
        // Both failed loads were given this same document, so one check covers them both.
        EXPECT_EQ(memo.toPlainText(), "kept");
    }

    TEST_F(RtfFile, ShouldRefuseAFifoOrADeviceInAMemosPlaceWithoutWaitingOnIt)
    {
        QTextDocument memo;
        memo.setPlainText("kept");
        const auto fifo = PathOf("fifo");
        // Nobody opens the other end, so an ordinary blocking open for reading would hang the
        // test. Mode 0600 lets the owner open it, which leaves the file's type as the ground for
        // refusal.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const auto device = PathOf("device");
        // Creating a device node needs privileges, a link to one does not. The link also shows
        // that the target's type counts. /dev/zero never ends, so reading it to the end would
        // never finish.
        std::filesystem::create_symlink("/dev/zero", device);
        for (const auto& path : { fifo, device }) {
            const RtfReadResult read = LoadRtfFile(path, memo);
            EXPECT_FALSE(read.ok);
            EXPECT_EQ(read.message.toStdString(),
                "Cannot open file " + path.string() + ": not a regular file");
        }
        EXPECT_EQ(memo.toPlainText(), "kept");
    }
} // namespace
} // namespace tallowin
