// The program's window in processes of their own: ended by a signal, it closes through its
// closing path; a second copy on the same workspace is refused; the lock of a copy that was
// killed is taken over.
#include "core/month/CheckMarks.h"
#include "platform/WorkspaceLock.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts a helper program with posix_spawn, follows it through the lines it prints and judges it
// by its exit status and the files in its Data folder. A Child is used in a fixed order:
// WaitForLine blocks until the helper reports that it is ready, Signal ends it, and WaitForEnd
// collects the status. The fixture writes the task file before a child starts. What a child wrote
// is read only after WaitForEnd, since a running child could still be writing.
extern char** environ;

namespace tallowin::testing {
namespace {

    // Generous: the machine may be busy with other builds.
    constexpr auto Patience = std::chrono::seconds(60);
    // The same id goes into the task file and into the tick expected after a quit, which ties that
    // tick to this task.
    constexpr std::int32_t WalkId = 1187000001;

    // tallowin_quit_child on a program folder, its standard output read through a pipe.
    class Child {
    public:
        // A failed pipe leaves pid_ and out_ at -1, so Started is false and the destructor has
        // nothing to do. A failed spawn still leaves the read end in out_, where WaitForLine meets
        // the end of output at once.
        Child(const std::filesystem::path& folder, const std::filesystem::path& home,
            const char* option = nullptr)
        {
            int ends[2];
            // Close-on-exec keeps both pipe ends out of the helper, and out of a second one
            // started while the first runs. The copy that dup2 makes as standard output does not
            // carry the flag.
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return;
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
            const std::string homeVar = "HOME=" + home.string();
            const std::string configVar = "XDG_CONFIG_HOME=" + (home / "config").string();
            std::vector<std::string> env { homeVar, configVar };
            // The inherited HOME and XDG_CONFIG_HOME are left out so that each name stands once,
            // with the test's value.
            for (char** e = environ; *e; ++e)
                if (!std::string_view(*e).starts_with("HOME=")
                    && !std::string_view(*e).starts_with("XDG_CONFIG_HOME="))
                    env.emplace_back(*e);
            // These pointers lead into the strings of env, so env must not grow or change from
            // here until the spawn.
            std::vector<char*> envp;
            for (std::string& e : env)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            std::string program = TALLOWIN_QUIT_CHILD;
            std::string where = folder.string();
            std::string extra = option ? option : "";
            // Without an option the list ends after the folder and the helper sees argc 2; with
            // one it sees 3.
            char* argv[]
                = { program.data(), where.data(), option ? extra.data() : nullptr, nullptr };
            // posix_spawn returns an error number and may leave pid_ unspecified on failure, hence
            // the reset to -1.
            if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
                pid_ = -1;
            posix_spawn_file_actions_destroy(&actions);
            ::close(ends[1]);
            // With the parent's write end closed, the helper's exit ends the stream; otherwise
            // read would never report the end.
            out_ = ends[0];
        }
        ~Child()
        {
            // A set status_ means the process is already reaped and its pid may belong to another
            // one, so it must not be signalled. This branch ends a helper left running by a failed
            // assertion.
            if (pid_ > 0 && !status_) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            if (out_ >= 0)
                ::close(out_);
        }
        // A copy would kill the same process and close the same descriptor a second time.
        Child(const Child&) = delete;
        Child& operator=(const Child&) = delete;

        // Reads the child's output until a line equals `line` or the output ends; false when
        // it ended, or the wait ran out, without that line.
        bool WaitForLine(const std::string& line)
        {
            // One deadline covers the whole call, however many reads it takes.
            const auto end = std::chrono::steady_clock::now() + Patience;
            for (;;) {
                // Complete lines are taken first and an unfinished tail waits for more: "box:
                // a\nrea" yields "box: a" and keeps "rea" until "dy\n" arrives. Lines after a
                // match stay in output_ for the next call.
                for (std::size_t at; (at = output_.find('\n')) != std::string::npos;) {
                    const std::string got = output_.substr(0, at);
                    output_.erase(0, at + 1);
                    lines.push_back(got);
                    if (got == line)
                        return true;
                }
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now());
                pollfd p { out_, POLLIN, 0 };
                // The check for time left comes first because poll takes a negative timeout as no
                // limit.
                if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                    return false;
                char buffer[512];
                const ssize_t n = ::read(out_, buffer, sizeof buffer);
                if (n <= 0)
                    return false;
                output_.append(buffer, static_cast<std::size_t>(n));
            }
        }

        // Needs a running helper: kill takes a pid of -1 as every process it may signal. The tests
        // first assert Started or the ready line.
        void Signal(int signal) const { ::kill(pid_, signal); }

        // The wait status once the child has ended, or nothing when it did not end in time.
        std::optional<int> WaitForEnd()
        {
            const auto end = std::chrono::steady_clock::now() + Patience;
            while (!status_ && std::chrono::steady_clock::now() < end) {
                int status = 0;
                // WNOHANG returns 0 while the child runs, which lets the loop keep its deadline.
                // Once status_ is set, later calls return it without waiting again.
                if (::waitpid(pid_, &status, WNOHANG) == pid_)
                    status_ = status;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return status_;
        }

        bool Started() const { return pid_ > 0; }
        std::vector<std::string> lines;

    private:
        pid_t pid_ = -1;
        int out_ = -1;
        std::string output_;
        std::optional<int> status_;
    };

    class ProcessTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            std::filesystem::create_directory(folder / "Data");
            WriteTaskFile(
                folder / "Data" / "Default-tasks.tsk", { EveryDayTask("Walk the dog", WalkId) });
        }

        std::vector<CheckMarkRecord> AugustTicks() const
        {
            // The name carries the first day of the month, 08012007 for 1 August 2007, the month
            // the helper shows.
            return DecodeCheckMarks(ReadBytes(folder / "Data" / "Default-CK08012007.cks"));
        }

        TempFolder folder, home;
    };

    class QuitSignalTest : public ProcessTest, public ::testing::WithParamInterface<int> { };

    TEST_P(QuitSignalTest, ShouldWriteTheTicksThenTheTasksAndEndNormally)
    {
        Child program(folder.Path(), home.Path());
        ASSERT_TRUE(program.Started());
        // The helper prints this from a timer inside its event loop, so the signal arrives when
        // the loop is already running.
        ASSERT_TRUE(program.WaitForLine("ready"));
        program.Signal(GetParam());
        const std::optional<int> status = program.WaitForEnd();
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by the signal itself, not by its closing path";
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
        // Cells count from Sunday and August 2007 begins on a Wednesday, so the 1st is cell 3 and
        // the 3rd is cell 3 + 2 = 5.
        EXPECT_EQ(AugustTicks(), (std::vector<CheckMarkRecord> { { 3 + 2, WalkId } }));
        EXPECT_EQ(ReadTaskFile(folder / "Data" / "Default-tasks.tsk").size(), 2u)
            << "the task only the closing path writes";
    }

    // The last branch names whatever is neither SIGTERM nor SIGHUP, so a signal added to the
    // values needs a branch of its own to keep the test names distinct.
    INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
        [](const ::testing::TestParamInfo<int>& info) {
            return std::string(info.param == SIGTERM ? "SIGTERM"
                    : info.param == SIGHUP           ? "SIGHUP"
                                                     : "SIGINT");
        });

    TEST_F(ProcessTest, ShouldRefuseASecondCopyAndTakeOverTheLockOfAKilledOne)
    {
        const auto tasksBefore = ReadBytes(folder / "Data" / "Default-tasks.tsk");
        {
            Child first(folder.Path(), home.Path());
            ASSERT_TRUE(first.WaitForLine("ready"));

            Child second(folder.Path(), home.Path());
            // The second copy's exit ends its output and so this wait; the lines read on the way
            // stay in lines for the checks below.
            EXPECT_FALSE(second.WaitForLine("ready"));
            const std::optional<int> status = second.WaitForEnd();
            ASSERT_TRUE(status.has_value());
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
            ASSERT_FALSE(second.lines.empty());
            EXPECT_TRUE(second.lines.front().starts_with("box: Tallowin is already open"))
                << second.lines.front();
            EXPECT_EQ(
                WorkspaceLock(folder / "Data").GetOutcome(), WorkspaceLock::Outcome::HeldElsewhere);

            first.Signal(SIGKILL); // a crash: nothing closes
            // SIGKILL takes effect asynchronously, so the lock and the files are looked at only
            // after the process is reaped.
            ASSERT_TRUE(first.WaitForEnd().has_value());
        }
        // The first copy had added a task in memory, so unchanged bytes show that the kill
        // bypassed the closing path.
        EXPECT_EQ(ReadBytes(folder / "Data" / "Default-tasks.tsk"), tasksBefore)
            << "neither copy wrote the task file";
        EXPECT_EQ(WorkspaceLock(folder / "Data").GetOutcome(), WorkspaceLock::Outcome::Held);
    }

    // Without its working folder the program would look for its data in no folder at all.
    TEST_F(ProcessTest, ShouldRefuseToStartInAWorkingFolderThatIsGone)
    {
        Child child(folder.Path(), home.Path(), "--remove-folder");
        EXPECT_FALSE(child.WaitForLine("ready"));
        const std::optional<int> status = child.WaitForEnd();
        ASSERT_TRUE(status.has_value());
        // The helper returns 1 when the form refuses its workspace but 2 for wrong arguments, so 1
        // also shows that the option was accepted.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1);
        ASSERT_FALSE(child.lines.empty());
        EXPECT_EQ(child.lines.front(),
            "box: Tallowin cannot read the folder it was started in, which holds its data:");
        EXPECT_FALSE(std::filesystem::exists(folder.Path())) << "nothing made in its place";
    }

} // namespace
} // namespace tallowin::testing
