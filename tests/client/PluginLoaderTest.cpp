// The client's module loader: which files it accepts, entry points, and where it never looks.
#include "ClientTestSupport.h"

#include "Olvaria/AIInterface.h"
#include "PluginLoader.h"
#include "Vorlek/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

using namespace ClientTest;
using EventDashClient::PluginLoader;

TEST(PluginLoader, LoadsTheTestModuleFromItsFolder)
{
    QWidget parent;
    PluginLoader loader(testPluginDir());
    // Fatal on a wrong count, since front() below needs a module; the loader's own problem texts
    // are printed to say why none came.
    ASSERT_EQ(loader.loadAll(&parent), 1) << loader.problems().join('\n').toStdString();
    const auto& module = loader.modules().front();
    EXPECT_EQ(module.objectName, QStringLiteral("m_pTestModuleBtn"));
    EXPECT_EQ(module.displayName, QStringLiteral("Test Module"));
    EXPECT_EQ(module.dllName, QStringLiteral("EventDashTestPlugin"));
    ASSERT_NE(module.widget, nullptr);
    EXPECT_EQ(module.widget->parentWidget(), &parent);
    EXPECT_TRUE(loader.problems().isEmpty());
    // Locals die in reverse order, so the loader would go before parent and the widget only after
    // both the loader and this body were done. Deleting it here takes it out of parent while the
    // loader still exists.
    delete module.widget;
}

TEST(PluginLoader, SkipsALibraryWithoutEntryPointsAndLoadsTheRest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // By name this library sorts ahead of the real module, so a loader working in name order has
    // to get past the failure to reach the good one.
    copyFile(noEntryPointsFile(), dir.filePath("libNoEntryPoints.so"));
    copyFile(testPluginFile(), dir.filePath("libZTestModule.so"));

    Vorlek::details::CLogCapture capture;
    QWidget parent;
    PluginLoader loader(dir.path());
    EXPECT_EQ(loader.loadAll(&parent), 1);
    ASSERT_EQ(loader.problems().size(), 1);
    EXPECT_TRUE(loader.problems().front().contains("libNoEntryPoints.so"));
    EXPECT_TRUE(loader.problems().front().contains("not an AI module"));
    // The user's message stays general, while the log names the missing symbols; both have to
    // identify the file.
    EXPECT_TRUE(capture.contains("entry point getAIInterface and getAIWidget missing"));
    EXPECT_TRUE(capture.contains("libNoEntryPoints.so"));
    // Skipped means unloaded again, not kept mapped.
    EXPECT_FALSE(mappedInProcess(dir.filePath("libNoEntryPoints.so")));
    // The counterpart to the check above: a library that was kept does show up as mapped, so the
    // negative result means something.
    EXPECT_TRUE(mappedInProcess(dir.filePath("libZTestModule.so")));
}

// Files that must never reach dlopen; each is set up in a fresh folder.
struct RefusedCase
{
    const char* name;
    const char* fileName;                     // as it appears in the folder
    std::function<void(const QString&)> make; // creates the file at the given path
    const char* expectedReason;               // part of the user's message; null: ignored silently
    // Cases that leave this out run under any user; only the one that changes a file's owner sets
    // it.
    bool needsRoot = false;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedCandidate : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedCandidate, IsNeverLoaded)
{
    const RefusedCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "changing a file's owner needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(c.fileName);
    c.make(path);

    Vorlek::details::CLogCapture capture;
    QWidget parent;
    PluginLoader loader(dir.path());
    EXPECT_EQ(loader.loadAll(&parent), 0);
    EXPECT_FALSE(mappedInProcess(path));
    // Even a silently ignored file leaves a message, because a run that ends without modules says
    // so; front() below relies on it.
    ASSERT_FALSE(loader.problems().isEmpty());
    if (c.expectedReason) {
        EXPECT_TRUE(loader.problems().front().contains(c.fileName));
        EXPECT_TRUE(loader.problems().front().contains(c.expectedReason))
            << loader.problems().front().toStdString();
        EXPECT_TRUE(capture.contains("skipped"));
    } else {
        // The general message comes first, so nothing was reported about the file itself ahead of
        // it.
        EXPECT_TRUE(loader.problems().front().contains("No AI module was found"));
    }
}

// Returns void because GoogleTest's fatal assertions leave a function with a plain return; the
// same holds for the make lambdas.
static void copyWithMode(const QString& path, mode_t mode)
{
    copyFile(testPluginFile(), path);
    // Set explicitly after copying, so the mode is exact whatever the umask or the source file's
    // mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Each case breaks one rule at a time. 0757 gives write permission to others but not the group,
// 0775 to the group but not others, and 0755 to neither, which leaves the owner or the name as the
// only ground for refusal. The last lambda turns the case name into the test's suffix, so names
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    PluginLoader, RefusedCandidate,
    ::testing::Values(
        RefusedCase{"WorldWritable", "libWorldWritable.so",
                    [](const QString& p) { copyWithMode(p, 0757); }, "other users may change it"},
        RefusedCase{"GroupWritable", "libGroupWritable.so",
                    [](const QString& p) { copyWithMode(p, 0775); }, "other users may change it"},
        RefusedCase{"SymbolicLink", "libLinked.so",
                    [](const QString& p) { ASSERT_TRUE(QFile::link(testPluginFile(), p)); },
                    "link to a file elsewhere"},
        RefusedCase{"Directory", "libFolder.so",
                    [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, nullptr},
        RefusedCase{"OtherOwner", "libForeign.so",
                    [](const QString& p) {
                        copyWithMode(p, 0755);
                        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
                    },
                    "belongs to another user", true},
        RefusedCase{"NameWithoutLibPrefix", "EventDashTestPlugin.so",
                    [](const QString& p) { copyWithMode(p, 0755); }, nullptr},
        RefusedCase{"VersionedName", "libEventDashTestPlugin.so.1",
                    [](const QString& p) { copyWithMode(p, 0755); }, nullptr}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(PluginLoader, RefusesAWorldWritableFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    copyFile(testPluginFile(), dir.filePath("libInOpenFolder.so"));
    // Write permission on a folder lets others replace the files in it whatever the files' own
    // modes, so the folder is refused as a whole, with a single message.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    QWidget parent;
    PluginLoader loader(dir.path());
    EXPECT_EQ(loader.loadAll(&parent), 0);
    ASSERT_EQ(loader.problems().size(), 1);
    EXPECT_TRUE(loader.problems().front().contains("was not used"));
    EXPECT_FALSE(mappedInProcess(dir.filePath("libInOpenFolder.so")));
}

// A module in the working directory stays unloaded, whether the folder is elsewhere or given as
// ".".
TEST(PluginLoader, NeverLoadsFromTheWorkingDirectory)
{
    QTemporaryDir cwd;
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(cwd.isValid() && emptyFolder.isValid());
    copyFile(testPluginFile(), cwd.filePath("libCwdModule.so"));
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));

    // An existing folder without modules, a relative path that names the working directory, and no
    // folder at all. The checks inside are all non-fatal, so a failure cannot skip the restore
    // after the loop.
    for (const QString& folder : {emptyFolder.path(), QStringLiteral("."), QString()}) {
        SCOPED_TRACE(folder.toStdString());
        QWidget parent;
        PluginLoader loader(folder);
        EXPECT_EQ(loader.loadAll(&parent), 0);
        EXPECT_TRUE(loader.modules().empty());
        EXPECT_FALSE(loader.problems().isEmpty());
        EXPECT_FALSE(mappedInProcess(QStringLiteral("libCwdModule.so")));
    }
    // Done before cwd is destroyed at the end of the scope, so the process is not left standing in
    // a deleted folder.
    QDir::setCurrent(previous);
}

TEST(PluginLoader, MissingFolderIsSaidInWords)
{
    QWidget parent;
    // An absolute path keeps the result independent of where the tests are started.
    PluginLoader loader(QStringLiteral("/nonexistent/eventdash/plugins"));
    EXPECT_EQ(loader.loadAll(&parent), 0);
    // Absence is the whole message; no second one about finding no modules is added.
    ASSERT_EQ(loader.problems().size(), 1);
    EXPECT_TRUE(loader.problems().front().contains("does not exist"));
}
