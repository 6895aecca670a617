// Finding tasks by the words of their names and memos, the folding that ignores case and
// accents, the rule in words and the occurrence a found task is shown on.
#include "core/search/TaskSearch.h"

#include "core/search/TextFold.h"
#include "core/store/Calenderclasses.h"
#include "support/TaskFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <map>

namespace tallowin {
namespace {

    using testing::MakeTask;
    using K = OccurrenceKind;

    DayNumber D(int y, int m, int d)
    {
        return EncodeDate(y, m, d);
    }

    // Both foldings give UTF-8, so their results can be compared whichever encoding the text came
    // in. Some letters grow into two (œ to oe, ß to ss, æ to ae, þ to th), so a folded text can be
    // longer than its source. The literal is broken after \xDF and \xC6 because a hex escape takes
    // every hex digit that follows, and the next letters, e and b, are such digits.
    TEST(TextFold, IgnoresCaseAndAccentsOfWindows1252AndUtf8Alike)
    {
        // "Café Ÿpres ŒUVRE Straße Æble Þing" in Windows-1252, and the same in UTF-8.
        const std::string cp1252 = "Caf\xE9 \x9Fpres \x8CUVRE Stra\xDF"
                                   "e \xC6"
                                   "ble \xDEing";
        EXPECT_EQ(FoldCp1252(cp1252), "cafe ypres oeuvre strasse aeble thing");
        EXPECT_EQ(FoldUtf8("Café Ÿpres ŒUVRE Straße Æble Þing"), FoldCp1252(cp1252));
        // A decomposed accent (e and U+0301) folds as the composed letter does.
        EXPECT_EQ(FoldUtf8("Cafe\xCC\x81"), "cafe");
        // Not letters: kept as their characters; bytes that are not UTF-8 stay as read.
        EXPECT_EQ(FoldCp1252("\x80 \xD7 1\xBD"), "€ × 1½");
        // Ж keeps its case, and neither the stray \xFF nor the \xC3 that lacks its second byte is
        // dropped or replaced.
        EXPECT_EQ(FoldUtf8("Ж \xFF\xC3"), "Ж \xFF\xC3");
    }

    // Duplicates are found after folding: Café and café differ as typed, but both become cafe,
    // which is kept once. Blanks alone give no words, and FindTasks takes an empty word list as a
    // match for every task.
    TEST(TextFold, QueryWordsAreFoldedSplitAtSpacesAndEachKeptOnce)
    {
        EXPECT_EQ(
            QueryWords("  Café\tDENTIST café  "), (std::vector<std::string> { "cafe", "dentist" }));
        EXPECT_TRUE(QueryWords(" \t ").empty());
    }

    // Fills the global task list and an index over it before each test. Find joins two sources of
    // words: names come from index_, memos from memos_ through a callback that looks them up by
    // task id.
    class TaskSearch : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // The list is global, so tasks left in it by an earlier test would be found here too.
            ResetTaskListForTesting();
            AppendTask(MakeTask(1, "Dentist appointment", D(2026, 12, 7), 0, K::Once));
            AppendTask(MakeTask(2, "Caf\xE9 with Ana", D(2026, 12, 1), D(2027, 12, 31), K::Weekly));
            AppendTask(MakeTask(3, "Pay rent", D(2026, 1, 1), D(2030, 1, 1), K::Monthly));
            // Task 5 goes in before task 4, so list order and id order differ and the expected
            // results show which one counts.
            AppendTask(MakeTask(5, "Team sync", D(2026, 1, 5), D(2027, 1, 1), K::Daily, 0x12));
            // Ends before it starts: on no day.
            AppendTask(MakeTask(4, "Broken dentist", D(2026, 5, 1), D(2026, 4, 1), K::Weekly));
            // Memos are stored folded, since Find hands them to FindTasks as they are: Øtsuka
            // becomes otsuka and CAFÉ becomes cafe.
            memos_[3] = FoldUtf8("Landlord: Mr Øtsuka, transfer to the CAFÉ account");
            memos_[5] = FoldUtf8("Agenda: dentist schedule");
            // Has to follow the appends, because the index is built from the list as it stands
            // now.
            index_.Rebuild(TaskList);
        }
        void TearDown() override { ResetTaskListForTesting(); }

        std::vector<std::int32_t> Find(const std::string& query)
        {
            const std::vector<std::uint32_t> found
                = FindTasks(index_, QueryWords(query), [this](std::int32_t id) {
                      // Null stands for a task without a memo. Otherwise the pointer leads into
                      // memos_, which must not change while the search runs.
                      const auto memo = memos_.find(id);
                      return memo == memos_.end() ? nullptr : &memo->second;
                  });
            std::vector<std::int32_t> ids;
            // FindTasks gives positions in the index, not ids, so each one is turned into its task
            // through the same index.
            for (const std::uint32_t i : found)
                ids.push_back(index_.Task(i)->record.id);
            return ids;
        }

        std::map<std::int32_t, std::string> memos_;
        TaskNameIndex index_;
    };

    TEST_F(TaskSearch, FindsByEveryWordInNameOrMemoInListOrder)
    {
        // The words of a query may be spread over name and memo, but none may be left over: "rent
        // landlord dentist" finds nothing, since task 3 has rent in its name and landlord in its
        // memo, but dentist in neither.
        const struct {
            const char* query;
            std::vector<std::int32_t> ids;
        } cases[] = {
            { "", { 1, 2, 3, 5, 4 } }, // all, the task on no day too
            { "DENTIST", { 1, 5, 4 } }, // case; 5 by its memo only, between name matches
            { "cafe", { 2, 3 } }, // an accent in the name (Windows-1252) and in the memo
            { "CAFÉ", { 2, 3 } }, { "otsuka", { 3 } }, // a memo-only match
            { "dentist appointment", { 1 } }, // every word must match
            { "appointment dentist", { 1 } }, // in any order
            { "sync schedule", { 5 } }, // one word in the name, the other in the memo
            { "broken", { 4 } }, // the task on no day
            { "rent landlord dentist", {} }, { "zebra", {} }, // no match
        };
        for (const auto& c : cases)
            EXPECT_EQ(Find(c.query), c.ids) << c.query;
    }

    TEST_F(TaskSearch, IndexFollowsTheListWhenRebuilt)
    {
        // Find goes through the index, so a changed list needs a Rebuild before the next search.
        // Task 5 still matches by its memo, because memos are tied to ids and not to positions.
        RemoveTask(FindTask(1));
        AppendTask(MakeTask(6, "Dentist again", D(2027, 1, 4), 0, K::Once));
        index_.Rebuild(TaskList);
        EXPECT_EQ(Find("dentist"), (std::vector<std::int32_t> { 5, 4, 6 }));
    }

    // The text is given back only while the caller's stamp equals the one it was stored with, so a
    // caller takes a fresh stamp of the file before asking the cache.
    TEST(MemoTextCache, KeepsTextUntilTheFileChanges)
    {
        testing::TempFolder folder;
        const std::filesystem::path file = folder / "memo";
        EXPECT_FALSE(StampOf(file));
        EXPECT_FALSE(StampOf(folder.Path())); // a folder is no memo
        testing::WriteBytes(file, { 'o', 'n', 'e' });
        const std::optional<FileStamp> first = StampOf(file);
        ASSERT_TRUE(first);
        MemoTextCache cache;
        cache.Store(file.string(), *first, "one");
        // Ends the test on null, because the next line dereferences the result.
        ASSERT_NE(cache.Find(file.string(), *first), nullptr);
        EXPECT_EQ(*cache.Find(file.string(), *first), "one");
        // Five bytes replace three, so the file changes in length as well as being written again.
        testing::WriteBytes(file, { 't', 'h', 'r', 'e', 'e' });
        const std::optional<FileStamp> second = StampOf(file);
        ASSERT_TRUE(second);
        EXPECT_NE(*first, *second);
        EXPECT_EQ(cache.Find(file.string(), *second), nullptr);
    }

    TEST(RuleInWords, TellsEachKindAndItsExtensions)
    {
        // Both helpers take the record by value and return the changed copy, so a case fits in one
        // expression and the two can be nested.
        auto every = [](TaskRecord t, int n) {
            SetInterval(t, n);
            return t;
        };
        auto flagged = [](TaskRecord t, std::uint8_t flags) {
            t.recurFlags = flags;
            return t;
        };
        // Weekly, Monthly and Yearly take their day from the start date: 14 December 2026 is a
        // Monday, hence "every Monday". OnThe takes it from the ordinal and the weekday, where 3
        // is Tuesday and 6 is Friday, and LastWeekday wins over the stored ordinal 4. The 11th and
        // the 22nd check that the ending doesn't follow from the last digit alone.
        const struct {
            TaskRecord task;
            const char* words;
        } cases[] = {
            { MakeTask(1, "x", D(2026, 12, 16), 0, K::Once), "once" },
            // 0x12: Monday and Thursday; 0x2A: Monday, Wednesday and Friday.
            { MakeTask(1, "x", D(2026, 12, 16), NoEndDay, K::Daily, 0x12),
                "every Monday and Thursday" },
            { MakeTask(1, "x", D(2026, 12, 16), NoEndDay, K::Daily, 0x2A),
                "every Monday, Wednesday and Friday" },
            { MakeTask(1, "x", D(2026, 12, 16), NoEndDay, K::Daily, 0x7F), "every day" },
            { every(MakeTask(1, "x", D(2026, 12, 16), NoEndDay, K::Daily, 0x12), 2),
                "every 2 weeks on Monday and Thursday" },
            { MakeTask(1, "x", D(2026, 12, 14), NoEndDay, K::Weekly), "every Monday" },
            { every(MakeTask(1, "x", D(2026, 12, 14), NoEndDay, K::Weekly), 3),
                "every 3 weeks on Monday" },
            { MakeTask(1, "x", D(2026, 12, 15), NoEndDay, K::Monthly), "monthly on the 15th" },
            { flagged(
                  MakeTask(1, "x", D(2026, 12, 31), NoEndDay, K::Monthly), RecurFlag::OrLastDay),
                "monthly on the 31st or the last day" },
            { flagged(MakeTask(1, "x", D(2026, 12, 31), NoEndDay, K::Monthly),
                  RecurFlag::LastDayOfMonth),
                "monthly on the last day" },
            { MakeTask(1, "x", D(2026, 12, 8), NoEndDay, K::OnThe, 0, 2, 3), "the 2nd Tuesday" },
            { every(flagged(MakeTask(1, "x", D(2026, 12, 25), NoEndDay, K::OnThe, 0, 4, 6),
                        RecurFlag::LastWeekday),
                  3),
                "the last Friday every 3 months" },
            { MakeTask(1, "x", D(2028, 2, 29), NoEndDay, K::Yearly), "yearly on 29 February" },
            { every(MakeTask(1, "x", D(2028, 2, 29), NoEndDay, K::Yearly), 4),
                "every 4 years on 29 February" },
            { MakeTask(1, "x", D(2026, 12, 11), NoEndDay, K::Monthly), "monthly on the 11th" },
            { MakeTask(1, "x", D(2026, 12, 22), NoEndDay, K::Monthly), "monthly on the 22nd" },
        };
        for (const auto& c : cases)
            EXPECT_EQ(RuleInWords(c.task), c.words);
    }

    TEST(ShownOccurrence, IsTheNextFromTodayElseTheLastElseNone)
    {
        // A Saturday, so the weekly Monday task is shown two days later, on the 21st. The ended
        // one is searched back from its end, Tuesday 30 June, to Monday 29 June, and the yearly
        // one falls back to 2024, the last leap year before its end.
        const DayNumber today = D(2026, 12, 19);
        const struct {
            const char* what;
            TaskRecord task;
            std::optional<DayNumber> shown;
        } cases[] = {
            { "next Monday", MakeTask(1, "x", D(2026, 1, 5), NoEndDay, K::Weekly),
                D(2026, 12, 21) },
            { "today itself", MakeTask(1, "x", D(2026, 12, 19), 0, K::Once), today },
            { "a past once task", MakeTask(1, "x", D(2020, 3, 4), 0, K::Once), D(2020, 3, 4) },
            { "the last Monday of an ended task",
                MakeTask(1, "x", D(2026, 1, 5), D(2026, 6, 30), K::Weekly), D(2026, 6, 29) },
            { "the last 29 February, years back",
                MakeTask(1, "x", D(2000, 2, 29), D(2026, 1, 1), K::Yearly), D(2024, 2, 29) },
            { "an end before the start", MakeTask(1, "x", D(2026, 5, 1), D(2026, 4, 1), K::Weekly),
                std::nullopt },
            { "no weekday ticked", MakeTask(1, "x", D(2026, 1, 1), D(2026, 4, 1), K::Daily, 0),
                std::nullopt },
        };
        for (const auto& c : cases)
            EXPECT_EQ(ShownOccurrence(c.task, today), c.shown) << c.what;
    }

} // namespace
} // namespace tallowin
