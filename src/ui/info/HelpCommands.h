// The main window's Help menu: the user guide, the product page and the about box.
#pragma once

namespace tallowin {

void OpenUserGuide();
void OpenProductPage();
// Shows the about box made at start-up, if there is one.
void ShowAbout();

} // namespace tallowin
