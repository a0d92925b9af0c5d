/*
 * Drives the main window through Qt Test the way a user would, with key presses, mouse presses and
 * tab switches, and checks its layout, menus, popup, help window and message boxes. Each test
 * builds a Session, which prepares a temporary program folder, scripts the message boxes and swaps
 * in recording runners for the popup, the options dialog and the history window. It then shows the
 * window and makes it active. The destructor drops the window before restoring the runners.
 * Whether a command ran is judged from what it leaves behind: recorded boxes, popups, dialog
 * counts, list contents or the archiver's recorded command lines.
 */
#include "Controls.h"
#include "app/HistoryWindow.h"
#include "app/MainWindow.h"
#include "app/PopupOpener.h"
#include "platform/Application.h"
#include "platform/HelpViewer.h"
#include "settings/OptionsDialog.h"

#include "FakeArchiver.h"
#include "MessageTexts.h"
#include "ScriptedMessageBoxes.h"
#include "TempProgramFolder.h"

#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

// An archiver whose version query fails once armed, for a command that ends
// in an error.
class FailingVersionArchiver : public FakeArchiver {
public:
    // Once armed, the query throws instead of answering; unarmed, it counts and answers like the
    // plain fake.
    std::uint16_t version() override
    {
        if (armed)
            throw std::runtime_error("バージョンを取得できません");
        return FakeArchiver::version();
    }
    bool armed = false;
};

// The main window, shown and active, in a fresh program folder with one
// archive in its backup folder; boxes scripted, the archiver faked, the popup
// and the options dialog recorded instead of run.
struct Session {
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    FailingVersionArchiver archiver;
    std::unique_ptr<TForm1> window;
    // Counts the boxes already shown while the window started up; newBoxes skips these, so a test
    // sees only the boxes its own actions caused.
    std::size_t boxesAtStart = 0;

    struct Popup {
        QMenu* menu;
        QPoint at;
    };
    // Each popup the window asks to open, with its menu and screen point, recorded by the
    // replacement opener instead of shown.
    std::vector<Popup> popups;
    int optionDialogs = 0;
    int historyWindows = 0;
    // The runners found at construction, put back by the destructor.
    PopupOpener previousOpener;
    ModalRunner previousRunner;
    HistoryWindowRunner previousHistoryRunner;

    // An empty helpFile points help at a path under the folder that is never written, so help
    // finds no file. prepare runs after the standard folders exist and before the window is built,
    // so the window reads its files at start-up.
    explicit Session(const std::string& helpFile = "", const std::function<void(TempProgramFolder&)>& prepare = {})
    {
        // The window is built only later, so DataFile and the one backup archive are already on
        // disk when start-up reads the folders.
        folder.makeFolder("DataFile");
        folder.writeFile("backup/saved.lzh", "");
        if (prepare)
            prepare(folder);
        application().setHelpFile(helpFile.empty() ? folder / "missing/vesk.hlp" : helpFile);
        // The replacements are installed before the window exists, so nothing the window does,
        // start-up included, reaches a real popup or modal dialog.
        previousOpener = replacePopupOpener([this](QMenu& menu, const QPoint& at) { popups.push_back({&menu, at}); });
        previousRunner = setModalRunner([this](TForm2&) { ++optionDialogs; });
        previousHistoryRunner = setHistoryWindowRunner([this](THistoryForm&) { ++historyWindows; });
        // The window owns only a forwarding wrapper and the session keeps the archiver, so tests
        // can change its fields while the window lives.
        window = std::make_unique<TForm1>(borrowed(archiver));
        boxesAtStart = boxes.shown().size();
        window->show();
        QApplication::setActiveWindow(window.get());
        // Failing to activate only warns; the keyboard tests then fail on their own comparisons.
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
    }

    ~Session()
    {
        // The window is destroyed before the runners are restored, so nothing it does while
        // closing reaches the previous runners.
        window.reset();
        replacePopupOpener(previousOpener);
        setModalRunner(previousRunner);
        setHistoryWindowRunner(previousHistoryRunner);
    }

    // The boxes shown since start-up.
    std::vector<ShownBox> newBoxes() const
    {
        // Copies only the tail past boxesAtStart: with 2 start-up boxes and 5 in all, it returns
        // the last 3.
        return {boxes.shown().begin() + static_cast<std::ptrdiff_t>(boxesAtStart), boxes.shown().end()};
    }

    bool showedBox(const std::string& text) const
    {
        const auto shown = newBoxes();
        // Matches whole texts only; callers that need a starts-with test, as for the about box, do
        // it themselves.
        return std::any_of(shown.begin(), shown.end(), [&](const ShownBox& box) { return box.text == text; });
    }

    QWidget* helpViewer() const
    {
        // Only a direct child of the window with the viewer's object name counts; the result is
        // null when there is none.
        return window->findChild<QWidget*>(QString::fromUtf8(HelpViewerName), Qt::FindDirectChildrenOnly);
    }

    void selectTab(int index)
    {
        // Switches by arrow key from the focused tab bar, the same keyboard path a user takes.
        // With two tabs, Right reaches index 1 and Left reaches index 0 from either tab.
        control<QTabBar>(*window, "TabControl1")->setFocus();
        QTest::keyClick(control<QTabBar>(*window, "TabControl1"), index == 1 ? Qt::Key_Right : Qt::Key_Left);
        QCOMPARE(control<QTabBar>(*window, "TabControl1")->currentIndex(), index);
    }
};

void fill(QListWidget* list, const QStringList& lines)
{
    // Clearing first leaves exactly the given lines, whatever start-up put in the list.
    list->clear();
    list->addItems(lines);
}

QList<int> selectedRows(const QListWidget* list)
{
    QList<int> rows;
    // Walks every row rather than asking for the selected items, so rows come back in ascending
    // order whatever order they were selected in.
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            rows.append(row);
    return rows;
}

QPoint centreOf(QListWidget* list, int row)
{
    // The row's centre in viewport coordinates, which mouse events sent to the viewport expect.
    return list->visualItemRect(list->item(row)).center();
}

// The visible items of a menu: object name, caption and the shortcut shown.
QStringList itemsOf(const QMenu* menu)
{
    // Hidden actions are left out, so the result shows what the current tab offers. A separator
    // shows as "-" and an action without a shortcut ends in an empty field, as in "N2|-|".
    QStringList items;
    for (const QAction* item : menu->actions())
        if (item->isVisible())
            items.append(item->objectName() + "|" + (item->isSeparator() ? "-" : item->text()) + "|" +
                item->shortcut().toString());
    return items;
}

}  // namespace

// Lets Qt::Key serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(Qt::Key)

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Set once before any window exists; the about box and the error box are checked against this
    // title.
    void initTestCase() { application().setTitle("Vesk ver1.00"); }

    void layoutAtStart();
    void menusAsDesigned();
    void tabSwitchSetsTheCommandSet();
    void hiddenListsKeepLinesAndSelection();
    void shortcutsActOnlyThroughEnabledMenus_data();
    void shortcutsActOnlyThroughEnabledMenus();
    void rightPressOpensThePopupAtThePointer_data();
    void rightPressOpensThePopupAtThePointer();
    void rightDoubleClickSelectsNothing();
    void rightPressAfterStartAndRebuildOpensThePopup();
    void pressesThatOpenNoPopup_data();
    void pressesThatOpenNoPopup();
    void popupItemsForward();
    void refreshRereadsTheFoldersItHas();
    void helpShowsTheHelpFile();
    void helpReportsAMissingFile();
    void aboutBoxGivesNameAndArchiverVersion_data();
    void aboutBoxGivesNameAndArchiverVersion();
    void failingCommandShowsTheErrorAndTheWindowGoesOn();
    void screenshots();
};

void WindowTest::layoutAtStart()
{
    Session session;
    TForm1& w = *session.window;

    // The window system adds its frame around this.
    QCOMPARE(w.size(), QSize(578, 452));
    QCOMPARE(w.font().family(), QString::fromUtf8("ＭＳ Ｐゴシック"));
    QCOMPARE(w.font().pixelSize(), 12);
    // The tab bar starts with focus, so arrow keys switch tabs at once.
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(control<QTabBar>(w, "TabControl1")));

    // A 2-pixel rule across the full top of the central area.
    QCOMPARE(control<QFrame>(w, "Bevel1")->height(), 2);
    QCOMPARE(control<QFrame>(w, "Bevel1")->y(), 0);
    QCOMPARE(control<QFrame>(w, "Bevel1")->width(), w.centralWidget()->width());
    QCOMPARE(control<QStatusBar>(w, "StatusBar1")->height(), 19);
    QVERIFY(control<QStatusBar>(w, "StatusBar1")->currentMessage().isEmpty());

    QCOMPARE(control<QTabBar>(w, "TabControl1")->count(), 2);
    QCOMPARE(control<QTabBar>(w, "TabControl1")->tabText(0), QString::fromUtf8("バックアップ候補"));
    QCOMPARE(control<QTabBar>(w, "TabControl1")->tabText(1), QString::fromUtf8("リストア候補"));
    QCOMPARE(control<QTabBar>(w, "TabControl1")->currentIndex(), 0);

    for (QListWidget* list : {control<QListWidget>(w, "ListBox1"), control<QListWidget>(w, "ListBox2")}) {
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!list->isSortingEnabled());
    }
    QVERIFY(control<QListWidget>(w, "ListBox1")->isVisible());
    QVERIFY(!control<QListWidget>(w, "ListBox2")->isVisible());

    // Both lists take the same place below the tabs, down to the status bar.
    const QRect list1(
        control<QListWidget>(w, "ListBox1")->mapTo(&w, QPoint(0, 0)), control<QListWidget>(w, "ListBox1")->size());
    // The list begins at or below the tab bar's bottom edge, both mapped into window coordinates.
    QVERIFY(list1.top() >=
        control<QTabBar>(w, "TabControl1")->mapTo(&w, QPoint(0, control<QTabBar>(w, "TabControl1")->height())).y());
    QVERIFY(list1.bottom() < control<QStatusBar>(w, "StatusBar1")->y());
    // The list spans the window except for margins totalling under 20 pixels.
    QVERIFY(list1.width() > w.width() - 20);
    // ListBox2 is hidden on tab 0, so its geometry is only compared once its own tab shows it.
    session.selectTab(1);
    QCOMPARE(QRect(control<QListWidget>(w, "ListBox2")->mapTo(&w, QPoint(0, 0)),
                 control<QListWidget>(w, "ListBox2")->size()),
        list1);
    session.selectTab(0);

    // Resizing keeps the layout: the lists grow with the window.
    const int listHeight = list1.height();
    w.resize(w.width() + 100, w.height() + 100);
    // All 100 extra pixels of height go to the list, so neither the tab bar nor the status bar
    // grows.
    QCOMPARE(control<QListWidget>(w, "ListBox1")->height(), listHeight + 100);
}

void WindowTest::menusAsDesigned()
{
    Session session;
    TForm1& w = *session.window;

    QStringList bar;
    // The bar's menus in order, each with its enabled state; at start only the menu of the tab not
    // shown is off.
    for (const QAction* menu : control<QMenuBar>(w, "MainMenu1")->actions())
        bar.append(menu->objectName() + "|" + menu->text() + "|" + (menu->isEnabled() ? "on" : "off"));
    QCOMPARE(bar,
        (QStringList{
            "Backup|バックアップ(&B)|on", "Restore|リストア(&R)|off", "k8|オプション(&O)|on", "K3|ヘルプ(&H)|on"}));

    QCOMPARE(itemsOf(control<QMenu>(w, "Backup")),
        (QStringList{"backup1|一括バックアップ(&A)|F5", "backup2|個別バックアップ(&I)|F6"}));
    QCOMPARE(itemsOf(control<QMenu>(w, "Restore")),
        (QStringList{"restore1|一括リストア(&A)|F7", "restore2|個別リストア(&I)|F8", "history1|履歴(&H)|F3"}));
    QCOMPARE(itemsOf(control<QMenu>(w, "k8")),
        (QStringList{
            "DF|選択しているファイルの削除(&D)|Del", "K2|画面更新(&R)|F4", "N2|-|", "option|オプション(&O)|F2"}));
    QCOMPARE(itemsOf(control<QMenu>(w, "K3")),
        (QStringList{"K4|ヘルプ|F1", "N1|-|", "K5|バージョン情報|F12", "definitionReport|定義ファイルの確認(&D)|"}));
    // At start only the current tab's popup entry is visible.
    QCOMPARE(itemsOf(control<QMenu>(w, "PopupMenu1")), (QStringList{"backup4|個別バックアップ|"}));

    for (QAction* item : {control<QAction>(w, "backup1"), control<QAction>(w, "backup2"),
             control<QAction>(w, "restore1"), control<QAction>(w, "restore2"), control<QAction>(w, "K2"),
             control<QAction>(w, "option"), control<QAction>(w, "K4"), control<QAction>(w, "K5")})
        QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    // Delete starts disabled because tab 0 is shown; tab 1 enables it.
    QVERIFY(!control<QAction>(w, "DF")->isEnabled());
}

void WindowTest::tabSwitchSetsTheCommandSet()
{
    Session session;
    TForm1& w = *session.window;
    // Eight flags in a fixed order: the two lists' visibility, the two menus' enabled state, the
    // two popup entries' visibility, Delete's enabled state and the history popup entry's
    // visibility.
    const auto state = [&w] {
        return QList<bool>{control<QListWidget>(w, "ListBox1")->isVisible(),
            control<QListWidget>(w, "ListBox2")->isVisible(), control<QMenu>(w, "Backup")->menuAction()->isEnabled(),
            control<QMenu>(w, "Restore")->menuAction()->isEnabled(), control<QAction>(w, "backup4")->isVisible(),
            control<QAction>(w, "restore4")->isVisible(), control<QAction>(w, "DF")->isEnabled(),
            control<QAction>(w, "history4")->isVisible()};
    };
    const QList<bool> tab0{true, false, true, false, true, false, false, false};
    // Tab 1's state is tab 0's with every flag flipped.
    const QList<bool> tab1{false, true, false, true, false, true, true, true};

    QCOMPARE(state(), tab0);
    session.selectTab(1);
    QCOMPARE(state(), tab1);
    session.selectTab(0);
    QCOMPARE(state(), tab0);
    // A mouse click on the second tab must reach the same state as the keyboard path selectTab
    // uses.
    QTest::mouseClick(control<QTabBar>(w, "TabControl1"), Qt::LeftButton, {},
        control<QTabBar>(w, "TabControl1")->tabRect(1).center());
    QCOMPARE(state(), tab1);
    // Switching tabs, by either path, shows no box.
    QVERIFY(session.newBoxes().empty());
}

void WindowTest::hiddenListsKeepLinesAndSelection()
{
    Session session;
    TForm1& w = *session.window;
    fill(control<QListWidget>(w, "ListBox1"), {"Alpha", "Beta", "Gamma", "Delta"});
    fill(control<QListWidget>(w, "ListBox2"), {"one", "two", "three"});
    control<QListWidget>(w, "ListBox1")->setFocus();
    QTest::mouseClick(control<QListWidget>(w, "ListBox1")->viewport(), Qt::LeftButton, {},
        centreOf(control<QListWidget>(w, "ListBox1"), 1));
    // A click on row 1, then a Ctrl-click on row 3, gives the non-contiguous selection {1, 3}.
    QTest::mouseClick(control<QListWidget>(w, "ListBox1")->viewport(), Qt::LeftButton, Qt::ControlModifier,
        centreOf(control<QListWidget>(w, "ListBox1"), 3));
    QCOMPARE(selectedRows(control<QListWidget>(w, "ListBox1")), (QList<int>{1, 3}));

    session.selectTab(1);
    QTest::mouseClick(control<QListWidget>(w, "ListBox2")->viewport(), Qt::LeftButton, {},
        centreOf(control<QListWidget>(w, "ListBox2"), 0));
    // A click on row 0, then a Shift-click on row 2, selects the range 0 to 2.
    QTest::mouseClick(control<QListWidget>(w, "ListBox2")->viewport(), Qt::LeftButton, Qt::ShiftModifier,
        centreOf(control<QListWidget>(w, "ListBox2"), 2));
    QCOMPARE(selectedRows(control<QListWidget>(w, "ListBox2")), (QList<int>{0, 1, 2}));

    // Several switches hide and show each list in turn. Lines, selection and current row must all
    // survive, and the current row stays on the last row clicked.
    session.selectTab(0);
    session.selectTab(1);
    session.selectTab(0);
    QCOMPARE(control<QListWidget>(w, "ListBox1")->count(), 4);
    QCOMPARE(control<QListWidget>(w, "ListBox2")->count(), 3);
    QCOMPARE(selectedRows(control<QListWidget>(w, "ListBox1")), (QList<int>{1, 3}));
    QCOMPARE(control<QListWidget>(w, "ListBox1")->currentRow(), 3);
    QCOMPARE(selectedRows(control<QListWidget>(w, "ListBox2")), (QList<int>{0, 1, 2}));
    QCOMPARE(control<QListWidget>(w, "ListBox2")->currentRow(), 2);
}

void WindowTest::shortcutsActOnlyThroughEnabledMenus_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("acts");
    // Tab 0 enables the backup keys and disables the restore-only ones. On tab 1 the roles swap,
    // and F3 (history) acts only there.
    const std::pair<Qt::Key, bool> tab0[] = {{Qt::Key_F5, true}, {Qt::Key_F6, true}, {Qt::Key_F4, true},
        {Qt::Key_F2, true}, {Qt::Key_F1, true}, {Qt::Key_F12, true}, {Qt::Key_F7, false}, {Qt::Key_F8, false},
        {Qt::Key_Delete, false}, {Qt::Key_F3, false}};
    const std::pair<Qt::Key, bool> tab1[] = {{Qt::Key_F7, true}, {Qt::Key_F8, true}, {Qt::Key_Delete, true},
        {Qt::Key_F4, true}, {Qt::Key_F2, true}, {Qt::Key_F1, true}, {Qt::Key_F12, true}, {Qt::Key_F5, false},
        {Qt::Key_F6, false}, {Qt::Key_F3, true}};
    // Row names come from QKeySequence, giving names such as "tab 1, F7".
    for (const auto& [key, acts] : tab0)
        QTest::addRow("tab 0, %s", qPrintable(QKeySequence(key).toString())) << 0 << key << acts;
    for (const auto& [key, acts] : tab1)
        QTest::addRow("tab 1, %s", qPrintable(QKeySequence(key).toString())) << 1 << key << acts;
}

// Each key is pressed as a user would, with the focus in the visible list;
// what its command leaves behind shows whether it ran.
void WindowTest::shortcutsActOnlyThroughEnabledMenus()
{
    QFETCH(int, tab);
    QFETCH(Qt::Key, key);
    QFETCH(bool, acts);
    Session session;
    TForm1& w = *session.window;
    session.selectTab(tab);
    // The stale line lets F4 be observed: a refresh re-reads ListBox2 and drops it.
    fill(control<QListWidget>(w, "ListBox2"), {"stale"});
    QListWidget* list = tab == 0 ? control<QListWidget>(w, "ListBox1") : control<QListWidget>(w, "ListBox2");
    list->setFocus();

    QTest::keyClick(&w, key);

    bool ran = false;
    switch (key) {
        // Each command is recognised by a box that only it shows: a question for most, and the
        // finished box for F6.
        case Qt::Key_F5: ran = session.showedBox(BackupAllQuestion); break;
        case Qt::Key_F6: ran = session.showedBox(BackupFinished); break;
        case Qt::Key_F7: ran = session.showedBox(RestoreAllQuestion); break;
        case Qt::Key_F8: ran = session.showedBox(RestoreSelectedQuestion); break;
        case Qt::Key_Delete: ran = session.showedBox(DeleteQuestion); break;
        case Qt::Key_F4:
            // F4 counts as run once the stale line is gone.
            ran = control<QListWidget>(w, "ListBox2")->findItems("stale", Qt::MatchExactly).isEmpty();
            break;
        case Qt::Key_F2: ran = session.optionDialogs == 1; break;
        case Qt::Key_F3: ran = session.historyWindows == 1; break;
        case Qt::Key_F1: ran = session.helpViewer() && session.helpViewer()->isVisible(); break;
        case Qt::Key_F12:
            // rfind with position 0 is a starts-with test; the about box begins with the program
            // title.
            ran = !session.newBoxes().empty() && session.newBoxes().front().text.rfind("Vesk ver1.00", 0) == 0;
            break;
        default: QFAIL("no observation for this key");
    }
    QCOMPARE(ran, acts);
    // A key that must not act leaves no box, no archiver command and the stale line still in
    // place.
    if (!acts) {
        QVERIFY(session.newBoxes().empty());
        QVERIFY(session.archiver.commandLines.empty());
        QCOMPARE(control<QListWidget>(w, "ListBox2")->count(), 1);
    }
    // The status bar stays empty whether or not the key acted.
    QVERIFY(control<QStatusBar>(w, "StatusBar1")->currentMessage().isEmpty());
}

void WindowTest::rightPressOpensThePopupAtThePointer_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("offered");
    // The popup entries expected for each tab, in itemsOf form and joined by commas.
    QTest::newRow("backup candidates") << 0 << "backup4|個別バックアップ|";
    QTest::newRow("restore candidates") << 1 << "restore4|個別リストア|,history4|履歴|";
}

void WindowTest::rightPressOpensThePopupAtThePointer()
{
    QFETCH(int, tab);
    QFETCH(QString, offered);
    Session session;
    TForm1& w = *session.window;
    session.selectTab(tab);
    QListWidget* list = tab == 0 ? control<QListWidget>(w, "ListBox1") : control<QListWidget>(w, "ListBox2");
    fill(list, {"first", "second", "third"});
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);

    // The pointer rests away from where the press is reported.
    const QPoint pointer(17, 23);
    // The cursor rests away from the press point, so the check below shows the popup position came
    // from the cursor, not from the event.
    QCursor::setPos(pointer);
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, centreOf(list, 2));

    QCOMPARE(session.popups.size(), std::size_t(1));
    QCOMPARE(session.popups[0].menu, control<QMenu>(w, "PopupMenu1"));
    QCOMPARE(session.popups[0].at, QCursor::pos());
    QVERIFY(session.popups[0].at != list->viewport()->mapToGlobal(centreOf(list, 2)));
    QCOMPARE(itemsOf(control<QMenu>(w, "PopupMenu1")), offered.split(','));
    // A right press must neither select the pressed row nor move the current row.
    QCOMPARE(selectedRows(list), QList<int>{0});
    QCOMPARE(list->currentRow(), 0);
}

// The second press of a double click is a press too: it opens the popup
// again and, like the first, leaves the selection alone.
void WindowTest::rightDoubleClickSelectsNothing()
{
    Session session;
    TForm1& w = *session.window;
    fill(control<QListWidget>(w, "ListBox1"), {"first", "second", "third"});
    control<QListWidget>(w, "ListBox1")->setCurrentRow(0);
    control<QListWidget>(w, "ListBox1")->item(0)->setSelected(true);

    QTest::mouseDClick(control<QListWidget>(w, "ListBox1")->viewport(), Qt::RightButton, {},
        centreOf(control<QListWidget>(w, "ListBox1"), 2));

    // Only "at least one" popup is required, since each of the two presses may open one.
    QVERIFY(!session.popups.empty());
    QCOMPARE(selectedRows(control<QListWidget>(w, "ListBox1")), QList<int>{0});
    QCOMPARE(control<QListWidget>(w, "ListBox1")->currentRow(), 0);
}

// Rebuilt lists have no selection and no line made current, yet a list with
// lines always has a caret line, so a right press offers the popup at once.
void WindowTest::rightPressAfterStartAndRebuildOpensThePopup()
{
    // prepare writes a definition file whose save folder and check file exist, so ListBox1 starts
    // with one line.
    Session session("", [](TempProgramFolder& folder) {
        folder.writeFile("saves/check.dat", "");
        folder.writeFile("DataFile/quest.txt", "GSP-DATA\nQuest\n" + folder.path() + "saves\ncheck.dat\n#EOF\n");
    });
    TForm1& w = *session.window;
    QCOMPARE(control<QListWidget>(w, "ListBox1")->count(), 1);

    // Each press starts from a cleared record, must open exactly one popup and must leave the list
    // unselected, even though no row was made current.
    const auto rightPress = [&](QListWidget* list) {
        session.popups.clear();
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, centreOf(list, 0));
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, centreOf(list, 0));
        QCOMPARE(session.popups.size(), std::size_t(1));
        QVERIFY(selectedRows(list).isEmpty());
    };
    rightPress(control<QListWidget>(w, "ListBox1"));
    QCOMPARE(itemsOf(control<QMenu>(w, "PopupMenu1")), QStringList{"backup4|個別バックアップ|"});

    session.selectTab(1);
    rightPress(control<QListWidget>(w, "ListBox2"));
    QCOMPARE(itemsOf(control<QMenu>(w, "PopupMenu1")), (QStringList{"restore4|個別リストア|", "history4|履歴|"}));

    // A rebuild after a selection leaves none, and the popup still opens.
    QTest::mouseClick(control<QListWidget>(w, "ListBox2")->viewport(), Qt::LeftButton, {},
        centreOf(control<QListWidget>(w, "ListBox2"), 0));
    // F4 rebuilds the lists, so the selection just made by the click is dropped.
    QTest::keyClick(&w, Qt::Key_F4);
    QCOMPARE(control<QListWidget>(w, "ListBox2")->count(), 1);
    rightPress(control<QListWidget>(w, "ListBox2"));
    session.selectTab(0);
    rightPress(control<QListWidget>(w, "ListBox1"));
}

void WindowTest::pressesThatOpenNoPopup_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("current");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left press") << 0 << 2 << true << Qt::LeftButton;
    QTest::newRow("middle press") << 1 << 2 << true << Qt::MiddleButton;
    // With no lines and no current row, even a right press opens nothing.
    QTest::newRow("right press, no lines") << 0 << 0 << false << Qt::RightButton;
}

void WindowTest::pressesThatOpenNoPopup()
{
    QFETCH(int, tab);
    QFETCH(int, lines);
    QFETCH(bool, current);
    QFETCH(Qt::MouseButton, button);
    Session session;
    TForm1& w = *session.window;
    session.selectTab(tab);
    QListWidget* list = tab == 0 ? control<QListWidget>(w, "ListBox1") : control<QListWidget>(w, "ListBox2");
    // mid(0, lines) keeps the first lines entries: 2 keeps both, 0 gives an empty list.
    fill(list, QStringList{"first", "second"}.mid(0, lines));
    list->setCurrentRow(current ? 0 : -1);

    // An empty list has no row to aim at, so a fixed point inside the viewport is used.
    const QPoint at = lines > 0 ? centreOf(list, lines - 1) : QPoint(10, 10);
    QTest::mousePress(list->viewport(), button, {}, at);
    QTest::mouseRelease(list->viewport(), button, {}, at);

    QVERIFY(session.popups.empty());
}

void WindowTest::popupItemsForward()
{
    Session session;
    TForm1& w = *session.window;
    // The popup actions are triggered directly and must have the same effects as F6, F8 and F3.
    control<QAction>(w, "backup4")->trigger();
    QVERIFY(session.showedBox(BackupFinished));

    session.selectTab(1);
    control<QAction>(w, "restore4")->trigger();
    QVERIFY(session.showedBox(RestoreSelectedQuestion));
    control<QAction>(w, "history4")->trigger();
    QCOMPARE(session.historyWindows, 1);
}

// Refresh re-reads both lists where they already point, even when the
// backup folder setting has changed meanwhile.
void WindowTest::refreshRereadsTheFoldersItHas()
{
    Session session;
    TForm1& w = *session.window;
    // Records where the backup list points before the setting changes.
    const std::string backupList = w.FileListBox2.directory();
    session.folder.writeFile("backup/later.lzh", "");
    session.folder.writeFile("other/elsewhere.lzh", "");
    // Moves the setting elsewhere; the refresh must ignore it.
    w.BackupFolder = session.folder / "other/";

    QTest::keyClick(&w, Qt::Key_F4);

    QStringList lines;
    for (int row = 0; row < control<QListWidget>(w, "ListBox2")->count(); ++row)
        lines.append(control<QListWidget>(w, "ListBox2")->item(row)->text());
    // Names lose their extension and come sorted: later.lzh and saved.lzh give "later" then
    // "saved". elsewhere.lzh, in the new setting's folder, is absent.
    QCOMPARE(lines, (QStringList{"later", "saved"}));
    QCOMPARE(w.FileListBox2.directory(), backupList);
}

void WindowTest::helpShowsTheHelpFile()
{
    // Uses the help file the build supplies through VESK_BUILT_HELP_FILE, instead of the missing
    // default.
    Session session(VESK_BUILT_HELP_FILE);
    QTest::keyClick(session.window.get(), Qt::Key_F1);

    QWidget* viewer = session.helpViewer();
    QVERIFY(viewer && viewer->isVisible());
    auto* browser = viewer->findChild<QTextBrowser*>();
    QCOMPARE(viewer->windowTitle(), QString::fromUtf8("Vesk ヘルプ"));
    const QString text = browser->toPlainText();
    // Shown as a document, not as its markup; every command and the
    // definition format are there.
    QVERIFY(!text.contains("<h1>"));
    for (const char* expected : {"F1", "F2", "F4", "F5", "F6", "F7", "F8", "F12", "Del", "vesk /b", "GSP-DATA", "#EOF",
             "前回より日付の新しいファイルだけ圧縮する", "処理ダイアログを表示しない",
             "systemctl --user enable --now vesk-backup.timer", "journalctl --user -u vesk-backup.service"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

    // The main window's keys are its own: they do nothing in the help window.
    QApplication::setActiveWindow(viewer);
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    QTest::keyClick(browser, Qt::Key_F12);
    QVERIFY(session.newBoxes().empty());

    // Asking again shows the same window on the contents.
    browser->scrollToAnchor("datafile");
    QVERIFY(browser->verticalScrollBar()->value() > 0);
    session.window->K4Click(control<QAction>(*session.window, "K4"));
    // Still one browser: the viewer is reused, not created again.
    QCOMPARE(session.window->findChildren<QTextBrowser*>().size(), qsizetype(1));
    QCOMPARE(session.helpViewer(), viewer);
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
}

void WindowTest::helpReportsAMissingFile()
{
    Session session;
    QTest::keyClick(session.window.get(), Qt::Key_F1);

    QWidget* viewer = session.helpViewer();
    QVERIFY(viewer && viewer->isVisible());
    const QString text = viewer->findChild<QTextBrowser*>()->toPlainText();
    // The report names the exact path it tried and appears in the viewer, not as a message box.
    QVERIFY2(text.contains(QString::fromStdString(session.folder / "missing/vesk.hlp")), qPrintable(text));
    QVERIFY(text.contains(QString::fromUtf8("開けません")));
    QVERIFY(session.newBoxes().empty());
}

void WindowTest::aboutBoxGivesNameAndArchiverVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("shown");
    // The shown version is the number divided by 100 with two decimals: 200 gives ver2.00, 151
    // gives ver1.51, 1005 gives ver10.05.
    QTest::newRow("200") << 200 << "ver2.00";
    QTest::newRow("151") << 151 << "ver1.51";
    QTest::newRow("1005") << 1005 << "ver10.05";
}

void WindowTest::aboutBoxGivesNameAndArchiverVersion()
{
    QFETCH(int, version);
    QFETCH(QString, shown);
    Session session;
    session.archiver.versionNumber = static_cast<std::uint16_t>(version);
    QTest::keyClick(session.window.get(), Qt::Key_F12);

    // F12 must show exactly one box, titled with the program title.
    const auto boxes = session.newBoxes();
    QCOMPARE(boxes.size(), std::size_t(1));
    QCOMPARE(boxes[0].caption, std::string("Vesk ver1.00"));
    QCOMPARE(boxes[0].flags, 0);
    const QString text = QString::fromStdString(boxes[0].text);
    QVERIFY(text.startsWith("Vesk ver1.00\n"));
    QVERIFY(text.contains(QString::fromUtf8("バックアップ")));
    QVERIFY2(text.contains(shown), qPrintable(text));
}

void WindowTest::failingCommandShowsTheErrorAndTheWindowGoesOn()
{
    Session session;
    // The next version query throws, so the F12 command ends in an error.
    session.archiver.armed = true;
    QTest::keyClick(session.window.get(), Qt::Key_F12);

    auto boxes = session.newBoxes();
    QCOMPARE(boxes.size(), std::size_t(1));
    // The exception's message is shown with a full stop appended.
    QCOMPARE(boxes[0].text, std::string("バージョンを取得できません."));
    QCOMPARE(boxes[0].caption, std::string("Vesk ver1.00"));
    QCOMPARE(boxes[0].flags, 16);

    // Disarmed, the same command succeeds afterwards and the window is still shown, so the failure
    // left it usable.
    session.archiver.armed = false;
    QTest::keyClick(session.window.get(), Qt::Key_F12);
    boxes = session.newBoxes();
    QCOMPARE(boxes.size(), std::size_t(2));
    QVERIFY(boxes[1].text.rfind("Vesk ver1.00", 0) == 0);
    QVERIFY(session.window->isVisible());
}

// Pictures of the window on each tab, its drop-down menus and the help
// window, for a look under a real display: run with VESK_SCREENSHOT_DIR set.
void WindowTest::screenshots()
{
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    // Skips unless a folder to write the pictures into is named.
    if (folder.isEmpty())
        QSKIP("VESK_SCREENSHOT_DIR is not set");
    // A second folder holds three game definitions, so the backup list shows several lines; only
    // one save folder and check file exist.
    TempProgramFolder games;
    for (const char* title : {"Sample Quest", "星のアトリエ", "Dungeon Diary"}) {
        const std::string name = std::string(title) + ".txt";
        games.writeFile("DataFile/" + name,
            "GSP-DATA\n" + std::string(title) + "\n" + games.path() + "saves\ncheck.dat\nslot1.sav\n#EOF\n");
    }
    games.writeFile("saves/check.dat", "");
    Session session(VESK_BUILT_HELP_FILE);
    session.window->setWindowTitle(QString::fromUtf8("Vesk ver1.00"));
    TForm1& w = *session.window;
    // Points the backup list at those definitions and adds a backup named after one game. The
    // refresh then re-reads both lists from disk.
    w.FileListBox1.setDirectory(games / "DataFile");
    session.folder.writeFile("backup/星のアトリエ.lzh", "");
    w.K2Click(control<QAction>(w, "K2"));
    // Selects row 1 so the picture shows a selection.
    control<QListWidget>(w, "ListBox1")->item(1)->setSelected(true);

    const auto save = [&](QWidget* widget, const char* name) { QVERIFY(widget->grab().save(folder + "/" + name)); };
    save(&w, "main-window-backup.png");
    for (QMenu* menu : {control<QMenu>(w, "Backup"), control<QMenu>(w, "k8"), control<QMenu>(w, "K3")}) {
        menu->popup(w.mapToGlobal(QPoint(0, 0)));
        // A short wait lets each menu paint before it is grabbed.
        QTest::qWait(50);
        save(menu, qPrintable("menu-" + menu->objectName() + ".png"));
        menu->hide();
    }
    session.selectTab(1);
    save(&w, "main-window-restore.png");
    control<QMenu>(w, "Restore")->popup(w.mapToGlobal(QPoint(0, 0)));
    QTest::qWait(50);
    save(control<QMenu>(w, "Restore"), "menu-Restore.png");
    control<QMenu>(w, "Restore")->hide();
    control<QMenu>(w, "PopupMenu1")->popup(w.mapToGlobal(QPoint(50, 80)));
    QTest::qWait(50);
    save(control<QMenu>(w, "PopupMenu1"), "popup-restore.png");
    control<QMenu>(w, "PopupMenu1")->hide();

    // F1 opens the help window on the built help file for the last picture.
    QTest::keyClick(&w, Qt::Key_F1);
    QTest::qWait(50);
    save(session.helpViewer(), "help-window.png");
}

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
