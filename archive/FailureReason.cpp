/*
 * Turns system error numbers, archiver failures and save warnings into short Japanese sentences
 * for the player. Each failure kind has its own sentence, with the path and, where one is known, a
 * system or damage cause in full-width parentheses. systemReason looks the number up in a fixed
 * table before it falls back to the system's error name. failureReason on a whole outcome reports
 * only the first failure, or the result code when no failure is listed.
 */
#include "archive/FailureReason.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace vesk {

std::string systemReason(int error)
{
    // A linear search over a small static table. Some numbers share one sentence: EMFILE with
    // ENFILE, and EBUSY with ETXTBSY.
    static const std::pair<int, const char*> Japanese[] = {
        {EACCES, "アクセスが拒否されました"},
        {EPERM, "許可されていません"},
        {ENOENT, "見つかりません"},
        {ENOSPC, "ディスクの空きが足りません"},
        {EDQUOT, "ディスクの割り当てを超えました"},
        {EROFS, "読み取り専用です"},
        {EISDIR, "同じ名前のフォルダがあります"},
        {ENOTDIR, "途中の名前がフォルダではありません"},
        {EIO, "読み書きのエラーです"},
        {ELOOP, "シンボリックリンクが多すぎます"},
        {ENAMETOOLONG, "名前が長すぎます"},
        {EMFILE, "開いているファイルが多すぎます"},
        {ENFILE, "開いているファイルが多すぎます"},
        {ENOMEM, "メモリが足りません"},
        {EFBIG, "ファイルが大きすぎます"},
        {EBUSY, "使用中です"},
        {ETXTBSY, "使用中です"},
        {EXDEV, "別のファイルシステムです"},
        {EMLINK, "リンクが多すぎます"},
        {ESTALE, "ファイルのハンドルが古くなっています"},
    };
    for (const auto& [number, japanese] : Japanese)
        if (number == error)
            return japanese;
    // Rare causes keep their system name, which a search finds.
    const char* name = strerrorname_np(error);
    return std::string("システムエラー ") + (name ? name : std::to_string(error));
}

namespace {

std::string damageReason(const std::optional<unlha::Damage>& damage)
{
    // With no damage detail the cause is empty, and withCause then leaves it out.
    if (!damage)
        return {};
    switch (*damage) {
        case unlha::Damage::Truncated: return "途中で切れています";
        case unlha::Damage::Header: return "ヘッダーが壊れています";
        case unlha::Damage::Data: return "圧縮データが壊れています";
        case unlha::Damage::Method: return "対応していない圧縮方式です";
    }
    // Reached only for a value outside the listed enumerators; the empty result drops the cause.
    return {};
}

std::string withCause(const std::string& what, const std::string& cause)
{
    // For example, what X with cause Y gives X（Y）, while an empty cause gives X alone.
    return cause.empty() ? what : what + "（" + cause + "）";
}

std::string systemCause(int error)
{
    // Error 0 means no system error was recorded, so no cause is added.
    return error == 0 ? std::string() : systemReason(error);
}

}  // namespace

std::string failureReason(const unlha::Failure& failure)
{
    using Kind = unlha::FailureKind;
    const std::string& path = failure.path;
    const std::string cause = systemCause(failure.error);
    switch (failure.kind) {
        case Kind::BadCommandLine: return "コマンドラインが正しくありません";
        case Kind::ArchiveMissing:
            // ENOENT, ENOTDIR or no error at all read as not found. Any other error is shown as a
            // failure to open, with its cause.
            if (failure.error != 0 && failure.error != ENOENT && failure.error != ENOTDIR)
                return withCause("アーカイブ " + path + " を開けません", cause);
            return "アーカイブ " + path + " が見つかりません";
        case Kind::ArchiveNotAFile: return "アーカイブの場所にファイルでないものがあります（" + path + "）";
        case Kind::ArchiveUnreadable: return withCause("アーカイブ " + path + " を読み込めません", cause);
        case Kind::ArchiveDamaged:
            return withCause("アーカイブ " + path + " が壊れています", damageReason(failure.damage));
        case Kind::MemberCorrupt: return "アーカイブが壊れています（" + path + " のCRCエラー）";
        case Kind::ArchiveNotWritten: return withCause("アーカイブ " + path + " を書き込めません", cause);
        case Kind::NothingToPack: return "圧縮するファイルがありません";
        case Kind::SourceUnreadable: return withCause(path + " を読み込めません", cause);
        case Kind::SourceNotAFile: return path + " を読み込めません（ファイルではありません）";
        case Kind::SourceKeptChanging: return path + " を読み込めません（読み込むたびに書き換えられていました）";
        case Kind::MemberNotWritten: return withCause(path + " を書き込めません", cause);
        case Kind::MemberUnnamed: return "安全でないファイルが含まれています（名前のないファイル）";
        case Kind::MemberClimbsOut:
            return "安全でないファイルが含まれています（" + path + " は「..」で上のフォルダに出ます）";
        case Kind::MemberNotFileOrFolder:
            return "安全でないファイルが含まれています（" + path + " はファイルでもフォルダでもありません）";
        case Kind::MemberNotInArchive: return "指定したファイルがアーカイブにありません（" + path + "）";
        case Kind::NoRoom: return "ディスクの空きが足りません（" + path + "）";
        case Kind::Internal: return "アーカイブの処理中に予期しないエラーが起きました";
    }
    // The fallback for a kind that the switch does not handle.
    return "アーカイブの処理に失敗しました";
}

std::string saveWarning(const unlha::SaveWarning& warning)
{
    switch (warning.kind) {
        case unlha::WarningKind::StillChanging: return warning.path + " は書き込みの途中で読まれた可能性があります";
        case unlha::WarningKind::Emptied: return warning.path + " が空のまま保存されました（前回は空ではありません）";
        case unlha::WarningKind::Shrunk:
            // before and now are printed as plain decimal byte counts.
            return warning.path + " が前回の半分より小さく保存されました（" + std::to_string(warning.before) + " → " +
                std::to_string(warning.now) + " バイト）";
    }
    // A warning kind that the switch does not handle shows only the path.
    return warning.path;
}

std::string failureReason(const unlha::Outcome& outcome)
{
    // Only the first failure becomes the sentence; any later ones are not mentioned.
    if (!outcome.failures.empty())
        return failureReason(outcome.failures.front());
    // With no failure listed, the raw result code is shown, so code 3 ends in 結果 3.
    return "アーカイブの処理に失敗しました（結果 " + std::to_string(outcome.code) + "）";
}

}  // namespace vesk
