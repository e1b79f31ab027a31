// The host's language file: found under :/i18n, installed before modules load, missing ones said in
// words.
#include "ClientTestSupport.h"

#include "ClientApp.h"
#include "ClientWindow.h"
#include "Vorlek/LogCapture.h"

#include <QCoreApplication>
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

TEST(ClientLanguage, AMissingLanguageFileIsAWarningNotAStop)
{
    Vorlek::details::CLogCapture capture;
    QTranslator translator;
    QString warning;
    EXPECT_FALSE(EventDashClient::installLanguage(QStringLiteral("xx"), translator, &warning));
    EXPECT_TRUE(warning.contains("\"xx\""));
    EXPECT_TRUE(capture.contains(":/i18n/eventdash_xx.qm"));
    const auto entries = capture.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().level, "WARN");
    EXPECT_TRUE(translator.isEmpty());
}
