#pragma once
#include "archive/ArchiveTask.h"
#include "archive/Archiver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// Where a running backup or restore has got to.
struct ArchiveProgress {
    std::string name;  // the game's title or the archive's name
    int number = 0;    // this task is `number` of `count`, counting from 1
    int count = 0;
    std::string member;       // the file the archiver works on
    std::uint64_t done = 0;   // bytes done of the whole task
    std::uint64_t total = 0;  // bytes of the whole task; 0 when unknown
};

using ProgressCallback = std::function<void(const ArchiveProgress&)>;

// A task that failed, and why, in one short Japanese sentence.
struct TaskFailure {
    std::string name;
    std::string reason;
};

struct OperationResult {
    std::vector<TaskFailure> failures;  // in the order the tasks ran
    // What tasks that succeeded still tell the player (a save that may have
    // been stored torn), in the order they ran.
    std::vector<TaskFailure> warnings;
    // An archiver command ran that wrote archives or files (in full or in
    // part): the backup folder or the saves may differ from before.
    bool changed = false;
};

// A step a task goes through before the archiver runs: a check, or work of
// its own. It gives the reason when the task must stop there. A step may
// change the task's command line (a relocated restore names a destination);
// the steps after it and the archiver see the change.
using TaskStep = std::function<std::optional<std::string>(ArchiveTask&)>;

// Work that a step began and that ends once the task has ended, whether the
// archiver ran (its outcome is given) or a step stopped the task first
// (nothing is).
using TaskFinish = std::function<void(const ArchiveTask&, const std::optional<unlha::Outcome>&)>;

// Work of its own that a caller adds around every task: steps after the
// operation's own checks, and their finishing work.
struct TaskHooks {
    std::vector<TaskStep> steps;
    std::vector<TaskFinish> finishes;
};

// Runs tasks one after another: each through its steps in order, then through
// the archiver it is handed. The first step that gives a reason fails the task
// and the archiver is not called for it; a failed archiver command fails it
// with the reason of the archiver's outcome.
class ArchiveOperation {
public:
    ArchiveOperation(Archiver& archiver, std::vector<TaskStep> steps, ProgressCallback progress,
        std::vector<TaskFinish> finishes = {});

    // Runs one task, `number` of `count`.
    void run(const ArchiveTask& task, int number, int count);

    const OperationResult& result() const { return result_; }

private:
    std::optional<unlha::Outcome> runSteps(ArchiveTask& task, int number, int count);

    Archiver& archiver_;
    std::vector<TaskStep> steps_;
    ProgressCallback progress_;
    std::vector<TaskFinish> finishes_;
    OperationResult result_;
};

// A backup: packing commands only, into archives inside the backup folder.
ArchiveOperation backupOperation(Archiver& archiver, ProgressCallback progress, TaskHooks hooks = {});

// A restore: archives of the backup folder only.
ArchiveOperation restoreOperation(Archiver& archiver, ProgressCallback progress, TaskHooks hooks = {});

}  // namespace vesk
