/*
 * Turns a sync state into escaped, tab-separated text and back, reads and writes that text as one
 * whole file, and points a state at a collection. Writing goes from the state through the item and
 * line helpers into a single string. Reading splits each line at its raw tabs first and unescapes
 * the pieces afterwards, an order that keeps a tab inside a value from being taken for a
 * separator. The parser stops at the first damaged line, and the file reader passes that on as a
 * failed result with the path in front of the reason. Nothing is shared between calls, so the
 * state passed in or returned is all there is.
 */
#include "core/sync/SyncState.h"

#include "core/workspace/Workspace.h"

#include <charconv>
#include <random>
#include <unordered_set>

namespace tallowin::sync {

namespace {
    // Compared byte for byte when reading, so changing this text makes existing state files
    // unreadable.
    constexpr std::string_view Header = "tallowin-caldav-sync 1";

    // After this no raw tab or line feed is left in a value, which is what lets the reader split
    // on them blindly. The backslash must be escaped too, or a value holding a backslash followed
    // by t would come back as a tab.
    void AppendEscaped(std::string& out, std::string_view value)
    {
        for (const char c : value) {
            switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
            }
        }
    }

    // Strict inverse of AppendEscaped: a lone backslash at the end or an escape that it never
    // writes gives nullopt, so damage is noticed instead of being read as a different value.
    std::optional<std::string> Unescaped(std::string_view value)
    {
        std::string out;
        out.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] != '\\') {
                out += value[i];
                continue;
            }
            if (++i == value.size())
                return std::nullopt;
            switch (value[i]) {
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return std::nullopt;
            }
        }
        return out;
    }

    // Empty fields are kept, since an item's ETag or UID may be empty and the later fields must
    // not shift. An empty line gives one empty field, and "url" followed by a tab gives two. The
    // views point into the caller's text.
    std::vector<std::string_view> Fields(std::string_view line)
    {
        std::vector<std::string_view> fields;
        for (std::size_t at = 0;;) {
            const std::size_t tab = line.find('\t', at);
            fields.push_back(line.substr(at, tab == std::string_view::npos ? tab : tab - at));
            if (tab == std::string_view::npos)
                return fields;
            at = tab + 1;
        }
    }

    // The whole text must be the number: "12x", an empty field, a leading space and a value too
    // large for the type are all refused. The target may already be overwritten when this returns
    // false, as with "12x".
    template <typename Number> bool ParseNumber(std::string_view text, Number& into, int base = 10)
    {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), into, base);
        return ec == std::errc {} && end == text.data() + text.size() && !text.empty();
    }

    void AppendLine(std::string& out, std::string_view name, std::string_view value)
    {
        out += name;
        out += '\t';
        AppendEscaped(out, value);
        out += '\n';
    }

    // An item's fields, tab-separated and escaped: TASK-ID, KEY, ETAG, UID, HREF.
    std::string ItemFields(const SyncItem& item)
    {
        std::string out = std::to_string(item.taskId);
        // Sixteen hex digits hold any 64-bit key. to_chars writes no terminator, so the text is
        // bounded by the end pointer it returns.
        char key[17];
        const auto end = std::to_chars(key, key + sizeof key, item.key, 16).ptr;
        out += '\t';
        out.append(key, end);
        out += '\t';
        AppendEscaped(out, item.etag);
        out += '\t';
        AppendEscaped(out, item.uid);
        out += '\t';
        AppendEscaped(out, item.href);
        return out;
    }

    // The item of ItemFields' values (and an optional "applying"); false for anything else.
    bool ParseItem(std::vector<std::string>& values, SyncItem& item)
    {
        // An item without an href is refused because the href is what ties it to a resource and to
        // its "adding" line. The strings are moved out of the values only once every check has
        // passed.
        if (values.size() < 5 || values.size() > 6 || !ParseNumber(values[0], item.taskId)
            || !ParseNumber(values[1], item.key, 16) || values[4].empty()
            || (values.size() == 6 && values[5] != "applying"))
            return false;
        item.applying = values.size() == 6;
        item.etag = std::move(values[2]);
        item.uid = std::move(values[3]);
        item.href = std::move(values[4]);
        return true;
    }

    // The unescaped values of a line's fields from the first on; nullopt when one is damaged.
    std::optional<std::vector<std::string>> Values(std::string_view line, std::size_t first)
    {
        const std::vector<std::string_view> fields = Fields(line);
        std::vector<std::string> values;
        for (std::size_t i = first; i < fields.size(); ++i) {
            std::optional<std::string> value = Unescaped(fields[i]);
            if (!value)
                return std::nullopt;
            values.push_back(std::move(*value));
        }
        return values;
    }
} // namespace

const SyncItem* SyncState::ByHref(std::string_view href) const
{
    for (const SyncItem& item : items)
        if (item.href == href)
            return &item;
    return nullptr;
}

const SyncItem* SyncState::ByTask(std::int32_t taskId) const
{
    // Several unmapped items may share task id 0, so asking for 0 finds nothing rather than an
    // arbitrary one of them.
    for (const SyncItem& item : items)
        if (taskId != 0 && item.taskId == taskId)
            return &item;
    return nullptr;
}

std::filesystem::path SyncStatePath()
{
    return DataPath(SyncStateFileName);
}

std::string EncodeSyncState(const SyncState& state)
{
    std::string out(Header);
    out += '\n';
    AppendLine(out, "url", state.url);
    AppendLine(out, "user", state.user);
    AppendLine(out, "token", state.syncToken);
    AppendLine(out, "origin", state.origin);
    AppendLine(out, "interval", std::to_string(state.intervalMinutes));
    AppendLine(out, "atstart", state.atStartAndClose ? "1" : "0");
    out.reserve(out.size() + state.items.size() * 120);
    for (const SyncItem& item : state.items) {
        out += "item\t";
        out += ItemFields(item);
        // An item being added is written as applying even if only `adding` is set, because the
        // decoder honours an "adding" line only for an applying item.
        if (item.applying || item.adding)
            out += "\tapplying";
        out += '\n';
        if (item.adding)
            AppendLine(out, "adding", item.href);
    }
    // The item is escaped twice: its own tabs become \t here, so the line still has a single
    // value. A tab inside an ETag is \t after ItemFields and \\t in the file. The flags are not
    // written for these items.
    for (const SyncItem& item : state.sending)
        AppendLine(out, "sending", ItemFields(item));
    return out;
}

bool DecodeSyncState(std::string_view text, SyncState& into, std::string& error)
{
    // Fields without a line keep their defaults. After a failure this holds whatever was read
    // before the damage, so it must not be used.
    into = {};
    // The line feed right after the header is checked as well, so a longer version number such as
    // "12" does not pass for "1".
    if (!text.starts_with(Header) || text.size() == Header.size() || text[Header.size()] != '\n') {
        error = "not a sync state file";
        return false;
    }
    std::size_t lineNumber = 1;
    std::unordered_set<std::string> adding;
    for (std::size_t at = Header.size() + 1; at < text.size(); ++lineNumber) {
        const std::size_t end = text.find('\n', at);
        // Each line is written with its line feed, so a last line without one means the file was
        // truncated, even if what is left of it would parse.
        if (end == std::string_view::npos) {
            error = "cut short at line " + std::to_string(lineNumber + 1);
            return false;
        }
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const auto bad = [&] {
            error = "damaged at line " + std::to_string(lineNumber + 1);
            return false;
        };
        std::optional<std::vector<std::string>> read = Values(line, 1);
        if (!read)
            return bad();
        std::vector<std::string>& values = *read;
        const std::string_view name = line.substr(0, line.find('\t'));
        if (name == "item") {
            SyncItem item;
            if (!ParseItem(values, item))
                return bad();
            into.items.push_back(std::move(item));
            continue;
        }
        // This holds for unknown names too: they are ignored only when they carry exactly one
        // value. An empty value counts as one, as for a token not yet known.
        if (values.size() != 1)
            return bad();
        if (name == "adding") {
            adding.insert(std::move(values[0]));
        } else if (name == "sending") {
            // The outer escaping is already undone, so splitting at tabs now gives the item's
            // fields, and Values undoes the inner one. Exactly five are accepted, which rules out
            // an "applying" mark here.
            std::optional<std::vector<std::string>> fields = Values(values[0], 0);
            SyncItem item;
            if (!fields || fields->size() != 5 || !ParseItem(*fields, item))
                return bad();
            into.sending.push_back(std::move(item));
        } else if (name == "url")
            into.url = std::move(values[0]);
        else if (name == "user")
            into.user = std::move(values[0]);
        else if (name == "token")
            into.syncToken = std::move(values[0]);
        else if (name == "origin")
            into.origin = std::move(values[0]);
        else if (name == "interval") {
            if (!ParseNumber(values[0], into.intervalMinutes) || into.intervalMinutes < 0)
                return bad();
        } else if (name == "atstart") {
            if (values[0] != "0" && values[0] != "1")
                return bad();
            into.atStartAndClose = values[0] == "1";
        }
        // Other names come from a later version: ignored, as that version ignores ours.
    }
    // Done after the loop so that an "adding" line is matched by href wherever it stands. One that
    // names no applying item has no effect.
    for (SyncItem& item : into.items)
        item.adding = item.applying && adding.contains(item.href);
    return true;
}

SyncStateRead ReadSyncState(const std::filesystem::path& path)
{
    SyncStateRead result;
    const ReadResult read = ReadFileWhole(path, MaxSyncStateBytes);
    // No file is a success with `present` false, so a calendar never set up for sync is told apart
    // from one whose state cannot be read.
    if (read.state == InputFile::State::Missing)
        return result;
    result.present = true;
    if (read.state != InputFile::State::Open || !read.error.empty()) {
        result.ok = false;
        result.error = read.error;
        return result;
    }
    if (read.more) {
        result.ok = false;
        result.error = path.string() + ": larger than a sync state can be";
        return result;
    }
    std::string reason;
    if (!DecodeSyncState({ reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size() },
            result.state, reason)) {
        result.ok = false;
        result.error = path.string() + ": " + reason;
    }
    return result;
}

FileResult WriteSyncState(const std::filesystem::path& path, const SyncState& state)
{
    const std::string text = EncodeSyncState(state);
    return WriteFileWhole(
        path, { reinterpret_cast<const unsigned char*>(text.data()), text.size() });
}

void SetTarget(SyncState& state, std::string url, std::string user)
{
    // Hrefs, ETags and the token mean something only within their own collection. Kept for another
    // one, the old hrefs would be absent from its full listing, and Reconcile would take them as
    // deleted there and delete the unchanged local tasks. A new user alone clears nothing.
    if (url != state.url) {
        state.items.clear();
        state.sending.clear();
        state.syncToken.clear();
        state.url = std::move(url);
    }
    state.user = std::move(user);
    if (state.origin.empty())
        state.origin = NewOrigin();
}

std::string NewOrigin()
{
    std::random_device device;
    std::uniform_int_distribution<std::uint64_t> digits;
    const std::uint64_t value = digits(device);
    // Filled from the highest four bits down, with leading zeros kept, so the length is always 16:
    // the value 0x2a gives fourteen zeros and "2a".
    std::string text(16, '0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = "0123456789abcdef"[(value >> (60 - 4 * i)) & 0xF];
    return text;
}

} // namespace tallowin::sync
