// The Help menu: the guide under the working folder at start (its HTML pages when the desktop
// cannot open the CHM), the product page, and the one about box with its links.
#include "core/workspace/Workspace.h"
#include "platform/Shell.h"
#include "ui/info/AboutUnit.h"
#include "ui/support/BoxRecorder.h"
#include "ui/support/MainFormFixture.h"
#include "ui/support/ModalDriver.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace tallowin::testing {
namespace {

    // Takes the desktop opener's place: keeps every address and answers from `opens`.
    class OpenRecorder {
    public:
        // By default each address counts as opened; a test passes its own `opens` to play a
        // desktop that refuses some or all of them.
        explicit OpenRecorder(
            std::function<bool(const QUrl&)> opens = [](const QUrl&) { return true; })
        {
            SetShellOpenerForTesting([this, opens](const QUrl& url) {
                // Kept before `opens` is asked, so refused addresses are listed too; the fallback
                // test counts on that.
                urls.push_back(url);
                return opens(url);
            });
        }
        // The installed lambda holds `this`, so it must be taken out before the recorder is gone.
        ~OpenRecorder() { SetShellOpenerForTesting({}); }
        // A copy's destructor would clear the opener while the first recorder is still in use, and
        // the lambda would go on filling the first one's list.
        OpenRecorder(const OpenRecorder&) = delete;
        OpenRecorder& operator=(const OpenRecorder&) = delete;
        std::vector<QUrl> urls;
    };

    class HelpTest : public MainFormTest {
    protected:
        void Choose(const char* item) { Find<QAction>(QLatin1String(item))->trigger(); }
        QUrl InFolder(const char* relative) const
        {
            return QUrl::fromLocalFile(QString::fromStdString((Folder() / relative).string()));
        }
    };

    TEST_F(HelpTest, ShouldOpenTheGuideUnderTheWorkingFolderAtStart)
    {
        OpenForm();
        const QTemporaryDir elsewhere;
        // Moved only after the form is open: a guide path worked out from the current folder at
        // the time of the click would point into `elsewhere` and fail the comparison.
        std::filesystem::current_path(elsewhere.path().toStdString());
        OpenRecorder opener;
        Choose("Help2");
        EXPECT_EQ(opener.urls, std::vector<QUrl> { InFolder("Help/TallowinHelp.chm") });
        // Back before the test ends, because `elsewhere` deletes its folder when it goes out of
        // scope and the process should not be standing in it.
        std::filesystem::current_path(Folder());
    }

    TEST_F(HelpTest, ShouldOpenTheHtmlGuideWhenTheDesktopCannotOpenTheChmAndSayNothing)
    {
        OpenForm();
        BoxRecorder boxes;
        {
            // Refuses the CHM alone, so the command has to go on to index.html, which is accepted.
            OpenRecorder opener([](const QUrl& url) { return !url.path().endsWith(".chm"); });
            Choose("Help2");
            EXPECT_EQ(opener.urls,
                (std::vector<QUrl> {
                    InFolder("Help/TallowinHelp.chm"), InFolder("Help/TallowinHelp/index.html") }));
        }
        {
            // Now both are refused: the command stops after its two tries, and the box check below
            // shows that it stays silent even then. The separate block makes sure the first
            // recorder has let go of the opener before this one takes it.
            OpenRecorder opener([](const QUrl&) { return false; });
            Choose("Help2");
            EXPECT_EQ(opener.urls.size(), 2U);
        }
        EXPECT_TRUE(boxes.boxes.empty());
    }

    TEST_F(HelpTest, ShouldOpenTheProductPageAndChangeNothing)
    {
        OpenForm();
        const QString title = form->windowTitle();
        OpenRecorder opener;
        BoxRecorder boxes;
        Choose("CheckforUpdate1");
        EXPECT_EQ(opener.urls,
            std::vector<QUrl> {
                QUrl(QStringLiteral("https://www.example.com/products/tallowin/")) });
        EXPECT_EQ(form->windowTitle(), title);
        EXPECT_TRUE(boxes.boxes.empty());
        // Neither opening the form nor choosing the command may leave a data file behind.
        EXPECT_TRUE(DataFiles().empty());
    }

    TEST_F(HelpTest, ShouldShowTheSameAboutBoxEachTimeWithItsLinks)
    {
        OpenForm();
        new TAboutForm(form.get());
        // Lives outside the loop, so its list grows over both rounds.
        OpenRecorder opener;
        std::vector<TAboutForm*> shown;
        for (int time = 0; time < 2; ++time) {
            // A new driver for each round, made before Choose. The checks in the lambda run while
            // the dialog is open, inside the call to Choose.
            const ModalDriver<TAboutForm> driver([&](TAboutForm& about) {
                shown.push_back(&about);
                EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
                EXPECT_EQ(about.size(), QSize(362, 242));
                EXPECT_FALSE(about.windowFlags() & Qt::WindowCloseButtonHint);
                EXPECT_FALSE(about.windowFlags() & Qt::WindowSystemMenuHint);
                auto* title = about.findChild<QLabel*>(QStringLiteral("Label1"));
                EXPECT_EQ(title->text(), QStringLiteral("Tallowin (vesion 1.0)"));
                EXPECT_TRUE(title->font().bold());
                auto* logo = about.findChild<QLabel*>(QStringLiteral("Image1"));
                EXPECT_EQ(logo->size(), QSize(73, 73));
                EXPECT_FALSE(logo->pixmap().isNull());
                // Clicked in this order in each round, which gives the web address and then the
                // mail address in the list checked at the end.
                for (const char* link : { "Label5", "Label6" }) {
                    auto* label = about.findChild<QLabel*>(QLatin1String(link));
                    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
                    EXPECT_TRUE(label->font().underline());
                    QTest::mouseClick(label, Qt::LeftButton);
                }
                EXPECT_TRUE(about.isVisible()) << "the links leave it open";
                // Tried before OK, while the dialog is still open; the window has no close button
                // or system menu either.
                QTest::keyClick(&about, Qt::Key_Escape);
                EXPECT_TRUE(about.isVisible()) << "only OK closes it";
                QTest::mouseClick(
                    about.findChild<QPushButton*>(QStringLiteral("OKBT")), Qt::LeftButton);
                EXPECT_FALSE(about.isVisible());
            });
            Choose("About1");
        }
        // Proves that the lambda, with all its checks, ran in both rounds, and guards the two
        // index accesses that follow.
        ASSERT_EQ(shown.size(), 2U);
        EXPECT_EQ(shown[0], shown[1]);
        EXPECT_EQ(opener.urls,
            (std::vector<QUrl> { QUrl(QStringLiteral("https://www.example.com")),
                QUrl(QStringLiteral("mailto:support@example.com")),
                QUrl(QStringLiteral("https://www.example.com")),
                QUrl(QStringLiteral("mailto:support@example.com")) }));
    }

} // namespace
} // namespace tallowin::testing
