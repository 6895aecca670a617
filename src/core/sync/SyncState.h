// What a calendar remembers of its sync with a CalDAV collection, in Data/<calendar>-caldav.sync:
// where and as whom it syncs (never the password), how often, the collection's sync-token and,
// for each resource last seen in step on both sides, its href, ETag and UID and the task it is
// (or none: a component the mapping cannot read, left on the server as it is).
//
// The file is UTF-8 text, one field per line, tab-separated, written whole:
//   tallowin-caldav-sync 1
//   url <TAB> URL          user <TAB> NAME        token <TAB> SYNC-TOKEN
//   origin <TAB> HEX       interval <TAB> MINUTES atstart <TAB> 0|1
//   item <TAB> TASK-ID <TAB> KEY <TAB> ETAG <TAB> UID <TAB> HREF [<TAB> applying]
//   adding <TAB> HREF      (after an applying item: it is being brought in as a new task)
//   sending <TAB> ITEM     (a write under way: the item's fields, tab-separated, as one value)
// Tabs, line ends and backslashes inside values are written as \t, \n, \r and \\.
#pragma once

#include "core/io/WholeFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowin::sync {

// The state file's own name; the calendar's name and a dash come before it (see DataPath).
inline constexpr std::string_view SyncStateFileName = "caldav.sync";

struct SyncItem {
    std::int32_t taskId = 0; // 0: a component we cannot map, kept on the server untouched
    std::uint64_t key = 0; // ContentKey of the task when last in step with the server
    std::string etag; // empty: not known, fetch before trusting it
    std::string uid;
    std::string href; // the resource's path on the server, as the server names it
    // The server's version was being written into the task when the state was saved: what the
    // task holds is ours, not the user's, and the next sync fetches the server's again.
    bool applying = false;
    // Being brought in as a new task under `taskId` (applying too): the task file may not hold
    // it yet, and a task of that id is this one only while its key is `key`, the one it was
    // given. A reader that knows only `applying` ignores the line and fetches the item again.
    bool adding = false;
    friend bool operator==(const SyncItem&, const SyncItem&) = default;
};

struct SyncState {
    std::string url; // the collection's URL
    std::string user;
    std::string syncToken; // empty: none yet, or the server has none (list ETags instead)
    std::string origin; // random hex naming this workspace's new resources on the server
    int intervalMinutes = 0; // sync every N minutes; 0: off
    bool atStartAndClose = false;
    std::vector<SyncItem> items;
    // The writes to the server under way when the state was saved: the resource `href` may
    // hold task `taskId` at `key`, as sent with `uid`, or still what `items` says (nothing, for
    // a new one). The next sync tells which from what the server holds.
    std::vector<SyncItem> sending;
    friend bool operator==(const SyncState&, const SyncState&) = default;

    [[nodiscard]] const SyncItem* ByHref(std::string_view href) const;
    [[nodiscard]] const SyncItem* ByTask(std::int32_t taskId) const;
};

struct [[nodiscard]] SyncStateRead {
    bool ok = true; // false: the file is there but damaged or unreadable: see error
    bool present = false; // false: no sync set up for this calendar
    std::string error;
    SyncState state;
    explicit operator bool() const { return ok; }
};

// The open calendar's state file (DataPath of SyncStateFileName).
std::filesystem::path SyncStatePath();

std::string EncodeSyncState(const SyncState& state);
// Reads what EncodeSyncState wrote; false (and a reason) for anything else.
bool DecodeSyncState(std::string_view text, SyncState& into, std::string& error);

// Files larger than this are refused as damaged: no calendar's state comes near it.
inline constexpr std::size_t MaxSyncStateBytes = std::size_t { 256 } << 20;

SyncStateRead ReadSyncState(const std::filesystem::path& path);
FileResult WriteSyncState(const std::filesystem::path& path, const SyncState& state);

// Points the state at the collection `url` as `user`: another url than the stored one starts
// afresh (no items, no token), keeping the interval and the start setting; an origin is made
// when there is none.
void SetTarget(SyncState& state, std::string url, std::string user);

// 16 random hex digits for SyncState::origin.
std::string NewOrigin();

} // namespace tallowin::sync
