// The language files cover every text the plug-in and the host's visual parts look up.
#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "resources/EventDashResources.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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

// Context and source are remembered from earlier elements, so a translation is filed under the
// last name and source read before it. A file that cannot be opened gives an empty map, and an XML
// error ends the loop with the entries read so far; callers notice both only as absent keys.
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
            // A text with a number has one form per plural (numerusform), read as one.
            m.translation =
                xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString();
            // A later message with the same context and source replaces the earlier one.
            result[{context, source}] = m;
        }
    }
    return result;
}

// Reads from the source tree, not from the compiled resources: "de" gives
// host/resources/i18n/eventdash_de.ts.
QString tsPath(const char* lang)
{
    return QStringLiteral(EVENTDASH_SOURCE_DIR "/host/resources/i18n/eventdash_%1.ts").arg(lang);
}

// lupdate scans the sources as a translator would, once for all language files.
const Catalogue& scannedTexts()
{
    // The lambda runs on the first call only, so both language instances share a single lupdate
    // run.
    static const Catalogue scanned = [] {
        QTemporaryDir dir;
        const QString fresh = dir.filePath("scan.ts");
        QProcess lupdate;
        lupdate.setWorkingDirectory(QStringLiteral(EVENTDASH_SOURCE_DIR));
        // The folders are relative to the working directory set above. The target file does not
        // exist yet, so the scan holds just what the sources contain; its keys are used, its
        // translations are not.
        lupdate.start(EVENTDASH_LUPDATE,
                      {"-no-obsolete", "-locations", "none", "-I", "plugin", "-I", "host", "plugin",
                       "host/Drumvel", "host/Mirsk", "host/Pelgast", "host/TarnelGUIToolkit",
                       "host/Zentora", "client", "-ts",
                       fresh});
        // Waits up to two minutes. The failure is recorded but does not leave the lambda; an empty
        // scan is stopped later by the size check in the test.
        if (!dir.isValid() || !lupdate.waitForFinished(120000) || lupdate.exitCode() != 0)
            ADD_FAILURE() << "lupdate failed: " << lupdate.readAllStandardError().toStdString();
        return readTs(fresh);
    }();
    return scanned;
}

// "%1 of %2" -> {"%1", "%2"}: a translation that loses or invents one shows the wrong value.
std::multiset<std::string> placeholders(const std::string& text)
{
    // One digit with an optional L, which is removed below so that "%L1" equals "%1". The "%n" of
    // plural texts does not match. A multiset ignores order but keeps repeats: "%1 %1" differs
    // from "%1".
    static const QRegularExpression marker(QStringLiteral("%L?\\d"));
    std::multiset<std::string> result;
    auto it = marker.globalMatch(QString::fromStdString(text));
    while (it.hasNext())
        result.insert(it.next().captured().remove('L').toStdString());
    return result;
}

class LanguageFile : public ::testing::TestWithParam<const char*>
{
};

} // namespace

TEST_P(LanguageFile, HasEveryTextTheSourcesLookUp)
{
    const Catalogue& scanned = scannedTexts();
    const Catalogue file = readTs(tsPath(GetParam()));
    const Catalogue english = readTs(tsPath("en"));
    // With an empty scan the loop below would check nothing and pass.
    ASSERT_GT(scanned.size(), 100u);
    for (const auto& [key, message] : scanned) {
        (void)message;
        SCOPED_TRACE(key.first + " / " + key.second);
        auto it = file.find(key);
        // Must be an ASSERT, because the iterator is dereferenced right after. The first missing
        // text therefore ends the test for this language.
        ASSERT_NE(it, file.end()) << "missing from " << tsPath(GetParam()).toStdString()
                                  << " (run host/resources/tools/update-translations.sh)";
        EXPECT_FALSE(it->second.unfinished);
        EXPECT_FALSE(it->second.translation.empty());
        auto en = english.find(key);
        // For "en" this compares the file with itself, so it can only fail for the other language.
        // A text absent from English is reported by the "en" instance.
        if (en != english.end())
            EXPECT_EQ(placeholders(it->second.translation), placeholders(en->second.translation))
                << it->second.translation;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageFile, ::testing::Values("en", "de"),
                         [](const auto& info) { return std::string(info.param); });

// The compiled files, as the client installs them, turn the keys into readable texts.
TEST(CompiledLanguageFiles, TranslateThePluginsKeys)
{
    // The ":/" paths below resolve only once the resources are registered.
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/eventdash_en.qm"));
    QTranslator german;
    ASSERT_TRUE(german.load(":/i18n/eventdash_de.qm"));

    struct Case
    {
        const char* context;
        const char* key;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {"QObject", "EventKanbanorGyGqAs", "Event Dashboard", "Ereignis-Dashboard"},
        {"EventDashboard::CEventDashboardDlg", "CrossTheCordonzUkSOYzrSg", "Line Crossing",
         "Linienüberschreitung"},
        {"EventDashboard::CEventDashboardDlg", "DISrACWDGYpcjcygGB", "Total", "Gesamt"},
        {"EventDashboard::CSetupDlg", "Last%1Days", "Last %1 days", "Letzte %1 Tage"},
        {"EventDashboard::CSetupDlg", "SaveFailed", "The settings could not be saved.",
         "Die Einstellungen konnten nicht gespeichert werden."},
        {"SetupDlg", "UndoMerge", "Cancel", "Abbrechen"},
        {"EventDashboard::CEventDashboardDlg", "TrRBgmngXNGrJSiHd", "Events by Analysis Task",
         "Ereignisse nach Analyseaufgabe"},
        {"Pelgast::CErrorInfoMgr", "The user name or password is wrong.",
         "The user name or password is wrong.", "Benutzername oder Passwort ist falsch."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The translators are asked directly and never installed. A missing key gives an empty
        // string, which fails here, and "%1" stays in the text because nothing is substituted.
        EXPECT_EQ(english.translate(c.context, c.key).toStdString(), c.english);
        EXPECT_EQ(german.translate(c.context, c.key).toStdString(), c.german);
    }
    // Every catalogue name, in both contexts that show it, and in German not left in English.
    for (const auto& entry : EventDashboard::eventTypeTable()) {
        // A lookup is tied to its context, so a name translated in one can still be missing in the
        // other.
        for (const char* context : {"EventDashboard::CEventDashboardDlg", "SetupDlg"}) {
            SCOPED_TRACE(std::string(context) + " / " + entry.displayKey);
            const QString text = english.translate(context, entry.displayKey);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_NE(text, QString::fromLatin1(entry.displayKey));
            const QString germanText = german.translate(context, entry.displayKey);
            EXPECT_FALSE(germanText.isEmpty());
            // A name spelt the same in both languages would fail here too; keep that in mind when
            // adding a catalogue entry.
            EXPECT_NE(germanText, text);
        }
    }
}

int main(int argc, char** argv)
{
    // Outlives all tests. No event loop runs, which is why the lupdate process is awaited with a
    // blocking call.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
