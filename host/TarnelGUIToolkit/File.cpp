// Reads text files (also Qt resources) into one string, e.g. style sheets made of several parts.
#include "TarnelGUIToolkit/File.h"

#include "Vorlek/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TarnelGUIToolkit {

// Joins the readable files in list order and steps over the rest, so a refused name or missing
// file costs only its own part.
QString CFile::ReadAll(const QStringList& files, const QString& folder)
{
    QString result;
    bool first = true;
    const QDir dir(folder);
    for (const QString& name : files) {
        const QString clean = QDir::cleanPath(name);
        // The cleaned form exposes hidden climbs: a/../../b becomes ../b and is refused, while
        // a/../b becomes b and passes.
        if (name.isEmpty() || QFileInfo(name).isAbsolute() || name.startsWith(QLatin1Char(':')) ||
            clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))) {
            VLOG_WARN("refused file name outside the folder: %s", name.toUtf8().constData());
            continue;
        }
        QFile file(dir.filePath(clean));
        if (!file.open(QIODevice::ReadOnly)) {
            VLOG_WARN("cannot read %s: %s", file.fileName().toUtf8().constData(),
                      file.errorString().toUtf8().constData());
            continue;
        }
        // A flag rather than an empty result decides this, so an empty first file still gets its
        // newline.
        if (!first)
            result += QLatin1Char('\n');
        result += QString::fromUtf8(file.readAll());
        first = false;
    }
    return result;
}

} // namespace TarnelGUIToolkit
