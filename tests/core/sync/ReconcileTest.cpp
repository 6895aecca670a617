#include "core/sync/Reconcile.h"

#include <gtest/gtest.h>

using namespace tallowin::sync;

namespace {

// One item in step at the last sync: task 7, key 70, resource /c/7.ics at ETag "e1".
SyncState OneItem(std::int32_t taskId = 7)
{
    SyncState s;
    s.items.push_back({ taskId, 70, "\"e1\"", "uid-7", "/c/7.ics" });
    return s;
}

struct Case {
    const char* what;
    std::vector<LocalTask> local;
    RemoteListing listing;
    std::vector<FetchedItem> fetched;
    Decision expected;
};

// Every decision for one state, from what each side holds.
struct Decisions {
    const char* what;
    std::vector<LocalTask> local;
    RemoteListing listing;
    std::vector<FetchedItem> fetched;
    std::vector<Decision> expected;
};

TEST(Reconcile, ShouldDecideEachCombinationOfChanges)
{
    const RemoteListing same { true, { { "/c/7.ics", "\"e1\"" } }, {} };
    const RemoteListing changed { true, { { "/c/7.ics", "\"e2\"" } }, {} };
    const RemoteListing gone { true, {}, {} };
    const FetchedItem serverVersion { "/c/7.ics", "\"e2\"", "uid-7", true, 90 };
    const Case cases[] = {
        { "in step", { { 7, 70 } }, same, {},
            { Action::Keep, 7, "/c/7.ics", "\"e1\"", "uid-7", 70 } },
        { "changed here", { { 7, 71 } }, same, {},
            { Action::Put, 7, "/c/7.ics", "\"e1\"", "uid-7", 71 } },
        { "changed there", { { 7, 70 } }, changed, { serverVersion },
            { Action::Fetch, 7, "/c/7.ics", "\"e2\"", "uid-7", 90 } },
        { "changed on both sides", { { 7, 71 } }, changed, { serverVersion },
            { Action::Conflict, 7, "/c/7.ics", "\"e2\"", "uid-7", 90 } },
        { "changed alike on both sides", { { 7, 90 } }, changed, { serverVersion },
            { Action::Adopt, 7, "/c/7.ics", "\"e2\"", "uid-7", 90 } },
        { "deleted here", {}, same, {},
            { Action::DeleteRemote, 0, "/c/7.ics", "\"e1\"", "uid-7", 0 } },
        { "deleted there", { { 7, 70 } }, gone, {},
            { Action::DeleteLocal, 7, "/c/7.ics", "", "uid-7", 0 } },
        { "deleted there, changed here", { { 7, 71 } }, gone, {},
            { Action::Put, 7, "/c/7.ics", "", "uid-7", 71 } },
        { "deleted here, changed there", {}, changed, { serverVersion },
            { Action::Fetch, 0, "/c/7.ics", "\"e2\"", "uid-7", 90 } },
        { "deleted on both sides", {}, gone, {},
            { Action::Forget, 0, "/c/7.ics", "", "uid-7", 0 } },
        { "listed as changed, gone by the fetch", { { 7, 70 } }, changed, {},
            { Action::DeleteLocal, 7, "/c/7.ics", "", "uid-7", 0 } },
        // A listing of changes since the token that does not name the item: unchanged there.
        { "not in a listing of changes", { { 7, 71 } }, { false, {}, {} }, {},
            { Action::Put, 7, "/c/7.ics", "\"e1\"", "uid-7", 71 } },
        { "removed in a listing of changes", { { 7, 70 } }, { false, {}, { "/c/7.ics" } }, {},
            { Action::DeleteLocal, 7, "/c/7.ics", "", "uid-7", 0 } },
    };
    for (const Case& c : cases) {
        const std::vector<Decision> d = Reconcile(OneItem(), c.local, c.listing, c.fetched);
        ASSERT_EQ(d.size(), 1U) << c.what;
        EXPECT_EQ(d[0], c.expected) << c.what;
    }
}

TEST(Reconcile, ShouldTakeWhatAKilledSyncLeftHalfWrittenForItsOwnWork)
{
    // Killed while writing the server's version "e2" into task 7: the task is neither ours nor
    // theirs, and the state still holds the last sync's key and ETag.
    SyncState s = OneItem();
    s.items[0].applying = true;
    const RemoteListing listing { true, { { "/c/7.ics", "\"e2\"" } }, {} };
    EXPECT_EQ(HrefsToFetch(s, listing), std::vector<std::string> { "/c/7.ics" });
    const FetchedItem server { "/c/7.ics", "\"e2\"", "uid-7", true, 90 };
    const std::vector<Decision> d = Reconcile(s, { { 7, 75 } }, listing, { server });
    EXPECT_EQ(
        d, (std::vector<Decision> { { Action::Fetch, 7, "/c/7.ics", "\"e2\"", "uid-7", 90 } }));
    // Even at the ETag the state knows, the server's version is fetched and written again.
    const RemoteListing same { true, { { "/c/7.ics", "\"e1\"" } }, {} };
    EXPECT_EQ(HrefsToFetch(s, same), std::vector<std::string> { "/c/7.ics" });
}

TEST(Reconcile, ShouldKnowATaskAKilledSyncWasAddingOnlyAsItWasGiven)
{
    // Killed while bringing /c/9.ics in as the new task 9 of key 90: the task file may or may
    // not hold it, and a task that took the free id 9 since is another one.
    SyncState s;
    s.items.push_back({ 9, 90, "\"e1\"", "uid-9", "/c/9.ics", true, true });
    const RemoteListing listed { true, { { "/c/9.ics", "\"e1\"" } }, {} };
    const RemoteListing changed { true, { { "/c/9.ics", "\"e2\"" } }, {} };
    const FetchedItem asGiven { "/c/9.ics", "\"e1\"", "uid-9", true, 90 };
    const FetchedItem newer { "/c/9.ics", "\"e2\"", "uid-9", true, 95 };
    const Decision fetchNew { Action::Fetch, 0, "/c/9.ics", "\"e1\"", "uid-9", 90 };
    const Decisions cases[] = {
        { "never written", {}, listed, { asGiven }, { fetchNew } },
        { "written whole", { { 9, 90 } }, listed, { asGiven },
            { { Action::Adopt, 9, "/c/9.ics", "\"e1\"", "uid-9", 90 } } },
        { "written, changed there since", { { 9, 90 } }, changed, { newer },
            { { Action::Fetch, 9, "/c/9.ics", "\"e2\"", "uid-9", 95 } } },
        { "another task took its id", { { 9, 33 } }, listed, { asGiven },
            { fetchNew, { Action::Put, 9, "", "", "", 33 } } },
        { "never written, deleted there", {}, { true, {}, {} }, {},
            { { Action::Forget, 0, "/c/9.ics", "", "uid-9", 0 } } },
        { "written, deleted there", { { 9, 90 } }, { true, {}, {} }, {},
            { { Action::DeleteLocal, 9, "/c/9.ics", "", "uid-9", 0 } } },
        // Not in a listing of changes, and gone when asked for: never taken for deleted here.
        { "never written, not found", {}, { false, {}, {} }, {},
            { { Action::Forget, 0, "/c/9.ics", "", "uid-9", 0 } } },
    };
    for (const Decisions& c : cases)
        EXPECT_EQ(Reconcile(s, c.local, c.listing, c.fetched), c.expected) << c.what;
    // A listing of changes since the token need not name it: it is asked for all the same.
    EXPECT_EQ(HrefsToFetch(s, { false, {}, {} }), std::vector<std::string> { "/c/9.ics" });
    EXPECT_EQ(HrefsToFetch(s, { false, {}, { "/c/9.ics" } }), std::vector<std::string> {});
}

TEST(Reconcile, ShouldTellTheWritesAKilledSyncHadUnderWayFromAnotherMachines)
{
    // Killed while sending task 5 (key 50) as the new /c/5.ics, and task 7 (key 71) over the
    // /c/7.ics the state knows at "e1" with key 70: the answers were never saved.
    SyncState s = OneItem();
    s.sending = { { 5, 50, "", "uid-5", "/c/5.ics" }, { 7, 71, "", "uid-7", "/c/7.ics" } };
    const RemoteListing arrived { true, { { "/c/5.ics", "\"a\"" }, { "/c/7.ics", "\"e2\"" } }, {} };
    const std::vector<FetchedItem> asSent { { "/c/5.ics", "\"a\"", "uid-5", true, 50 },
        { "/c/7.ics", "\"e2\"", "uid-7", true, 71 } };
    const Decision keep5 { Action::Keep, 5, "/c/5.ics", "\"a\"", "uid-5", 50 };
    const Decision keep7 { Action::Keep, 7, "/c/7.ics", "\"e2\"", "uid-7", 71 };
    const Decisions cases[] = {
        { "both arrived", { { 5, 50 }, { 7, 71 } }, arrived, asSent, { keep7, keep5 } },
        { "arrived, changed here since", { { 5, 55 }, { 7, 71 } }, arrived, asSent,
            { keep7, { Action::Put, 5, "/c/5.ics", "\"a\"", "uid-5", 55 } } },
        { "arrived, changed there since", { { 5, 50 }, { 7, 71 } },
            { true, { { "/c/5.ics", "\"b\"" }, { "/c/7.ics", "\"e2\"" } }, {} },
            { { "/c/5.ics", "\"b\"", "uid-5", true, 59 }, asSent[1] },
            { keep7, { Action::Fetch, 5, "/c/5.ics", "\"b\"", "uid-5", 59 } } },
        // Neither arrived: the new one is sent again under its name, the other over "e1".
        { "neither arrived", { { 5, 50 }, { 7, 71 } }, { true, { { "/c/7.ics", "\"e1\"" } }, {} },
            {},
            { { Action::Put, 7, "/c/7.ics", "\"e1\"", "uid-7", 71 },
                { Action::Put, 5, "/c/5.ics", "", "uid-5", 50 } } },
        { "arrived, deleted there since", { { 5, 50 }, { 7, 71 } }, { false, {}, { "/c/5.ics" } },
            {},
            { { Action::Put, 7, "/c/7.ics", "\"e1\"", "uid-7", 71 },
                { Action::DeleteLocal, 5, "/c/5.ics", "", "uid-5", 0 } } },
        { "deleted here before it was sent", { { 7, 71 } },
            { true, { { "/c/7.ics", "\"e1\"" } }, {} }, {},
            { { Action::Put, 7, "/c/7.ics", "\"e1\"", "uid-7", 71 } } },
    };
    for (const Decisions& c : cases)
        EXPECT_EQ(Reconcile(s, c.local, c.listing, c.fetched), c.expected) << c.what;
    // A listing of changes need not name them: they are asked for.
    EXPECT_EQ(
        HrefsToFetch(s, { false, {}, {} }), (std::vector<std::string> { "/c/5.ics", "/c/7.ics" }));
}

TEST(Reconcile, ShouldFetchOnlyWhatTheStateDoesNotKnowAtItsEtag)
{
    SyncState s = OneItem();
    s.items.push_back({ 8, 80, "", "uid-8", "/c/8.ics" }); // sent, its ETag never learnt
    const RemoteListing listing { true,
        { { "/c/7.ics", "\"e1\"" }, { "/c/8.ics", "\"e8\"" }, { "/c/new.ics", "\"n\"" } }, {} };
    EXPECT_EQ(HrefsToFetch(s, listing), (std::vector<std::string> { "/c/8.ics", "/c/new.ics" }));
}

TEST(Reconcile, ShouldPairNewTasksWithNewResourcesOfTheSameContent)
{
    // A sync killed after sending task 5: the server holds it, the state does not know it.
    const std::vector<LocalTask> local { { 5, 50 }, { 6, 60 } };
    const RemoteListing listing { true, { { "/c/5.ics", "\"a\"" }, { "/c/x.ics", "\"b\"" } }, {} };
    const std::vector<FetchedItem> fetched { { "/c/5.ics", "\"a\"", "u5", true, 50 },
        { "/c/x.ics", "\"b\"", "ux", true, 99 } };
    const std::vector<Decision> d = Reconcile({}, local, listing, fetched);
    const std::vector<Decision> expected {
        { Action::Adopt, 5, "/c/5.ics", "\"a\"", "u5", 50 },
        { Action::Put, 6, "", "", "", 60 },
        { Action::Fetch, 0, "/c/x.ics", "\"b\"", "ux", 99 },
    };
    EXPECT_EQ(d, expected);
}

TEST(Reconcile, ShouldNeverDeleteOrOverwriteWhatItCannotMap)
{
    const FetchedItem journal { "/c/j.ics", "\"j2\"", "uj", false, 0 };
    // Known unmapped and unchanged; new unmapped; and our task's resource turned unmappable.
    SyncState s = OneItem();
    s.items.push_back({ 0, 0, "\"j1\"", "uk", "/c/k.ics" });
    const RemoteListing listing { true,
        { { "/c/7.ics", "\"e2\"" }, { "/c/k.ics", "\"j1\"" }, { "/c/j.ics", "\"j2\"" } }, {} };
    const FetchedItem turned { "/c/7.ics", "\"e2\"", "uid-7", false, 0 };
    const std::vector<Decision> d = Reconcile(s, { { 7, 70 } }, listing, { turned, journal });
    const std::vector<Decision> expected {
        { Action::Unmapped, 0, "/c/7.ics", "\"e2\"", "uid-7", 0 },
        { Action::Unmapped, 0, "/c/k.ics", "\"j1\"", "uk", 0 },
        { Action::Put, 7, "", "", "", 70 }, // our task goes on as a resource of its own
        { Action::Unmapped, 0, "/c/j.ics", "\"j2\"", "uj", 0 },
    };
    EXPECT_EQ(d, expected);
}

} // namespace
