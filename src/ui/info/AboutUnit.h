// The about box: the logo, the version, the rights notice, links to the web site and the
// support address, and a legal notice. Created once after the main window and shown again by
// every "About".
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tallowin {

class TAboutForm final : public QDialog {
public:
    static constexpr int ClientWidth = 362;
    static constexpr int ClientHeight = 242;

    explicit TAboutForm(QWidget* mainForm);
    ~TAboutForm() override;

    void Label5Click();
    void Label6Click();
    void OKBTClick();

protected:
    // Only OK closes it: Escape does nothing.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createHeader();
    void createLinks();
    void createNotice();
};

// The one about box while it lives (it is owned by the main window), or null.
extern TAboutForm* AboutForm;

} // namespace tallowin
