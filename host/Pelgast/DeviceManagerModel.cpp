// Item models of the client's devices: a tree of sites and devices over
// tarnel::IAbstractDeviceManager.
#include "Pelgast/DeviceManagerModel.h"

#include "Drumvel/IAbstractDeviceManager.h"
#include "Mirsk/DataStatisticsComm.h"
#include "Mirsk/ErrorPairs.h"
#include "Vorlek/Error.h"
#include "Vorlek/Log.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <map>
#include <thread>
#include <vector>

namespace Pelgast {

namespace {
const char kCapabilityRequest[] =
    "GET /ISAPI/SDT/Management/analysisResult/capabilities?format=json\r\n";
// Used when the param's time-out is zero or negative.
constexpr int kDefaultAbilityTimeOutMs = 3000;

// One device's check on a worker: reachable (from the probe just made), then asked for the
// analysis ability where required.
DeviceStatus checkOne(const std::string& guid, bool reachable, bool askAbility, int timeOutMs,
                      const std::atomic<bool>* cancel)
{
    // Reported as a failed connection without sending the request, so a device the probe found
    // silent does not cost a further time-out.
    if (!reachable)
        return statusOfFailure(Mirsk::Error::transportError(Mirsk::Error::kCouldNotConnect), {}, false);
    DeviceStatus status;
    // Without an ability to ask for, being reachable is enough.
    if (!askAbility) {
        status.state = kDeviceUsable;
        return status;
    }
    Mirsk::PassThroughResult out;
    if (Mirsk::CDataStatisticsComm::passThrough(guid, kCapabilityRequest, std::string(), timeOutMs,
                                                out, cancel)) {
        status.state = kDeviceUsable;
        return status;
    }
    // Taken before the log call, so that the logged code and the returned status describe the same
    // failure.
    const Vorlek::Error::ErrorCode err = Vorlek::Error::GetLastError();
    VLOG_INFO("device %s cannot be chosen: no analysis ability answer, Code[%d-%d]", guid.c_str(),
              err.first, err.second);
    return statusOfFailure(err, Mirsk::lastCertificate(), false);
}

} // namespace

// The qualified call states what happens anyway: during construction virtual calls stay in this
// class. A subclass's acceptDevice() or refresh() has no effect on this first list, so a subclass
// that filters must refresh again once it is constructed.
CIDeviceManagerModel::CIDeviceManagerModel(
    const VideoDeviceNodeParam& param,
    std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager, QObject* parent)
    : TarnelGUIToolkit::CCombination_Model(parent), m_param(param),
      m_manager(std::move(deviceManager))
{
    CIDeviceManagerModel::refresh();
}

CIDeviceManagerModel::~CIDeviceManagerModel() = default;

// The hook refresh() asks for each device it reaches; a subclass can override it to leave devices
// out. A rejected device does not use up a place of maxDevices.
bool CIDeviceManagerModel::acceptDevice(const std::string&) const
{
    return true;
}

// Builds the whole tree in a local vector and hands it over with a single setGroups() at the end,
// in one of two shapes: site rows with device children, or device rows at the top level. Without a
// manager the model becomes empty.
void CIDeviceManagerModel::refresh()
{
    std::vector<Group> groups;
    if (!m_manager) {
        setGroups(std::move(groups));
        return;
    }
    // Holds positions rather than pointers, because `groups` may move its elements when it grows.
    std::map<std::string, size_t> groupOfSite;
    const bool grouped = m_param.showSiteGroups;
    // Finds the group of a site or appends it. Without site groups the key is empty for every
    // device, so all of them land in one group. The returned reference holds only until the next
    // group is appended, so use it at once.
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
    // Created before any device is read, this group is the first row. With hideEmptyGroups it
    // appears only where the first device without a site puts it.
    if (grouped && !m_param.hideEmptyGroups)
        groupFor(std::string()); // "All devices" is shown even while it has nothing

    int listed = 0;
    for (const Drumvel::DeviceEntry& device : m_manager->devices()) {
        // Zero or a negative limit means no limit. Only accepted devices count: with a limit of 2
        // and the first device rejected, the second and third are listed.
        if (m_param.maxDevices > 0 && listed >= m_param.maxDevices)
            break;
        if (!acceptDevice(device.guid))
            continue;
        ItemData item;
        item.insert(Qt::DisplayRole, QString::fromStdString(device.name));
        item.insert(Qt::ToolTipRole, QString::fromStdString(device.baseUrl));
        item.insert(kGuidRole, QString::fromStdString(device.guid));
        item.insert(kNodeTypeRole, 1);
        // A snapshot taken now; it changes only with the next refresh.
        item.insert(kOnlineRole, m_manager->isOnline(device.guid));
        item.insert(kSiteRole, QString::fromStdString(device.site));
        groupFor(device.site).children.push_back(std::move(item));
        ++listed;
    }
    if (!grouped) {
        // Flat list: the devices are the top level (each as a group without children).
        std::vector<Group> flat;
        // The single group holds every listed device, and there is no group at all when no device
        // was listed.
        if (!groups.empty()) {
            for (ItemData& child : groups.front().children) {
                Group g;
                // The device's roles move to the top-level row, GUID and node type 1 included, so
                // lookups by GUID work the same in both shapes.
                g.data = std::move(child);
                flat.push_back(std::move(g));
            }
        }
        // Here the top-level rows are the devices and must be selectable; in the site tree below
        // they are only headings.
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

// Handles both shapes of the tree: a childless row counts as one only when its node type is 1. An
// empty "All devices" group beside a site with three devices gives 0 + 3 = 3, and a flat list of
// three gives 1 + 1 + 1 = 3.
int CIDeviceManagerModel::deviceCount() const
{
    int count = 0;
    for (const Group& g : groups())
        count += g.children.empty() && g.data.value(kNodeTypeRole).toInt() == 1
                     ? 1
                     : int(g.children.size());
    return count;
}

// Looks at each top-level row before its children, which covers the flat list as well as the site
// tree.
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

// No check starts here: both filters are off, and the base constructor runs only its own
// refresh(). Until a filter is turned on every device counts as usable.
BAAbilityFilterDeviceManagerModel::BAAbilityFilterDeviceManagerModel(
    const VideoDeviceNodeParam& param,
    std::shared_ptr<tarnel::IAbstractDeviceManager> deviceManager, QObject* parent)
    : CIDeviceManagerModel(param, std::move(deviceManager), parent)
{
}

// Only raises the flag and does not wait. The worker shares ownership of the flag and the manager
// and never touches the model; the watcher is a child of the model and goes with it, so no answer
// arrives later.
BAAbilityFilterDeviceManagerModel::~BAAbilityFilterDeviceManagerModel()
{
    if (m_pCancelCheck)
        m_pCancelCheck->store(true);
}

void BAAbilityFilterDeviceManagerModel::setFilterOnline(bool online)
{
    m_filterOnline = online;
    refresh();
}

// Nothing in this class turns this filter off again, so every later refresh() includes it.
void BAAbilityFilterDeviceManagerModel::filterByAbility()
{
    m_abilityFilter = true;
    refresh();
}

// Lists first, with the states known so far, so the view is up to date while the check runs.
void BAAbilityFilterDeviceManagerModel::refresh()
{
    CIDeviceManagerModel::refresh();
    if (m_filterOnline || m_abilityFilter)
        startCheck();
}

DeviceState BAAbilityFilterDeviceManagerModel::deviceState(const std::string& guid) const
{
    return deviceStatus(guid).state;
}

// With no filter on, stored results are ignored and every device is usable. Otherwise a device
// keeps its last result while a new check runs, and one that no applied check covered, such as a
// device just added, gets the default status.
DeviceStatus BAAbilityFilterDeviceManagerModel::deviceStatus(const std::string& guid) const
{
    DeviceStatus status;
    if (!m_filterOnline && !m_abilityFilter) {
        status.state = kDeviceUsable;
        return status;
    }
    const auto it = m_states.find(guid);
    return it == m_states.end() ? status : it->second;
}

// Group rows carry no usable value and so read as false, which skips them in the site tree.
QModelIndex BAAbilityFilterDeviceManagerModel::firstUsableIndex() const
{
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex top = index(r, 0);
        if (top.data(kUsableRole).toBool())
            return top;
        for (int c = 0; c < rowCount(top); ++c) {
            const QModelIndex child = index(c, 0, top);
            if (child.data(kUsableRole).toBool())
                return child;
        }
    }
    return QModelIndex();
}

// The status roles and the suffix of the name are worked out from m_states on each call rather
// than stored in the rows. Group rows and all other roles go to the base. "Lobby" in state
// kDeviceUnreachable is displayed as "Lobby (unreachable)".
QVariant BAAbilityFilterDeviceManagerModel::data(const QModelIndex& index, int role) const
{
    const QVariant guid = CIDeviceManagerModel::data(index, kGuidRole);
    if (!guid.isValid() || (role != Qt::DisplayRole && role != kUsableRole && role != kStateRole &&
                            role != kStatusTextRole && role != kFixesRole))
        return CIDeviceManagerModel::data(index, role);
    const DeviceStatus status = deviceStatus(guid.toString().toStdString());
    const DeviceState state = status.state;
    if (role == kUsableRole)
        return state == kDeviceUsable;
    if (role == kStateRole)
        return static_cast<int>(state);
    if (role == kStatusTextRole)
        return state == kDeviceUsable ? QString() : status.reason();
    if (role == kFixesRole) {
        QVariantList fixes;
        for (const DeviceFix fix : status.fixes())
            fixes << static_cast<int>(fix);
        return fixes;
    }
    // The base holds the bare name, so a suffix is never added to an older one.
    const QString name = CIDeviceManagerModel::data(index, role).toString();
    switch (state) {
    case kDeviceUsable:
        return name;
    case kDeviceChecking:
        return QCoreApplication::translate("Pelgast::BAAbilityFilterDeviceManagerModel",
                                           "%1 (checking…)")
            .arg(name);
    case kDeviceUnreachable:
        return QCoreApplication::translate("Pelgast::BAAbilityFilterDeviceManagerModel",
                                           "%1 (unreachable)")
            .arg(name);
    case kDeviceWrongPassword:
        return QCoreApplication::translate("Pelgast::BAAbilityFilterDeviceManagerModel",
                                           "%1 (wrong password)")
            .arg(name);
    case kDeviceNoAbility:
        return QCoreApplication::translate("Pelgast::BAAbilityFilterDeviceManagerModel",
                                           "%1 (no analysis ability)")
            .arg(name);
    case kDeviceNoPassword:
    case kDeviceCertificateUntrusted:
    case kDeviceCertificateChanged:
    case kDeviceBadAnswer:
        // The two-argument arg() replaces both places in one pass, so a device name that itself
        // contains "%2" is shown unchanged.
        return QCoreApplication::translate("Pelgast::BAAbilityFilterDeviceManagerModel", "%1 (%2)")
            .arg(name, status.stateText());
    }
    return name;
}

// Every state but kDeviceUsable blocks the row, so a device still being checked cannot be chosen
// either. Group rows keep the flags of the base.
Qt::ItemFlags BAAbilityFilterDeviceManagerModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags base = CIDeviceManagerModel::flags(index);
    const QVariant guid = CIDeviceManagerModel::data(index, kGuidRole);
    if (guid.isValid() && !isUsable(guid.toString().toStdString()))
        return base & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return base;
}

// Runs on the model's thread: it stops the previous check, copies the settings into locals, starts
// the worker and returns. The answer comes back through the watcher to applyCheck().
void BAAbilityFilterDeviceManagerModel::startCheck()
{
    const auto manager = deviceManager();
    if (m_pCancelCheck)
        m_pCancelCheck->store(true); // its answer would be dropped anyway
    // Serials start at 1, so 0 can mean that no check is awaited. If check 1 is still running when
    // check 2 starts, the awaited serial is 2 and the answer of check 1 is dropped.
    const int serial = ++m_checkSerial;
    m_pendingCheck = serial;
    // A new flag for each check: resetting the old one would let the superseded worker carry on.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_pCancelCheck = cancel;

    bool askAbility = false;
    if (m_abilityFilter) {
        // Only kAbilityAnalysisResult leads to a query; with other abilities or none, a reachable
        // device passes.
        for (int32_t ability : param().abilities)
            askAbility = askAbility || ability == kAbilityAnalysisResult;
    }
    const int timeOut =
        param().abilityTimeOutMs > 0 ? param().abilityTimeOutMs : kDefaultAbilityTimeOutMs;
    const bool probe = m_filterOnline;

    // The task owns everything it uses: the manager is shared, the cancel flag too.
    using States = std::map<std::string, DeviceStatus>;
    QFuture<States> future = QtConcurrent::run([manager, cancel, probe, askAbility, timeOut] {
        States states;
        if (!manager)
            return states;
        // Must come before the isOnline() calls below, which read the outcome of this probe.
        if (probe)
            manager->probe(cancel.get());
        const std::vector<Drumvel::DeviceEntry> devices = manager->devices();
        // Sized once and never resized while the threads run. Each thread writes only its own
        // element, so no lock is needed.
        std::vector<DeviceStatus> found(devices.size());
        // All devices at once: a few silent ones cost one time-out, not one each.
        std::vector<std::thread> askers;
        askers.reserve(devices.size());
        for (size_t i = 0; i < devices.size(); ++i) {
            // Without a probe every device is taken as reachable, and the ability query itself
            // finds out which ones do not answer.
            const bool reachable = !probe || manager->isOnline(devices[i].guid);
            // `found` is captured by reference and the flag as a raw pointer; both outlive the
            // threads because the task joins them before it returns. The GUID is copied.
            askers.emplace_back([&found, i, guid = devices[i].guid, reachable, askAbility, timeOut,
                                 flag = cancel.get()] {
                found[i] = checkOne(guid, reachable, askAbility, timeOut, flag);
            });
        }
        // All threads must be joined before `found` is read, and destroying a thread that is still
        // joinable would end the program.
        for (std::thread& t : askers)
            t.join();
        for (size_t i = 0; i < devices.size(); ++i) {
            // checkOne() knows only the GUID, so this field is filled in here from the base URL,
            // whatever the case of its scheme.
            found[i].httpsDevice = QString::fromStdString(devices[i].baseUrl)
                                       .startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
            states[devices[i].guid] = found[i];
        }
        return states;
    });
    auto* watcher = new QFutureWatcher<States>(this);
    // Connected before setFuture(), so that a check that finishes quickly is not missed. Having
    // the model as context runs the handler on the model's thread, where m_states may be changed.
    connect(watcher, &QFutureWatcher<States>::finished, this, [this, watcher, serial] {
        // The watcher is emitting this very signal, so it is deleted later and its result can
        // still be read below.
        watcher->deleteLater();
        applyCheck(serial, watcher->result());
    });
    watcher->setFuture(future);
}

void BAAbilityFilterDeviceManagerModel::applyCheck(int serial,
                                                   const std::map<std::string, DeviceStatus>& states)
{
    if (serial != m_pendingCheck)
        return; // superseded by a later check
    m_pendingCheck = 0;
    m_pCancelCheck.reset();
    // Replaces the whole map, so results of devices that have since been removed disappear too.
    m_states = states;
    // The base version on purpose: the overridden refresh() would start another check, whose
    // answer would start the next, without end.
    CIDeviceManagerModel::refresh();
    // Sent after the reset, so receivers see the new states; a QModelIndex they kept from before
    // is no longer valid and has to be looked up again.
    emit devicesChecked();
}

} // namespace Pelgast
