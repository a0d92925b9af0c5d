/*
 * Builds the main window: two candidate lists sharing one page under a two-tab bar, a menu bar
 * with backup, restore, option and help commands, a popup menu and a status bar. The constructor
 * lays out widgets, menus and connections before FormCreate runs, so start-up code finds every
 * control in place. Each menu command runs through connectCommand, which checks reachable and
 * wraps the handler in guarded. Mouse presses on the lists reach their handlers through an event
 * filter on each list's viewport.
 */
#include "app/MainWindow.h"

#include "platform/Guard.h"
#include "platform/WindowFont.h"

#include <QAction>
#include <QFrame>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Seen only when start-up was cut short; a finished start-up sets the
// application title.
const char* const DesignCaption = "Vesk";

// Both lists allow multiple selection; sorting is off so rows stay in the order they were added.
QListWidget* newCandidateList(const char* name)
{
    auto* list = new QListWidget;
    list->setObjectName(QString::fromUtf8(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(false);
    list->setFrameShape(QFrame::NoFrame);
    return list;
}

QAction* newItem(QMenu* menu, const char* name, const char* caption, QKeySequence shortcut = {})
{
    QAction* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(QString::fromUtf8(name));
    // An empty default sequence leaves the item without a shortcut.
    item->setShortcut(shortcut);
    return item;
}

QAction* newSeparator(QMenu* menu, const char* name)
{
    QAction* item = menu->addSeparator();
    item->setObjectName(QString::fromUtf8(name));
    return item;
}

QMenu* newMenu(QMenuBar* bar, const char* name, const char* caption, const QFont& font)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QString::fromUtf8(name));
    // The bar action carries the same name; reachable checks this action, and disabling it
    // disables the whole menu, as buildMenus does for Restore.
    menu->menuAction()->setObjectName(QString::fromUtf8(name));
    menu->setFont(font);
    return menu;
}

// A command acts only while its item and every menu above it are enabled,
// whether it was chosen by mouse, access key or shortcut.
bool reachable(const QAction* item)
{
    // A hidden item is unreachable too, for example the popup's restore4 while it is invisible.
    if (!item->isEnabled() || !item->isVisible())
        return false;
    // Walks every ancestor; a QMenu whose bar action is disabled, such as Restore as buildMenus
    // leaves it, blocks the command.
    for (const QObject* owner = item->parent(); owner; owner = owner->parent())
        if (const auto* menu = qobject_cast<const QMenu*>(owner); menu && !menu->menuAction()->isEnabled())
            return false;
    return true;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<Archiver> archiver, QWidget* parent)
    : QMainWindow(parent), archiver_(std::move(archiver))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(DesignCaption));
    setFont(windowFont());
    resize(578, 452);
    buildLayout();
    buildMenus();
    connectHandlers();
    TabControl1->setFocus();
    // FormCreate runs last, inside guarded, so a failing start-up still leaves a fully built
    // window showing DesignCaption.
    guarded([this] { FormCreate(this); });
}

TForm1::~TForm1() = default;

void TForm1::buildLayout()
{
    auto* client = new QWidget;
    auto* column = new QVBoxLayout(client);
    // No margins or spacing, so the bevel, tabs and page sit flush.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Bevel1 = new QFrame;
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setFixedHeight(2);
    column->addWidget(Bevel1);

    TabControl1 = new QTabBar;
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    // StrongFocus lets the tab bar take the keyboard focus that the constructor gives it.
    TabControl1->setFocusPolicy(Qt::StrongFocus);
    TabControl1->setExpanding(false);
    TabControl1->setDrawBase(true);
    TabControl1->addTab(QString::fromUtf8("バックアップ候補"));
    TabControl1->addTab(QString::fromUtf8("リストア候補"));
    TabControl1->setCurrentIndex(0);

    // The tab control's page area: both lists in the same place, one shown.
    auto* tabArea = new QWidget;
    auto* tabColumn = new QVBoxLayout(tabArea);
    tabColumn->setContentsMargins(2, 2, 2, 2);
    tabColumn->setSpacing(0);
    tabColumn->addWidget(TabControl1);
    auto* page = new QFrame;
    page->setFrameShape(QFrame::StyledPanel);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(4, 4, 4, 4);
    ListBox1 = newCandidateList("ListBox1");
    ListBox2 = newCandidateList("ListBox2");
    // Starts hidden to match tab 0; the two lists share the page's place.
    ListBox2->setVisible(false);
    pageColumn->addWidget(ListBox1);
    pageColumn->addWidget(ListBox2);
    tabColumn->addWidget(page, 1);
    column->addWidget(tabArea, 1);

    setCentralWidget(client);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);
}

void TForm1::buildMenus()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    const QFont font = this->font();

    Backup = newMenu(MainMenu1, "Backup", "バックアップ(&B)", font);
    backup1 = newItem(Backup, "backup1", "一括バックアップ(&A)", Qt::Key_F5);
    backup2 = newItem(Backup, "backup2", "個別バックアップ(&I)", Qt::Key_F6);

    Restore = newMenu(MainMenu1, "Restore", "リストア(&R)", font);
    restore1 = newItem(Restore, "restore1", "一括リストア(&A)", Qt::Key_F7);
    restore2 = newItem(Restore, "restore2", "個別リストア(&I)", Qt::Key_F8);
    history1 = newItem(Restore, "history1", "履歴(&H)", Qt::Key_F3);
    // The restore menu starts disabled, so reachable blocks restore1, restore2 and history1 along
    // with their F7, F8 and F3 keys.
    Restore->menuAction()->setEnabled(false);

    k8 = newMenu(MainMenu1, "k8", "オプション(&O)", font);
    DF = newItem(k8, "DF", "選択しているファイルの削除(&D)", Qt::Key_Delete);
    DF->setEnabled(false);
    K2 = newItem(k8, "K2", "画面更新(&R)", Qt::Key_F4);
    N2 = newSeparator(k8, "N2");
    option = newItem(k8, "option", "オプション(&O)", Qt::Key_F2);

    K3 = newMenu(MainMenu1, "K3", "ヘルプ(&H)", font);
    K4 = newItem(K3, "K4", "ヘルプ", Qt::Key_F1);
    N1 = newSeparator(K3, "N1");
    K5 = newItem(K3, "K5", "バージョン情報", Qt::Key_F12);
    definitionReport = newItem(K3, "definitionReport", "定義ファイルの確認(&D)");

    // The popup is owned by the window; restore4 and history4 start hidden, so at first it offers
    // only the backup item.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setFont(font);
    backup4 = newItem(PopupMenu1, "backup4", "個別バックアップ");
    restore4 = newItem(PopupMenu1, "restore4", "個別リストア");
    restore4->setVisible(false);
    history4 = newItem(PopupMenu1, "history4", "履歴");
    history4->setVisible(false);
}

void TForm1::connectHandlers()
{
    connect(
        TabControl1, &QTabBar::currentChanged, this, [this] { guarded([this] { TabControl1Change(TabControl1); }); });
    // The filters go on the viewports, which receive the mouse presses, not on the list widgets.
    ListBox1->viewport()->installEventFilter(this);
    ListBox2->viewport()->installEventFilter(this);

    connectCommand(backup1, &TForm1::backup1Click);
    connectCommand(backup2, &TForm1::backup2Click);
    connectCommand(restore1, &TForm1::restore1Click);
    connectCommand(restore2, &TForm1::restore2Click);
    connectCommand(DF, &TForm1::DFClick);
    connectCommand(K2, &TForm1::K2Click);
    connectCommand(option, &TForm1::optionClick);
    connectCommand(K4, &TForm1::K4Click);
    connectCommand(K5, &TForm1::K5Click);
    connectCommand(definitionReport, &TForm1::definitionReportClick);
    connectCommand(backup4, &TForm1::backup4Click);
    connectCommand(restore4, &TForm1::restore4Click);
    connectCommand(history1, &TForm1::history1Click);
    connectCommand(history4, &TForm1::history4Click);
    // Moving the current row of either list refreshes the status line.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { guarded([this] { ShowStatus(); }); });
    connect(ListBox2, &QListWidget::currentRowChanged, this, [this] { guarded([this] { ShowStatus(); }); });
}

void TForm1::connectCommand(QAction* item, void (TForm1::*handler)(QObject*))
{
    // item and handler are captured by value, and the check runs at each trigger, so later
    // enabling or disabling takes effect.
    connect(item, &QAction::triggered, this, [this, item, handler] {
        if (reachable(item))
            guarded([&] { (this->*handler)(item); });
    });
}

// A mouse press on a list reaches its handler. A right press is the popup's
// alone: it changes neither the selection nor the current line.
bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // The second press of a double click arrives as its own event type.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return QMainWindow::eventFilter(watched, event);
    // Only presses on the two lists' viewports are handled here; all other events go on to the
    // base filter.
    QListWidget* list = watched == ListBox1->viewport() ? ListBox1
        : watched == ListBox2->viewport()               ? ListBox2
                                                        : nullptr;
    if (!list)
        return QMainWindow::eventFilter(watched, event);
    const auto* press = static_cast<QMouseEvent*>(event);
    // position() is relative to the viewport, so x and y are list coordinates.
    const QPoint at = press->position().toPoint();
    guarded([&] {
        if (list == ListBox1)
            ListBox1MouseDown(list, press->button(), press->modifiers(), at.x(), at.y());
        else
            ListBox2MouseDown(list, press->button(), press->modifiers(), at.x(), at.y());
    });
    // Returning true swallows the right press after its handler has run; a left press still
    // reaches the list.
    return press->button() == Qt::RightButton;
}

}  // namespace vesk
