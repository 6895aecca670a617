// The sync's decisions, from what each side holds now and what both held at the last sync:
// which resources to fetch, which local tasks to change, add or delete, which resources to
// create, replace or delete on the server, and which changes on both sides are conflicts.
// Touches nothing; the caller carries the plan out.
//
// A side "changed" an item when its content differs from the last sync's: the task's
// ContentKey for ours, the ETag for the server's. Nothing is lost by any decision: a change
// beats a deletion on the other side, and a change on both sides keeps both versions (the
// server's as the task, ours as a copy) unless they are the same.
#pragma once

#include "core/sync/SyncState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tallowin::sync {

struct LocalTask {
    std::int32_t id = 0;
    std::uint64_t key = 0; // ContentKey now
};

struct RemoteMember {
    std::string href;
    std::string etag;
};

// What the server said its collection holds.
struct RemoteListing {
    // true: `members` is every resource of the collection (a PROPFIND, or a sync-collection
    // report without a token); false: only those changed since the state's token, and
    // `removed` those deleted since.
    bool complete = true;
    std::vector<RemoteMember> members;
    std::vector<std::string> removed;
};

// The resources the server holds that the state does not know at their ETag.
std::vector<std::string> HrefsToFetch(const SyncState& state, const RemoteListing& listing);

// A fetched resource as the mapping read it.
struct FetchedItem {
    std::string href;
    std::string etag;
    std::string uid;
    bool mappable = false; // false: kept on the server untouched, listed in the summary
    std::uint64_t key = 0; // ContentKey of the task it would become, when mappable
};

enum class Action {
    Keep, // in step: nothing to do; the state item stays
    Fetch, // the server's version becomes the task `taskId` (0: a new task)
    DeleteLocal, // the server deleted it and we did not change it
    Put, // our task goes to the server: If-Match `etag`, or If-None-Match * when etag is empty
    DeleteRemote, // we deleted it and the server did not change it
    Conflict, // both changed: the server's version becomes task `taskId`, ours a new copy
    Adopt, // both hold the same content: only the state learns the server's ETag
    Unmapped, // a component we cannot map: remembered, never deleted
    Forget, // gone from both sides: the state item goes
};

struct Decision {
    Action action = Action::Keep;
    std::int32_t taskId = 0;
    std::string href; // empty for a Put of a task the server does not hold yet
    std::string etag; // the server's current ETag (Put: the If-Match value)
    std::string uid;
    std::uint64_t key = 0; // Fetch, Adopt, Conflict: the key the task takes
    friend bool operator==(const Decision&, const Decision&) = default;
};

// One decision for every state item, local task and fetched resource. `fetched` holds what
// HrefsToFetch asked for; a resource asked for but missing from it was deleted in between.
// New local tasks that hold the same content as a new resource (a sync killed after sending
// them, or the same task made on both sides) are paired, not copied.
std::vector<Decision> Reconcile(const SyncState& state, const std::vector<LocalTask>& local,
    const RemoteListing& listing, const std::vector<FetchedItem>& fetched);

} // namespace tallowin::sync
