#include "archive/ArchiveOperation.h"

#include "archive/Archiver.h"
#include "archive/FailureReason.h"
#include "archive/TaskChecks.h"
#include "unlha/command/ResultCode.h"

#include <algorithm>

namespace vesk {

namespace {

// Whether the archiver has written something: a whole archive, or files of
// an archive it extracts. An extraction puts in place all of an archive or
// nothing, unless a rename failed halfway, which its log counts.
bool wroteSomething(const ArchiverOutcome& outcome)
{
    if (outcome.code == unlha::result::Ok)
        return true;
    if (outcome.code != unlha::result::ExtractFailed)
        return false;
    const std::string incomplete = "the restore is incomplete: ";
    const std::size_t at = outcome.log.find(incomplete);
    return at != std::string::npos && outcome.log.compare(at + incomplete.size(), 2, "0 ") != 0;
}

// Turns the archiver's reports on single members into reports on the whole
// task: the bytes of the members already done count towards it.
class TaskProgress {
public:
    TaskProgress(const ArchiveTask& task, int number, int count, const ProgressCallback& callback)
        : task_(task), callback_(callback)
    {
        report_.name = task.name;
        report_.number = number;
        report_.count = count;
    }

    void member(const std::string& member, std::uint64_t done, std::uint64_t total)
    {
        if (!measured_) {
            measured_ = true;
            report_.total = task_.measureBytes ? task_.measureBytes() : 0;
        }
        if (member != report_.member) {
            finished_ += memberTotal_;
            report_.member = member;
        }
        memberTotal_ = total;
        report_.done = finished_ + std::min(done, total);
        // A measure taken before the archiver ran may fall short of what it found.
        if (report_.total != 0)
            report_.total = std::max(report_.total, report_.done);
        callback_(report_);
    }

private:
    const ArchiveTask& task_;
    const ProgressCallback& callback_;
    ArchiveProgress report_;
    bool measured_ = false;
    std::uint64_t finished_ = 0;
    std::uint64_t memberTotal_ = 0;
};

// Appends the caller's steps after the operation's own checks.
std::vector<TaskStep> withSteps(std::vector<TaskStep> checks, std::vector<TaskStep> added)
{
    checks.insert(checks.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    return checks;
}

}  // namespace

ArchiveOperation::ArchiveOperation(
    std::vector<TaskStep> steps, ProgressCallback progress, std::vector<TaskFinish> finishes)
    : steps_(std::move(steps)), progress_(std::move(progress)), finishes_(std::move(finishes))
{
}

void ArchiveOperation::run(const ArchiveTask& task, int number, int count)
{
    const TaskEnd end = runSteps(task, number, count);
    for (const TaskFinish& finish : finishes_)
        finish(task, end);
}

TaskEnd ArchiveOperation::runSteps(const ArchiveTask& task, int number, int count)
{
    for (const TaskStep& step : steps_) {
        if (std::optional<std::string> reason = step(task)) {
            result_.failures.push_back({task.name, *reason});
            return {};
        }
    }
    MemberProgress memberProgress;
    TaskProgress taskProgress(task, number, count, progress_);
    if (progress_)
        memberProgress = [&](const std::string& member, std::uint64_t done, std::uint64_t total) {
            taskProgress.member(member, done, total);
        };
    const ArchiverOutcome outcome = archiver().run(task.commandLine, memberProgress);
    const bool changed = wroteSomething(outcome);
    if (changed)
        result_.changed = true;
    if (outcome.code != unlha::result::Ok)
        result_.failures.push_back({task.name, failureReason(outcome.code, outcome.log)});
    else
        for (std::string& warning : saveWarnings(outcome.log))
            result_.warnings.push_back({task.name, std::move(warning)});
    return {true, changed};
}

ArchiveOperation backupOperation(ProgressCallback progress, TaskHooks hooks)
{
    return ArchiveOperation(withSteps({refuseUnsafeArchivePath, refuseNonPackingCommand}, std::move(hooks.steps)),
        std::move(progress), std::move(hooks.finishes));
}

ArchiveOperation restoreOperation(ProgressCallback progress, TaskHooks hooks)
{
    return ArchiveOperation(
        withSteps({refuseUnsafeArchivePath}, std::move(hooks.steps)), std::move(progress), std::move(hooks.finishes));
}

}  // namespace vesk
