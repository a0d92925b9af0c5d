#include "app/CompletionNotice.h"

#include "platform/MessageBox.h"

namespace vesk {

namespace {

const char* const FailedHeading = "次の処理に失敗しました：";
const char* const WarningHeading = "次のセーブデータを確認してください：";

std::string failureLine(const TaskFailure& failure)
{
    return failure.name + "：" + failure.reason;
}

}  // namespace

Notice completionNotice(const std::string& finished, const OperationResult& result)
{
    if (result.failures.empty() && result.warnings.empty())
        return {finished, MbOk};
    std::string text = finished;
    if (!result.failures.empty()) {
        text += std::string("\n\n") + FailedHeading;
        for (const TaskFailure& failure : result.failures)
            text += "\n" + failureLine(failure);
    }
    if (!result.warnings.empty()) {
        text += std::string("\n\n") + WarningHeading;
        for (const TaskFailure& warning : result.warnings)
            text += "\n" + failureLine(warning);
    }
    return {text, MbIconWarning};
}

void reportFailures(std::ostream& out, const std::string& caption, const OperationResult& result)
{
    const auto section = [&](const char* heading, const std::vector<TaskFailure>& lines) {
        if (lines.empty())
            return;
        out << caption << ": " << heading << '\n';
        for (const TaskFailure& line : lines)
            out << caption << ": " << failureLine(line) << '\n';
    };
    section(FailedHeading, result.failures);
    section(WarningHeading, result.warnings);
    out.flush();
}

}  // namespace vesk
