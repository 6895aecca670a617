// The desktop's opener: a local document with the program the desktop associates with it, a web
// page in the browser, a "mailto:" address in the mail program. Tests replace it with a recorder.
#pragma once

#include <QUrl>
#include <functional>

namespace tallowin {

// Asks the desktop to open `url`; false when the desktop has nothing to open it with (for a
// local document: no program is associated with its type) or the opener could not start.
bool ShellOpen(const QUrl& url);

using ShellOpener = std::function<bool(const QUrl&)>;
// Test seam: while an opener is set, it is called instead of the desktop's.
void SetShellOpenerForTesting(ShellOpener opener);

} // namespace tallowin
