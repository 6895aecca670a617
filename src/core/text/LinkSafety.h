// Which links found in a memo may be opened from it: web pages and mail addresses only, so that
// a memo that came from elsewhere cannot have a click run a program or open a local file.
#pragma once

#include <string_view>

namespace tallowin {

// Whether `link`, a whole URL as written (scheme first), has the scheme http, https or mailto,
// in any letter case. A link without a scheme, or with any other, is not opened.
bool IsOpenableLink(std::string_view link);

} // namespace tallowin
