#pragma once
#include "Controls.h"
#include "app/MainWindow.h"
#include "catalogue/GameEntry.h"
#include "platform/Application.h"
#include "platform/DesktopNotice.h"
#include "platform/ListText.h"

#include "ScriptedMessageBoxes.h"
#include "TempProgramFolder.h"

#include <QListWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vesk::test {

// Desktop notifications, recorded (summary, body) instead of shown while it lives.
struct RecordedNotifications {
    std::vector<std::pair<std::string, std::string>> shown;
    DesktopNotifier before = setDesktopNotifier([this](const std::string& summary, const std::string& body) {
        shown.emplace_back(summary, body);
        return true;
    });
    ~RecordedNotifications() { setDesktopNotifier(before); }
};

// A window started in a fresh program folder with an empty definition folder
// and an empty default backup folder, its boxes scripted.
struct ArchiveSession {
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    RecordedNotifications notifications;
    std::size_t boxesBefore = 0;

    ArchiveSession()
    {
        folder.makeFolder("DataFile");
        folder.makeFolder("backup");
    }

    std::unique_ptr<TForm1> open(std::unique_ptr<Archiver> archiver = linkedArchiver())
    {
        application().setArguments({});
        auto window = std::make_unique<TForm1>(std::move(archiver));
        markBoxes();
        return window;
    }

    // Boxes shown from now on are the command's.
    void markBoxes() { boxesBefore = boxes.shown().size(); }
    std::vector<ShownBox> commandBoxes() const
    {
        return {boxes.shown().begin() + static_cast<std::ptrdiff_t>(boxesBefore), boxes.shown().end()};
    }

    std::string backupFolder() const { return folder / "backup/"; }
};

// The backup list as the game list leaves it: line i shows Games[i].
inline void showGames(TForm1& window, const std::vector<GameEntry>& games)
{
    control<QListWidget>(window, "ListBox1")->clear();
    window.Games.resize(std::max(window.Games.size(), games.size()));
    for (std::size_t i = 0; i < games.size(); ++i) {
        window.Games[i] = games[i];
        appendLine(*control<QListWidget>(window, "ListBox1"), games[i].Title);
    }
}

inline std::vector<std::string> lines(const QListWidget& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(lineText(list, i));
    return texts;
}

inline std::vector<int> selectedRows(const QListWidget& list)
{
    std::vector<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected())
            rows.push_back(i);
    return rows;
}

inline void select(QListWidget& list, const std::vector<int>& rows)
{
    for (int row : rows)
        list.item(row)->setSelected(true);
}

}  // namespace vesk::test
