/*
 * Turns a memo save into an undo step that holds the file's whole bytes from before and after it.
 * RecordMemoSave must run once the new memo is on disk, since it reads the later bytes back from
 * there; the caller supplies the earlier ones. Undo and redo then both go through Write, which
 * differs only in the bytes and the caption.
 */
#include "ui/month/MemoSteps.h"

#include "core/store/Calenderclasses.h"
#include "core/text/Ansi.h"
#include "core/workspace/Workspace.h"
#include "platform/MessageBox.h"
#include "ui/month/OpenCalendar.h"
#include "ui/month/UndoHistory.h"

#include <memory>
#include <string>

namespace tallowin {

namespace {
    // The largest memo a step keeps: four times what the memo windows read, so that every memo
    // they could have written fits.
    constexpr std::size_t LargestKept = std::size_t { 64 } << 20;

    class MemoSaved final : public UndoableAction {
    public:
        MemoSaved(std::int32_t id, std::string name, MemoBytes before, MemoBytes after)
            : id_(id)
            , name_(std::move(name))
            , before_(std::move(before))
            , after_(std::move(after))
        {
        }

        [[nodiscard]] QString Name() const override
        {
            return QStringLiteral("Memo of '%1'").arg(QString::fromStdString(Cp1252ToUtf8(name_)));
        }
        bool Undo(OpenCalendar& calendar) override
        {
            return Write(calendar, before_, QStringLiteral("Undo"));
        }
        bool Redo(OpenCalendar& calendar) override
        {
            return Write(calendar, after_, QStringLiteral("Redo"));
        }

    private:
        // Looks the task up by id at each call, so the step holds no pointer to a node that may be
        // gone. An empty `problem` means success; otherwise the user is told and the result is
        // false.
        bool Write(OpenCalendar& calendar, const MemoBytes& memo, const QString& caption) const
        {
            QString problem;
            if (!FindTask(id_))
                problem = QStringLiteral("the task is not in the calendar any more.");
            else if (const FileResult written = WriteMemoBytes(id_, memo); !written)
                problem = QStringLiteral("its file could not be written.\n%1")
                              .arg(QString::fromStdString(written.error));
            if (problem.isEmpty())
                return true;
            ShowMessageBox(calendar.Window(),
                QStringLiteral("The memo of '%1' cannot be changed: %2")
                    .arg(QString::fromStdString(Cp1252ToUtf8(name_)), problem),
                caption, MessageIcon::Stop);
            return false;
        }

        std::int32_t id_;
        std::string name_; // Windows-1252, as the record holds it
        MemoBytes before_;
        MemoBytes after_;
    };
} // namespace

std::optional<MemoBytes> ReadMemoBytes(std::int32_t id)
{
    ReadResult read = ReadFileWhole(MemoPath(id), LargestKept);
    // A missing file is a successful read: the outer optional is set and the inner one empty, so
    // undoing a first memo removes its file.
    if (read.state == InputFile::State::Missing)
        return MemoBytes();
    // A partial read counts as a failure, because writing it back would cut the memo short.
    if (read.state != InputFile::State::Open || !read.error.empty() || read.more)
        return std::nullopt;
    return MemoBytes(std::move(read.bytes));
}

FileResult WriteMemoBytes(std::int32_t id, const MemoBytes& memo)
{
    // Tests for presence, not size: a memo of zero bytes is written as an empty file.
    return memo ? WriteFileWhole(MemoPath(id), *memo) : RemoveFileIfPresent(MemoPath(id));
}

void RecordMemoSave(UndoHistory& history, std::int32_t id, MemoBytes before)
{
    const cTask* task = FindTask(id);
    std::optional<MemoBytes> after = ReadMemoBytes(id);
    // Without the task or the bytes just saved there is no step, and `before` is dropped.
    if (!task || !after)
        return;
    history.Push(std::make_unique<MemoSaved>(
        id, std::string(task->record.Name()), std::move(before), std::move(*after)));
}

} // namespace tallowin
