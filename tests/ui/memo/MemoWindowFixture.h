// A memo and its formatting bar on a window of their own, with the helpers that type into the
// memo, select in it and read its formats.
#pragma once

#include "ui/memo/MemoEdit.h"
#include "ui/memo/MemoToolbar.h"
#include "ui/support/Controls.h"

#include <QComboBox>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

namespace tallowin::testing {

class MemoWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(500, 240);
        memo = CreateMemo(&window);
        memo->setGeometry(0, 0, 500, 200);
        toolbar = new MemoToolbar(memo, QStringLiteral("PopupMenu1"), &window);
        toolbar->move(0, 210);
        toolbar->FillLists();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        memo->setFocus();
    }

    template <typename T> T* Find(const char* name) const
    {
        return FindControl<T>(&window, QLatin1String(name));
    }
    QToolButton* Button(const char* name) const { return Find<QToolButton>(name); }
    QComboBox* List(const char* name) const { return Find<QComboBox>(name); }

    void Click(const char* button) { QTest::mouseClick(Button(button), Qt::LeftButton); }
    // Types `text`; each "\n" is a press of Return.
    void Type(const QString& text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
    }
    // Selects characters [from, to) of the memo.
    void Select(int from, int to)
    {
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    }
    // The format of the character at `position`.
    QTextCharFormat FormatAt(int position) const
    {
        QTextCursor cursor(memo->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }
    // Chooses an entry of a list with the keyboard, as a user does.
    void Choose(const char* list, Qt::Key key)
    {
        List(list)->setFocus();
        QTest::keyClick(List(list), key);
    }
    std::vector<bool> Down(std::initializer_list<const char*> buttons) const
    {
        std::vector<bool> down;
        for (const char* name : buttons)
            down.push_back(Button(name)->isChecked());
        return down;
    }

    QWidget window;
    QTextEdit* memo = nullptr;
    MemoToolbar* toolbar = nullptr;
};

} // namespace tallowin::testing
