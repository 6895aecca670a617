// The names file on arbitrary bytes: what is read, written back and read again is the same list,
// and every name offered as safe stays inside Data.
#include "core/calendars/NamesFile.h"
#include "core/workspace/Workspace.h"

#include <span>

using namespace tallowin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const NameList names = ParseNames(std::span<const unsigned char>(data, size));
    if (names.size() > size)
        __builtin_trap();
    // Names holding a line end cannot come from a file, so writing and reading back is exact.
    if (ParseNames(EncodeNames(names)) != names)
        __builtin_trap();
    for (const std::string& name : names)
        if (IsSafeCalendarName(name)
            && (name.find('/') != std::string::npos || name.size() > MaxCalendarNameLength))
            __builtin_trap();
    return 0;
}
