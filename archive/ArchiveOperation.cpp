#include "archive/ArchiveOperation.h"

#include "archive/FailureReason.h"
#include "archive/TaskChecks.h"
#include "unlha/command/ResultCode.h"

#include <algorithm>

namespace vesk {

namespace {

// Whether the archiver has written something: a whole archive, or files of
// an archive it extracts. An extraction puts in place all of an archive or
// nothing, unless a rename failed halfway.
bool wroteSomething(const unlha::Outcome& outcome)
{
    return outcome.code == unlha::result::Ok || !outcome.extraction.placed.empty();
}

// Turns the archiver's reports on single members into reports on the whole
// task: the bytes of the members already done count towards it.
class TaskProgress {
public:
    TaskProgress(const ArchiveTask& task, Archiver& archiver, int number, int count, const ProgressCallback& callback)
        : task_(task), archiver_(archiver), callback_(callback)
    {
        report_.name = task.name;
        report_.number = number;
        report_.count = count;
    }

    void member(const std::string& member, std::uint64_t done, std::uint64_t total)
    {
        if (!measured_) {
            measured_ = true;
            report_.total = task_.measureBytes ? task_.measureBytes(archiver_) : 0;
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
    Archiver& archiver_;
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
    Archiver& archiver, std::vector<TaskStep> steps, ProgressCallback progress, std::vector<TaskFinish> finishes)
    : archiver_(archiver), steps_(std::move(steps)), progress_(std::move(progress)), finishes_(std::move(finishes))
{
}

void ArchiveOperation::run(const ArchiveTask& given, int number, int count)
{
    ArchiveTask task = given;
    const std::optional<unlha::Outcome> outcome = runSteps(task, number, count);
    for (const TaskFinish& finish : finishes_)
        finish(task, outcome);
}

std::optional<unlha::Outcome> ArchiveOperation::runSteps(ArchiveTask& task, int number, int count)
{
    for (const TaskStep& step : steps_) {
        if (std::optional<std::string> reason = step(task)) {
            result_.failures.push_back({task.name, *reason});
            return std::nullopt;
        }
    }
    MemberProgress memberProgress;
    TaskProgress taskProgress(task, archiver_, number, count, progress_);
    if (progress_)
        memberProgress = [&](const std::string& member, std::uint64_t done, std::uint64_t total) {
            taskProgress.member(member, done, total);
        };
    unlha::Outcome outcome = archiver_.run(task.commandLine, memberProgress);
    if (wroteSomething(outcome))
        result_.changed = true;
    if (outcome.code != unlha::result::Ok)
        result_.failures.push_back({task.name, failureReason(outcome)});
    else
        for (const unlha::SaveWarning& warning : outcome.pack.warnings)
            result_.warnings.push_back({task.name, saveWarning(warning)});
    return outcome;
}

ArchiveOperation backupOperation(Archiver& archiver, ProgressCallback progress, TaskHooks hooks)
{
    return ArchiveOperation(archiver,
        withSteps({refuseUnsafeArchivePath, refuseNonPackingCommand}, std::move(hooks.steps)), std::move(progress),
        std::move(hooks.finishes));
}

ArchiveOperation restoreOperation(Archiver& archiver, ProgressCallback progress, TaskHooks hooks)
{
    return ArchiveOperation(archiver, withSteps({refuseUnsafeArchivePath}, std::move(hooks.steps)), std::move(progress),
        std::move(hooks.finishes));
}

}  // namespace vesk
