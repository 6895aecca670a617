/*
 * Decides by the scheme alone, comparing the text before the first colon with a short list and
 * looking at nothing after it.
 */
#include "core/text/LinkSafety.h"

#include <algorithm>
#include <array>

namespace tallowin {

namespace {
    // Folds ASCII letters only, so the result does not depend on the locale.
    char Lower(char ch)
    {
        return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    }

    bool SameLetters(std::string_view a, std::string_view b)
    {
        return a.size() == b.size()
            && std::equal(
                a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
    }
} // namespace

bool IsOpenableLink(std::string_view link)
{
    constexpr std::array<std::string_view, 3> Openable { "http", "https", "mailto" };
    const std::size_t colon = link.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view scheme = link.substr(0, colon);
    return std::any_of(Openable.begin(), Openable.end(),
        [scheme](std::string_view openable) { return SameLetters(scheme, openable); });
}

} // namespace tallowin
