// One client per data folder: a lock file in the folder, and a local socket on which the running
// client is asked to come to the front.
#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace EventDashClient {

class SingleInstance
{
public:
    enum class Claim
    {
        Owner,        // this process holds the folder
        OtherRunning, // another client holds it
        Failed        // the lock file cannot be made (the folder is not writable)
    };

    // `folder`: the data folder the clients share (it must exist).
    explicit SingleInstance(const QString& folder);
    ~SingleInstance();

    Claim claim();
    // The pid of the client that holds the folder (after OtherRunning), 0 when unknown.
    qint64 ownerPid() const { return m_ownerPid; }
    // Asks the client that holds the folder to show its window; true once it said it did.
    // Tries again for a moment: that client may still be starting.
    bool askOwnerToRaise(int timeoutMs = 5000);
    // As the owner: `onRaise` runs (on the GUI thread) whenever a later start asks. False with the
    // reason in `error` when nobody can ask.
    bool listen(std::function<void()> onRaise, QString* error = nullptr);

    QString lockFilePath() const;
    QString socketName() const;

private:
    QString m_folder;
    QLockFile m_lock;
    qint64 m_ownerPid = 0;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace EventDashClient
