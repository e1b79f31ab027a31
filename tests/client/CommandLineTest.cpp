// eventdash-client run as a program: device commands, bad command lines, screenshots on the
// offscreen platform.
#include "ClientTestSupport.h"

#include "EventDashConfig.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ClientTest;

namespace {

const char kSecret[] = "Sup3r-Secret-Pa55";

QProcessEnvironment envWithSecret()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("EVENTDASH_TEST_DEVICE_PASSWORD"), QString::fromLatin1(kSecret));
    env.remove(QStringLiteral("EVENTDASH_DATA_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// Every file the client wrote below `folder`, as one text, to look for what must not be there.
QByteArray everythingWritten(const QString& folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

QStringList deviceRows(const QString& listing)
{
    QStringList rows = listing.split('\n', Qt::SkipEmptyParts);
    if (!rows.isEmpty() && rows.front().startsWith("NAME\t"))
        rows.removeFirst();
    return rows;
}

} // namespace

TEST(ClientCommandLine, AddAndListDevicesWithoutEverShowingThePassword)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const auto env = envWithSecret();

    const RunResult added = runClient({"--data-dir", data.path(), "--add-device", "Lobby server",
                                       "http://127.0.0.1:8080", "operator", "--password-env",
                                       "EVENTDASH_TEST_DEVICE_PASSWORD"},
                                      env);
    ASSERT_TRUE(added.finished);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const QString guid = added.out.trimmed();
    EXPECT_TRUE(QRegularExpression("^[0-9a-fA-F-]{32,36}$").match(guid).hasMatch())
        << guid.toStdString();

    const RunResult second = runClient(
        {"--data-dir", data.path(), "--add-device", "Yard", "https://127.0.0.1:8443", "viewer"},
        env);
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();

    const RunResult listed = runClient({"--data-dir", data.path(), "--list-devices"}, env);
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList rows = deviceRows(listed.out);
    ASSERT_EQ(rows.size(), 2) << listed.out.toStdString();
    const QStringList first = rows.filter(guid);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.front(), "Lobby server\t" + guid +
                                 "\thttp://127.0.0.1:8080\toperator\tenv:EVENTDASH_TEST_DEVICE_PASSWORD");
    EXPECT_TRUE(rows.filter(QRegularExpression("^Yard\t[^\t]+\thttps://127.0.0.1:8443\tviewer\tprompt$"))
                    .size() == 1)
        << listed.out.toStdString();

    for (const RunResult* run : {&added, &second, &listed}) {
        EXPECT_FALSE(run->out.contains(kSecret));
        EXPECT_FALSE(run->err.contains(kSecret));
    }
    const QByteArray files = everythingWritten(data.path());
    EXPECT_FALSE(files.isEmpty());
    EXPECT_FALSE(files.contains(kSecret));
}

TEST(ClientCommandLine, RefusesDevicesItCannotUseSafely)
{
    struct Case
    {
        const char* name;
        QStringList device; // NAME URL USER [extra]
        const char* reason;
    };
    const Case cases[] = {
        {"ftp URL", {"A", "ftp://127.0.0.1/", "u"}, "http:// or https://"},
        {"file URL", {"A", "file:///etc/passwd", "u"}, "http:// or https://"},
        {"no scheme", {"A", "127.0.0.1:8080", "u"}, "http:// or https://"},
        {"password in URL", {"A", "http://admin:hunter2@127.0.0.1:8080", "u"}, "may not contain"},
        {"no host", {"A", "http://", "u"}, "no host"},
        {"bad variable name",
         {"A", "http://127.0.0.1", "u", "--password-env", "BAD-NAME"},
         "environment variable"},
        {"empty name", {"", "http://127.0.0.1", "u"}, "needs a name"},
        {"line break in the user name", {"A", "http://127.0.0.1", "ad\r\nX-Injected: 1"},
         "control characters"},
    };
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runClient(
            QStringList{"--data-dir", data.path(), "--add-device"} + c.device, envWithSecret());
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.out.trimmed().isEmpty());
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << "one line, no log lines: " << run.err.toStdString();
    }
    const RunResult listed =
        runClient({"--data-dir", data.path(), "--list-devices"}, envWithSecret());
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_TRUE(deviceRows(listed.out).isEmpty()) << listed.out.toStdString();
    EXPECT_FALSE(everythingWritten(data.path()).contains("hunter2"));
}

TEST(ClientCommandLine, RejectsBadCommandLines)
{
    const QList<QStringList> cases = {
        {"--no-such-option"},    {"--lang", "../../etc/x"},
        {"--data-dir"},          {"--add-device", "only-a-name"},
        {"--password-env", "X"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const RunResult run = runClient(args, envWithSecret());
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        // One line, naming the program and where the usage is.
        EXPECT_TRUE(run.err.startsWith("eventdash-client: ")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--help")) << run.err.toStdString();
    }
}

TEST(ClientCommandLine, HelpAndVersionPrintAndExitWithoutADisplay)
{
    QProcessEnvironment env = envWithSecret();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const RunResult version = runClient({"--version"}, env);
    ASSERT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, QStringLiteral("eventdash-client " EVENTDASH_VERSION "\n"));

    const RunResult help = runClient({"--help"}, env);
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith("Usage: eventdash-client")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("Exit status:"));
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
}

TEST(ClientCommandLine, WithoutADataFolderFilesGoToTheStandardFolders)
{
    struct Case
    {
        const char* name;
        bool dataDirInEnvironment;
        const char* registry; // relative to the temporary home
        const char* log;
    };
    const Case cases[] = {
        {"standard folders", false, ".config/eventdash/devices.json",
         ".local/state/eventdash/logs/client.log"},
        {"EVENTDASH_DATA_DIR", true, "one/devices.json", "one/logs/client.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = envWithSecret();
        env.insert(QStringLiteral("HOME"), home.path());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            env.remove(QString::fromLatin1(name));
        if (c.dataDirInEnvironment)
            env.insert(QStringLiteral("EVENTDASH_DATA_DIR"), home.filePath("one"));

        const RunResult added = runClient({"--add-device", "Yard", "http://127.0.0.1:8080",
                                           "viewer", "--password-env", "YARD_PW"},
                                          env);
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
        EXPECT_TRUE(QFileInfo(home.filePath(c.registry)).isFile());
        EXPECT_TRUE(QFileInfo(home.filePath(c.log)).isFile());
        EXPECT_FALSE(QFileInfo::exists(home.filePath(".local/share/eventdash/devices.json")));

        const RunResult listed = runClient({"--list-devices"}, env);
        ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
        EXPECT_EQ(deviceRows(listed.out).filter(QRegularExpression("^Yard\t")).size(), 1)
            << listed.out.toStdString();
    }
}

TEST(ClientCommandLine, ScreenshotShowsTheModuleBar)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString png = data.filePath("shot.png");
    const RunResult run =
        runClient({"--data-dir", data.path(), "--plugin-dir", testPluginDir(), "--screenshot", png},
                  envWithSecret());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QImage image;
    ASSERT_TRUE(image.load(png));
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    EXPECT_GT(coloursInBand(image, 0, image.height()), 20);
    EXPECT_GT(coloursInBand(image, kModuleBarTop, kModuleBarBottom), 4);
}

TEST(ClientCommandLine, ScreenshotRunsReportFailures)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    struct Case
    {
        const char* name;
        QString pluginDir;
        QString png;
        bool pngWritten;
        const char* said;
    };
    const Case cases[] = {
        {"unwritable file", testPluginDir(), "/nonexistent-folder/shot.png", false,
         "cannot be written"},
        {"module without entry points", badPluginDir(), data.filePath("bad.png"), true,
         "libNoEntryPoints.so\" is not an AI module"},
        {"empty module folder", data.path(), data.filePath("empty.png"), true,
         "No AI module was found"},
        {"auto-setup of a module without a setup dialog", testPluginDir(),
         data.filePath("auto.png"), true, "has no setup dialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args{"--data-dir", data.path(),    "--plugin-dir",
                         c.pluginDir,  "--screenshot", c.png};
        if (QByteArray(c.name).startsWith("auto-setup"))
            args << "--auto-setup";
        const RunResult run = runClient(args, envWithSecret());
        ASSERT_TRUE(run.finished);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_EQ(QFile::exists(c.png), c.pngWritten);
    }
}
