#pragma once
#include "archive/ArchiveOperation.h"
#include "archive/RestoreSafety.h"

#include <ostream>
#include <string>
#include <vector>

namespace vesk {

// A notice box: its text and its message-box flags.
struct Notice {
    std::string text;
    int flags;
};

// The notice that ends a backup or a restore: `finished` alone with no icon
// when every task succeeded and warned of nothing; otherwise with the warning
// icon, followed by a blank line, "次の処理に失敗しました：" and one line
// "name：reason" per failed task, then, for saves that may have been stored
// torn, a blank line, "次のセーブデータを確認してください：" and one line
// "title：warning" each.
Notice completionNotice(const std::string& finished, const OperationResult& result);

// The restore's notice with the archives it relocated: a blank line,
// "次の書庫は、今のセーブフォルダへ移して書き戻しました：" and one line
// "name：old folder → today's folder" per relocated archive that did not fail.
Notice withRelocations(Notice notice, const std::vector<RelocatedArchive>& relocated, const OperationResult& result);

// The notice of a command that says nothing when it succeeds (a deletion):
// "次の処理に失敗しました：" and one line "name：reason" per failure, with the
// warning icon.
Notice failureNotice(const OperationResult& result);

// For a run nobody watches: the same lists on `out`, each line after
// "<caption>: ".
void reportFailures(std::ostream& out, const std::string& caption, const OperationResult& result);

// The desktop notification of a run nobody watches that failed: the titles
// of the failed tasks, and where the player finds the reasons, which
// `reportFailures` wrote to standard error: the journal of the service
// `serviceUnit` when the run was that service, else a run of `program` from
// a terminal.
struct DesktopNoticeText {
    std::string summary;
    std::string body;
};
DesktopNoticeText failureNotification(
    const OperationResult& result, const std::string& serviceUnit, const std::string& program);

}  // namespace vesk
