// The items of the tasks in the day cells, kept from one drawing to the next: a task shows on
// many days and in month after month, and its item changes only with its name or id.
// Justified by bench_ui BM_ShowMonth and BM_NavigateAndPaint at 10k and 100k tasks.
#pragma once

#include "ui/month/CheckListBox.h"

#include <QHash>
#include <string>

namespace tallowin {

struct cTask;

class ItemCache {
public:
    // The item of `task`, made anew when the task's name or id differs from the kept one (which
    // also covers a node freed and its memory used for another task).
    const CheckListItem& Of(const cTask* task);

private:
    struct Entry {
        std::string name;
        CheckListItem item;
        bool made = false;
    };
    QHash<const cTask*, Entry> entries_;
};

} // namespace tallowin
