// The find command: the tasks whose name or memo holds every word, printed as tasks prints them.
#include "cli/Cli.h"
#include "core/search/TaskSearch.h"
#include "core/store/Calenderclasses.h"
#include "core/workspace/Workspace.h"
#include "platform/rtf/RtfText.h"

#include <QString>

namespace tallowin::cli {

int PrintFoundTasks(const std::vector<std::string_view>& typed)
{
    QString query;
    for (const std::string_view word : typed)
        query += QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size())) + u' ';
    const std::vector<std::string> words = SearchWords(query);

    TaskNameIndex index;
    index.Rebuild(TaskList);
    std::string memo; // the memo last read, folded
    const std::vector<std::uint32_t> found
        = FindTasks(index, words, [&memo](std::int32_t id) -> const std::string* {
              // A memo that cannot be read is not searched; memo ID tells why.
              const std::optional<QString> text = MemoFilePlainText(MemoPath(id));
              if (!text)
                  return nullptr;
              memo = SearchFolded(*text);
              return &memo;
          });
    std::vector<const cTask*> tasks;
    tasks.reserve(found.size());
    for (const std::uint32_t i : found)
        tasks.push_back(index.Task(i));
    PrintTaskLines(tasks);
    return tasks.empty() ? 1 : 0;
}

int RunFind(const Options& options)
{
    SelectCalendar(options);
    LoadCalendarTasks();
    return PrintFoundTasks({ options.words.begin() + 1, options.words.end() });
}

} // namespace tallowin::cli
