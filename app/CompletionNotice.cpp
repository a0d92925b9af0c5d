/*
 * Builds the texts that report how a backup, restore or deletion went: message-box notices for a
 * watched run, and stream lines plus a desktop notification for a run nobody watches. Every form
 * uses the same two headings and the same "name：reason" line, so failures read alike wherever they
 * appear. withRelocations extends a notice that completionNotice has already built.
 */
#include "app/CompletionNotice.h"

#include "platform/MessageBox.h"

#include <algorithm>

namespace vesk {

namespace {

const char* const FailedHeading = "次の処理に失敗しました：";
const char* const WarningHeading = "次のセーブデータを確認してください：";

std::string failureLine(const TaskFailure& failure)
{
    return failure.name + "：" + failure.reason;
}

// A heading and one line per entry.
std::string section(const char* heading, const std::vector<TaskFailure>& lines)
{
    std::string text = heading;
    for (const TaskFailure& line : lines)
        text += "\n" + failureLine(line);
    return text;
}

std::string failureLines(const OperationResult& result)
{
    return section(FailedHeading, result.failures);
}

}  // namespace

Notice completionNotice(const std::string& finished, const OperationResult& result)
{
    if (result.failures.empty() && result.warnings.empty())
        return {finished, MbOk};
    std::string text = finished;
    if (!result.failures.empty())
        text += "\n\n" + failureLines(result);
    if (!result.warnings.empty())
        text += "\n\n" + section(WarningHeading, result.warnings);
    return {text, MbIconWarning};
}

Notice failureNotice(const OperationResult& result)
{
    return {failureLines(result), MbIconWarning};
}

Notice withRelocations(Notice notice, const std::vector<RelocatedArchive>& relocated, const OperationResult& result)
{
    std::string lines;
    for (const RelocatedArchive& archive : relocated) {
        // A relocated archive is left out when a failure carries the same name.
        const bool failed = std::any_of(result.failures.begin(), result.failures.end(),
            [&](const TaskFailure& failure) { return failure.name == archive.name; });
        if (!failed)
            lines += "\n" + archive.name + "：" + archive.relocation.from + " → " + archive.relocation.to;
    }
    // The heading is added only when at least one relocation passed that filter.
    if (!lines.empty())
        notice.text += "\n\n次の書庫は、今のセーブフォルダへ移して書き戻しました：" + lines;
    return notice;
}

void reportFailures(std::ostream& out, const std::string& caption, const OperationResult& result)
{
    // An empty list prints nothing, so a run with only warnings gives no failure heading.
    const auto lines = [&](const char* heading, const std::vector<TaskFailure>& entries) {
        if (entries.empty())
            return;
        out << caption << ": " << heading << '\n';
        for (const TaskFailure& entry : entries)
            out << caption << ": " << failureLine(entry) << '\n';
    };
    lines(FailedHeading, result.failures);
    lines(WarningHeading, result.warnings);
    // Flushed at once so the lines are written out before the caller goes on.
    out.flush();
}

DesktopNoticeText failureNotification(
    const OperationResult& result, const std::string& serviceUnit, const std::string& program)
{
    std::string body = FailedHeading;
    for (const TaskFailure& failure : result.failures)
        body += "\n" + failure.name;
    // An empty serviceUnit means the run was not the service, so the body points to a terminal run
    // with /b instead of the journal.
    body += serviceUnit.empty() ? "\n\n理由は、端末で「" + program + " /b」を実行すると表示されます。"
                                : "\n\n理由は「journalctl --user -u " + serviceUnit + "」で確かめられます。";
    return {"一括バックアップに失敗しました", body};
}

}  // namespace vesk
