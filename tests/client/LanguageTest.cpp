// The host's language files: chosen from --lang or the system locale, found under :/i18n, installed
// before modules load, missing ones said in words; the client's own texts come out translated.
#include "ClientTestSupport.h"

#include "ClientApp.h"
#include "ClientWindow.h"
#include "PluginLoader.h"
#include "Vorlek/LogCapture.h"
#include "resources/EventDashResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QResource>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>

using namespace ClientTest;

TEST(ClientLanguage, ModulesBuiltAfterTheLanguageIsInstalledSpeakIt)
{
    ASSERT_TRUE(QResource::registerResource(QStringLiteral(EVENTDASH_CLIENT_TEST_LANG_RCC)));
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    {
        QTranslator translator;
        QString warning;
        ASSERT_TRUE(EventDashClient::installLanguage(QStringLiteral("zz"), translator, &warning));
        EXPECT_TRUE(warning.isEmpty());
        EventDashClient::ClientWindow window(testPluginDir(), data.filePath("w.ini"));
        ASSERT_EQ(window.loadModules(), 1);
        EXPECT_EQ(window.moduleButton(0)->text(), QStringLiteral("Testmodul"));
        QCoreApplication::removeTranslator(&translator);
    }
    QResource::unregisterResource(QStringLiteral(EVENTDASH_CLIENT_TEST_LANG_RCC));
}

TEST(ClientLanguage, TheInstalledFileWinsOverTheCompiledInCopy)
{
    // The test program lies in <build>/tests, as the client lies in <prefix>/bin.
    EXPECT_EQ(EventDashClient::languageFilePath(QStringLiteral("de")),
              QDir::cleanPath(QStringLiteral(EVENTDASH_DATA_DIR "/translations/eventdash_de.qm")));
    EXPECT_EQ(EventDashClient::languageFilePath(QStringLiteral("zz")),
              QStringLiteral(":/i18n/eventdash_zz.qm"));
}

// A missing file is a warning, and English stands in: no text shows as its key or loses its
// figures.
TEST(ClientLanguage, AMissingLanguageFileIsAWarningAndEnglishStandsIn)
{
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    Vorlek::details::CLogCapture capture;
    QTranslator translator;
    QString warning;
    EXPECT_FALSE(EventDashClient::installLanguage(QStringLiteral("xx"), translator, &warning));
    EXPECT_TRUE(warning.contains("\"xx\""));
    EXPECT_TRUE(warning.contains("English"));
    EXPECT_TRUE(capture.contains(":/i18n/eventdash_xx.qm"));
    const auto entries = capture.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().level, "WARN");
    EXPECT_FALSE(translator.isEmpty());
    EXPECT_EQ(QCoreApplication::translate("EventDashboard::CDashboardStatusLine", "NextRefreshAt"),
              QStringLiteral("Next refresh %1"));
    QCoreApplication::removeTranslator(&translator);
}

TEST(ClientLanguage, ChosenFromTheOptionOrTheSystemLocale)
{
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    struct Case
    {
        const char* requested;
        const char* locale;
        const char* chosen;
    };
    const Case cases[] = {
        {"", "de_DE", "de"},
        {"", "de_AT", "de"},
        {"", "en_GB", "en"},
        {"", "fr_FR", "en"},
        {"", "C", "en"},
        {"en", "de_DE", "en"},
        {"de", "en_US", "de"},
        // Asked for by name, a language without a file stays asked for: the user is told.
        {"fr", "de_DE", "fr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.requested) + " / " + c.locale);
        EXPECT_EQ(EventDashClient::chooseLanguage(QString::fromLatin1(c.requested),
                                                  QLocale(QString::fromLatin1(c.locale)))
                      .toStdString(),
                  c.chosen);
    }
}

// Each of the client's files looks its texts up under the context lupdate gave them.
TEST(ClientLanguage, TheClientsOwnTextsComeOutInGerman)
{
    ASSERT_TRUE(EventDashResources::ensureRegistered());
    QTranslator german;
    ASSERT_TRUE(EventDashClient::installLanguage(QStringLiteral("de"), german, nullptr));

    QTranslator missing;
    QString warning;
    EXPECT_FALSE(EventDashClient::installLanguage(QStringLiteral("xx"), missing, &warning));
    EXPECT_EQ(warning.toStdString(), "Die Texte für die Sprache „xx“ fehlen; die Texte erscheinen "
                                     "auf Englisch.");
    // English stood in for "xx" over German; the rest of the test reads German again.
    QCoreApplication::removeTranslator(&missing);

    EventDashClient::PluginLoader relative(QStringLiteral("plugins"));
    EXPECT_EQ(relative.loadAll(nullptr), 0);
    ASSERT_EQ(relative.problems().size(), 1);
    EXPECT_TRUE(
        relative.problems().front().startsWith(QString::fromUtf8("Der Modulordner „plugins“")))
        << relative.problems().front().toStdString();

    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    ASSERT_TRUE(QFile::setPermissions(shared.path(),
                                      QFile::permissions(shared.path()) | QFile::WriteOther));
    EventDashClient::PluginLoader open(shared.path());
    EXPECT_EQ(open.loadAll(nullptr), 0);
    ASSERT_EQ(open.problems().size(), 1);
    EXPECT_TRUE(open.problems().front().endsWith(QString::fromUtf8(
        "wurde nicht verwendet, weil andere Benutzer Schreibrechte darauf haben.")))
        << open.problems().front().toStdString();

    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    {
        EventDashClient::ClientWindow window(testPluginDir(), data.filePath("w.ini"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Ereignis-Dashboard"));
    }
    QCoreApplication::removeTranslator(&german);
}
