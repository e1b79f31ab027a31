// Keeps the resource library linked in and tells whether its resources made it into the build.
#include "resources/EventDashResources.h"

#include <QFile>

namespace EventDashResources {

bool ensureRegistered()
{
    return QFile::exists(QString::fromLatin1(kClientStyleSheet));
}

} // namespace EventDashResources
