// The demo device: the device simulator started on a loopback port with a generated history and a
// random password kept in memory, registered as "Demo device", stopped when the client quits.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace Drumvel {

class CDeviceRegistry;

class CDemoDevice : public QObject
{
    Q_OBJECT

public:
    // The simulator beside the running program (the package installs both programs together).
    static QString simulatorPath();
    static bool isAvailable();
    // The one demo device of the process; it stops when the application quits.
    static CDemoDevice& Instance();

    // `simulator`: the program to start; `dbPath`: its event store (generated afresh).
    CDemoDevice(CDeviceRegistry& registry, QString simulator, QString dbPath,
                QObject* parent = nullptr);
    // Stops the simulator and waits for it (briefly).
    ~CDemoDevice() override;

    // Starts the simulator (GUI thread; returns at once) and calls `done` once, on this thread:
    // ok with the registered device's GUID, or false with the reason in words. A start while one
    // runs or after one succeeded answers at once with the state it reaches.
    using Done = std::function<void(bool ok, const std::string& guid, const QString& error)>;
    void start(Done done);
    void stop();
    // Brings back the demo device registered by an earlier run (its store kept, a new port and
    // password), waiting up to `timeoutMs`. false when there is none, or it did not start.
    bool resume(int timeoutMs = 10000);
    bool isRunning() const;
    const std::string& guid() const { return m_strGuid; }
    // "http://127.0.0.1:PORT" once it listens.
    const QString& url() const { return m_qstrUrl; }
    static QString deviceName();

    // How long the simulator may take to generate its history and listen.
    void setStartTimeoutMs(int ms) { m_iStartTimeoutMs = ms; }

private:
    void onOutput();
    void fail(const QString& error);
    void finishStart(bool ok, const QString& error);
    // `now`: deleted at once, else once the event loop is back (from one of its own signals).
    void endProcess(bool now);
    QString markerPath() const;

    CDeviceRegistry& m_registry;
    QString m_qstrSimulator;
    QString m_qstrDbPath;
    std::unique_ptr<QProcess> m_pProcess;
    QByteArray m_output;
    QTimer m_timerStart;
    std::vector<Done> m_vecWaiting;
    std::string m_strPassword;
    std::string m_strGuid;
    std::string m_strResumeGuid; // the device being brought back
    QString m_qstrUrl;
    int m_iStartTimeoutMs = 120000;
};

} // namespace Drumvel
