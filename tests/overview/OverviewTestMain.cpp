// The overview's tests read the texts a user reads: the English language file is installed, the
// digits are those of the C locale (no group separators), and the data folder is a fresh one.
#include "ViewTestSupport.h"

#include "resources/EventDashResources.h"

#include <QTranslator>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!viewtest::dataDir().isValid())
        return 2;
    qputenv("EVENTDASH_DATA_DIR", viewtest::dataDir().path().toLocal8Bit());
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    QTranslator english;
    if (!EventDashResources::ensureRegistered() || !english.load(":/i18n/eventdash_en.qm"))
        return 3;
    QCoreApplication::installTranslator(&english);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
