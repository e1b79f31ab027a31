// Item models of the client's devices: a tree of sites and devices over
// tarnel::IAbstractDeviceManager.
#include "Pelgast/DeviceManagerModel.h"

#include "Drumvel/IAbstractDeviceManager.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Vorlek/Error.h"
#include "Vorlek/Log.h"

#include <map>

namespace Pelgast {

namespace {
const char kCapabilityRequest[] =
    "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";
constexpr int kDefaultAbilityTimeOutMs = 3000;
} // namespace

CIDeviceManagerModel::CIDeviceManagerModel(
    const VideoDeviceNodeParam& param,
    std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager, QObject* parent)
    : TarnelGUIToolkit::CCombination_Model(parent), m_param(param),
      m_manager(std::move(deviceManager))
{
    CIDeviceManagerModel::refresh();
}

CIDeviceManagerModel::~CIDeviceManagerModel() = default;

bool CIDeviceManagerModel::acceptDevice(const std::string&) const
{
    return true;
}

void CIDeviceManagerModel::refresh()
{
    std::vector<Group> groups;
    if (!m_manager) {
        setGroups(std::move(groups));
        return;
    }
    std::map<std::string, size_t> groupOfSite;
    const bool grouped = m_param.showSiteGroups;
    auto groupFor = [&](const std::string& site) -> Group& {
        const std::string key = grouped ? site : std::string();
        auto it = groupOfSite.find(key);
        if (it != groupOfSite.end())
            return groups[it->second];
        Group g;
        const QString text = key.empty() ? tr("All devices") : QString::fromStdString(key);
        g.data.insert(Qt::DisplayRole, text);
        g.data.insert(Qt::ToolTipRole, text);
        g.data.insert(kNodeTypeRole, 0);
        g.data.insert(kSiteRole, QString::fromStdString(key));
        groups.push_back(std::move(g));
        groupOfSite.emplace(key, groups.size() - 1);
        return groups.back();
    };
    if (grouped && !m_param.hideEmptyGroups)
        groupFor(std::string()); // "All devices" is shown even while it has nothing

    int listed = 0;
    for (const Drumvel::DeviceEntry& device : m_manager->devices()) {
        if (m_param.maxDevices > 0 && listed >= m_param.maxDevices)
            break;
        if (!acceptDevice(device.guid))
            continue;
        ItemData item;
        item.insert(Qt::DisplayRole, QString::fromStdString(device.name));
        item.insert(Qt::ToolTipRole, QString::fromStdString(device.baseUrl));
        item.insert(kGuidRole, QString::fromStdString(device.guid));
        item.insert(kNodeTypeRole, 1);
        item.insert(kOnlineRole, m_manager->isOnline(device.guid));
        item.insert(kSiteRole, QString::fromStdString(device.site));
        groupFor(device.site).children.push_back(std::move(item));
        ++listed;
    }
    if (!grouped) {
        // Flat list: the devices are the top level (each as a group without children).
        std::vector<Group> flat;
        if (!groups.empty()) {
            for (ItemData& child : groups.front().children) {
                Group g;
                g.data = std::move(child);
                flat.push_back(std::move(g));
            }
        }
        setGroupsSelectable(true);
        setGroups(std::move(flat));
        return;
    }
    if (m_param.hideEmptyGroups) {
        std::vector<Group> kept;
        for (Group& g : groups) {
            if (!g.children.empty())
                kept.push_back(std::move(g));
        }
        groups = std::move(kept);
    }
    setGroupsSelectable(false);
    setGroups(std::move(groups));
}

int CIDeviceManagerModel::deviceCount() const
{
    int count = 0;
    for (const Group& g : groups())
        count += g.children.empty() && g.data.value(kNodeTypeRole).toInt() == 1
                     ? 1
                     : int(g.children.size());
    return count;
}

QModelIndex CIDeviceManagerModel::indexOfGuid(const QString& guid) const
{
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex top = index(r, 0);
        if (top.data(kGuidRole).toString() == guid)
            return top;
        for (int c = 0; c < rowCount(top); ++c) {
            const QModelIndex child = index(c, 0, top);
            if (child.data(kGuidRole).toString() == guid)
                return child;
        }
    }
    return QModelIndex();
}

BAAbilityFilterDeviceManagerModel::BAAbilityFilterDeviceManagerModel(
    const VideoDeviceNodeParam& param,
    std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager, QObject* parent)
    : CIDeviceManagerModel(param, std::move(deviceManager), parent)
{
    // The base constructor could not call our acceptDevice(); list again under our rules.
    BAAbilityFilterDeviceManagerModel::refresh();
}

void BAAbilityFilterDeviceManagerModel::setFilterOnline(bool online)
{
    m_filterOnline = online;
    refresh();
}

void BAAbilityFilterDeviceManagerModel::filterByAbility()
{
    m_abilityFilter = true;
    refresh();
}

void BAAbilityFilterDeviceManagerModel::refresh()
{
    const auto manager = deviceManager();
    if (manager && m_filterOnline)
        manager->probe();
    m_ableDevices.clear();
    if (manager && m_abilityFilter) {
        for (const Drumvel::DeviceEntry& device : manager->devices()) {
            if (m_filterOnline && !manager->isOnline(device.guid))
                continue; // no point waiting for a device known to be away
            if (hasAbilities(device.guid))
                m_ableDevices.insert(device.guid);
        }
    }
    CIDeviceManagerModel::refresh();
}

bool BAAbilityFilterDeviceManagerModel::acceptDevice(const std::string& guid) const
{
    const auto manager = deviceManager();
    if (m_filterOnline && (!manager || !manager->isOnline(guid)))
        return false;
    if (m_abilityFilter && m_ableDevices.count(guid) == 0)
        return false;
    return true;
}

bool BAAbilityFilterDeviceManagerModel::hasAbilities(const std::string& guid) const
{
    const int timeOut =
        param().abilityTimeOutMs > 0 ? param().abilityTimeOutMs : kDefaultAbilityTimeOutMs;
    for (int32_t ability : param().abilities) {
        if (ability != kAbilityAnalysisResult)
            continue;
        Mirsk::PassThroughResult out;
        // The pass-through sets the caller's last error pair; a model query must not leave one
        // behind.
        const Vorlek::Error::ErrorCode before = Vorlek::Error::GetLastError();
        const bool ok = Mirsk::CDataStatisticsComm::passThrough(guid, kCapabilityRequest,
                                                                std::string(), timeOut, out);
        const Vorlek::Error::ErrorCode err = Vorlek::Error::GetLastError();
        Vorlek::Error::SetLastError(before);
        if (!ok) {
            VLOG_INFO("device %s left out: no analysis ability answer, Code[%d-%d]", guid.c_str(),
                      err.first, err.second);
            return false;
        }
    }
    return true;
}

} // namespace Pelgast
