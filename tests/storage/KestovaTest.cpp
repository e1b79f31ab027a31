// Tests of the client's data folders: where they are, that they exist and that they are private.
#include "TempDir.h"

#include "Kestova/UserDataPath.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        // The old value is copied before setenv or unsetenv runs, since either call may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* m_name;
    // Empty means the variable was not set at all, so the destructor unsets it; a variable that
    // was set to "" is held as an empty string and set again.
    std::optional<std::string> m_old;
};

struct RootCase
{
    const char* name;
    std::optional<std::string> dataDir; // relative to the temp folder; "" means set but empty
    std::optional<std::string> xdg;
    std::string home;
    std::string expected; // relative to the temp folder
};

// gtest prints a failing case through this operator; without it the report would show the struct's
// raw bytes.
std::ostream& operator<<(std::ostream& out, const RootCase& c)
{
    return out << c.name;
}

class KestovaRoot : public ::testing::TestWithParam<RootCase>
{
};

TEST_P(KestovaRoot, FollowsTheEnvironment)
{
    const RootCase& c = GetParam();
    // Declared before the ScopedEnv objects, so the variables have their old values back before
    // this object is destroyed.
    TempDir dir;
    // Keeps three states apart: nullopt leaves the variable unset, "" sets it to an empty text
    // without the temp path, and "xdg" becomes the temp path plus "/xdg".
    auto under = [&](const std::optional<std::string>& rel) -> std::optional<std::string> {
        if (!rel)
            return std::nullopt;
        return rel->empty() ? std::string() : dir.path() + "/" + *rel;
    };
    ScopedEnv data("EVENTDASH_DATA_DIR", under(c.dataDir));
    ScopedEnv xdg("XDG_DATA_HOME", under(c.xdg));
    ScopedEnv home("HOME", dir.path() + "/" + c.home);
    ::umask(022);

    Kestova::CUserDataPath paths;
    const std::string expected = dir.path() + "/" + c.expected;
    EXPECT_EQ(paths.dataRoot(), expected);
    // Under umask 022 a plain mkdir with mode 0777 would give 0755, so 0700 can only come from a
    // mode asked for on purpose. The check follows dataRoot() because the folder has to exist by
    // then.
    EXPECT_EQ(modeOf(expected), 0700);
    EXPECT_EQ(paths.componentPath(), expected + "components/");
    EXPECT_EQ(modeOf(expected + "components"), 0700);
}

// The rows follow the order of precedence. EVENTDASH_DATA_DIR is the root itself, while
// XDG_DATA_HOME gets "eventdash/" added and HOME gets ".local/share/eventdash/". "data" and
// "data/" must both end in exactly one slash. The closing lambda turns each case name into a test
// name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Env, KestovaRoot,
    ::testing::Values(
        RootCase{"DataDirWins", std::string("data"), std::string("xdg"), "home", "data/"},
        RootCase{"DataDirWithSlash", std::string("data/"), std::nullopt, "home", "data/"},
        RootCase{"DataDirNested", std::string("a/b/c"), std::nullopt, "home", "a/b/c/"},
        RootCase{"EmptyDataDirIsUnset", std::string(""), std::string("xdg"), "home",
                 "xdg/eventdash/"},
        RootCase{"XdgDataHome", std::nullopt, std::string("xdg"), "home", "xdg/eventdash/"},
        RootCase{"HomeFallback", std::nullopt, std::nullopt, "home",
                 "home/.local/share/eventdash/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KestovaTest, RelativeXdgDataHomeIsIgnored)
{
    TempDir dir;
    ScopedEnv data("EVENTDASH_DATA_DIR", std::nullopt);
    // Passed without the temp path in front, so it stays relative; the root must then come from
    // HOME, as if the variable were unset.
    ScopedEnv xdg("XDG_DATA_HOME", std::string("relative/xdg"));
    ScopedEnv home("HOME", dir.path());
    Kestova::CUserDataPath paths;
    EXPECT_EQ(paths.dataRoot(), dir.path() + "/.local/share/eventdash/");
}

TEST(KestovaTest, SetDataRootOverridesThisInstanceOnly)
{
    TempDir dir;
    ScopedEnv data("EVENTDASH_DATA_DIR", dir.path() + "/from-env");
    // This instance is shared through the singleton, so the override made here is taken back at
    // the end of the test.
    Kestova::CUserDataPath& paths = Vorlek::CSingleton<Kestova::CUserDataPath>::Instance();
    paths.setDataRoot(dir.path() + "/chosen");
    EXPECT_EQ(paths.componentPath(), dir.path() + "/chosen/components/");
    EXPECT_EQ(paths.configRoot(), dir.path() + "/chosen/");
    EXPECT_EQ(paths.logRoot(), dir.path() + "/chosen/logs/");
    // The environment is the caller's: nothing is written into it behind its back.
    EXPECT_EQ(std::string(std::getenv("EVENTDASH_DATA_DIR")), dir.path() + "/from-env");
    // Built while the override is still in force: it must follow the environment, which shows that
    // the chosen root belongs to one object and not to the class.
    Kestova::CUserDataPath other;
    EXPECT_EQ(other.dataRoot(), dir.path() + "/from-env/");
    // An empty root cancels the override instead of naming an empty path, and the environment
    // decides again.
    paths.setDataRoot("");
    EXPECT_EQ(paths.dataRoot(), dir.path() + "/from-env/");
}

// Where settings, data and logs go, for one set of environment variables (paths relative to a
// temporary folder; "-" leaves a variable unset, "=TEXT" sets it to TEXT as it is).
struct LayoutCase
{
    const char* name;
    const char* dataDir;
    const char* configHome;
    const char* dataHome;
    const char* stateHome;
    const char* config;
    const char* data;
    const char* logs;
};

TEST(KestovaTest, EachKindOfFileHasItsStandardFolder)
{
    // In the last row EVENTDASH_DATA_DIR beats all three XDG variables: settings and data share
    // one root, and logs go into a subfolder of it without an "eventdash" level.
    const LayoutCase cases[] = {
        {"home only", "-", "-", "-", "-", "home/.config/eventdash/", "home/.local/share/eventdash/",
         "home/.local/state/eventdash/logs/"},
        {"XDG folders", "-", "cfg", "dat", "st", "cfg/eventdash/", "dat/eventdash/",
         "st/eventdash/logs/"},
        {"relative XDG folders are ignored", "-", "=rel/cfg", "=rel/dat", "=rel/st",
         "home/.config/eventdash/", "home/.local/share/eventdash/",
         "home/.local/state/eventdash/logs/"},
        {"one data folder keeps everything", "one", "cfg", "dat", "st", "one/", "one/",
         "one/logs/"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew on each pass, like the variables below, so no case sees folders or values left
        // by the one before.
        TempDir dir;
        // "-" gives nullopt, "=rel/cfg" gives "rel/cfg" with the sign skipped, and "cfg" gives the
        // temp path plus "/cfg".
        auto env = [&](const char* rel) -> std::optional<std::string> {
            if (std::string(rel) == "-")
                return std::nullopt;
            return rel[0] == '=' ? std::string(rel + 1) : dir.path() + "/" + rel;
        };
        ScopedEnv data("EVENTDASH_DATA_DIR", env(c.dataDir));
        ScopedEnv config("XDG_CONFIG_HOME", env(c.configHome));
        ScopedEnv dataHome("XDG_DATA_HOME", env(c.dataHome));
        ScopedEnv state("XDG_STATE_HOME", env(c.stateHome));
        ScopedEnv home("HOME", dir.path() + "/home");
        Kestova::CUserDataPath paths;
        EXPECT_EQ(paths.configRoot(), dir.path() + "/" + c.config);
        EXPECT_EQ(paths.dataRoot(), dir.path() + "/" + c.data);
        EXPECT_EQ(paths.componentPath(), dir.path() + "/" + c.data + "components/");
        EXPECT_EQ(paths.logRoot(), dir.path() + "/" + c.logs);
        // Runs after the getters above, since the folders must exist before their modes can be
        // read.
        for (const char* folder : {c.config, c.data, c.logs})
            EXPECT_EQ(modeOf(dir.path() + "/" + folder), 0700) << folder;
    }
}

TEST(KestovaTest, TheFoldersAreThoseQtNamesForTheApplication)
{
    TempDir dir;
    ScopedEnv data("EVENTDASH_DATA_DIR", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", dir.path() + "/cfg");
    ScopedEnv dataHome("XDG_DATA_HOME", dir.path() + "/dat");
    // Qt puts the organization name into these paths as a level of its own, so it has to be empty
    // for the path to end in "cfg/eventdash". Both names are process-wide and stay set after this
    // test.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("eventdash"));
    Kestova::CUserDataPath paths;
    // Qt returns the folder without a closing slash, while configRoot() ends in one, hence the
    // added "/".
    EXPECT_EQ(paths.configRoot(),
              QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString() +
                  "/");
    EXPECT_EQ(paths.dataRoot(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString() +
                  "/");
}

TEST(KestovaTest, AFolderFromBeforeTheConfigFolderKeepsItsSettings)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> oldFiles; // in ~/.local/share/eventdash
        bool configHasRegistry;
        bool staysInDataFolder;
    };
    // What counts is a settings file in the data folder: devices.json or client.ini keeps the
    // settings there, module data alone does not. A registry already in the config folder
    // outweighs one in the data folder.
    const Case cases[] = {
        {"registry in the data folder", {"devices.json"}, false, true},
        {"client settings in the data folder", {"client.ini"}, false, true},
        {"only module data there", {"components/EventDashboard"}, false, false},
        {"the config folder is in use", {"devices.json"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ScopedEnv data("EVENTDASH_DATA_DIR", std::nullopt);
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
        ScopedEnv home("HOME", dir.path());
        const std::string old = dir.path() + "/.local/share/eventdash/";
        const std::string fresh = dir.path() + "/.config/eventdash/";
        // Creates the old folder in each case, so its mere existence cannot decide the outcome;
        // the third case also needs "components" as the parent of its file.
        ASSERT_TRUE(Kestova::makePrivateFolders(old + "components"));
        for (const std::string& file : c.oldFiles)
            writeFile(old + file, "{}");
        if (c.configHasRegistry) {
            ASSERT_TRUE(Kestova::makePrivateFolders(fresh));
            writeFile(fresh + "devices.json", "{}");
        }
        // Built only after the files are in place, because the choice of folder depends on them.
        Kestova::CUserDataPath paths;
        EXPECT_EQ(paths.configRoot(), c.staysInDataFolder ? old : fresh);
        EXPECT_EQ(paths.dataRoot(), old);
    }
}

TEST(KestovaTest, ExistingFoldersAreLeftAsTheyAre)
{
    TempDir dir;
    const std::string data = dir.path() + "/data";
    // The umask can take bits away from mkdir's mode, so chmod sets it exactly. With umask 077 the
    // folder would start as 0700, and a change to the private mode would go unnoticed.
    ASSERT_EQ(::mkdir(data.c_str(), 0750), 0);
    ::chmod(data.c_str(), 0750);
    ScopedEnv env("EVENTDASH_DATA_DIR", data);
    Kestova::CUserDataPath paths;
    // Asking for the component path makes the class work inside the folder before its mode is
    // checked.
    EXPECT_EQ(paths.componentPath(), data + "/components/");
    EXPECT_EQ(modeOf(data), 0750) << "a folder the user made keeps its mode";
}

TEST(KestovaTest, FolderThatCannotBeMadeIsStillNamed)
{
    TempDir dir;
    writeFile(dir.file("file"), "x"); // a file where a folder should be
    ScopedEnv env("EVENTDASH_DATA_DIR", dir.file("file"));
    Kestova::CUserDataPath paths;
    // The getter has no way to report an error, so it returns the path it would have used; the
    // caller meets the failure when it opens something there.
    EXPECT_EQ(paths.componentPath(), dir.file("file") + "/components/");
    std::string error;
    // No folder can be made below a regular file, so the call returns false and puts the reason
    // into the optional second argument.
    EXPECT_FALSE(Kestova::makePrivateFolders(dir.file("file") + "/components", &error));
    EXPECT_NE(error, "");
}

} // namespace
