// The tests' program folder and a way to run the built tallowin-cli on it.
#pragma once

#include "core/month/CheckMarks.h"
#include "core/store/Occurrence.h"
#include "platform/WorkspaceLock.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace tallowin::testing {

struct Outcome {
    int status = -1;
    std::string out, err;
};

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder / "Data");
        std::filesystem::create_directory(config.Path() / "Orvane");
        ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1); // never the user's own setting
    }

    // Runs the program with its standard output into a file, or into `stdoutFile` when given.
    Outcome Run(const std::string& arguments, const std::string& stdoutFile = "",
        const char* program = TALLOWIN_CLI) const
    {
        const std::string command = std::string("'") + program + "' " + arguments + " >'"
            + (stdoutFile.empty() ? (output / "out").string() : stdoutFile) + "' 2>'"
            + (output / "err").string() + "'";
        Outcome o;
        const int raw = std::system(command.c_str());
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = Text(output / "out");
        o.err = Text(output / "err");
        return o;
    }

    std::string InFolder() const { return "--folder '" + folder.Path().string() + "' "; }

    void WriteTasks(const std::string& calendar, const std::vector<TaskRecord>& tasks) const
    {
        WriteTaskFile(folder / "Data" / (calendar + "-tasks.tsk"), tasks);
    }

    // Calendars Default, Work, the nameless one and then `more`, each holding one task on
    // 1 March 2008 whose id is the calendar's place here, from 1.
    void WriteCalendarsOfOneTask(const std::vector<std::string>& more = {}) const
    {
        std::vector<std::string> calendars { "Default", "Work", "" };
        calendars.insert(calendars.end(), more.begin(), more.end());
        for (std::size_t i = 0; i < calendars.size(); ++i)
            WriteTasks(calendars[i],
                { MakeTask(static_cast<std::int32_t>(i + 1),
                    "From " + (calendars[i].empty() ? "nameless" : calendars[i]),
                    EncodeDate(2008, 3, 1), EncodeDate(2008, 3, 1), OccurrenceKind::Once) });
    }

    void WriteSetting(const std::string& line) const
    {
        std::ofstream(config.Path() / "Orvane" / "Tallowin.conf") << "[General]\n" << line << "\n";
    }

    static std::string Text(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    TempFolder folder, config, output;
};

inline DayNumber D(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

inline std::string FormatDay(DayNumber day)
{
    const CivilDate c = DecodeDate(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

// The writing commands, on the Default calendar of the test's folder.
class CliWrites : public Cli {
protected:
    std::filesystem::path TaskFile() const { return folder / "Data" / "Default-tasks.tsk"; }
    std::vector<TaskRecord> Tasks() const { return ReadTaskFile(TaskFile()); }
    std::filesystem::path Memo(std::int32_t id) const
    {
        return folder / "Data" / ("Default-" + std::to_string(id));
    }
    // Every file of Data/ with its bytes, to see that nothing was written; the empty lock file
    // is made by the first writing command, as by the window.
    std::map<std::string, std::vector<unsigned char>> DataFiles() const
    {
        std::map<std::string, std::vector<unsigned char>> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "Data"))
            if (entry.is_regular_file() && entry.path().filename() != WorkspaceLock::FileName)
                files[entry.path().filename().string()] = ReadBytes(entry.path());
        return files;
    }
    std::int32_t Add(const std::string& options) const
    {
        const Outcome o = Run(InFolder() + "add " + options);
        EXPECT_EQ(o.status, 0) << options << ": " << o.err;
        return std::stoi(o.out);
    }
};

} // namespace tallowin::testing
