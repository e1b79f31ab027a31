// The English language file covers every text the plug-in and the host's visual parts look up.
#include "EventDashboard/ui/EventTypeCatalogue.h"
#include "resources/EventDashResources.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <map>
#include <set>
#include <string>

namespace {

struct Message
{
    std::string translation;
    bool unfinished = false;
};
// (context, source) -> translation
using Catalogue = std::map<std::pair<std::string, std::string>, Message>;

Catalogue readTs(const QString& path)
{
    Catalogue result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader xml(&file);
    std::string context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText().toStdString();
        else if (xml.name() == QLatin1String("source"))
            source = xml.readElementText().toStdString();
        else if (xml.name() == QLatin1String("translation")) {
            Message m;
            m.unfinished = xml.attributes().value("type") == QLatin1String("unfinished");
            m.translation = xml.readElementText().toStdString();
            result[{context, source}] = m;
        }
    }
    return result;
}

const QString kEnglishTs =
    QStringLiteral(EVENTDASH_SOURCE_DIR "/host/resources/i18n/eventdash_en.ts");

} // namespace

// lupdate scans the sources as a translator would; every text it finds must have an English text.
TEST(EnglishLanguageFile, HasEveryTextTheSourcesLookUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fresh = dir.filePath("scan.ts");
    const QString src = QStringLiteral(EVENTDASH_SOURCE_DIR);
    QProcess lupdate;
    lupdate.setWorkingDirectory(src);
    lupdate.start(EVENTDASH_LUPDATE, {"-no-obsolete", "-locations", "none", "-I", "plugin", "-I",
                                      "host", "plugin", "host/Pelgast", "host/TarnelGUIToolkit",
                                      "host/Zentora", "client", "-ts", fresh});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    const Catalogue scanned = readTs(fresh);
    const Catalogue english = readTs(kEnglishTs);
    ASSERT_GT(scanned.size(), 100u);
    for (const auto& [key, message] : scanned) {
        (void)message;
        SCOPED_TRACE(key.first + " / " + key.second);
        auto it = english.find(key);
        ASSERT_NE(it, english.end()) << "missing from host/resources/i18n/eventdash_en.ts "
                                        "(run host/resources/tools/update-translations.sh)";
        EXPECT_FALSE(it->second.unfinished);
        EXPECT_FALSE(it->second.translation.empty());
    }
}

// The compiled file, as the client installs it, turns the keys into readable English.
TEST(EnglishLanguageFile, CompiledFileTranslatesThePluginsKeys)
{
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    QTranslator translator;
    ASSERT_TRUE(translator.load(":/i18n/eventdash_en.qm"));

    struct Case
    {
        const char* context;
        const char* key;
        const char* english;
    };
    const Case cases[] = {
        {"QObject", "EventKanbanorGyGqAs", "Event Dashboard"},
        {"EventDashboard::CEventDashboardDlg", "CrossTheCordonzUkSOYzrSg", "Line Crossing"},
        {"EventDashboard::CEventDashboardDlg", "DISrACWDGYpcjcygGB", "Total"},
        {"EventDashboard::CSetupDlg", "Last%1Days", "Last %1 days"},
        {"EventDashboard::CSetupDlg", "SaveFailed", "The settings could not be saved."},
        {"SetupDlg", "UndoMerge", "Cancel"},
        {"EventDashboardDlg", "TrRBgmngXNGrJSiHd", "Events by Analysis Task"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(translator.translate(c.context, c.key).toStdString(), c.english);
    }
    // Every catalogue name, in both contexts that show it.
    for (const auto& entry : EventDashboard::eventTypeTable()) {
        for (const char* context : {"EventDashboard::CEventDashboardDlg", "SetupDlg"}) {
            SCOPED_TRACE(std::string(context) + " / " + entry.displayKey);
            const QString text = translator.translate(context, entry.displayKey);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_NE(text, QString::fromLatin1(entry.displayKey));
        }
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
