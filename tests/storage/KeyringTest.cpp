// The keyring option against a real Secret Service (gnome-keyring-daemon on a private session
// bus, started by with-keyring.sh): off by default, the password stored only when chosen, found
// again by a new registry, and gone with the device.
#include "TempDir.h"

#include "Drumvel/DeviceRegistry.h"
#include "Drumvel/Keyring.h"

#include <gtest/gtest.h>

#include <cstdlib>

using Drumvel::CDeviceRegistry;
using Drumvel::DeviceEntry;

namespace {

DeviceEntry lobby()
{
    DeviceEntry e;
    e.name = "Lobby";
    e.baseUrl = "http://127.0.0.1:9";
    e.user = "admin";
    return e;
}

class KeyringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* why = std::getenv("EVENTDASH_KEYRING_UNAVAILABLE"))
            GTEST_SKIP() << "no Secret Service for this test: " << why;
        ASSERT_TRUE(Drumvel::Keyring::available()) << "the session's Secret Service is not seen";
    }
    std::string file() const { return dir.file("devices.json"); }
    TempDir dir;
};

} // namespace

TEST_F(KeyringTest, RememberedOnlyWhenChosenAndGoneWithTheDevice)
{
    const std::string secret = "k3yring-Pa55";
    std::string guid;
    {
        CDeviceRegistry reg(file());
        guid = reg.add(lobby());
        ASSERT_FALSE(guid.empty());
        EXPECT_FALSE(reg.find(guid)->keyring) << "off by default";
        ASSERT_TRUE(reg.setPassword(guid, secret)); // not remembered
        EXPECT_FALSE(Drumvel::Keyring::lookup(guid).has_value());
        EXPECT_FALSE(reg.find(guid)->keyring);

        ASSERT_TRUE(reg.setPassword(guid, secret, true));
        EXPECT_TRUE(reg.find(guid)->keyring);
        EXPECT_EQ(Drumvel::Keyring::lookup(guid), secret);
    }
    // A new run finds it in the keyring; nothing secret is in the registry file.
    {
        CDeviceRegistry reg(file());
        EXPECT_TRUE(reg.find(guid)->keyring);
        EXPECT_EQ(reg.password(guid), secret);
        EXPECT_EQ(readFile(file()).find(secret), std::string::npos);
        EXPECT_NE(readFile(file()).find("\"keyring\": true"), std::string::npos);
    }
    // Turned off: the item is deleted, the next run has no password.
    {
        CDeviceRegistry reg(file());
        ASSERT_TRUE(reg.setRememberPassword(guid, false));
        EXPECT_FALSE(Drumvel::Keyring::lookup(guid).has_value());
    }
    {
        CDeviceRegistry reg(file());
        EXPECT_FALSE(reg.password(guid).has_value());
        // On again: the password in memory goes into the keyring; removing the device takes it.
        ASSERT_TRUE(reg.setPassword(guid, secret));
        ASSERT_TRUE(reg.setRememberPassword(guid, true));
        EXPECT_EQ(Drumvel::Keyring::lookup(guid), secret);
        ASSERT_TRUE(reg.remove(guid));
        EXPECT_FALSE(Drumvel::Keyring::lookup(guid).has_value());
    }
}

// A remembered password the device refused is not read from the keyring again in that run.
TEST_F(KeyringTest, RefusedKeyringPasswordIsNotUsedAgain)
{
    CDeviceRegistry reg(file());
    const std::string guid = reg.add(lobby());
    ASSERT_TRUE(reg.setPassword(guid, "old-one", true));
    CDeviceRegistry again(file()); // a new run
    uint64_t version = 0;
    ASSERT_EQ(again.password(guid, version), "old-one");
    again.refusePassword(guid, version);
    EXPECT_FALSE(again.password(guid).has_value());
    EXPECT_EQ(again.passwordState(guid), Drumvel::PasswordState::kRefused);
    ASSERT_TRUE(again.remove(guid));
}
