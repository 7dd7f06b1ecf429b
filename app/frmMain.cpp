/*
 * Runs the console's main window. It builds the menus, toolbar, status bar, tree, list, progress
 * bar and splitter grip, and wires them to the session, navigation and command objects, which call
 * back into this window. The window keeps the flat TreeNode vector whose positions are the tree
 * control's node numbers. It registers each menu item as "name(index)" with its own enabled state
 * and its parent, so a disabled menu also disables what lies under it. SizeControls places the
 * panes in twips by PaneLayout, and the grip drags the split. Form_Load restores placement and
 * view options from the settings and opens the working database; Form_Unload saves them back in
 * one write and closes the connection.
 */
#include "frmMain.h"

#include "AdminCommands.h"
#include "AppError.h"
#include "AppPaths.h"
#include "ControlErrors.h"
#include "DbSession.h"
#include "FlagPopup.h"
#include "ImportCommands.h"
#include "KeyStore.h"
#include "ListCommands.h"
#include "ListView.h"
#include "PaneLayout.h"
#include "Printers.h"
#include "ReportCommands.h"
#include "Settings.h"
#include "ToolCommands.h"
#include "TreeNavigation.h"
#include "TreeView.h"
#include "Twips.h"
#include "Ui.h"
#include "WindowRepainter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {
// Both values are twips: the progress bar's height and each status panel's minimum width.
constexpr double ProgressHeight = 135;
constexpr double PanelMinWidth = 1440;

// A negative index gives the bare name; ("mnuListViewMode", 2) gives "mnuListViewMode(2)", the key
// under which registerItem stores the action.
QString itemName(const QString& name, int index)
{
    return index < 0 ? name : QStringLiteral("%1(%2)").arg(name).arg(index);
}

// The keys held, as the list's mouse handlers take them.
int shiftMask(Qt::KeyboardModifiers modifiers)
{
    // Each held key adds its bit: Shift and Ctrl together give ShiftMask | CtrlMask.
    return (modifiers & Qt::ShiftModifier ? ListCommands::ShiftMask : 0) |
           (modifiers & Qt::ControlModifier ? ListCommands::CtrlMask : 0) |
           (modifiers & Qt::AltModifier ? ListCommands::AltMask : 0);
}

// The desktop theme's picture where a standard name fits, else our own, so a bare system still shows
// every picture.
QIcon picture(const char* themeName, const char* file)
{
    // The own picture comes from the resources. An empty theme name uses it alone; otherwise the
    // theme's picture is used, with the own one as the fallback.
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)));
    return *themeName ? QIcon::fromTheme(QLatin1String(themeName), own) : own;
}
} // namespace

// The ToolCommands hooks read m_importCommands and m_adminCommands when they run, not when they
// are built, so they reach the command objects created after them.
frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), m_tree(new TreeView), m_list(new ListView), m_progress(new QProgressBar),
      m_grip(new QWidget), m_dragBar(new QWidget),
      m_session(std::make_unique<DbSession>(*this, *this, *this, this, paths::programFolder())),
      m_views(std::make_unique<CategoryViews>(*m_session, *m_list, *this, m_settings)),
      m_navigation(std::make_unique<TreeNavigation>(*m_session, *this, *this, *this)),
      m_workspace{*m_session, *m_navigation, *this, *this, *this, this, m_settings},
      m_listCommands(std::make_unique<ListCommands>(m_workspace)),
      m_importCommands(std::make_unique<ImportCommands>(*m_session, m_settings, *this, *m_list, this)),
      m_toolCommands(std::make_unique<ToolCommands>(
          m_workspace, ToolCommands::Hooks{[this] { m_importCommands->mnuQuickImport_Click(); },
                                           [this] { m_adminCommands->mnuViewOptions_Click(); }})),
      m_reportCommands(std::make_unique<ReportCommands>(m_workspace)),
      m_adminCommands(std::make_unique<AdminCommands>(m_workspace))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("VAND Professional Administration Module"));
    buildImages();
    setWindowIcon(m_treeImages.icon(QStringLiteral("PC_MAIN")));
    buildMenus();
    buildToolBar();
    buildStatusBar();

    auto* central = new QWidget(this);
    setCentralWidget(central);
    central->installEventFilter(this);
    // The five panes become children of the central widget without a layout; SizeControls gives
    // each one its geometry.
    for (QWidget* child : {static_cast<QWidget*>(m_progress), m_grip, static_cast<QWidget*>(m_tree),
                           static_cast<QWidget*>(m_list), m_dragBar})
        child->setParent(central);
    m_progress->setObjectName(QStringLiteral("pgbLoaded"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    m_tree->setObjectName(QStringLiteral("tvTreeView"));
    // Tree and list draw with the same image list, keyed by the names that buildImages registers.
    m_tree->setImageList(&m_treeImages);
    m_list->setObjectName(QStringLiteral("lvListView"));
    m_list->setImageList(&m_treeImages);
    // A list without columns (the first one, before a node is clicked) shows no header: its one
    // blank section would read as a column without a name.
    const auto headerFollowsColumns = [this] { m_list->reportView()->setHeaderHidden(m_list->columnCount() == 0); };
    // Applied once for the first empty list and again whenever the model resets or its columns or
    // headers change.
    headerFollowsColumns();
    connect(m_list->model(), &QAbstractItemModel::modelReset, this, headerFollowsColumns);
    connect(m_list->model(), &QAbstractItemModel::columnsInserted, this, headerFollowsColumns);
    connect(m_list->model(), &QAbstractItemModel::headerDataChanged, this, headerFollowsColumns);
    m_grip->setObjectName(QStringLiteral("imgSplitter"));
    m_grip->setCursor(Qt::SizeHorCursor);
    // The grip is filtered so that eventFilter handles the drag of the split.
    m_grip->installEventFilter(this);
    m_dragBar->setObjectName(QStringLiteral("picSplitter"));
    m_dragBar->setAutoFillBackground(true);
    QPalette grey = m_dragBar->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_dragBar->setPalette(grey);
    m_dragBar->hide();
    m_list->raise(); // the grip lies beneath the list and shows only in the gap
    m_dragBar->raise();

    resize(twips::toPixels(9855), twips::toPixels(7455));
    setMinimumWidth(twips::toPixels(PaneLayout::MinWindowWidth));

    // The tree reports a position; nodeAt turns it into the node and ignores a position with none.
    connect(m_tree, &TreeView::nodeClicked, this, [this](int index) {
        if (const TreeNode* node = nodeAt(index))
            m_navigation->tvTreeView_NodeClick(*node);
    });
    // 2 is the right button in the handlers' terms.
    connect(m_tree, &TreeView::contextMenuRequested, this, [this] { m_navigation->tvTreeView_MouseUp(2); });

    // The list's mouse events, positions in twips from the list's top left.
    auto inTwips = [](const QPoint& pos) { return QPointF(twips::fromPixels(pos.x()), twips::fromPixels(pos.y())); };
    connect(m_list, &ListView::columnClicked, this,
            [this](int column) { m_listCommands->lvListView_ColumnClick(column + 1); });
    connect(m_list, &ListView::itemDoubleClicked, this, [this] { m_listCommands->lvListView_DblClick(); });
    connect(m_list, &ListView::mouseMoved, this,
            [this, inTwips](Qt::MouseButtons, Qt::KeyboardModifiers, const QPoint& pos) {
                // A move reports neither buttons nor keys to the handler.
                m_listCommands->lvListView_MouseMove(0, 0, inTwips(pos).x(), inTwips(pos).y());
            });
    connect(m_list, &ListView::mousePressed, this,
            [this, inTwips](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos) {
                // A press with any button other than the left one reaches the handler as 2.
                m_listCommands->lvListView_MouseDown(button == Qt::LeftButton ? 1 : 2, shiftMask(modifiers),
                                                     inTwips(pos).x(), inTwips(pos).y());
            });
    connect(m_list, &ListView::contextMenuRequested, this, [this, inTwips](const QPoint& globalPos) {
        // The context-menu signal carries a screen position, which is mapped into the list before
        // it is turned into twips.
        const QPointF pos = inTwips(m_list->mapFromGlobal(globalPos));
        m_listCommands->lvListView_MouseUp(2, 0, pos.x(), pos.y());
    });
}

frmMain::~frmMain()
{
    // The tree and list draw with m_treeImages, a member that dies before the base class deletes them.
    delete centralWidget();
}

int16_t frmMain::showConf() const
{
    return int16_t(m_navigation->showConf());
}

// Worked case: on an available area of 0,0 to 1920 by 1040, a stored 800 by 600 window at x 1800
// keeps its size and moves to x 1120. A stored size larger than the area is first cut down to the
// area's size. With no screen at all, the placement comes back unchanged.
QRect frmMain::keptOnScreen(const QRect& placement) const
{
    // A placement saved on a larger or another screen must not put the window out of reach.
    const QScreen* screen = QGuiApplication::screenAt(placement.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return placement;
    const QRect area = screen->availableGeometry();
    QRect kept(placement.topLeft(), placement.size().boundedTo(area.size()));
    kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() + 1 - kept.width()));
    kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() + 1 - kept.height()));
    return kept;
}

const TreeNode* frmMain::nodeAt(int index) const
{
    // Any position outside the vector gives nullptr, including the -1 used for "no node".
    return index >= 0 && index < int(m_nodes.size()) ? &m_nodes[size_t(index)] : nullptr;
}

const TreeNode* frmMain::selectedNode() const
{
    return nodeAt(m_tree->selectedNode());
}

// Names that start with the toolbar prefix (toolbarItem of an empty key) are buttons, looked up by
// the rest of the name; every other name is a menu item.
void frmMain::setCommandEnabled(const QString& item, bool enabled)
{
    const QString button = toolbarItem(QString());
    if (item.startsWith(button)) {
        toolButton(item.mid(button.size()))->setEnabled(enabled);
        return;
    }
    setMenuEnabled(item, enabled); // indexed items are registered as "name(index)"
}

void frmMain::setCommandChecked(const QString& item, bool checked)
{
    const QString button = toolbarItem(QString());
    if (item.startsWith(button)) {
        toolButton(item.mid(button.size()))->setChecked(checked);
        return;
    }
    menuItem(item)->setChecked(checked);
}

void frmMain::setProgressMaximum(int maximum)
{
    m_progress->setMaximum(maximum);
}

void frmMain::setProgressValue(int value)
{
    // The bar repaints at once when what it draws changes, without letting input in, but at most once
    // an interval: a tree build of 10,000 computers moves it by a pixel a thousand times. Its start and
    // end always show.
    const bool due = value == m_progress->minimum() || value == m_progress->maximum() || !m_progressPainted.isValid() ||
                     m_progressPainted.hasExpired(WindowRepainter::IntervalMs);
    if (due) {
        m_progress->setValue(value);
        // The interval restarts only when a value is painted at once.
        m_progressPainted.start();
        return;
    }
    // Still painted when the events next run.
    m_progress->setUpdatesEnabled(false);
    m_progress->setValue(value);
    m_progress->setUpdatesEnabled(true);
}

void frmMain::setTreeNodes(std::vector<TreeNode> nodes)
{
    // The blocker keeps the tree's signals, such as nodeClicked, from reaching the navigation
    // while the nodes are replaced.
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    m_nodes = std::move(nodes);
    // Node keys can repeat (a computer named "ALL" has the key "ALL?CPU" too), so the control's node
    // numbers are the nodes' positions and the node itself says what it stands for.
    m_tree->reserve(int(m_nodes.size()));
    m_tree->beginFill();
    for (const TreeNode& node : m_nodes)
        m_tree->addNode(node.parent, node.text, node.imageKey);
    m_tree->endFill();
    // Expansion is applied after endFill, once every node exists.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].expanded)
            m_tree->setExpanded(int(i), true);
    }
    // No node is current until one is clicked or reached with the keys: given the focus without one,
    // the view would make the root current and draw it as if it were selected.
    m_tree->view()->setCurrentIndex(QModelIndex());
}

void frmMain::clearListItems()
{
    // Keeps the columns, while clearList drops both the items and the columns.
    m_list->clearItems();
}

void frmMain::clearList()
{
    m_list->clearItems();
    m_list->clearColumns();
}

void frmMain::clearTreeAndList()
{
    // Empties the tree and the list's items but keeps the list's columns.
    setTreeNodes({});
    m_list->clearItems();
}

void frmMain::showTreePopupMenu()
{
    popupMenu(QStringLiteral("mnuPopup"))->popup(QCursor::pos());
}

void frmMain::showListPopupMenu(bool pingVisible, bool pingEnabled)
{
    // Both ping items are shown, hidden, enabled or disabled together before the list's menu
    // opens.
    for (const char* name : {"mnuPingPrivate", "mnuPingMarker"}) {
        setMenuVisible(QLatin1String(name), pingVisible);
        setMenuEnabled(QLatin1String(name), pingEnabled);
    }
    popupMenu(QStringLiteral("mnuPopupR"))->popup(QCursor::pos());
}

void frmMain::selectTreeNode(int index)
{
    // Blocked so that selecting a node from code does not send nodeClicked back into the
    // navigation.
    const QSignalBlocker blocker(m_tree);
    m_tree->setExpanded(index, true);
    m_tree->select(index);
}

void frmMain::OpenQelDatabase()
{
    m_navigation->OpenQelDatabase();
}

void frmMain::Form_Activate()
{
    m_session->Form_Activate();
}

void frmMain::mnuConfig_Click(int Index)
{
    m_navigation->mnuConfig_Click(Index);
}

void frmMain::FlagPopup(bool Setting, bool rMenu)
{
    applyFlagPopup(*this, Setting, rMenu);
}

void frmMain::closeDatabase()
{
    m_session->closeConnection();
}

void frmMain::buildImages()
{
    struct Picture
    {
        const char* key;
        const char* themeName; // empty: no standard name fits
        const char* file;
    };
    // The computers' age classes and the inventory itself have no standard picture.
    const Picture trees[] = {
        {"PC_1", "", "computer-recent"},
        {"PC_2", "", "computer-yesterday"},
        {"PC_3", "", "computer-week"},
        {"PC_4", "", "computer-old"},
        {"PC_CPU", "", "cpu"},
        {"PC_DEVICE", "", "device"},
        {"PC_DRIVE", "drive-harddisk", "drive"},
        {"PC_IO", "input-keyboard", "input"},
        {"PC_ODBC", "", "database"},
        {"PC_OFFICE", "x-office-document", "office"},
        {"PC_OS", "", "system"},
        {"PC_PRINTER", "printer", "printer"},
        {"PC_UNINSTALL", "system-software-install", "software"},
        {"PC_MAIN", "", "inventory"},
    };
    // Each tree key gets the theme's picture where a name is given, else the program's own.
    for (const Picture& image : trees)
        m_treeImages.add(QString::fromLatin1(image.key), picture(image.themeName, image.file));
    // By image index 1 to 10. The four view modes stay ours: the standard names cover none of them,
    // and a group drawn half by the theme would not read as one.
    const Picture tools[] = {
        {"", "edit-copy", "copy"},  {"", "edit-delete", "delete"},
        {"", "", "view-large"},     {"", "", "view-small"},
        {"", "", "view-list"},      {"", "", "view-details"},
        {"", "", "import"},         {"", "", "config-original"},
        {"", "", "config-current"}, {"", "document-properties", "properties"},
    };
    // The toolbar icons are kept by position, in the order of this table.
    for (const Picture& image : tools)
        m_toolIcons << picture(image.themeName, image.file);
}

void frmMain::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
    statusBar()->setSizeGripEnabled(false);
    m_statusPanel = new QLabel(QStringLiteral("Status"));
    m_statusPanel->setObjectName(QStringLiteral("Status"));
    m_datePanel = new QLabel;
    m_timePanel = new QLabel;
    for (QLabel* panel : {m_statusPanel, m_datePanel, m_timePanel})
        panel->setMinimumWidth(twips::toPixels(PanelMinWidth));
    // The status panel takes the spare width; date and time sit at the right as permanent panels.
    statusBar()->addWidget(m_statusPanel, 1);
    statusBar()->addPermanentWidget(m_datePanel);
    statusBar()->addPermanentWidget(m_timePanel);
    // Filled once now so that the date and time are not blank until the first tick, one second
    // later.
    updateClock();
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &frmMain::updateClock);
    clock->start(1000);
}

void frmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_datePanel->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    m_timePanel->setText(QLocale().toString(now.time(), QLocale::ShortFormat));
}

void frmMain::setStatusText(const QString& text)
{
    m_statusPanel->setText(text);
}

QString frmMain::statusText() const
{
    return m_statusPanel->text();
}

QMenu* frmMain::popupMenu(const QString& name) const
{
    return m_popups.value(name);
}

void frmMain::registerItem(const QString& name, int index, QAction* action, QAction* parent)
{
    // The name is both the action's object name and its registry key; registering a name a second
    // time replaces the registry entry.
    action->setObjectName(itemName(name, index));
    m_items.insert(itemName(name, index), action);
    // The link is kept both ways, so applyEnabled can look up through the parents and down through
    // the children.
    m_states[action].parent = parent;
    if (parent)
        m_states[parent].children << action;
}

QAction* frmMain::menuItem(const QString& name, int index) const
{
    QAction* action = m_items.value(itemName(name, index));
    // An unknown name throws, naming the full "name(index)", instead of returning null.
    if (!action)
        throw controls::missingArrayElement(itemName(name, index));
    return action;
}

void frmMain::setMenuEnabled(const QString& name, bool enabled, int index)
{
    QAction* action = menuItem(name, index);
    // Only the item's own flag is stored; applyEnabled works out what the item actually shows.
    m_states[action].ownEnabled = enabled;
    applyEnabled(action);
}

bool frmMain::isMenuEnabled(const QString& name, int index) const
{
    // This is the item's own flag, so an item inside a disabled menu can still report true.
    return m_states.value(menuItem(name, index)).ownEnabled;
}

void frmMain::setMenuVisible(const QString& name, bool visible, int index)
{
    menuItem(name, index)->setVisible(visible);
}

// Qt keeps an item's shortcut alive inside a disabled menu, so the menu's state is pushed down.
void frmMain::applyEnabled(QAction* action)
{
    const ItemState& state = m_states[action];
    bool enabled = state.ownEnabled;
    // Worked case: an item whose own flag is true, under a menu whose flag is false, is disabled.
    // Turning that menu on again runs this for the menu and then for each child, and each child
    // gets its own flag back.
    for (QAction* parent = state.parent; enabled && parent; parent = m_states[parent].parent)
        enabled = m_states[parent].ownEnabled;
    action->setEnabled(enabled);
    for (QAction* child : state.children)
        applyEnabled(child);
}

QStringList frmMain::commandNames() const
{
    // Menu keys come first, then every toolbar button that is not a separator, under the toolbar
    // prefix.
    QStringList names = m_items.keys();
    for (QAction* button : m_buttons) {
        if (!button->isSeparator())
            names << toolbarItem(button->objectName());
    }
    return names;
}

QAction* frmMain::toolButton(int index) const
{
    // Counts from 1 over every entry of m_buttons, separators included; outside 1 to the count it
    // throws.
    if (index < 1 || index > m_buttons.size())
        throw controls::indexOutOfBounds();
    return m_buttons[index - 1];
}

QAction* frmMain::toolButton(const QString& key) const
{
    for (QAction* button : m_buttons) {
        if (!button->isSeparator() && button->objectName() == key)
            return button;
    }
    // A key that names no button throws instead of returning null.
    throw controls::elementNotFound();
}

void frmMain::Form_Load()
{
    try {
        // A store that cannot be read or written is told once; the console then runs on defaults.
        if (!m_settings.save(Setting::APPPATH, paths::programFolder()))
            Ui::current().msgBox(settings::saveFailure(), Ui::Exclamation, QStringLiteral("Settings"));
        const KeyStore::Batch saves; // the toggles below save again; one write for them
        // The settings are loaded after APPPATH has been saved.
        m_settings.load();
        const QRect stored(twips::toPixels(m_settings.single(Setting::MainLeft)),
                           twips::toPixels(m_settings.single(Setting::MainTop)),
                           twips::toPixels(m_settings.single(Setting::MainWidth)),
                           twips::toPixels(m_settings.single(Setting::MainHeight)));
        // The stored twips are converted to pixels and then kept inside the screen before the
        // window is placed.
        const QRect placed = keptOnScreen(stored);
        move(placed.topLeft());
        resize(placed.size());
        m_session->selectDatabase(paths::workingDatabase());
        // The stored configuration is read but every start shows the current one.
        m_navigation->setShowConf(1);
        // Each toggle starts opposite to its setting; running it applies the setting and saves it again.
        const struct
        {
            const char* item;
            Setting setting;
            void (frmMain::*toggle)();
        } toggles[] = {
            {"mnuProgress", Setting::ViewProg, &frmMain::mnuProgress_Click},
            {"mnuViewStatusBar", Setting::ViewStatus, &frmMain::mnuViewStatusBar_Click},
            {"mnuViewToolbar", Setting::ViewTool, &frmMain::mnuViewToolbar_Click},
            {"mnuViewLineUpIcons", Setting::ViewLineUp, &frmMain::mnuViewLineUpIcons_Click},
        };
        for (const auto& toggle : toggles) {
            // Worked case: with ViewProg true, mnuProgress starts unchecked, and mnuProgress_Click
            // then shows the bar, checks the item and saves true again.
            menuItem(QString::fromLatin1(toggle.item))->setChecked(!m_settings.truth(toggle.setting));
            (this->*toggle.toggle)();
        }
        Form_Paint();
        // Form_Activate is called directly after openAtNextActivation, so the session's activation
        // step runs now, during the load.
        m_session->openAtNextActivation();
        Form_Activate();
    } catch (const AppError& error) {
        // An error shows a box, and the load stops at the step that failed.
        Ui::current().errorBox(error, QStringLiteral("Error#"));
    }
}

void frmMain::Form_Paint()
{
    const int mode = m_settings.int16(Setting::ViewMode);
    m_list->setViewMode(mode);
    // The view-mode buttons follow the mode by 5 in the toolbar: mode 0 checks button 5 and
    // mnuListViewMode(0).
    toolButton(mode + 5)->setChecked(true);
    menuItem(QStringLiteral("mnuListViewMode"), mode)->setChecked(true);
}

void frmMain::Form_Resize()
{
    // A window narrower than the minimum is widened back before the panes are placed again, at the
    // current split.
    if (width() < twips::toPixels(PaneLayout::MinWindowWidth))
        resize(twips::toPixels(PaneLayout::MinWindowWidth), height());
    SizeControls(m_splitterLeft);
}

void frmMain::SizeControls(double x)
{
    QWidget* area = centralWidget();
    // The progress bar's height counts only while it is shown, so hiding it gives its room to the
    // panes.
    const double progress = m_progress->isVisibleTo(this) ? ProgressHeight : 0;
    const double width = twips::fromPixels(area->width());
    const PaneLayout layout = PaneLayout::compute(x, width, progress, twips::fromPixels(area->height()) - progress);
    // The split may be moved by PaneLayout::compute, and the value it returns is kept for the next
    // layout.
    m_splitterLeft = layout.x;
    auto place = [](QWidget* widget, const QRectF& rect) {
        widget->setGeometry(twips::toPixels(rect.left()), twips::toPixels(rect.top()), twips::toPixels(rect.width()),
                            twips::toPixels(rect.height()));
    };
    m_progress->setGeometry(0, 0, area->width(), twips::toPixels(ProgressHeight));
    place(m_tree, layout.tree);
    place(m_grip, layout.grip);
    place(m_list, layout.list);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        SizeControls(m_splitterLeft);
    } else if (watched == m_grip) {
        const double width = twips::fromPixels(centralWidget()->width());
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // On press, a grey bar half the grip's width and 20 twips shorter than the grip
            // appears where the grip is.
            m_dragBar->setGeometry(m_grip->x(), m_grip->y(), twips::toPixels(PaneLayout::GripWidth / 2),
                                   std::max(0, m_grip->height() - twips::toPixels(20)));
            m_dragBar->show();
            SplitterMoving = true;
            return true;
        case QEvent::MouseMove:
            if (SplitterMoving) {
                // The pointer's place is the grip's left edge plus the mouse's x inside the grip,
                // in twips; PaneLayout::dragBarLeft decides where the bar may go.
                const double position = twips::fromPixels(m_grip->x() + static_cast<QMouseEvent*>(event)->pos().x());
                m_dragBar->move(twips::toPixels(PaneLayout::dragBarLeft(position, width)), m_dragBar->y());
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (SplitterMoving) {
                // The split moves only on release, to where the drag bar was left.
                SizeControls(twips::fromPixels(m_dragBar->x()));
                m_dragBar->hide();
                SplitterMoving = false;
            }
            return true;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    Form_Paint();
}

void frmMain::toggleBar(const QString& item, QWidget* bar, Setting setting)
{
    QAction* action = menuItem(item);
    // The new state is the opposite of the item's check mark. The panes are laid out again because
    // a shown or hidden progress bar changes their room, and the new state is saved.
    const bool show = !action->isChecked();
    bar->setVisible(show);
    action->setChecked(show);
    SizeControls(m_splitterLeft);
    m_settings.save(setting, show);
}

void frmMain::mnuProgress_Click()
{
    toggleBar(QStringLiteral("mnuProgress"), m_progress, Setting::ViewProg);
}

void frmMain::mnuViewStatusBar_Click()
{
    toggleBar(QStringLiteral("mnuViewStatusBar"), statusBar(), Setting::ViewStatus);
}

void frmMain::mnuViewToolbar_Click()
{
    toggleBar(QStringLiteral("mnuViewToolbar"), m_toolBar, Setting::ViewTool);
}

void frmMain::mnuViewLineUpIcons_Click()
{
    QAction* action = menuItem(QStringLiteral("mnuViewLineUpIcons"));
    const bool on = !action->isChecked();
    // The same flip as toggleBar, but for the list's automatic arrangement, which needs no new
    // layout.
    m_list->setAutoArrange(on);
    action->setChecked(on);
    m_settings.save(Setting::ViewLineUp, on);
}

void frmMain::mnuListViewMode_Click(int Index)
{
    m_list->setViewMode(Index);
    menuItem(QStringLiteral("mnuListViewMode"), Index)->setChecked(true);
    // The toolbar's view-mode buttons lie at Index + 5, as in Form_Paint.
    toolButton(Index + 5)->setChecked(true);
    m_settings.save(Setting::ViewMode, Index);
}

void frmMain::mnuFileClose_Click()
{
    close();
    // close() runs closeEvent and so Form_Unload before the event loop is told to end with code 0.
    QCoreApplication::exit(0);
}

void frmMain::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmMain::unloadOtherWindows()
{
    // The windows this one owns, newest first.
    QList<QPointer<QWidget>> others;
    // findChildren searches every level; prepending puts the list in reverse order of what it
    // finds. QPointer skips a window that an earlier close has deleted.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->isWindow())
            others.prepend(child);
    }
    for (const QPointer<QWidget>& window : others) {
        if (window)
            window->close();
    }
}

void frmMain::Form_Unload()
{
    // The flag makes a second close, or a second close event, a no-op.
    if (m_unloaded)
        return;
    m_unloaded = true;
    setStatusText(QStringLiteral("Closing VAND Admin..."));
    unloadOtherWindows();
    std::vector<ConsoleSettings::Change> saves; // one write for all of them
    // A minimized window saves neither its placement nor the other values in this block; only the
    // view mode is saved.
    if (!isMinimized()) {
        // An edge still where its stored value put it keeps that value: the whole pixels in between
        // would move it (1000 twips are 66.7 pixels, and 67 pixels 1005 twips).
        const auto edge = [this](Setting setting, int pixels) {
            const double stored = m_settings.single(setting);
            return twips::toPixels(stored) == pixels ? stored : twips::fromPixels(pixels);
        };
        // Where the window is, maximized or not, in the terms the load step places it by: the frame's
        // top left and the inner size.
        saves = {{Setting::MainLeft, edge(Setting::MainLeft, x())},
                 {Setting::MainTop, edge(Setting::MainTop, y())},
                 {Setting::MainWidth, edge(Setting::MainWidth, width())},
                 {Setting::MainHeight, edge(Setting::MainHeight, height())},
                 {Setting::ImportDir, m_settings.text(Setting::ImportDir)},
                 {Setting::BackupDir, m_settings.text(Setting::BackupDir)},
                 {Setting::ShowConf, m_navigation->showConf()}};
    }
    // The view mode is saved in every case, minimized or not.
    saves.push_back({Setting::ViewMode, m_list->viewMode()});
    m_settings.save(saves);
    // The connection is closed last, after the settings have been written.
    closeDatabase();
}
