// A password that the device refused is not kept: the next request asks again and goes through
// with the new answer.
#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "SimulatorProcess.h"
#include "Vorlek/Error.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

using Mirsk::CDataStatisticsComm;
using Mirsk::PassThroughResult;

namespace {

const std::string kCapabilities =
    "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";

} // namespace

TEST(PasswordAgain, RefusedPasswordIsAskedAgainAndTheNewOneGoesThrough)
{
    SimulatorOptions options;
    options.generate.clear();
    SimulatorProcess sim(options);
    ASSERT_TRUE(sim.isRunning()) << sim.startError();
    QTemporaryDir dir;
    Drumvel::CDeviceRegistry registry(dir.filePath("devices.json").toStdString());
    Drumvel::DeviceEntry entry;
    entry.name = "Prompted";
    entry.baseUrl = sim.baseUrl();
    entry.user = sim.user();
    std::string error;
    const std::string guid = registry.add(entry, &error); // no variable: the password is asked
    ASSERT_FALSE(guid.empty()) << error;
    // The user types a wrong password first, then the right one.
    std::vector<std::string> answers = {"typo-" + sim.password(), sim.password()};
    size_t asked = 0;
    registry.setPasswordPrompt([&](const Drumvel::DeviceEntry& e) -> std::optional<std::string> {
        EXPECT_EQ(e.guid, guid);
        return asked < answers.size() ? std::optional<std::string>(answers[asked++]) : std::nullopt;
    });
    CDataStatisticsComm::setRegistry(&registry);

    PassThroughResult first;
    EXPECT_FALSE(CDataStatisticsComm::passThrough(guid, kCapabilities, "", 30000, first));
    EXPECT_EQ(Vorlek::Error::GetLastError(),
              Mirsk::Error::httpStatusError(Mirsk::Error::kUnauthorized));
    EXPECT_EQ(asked, 1u);

    PassThroughResult second;
    EXPECT_TRUE(CDataStatisticsComm::passThrough(guid, kCapabilities, "", 30000, second))
        << Vorlek::Error::GetLastError().first << "-" << Vorlek::Error::GetLastError().second;
    EXPECT_EQ(asked, 2u) << "the refused password was used again instead of asking";
    EXPECT_EQ(second.httpStatus, 200);

    // The accepted one is kept: no third question.
    PassThroughResult third;
    EXPECT_TRUE(CDataStatisticsComm::passThrough(guid, kCapabilities, "", 30000, third));
    EXPECT_EQ(asked, 2u);
    CDataStatisticsComm::setRegistry(nullptr);
}
