/*
 * Builds the About box from child widgets at fixed pixel positions, in three steps run by the
 * constructor: header, links, notice. Clicks on the links hand an address to the shell, and the OK
 * button accepts the dialog. Every child has a parent within the dialog, so Qt deletes it along
 * with the form. The global AboutForm points to the form built last for as long as that one
 * exists.
 */
#include "ui/info/AboutUnit.h"

#include "platform/Pictures.h"
#include "platform/Shell.h"
#include "platform/ThemeColours.h"
#include "ui/app/ClickLabel.h"
#include "ui/info/Links.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tallowin {

TAboutForm* AboutForm = nullptr;

namespace {
    QLabel* AddLabel(const char* name, const QString& text, const QRect& where, QWidget* parent)
    {
        auto* label = new QLabel(text, parent);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(where);
        return label;
    }

    // A label in link look: blue (where blue reads on the theme's window), underlined, hand
    // cursor.
    QLabel* AddLink(const char* name, const QString& text, std::function<void()> onClick, int y,
        QWidget* parent)
    {
        auto* link = new ClickLabel(text, std::move(onClick), parent);
        link->setObjectName(QLatin1String(name));
        link->setGeometry(89, y, 180, 16);
        // The font is copied, changed and set back, since the label gives out its own only for
        // reading.
        QFont font = link->font();
        font.setUnderline(true);
        link->setFont(font);
        // The colour is worked out in a callback, not once, because the readable shade depends on
        // the window colour of the parent's palette. The callback holds plain pointers, so link
        // and parent must be alive whenever it runs.
        FollowPalette(parent, [link, parent] {
            QPalette palette = link->palette();
            palette.setColor(QPalette::WindowText,
                Readable(QColor(0, 0, 255), { parent->palette().color(QPalette::Window) }));
            link->setPalette(palette);
        });
        link->setCursor(Qt::PointingHandCursor);
        return link;
    }
} // namespace

// Customised hints with only a title leave out the close button and system menu that a dialog
// would normally get.
TAboutForm::TAboutForm(QWidget* mainForm)
    : QDialog(mainForm, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(ClientWidth, ClientHeight);
    QFont font(QStringLiteral("MS Sans Serif"));
    // The size is in pixels, not points, so the text keeps its proportion to the fixed rectangles
    // below.
    font.setPixelSize(11);
    setFont(font);
    createHeader();
    createLinks();
    createNotice();
    AboutForm = this;
}

TAboutForm::~TAboutForm()
{
    // If a second form was made while this one lived, the pointer is already the second's and must
    // stay.
    if (AboutForm == this)
        AboutForm = nullptr;
}

void TAboutForm::createHeader()
{
    QLabel* logo = AddLabel("Image1", QString(), QRect(8, 8, 73, 73), this);
    // The picture is requested at the label's size, 73 by 73, so the geometry has to be set before
    // this; AddLabel does that.
    logo->setPixmap(ScreenPicture(QStringLiteral(":/pictures/tallowin.png"), logo->size(), this));
    logo->setScaledContents(true);
    QLabel* title
        = AddLabel("Label1", QStringLiteral("Tallowin (vesion 1.0)"), QRect(89, 8, 180, 16), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    QLabel* rights
        = AddLabel("Label2", QStringLiteral("Copyright \u00A9 2007 Orvane.\nAll rights reserved."),
            QRect(89, 28, 180, 30), this);
    rights->setWordWrap(true);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBT"));
    ok->setGeometry(279, 8, 75, 25);
    // As the default button, OK is also pressed by Enter, which reaches it through
    // QDialog::keyPressEvent.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TAboutForm::OKBTClick);
}

void TAboutForm::createLinks()
{
    // The links are 16 pixels high, so tops at 64 and 84 leave a gap of 4 between them.
    AddLink(
        "Label5", WebSiteAddress, [this] { Label5Click(); }, 64, this);
    AddLink(
        "Label6", SupportMailAddress, [this] { Label6Click(); }, 84, this);
}

void TAboutForm::createNotice()
{
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    // The right edge is 8 + 346 = 354, in line with the OK button's 279 + 75.
    group->setGeometry(8, 112, 346, 122);
    // The rectangle is relative to the group box: its corner (8, 12) lies at (16, 124) in the
    // dialog.
    QLabel* warning = AddLabel("WarningLabel",
        QStringLiteral("Warning: this computer program is protected by copyright law and "
                       "international treaties. Unauthorised reproduction or distribution of "
                       "this program, or any portion of it, may result in severe civil and "
                       "criminal penalties, and will be prosecuted to the maximum extent "
                       "possible under the law."),
        QRect(8, 12, 330, 102), group);
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TAboutForm::Label5Click()
{
    ShellOpen(WebSiteUrl());
}

void TAboutForm::Label6Click()
{
    ShellOpen(SupportMailUrl());
}

void TAboutForm::OKBTClick()
{
    // Accepting hides the dialog and ends a modal run; AboutForm is cleared only once the object
    // is destroyed.
    accept();
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    // QDialog would reject on Escape, so the key is swallowed here and the dialog stays open.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace tallowin
