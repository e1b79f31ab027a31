// The client's main window: layout, theme, module buttons and pages, frame buttons, messages,
// screenshots.
#include "ClientWindow.h"

#include "ClientSettingsDialog.h"
#include "DeviceData.h"
#include "PluginLoader.h"
#include "Pelgast/DevicesDialog.h"
#include "Vorlek/Log.h"
#include "resources/EventDashResources.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QSaveFile>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace EventDashClient {

namespace {

// Converts for the log's printf-like %s, in the system's 8-bit encoding. Callers take c_str() from
// the temporary inside the logging call, so the pointer must not be kept beyond it.
std::string local(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

// The band along the edges that resizes the frameless window, and how far along an edge from a
// corner the corner's diagonal resize reaches.
constexpr int kResizeBorder = 5;
constexpr int kResizeCorner = 14;

// The least room the window keeps: at it every chart of the dashboard keeps a plot of at least
// 80 px each way (checked by the window tests with the dashboard's own layout).
constexpr QSize kMinimumWindowSize(1024, 600);

// Opposite corners share a diagonal cursor. The last return also catches an empty set of edges, so
// callers check for that first.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

// A rectangle moved (and if need be shrunk) into `area`.
QRect keptInside(QRect rect, const QRect& area)
{
    // Shrinking comes first: once the rectangle is no larger than the area, the moves below can't
    // push it out on the opposite side.
    rect.setSize(rect.size().boundedTo(area.size()));
    // For an area 1920 wide starting at 0, right() is 1919. A rectangle at x 1800 and 400 wide
    // ends at 2199, so it moves to end at 1919 and starts at 1520.
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

// `name` is the tool tip and what a screen reader says; the icon (or the fallback text) carries
// no words.
QToolButton* makeFrameButton(QWidget* parent, const char* objectName, const char* iconPath,
                             const QString& name, const QString& description,
                             const QString& fallbackText)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(objectName));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setAccessibleDescription(description);
    // A click on a frame button leaves the keyboard focus where it was, for instance in the
    // module's page.
    button->setFocusPolicy(Qt::NoFocus);
    const QPixmap pixmap(QString::fromLatin1(iconPath));
    // A missing image gives a null pixmap; the button then shows its fallback text, so it can
    // still be recognised.
    if (pixmap.isNull())
        button->setText(fallbackText);
    else
        button->setIcon(QIcon(pixmap));
    button->setIconSize(QSize(20, 20));
    return button;
}

} // namespace

ClientWindow::ClientWindow(const QString& pluginFolder, const QString& settingsFile,
                           QWidget* parent)
    : QMainWindow(parent), m_settingsFile(settingsFile), m_pluginFolder(pluginFolder),
      m_loader(std::make_unique<PluginLoader>(pluginFolder))
{
    setObjectName(QStringLiteral("EventDashClientWindow"));
    // Has to come before the icon, the theme and the buttons, which all load from these resources.
    if (!EventDashResources::ensureRegistered())
        addMessage(ClientMessage::Severity::Warning,
                   tr("The client's images and themes are missing from this build."));
    // The client draws its own title bar, as video-management clients do.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowTitle(tr("Event Dashboard"));
    const QPixmap icon(QString::fromLatin1(EventDashResources::kClientIcon));
    if (icon.isNull()) {
        VLOG_WARN("window icon %s missing", EventDashResources::kClientIcon);
        addMessage(ClientMessage::Severity::Warning, tr("The client's window icon is missing."));
    } else {
        setWindowIcon(QIcon(icon));
    }
    // Messages added up to here only collect in m_messages, because the label that shows them is
    // made by buildUi(). The updateMessageArea() call after it brings them to the screen.
    applyTheme();
    buildUi();
    updateMessageArea();
    // Sets the resize margin and the maximise button for the present state; later changes come
    // through changeEvent().
    updateFrameState();
    // Never more than the screen has: on a small one the window still fits.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A screen with 800 x 480 available lowers the minimum to 800 x 480, while one with 1920 x
    // 1040 leaves it at 1024 x 600. Resizing by hand in handleResizeBand() respects the same
    // minimum.
    setMinimumSize(screen ? kMinimumWindowSize.boundedTo(screen->availableGeometry().size())
                          : kMinimumWindowSize);

    // The desktop's quit key, seen by the whole application: a shortcut would be blocked while a
    // module's modal waiting dialog is open, which is when it is needed most.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

// Left to Qt, the pages would be deleted as children in the base class's destructor, after the
// member m_loader is already gone. Deleting them here keeps the order: widgets, then interfaces,
// then the loader.
ClientWindow::~ClientWindow()
{
    // Module widgets first: their code lives in the module libraries and they may still talk to
    // their interface objects, which the loader deletes next.
    for (QPointer<Olvaria::IAIWidget>& widget : m_moduleWidgets)
        delete widget.data();
    // The QPointers are null by now, also for a widget that was deleted earlier; deleting a null
    // pointer above does nothing.
    m_moduleWidgets.clear();
    m_loader->releaseInterfaces();
}

void ClientWindow::applyTheme()
{
    QFile file(QString::fromLatin1(EventDashResources::kClientStyleSheet));
    if (!file.open(QIODevice::ReadOnly)) {
        VLOG_WARN("style sheet %s missing", EventDashResources::kClientStyleSheet);
        addMessage(
            ClientMessage::Severity::Warning,
            tr("The client's dark theme could not be found; the window uses the plain look."));
        // The application keeps the style it had; a missing theme is a warning, not a reason to
        // stop.
        return;
    }
    // On the application, so that dialogs the modules open get the same theme.
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
}

// Builds four rows from top to bottom: the title bar, the module buttons, the module pages and the
// messages. The module row and the pages stay without modules until loadModules() fills them.
void ClientWindow::buildUi()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("m_pCentralWidget"));
    // Its margin is the frameless window's resize band: the pointer there is over it alone.
    central->setMouseTracking(true);
    // Hands the mouse events of the margin to eventFilter() and from there to handleResizeBand().
    central->installEventFilter(this);
    m_pCentral = central;
    auto* mainLayout = new QVBoxLayout(central);
    // Only a start value: updateFrameState() replaces it with the width of the resize band, or
    // keeps 0 while the window is maximised.
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    m_pTopBar = new QWidget(central);
    m_pTopBar->setObjectName(QStringLiteral("m_pTopBar"));
    m_pTopBar->setAttribute(Qt::WA_StyledBackground);
    m_pTopBar->setFixedHeight(40);
    // Lets eventFilter() turn drags and double-clicks on the bar into moving and maximising. The
    // buttons in the bar handle their own clicks.
    m_pTopBar->installEventFilter(this);
    auto* topLayout = new QHBoxLayout(m_pTopBar);
    topLayout->setContentsMargins(10, 0, 4, 0);
    topLayout->setSpacing(2);
    auto* productIcon = new QLabel(m_pTopBar);
    productIcon->setObjectName(QStringLiteral("m_pLabProductIcon"));
    const QPixmap icon(QString::fromLatin1(EventDashResources::kClientIcon));
    if (!icon.isNull())
        productIcon->setPixmap(icon.scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_pLabTitle = new QLabel(tr("Event Dashboard"), m_pTopBar);
    m_pLabTitle->setObjectName(QStringLiteral("m_pLabTitle"));
    m_pBtnConfig = makeFrameButton(
        m_pTopBar, "m_pBtnConfig", EventDashResources::kFrameConfigIcon, tr("Client settings"),
        tr("Opens the client's settings: language and devices."), tr("Settings"));
    // The devices are the client's, not a module's: always at hand, also without a module.
    m_pBtnDevices = new QToolButton(m_pTopBar);
    m_pBtnDevices->setObjectName(QStringLiteral("m_pBtnDevices"));
    m_pBtnDevices->setText(tr("Devices"));
    m_pBtnDevices->setToolTip(tr("Adds, edits, checks and removes the devices."));
    m_pBtnDevices->setAccessibleName(tr("Devices"));
    m_pBtnDevices->setFocusPolicy(Qt::NoFocus);
    m_pBtnMinimum =
        makeFrameButton(m_pTopBar, "m_pBtnMinimum", EventDashResources::kFrameMinimumIcon,
                        tr("Minimise"), tr("Minimises the window."), QStringLiteral("_"));
    m_pBtnMaximum = makeFrameButton(m_pTopBar, "m_pBtnMaximum",
                                    EventDashResources::kFrameMaximumIcon, tr("Maximise"),
                                    tr("Makes the window fill the screen, or restores its "
                                       "size."),
                                    QStringLiteral("[ ]"));
    m_pBtnClose = makeFrameButton(m_pTopBar, "m_pBtnClose", EventDashResources::kFrameCloseIcon,
                                  tr("Close"), tr("Closes the client."), QStringLiteral("X"));
    topLayout->addWidget(productIcon);
    topLayout->addWidget(m_pLabTitle);
    // The stretch keeps icon and title at the left and pushes the buttons to the right end.
    topLayout->addStretch(1);
    topLayout->addWidget(m_pBtnDevices);
    topLayout->addWidget(m_pBtnConfig);
    topLayout->addWidget(m_pBtnMinimum);
    topLayout->addWidget(m_pBtnMaximum);
    topLayout->addWidget(m_pBtnClose);
    connect(m_pBtnConfig, &QToolButton::clicked, this, &ClientWindow::onConfigClicked);
    connect(m_pBtnDevices, &QToolButton::clicked, this, &ClientWindow::showDevices);
    connect(m_pBtnMinimum, &QToolButton::clicked, this, &ClientWindow::onMinimumClicked);
    connect(m_pBtnMaximum, &QToolButton::clicked, this, &ClientWindow::toggleMaximized);
    connect(m_pBtnClose, &QToolButton::clicked, this, &ClientWindow::onCloseClicked);

    m_pModuleBar = new QWidget(central);
    m_pModuleBar->setObjectName(QStringLiteral("m_pModuleBar"));
    m_pModuleBar->setAttribute(Qt::WA_StyledBackground);
    m_pModuleBar->setMinimumHeight(40);
    auto* moduleLayout = new QHBoxLayout(m_pModuleBar);
    moduleLayout->setContentsMargins(8, 0, 8, 0);
    moduleLayout->setSpacing(4);
    // The stretch stays last: loadModules() inserts each button in front of it, so the buttons
    // line up from the left.
    moduleLayout->addStretch(1);
    m_pModuleButtons = new QButtonGroup(this);
    // Checking one module's button unchecks the one before, so the bar marks a single module as
    // current.
    m_pModuleButtons->setExclusive(true);

    m_pModuleStack = new QStackedWidget(central);
    m_pModuleStack->setObjectName(QStringLiteral("m_pModuleStack"));
    // Page 0 of the stack, shown until a module is shown and whenever showModule() finds no widget
    // for its index.
    m_pLabEmptyPage = new QLabel(tr("No AI module is loaded yet."), m_pModuleStack);
    m_pLabEmptyPage->setObjectName(QStringLiteral("m_pLabEmptyPage"));
    m_pLabEmptyPage->setAlignment(Qt::AlignCenter);
    m_pModuleStack->addWidget(m_pLabEmptyPage);

    m_pMessageArea = new QFrame(central);
    m_pMessageArea->setObjectName(QStringLiteral("m_pMessageArea"));
    auto* messageLayout = new QHBoxLayout(m_pMessageArea);
    messageLayout->setContentsMargins(4, 2, 4, 2);
    m_pLabMessages = new QLabel(m_pMessageArea);
    m_pLabMessages->setObjectName(QStringLiteral("m_pLabMessages"));
    m_pLabMessages->setWordWrap(true);
    // Messages quote file names and device texts: show them as they are, never as markup.
    m_pLabMessages->setTextFormat(Qt::PlainText);
    m_pLabMessages->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* dismiss = new QToolButton(m_pMessageArea);
    dismiss->setObjectName(QStringLiteral("m_pBtnDismissMessages"));
    dismiss->setText(QStringLiteral("X"));
    dismiss->setToolTip(tr("Hide these messages"));
    dismiss->setAccessibleName(dismiss->toolTip());
    // Hides the area but keeps the messages: the next addMessage() shows it again with the old
    // lines too, and hasProblems() still counts them.
    connect(dismiss, &QToolButton::clicked, m_pMessageArea, &QWidget::hide);
    messageLayout->addWidget(m_pLabMessages, 1);
    messageLayout->addWidget(dismiss, 0, Qt::AlignTop);

    mainLayout->addWidget(m_pTopBar);
    mainLayout->addWidget(m_pModuleBar);
    // The stretch factor gives the pages all the height the other rows don't need.
    mainLayout->addWidget(m_pModuleStack, 1);
    mainLayout->addWidget(m_pMessageArea);
    setCentralWidget(central);
}

// Turns the loader's results into buttons and pages. One index ties a module's entries together:
// the id in the button group, the place in the bar, and the position in m_moduleButtons and
// m_moduleWidgets. Code that adds or removes a module must keep these in step.
int ClientWindow::loadModules()
{
    const int loaded = m_loader->loadAll(m_pModuleStack);
    // Problems of single modules are shown even when others load, so a partly working client still
    // says what is missing.
    for (const QString& problem : m_loader->problems())
        addMessage(ClientMessage::Severity::Problem, problem);

    // The cast holds as long as buildUi() gives the module bar a QHBoxLayout.
    auto* moduleLayout = static_cast<QHBoxLayout*>(m_pModuleBar->layout());
    for (const LoadedModule& module : m_loader->modules()) {
        auto* button = new QToolButton(m_pModuleBar);
        button->setObjectName(module.objectName);
        // A dynamic property, which a style sheet can use to select module buttons apart from
        // other tool buttons.
        button->setProperty("aiModule", true);
        button->setText(module.displayName);
        button->setToolTip(module.displayName);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(20, 20));
        const QPixmap pixmap(module.iconUrl);
        if (pixmap.isNull()) {
            VLOG_WARN("icon \"%s\" of module \"%s\" missing", local(module.iconUrl).c_str(),
                      local(module.objectName).c_str());
            addMessage(ClientMessage::Severity::Warning,
                       tr("The icon of the AI module \"%1\" is missing.").arg(module.displayName));
        } else {
            button->setIcon(QIcon(pixmap));
        }
        // Taken before the push_back below, so the first module gets 0, the next 1. The lambdas
        // copy it, and it stays right because entries are not removed while the window lives.
        const int index = static_cast<int>(m_moduleButtons.size());
        m_pModuleButtons->addButton(button, index);
        moduleLayout->insertWidget(index, button);
        connect(button, &QToolButton::clicked, this, [this, index] { showModule(index); });
        m_moduleButtons.push_back(button);
        // Kept as a QPointer: if the widget is deleted elsewhere, the entry turns null instead of
        // dangling, and the later indices don't shift.
        m_moduleWidgets.emplace_back(module.widget);
        // A module in the background may change its title too; only the page on show may change
        // the window's title.
        connect(module.widget, &QWidget::windowTitleChanged, this, [this, index] {
            if (currentModuleIndex() == index)
                updateTitle();
        });
        // The empty page holds position 0, so module 0 sits at stack position 1. That is why pages
        // are found by widget and not by stack index.
        m_pModuleStack->addWidget(module.widget);
    }
    if (loaded == 0) {
        m_pLabEmptyPage->setText(tr("No AI module could be loaded. The messages below say why."));
        // The page text points to the messages below, so there must be at least one. This also
        // makes hasProblems() true when the loader found nothing to complain about.
        if (m_loader->problems().isEmpty())
            addMessage(ClientMessage::Severity::Problem, tr("No AI module could be loaded."));
    } else {
        showModule(0);
    }
    return loaded;
}

void ClientWindow::addMessage(ClientMessage::Severity severity, const QString& text)
{
    m_messages.push_back({severity, text});
    // The constructor reports missing resources before the label exists; those messages wait in
    // the list.
    if (m_pLabMessages)
        updateMessageArea();
}

// Warnings, such as a missing icon, don't count: the client works without it.
bool ClientWindow::hasProblems() const
{
    for (const ClientMessage& message : m_messages)
        if (message.severity == ClientMessage::Severity::Problem)
            return true;
    return false;
}

// Rebuilds the whole text from m_messages, one message a line in the order they came. With no
// messages the area is hidden and its height goes to the pages.
void ClientWindow::updateMessageArea()
{
    QStringList lines;
    for (const ClientMessage& message : m_messages)
        lines << message.text;
    m_pLabMessages->setText(lines.join(QLatin1Char('\n')));
    m_pMessageArea->setVisible(!lines.isEmpty());
}

int ClientWindow::moduleCount() const
{
    // Counts entries, including those whose widget has since been deleted, so an index below this
    // count can still give a null widget.
    return static_cast<int>(m_moduleWidgets.size());
}

int ClientWindow::currentModuleIndex() const
{
    // Compares widgets rather than positions. The result is -1 when the empty page is on show.
    QWidget* current = m_pModuleStack->currentWidget();
    for (int i = 0; i < moduleCount(); ++i)
        if (m_moduleWidgets[i] && m_moduleWidgets[i].data() == current)
            return i;
    return -1;
}

void ClientWindow::showModule(int index)
{
    // Null for an index out of range as well as for a widget that no longer exists; both lead to
    // the empty page.
    Olvaria::IAIWidget* widget = moduleWidget(index);
    if (!widget) {
        m_pModuleStack->setCurrentWidget(m_pLabEmptyPage);
        return;
    }
    m_pModuleStack->setCurrentWidget(widget);
    // Needed when the call comes from code, as from loadModules(), and not from a click. It emits
    // toggled but not clicked, so it doesn't call showModule() again.
    m_moduleButtons[index]->setChecked(true);
    updateTitle();
}

void ClientWindow::updateTitle()
{
    // A module names what it shows (the device) in its widget's window title.
    const Olvaria::IAIWidget* widget = currentModuleWidget();
    // Without a module, or with one that sets no title, the plain product title is used. A module
    // titled "Gate 2" gives "Event Dashboard — Gate 2".
    const QString shown = widget ? widget->windowTitle() : QString();
    const QString title =
        shown.isEmpty() ? tr("Event Dashboard") : tr("Event Dashboard — %1").arg(shown);
    setWindowTitle(title);
    // The frameless window has no system title bar, so the label shows the title here while the
    // window title serves the desktop's task list.
    m_pLabTitle->setText(title);
}

Olvaria::IAIWidget* ClientWindow::currentModuleWidget() const
{
    return moduleWidget(currentModuleIndex());
}

Olvaria::IAIWidget* ClientWindow::moduleWidget(int index) const
{
    if (index < 0 || index >= moduleCount())
        return nullptr;
    return m_moduleWidgets[index].data();
}

QToolButton* ClientWindow::moduleButton(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_moduleButtons.size()))
        return nullptr;
    return m_moduleButtons[index];
}

void ClientWindow::onConfigClicked()
{
    // The client's own settings; the module's are behind its own gear.
    ClientSettingsDialog dialog(m_settingsFile, [this] { showDevices(); }, this);
    // Runs until the dialog closes. The devices dialog can be opened from within it, and the
    // callback's pointer to this window is needed only during that time.
    dialog.exec();
}

void ClientWindow::showDevices()
{
    // A removed device's data goes with it in every module of the folder.
    const QString folder = m_pluginFolder;
    // The callback receives the id of a removed device and passes back the result and error text
    // of forgetDeviceData(). It holds its own copy of the folder and so doesn't depend on this
    // window.
    Pelgast::CDevicesDialog::open(
        [folder](const std::string& guid, QString* error) {
            return forgetDeviceData(folder, guid, error);
        },
        this);
}

void ClientWindow::onMinimumClicked()
{
    // The module is told before the window is minimised, while its page is still in its normal
    // state.
    if (Olvaria::IAIWidget* widget = currentModuleWidget())
        widget->onMinmumBtnClicked();
    showMinimized();
}

void ClientWindow::onCloseClicked()
{
    // The module hears of the button first; close() then leads to closeEvent(), where the state of
    // all modules is saved. Closing by the quit key goes straight to close() and skips this call.
    if (Olvaria::IAIWidget* widget = currentModuleWidget())
        widget->onCloseBtnClicked();
    close();
}

void ClientWindow::toggleMaximized()
{
    // The button's icon and name are not touched here: the state change arrives in changeEvent(),
    // which also covers changes made by the desktop.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

int ClientWindow::resizeBorder() const
{
    // A window that fills the screen has no edges to drag. The 0 both removes the margin and makes
    // edgesAt() report nothing.
    return (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 0 : kResizeBorder;
}

// Takes a position in window coordinates and returns one edge, two for a corner, or none inside
// the window. The band is 5 px deep, but near a corner it counts as the corner for 14 px along the
// edge, which makes the diagonal easier to hit.
Qt::Edges ClientWindow::edgesAt(const QPoint& pos) const
{
    const int border = resizeBorder();
    Qt::Edges edges;
    if (border == 0 || !rect().contains(pos))
        return edges;
    const bool left = pos.x() < border;
    const bool right = pos.x() >= width() - border;
    const bool top = pos.y() < border;
    const bool bottom = pos.y() >= height() - border;
    // At (2, 10) the left edge is hit, and since 10 is below 14 the top edge joins it: a diagonal
    // resize. At (2, 300) in a window 600 high it is the left edge alone.
    if (left || right) {
        edges |= left ? Qt::LeftEdge : Qt::RightEdge;
        if (pos.y() < kResizeCorner)
            edges |= Qt::TopEdge;
        else if (pos.y() >= height() - kResizeCorner)
            edges |= Qt::BottomEdge;
    }
    // The same for the horizontal edges: (10, 2) gives top and left, so the corner reaches equally
    // far along both sides.
    if (top || bottom) {
        edges |= top ? Qt::TopEdge : Qt::BottomEdge;
        if (pos.x() < kResizeCorner)
            edges |= Qt::LeftEdge;
        else if (pos.x() >= width() - kResizeCorner)
            edges |= Qt::RightEdge;
    }
    return edges;
}

void ClientWindow::updateFrameState()
{
    const int border = resizeBorder();
    // The margin is the resize band itself. It has to match what edgesAt() uses, so both take it
    // from resizeBorder().
    if (m_pCentral && m_pCentral->layout())
        m_pCentral->layout()->setContentsMargins(border, border, border, border);
    // A state change may arrive before the button is built; buildUi() is followed by a call that
    // catches up.
    if (!m_pBtnMaximum)
        return;
    const bool maximized = isMaximized();
    // The name says what a click will do, not the state the window is in.
    const QString name = maximized ? tr("Restore") : tr("Maximise");
    m_pBtnMaximum->setToolTip(name);
    m_pBtnMaximum->setAccessibleName(name);
    const QPixmap pixmap(QString::fromLatin1(maximized ? EventDashResources::kFrameRestoreIcon
                                                       : EventDashResources::kFrameMaximumIcon));
    if (pixmap.isNull())
        m_pBtnMaximum->setText(maximized ? QStringLiteral("[=]") : QStringLiteral("[ ]"));
    else
        m_pBtnMaximum->setIcon(QIcon(pixmap));
}

void ClientWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Covers maximising from the button, a double-click and the desktop alike, so margin and
    // button follow the window's real state.
    if (event->type() == QEvent::WindowStateChange)
        updateFrameState();
}

// Resizes the frameless window in one of two ways. A press on the band first asks the window
// system to take over; if it declines, the press is remembered in m_resizeEdges and each move sets
// the geometry here until the release. True means the event is used up.
bool ClientWindow::handleResizeBand(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_resizeEdges) {
            // By hand: the desktop has no window manager that resizes for us.
            const QPoint delta = mouse->globalPos() - m_resizeStartPos;
            // Each move starts again from the geometry at the press and the whole distance since
            // then, so steps cut off at the minimum size don't add up to an offset.
            QRect g = m_resizeStartGeometry;
            const QSize least = minimumSize();
            // The edge stops where the minimum width is reached, while the right one stays put.
            // With left 100, right 1299 and minimum 1024, dragging by 300 asks for 400 but gets
            // 1299 + 1 - 1024 = 276, which is exactly 1024 wide.
            if (m_resizeEdges & Qt::LeftEdge)
                g.setLeft(std::min(g.left() + delta.x(), g.right() + 1 - least.width()));
            // The mirror case, with the left edge fixed: from left 100 the right edge can't go
            // below 100 - 1 + 1024 = 1123. The - 1 is there because QRect's right() is the last
            // pixel inside.
            if (m_resizeEdges & Qt::RightEdge)
                g.setRight(std::max(g.right() + delta.x(), g.left() - 1 + least.width()));
            if (m_resizeEdges & Qt::TopEdge)
                g.setTop(std::min(g.top() + delta.y(), g.bottom() + 1 - least.height()));
            if (m_resizeEdges & Qt::BottomEdge)
                g.setBottom(std::max(g.bottom() + delta.y(), g.top() - 1 + least.height()));
            setGeometry(g);
            return true;
        }
        // The event's position is relative to the central widget, while edgesAt() expects window
        // coordinates.
        const Qt::Edges edges = edgesAt(m_pCentral->mapTo(this, mouse->pos()));
        if (edges)
            m_pCentral->setCursor(cursorFor(edges));
        else
            m_pCentral->unsetCursor();
        // Only the cursor changed, so the event goes on as usual.
        return false;
    }
    case QEvent::Leave:
        // During a resize by hand the pointer may run ahead of the edge; the resize cursor stays
        // until the drag is over.
        if (!m_resizeEdges)
            m_pCentral->unsetCursor();
        return false;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::Edges edges = edgesAt(m_pCentral->mapTo(this, mouse->pos()));
        if (mouse->button() != Qt::LeftButton || !edges)
            return false;
        // When this succeeds the window system drives the resize, and m_resizeEdges stays empty so
        // that the move branch above doesn't interfere.
        if (windowHandle() && windowHandle()->startSystemResize(edges))
            return true;
        m_resizeEdges = edges;
        // Position and geometry are taken together at the press, in screen coordinates, since the
        // window itself may move while its left or top edge is dragged.
        m_resizeStartGeometry = geometry();
        m_resizeStartPos = mouse->globalPos();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_resizeEdges)
            return false;
        // Empty edges mean that no resize is going on; moves then only set the cursor again.
        m_resizeEdges = {};
        return true;
    default:
        return false;
    }
}

void ClientWindow::closeEvent(QCloseEvent* event)
{
    // The window can be closed more than once, for instance by the quit key after the button.
    // State is saved at the first close only.
    if (!m_stateSaved) {
        for (QPointer<Olvaria::IAIWidget>& widget : m_moduleWidgets)
            if (widget)
                widget->saveState();
        // Comes after the modules, in the same first close, while the window still has its
        // geometry.
        saveWindowState();
        m_stateSaved = true;
    }
    event->accept();
    // Sent at each close event, also when the state was already saved.
    emit windowClosed();
}

// Serves three watchers at once: the application for the quit key, the central widget for the
// resize band and the top bar for moving. The application's filter sees an event before the
// widget's own filter does, so an event handled here must return true, or the same code runs for
// it twice.
bool ClientWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // The platform's quit key, and Ctrl+Q where the platform names none (offscreen).
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Quit) ||
            (key->key() == Qt::Key_Q && key->modifiers() == Qt::ControlModifier)) {
            // Ends in closeEvent() like any other close, so the modules' states and the window's
            // place are saved.
            close();
            return true;
        }
    }
    if (watched == m_pCentral && handleResizeBand(event))
        return true;
    // The top bar stands in for the missing window frame: drag to move, double-click to maximise.
    // The move starts only once the pointer moves: a window manager that takes the pointer for
    // the move at the press would swallow the second click of a double-click.
    if (watched == m_pTopBar) {
        // Read only for the mouse events below; the bar gets other events too.
        const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
        // Notes only where the press was; nothing moves yet. A null m_topBarPress means that no
        // drag is pending.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            m_topBarPress = mouse->globalPos();
            return true;
        }
        // The distance is the sum of both directions: with a drag distance of 10, moving 6 across
        // and 4 down starts the move, while a slight shake during a click doesn't.
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) &&
            !m_topBarPress.isNull() &&
            (mouse->globalPos() - m_topBarPress).manhattanLength() >=
                QApplication::startDragDistance()) {
            // Cleared before the window system takes over, so further moves of the same drag don't
            // start a second one.
            m_topBarPress = QPoint();
            if (windowHandle())
                windowHandle()->startSystemMove();
            return true;
        }
        // A click without a drag ends here, and the event is passed on.
        if (event->type() == QEvent::MouseButtonRelease)
            m_topBarPress = QPoint();
        if (event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton) {
            m_topBarPress = QPoint();
            toggleMaximized();
            // Using the event up keeps it from reaching the bar's own filter, which would toggle a
            // second time and undo the first.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Runs the setup hook and reports one result through `done`. The hook, the timeout and the early
// checks all end in `finish`, which lets the first result through and drops later ones. A success
// that arrives after the timeout is therefore ignored.
void ClientWindow::runAutoSetup(AutoSetupDone done, int timeoutMs)
{
    // Shared because `finish` is copied into the timer and the hook; a plain flag would be a
    // separate one in each copy.
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, finished, done](bool ok, const QString& error) {
        if (*finished)
            return;
        *finished = true;
        // A failure is logged and shown in the window as a problem, so hasProblems() is true by
        // the time `done` runs.
        if (!ok) {
            VLOG_ERROR("auto-setup failed: %s", local(error).c_str());
            addMessage(ClientMessage::Severity::Problem, error);
        }
        done(ok, error);
    };
    if (!m_autoSetupHook) {
        finish(false, tr("Automatic setup is not available for the loaded modules."));
        return;
    }
    if (moduleCount() == 0) {
        finish(false, tr("Automatic setup needs an AI module, but none is loaded."));
        return;
    }
    // Started before the hook, so that the time limit also covers a hook that returns at once and
    // finishes later. Bound to this window, the timer doesn't fire once the window is gone.
    QTimer::singleShot(timeoutMs, this, [finish] {
        finish(false, QObject::tr("Automatic setup did not finish in time."));
    });
    m_autoSetupHook(*this, finish);
}

bool ClientWindow::saveScreenshot(const QString& filePath, QString* error) const
{
    // grab() isn't const, since drawing may first lay out the widgets; hence the cast. The picture
    // holds the window's own contents, including its title bar.
    const QImage image = const_cast<ClientWindow*>(this)->grab().toImage();
    if (image.isNull()) {
        if (error)
            *error = tr("The window could not be drawn.");
        return false;
    }
    // QSaveFile writes to a temporary file and puts it in place at commit(). If something fails,
    // an earlier screenshot of that name stays as it was.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error =
                tr("The screenshot \"%1\" cannot be written: %2").arg(filePath, file.errorString());
        return false;
    }
    QImageWriter writer(&file, "png");
    // Commit runs only after a complete write. Without it, the temporary file is discarded when
    // `file` goes out of scope.
    if (!writer.write(image) || !file.commit()) {
        // An UnknownError from the writer means it reported nothing itself, so the failure was in
        // the commit and the file's own text is used.
        if (error)
            *error = tr("The screenshot \"%1\" cannot be written: %2")
                         .arg(filePath, writer.error() != QImageWriter::UnknownError
                                            ? writer.errorString()
                                            : file.errorString());
        return false;
    }
    return true;
}

void ClientWindow::restoreWindowState()
{
    if (!m_settingsFile.isEmpty()) {
        QSettings settings(m_settingsFile, QSettings::IniFormat);
        // The window's own rectangle, not Qt's saved geometry: that one holds the frame's
        // position, which a window manager offsets again at every start.
        const QRect saved = settings.value(QStringLiteral("window/rect")).toRect();
        // A missing key gives a null rectangle, which isn't valid, so a first start falls through
        // to the default size below.
        if (saved.isValid()) {
            // The centre decides which screen the window belongs to. If that screen has since been
            // unplugged, the primary one takes over and keptInside() brings the window into view.
            QScreen* screen = QGuiApplication::screenAt(saved.center());
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            setGeometry(screen ? keptInside(saved, screen->availableGeometry()) : saved);
            // Set after the normal rectangle, so that restoring a maximised window has a size to
            // go back to.
            if (settings.value(QStringLiteral("window/maximized")).toBool())
                setWindowState(windowState() | Qt::WindowMaximized);
            return;
        }
    }
    // First run: most of the screen, since a dashboard wants room; never less than 1280 x 800
    // unless the screen is smaller.
    resize(1280, 800);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // With 1920 x 1040 available this gives 1728 x 936. With 1366 x 728, nine tenths are 1229
        // x 655, raised to 1280 x 800 and then cut to 1280 x 728.
        QSize size =
            (available.size() * 0.9).expandedTo(QSize(1280, 800)).boundedTo(available.size());
        resize(size);
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void ClientWindow::saveWindowState() const
{
    // Without a settings file nothing is remembered, and the next start uses the default size.
    if (m_settingsFile.isEmpty())
        return;
    QSettings settings(m_settingsFile, QSettings::IniFormat);
    const bool maximized = isMaximized();
    // A maximised window comes back maximised, and restores to the size it had before.
    const QRect normal = maximized && normalGeometry().isValid() ? normalGeometry() : geometry();
    // Both keys are read back by restoreWindowState() and must keep the same names there.
    settings.setValue(QStringLiteral("window/rect"), normal);
    settings.setValue(QStringLiteral("window/maximized"), maximized);
    // restoreWindowState() doesn't read this key, so a value left in the file would only be dead
    // weight.
    settings.remove(QStringLiteral("window/geometry"));
    // Writes now, so that the status below covers this save. A failure is only logged, because the
    // window is already closing.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        VLOG_WARN("window settings not saved to %s", local(m_settingsFile).c_str());
}

} // namespace EventDashClient
