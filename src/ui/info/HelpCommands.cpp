/*
 * Passes the menu commands on to their openers; ShowAbout runs the shared AboutForm modally and
 * returns once it closes.
 */
#include "ui/info/HelpCommands.h"

#include "platform/Shell.h"
#include "ui/info/AboutUnit.h"
#include "ui/info/Help.h"
#include "ui/info/Links.h"

namespace tallowin {

void OpenUserGuide()
{
    OpenHelp();
}

void OpenProductPage()
{
    ShellOpen(ProductPageUrl());
}

void ShowAbout()
{
    if (AboutForm)
        AboutForm->exec();
}

} // namespace tallowin
