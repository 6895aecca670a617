// The main window's Help menu: the user guide, the product page and the about box.
#include "platform/Shell.h"
#include "ui/app/MainUnit.h"
#include "ui/info/AboutUnit.h"
#include "ui/info/Help.h"
#include "ui/info/Links.h"

namespace tallowin {

void TMainForm::Help2Click()
{
    OpenHelp();
}

void TMainForm::CheckforUpdate1Click()
{
    ShellOpen(ProductPageUrl());
}

void TMainForm::About1Click()
{
    if (AboutForm)
        AboutForm->exec();
}

} // namespace tallowin
