// An exception that reaches the event loop is shown in an error box and the loop goes on.
#include "platform/Application.h"

#include "ui/support/BoxRecorder.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace tallowin::testing {
namespace {

    TEST(ApplicationTest, ShouldShowAnExceptionsMessageAndGoOn)
    {
        BoxRecorder boxes;
        QEventLoop loop;
        bool ranAfter = false;
        QTimer::singleShot(0, [] { throw std::runtime_error("Cannot create file Data/x"); });
        QTimer::singleShot(0, [] { throw 42; });
        QTimer::singleShot(10, [&] {
            ranAfter = true;
            loop.quit();
        });
        loop.exec();

        EXPECT_TRUE(ranAfter);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("Cannot create file Data/x"));
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("Tallowin"));
        EXPECT_EQ(boxes.boxes[0].icon, MessageIcon::Stop);
        EXPECT_FALSE(boxes.boxes[1].text.isEmpty());
    }

} // namespace
} // namespace tallowin::testing
