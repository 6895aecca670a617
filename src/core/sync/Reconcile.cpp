#include "core/sync/Reconcile.h"

#include <unordered_map>
#include <unordered_set>

namespace tallowin::sync {

namespace {
    enum class Remote { Same, Changed, Gone };

    struct RemoteView {
        bool complete = true;
        std::unordered_map<std::string_view, std::string_view> present; // href -> etag
        std::unordered_set<std::string_view> removed;

        explicit RemoteView(const RemoteListing& listing)
            : complete(listing.complete)
        {
            for (const RemoteMember& m : listing.members)
                present.emplace(m.href, m.etag);
            for (const std::string& href : listing.removed)
                removed.insert(href);
        }

        // How the server's copy of a state item stands now.
        [[nodiscard]] Remote Of(const SyncItem& item) const
        {
            const auto at = present.find(item.href);
            if (at == present.end())
                return complete || removed.contains(item.href) ? Remote::Gone : Remote::Same;
            return !item.etag.empty() && at->second == item.etag ? Remote::Same : Remote::Changed;
        }
    };
} // namespace

std::vector<std::string> HrefsToFetch(const SyncState& state, const RemoteListing& listing)
{
    std::unordered_map<std::string_view, const SyncItem*> known;
    for (const SyncItem& item : state.items)
        known.emplace(item.href, &item);
    std::vector<std::string> hrefs;
    std::unordered_set<std::string_view> listed;
    for (const RemoteMember& m : listing.members) {
        listed.insert(m.href);
        const auto at = known.find(m.href);
        if (at == known.end() || at->second->etag.empty() || at->second->etag != m.etag
            || at->second->applying)
            hrefs.push_back(m.href);
    }
    // What a killed sync was writing into the calendar is fetched again even when the server
    // did not change it since the token: the task may hold only part of it, or none. So is
    // what it was sending, to see whether it arrived.
    if (!listing.complete) {
        const std::unordered_set<std::string_view> removed(
            listing.removed.begin(), listing.removed.end());
        const auto ask = [&](const SyncItem& item) {
            if (!listed.contains(item.href) && !removed.contains(item.href)
                && listed.insert(item.href).second)
                hrefs.push_back(item.href);
        };
        for (const SyncItem& item : state.items)
            if (item.applying)
                ask(item);
        for (const SyncItem& item : state.sending)
            ask(item);
    }
    return hrefs;
}

std::vector<Decision> Reconcile(const SyncState& state, const std::vector<LocalTask>& local,
    const RemoteListing& listing, const std::vector<FetchedItem>& fetched)
{
    const RemoteView remote(listing);
    std::unordered_map<std::int32_t, const LocalTask*> localById;
    for (const LocalTask& t : local)
        localById.emplace(t.id, &t);
    std::unordered_map<std::string_view, const FetchedItem*> fetchedByHref;
    for (const FetchedItem& f : fetched)
        fetchedByHref.emplace(f.href, &f);

    // The writes a killed sync had under way: one the server holds as sent is in step, as if
    // its answer had come; one overwritten since has what was sent for its last version; a
    // new resource the server does not hold is sent again.
    std::vector<SyncItem> items = state.items;
    std::unordered_map<std::string_view, std::size_t> itemAt;
    for (std::size_t i = 0; i < state.items.size(); ++i)
        itemAt.emplace(state.items[i].href, i);
    std::vector<const SyncItem*> unsent;
    for (const SyncItem& p : state.sending) {
        const auto f = fetchedByHref.find(p.href);
        const FetchedItem* got = f == fetchedByHref.end() ? nullptr : f->second;
        const bool arrived = got && got->mappable && got->key == p.key;
        const SyncItem sent { p.taskId, p.key, arrived ? got->etag : std::string(), p.uid, p.href };
        if (const auto at = itemAt.find(p.href); at != itemAt.end()) {
            if (arrived && !items[at->second].applying)
                items[at->second] = sent;
        } else if (got || (!listing.complete && remote.removed.contains(p.href))) {
            itemAt.emplace(p.href, items.size()); // there, or deleted there since it arrived
            items.push_back(sent);
        } else {
            unsent.push_back(&p);
        }
    }

    std::vector<Decision> out;
    std::unordered_set<std::int32_t> linked; // local tasks a state item speaks for
    std::unordered_set<std::string_view> knownHrefs;
    for (const SyncItem& s : items) {
        knownHrefs.insert(s.href);
        Remote r = remote.Of(s);
        const auto f = fetchedByHref.find(s.href);
        const FetchedItem* got = f == fetchedByHref.end() ? nullptr : f->second;
        if (r == Remote::Changed && !got)
            r = Remote::Gone; // deleted between the listing and the fetch
        if (s.applying)
            r = got ? Remote::Changed : Remote::Gone; // it was asked for, whatever the listing
        const auto l = s.taskId != 0 ? localById.find(s.taskId) : localById.end();
        const LocalTask* mine = l == localById.end() ? nullptr : l->second;
        // A task being added is ours only as it was given; one that differs took the free id
        // afterwards (or was changed since) and goes on as a task of its own.
        if (s.adding && mine && mine->key != s.key)
            mine = nullptr;
        if (mine)
            linked.insert(mine->id);
        // What a killed sync left half-written in the task is no change of the user's.
        const bool changedHere = mine && mine->key != s.key && !s.applying;
        const auto decide
            = [&](Action action, std::int32_t taskId, std::string etag, std::uint64_t key) {
                  out.push_back({ action, taskId, s.href, std::move(etag), s.uid, key });
              };
        if (r == Remote::Gone) {
            if (changedHere)
                decide(Action::Put, mine->id, {}, mine->key); // changed here, deleted there
            else if (mine)
                decide(Action::DeleteLocal, mine->id, {}, 0);
            else
                decide(Action::Forget, 0, {}, 0);
            continue;
        }
        if (r == Remote::Same) {
            if (s.taskId == 0)
                decide(Action::Unmapped, 0, s.etag, 0);
            else if (!mine)
                decide(Action::DeleteRemote, 0, s.etag, 0);
            else if (changedHere)
                decide(Action::Put, mine->id, s.etag, mine->key);
            else
                decide(Action::Keep, mine->id, s.etag, s.key);
            continue;
        }
        // Changed on the server.
        if (!got->mappable) {
            // Never overwritten: our task, if any, goes on without it as a new resource.
            if (mine)
                linked.erase(mine->id);
            out.push_back({ Action::Unmapped, 0, s.href, got->etag, got->uid, 0 });
        } else if (!mine) {
            out.push_back({ Action::Fetch, 0, s.href, got->etag, got->uid, got->key });
        } else if (mine->key == got->key) {
            // Already the server's version: a killed sync may have written it whole.
            out.push_back({ Action::Adopt, mine->id, s.href, got->etag, got->uid, got->key });
        } else if (!changedHere) {
            out.push_back({ Action::Fetch, mine->id, s.href, got->etag, got->uid, got->key });
        } else {
            out.push_back({ Action::Conflict, mine->id, s.href, got->etag, got->uid, got->key });
        }
    }

    for (const SyncItem* p : unsent) {
        const auto l = localById.find(p->taskId);
        if (l == localById.end() || !linked.insert(p->taskId).second)
            continue; // deleted here before it was sent
        out.push_back({ Action::Put, p->taskId, p->href, {}, p->uid, l->second->key });
    }

    // New on the server, by content, for pairing with new tasks of ours.
    std::unordered_multimap<std::uint64_t, const FetchedItem*> newByKey;
    std::unordered_set<const FetchedItem*> paired;
    for (const FetchedItem& f : fetched)
        if (!knownHrefs.contains(f.href) && f.mappable)
            newByKey.emplace(f.key, &f);
    for (const LocalTask& t : local) {
        if (linked.contains(t.id))
            continue;
        const auto same = newByKey.find(t.key);
        if (same != newByKey.end()) {
            const FetchedItem& f = *same->second;
            out.push_back({ Action::Adopt, t.id, f.href, f.etag, f.uid, f.key });
            paired.insert(&f);
            newByKey.erase(same);
        } else {
            out.push_back({ Action::Put, t.id, {}, {}, {}, t.key });
        }
    }
    for (const FetchedItem& f : fetched) {
        if (knownHrefs.contains(f.href) || paired.contains(&f))
            continue;
        out.push_back({ f.mappable ? Action::Fetch : Action::Unmapped, 0, f.href, f.etag, f.uid,
            f.mappable ? f.key : 0 });
    }
    return out;
}

} // namespace tallowin::sync
