#include "archive/FailureReason.h"

#include <gtest/gtest.h>

TEST(FailureReason, OneShortJapaneseSentenceFromTheResultAndTheLog)
{
    struct Case {
        int code;
        const char* log;
        std::string reason;
    };
    // The logs as the archiver writes them.
    const Case cases[] = {
        {7, "added: /s/g/a.sav\nerror: cannot read /s/g/b.sav: Permission denied\n",
            "/s/g/b.sav を読み込めません（アクセスが拒否されました）"},
        {4, "error: CRC error in /s/g/セーブ 1.dat (nothing was extracted)\n",
            "アーカイブが壊れています（/s/g/セーブ 1.dat のCRCエラー）"},
        {3, "error: cannot read the archive /b/G.lzh: archive ends inside a header (nothing was extracted)\n",
            "アーカイブが壊れています"},
        {6, "warning: skipped /s/g/a.sav: No such file or directory\nerror: nothing to pack: no archive created\n",
            "圧縮するファイルがありません"},
        {5, "error: cannot write the archive /b/G.lzh: cannot create a temporary file in /b: Permission denied\n",
            "アーカイブを書き込めません（アクセスが拒否されました）"},
        {5, "error: cannot write the archive /b/G.lzh: cannot create a temporary file in /b: No space left on device\n",
            "アーカイブを書き込めません（ディスクの空きが足りません）"},
        {5, "error: /b/G.lzh exists and is not a file\n", "アーカイブの場所にファイルでないものがあります"},
        {1, "error: unknown command \"ua=x\" (expected a, u, x, l or t)\n", "コマンドラインが正しくありません"},
        {2, "error: cannot open the archive /b/G.lzh: No such file or directory\n", "アーカイブが見つかりません"},
        {8, "error: not extracted: /s/g/a.sav: cannot replace /s/g/a.sav: Is a directory\nextracted: /s/g/b.sav\n",
            "/s/g/a.sav を書き込めません（同じ名前のフォルダがあります）"},
        {8, "error: not extracted: /s/g/a.sav: cannot create a temporary file in /s/g: Permission denied\n",
            "/s/g/a.sav を書き込めません（アクセスが拒否されました）"},
        {9, "error: refused ../evil: the path leaves the destination\n",
            "安全でないファイルが含まれています（../evil）"},
        // A cause the system words otherwise is kept as it is.
        {7, "error: cannot read /s/a: Stale file handle\n", "/s/a を読み込めません（Stale file handle）"},
        {12,
            "error: not enough room on the disk of /s/g: 2147483648 bytes needed, 1048576 bytes free (nothing was "
            "extracted)\n",
            "ディスクの空きが足りません（/s/g：必要 2147483648 バイト、空き 1048576 バイト）"},
        {12, "", "ディスクの空きが足りません"},
        // Without a log, the result alone.
        {7, "", "ファイルを読み込めません"},
        {4, "", "アーカイブが壊れています（CRCエラー）"},
        {10, "error: unexpected failure\n", "アーカイブの処理に失敗しました（結果 10）"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vesk::failureReason(c.code, c.log), c.reason) << c.log;
}

// Saves that may have been stored torn are told in Japanese; the other
// warnings of a backup (a missing save skipped) are not.
TEST(SaveWarnings, TornSavesAreToldTheRestNot)
{
    const std::string log =
        "warning: skipped /s/g/gone.sav: No such file or directory\n"
        "warning: still being written when read: /s/g/a.sav\n"
        "added: /s/g/a.sav\n"
        "warning: stored empty over a non-empty member: /s/g/b.sav\n"
        "warning: stored at less than half its former size: /s/g/セーブ (1).sav (5011 -> 2000 bytes)\n";
    EXPECT_EQ(vesk::saveWarnings(log),
        (std::vector<std::string>{
            "/s/g/a.sav は書き込みの途中で読まれた可能性があります",
            "/s/g/b.sav が空のまま保存されました（前回は空ではありません）",
            "/s/g/セーブ (1).sav が前回の半分より小さく保存されました（5011 → 2000 バイト）",
        }));
    EXPECT_TRUE(vesk::saveWarnings("added: /s/g/a.sav\n").empty());
}
