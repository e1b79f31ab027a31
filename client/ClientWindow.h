// The client's main window: top bar, module bar, the modules' widgets, frame buttons and message
// area.
#pragma once

#include "Olvaria/AIInterface.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QFrame;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace EventDashClient {

class PluginLoader;

// What the window tells the user. A problem means the client is not doing what was asked (a module
// failed, a screenshot run has nothing to show); a warning is something missing it can live with.
struct ClientMessage
{
    enum class Severity
    {
        Warning,
        Problem
    };
    Severity severity = Severity::Warning;
    QString text;
};

class ClientWindow : public QMainWindow
{
    Q_OBJECT

public:
    // --auto-setup hook. The window calls it once after it is shown (when --auto-setup was given)
    // and waits until the hook calls `done` exactly once: ok = true when the module's setup ran and
    // its search ended, else false with a sentence for the user. The hook may finish asynchronously
    // (from the GUI thread's event loop); the window gives up after autoSetupTimeoutMs.
    using AutoSetupDone = std::function<void(bool ok, const QString& error)>;
    using AutoSetupHook = std::function<void(ClientWindow& window, AutoSetupDone done)>;

    // `pluginFolder`: absolute folder of the AI modules. `settingsFile`: where the window keeps its
    // size and position (empty: not kept).
    ClientWindow(const QString& pluginFolder, const QString& settingsFile,
                 QWidget* parent = nullptr);
    ~ClientWindow() override;

    // Loads the modules and builds one button and one page per module. Call once, after the
    // language file is installed.
    int loadModules();

    void addMessage(ClientMessage::Severity severity, const QString& text);
    const std::vector<ClientMessage>& messages() const { return m_messages; }
    bool hasProblems() const;

    int moduleCount() const;
    int currentModuleIndex() const;
    void showModule(int index);
    Olvaria::IAIWidget* currentModuleWidget() const;
    Olvaria::IAIWidget* moduleWidget(int index) const;
    QToolButton* moduleButton(int index) const;
    const PluginLoader& loader() const { return *m_loader; }

    void setAutoSetupHook(AutoSetupHook hook) { m_autoSetupHook = std::move(hook); }
    bool hasAutoSetupHook() const { return static_cast<bool>(m_autoSetupHook); }
    // Runs the hook, or fails at once when none is installed or no module is loaded. `done` is
    // called exactly once, also when the hook never answers (after `timeoutMs`).
    void runAutoSetup(AutoSetupDone done, int timeoutMs = 180000);

    // Renders the window into a PNG file. False with a readable `error` when nothing was written.
    bool saveScreenshot(const QString& filePath, QString* error) const;

    // Restores the saved size, position and maximised state (kept on a screen that is there), or
    // a default size centred on the screen.
    void restoreWindowState();
    void saveWindowState() const;

    // Maximised <-> normal, as the maximise button and a double-click on the title bar do.
    void toggleMaximized();
    // The width of the band along the window's edges that resizes it (0 while maximised).
    int resizeBorder() const;
    // The window's edges under a point of the window (none inside the band).
    Qt::Edges edgesAt(const QPoint& pos) const;

signals:
    // The window was closed (its close button, Ctrl+Q, or close()): the client quits on it.
    void windowClosed();

public slots:
    void onConfigClicked();
    // The Devices dialog (the top bar's Devices button).
    void showDevices();
    void onMinimumClicked();
    void onCloseClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void applyTheme();
    void updateMessageArea();
    void updateFrameState();
    bool handleResizeBand(QEvent* event);
    // "Event Dashboard — <what the module shows>".
    void updateTitle();

    QString m_settingsFile;
    QString m_pluginFolder;
    std::unique_ptr<PluginLoader> m_loader;
    std::vector<ClientMessage> m_messages;
    AutoSetupHook m_autoSetupHook;
    bool m_stateSaved = false;

    QWidget* m_pTopBar = nullptr;
    QLabel* m_pLabTitle = nullptr;
    QToolButton* m_pBtnConfig = nullptr;
    QToolButton* m_pBtnDevices = nullptr;
    QToolButton* m_pBtnMinimum = nullptr;
    QToolButton* m_pBtnMaximum = nullptr;
    QWidget* m_pCentral = nullptr;
    // A resize by hand where the desktop cannot resize the window itself.
    Qt::Edges m_resizeEdges;
    QRect m_resizeStartGeometry;
    QPoint m_resizeStartPos;
    QPoint m_topBarPress; // null when no press on the title bar may become a move
    QToolButton* m_pBtnClose = nullptr;
    QWidget* m_pModuleBar = nullptr;
    QButtonGroup* m_pModuleButtons = nullptr;
    QStackedWidget* m_pModuleStack = nullptr;
    QLabel* m_pLabEmptyPage = nullptr;
    QFrame* m_pMessageArea = nullptr;
    QLabel* m_pLabMessages = nullptr;
    std::vector<QToolButton*> m_moduleButtons;
    std::vector<QPointer<Olvaria::IAIWidget>> m_moduleWidgets; // their Qt parent may delete them
};

} // namespace EventDashClient
