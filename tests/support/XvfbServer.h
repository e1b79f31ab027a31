// A real X server for tests: Xvfb on a display number nobody uses, stopped by its pid.
#pragma once

#include <QByteArray>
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

    // Xvfb picks a free display number itself and writes it to its standard output
    // (-displayfd): two tests starting at once never share, or lose, a display.
    bool start(const QString& exe, const QString& screen = QStringLiteral("1280x800x24"))
    {
        m_process.setProgram(exe);
        m_process.setArguments({"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray number;
        while (!number.endsWith('\n') && m_process.state() == QProcess::Running &&
               m_process.waitForReadyRead(15000))
            number += m_process.readAllStandardOutput();
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        if (!ok || m_process.state() != QProcess::Running) {
            stop();
            return false;
        }
        m_display = display;
        return true;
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
