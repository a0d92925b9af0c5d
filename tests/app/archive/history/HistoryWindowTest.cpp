#include "ArchiveSession.h"
#include "Controls.h"
#include "MessageTexts.h"

#include "platform/Guard.h"
#include "unlha/command/Unlha.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

using namespace vesk;
using namespace vesk::test;

namespace {

namespace fs = std::filesystem;

const std::string FailedHeading = "\n\n次の処理に失敗しました：";
const std::string RestoreFinished = "リストア終了しました";
constexpr std::time_t SavedAt = 1600000000;

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Handler = void (TForm1::*)(QObject*);

// The game "Sample Quest", installed, with two save files in saves/quest/
// and its definition in DataFile/; the window opens on it.
struct Session : ArchiveSession {
    std::unique_ptr<TForm1> window;

    explicit Session(const std::string& settings = "")
    {
        if (!settings.empty())
            folder.writeFile("vesk.ini", settings);
        folder.writeFile("saves/quest/check", "");
        save("first.sav", "first, as saved");
        save("second.sav", "second, as saved");
        folder.writeFile("DataFile/quest.txt",
            "GSP-DATA\nSample Quest\n" + folder / "saves/quest" + "\ncheck\nfirst.sav\nsecond.sav\n#EOF\n");
        window = open();
    }

    void save(const std::string& name, const std::string& bytes, std::time_t at = SavedAt) const
    {
        folder.writeFile("saves/quest/" + name, bytes);
        const timespec times[2] = {{at, 0}, {at, 0}};
        utimensat(AT_FDCWD, (folder / ("saves/quest/" + name)).c_str(), times, 0);
    }
    std::string saved(const std::string& name) const { return folder.readFile("saves/quest/" + name); }

    void run(Handler handler)
    {
        boxes.answerNext(IdYes);
        markBoxes();
        guarded([&] { (window.get()->*handler)(window.get()); });
    }
    const ShownBox& lastBox() const { return boxes.shown().back(); }

    // Points the archive list at another folder, as the options dialog does.
    void useBackupFolder(const std::string& path)
    {
        window->BackupFolder = path;
        window->FileListBox2.setDirectory(path);
        window->LoadArchiveList();
    }

    std::string archive() const { return backupFolder() + "Sample Quest.lzh"; }
    std::string history() const { return backupFolder() + "history/Sample Quest/"; }
};

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { application().setTitle(Title); }

    void anArchiveWritingOutsideTheSaveFolderIsNotRestored();
    void backupKeepsTheReplacedArchiveOnlyWhenTheSavesChanged();
    void restoreKeepsTheReplacedFilesAndCanBeUndone();
    void aHistoryThatCannotBeWrittenStopsRestoreAndBackup();
    void historyZeroKeepsNothing();
};

void HistoryWindowTest::anArchiveWritingOutsideTheSaveFolderIsNotRestored()
{
    Session session;
    session.folder.writeFile("home/.bashrc", "planted");
    const std::string line = "a -n -+ -x1 \"" + session.backupFolder() + "Sample Quest\" \"" +
        session.folder / "saves/quest/first.sav" + "\" \"" + session.folder / "home/.bashrc" + "\"";
    QCOMPARE(Unlha(nullptr, line.c_str(), nullptr, 0), 0);
    session.folder.writeFile("home/.bashrc", "the user's own");
    session.save("first.sav", "played on", SavedAt + 100);
    session.window->LoadArchiveList();

    session.run(&TForm1::restore1Click);

    QCOMPARE(session.lastBox().text,
        RestoreFinished + FailedHeading + "\nSample Quest：「" + session.folder / "home/.bashrc" +
            "」はセーブフォルダ「" + session.folder / "saves/quest/" + "」の外にあるため書き戻せません");
    QCOMPARE(session.lastBox().flags, 48);
    QCOMPARE(session.folder.readFile("home/.bashrc"), std::string("the user's own"));
    QCOMPARE(session.saved("first.sav"), std::string("played on"));
    QVERIFY(!session.folder.exists("backup/history"));
}

void HistoryWindowTest::backupKeepsTheReplacedArchiveOnlyWhenTheSavesChanged()
{
    Session session;
    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().flags, 0);
    session.run(&TForm1::backup1Click);
    QVERIFY(!session.folder.exists("backup/history"));
    // The history folder is a folder: the restore list shows archives only.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Sample Quest"});

    struct stat before { };
    stat(session.archive().c_str(), &before);
    session.save("first.sav", "played on", SavedAt + 100);
    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().flags, 0);
    QCOMPARE(namesIn(session.history()).size(), std::size_t(1));
    struct stat kept { };
    stat((session.history() + namesIn(session.history())[0]).c_str(), &kept);
    QCOMPARE(kept.st_ino, before.st_ino);
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Sample Quest"});
}

// A restore packs the files it replaces first; restoring that copy from the
// history folder brings them back, and files the restore created stay.
void HistoryWindowTest::restoreKeepsTheReplacedFilesAndCanBeUndone()
{
    Session session;
    session.run(&TForm1::backup1Click);
    session.save("first.sav", "played on", SavedAt + 100);
    fs::remove(session.folder / "saves/quest/second.sav");

    session.run(&TForm1::restore1Click);
    QCOMPARE(session.lastBox().text, RestoreFinished);
    QCOMPARE(session.saved("first.sav"), std::string("first, as saved"));
    QCOMPARE(namesIn(session.history()).size(), std::size_t(1));
    const std::string copy = namesIn(session.history())[0];
    QVERIFY(copy.ends_with(" リストア前.lzh"));

    session.useBackupFolder(session.history());
    const std::string copyName = copy.substr(0, copy.size() - 4);
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{copyName});
    control<QListWidget>(*session.window, "ListBox2")->item(0)->setSelected(true);
    session.run(&TForm1::restore2Click);
    QCOMPARE(session.lastBox().text, RestoreFinished);
    QCOMPARE(session.saved("first.sav"), std::string("played on"));
    struct stat info { };
    stat((session.folder / "saves/quest/first.sav").c_str(), &info);
    QCOMPARE(info.st_mtim.tv_sec, SavedAt + 100);
    QCOMPARE(session.saved("second.sav"), std::string("second, as saved"));
}

void HistoryWindowTest::aHistoryThatCannotBeWrittenStopsRestoreAndBackup()
{
    Session session;
    session.run(&TForm1::backup1Click);
    session.save("first.sav", "played on", SavedAt + 100);
    session.folder.writeFile("backup/history", "a file where the folder goes");

    session.run(&TForm1::restore1Click);
    QVERIFY2(session.lastBox().text.starts_with(
                 RestoreFinished + FailedHeading + "\nSample Quest：リストア前の控えを作れません（履歴フォルダ「"),
        session.lastBox().text.c_str());
    QCOMPARE(session.saved("first.sav"), std::string("played on"));

    // A backup that would replace the archive without keeping it does not run.
    const std::string archived = session.folder.readFile("backup/Sample Quest.lzh");
    session.run(&TForm1::backup1Click);
    QVERIFY2(session.lastBox().text.starts_with(
                 "バックアップ終了しました" + FailedHeading + "\nSample Quest：前回の書庫を履歴に残せません（"),
        session.lastBox().text.c_str());
    QVERIFY(session.folder.readFile("backup/Sample Quest.lzh") == archived);
}

void HistoryWindowTest::historyZeroKeepsNothing()
{
    Session session("[OPTION]\nHistory=0\n");
    QCOMPARE(session.window->HistoryKeep, 0);
    session.run(&TForm1::backup1Click);
    session.save("first.sav", "played on", SavedAt + 100);
    session.run(&TForm1::backup1Click);
    session.run(&TForm1::restore1Click);
    QCOMPARE(session.lastBox().text, RestoreFinished);
    QVERIFY(!session.folder.exists("backup/history"));
}

QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
