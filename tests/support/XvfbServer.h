// A real X server for tests: Xvfb on a display number nobody uses, stopped by its pid.
#pragma once

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <signal.h>
#include <sys/types.h>

// One Xvfb on a display number nobody uses; killed by its pid when the test ends.
class XvfbServer
{
public:
    ~XvfbServer() { stop(); }

    bool start(const QString& exe, const QString& screen = QStringLiteral("1280x800x24"))
    {
        for (int display = 91; display < 160; ++display) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
                continue;
            m_process.setProgram(exe);
            m_process.setArguments(
                {QStringLiteral(":%1").arg(display), "-nolisten", "tcp", "-screen", "0", screen});
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process.start();
            if (!m_process.waitForStarted(10000))
                return false;
            // Ready once its socket exists; gone at once when another server won the number.
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
            for (int i = 0; i < 300 && m_process.state() == QProcess::Running; ++i) {
                if (QFileInfo::exists(socket)) {
                    m_display = display;
                    return true;
                }
                m_process.waitForFinished(50);
            }
            stop();
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            const qint64 pid = m_process.processId();
            if (pid > 0)
                ::kill(static_cast<pid_t>(pid), SIGTERM);
            if (!m_process.waitForFinished(10000) && pid > 0) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                m_process.waitForFinished(5000);
            }
        }
        m_display = -1;
    }

    QString display() const { return QStringLiteral(":%1").arg(m_display); }

private:
    QProcess m_process;
    int m_display = -1;
};
