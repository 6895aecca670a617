// Memo text for the search: what a memo shows, read without a document, and folded as the
// search compares it.
#include "platform/rtf/RtfText.h"

#include "RtfTestSupport.h"
#include "platform/rtf/RtfReader.h"

#include <QTemporaryDir>
#include <QTextDocument>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tallowin {
namespace {

    TEST(RtfText, IsTheTextTheMemoShowsWithoutHiddenText)
    {
        const QByteArray rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Caf\'e9 \b bold\b0\par)"
                               R"({\v secret}second \u8364? line\par})";
        EXPECT_EQ(RtfPlainText(rtf), QStringLiteral("Café bold\nsecond € line"));
        // Plain text and text after a byte-order mark read as the memo windows read them.
        EXPECT_EQ(RtfPlainText("one\r\ntwo"), QStringLiteral("one\ntwo"));
        EXPECT_EQ(RtfPlainText("\xEF\xBB\xBF  {\\rtf1 after mark}"), QStringLiteral("after mark"));
        EXPECT_FALSE(RtfPlainText(QByteArrayView("a\0b", 3))); // neither rich nor plain text
    }

    TEST(RtfText, MatchesTheDocumentOfWordProcessorFiles)
    {
        for (const char* name :
            { "wordpad.rtf", "libreoffice.rtf", "cp1251.rtf", "word_table.rtf" }) {
            const QByteArray bytes = testing::ReadRtfFixture(name);
            QTextDocument document;
            ASSERT_TRUE(ReadRtf(bytes, document)) << name;
            const QString shown = document.toPlainText().remove(QChar::ObjectReplacementCharacter);
            EXPECT_EQ(RtfPlainText(bytes), shown) << name;
        }
    }

    TEST(RtfText, MemoFileThatCannotBeReadHasNoText)
    {
        QTemporaryDir folder;
        const std::filesystem::path dir = folder.path().toStdString();
        EXPECT_FALSE(MemoFilePlainText(dir / "missing"));
        EXPECT_FALSE(MemoFilePlainText(dir)); // a folder
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        EXPECT_FALSE(MemoFilePlainText(dir / "fifo")); // refused without waiting on it
        std::ofstream(dir / "memo") << "{\\rtf1 twelve bytes}";
        EXPECT_EQ(MemoFilePlainText(dir / "memo"), QStringLiteral("twelve bytes"));
        const RtfInputLimitForTesting limit(10);
        EXPECT_FALSE(MemoFilePlainText(dir / "memo")); // larger than the reader takes
    }

    TEST(RtfText, SearchFoldsCaseAndAccentsOfAnyLatinLetter)
    {
        EXPECT_EQ(SearchFolded(QStringLiteral("Mr Ōtsuka ŁÓDŹ Straße Œuvre ÆBLE")),
            "mr otsuka łodz strasse oeuvre aeble");
        EXPECT_EQ(SearchWords(QStringLiteral(" Ōtsuka  CAFÉ ")),
            (std::vector<std::string> { "otsuka", "cafe" }));
    }

} // namespace
} // namespace tallowin
