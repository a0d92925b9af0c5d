#include "app/MainWindow.h"

#include "app/DefinitionReportOption.h"
#include "app/DefinitionReportWindow.h"
#include "catalogue/GameDefinition.h"
#include "catalogue/GameList.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/ListText.h"

#include <QListWidget>

#include <iostream>

namespace vesk {

namespace {

// Damaged definitions named in one error box; the report window lists them all.
constexpr std::size_t DamagedShownInBox = 10;

}  // namespace

// Re-reading the file list makes the definition folder current, so each
// definition is opened by its bare name. A definition that cannot be read or
// is cut short is passed over: the other games are listed, and the damaged
// files are named afterwards (on standard error in a batch run, which then
// ends with status 1).
void TForm1::LoadGameList()
{
    ListBox1->clear();
    FileListBox1.update();
    // Steam libraries and the environment as they are now.
    DefinitionPlaceholders = PlaceholderExpander();
    const GameListResult list = readGameList(
        FileListBox1.names(),
        [this](const std::string& fileName, int slot) { return ParseGameDefinition(fileName, slot); },
        [this](int slot) { appendLine(*ListBox1, Games[static_cast<std::size_t>(slot)].Title); });
    if (!list.damaged.empty()) {
        if (BatchMode) {
            BatchFailed = true;
            std::cerr << damagedDefinitionsText(list.damaged, list.damaged.size(), application().title() + ": ")
                      << std::endl;
        } else {
            application().showError(Error(damagedDefinitionsText(list.damaged, DamagedShownInBox)));
        }
    }
    if (list.accepted == 0)
        application().MessageBox("対応しているソフトがありません", application().title(), MbIconInformation);
    ListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
}

bool TForm1::ParseGameDefinition(const std::string& fileName, int slot)
{
    const auto index = static_cast<std::size_t>(slot);
    if (index >= Games.size())
        Games.resize(index + 1);
    return readGameDefinition(fileName, Games[index], DefinitionPlaceholders);
}

// One report window at a time; choosing the item again brings it to the
// front with the files examined again.
void TForm1::definitionReportClick(QObject*)
{
    if (auto* open = findChild<DefinitionReportWindow*>()) {
        open->refresh();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new DefinitionReportWindow(this, examineDefinitionFolder);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

}  // namespace vesk
