// The user guide below the program folder: Help/TallowinHelp.chm, and the same guide as HTML
// pages in Help/TallowinHelp/ for desktops that have no program for CHM files.
#pragma once

#include <filesystem>

namespace tallowin {

std::filesystem::path HelpFilePath();
std::filesystem::path HelpPagesPath(); // the guide's first page

// Opens the CHM file, or the HTML guide when the desktop cannot open the CHM; says nothing when
// neither opens.
void OpenHelp();

} // namespace tallowin
