// The multistatus reader on arbitrary bytes: it never crashes or hangs, an answer it refuses
// carries no responses, and every response it gives has an href.
#include "sync/Multistatus.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tallowin::sync::Multistatus ms = tallowin::sync::ParseMultistatus(body);
    if (!ms.ok && (!ms.responses.isEmpty() || ms.error.isEmpty()))
        __builtin_trap();
    for (const tallowin::sync::DavResponse& r : ms.responses)
        if (r.href.isEmpty() || r.status < 0 || r.status > 999)
            __builtin_trap();
    return 0;
}
