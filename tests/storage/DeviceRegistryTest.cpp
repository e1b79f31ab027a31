// Tests of the device registry on real files: entries, passwords kept out of the file, atomic
// rewrites, damaged files, probes.
#include "ClosedPort.h"
#include "TempDir.h"
#include "Unprivileged.h"

#include "Drumvel/ConfigMgr.h"
#include "Drumvel/DeviceManagerDelegate.h"
#include "Drumvel/DeviceRegistry.h"
#include "Vorlek/Singleton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <fstream>
#include <filesystem>

using Drumvel::CDeviceRegistry;
using Drumvel::DeviceEntry;

namespace {

DeviceEntry device(const std::string& name, const std::string& url = "http://127.0.0.1:8080",
                   const std::string& passwordEnv = "")
{
    DeviceEntry e;
    e.name = name;
    e.baseUrl = url;
    e.user = "admin";
    e.passwordEnv = passwordEnv;
    e.site = "Site 1";
    return e;
}

ino_t inodeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class DeviceRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(dir.path().empty()); }
    std::string file() const { return dir.file("devices.json"); }
    TempDir dir;
};

TEST_F(DeviceRegistryTest, AddListFindRemoveAndKeepAcrossInstances)
{
    std::string guidA, guidB;
    {
        CDeviceRegistry reg(file());
        EXPECT_TRUE(reg.list().empty()) << "a missing file is an empty registry";
        std::string error;
        guidA = reg.add(device("North gate"), &error);
        ASSERT_FALSE(guidA.empty()) << error;
        DeviceEntry b = device("Warehouse aisle 3", "https://127.0.0.1:8443", "CAM_PW");
        b.caFile = "/etc/ssl/ca.pem";
        b.guid = "chosen-by-caller"; // ignored: add() makes the GUID
        guidB = reg.add(b, &error);
        ASSERT_FALSE(guidB.empty()) << error;
        EXPECT_NE(guidA, guidB);
        EXPECT_NE(guidB, "chosen-by-caller");
        EXPECT_EQ(reg.list().size(), 2u);
    }
    CDeviceRegistry reg(file());
    ASSERT_EQ(reg.list().size(), 2u);
    const auto b = reg.find(guidB);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->name, "Warehouse aisle 3");
    EXPECT_EQ(b->baseUrl, "https://127.0.0.1:8443");
    EXPECT_EQ(b->user, "admin");
    EXPECT_EQ(b->passwordEnv, "CAM_PW");
    EXPECT_EQ(b->caFile, "/etc/ssl/ca.pem");
    EXPECT_EQ(b->site, "Site 1");
    EXPECT_FALSE(reg.find("no-such-guid").has_value());

    EXPECT_TRUE(reg.remove(guidA));
    std::string error;
    EXPECT_FALSE(reg.remove(guidA, &error));
    EXPECT_NE(error, "");
    CDeviceRegistry again(file());
    ASSERT_EQ(again.list().size(), 1u);
    EXPECT_EQ(again.list()[0].guid, guidB);
}

TEST_F(DeviceRegistryTest, AddKeepsDevicesWrittenByAnotherProcess)
{
    CDeviceRegistry first(file());
    CDeviceRegistry second(file()); // e.g. `eventdash-client --add-device` while the client runs
    ASSERT_FALSE(first.add(device("one")).empty());
    ASSERT_FALSE(second.add(device("two")).empty());
    ASSERT_TRUE(first.reload());
    EXPECT_EQ(first.list().size(), 2u);
}

TEST_F(DeviceRegistryTest, InvalidEntriesAreRefused)
{
    struct Case
    {
        const char* name;
        DeviceEntry entry;
    };
    const std::vector<Case> cases = {
        {"no name", device("  ")},
        {"not a URL", device("x", "127.0.0.1:8080")},
        {"other scheme", device("x", "ftp://127.0.0.1/")},
        {"no host", device("x", "http://:8080")},
        {"credentials in the URL", device("x", "http://admin:secret@127.0.0.1:8080")},
        {"bad variable name", device("x", "http://127.0.0.1:8080", "PW; rm -rf /")},
        {"variable starting with a digit", device("x", "http://127.0.0.1:8080", "1PW")},
    };
    CDeviceRegistry reg(file());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(reg.add(c.entry, &error), "");
        EXPECT_NE(error, "");
    }
    EXPECT_TRUE(reg.list().empty());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

// Names are unique ignoring case and surrounding blanks, for add() and update() alike; the
// device keeps its own name when edited.
TEST_F(DeviceRegistryTest, NamesAreUniqueIgnoringCase)
{
    CDeviceRegistry reg(file());
    const std::string lobby = reg.add(device("Lobby analyser"));
    const std::string yard = reg.add(device("Yard"));
    ASSERT_FALSE(lobby.empty());
    ASSERT_FALSE(yard.empty());
    struct Case
    {
        const char* name;
        const char* newName;
        bool refused;
    };
    const Case cases[] = {
        {"same name", "Lobby analyser", true},
        {"other case", "LOBBY ANALYSER", true},
        {"blanks around", "  lobby analyser ", true},
        {"another name", "Lobby analyser 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        Drumvel::RegistryFailure failure = Drumvel::RegistryFailure::kNone;
        const std::string guid = reg.add(device(c.newName), &error, &failure);
        EXPECT_EQ(guid.empty(), c.refused) << error;
        EXPECT_EQ(failure, c.refused ? Drumvel::RegistryFailure::kDuplicateName
                                     : Drumvel::RegistryFailure::kNone);
        if (c.refused)
            EXPECT_NE(error.find("already registered"), std::string::npos) << error;
        EXPECT_EQ(reg.nameProblem(c.newName).empty(), !c.refused && guid.empty());
    }
    DeviceEntry renamed = *reg.find(yard);
    renamed.name = "lobby Analyser";
    Drumvel::RegistryFailure failure = Drumvel::RegistryFailure::kNone;
    EXPECT_FALSE(reg.update(renamed, nullptr, &failure));
    EXPECT_EQ(failure, Drumvel::RegistryFailure::kDuplicateName);
    EXPECT_EQ(reg.find(yard)->name, "Yard") << "a refused edit changes nothing";
    renamed.name = "YARD"; // its own name in another case is fine
    EXPECT_TRUE(reg.update(renamed));
    EXPECT_EQ(CDeviceRegistry(file()).find(yard)->name, "YARD");
    EXPECT_EQ(reg.resolve("yard")->guid, yard);
    EXPECT_EQ(reg.resolve(lobby)->name, "Lobby analyser");
    EXPECT_FALSE(reg.resolve("nobody").has_value());
}

// The reason for an address that cannot be used, for the field that holds it.
TEST(DeviceUrlTest, ProblemsNameTheFault)
{
    const struct
    {
        const char* url;
        const char* says; // "" for a usable address
    } cases[] = {
        {"https://analyser.example", ""},
        {"http://192.0.2.10:8080", ""},
        {"https://[::1]:8443", ""},
        {"HTTPS://Analyser.Example/", ""},
        {"", "Enter the device's address"},
        {"analyser.example", "http:// or https://"},
        {"ftp://analyser.example", "http:// or https://"},
        {"http://", "no valid host"},
        {"http://admin:pw@analyser.example", "user name or password"},
        {"http://analyser.example:0", "1 to 65535"},
        {"http://analyser.example:70000", ""}, // refused, whichever words
        {"http://analyser.example:", "1 to 65535"},
        {"http://analyser.example/?x=1", "without ? or #"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string problem = CDeviceRegistry::urlProblem(c.url);
        if (std::string(c.url) == "http://analyser.example:70000") {
            EXPECT_FALSE(problem.empty());
            continue;
        }
        if (!*c.says)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

// A pin is stored in one form; it goes with the address it was made for, and a change of address
// or user also forgets the password in memory.
TEST_F(DeviceRegistryTest, PinsAndCaFilesFollowTheAddress)
{
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("Lobby", "https://127.0.0.1:8443"));
    ASSERT_FALSE(guid.empty());
    const std::string hex(64, 'a');
    std::string colons;
    for (int i = 0; i < 32; ++i)
        colons += std::string(i ? ":" : "") + "AA";
    ASSERT_TRUE(reg.pinCertificate(guid, colons));
    EXPECT_EQ(reg.find(guid)->pinnedSha256, hex);
    EXPECT_FALSE(reg.pinCertificate(guid, "not-a-fingerprint"));
    EXPECT_EQ(CDeviceRegistry(file()).find(guid)->pinnedSha256, hex) << "kept in devices.json";

    const std::string ca = dir.file("ca.pem");
    std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
    EXPECT_FALSE(reg.setCaFile(guid, dir.file("missing.pem")));
    ASSERT_TRUE(reg.setCaFile(guid, ca));
    EXPECT_EQ(reg.find(guid)->caFile, ca);

    struct Case
    {
        const char* name;
        const char* url;
        const char* user;
        bool pinKept;
        bool passwordKept;
    };
    const Case cases[] = {
        {"same address, another path", "https://127.0.0.1:8443/", "admin", true, true},
        {"another user", "https://127.0.0.1:8443/", "operator", true, false},
        {"another port", "https://127.0.0.1:9443", "operator", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(reg.pinCertificate(guid, hex));
        ASSERT_TRUE(reg.setPassword(guid, "secret"));
        DeviceEntry edited = *reg.find(guid);
        edited.baseUrl = c.url;
        edited.user = c.user;
        ASSERT_TRUE(reg.update(edited));
        EXPECT_EQ(reg.find(guid)->pinnedSha256, c.pinKept ? hex : "");
        EXPECT_EQ(reg.password(guid).has_value(), c.passwordKept);
    }
    // A pin given with the new address is the user's choice for it.
    DeviceEntry moved = *reg.find(guid);
    moved.baseUrl = "https://127.0.0.1:10443";
    moved.pinnedSha256 = std::string(64, 'b');
    ASSERT_TRUE(reg.update(moved));
    EXPECT_EQ(reg.find(guid)->pinnedSha256, std::string(64, 'b'));
}

// The password states a sender looks at: an empty password is never taken, a refusal holds
// until another one is given, a late refusal of an older one drops nothing, and the listeners
// hear of each change.
TEST_F(DeviceRegistryTest, PasswordStatesAndTheirChanges)
{
    using Drumvel::PasswordState;
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("Lobby"));
    ASSERT_FALSE(guid.empty());
    std::vector<std::string> heard;
    const int listener = reg.addChangeListener([&](const Drumvel::RegistryChange& change) {
        heard.push_back((change.kind == Drumvel::RegistryChange::kPassword ? "password:"
                                                                            : "devices:") +
                        change.guid);
    });

    EXPECT_EQ(reg.passwordState(guid), PasswordState::kNone);
    EXPECT_FALSE(reg.setPassword(guid, ""));
    EXPECT_EQ(reg.passwordState(guid), PasswordState::kNone);
    EXPECT_FALSE(reg.password(guid).has_value());

    ASSERT_TRUE(reg.setPassword(guid, "first"));
    uint64_t first = 0;
    EXPECT_EQ(reg.password(guid, first), "first");
    EXPECT_EQ(reg.passwordState(guid), PasswordState::kGiven);
    reg.refusePassword(guid, first);
    EXPECT_EQ(reg.passwordState(guid), PasswordState::kRefused);
    EXPECT_FALSE(reg.password(guid).has_value()) << "a refused password is given out again";
    reg.confirmPassword(guid, first);
    EXPECT_EQ(reg.passwordState(guid), PasswordState::kRefused) << "a late answer changed it";

    ASSERT_TRUE(reg.setPassword(guid, "second"));
    uint64_t second = 0;
    EXPECT_EQ(reg.password(guid, second), "second");
    reg.refusePassword(guid, first); // the late refusal of the first one
    EXPECT_EQ(reg.passwordState(guid), PasswordState::kGiven);
    reg.confirmPassword(guid, second);
    EXPECT_EQ(reg.passwordState(guid), PasswordState::kAccepted);

    reg.removeChangeListener(listener);
    ASSERT_TRUE(reg.setPassword(guid, "third"));
    const std::vector<std::string> expected = {"password:" + guid, "password:" + guid,
                                               "password:" + guid, "password:" + guid};
    EXPECT_EQ(heard, expected) << "set, refused, set, accepted";
    EXPECT_EQ(readFile(file()).find("second"), std::string::npos);
}

// ensurePassword (the views, before work for a device) asks only while none is known; after a
// refusal only askPassword (the user's "Enter password…") asks.
TEST_F(DeviceRegistryTest, EnsurePasswordAsksOnlyWhileNoneIsKnown)
{
    int argc = 1;
    char name[] = "storage_registry";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("Lobby"));
    int asked = 0;
    std::optional<std::string> answer;
    reg.setPasswordPrompt([&](const DeviceEntry&) {
        ++asked;
        return answer;
    });
    EXPECT_FALSE(reg.ensurePassword(guid)) << "cancelled";
    EXPECT_EQ(asked, 1);
    answer = "";
    EXPECT_FALSE(reg.ensurePassword(guid)) << "an empty answer is no password";
    EXPECT_EQ(reg.passwordState(guid), Drumvel::PasswordState::kNone);
    answer = "typed";
    EXPECT_TRUE(reg.ensurePassword(guid));
    EXPECT_TRUE(reg.ensurePassword(guid));
    EXPECT_EQ(asked, 3) << "asked although one is known";
    uint64_t version = 0;
    reg.password(guid, version);
    reg.refusePassword(guid, version);
    EXPECT_FALSE(reg.ensurePassword(guid));
    EXPECT_EQ(asked, 3) << "asked again on its own after a refusal";
    EXPECT_EQ(reg.askPassword(guid), "typed");
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(reg.passwordState(guid), Drumvel::PasswordState::kGiven);
}

// A question's dialog runs an event loop: a refresh or re-check firing inside it asks the registry
// again on the same thread. That call gets what is known at once; it neither asks a second
// question nor waits for the first one (which would never end).
TEST_F(DeviceRegistryTest, CallsFromInsideAnOpenQuestionAnswerFromMemory)
{
    int argc = 1;
    char name[] = "storage_registry";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("Lobby"));
    const std::string other = reg.add(device("Gate"));
    ASSERT_TRUE(reg.setPassword(other, "gate-secret"));
    int asked = 0;
    std::optional<std::string> nestedSame, nestedOther, nestedAsk;
    bool nestedEnsure = true;
    reg.setPasswordPrompt([&](const DeviceEntry&) -> std::optional<std::string> {
        if (++asked > 1)
            return std::string("asked twice");
        nestedSame = reg.password(guid);
        nestedOther = reg.password(other);
        nestedAsk = reg.askPassword(guid);
        nestedEnsure = reg.ensurePassword(guid);
        return std::string("typed");
    });
    EXPECT_EQ(reg.askPassword(guid), "typed");
    EXPECT_EQ(asked, 1) << "a second question opened inside the first";
    EXPECT_EQ(nestedSame, std::nullopt);
    EXPECT_EQ(nestedOther, std::optional<std::string>("gate-secret"));
    EXPECT_EQ(nestedAsk, std::nullopt);
    EXPECT_FALSE(nestedEnsure);
    EXPECT_EQ(reg.password(guid), "typed");
}

TEST_F(DeviceRegistryTest, FileIsPrivateAndReplacedAtomically)
{
    ::umask(022);
    CDeviceRegistry reg(file());
    ASSERT_FALSE(reg.add(device("one")).empty());
    EXPECT_EQ(modeOf(file()), 0600);
    const ino_t before = inodeOf(file());
    ASSERT_FALSE(reg.add(device("two")).empty());
    EXPECT_NE(inodeOf(file()), before) << "rewritten in place instead of renamed over";
    EXPECT_EQ(modeOf(file()), 0600);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "devices.json") << "temporary file left behind";
    }
    EXPECT_EQ(files, 1);
}

TEST_F(DeviceRegistryTest, FailedWriteKeepsTheOldFile)
{
    AsUnprivilegedUser user(dir.path()); // a folder without write permission keeps root out
    ASSERT_TRUE(user.ok()) << "cannot run as an unprivileged user";
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("one"));
    ASSERT_FALSE(guid.empty());
    const std::string bytes = readFile(file());
    ::chmod(dir.path().c_str(), 0500);
    std::string error;
    EXPECT_EQ(reg.add(device("two"), &error), "");
    EXPECT_NE(error, "");
    EXPECT_EQ(reg.list().size(), 1u) << "the device that was not written is not listed";
    EXPECT_FALSE(reg.remove(guid));
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_EQ(readFile(file()), bytes);
    EXPECT_EQ(reg.list().size(), 1u) << "memory follows the file, not the failed write";
}

TEST_F(DeviceRegistryTest, NoPasswordIsEverWritten)
{
    const std::string secret = "s3cret-pa55-7781";
    ::setenv("EVENTDASH_TEST_DEVICE_PW", secret.c_str(), 1);
    // A hand-edited file with a password in it: read without it, and the next write drops it.
    writeFile(file(),
              R"({"version":1,"devices":[{"guid":"g1","name":"old","baseUrl":"http://127.0.0.1:1",)"
              R"("user":"u","password":")" +
                  secret + R"("}]})");
    CDeviceRegistry reg(file());
    ASSERT_EQ(reg.list().size(), 1u);
    reg.setPassword("g1", secret);
    reg.setPasswordPrompt([&](const DeviceEntry&) { return std::optional<std::string>(secret); });
    const std::string guid =
        reg.add(device("env", "http://127.0.0.1:2", "EVENTDASH_TEST_DEVICE_PW"));
    ASSERT_FALSE(guid.empty());
    const std::string prompted = reg.add(device("prompted", "http://127.0.0.1:3"));
    EXPECT_EQ(reg.password(guid), secret);
    EXPECT_EQ(reg.password(prompted), secret);
    ASSERT_TRUE(reg.remove("g1"));
    const std::string bytes = readFile(file());
    EXPECT_EQ(bytes.find(secret), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("\"password\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("EVENTDASH_TEST_DEVICE_PW"), std::string::npos)
        << "the variable's name is kept";
    ::unsetenv("EVENTDASH_TEST_DEVICE_PW");
}

// A worker thread is never left waiting for a question: it only gets what is already known.
TEST_F(DeviceRegistryTest, PromptIsAskedOnTheGuiThreadOnly)
{
    int argc = 1;
    char name[] = "storage_registry";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("plain", "http://127.0.0.1:3"));
    ASSERT_FALSE(guid.empty());
    int asked = 0;
    reg.setPasswordPrompt([&](const DeviceEntry&) {
        ++asked;
        return std::optional<std::string>("typed");
    });

    std::optional<std::string> fromWorker = std::string("not asked yet");
    std::thread([&] { fromWorker = reg.password(guid); }).join();
    EXPECT_EQ(fromWorker, std::nullopt);
    EXPECT_EQ(asked, 0);

    EXPECT_EQ(reg.password(guid), std::optional<std::string>("typed")); // the GUI thread asks
    EXPECT_EQ(asked, 1);
    std::thread([&] { fromWorker = reg.password(guid); }).join();
    EXPECT_EQ(fromWorker, std::optional<std::string>("typed")); // now known: the worker gets it
    EXPECT_EQ(asked, 1);
}

TEST_F(DeviceRegistryTest, AskPasswordAsksAgainAndKeepsTheAnswerInMemoryOnly)
{
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("env", "http://127.0.0.1:1", "EVENTDASH_TEST_PW_B"));
    ASSERT_FALSE(guid.empty());
    ::setenv("EVENTDASH_TEST_PW_B", "old-secret", 1);
    EXPECT_EQ(reg.askPassword(guid), std::nullopt) << "no prompt installed";

    int asked = 0;
    std::optional<std::string> answer = std::nullopt;
    reg.setPasswordPrompt([&](const DeviceEntry&) {
        ++asked;
        return answer;
    });
    EXPECT_EQ(reg.askPassword(guid), std::nullopt);
    EXPECT_EQ(reg.password(guid), "old-secret") << "a cancelled question changes nothing";
    answer = "new-secret";
    EXPECT_EQ(reg.askPassword(guid), "new-secret");
    EXPECT_EQ(asked, 2) << "asked although the variable holds one";
    EXPECT_EQ(reg.password(guid), "new-secret");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(reg.askPassword("unknown-guid"), std::nullopt);
    EXPECT_EQ(readFile(file()).find("new-secret"), std::string::npos) << "written to the file";
    ::unsetenv("EVENTDASH_TEST_PW_B");
}

TEST_F(DeviceRegistryTest, RefusalOfAnOldPasswordKeepsOneTypedInMeanwhile)
{
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("plain", "http://127.0.0.1:3"));
    ASSERT_FALSE(guid.empty());
    uint64_t none = 99;
    EXPECT_EQ(reg.password(guid, none), std::nullopt);
    EXPECT_EQ(none, 0u);

    reg.setPassword(guid, "old");
    uint64_t used = 0;
    ASSERT_EQ(reg.password(guid, used), "old"); // a request starts with it
    reg.setPassword(guid, "new");               // the user types the new one meanwhile
    reg.forgetPassword(guid, used);             // the request's 401 arrives
    EXPECT_EQ(reg.password(guid), "new");

    uint64_t current = 0;
    ASSERT_EQ(reg.password(guid, current), "new");
    reg.forgetPassword(guid, current);
    EXPECT_EQ(reg.password(guid), std::nullopt) << "the refused one itself is forgotten";
}

// A password from the environment goes through the same states as one typed in: accepted once the
// device took it (else every request would first go without credentials), refused for good.
TEST_F(DeviceRegistryTest, EnvironmentPasswordIsAcceptedOnceTheDeviceTookIt)
{
    using Drumvel::PasswordState;
    struct Case
    {
        const char* name;
        bool accept;
        bool refuse;
        bool unsetAfter;
        PasswordState expected;
    };
    const Case cases[] = {
        {"read, not yet answered", false, false, false, PasswordState::kGiven},
        {"taken by the device", true, false, false, PasswordState::kAccepted},
        {"refused", false, true, false, PasswordState::kRefused},
        {"taken, then refused", true, true, false, PasswordState::kRefused},
        {"taken, variable gone", true, false, true, PasswordState::kNone},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDeviceRegistry reg(file());
        const std::string var = "EVENTDASH_TEST_PW_E" + std::to_string(n);
        const std::string guid =
            reg.add(device("env" + std::to_string(n++), "http://127.0.0.1:5", var));
        ASSERT_FALSE(guid.empty());
        ::setenv(var.c_str(), "from-env", 1);
        uint64_t version = 99;
        ASSERT_EQ(reg.password(guid, version), "from-env");
        EXPECT_EQ(version, 0u);
        EXPECT_EQ(reg.passwordState(guid), PasswordState::kGiven);
        if (c.accept)
            reg.confirmPassword(guid, version);
        if (c.refuse)
            reg.refusePassword(guid, version);
        if (c.unsetAfter)
            ::unsetenv(var.c_str());
        EXPECT_EQ(reg.passwordState(guid), c.expected);
        // A password typed in is given again, whatever the environment's was.
        reg.setPassword(guid, "typed");
        EXPECT_EQ(reg.passwordState(guid), PasswordState::kGiven);
        ::unsetenv(var.c_str());
    }
}

// A request reads the password while the user types one in: the version it gets belongs to the
// password it gets, so its refusal never drops the one typed in meanwhile.
TEST_F(DeviceRegistryTest, PasswordAndVersionAreReadTogether)
{
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("env", "http://127.0.0.1:4", "EVENTDASH_TEST_PW_C"));
    ASSERT_FALSE(guid.empty());
    ::setenv("EVENTDASH_TEST_PW_C", "from-env", 1);

    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0};
    std::thread reader([&] {
        for (int i = 0; i < 2000000 && !done.load(); ++i) {
            uint64_t version = 0;
            const std::optional<std::string> value = reg.password(guid, version);
            if (!value || (*value == "from-env") != (version == 0))
                ++mismatches;
        }
    });
    for (int i = 0; i < 20000 && mismatches.load() == 0; ++i) {
        reg.setPassword(guid, "typed");
        reg.forgetPassword(guid);
    }
    done = true;
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
    ::unsetenv("EVENTDASH_TEST_PW_C");
}

TEST_F(DeviceRegistryTest, PasswordComesFromMemoryThenVariableThenPrompt)
{
    CDeviceRegistry reg(file());
    const std::string withEnv = reg.add(device("env", "http://127.0.0.1:1", "EVENTDASH_TEST_PW_A"));
    const std::string withUnsetEnv =
        reg.add(device("unset", "http://127.0.0.1:2", "EVENTDASH_TEST_PW_UNSET"));
    const std::string plain = reg.add(device("plain", "http://127.0.0.1:3"));
    ASSERT_FALSE(withEnv.empty() || withUnsetEnv.empty() || plain.empty());
    ::setenv("EVENTDASH_TEST_PW_A", "from-env", 1);
    ::unsetenv("EVENTDASH_TEST_PW_UNSET");

    EXPECT_EQ(reg.password(plain), std::nullopt) << "no source at all";
    int asked = 0;
    std::optional<std::string> answer = std::nullopt;
    reg.setPasswordPrompt([&](const DeviceEntry& e) {
        ++asked;
        EXPECT_EQ(e.name, "plain");
        return answer;
    });
    EXPECT_EQ(reg.password(plain), std::nullopt) << "prompt cancelled";
    answer = "typed";
    EXPECT_EQ(reg.password(plain), "typed");
    EXPECT_EQ(reg.password(plain), "typed");
    EXPECT_EQ(asked, 2) << "a cancelled prompt asks again, an answered one is kept";
    reg.forgetPassword(plain);
    answer = "retyped";
    EXPECT_EQ(reg.password(plain), "retyped");
    EXPECT_EQ(asked, 3);

    EXPECT_EQ(reg.password(withEnv), "from-env");
    reg.setPassword(withEnv, "from-memory");
    EXPECT_EQ(reg.password(withEnv), "from-memory") << "one typed in later replaces the variable's";
    reg.forgetPassword(withEnv);
    EXPECT_EQ(reg.password(withEnv), "from-env") << "refused: back to the variable";
    reg.setPassword(withUnsetEnv, "from-memory");
    EXPECT_EQ(reg.password(withUnsetEnv), "from-memory") << "an unset variable falls back";
    EXPECT_EQ(reg.password("unknown-guid"), std::nullopt);
    ::unsetenv("EVENTDASH_TEST_PW_A");
}

struct DamagedCase
{
    const char* name;
    std::string content;
};

std::ostream& operator<<(std::ostream& out, const DamagedCase& c)
{
    return out << c.name;
}

class DeviceRegistryDamaged : public ::testing::TestWithParam<DamagedCase>
{
};

TEST_P(DeviceRegistryDamaged, IsReportedAndNeverOverwritten)
{
    TempDir dir;
    const std::string path = dir.file("devices.json");
    writeFile(path, GetParam().content);
    CDeviceRegistry reg(path);
    std::string error;
    EXPECT_FALSE(reg.reload(&error));
    EXPECT_NE(error.find("devices.json"), std::string::npos) << error;
    EXPECT_TRUE(reg.list().empty());
    error.clear();
    EXPECT_EQ(reg.add(device("new")), "");
    EXPECT_EQ(reg.add(device("new"), &error), "");
    EXPECT_NE(error, "");
    EXPECT_EQ(readFile(path), GetParam().content);
    // Repaired by a person: works again.
    writeFile(path, R"({"version":1,"devices":[]})");
    EXPECT_TRUE(reg.reload());
    EXPECT_FALSE(reg.add(device("new")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeviceRegistryDamaged,
    ::testing::Values(DamagedCase{"Truncated",
                                  R"({"version":1,"devices":[{"guid":"g1","name":"a")"},
                      DamagedCase{"NotJson", "guid=g1\nname=a\n"}, DamagedCase{"Empty", ""},
                      DamagedCase{"TopLevelList", R"([{"guid":"g1"}])"},
                      DamagedCase{"DevicesNotAList", R"({"devices":5})"},
                      DamagedCase{"EntryNotAnObject", R"({"devices":["g1"]})"},
                      DamagedCase{"EntryWithoutGuid", R"({"devices":[{"name":"a"}]})"},
                      DamagedCase{"RepeatedGuid", R"({"devices":[{"guid":"g"},{"guid":"g"}]})"},
                      DamagedCase{"FieldNotAText", R"({"devices":[{"guid":"g","name":7}]})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A listening loopback socket and a port that nobody listens on.
struct Listener
{
    Listener()
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && ::listen(fd, 8) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd); }
    int fd = -1;
    int port = 0;
};

using testsupport::closedPort;

TEST_F(DeviceRegistryTest, ProbeFindsWhichDevicesAnswer)
{
    Listener up;
    ASSERT_NE(up.port, 0);
    const int down = closedPort();
    CDeviceRegistry reg(file());
    const std::string a = reg.add(device("up", "http://127.0.0.1:" + std::to_string(up.port)));
    const std::string b = reg.add(device("down", "http://127.0.0.1:" + std::to_string(down)));
    EXPECT_TRUE(reg.isOnline(a) && reg.isOnline(b)) << "unknown counts as online";
    reg.probeAll(5000);
    EXPECT_TRUE(reg.isOnline(a));
    EXPECT_FALSE(reg.isOnline(b));

    Drumvel::CDeviceManagerDelegate manager(reg); // background probe
    for (int i = 0; i < 600 && !manager.backgroundProbeDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(manager.backgroundProbeDone());
    EXPECT_EQ(manager.devices().size(), 2u);
    EXPECT_TRUE(manager.isOnline(a));
    EXPECT_FALSE(manager.isOnline(b));
    reg.setOnline(b, true);
    EXPECT_TRUE(manager.isOnline(b));
    manager.probe(nullptr);
    EXPECT_FALSE(manager.isOnline(b));
}

// A probe cut short (its flag, or every probe while the client quits) learns nothing and changes
// nothing; afterwards probes run again.
TEST_F(DeviceRegistryTest, CancelledProbeKeepsWhatWasKnown)
{
    const int down = closedPort();
    CDeviceRegistry reg(file());
    const std::string b = reg.add(device("down", "http://127.0.0.1:" + std::to_string(down)));
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "abortProbes" : "cancel flag");
        std::atomic<bool> cancel{!all};
        if (all)
            CDeviceRegistry::abortProbes();
        reg.setOnline(b, true);
        reg.probeAll(5000, &cancel);
        CDeviceRegistry::abortProbes(false);
        EXPECT_TRUE(reg.isOnline(b));
    }
    reg.probeAll(5000);
    EXPECT_FALSE(reg.isOnline(b));
}

TEST_F(DeviceRegistryTest, WorkerThreadsReadWhileDevicesAreAdded)
{
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(device("first"));
    reg.setPassword(guid, "pw");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            while (!stop) {
                if (!reg.find(guid) || reg.password(guid) != std::string("pw") ||
                    !reg.isOnline(guid))
                    ++wrong;
                (void)reg.list();
            }
        });
    for (int i = 0; i < 20; ++i)
        ASSERT_FALSE(reg.add(device("more " + std::to_string(i))).empty());
    stop = true;
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(reg.list().size(), 21u);
}

TEST(SplitHostPortTest, DefaultsAndExplicitPorts)
{
    struct Case
    {
        const char* url;
        bool ok;
        const char* host;
        int port;
    };
    for (const Case& c : {Case{"http://127.0.0.1:8080", true, "127.0.0.1", 8080},
                          Case{"http://127.0.0.1", true, "127.0.0.1", 80},
                          Case{"https://127.0.0.1/base", true, "127.0.0.1", 443},
                          Case{"http://[::1]:9000", true, "::1", 9000},
                          Case{"127.0.0.1:80", false, "", 0}, Case{"", false, "", 0}}) {
        SCOPED_TRACE(c.url);
        std::string host;
        int port = 0;
        EXPECT_EQ(Drumvel::splitHostPort(c.url, host, port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(ConfigMgrTest, ReadsTheCompactLayoutSwitch)
{
    struct Case
    {
        const char* name;
        const char* content; // nullptr: no file
        bool loaded;
        int compact;
    };
    for (const Case& c :
         {Case{"compact", "[Layout]\nCompactLayout=1\n", true, 1},
          Case{"video wall", "[Layout]\nCompactLayout=0\n", true, 0},
          Case{"not a number", "[Layout]\nCompactLayout=yes\n", true, 1},
          Case{"key missing", "[Other]\nx=1\n", true, 1}, Case{"no file", nullptr, false, 1}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ::setenv("EVENTDASH_DATA_DIR", dir.path().c_str(), 1);
        const std::string ini = dir.file("other.ini");
        if (c.content)
            writeFile(ini, c.content);
        Drumvel::CConfigMgr cfg; // the data folder has no client.ini: defaults
        EXPECT_EQ(cfg.iCompactLayout, 1);
        EXPECT_EQ(cfg.load(ini), c.loaded);
        EXPECT_EQ(cfg.iCompactLayout, c.compact);
    }
}

TEST(ConfigMgrTest, SingletonReadsClientIniOfTheDataFolder)
{
    TempDir dir;
    ::setenv("EVENTDASH_DATA_DIR", dir.path().c_str(), 1);
    writeFile(dir.file("client.ini"), "[Layout]\nCompactLayout=0\n");
    EXPECT_EQ(Vorlek::CSingleton<Drumvel::CConfigMgr>::Instance().iCompactLayout, 0);
}

} // namespace
