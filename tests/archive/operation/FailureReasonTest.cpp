/*
 * Checks that `vesk::failureReason` turns each archiver failure into a fixed Japanese sentence
 * that contains the failing path. The attached errno, where given, selects the parenthesised
 * cause, and an errno without its own text falls back to the system's name for it. For a whole
 * `Outcome`, the first failure is reported, or the result code when no failure was named.
 * `vesk::saveWarning` gives matching sentences for saves that may have been stored torn.
 */
#include "archive/FailureReason.h"

#include <gtest/gtest.h>

#include <cerrno>

using unlha::Damage;
using unlha::Failure;
using unlha::FailureKind;

namespace {

// Aggregate initialisation sets only kind and path, so the damage detail is assigned afterwards.
Failure damaged(Damage damage)
{
    // Every damage case shares this archive path, so the expected texts differ only in the cause
    // inside the brackets.
    Failure failure{FailureKind::ArchiveDamaged, "/b/G.lzh"};
    failure.damage = damage;
    return failure;
}

}  // namespace

// Every kind of failure has its Japanese reason, with the path it failed on.
TEST(FailureReason, EveryKindInJapaneseWithItsPath)
{
    // A failure is written as kind, path, errno; omitted fields stay default. `ArchiveMissing`
    // with ENOENT versus EACCES, and `MemberNotWritten` with and without EISDIR, show that the
    // errno alone changes the sentence.
    const struct {
        Failure failure;
        std::string reason;
    } cases[] = {
        {{FailureKind::BadCommandLine}, "コマンドラインが正しくありません"},
        {{FailureKind::ArchiveMissing, "/b/G.lzh", ENOENT}, "アーカイブ /b/G.lzh が見つかりません"},
        {{FailureKind::ArchiveMissing, "/b/G.lzh", EACCES},
            "アーカイブ /b/G.lzh を開けません（アクセスが拒否されました）"},
        {{FailureKind::ArchiveNotAFile, "/b/G.lzh"}, "アーカイブの場所にファイルでないものがあります（/b/G.lzh）"},
        {{FailureKind::ArchiveUnreadable, "/b/G.lzh", EIO},
            "アーカイブ /b/G.lzh を読み込めません（読み書きのエラーです）"},
        {damaged(Damage::Truncated), "アーカイブ /b/G.lzh が壊れています（途中で切れています）"},
        {damaged(Damage::Header), "アーカイブ /b/G.lzh が壊れています（ヘッダーが壊れています）"},
        {damaged(Damage::Data), "アーカイブ /b/G.lzh が壊れています（圧縮データが壊れています）"},
        {damaged(Damage::Method), "アーカイブ /b/G.lzh が壊れています（対応していない圧縮方式です）"},
        {{FailureKind::MemberCorrupt, "/s/g/セーブ 1.dat"},
            "アーカイブが壊れています（/s/g/セーブ 1.dat のCRCエラー）"},
        {{FailureKind::ArchiveNotWritten, "/b/G.lzh", ENOSPC},
            "アーカイブ /b/G.lzh を書き込めません（ディスクの空きが足りません）"},
        {{FailureKind::NothingToPack, "/b/G.lzh"}, "圧縮するファイルがありません"},
        {{FailureKind::SourceUnreadable, "/s/g/b.sav", EACCES},
            "/s/g/b.sav を読み込めません（アクセスが拒否されました）"},
        {{FailureKind::SourceNotAFile, "/s/g/b.sav"}, "/s/g/b.sav を読み込めません（ファイルではありません）"},
        {{FailureKind::SourceKeptChanging, "/s/g/b.sav"},
            "/s/g/b.sav を読み込めません（読み込むたびに書き換えられていました）"},
        {{FailureKind::MemberNotWritten, "/s/g/a.sav", EISDIR},
            "/s/g/a.sav を書き込めません（同じ名前のフォルダがあります）"},
        {{FailureKind::MemberNotWritten, "/s/g/a.sav"}, "/s/g/a.sav を書き込めません"},
        {{FailureKind::MemberUnnamed, "/"}, "安全でないファイルが含まれています（名前のないファイル）"},
        {{FailureKind::MemberClimbsOut, "../evil"},
            "安全でないファイルが含まれています（../evil は「..」で上のフォルダに出ます）"},
        {{FailureKind::MemberNotFileOrFolder, "/s/link"},
            "安全でないファイルが含まれています（/s/link はファイルでもフォルダでもありません）"},
        {{FailureKind::MemberNotInArchive, "/s/x"}, "指定したファイルがアーカイブにありません（/s/x）"},
        {{FailureKind::NoRoom, "/s/g"}, "ディスクの空きが足りません（/s/g）"},
        {{FailureKind::Internal}, "アーカイブの処理中に予期しないエラーが起きました"},
        // A cause without a Japanese text keeps the system's name for it.
        {{FailureKind::SourceUnreadable, "/s/a", ENOTCONN}, "/s/a を読み込めません（システムエラー ENOTCONN）"},
    };
    // Each reason must match exactly, and must not contain the English opening of the C library's
    // ENOENT text.
    for (const auto& c : cases) {
        const std::string reason = vesk::failureReason(c.failure);
        EXPECT_EQ(reason, c.reason);
        // Nothing of the system's English reaches the notice.
        EXPECT_EQ(reason.find("No such"), std::string::npos);
    }
}

// With two failures in the outcome, only the first, the `..` climb-out, appears in the reason. An
// `Outcome` with code 10 and nothing else still gives a sentence that carries the 10.
TEST(FailureReason, ACommandIsReportedByItsFirstFailure)
{
    // Code 9 never appears in the expected text, because a named failure takes precedence over the
    // code.
    unlha::Outcome outcome;
    outcome.code = 9;
    outcome.failures = {{FailureKind::MemberClimbsOut, "../a"}, {FailureKind::MemberNotInArchive, "/x"}};
    EXPECT_EQ(
        vesk::failureReason(outcome), "安全でないファイルが含まれています（../a は「..」で上のフォルダに出ます）");
    // An archiver that named no failure is still reported.
    EXPECT_EQ(vesk::failureReason(unlha::Outcome{10, {}, {}, {}}), "アーカイブの処理に失敗しました（結果 10）");
}

// Saves that may have been stored torn are told in Japanese, with the sizes.
TEST(SaveWarning, EveryKindInJapanese)
{
    using unlha::WarningKind;
    // A still-changing warning carries only a path, so its sentence has no sizes.
    EXPECT_EQ(vesk::saveWarning({WarningKind::StillChanging, "/s/g/a.sav"}),
        "/s/g/a.sav は書き込みの途中で読まれた可能性があります");
    // The two numbers are the earlier size and the new one, 10 then 0; the emptied sentence prints
    // neither.
    EXPECT_EQ(vesk::saveWarning({WarningKind::Emptied, "/s/g/b.sav", 10, 0}),
        "/s/g/b.sav が空のまま保存されました（前回は空ではありません）");
    // Both sizes appear in the order given, 5011 then 2000, joined by an arrow and followed by the
    // byte unit.
    EXPECT_EQ(vesk::saveWarning({WarningKind::Shrunk, "/s/g/セーブ.sav", 5011, 2000}),
        "/s/g/セーブ.sav が前回の半分より小さく保存されました（5011 → 2000 バイト）");
}
