// Reading only regular files, without blocking and within bounds; writing through links and
// over regular files only; and the leftovers of killed saves.
#include "core/io/WholeFile.h"

#include "core/calendars/NamesFile.h"
#include "core/month/CheckMarks.h"
#include "core/store/Calenderclasses.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tallowin;
using namespace tallowin::testing;

namespace {

struct NotAFileCase {
    const char* title;
    void (*make)(const std::filesystem::path& at);
    const char* reason;
};

void PrintTo(const NotAFileCase& c, std::ostream* out)
{
    *out << c.title;
}

class NotAFile : public ::testing::TestWithParam<NotAFileCase> {
protected:
    void TearDown() override { ResetTaskListForTesting(); }
    TempFolder folder;
};

// Each is refused at once: a FIFO without a writer would block an ordinary open forever, and
// /dev/zero would be read until memory ran out.
TEST_P(NotAFile, IsRefusedWithItsPathAndReasonAndNeverRead)
{
    const auto path = folder / "Default-tasks.tsk";
    GetParam().make(path);

    LoadResult loaded;
    AppendTask(MakeTask(1, "Old one", 1, 1, OccurrenceKind::Once));
    LoadTasks(path, &loaded);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.error, path.string() + ": " + GetParam().reason);
    EXPECT_EQ(TaskList, nullptr);

    std::string error;
    EXPECT_TRUE(ReadCheckMarks(path, &error).empty());
    EXPECT_EQ(error, path.string() + ": " + GetParam().reason);

    const ReadResult read = ReadFileWhole(path, 100);
    EXPECT_EQ(read.state, InputFile::State::Refused);
    EXPECT_TRUE(read.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, NotAFile,
    ::testing::Values(
        NotAFileCase { "AFifo",
            [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
            "not a regular file" },
        NotAFileCase { "ALinkToDevZero",
            [](const std::filesystem::path& at) {
                std::filesystem::create_symlink("/dev/zero", at);
            },
            "not a regular file" },
        NotAFileCase { "AFolder",
            [](const std::filesystem::path& at) { std::filesystem::create_directory(at); },
            "Is a directory" },
        NotAFileCase { "ALinkToAnUnmountedDrive",
            [](const std::filesystem::path& at) {
                std::filesystem::create_symlink("/media/tallowin-not-mounted/tasks.tsk", at);
            },
            "the link leads to /media/tallowin-not-mounted/tasks.tsk, which is not there" }),
    [](const ::testing::TestParamInfo<NotAFileCase>& info) { return info.param.title; });

struct NotReplacedCase {
    const char* title;
    // Makes the thing at `at`, with anything it needs beside it in `folder`; false where the
    // system does not allow it.
    bool (*make)(const TempFolder& folder, const std::filesystem::path& at);
    const char* reason;
};

void PrintTo(const NotReplacedCase& c, std::ostream* out)
{
    *out << c.title;
}

class NotReplaced : public ::testing::TestWithParam<NotReplacedCase> { };

// A save replaces a regular file only: a FIFO or a device turned into a regular file would be
// lost to whoever uses it. The device is one of the test's own, so that a save that wrongly
// went through could harm nothing of the system.
TEST_P(NotReplaced, IsRefusedWithItsPathAndReasonAndLeftAsItWas)
{
    TempFolder folder;
    const auto path = folder / "Default-7";
    if (!GetParam().make(folder, path))
        GTEST_SKIP() << "not allowed here";
    const auto before = std::filesystem::status(path).type();
    const auto entries = std::distance(std::filesystem::directory_iterator(folder.Path()), {});

    const FileResult written = WriteFileWhole(path, std::vector<unsigned char> { 1, 2, 3 });
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error, "Cannot create file " + path.string() + ": " + GetParam().reason);
    EXPECT_EQ(std::filesystem::status(path).type(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), entries)
        << "no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Files, NotReplaced,
    ::testing::Values(NotReplacedCase { "AFifo",
                          [](const TempFolder&, const std::filesystem::path& at) {
                              return ::mkfifo(at.c_str(), 0600) == 0;
                          },
                          "not a regular file" },
        NotReplacedCase { "ALinkToAFifo",
            [](const TempFolder& folder, const std::filesystem::path& at) {
                std::filesystem::create_symlink("fifo", at);
                return ::mkfifo((folder / "fifo").c_str(), 0600) == 0;
            },
            "not a regular file" },
        NotReplacedCase { "ALinkToADevice",
            [](const TempFolder& folder, const std::filesystem::path& at) {
                std::filesystem::create_symlink(folder / "null", at);
                return ::mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            },
            "not a regular file" },
        NotReplacedCase { "AFolder",
            [](const TempFolder&, const std::filesystem::path& at) {
                return std::filesystem::create_directory(at);
            },
            "Is a directory" }),
    [](const ::testing::TestParamInfo<NotReplacedCase>& info) { return info.param.title; });

TEST(WholeFile, AMissingFileIsMissingAndAReadStopsAtTheLimit)
{
    TempFolder folder;
    EXPECT_EQ(ReadFileWhole(folder / "none", 10).state, InputFile::State::Missing);

    WriteBytes(folder / "file", std::vector<unsigned char>(100'000, 'a'));
    const ReadResult cut = ReadFileWhole(folder / "file", 70'000);
    EXPECT_EQ(cut.state, InputFile::State::Open);
    EXPECT_EQ(cut.bytes.size(), 70'000u);
    EXPECT_TRUE(cut.more);
    const ReadResult whole = ReadFileWhole(folder / "file", 100'000);
    EXPECT_EQ(whole.bytes.size(), 100'000u);
    EXPECT_FALSE(whole.more);
}

TEST(WholeFile, AReadThatFailsIsReportedWithNoBytes)
{
    TempFolder folder;
    WriteBytes(folder / "file", { 1, 2, 3 });
    SetReadFailureForTesting(folder / "file", EIO);
    const ReadResult read = ReadFileWhole(folder / "file", 10);
    SetReadFailureForTesting({}, 0);
    EXPECT_EQ(read.state, InputFile::State::Refused);
    EXPECT_TRUE(read.bytes.empty());
    EXPECT_EQ(read.error, (folder / "file").string() + ": Input/output error");
}

TEST(WholeFile, SavingThroughALinkUpdatesItsTargetAndKeepsTheLink)
{
    TempFolder folder, elsewhere;
    const auto target = elsewhere / "tasks.tsk";
    const auto link = folder / "Default-tasks.tsk";
    const auto hop = folder / "hop";
    WriteBytes(target, { 1 });
    std::filesystem::create_symlink(target, hop);
    std::filesystem::create_symlink("hop", link); // relative, and a chain of two
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

    EXPECT_TRUE(WriteFileWhole(link, std::vector<unsigned char> { 7, 8 }));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(hop));
    EXPECT_EQ(ReadBytes(target), (std::vector<unsigned char> { 7, 8 }));
    EXPECT_EQ(std::filesystem::status(target).permissions(),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
            | std::filesystem::perms::group_read);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.Path()), {}), 1)
        << "nothing left beside the target";

    // Removing keeps the link, and empties what it leads to.
    EXPECT_TRUE(RemoveFileIfPresent(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(ReadBytes(target).empty());
}

// A save is durable only when the new file is flushed before its rename and the folder after
// it; a removal, when the folder is flushed after it.
TEST(WholeFile, SavesAndRemovalsFlushTheFileAndTheFolder)
{
    TempFolder folder, elsewhere;
    const auto file = folder / "file";
    const auto link = folder / "link";
    std::filesystem::create_symlink(elsewhere / "target", link);
    const auto save = [](const std::filesystem::path& at) {
        return WriteFileWhole(at, std::vector<unsigned char> { 1 });
    };
    TakeFlushCountsForTesting();
    struct Case {
        const char* title;
        std::function<FileResult()> action;
        std::size_t files, folders;
    };
    const Case cases[] = {
        { "a new file", [&] { return save(file); }, 1, 1 },
        { "over the file", [&] { return save(file); }, 1, 1 },
        { "through a link", [&] { return save(link); }, 1, 1 },
        { "removing the file", [&] { return RemoveFileIfPresent(file); }, 0, 1 },
        { "removing what is not there", [&] { return RemoveFileIfPresent(file); }, 0, 0 },
        { "removing through a link", [&] { return RemoveFileIfPresent(link); }, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_TRUE(c.action());
        const FlushCounts flushed = TakeFlushCountsForTesting();
        EXPECT_EQ(flushed.files, c.files);
        EXPECT_EQ(flushed.folders, c.folders);
    }
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A batch replaces every file and flushes each folder once: each file before its rename when
// there are few, else their file system once; nothing may be renamed before all are flushed.
TEST(WholeFile, ABatchReplacesEachFileWithTheFolderFlushedOnce)
{
    TempFolder folder, other;
    for (const std::size_t count : { std::size_t { 3 }, std::size_t { 40 } }) {
        SCOPED_TRACE(count);
        std::vector<std::vector<unsigned char>> contents;
        std::vector<WholeFileWrite> batch;
        for (std::size_t i = 0; i < count; ++i)
            contents.push_back(std::vector<unsigned char>(i + 1, static_cast<unsigned char>(i)));
        for (std::size_t i = 0; i < count; ++i)
            batch.push_back({ (i % 2 ? other : folder) / std::to_string(i), contents[i] });
        WriteBytes(folder / "0", { 9, 9 }); // one replaced, the others new
        TakeFlushCountsForTesting();
        std::size_t replaced = 0;
        ASSERT_TRUE(WriteFilesWhole(batch, &replaced));
        EXPECT_EQ(replaced, count);
        const FlushCounts flushed = TakeFlushCountsForTesting();
        EXPECT_EQ(flushed.files, count == 3 ? 3U : 0U);
        EXPECT_EQ(flushed.fileSystems, count == 3 ? 0U : 1U);
        EXPECT_EQ(flushed.folders, 2U);
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(ReadBytes(batch[i].path), contents[i]) << i;
    }
}

// A file that cannot be written, or is refused, changes none of the batch, also those before
// it, and leaves no temporary file.
TEST(WholeFile, ABatchThatCannotBeWrittenChangesNoFile)
{
    TempFolder folder;
    const std::vector<unsigned char> old { 'o', 'l', 'd' }, small { 's' }, large(100, 'L');
    for (const std::size_t count : { std::size_t { 3 }, std::size_t { 20 } }) {
        SCOPED_TRACE(count);
        std::vector<WholeFileWrite> batch;
        for (std::size_t i = 0; i < count; ++i) {
            std::string name = "f"; // appended, not "f" + ...: GCC 12 at -O3 warns of overlap
            name += std::to_string(i);
            batch.push_back({ folder / name, i == 1 ? large : small });
            WriteBytes(batch.back().path, old);
        }
        const std::vector<std::string> before = FolderNames(folder.Path());
        SetWriteFailureAfterForTesting(10); // the second file's 100 bytes do not fit
        std::size_t replaced = 7;
        const FileResult written = WriteFilesWhole(batch, &replaced);
        SetWriteFailureAfterForTesting(std::nullopt);
        EXPECT_FALSE(written);
        EXPECT_EQ(written.error,
            "Cannot create file " + (folder / "f1").string() + ": " + std::strerror(ENOSPC));
        EXPECT_EQ(replaced, 0U);
        for (const WholeFileWrite& file : batch)
            EXPECT_EQ(ReadBytes(file.path), old);
        EXPECT_EQ(FolderNames(folder.Path()), before);

        // A folder in the last file's place: refused before anything is renamed.
        std::filesystem::create_directory(folder / "a-folder");
        batch.push_back({ folder / "a-folder", small });
        EXPECT_EQ(WriteFilesWhole(batch).errorNumber, EISDIR);
        batch.pop_back();
        std::filesystem::remove(folder / "a-folder");
        for (const WholeFileWrite& file : batch)
            EXPECT_EQ(ReadBytes(file.path), old);
        EXPECT_EQ(FolderNames(folder.Path()), before);
    }
}

TEST(WholeFile, ABatchRemovalRemovesEachFileAndFlushesTheFolderOnce)
{
    TempFolder folder, elsewhere;
    const std::vector<std::filesystem::path> paths { folder / "a", folder / "missing", folder / "b",
        folder / "link" };
    WriteBytes(paths[0], { 1 });
    WriteBytes(paths[2], { 2 });
    WriteBytes(elsewhere / "target", { 3 });
    std::filesystem::create_symlink(elsewhere / "target", paths[3]);
    TakeFlushCountsForTesting();
    ASSERT_TRUE(RemoveFilesIfPresent(paths));
    const FlushCounts flushed = TakeFlushCountsForTesting();
    EXPECT_EQ(flushed.folders, 2U); // the link's target's folder, then this one once
    EXPECT_EQ(FolderNames(folder.Path()), std::vector<std::string> { "link" });
    EXPECT_TRUE(ReadBytes(elsewhere / "target").empty()) << "a link's file is emptied";
}

struct ReadOnlyCase {
    const char* title;
    const char* name;
    // Tries to replace or remove the file at `path` as the program would.
    FileResult (*replace)(const std::filesystem::path& path);
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out)
{
    *out << c.title;
}

class ReadOnlyFile : public ::testing::TestWithParam<ReadOnlyCase> {
protected:
    void TearDown() override { ResetTaskListForTesting(); }
    TempFolder folder;
};

// The rename a save ends with would replace a file of any mode, and root may write any file:
// a file that no one may write is refused all the same, and stays as it was.
TEST_P(ReadOnlyFile, IsRefusedAndKeptAlsoForRoot)
{
    const auto path = folder / GetParam().name;
    const std::vector<unsigned char> old { 'o', 'l', 'd' };
    for (const bool linked : { false, true }) {
        SCOPED_TRACE(linked ? "through a link" : "the file itself");
        TempFolder elsewhere;
        const auto file = linked ? elsewhere / "target" : path;
        std::filesystem::remove(path);
        WriteBytes(file, old);
        if (linked)
            std::filesystem::create_symlink(file, path);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);

        const FileResult result = GetParam().replace(path);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorNumber, EACCES);
        EXPECT_EQ(result.reason, std::strerror(EACCES));
        EXPECT_NE(result.error.find(path.string() + ": Permission denied"), std::string::npos)
            << result.error;
        EXPECT_EQ(ReadBytes(file), old);
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0444));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
            << "nothing written beside it";

        // With a write permission bit the same save goes through.
        ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
        EXPECT_TRUE(GetParam().replace(path)) << GetParam().replace(path).error;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyFile,
    ::testing::Values(
        ReadOnlyCase { "AnyFile", "file",
            [](const std::filesystem::path& at) {
                return WriteFileWhole(at, std::vector<unsigned char> { 'n', 'e', 'w' });
            } },
        ReadOnlyCase { "TheNamesFile", "CalendarNames.nms",
            [](const std::filesystem::path& at) { return WriteNamesFile(at, { "Default" }); } },
        ReadOnlyCase { "TheTaskFile", "Default-tasks.tsk",
            [](const std::filesystem::path& at) {
                AppendTask(MakeTask(1, "New", 1, 1, OccurrenceKind::Once));
                return SaveTasks(at);
            } },
        ReadOnlyCase { "TheTaskFileEmptied", "Default-tasks.tsk",
            [](const std::filesystem::path& at) {
                ResetTaskListForTesting();
                return SaveTasks(at);
            } },
        ReadOnlyCase { "ATickFile", "Default-CK03012008.cks",
            [](const std::filesystem::path& at) {
                return WriteCheckMarks(at, std::vector<CheckMarkRecord> { { 3, 7 } });
            } },
        ReadOnlyCase { "ATickFileEmptied", "Default-CK03012008.cks",
            [](const std::filesystem::path& at) { return WriteCheckMarks(at, {}); } }),
    [](const ::testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.title; });

// The names of the files created in a folder while it is watched.
std::vector<std::string> CreatedWhile(
    const std::filesystem::path& folder, const std::function<void()>& action)
{
    const int fd = inotify_init1(IN_NONBLOCK);
    inotify_add_watch(fd, folder.c_str(), IN_CREATE);
    action();
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            names.emplace_back(event->len ? event->name : "");
            p += sizeof(inotify_event) + event->len;
        }
    ::close(fd);
    return names;
}

TEST(WholeFile, TheLeftoversOfKilledSavesAreRemovedAndNothingElse)
{
    TempFolder folder;
    const auto file = folder / "Default-tasks.tsk";
    // The temporary name a real save uses; a save killed before its rename leaves it behind.
    const std::vector<std::string> created = CreatedWhile(folder.Path(),
        [&] { ASSERT_TRUE(WriteFileWhole(file, std::vector<unsigned char>(440)).ok); });
    ASSERT_EQ(created.size(), 1u);
    const auto leftover = folder / created[0];
    WriteBytes(leftover, std::vector<unsigned char>(440));

    const std::vector<std::string> keep { "Default-tasks.tsk", "Default-tasks.tsk.backup",
        ".tallowin.lock", "Default-CK08012007.cks", "notes.tallowin-abc" };
    for (const std::string& name : keep)
        if (name != "Default-tasks.tsk")
            WriteBytes(folder / name, { 1 });
    const auto aFolder = folder / ".x.tallowin-Folder"; // named like one, but no file
    std::filesystem::create_directory(aFolder);

    EXPECT_EQ(RemoveSaveLeftovers(folder.Path()), 1u);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    for (const std::string& name : keep)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(aFolder));
}

TEST(TaskStoreTail, TheBytesOfATrailingPieceAreCountedForTheUser)
{
    TempFolder folder;
    const auto file = folder / "Default-tasks.tsk";
    const auto record = EncodeTaskRecord(MakeTask(1, "Whole task", 1, 1, OccurrenceKind::Once));
    std::vector<unsigned char> bytes(record.size() + 100, 0x5A); // the record, then a piece
    std::copy(record.begin(), record.end(), bytes.begin());
    WriteBytes(file, bytes);
    LoadResult loaded;
    LoadTasks(file, &loaded);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.droppedBytes, 100u);
    ASSERT_NE(TaskList, nullptr);
    ResetTaskListForTesting();
}

} // namespace
