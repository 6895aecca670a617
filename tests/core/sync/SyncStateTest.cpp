/*
 * Checks the saved state of a calendar sync: its text form, its file, and what a change of target
 * keeps. All three tests start from the state Sample() builds or use its encoded text, so a change
 * there reaches each of them. Damaged text goes through both the decoder and the file reader,
 * which must agree in refusing it.
 */
#include "core/sync/SyncState.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace tallowin;
using namespace tallowin::sync;

namespace {

SyncState Sample()
{
    SyncState s;
    s.url = "https://dav.example/user/cal/";
    s.user = "ann";
    s.syncToken = "http://radicale.org/ns/sync/abc";
    s.origin = "5f3a";
    s.intervalMinutes = 15;
    s.atStartAndClose = true;
    // The key has its top bit set, so it comes back equal only if all 64 bits are kept and read as
    // unsigned.
    s.items.push_back(
        { 1700000000, 0xFEDCBA9876543210ULL, "\"etag-1\"", "a@b", "/user/cal/a.ics" });
    // Values with the separators in them come back as they were.
    s.items.push_back({ 0, 0, "W/\"x\ty\"", "uid\\with\nbreaks\r", "/user/cal/tab\there.ics" });
    // The trailing true is the applying mark, set while a server version is being written into the
    // task; it must survive a killed sync.
    s.items.push_back({ 5, 1, "\"e5\"", "u5", "/user/cal/5.ics", true });
    return s;
}

TEST(SyncState, ShouldReadBackWhatItWrote)
{
    SyncState s = Sample();
    s.items.push_back({ 6, 2, "\"e6\"", "u6", "/user/cal/6\t.ics", true, true }); // being added
    s.sending
        = { { 7, 3, "", "u\t7", "/user/cal/7\\.ics" }, { 8, 4, "", "u8", "/user/cal/8.ics" } };
    SyncState back;
    std::string error;
    ASSERT_TRUE(DecodeSyncState(EncodeSyncState(s), back, error)) << error;
    EXPECT_EQ(back, s);

    tallowin::testing::TempFolder folder;
    ASSERT_TRUE(WriteSyncState(folder / "x-caldav.sync", s));
    const SyncStateRead read = ReadSyncState(folder / "x-caldav.sync");
    ASSERT_TRUE(read) << read.error;
    EXPECT_TRUE(read.present);
    EXPECT_EQ(read.state, s);
}

TEST(SyncState, ShouldTellAMissingFileFromADamagedOne)
{
    tallowin::testing::TempFolder folder;
    // A missing file is no failure: the result tests true and only present tells it from a state
    // that was read.
    const SyncStateRead missing = ReadSyncState(folder / "none");
    EXPECT_TRUE(missing);
    EXPECT_FALSE(missing.present);

    // Most entries append one bad line to this valid text, so a single bad line must fail the
    // whole decode.
    const std::string good = EncodeSyncState(Sample());
    const std::string damaged[] = {
        "",
        "tallowin-caldav-sync 2\n",
        good.substr(0, good.size() - 1), // the last line cut short
        good + "item\t1\tzz\t\"e\"\tu\t/h\n", // a key that is no hex number
        good + "item\t1\t0\t\"e\"\tu\t\n", // no href
        good + "item\t1\t0\t\"e\"\tu\n", // a field short
        good + "item\t1\t0\t\"e\"\tu\t/h\tdone\n", // an unknown mark
        good + "url\tbad\\escape\n",
        good + "interval\t-5\n",
        good + "atstart\tyes\n",
    };
    for (const std::string& text : damaged) {
        SyncState into;
        std::string error;
        EXPECT_FALSE(DecodeSyncState(text, into, error)) << text;
        EXPECT_FALSE(error.empty());
        tallowin::testing::WriteBytes(folder / "d", { text.begin(), text.end() });
        const SyncStateRead read = ReadSyncState(folder / "d");
        EXPECT_FALSE(read);
        // Failed yet present: a caller can tell this from a first sync, where nothing was saved.
        EXPECT_TRUE(read.present);
    }
}

TEST(SyncState, ShouldStartAfreshOnlyForAnotherCollection)
{
    SyncState s = Sample();
    // Same URL, other user: the three items of Sample() and the token stay.
    SetTarget(s, s.url, "bob");
    EXPECT_EQ(s.user, "bob");
    EXPECT_EQ(s.items.size(), 3U);
    EXPECT_FALSE(s.syncToken.empty());

    // Another URL drops items and token, which describe the old collection, but keeps the settings
    // and origin.
    SetTarget(s, "https://dav.example/user/other/", "bob");
    EXPECT_TRUE(s.items.empty());
    EXPECT_TRUE(s.syncToken.empty());
    EXPECT_EQ(s.intervalMinutes, 15);
    EXPECT_TRUE(s.atStartAndClose);
    EXPECT_EQ(s.origin, "5f3a");

    SyncState fresh;
    SetTarget(fresh, "https://a/", "u");
    EXPECT_EQ(fresh.origin.size(), 16U);
    SyncState other;
    SetTarget(other, "https://a/", "u");
    // Both states got the same URL and user, so the origin cannot be derived from those alone.
    EXPECT_NE(fresh.origin, other.origin);
}

} // namespace
