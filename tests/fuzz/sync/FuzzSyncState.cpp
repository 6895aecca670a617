// The sync state reader on arbitrary bytes: what it accepts, written again, reads back the same.
#include "core/sync/SyncState.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tallowin::sync;
    SyncState state;
    std::string error;
    if (!DecodeSyncState({ reinterpret_cast<const char*>(data), size }, state, error))
        return 0;
    SyncState again;
    if (!DecodeSyncState(EncodeSyncState(state), again, error) || !(again == state))
        __builtin_trap();
    return 0;
}
