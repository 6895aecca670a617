// Helpers for tests of the task dialogs: clicking their buttons as a user does, driving a modal
// dialog, and reading back the task file.
#pragma once

#include "core/store/TaskRecord.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace tallowin::testing {

// A click on a check box or radio button's indicator, which every style takes as a click.
inline void ClickIndicator(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Runs `work` on the modal dialog of type T once it is open, then closes it if `work` left it
// open, so that a failing test cannot hang in the dialog's event loop.
template <typename T> void WhenModalOpens(std::function<void(T&)> work)
{
    QTimer::singleShot(0, [work] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog of the expected kind is open";
            return;
        }
        work(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// The records of a task file, in file order.
inline std::vector<TaskRecord> ReadTaskFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes { std::istreambuf_iterator<char>(in),
        std::istreambuf_iterator<char>() };
    std::vector<TaskRecord> records;
    for (std::size_t at = 0; at + TaskRecordSize <= bytes.size(); at += TaskRecordSize)
        records.push_back(DecodeTaskRecord(
            std::span<const unsigned char, TaskRecordSize>(bytes.data() + at, TaskRecordSize)));
    return records;
}

} // namespace tallowin::testing
