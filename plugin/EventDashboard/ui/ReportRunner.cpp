// The dashboard's report without a window: one search of a device, written to a file.
#include "EventDashboard/ui/ReportRunner.h"

#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/logical/OverviewCollector.h"
#include "EventDashboard/logical/PeriodRequests.h"
#include "EventDashboard/logical/SearchPlan.h"
#include "EventDashboard/ui/DashboardExporter.h"
#include "EventDashboard/ui/DashboardModel.h"
#include "EventDashboard/ui/OverviewExporter.h"
#include "EventDashboard/catalogue/EventTypeCatalogue.h"

#include "Drumvel/DeviceRegistry.h"
#include "Mirsk/ErrorPairs.h"
#include "Olvaria/AIReport.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Trelvon/BARecords.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QStringList>
#include <QThread>

#include <optional>

namespace EventDashboard {

namespace {

// How long the report waits after its round for the workers to leave. Without a limit on the
// round none is cancelled, so none waits for a password's verdict: this is never reached.
constexpr int kWorkersLeaveMs = 5000;

// The runner's texts are looked up in the namespace's context, where lupdate files them.
QString tr(const char* text)
{
    return QCoreApplication::translate("EventDashboard", text);
}

// The registered device that `nameOrGuid` names: its GUID first, else its name (which must then
// be unique).
std::optional<Drumvel::DeviceEntry> findDevice(const std::vector<Drumvel::DeviceEntry>& devices,
                                               const QString& nameOrGuid, QString& error)
{
    const std::string wanted = nameOrGuid.toStdString();
    std::optional<Drumvel::DeviceEntry> byName;
    int names = 0;
    for (const Drumvel::DeviceEntry& device : devices) {
        if (device.guid == wanted)
            return device;
        if (device.name == wanted) {
            byName = device;
            ++names;
        }
    }
    if (names > 1) {
        error = tr("%1 devices are called \"%2\"; name one by its GUID (see --list-devices).")
                    .arg(names)
                    .arg(nameOrGuid);
        return std::nullopt;
    }
    if (!byName)
        error = tr("No registered device is called \"%1\" (see --list-devices).").arg(nameOrGuid);
    return byName;
}

QString failureText(const Vorlek::Error::ErrorCode& code)
{
    const Pelgast::CErrorInfoMgr& texts = Vorlek::CSingleton<Pelgast::CErrorInfoMgr>::Instance();
    VLOG_WARN("report: the search failed: %s (error %d-%d)",
              texts.GetLogTextByCode(code.first, code.second).toUtf8().constData(), code.first,
              code.second);
    return tr("The search failed: %1").arg(texts.GetErrorInfoByCode(code.first, code.second));
}

bool registeredDevices(Drumvel::CDeviceRegistry& registry,
                       std::vector<Drumvel::DeviceEntry>& devices, QString& error)
{
    std::string registryError;
    if (!registry.reload(&registryError)) {
        error =
            tr("The list of devices cannot be read: %1").arg(QString::fromStdString(registryError));
        return false;
    }
    devices = registry.list();
    return true;
}

// No window waits here: a file that another program holds gets a few seconds to come free, then
// the report says so rather than use defaults in place of the stored settings.
bool settingsReadable(CEventDashboardCfgDB& store, QString& error)
{
    for (int i = 0; i < 50 && !store.retry(); ++i)
        QThread::msleep(100);
    if (store.problem().kind == SettingsFileProblem::Kind::InUse) {
        error = tr("The settings file \"%1\" is in use by another program; try again later.")
                    .arg(QString::fromStdString(store.path()));
        return false;
    }
    return true;
}

// The site overview of every registered device, asked side by side as the overview asks them.
// No password is asked for: a device without one is a row that says so, as is one that does not
// answer; the file is written all the same, and the result says that some did not answer.
int runOverviewReport(const Olvaria::AIReportRequest& request,
                      const std::optional<PeriodChoice>& choice, QString& error)
{
    if (!request.device.isEmpty() || !request.eventTypes.isEmpty() || !request.bucket.isEmpty()) {
        error = tr("The report of every device takes no device, event types or bucket of its own.");
        return Olvaria::AIReportBadArguments;
    }
    if (choice) {
        PeriodPlanInput input;
        input.choice = *choice;
        input.now = QDateTime::currentDateTime();
        input.locale = QLocale();
        if (planPeriod(input).requests.empty()) {
            error = tr("The period has not begun yet.");
            return Olvaria::AIReportBadArguments;
        }
    }
    Drumvel::CDeviceRegistry& registry = Drumvel::CDeviceRegistry::Instance();
    std::vector<Drumvel::DeviceEntry> devices;
    if (!registeredDevices(registry, devices, error))
        return Olvaria::AIReportFailed;
    if (devices.empty()) {
        error = tr("No device is registered yet (see --add-device).");
        return Olvaria::AIReportBadArguments;
    }
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    if (!settingsReadable(store, error))
        return Olvaria::AIReportFailed;
    bool is7Days = true;
    SetupParameters stored;
    if (!store.IsConfigTableEmpty() && store.LoadConfigFromDB(stored))
        is7Days = stored.Is7days;
    if (request.days != 0)
        is7Days = request.days == 7;

    std::vector<OverviewDevice> rows;
    rows.reserve(devices.size());
    for (const Drumvel::DeviceEntry& device : devices)
        rows.push_back({device.guid, QString::fromStdString(device.name)});
    COverviewCollector collector(CClock::system());
    collector.setSettingsStore(&store);
    collector.setDevices(rows);
    if (choice)
        collector.setPeriod(*choice);
    else
        collector.setPeriodDays(is7Days);
    // Without a limit of its own: every device's requests end within the device's time-out.
    collector.collectOnce();
    const SiteOverview overview = collector.overview();
    collector.cancel();
    // The round's workers have posted their answers and only have their way out left; the
    // application's end would give them a short grace only, and a worker still running then (a
    // loaded machine) keeps its thread's library state past the libraries' own clean-up.
    if (!COverviewCollector::waitForWorkers(kWorkersLeaveMs))
        VLOG_WARN("report: a device's request had not ended %d ms after the round", kWorkersLeaveMs);

    if (!COverviewExporter::write(overview, request.filePath, error))
        return Olvaria::AIReportFailed;
    QStringList failed;
    for (const DeviceRow& row : overview.rows) {
        if (row.state == DeviceRowState::Current)
            continue;
        failed << tr("%1 (%2)").arg(row.name, COverviewExporter::stateText(row));
        VLOG_WARN("report: device %s did not answer: %s", row.deviceId.c_str(),
                  COverviewExporter::reasonText(row).toUtf8().constData());
    }
    if (failed.isEmpty())
        return Olvaria::AIReportWritten;
    error = tr("Written, but %1 of %2 devices did not answer: %3.")
                .arg(failed.size())
                .arg(overview.rows.size())
                .arg(failed.join(QStringLiteral("; ")));
    return Olvaria::AIReportWrittenWithFailures;
}

} // namespace

int reportResultOfError(const Vorlek::Error::ErrorCode& code)
{
    using namespace Mirsk::Error;
    if (code.first == kTransport ||
        (code.first == kRefusedLocally &&
         (code.second == kDeviceOffline || code.second == kUnknownDevice)))
        return Olvaria::AIReportUnreachable;
    if ((code.first == kHttpStatus || code.first == kDeviceStatus) && code.second == kUnauthorized)
        return Olvaria::AIReportWrongPassword;
    if (code == refusedLocally(kNoPassword) || code == refusedLocally(kPasswordRefused))
        return Olvaria::AIReportWrongPassword;
    return Olvaria::AIReportFailed;
}

int runReport(const Olvaria::AIReportRequest& request, QString& error)
{
    if (CDashboardExporter::formatOfFile(request.filePath) == CDashboardExporter::Format::Unknown) {
        error = tr("The report file \"%1\" must end in .csv, .pdf or .png.").arg(request.filePath);
        return Olvaria::AIReportBadArguments;
    }
    if (request.days != 0 && request.days != 7 && request.days != 31) {
        error = tr("The period must be 7 or 31 days.");
        return Olvaria::AIReportBadArguments;
    }
    // A picked period: named, or from one day to another; a bucket asked for on its own counts
    // the stored 7 or 31 days in it.
    std::optional<PeriodChoice> choice;
    if (!request.period.isEmpty()) {
        const std::optional<PeriodName> name = parsePeriodKey(request.period.toStdString());
        if (!name || *name == PeriodName::Custom) {
            QStringList names;
            for (int n = 0; n < static_cast<int>(PeriodName::Custom); ++n)
                names << QString::fromLatin1(periodKey(static_cast<PeriodName>(n)));
            error = tr("\"%1\" is not a period; the periods are %2.")
                        .arg(request.period, names.join(QStringLiteral(", ")));
            return Olvaria::AIReportBadArguments;
        }
        choice = PeriodChoice::named(*name);
    } else if (request.from.isValid() || request.to.isValid()) {
        choice = PeriodChoice::custom(request.from, request.to);
        if (!choice->isValid()) {
            error = tr("The period needs a first and a last day, the first not after the last.");
            return Olvaria::AIReportBadArguments;
        }
    }
    std::optional<TimeBucket> bucket;
    if (!request.bucket.isEmpty()) {
        bucket = parseTimeBucket(request.bucket.toStdString());
        if (!bucket) {
            error = tr("\"%1\" is not a bucket; the buckets are hour, day, week and month.")
                        .arg(request.bucket);
            return Olvaria::AIReportBadArguments;
        }
    }
    if ((choice || bucket) && request.days != 0) {
        error = tr("A report has one period: the days or a picked period, not both.");
        return Olvaria::AIReportBadArguments;
    }
    if (request.allDevices)
        return runOverviewReport(request, choice, error);

    std::string types;
    for (const QString& type : request.eventTypes) {
        if (eventTypeRow(type.toStdString()) < 0) {
            error = tr("\"%1\" is not an event type key.").arg(type);
            return Olvaria::AIReportBadArguments;
        }
        types += type.toStdString() + ",";
    }
    if (getEventTypeList(types).size() >
        static_cast<size_t>(EventTypeCatalogue::kMaxSelectedEventTypes)) {
        error = tr("At most %1 event types can be shown.")
                    .arg(EventTypeCatalogue::kMaxSelectedEventTypes);
        return Olvaria::AIReportBadArguments;
    }

    // The device: as asked, else the one of the stored settings, else the first registered.
    Drumvel::CDeviceRegistry& registry = Drumvel::CDeviceRegistry::Instance();
    std::vector<Drumvel::DeviceEntry> devices;
    if (!registeredDevices(registry, devices, error))
        return Olvaria::AIReportFailed;
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    if (!settingsReadable(store, error))
        return Olvaria::AIReportFailed;
    SetupParameters param;
    std::optional<Drumvel::DeviceEntry> device;
    if (!request.device.isEmpty()) {
        device = findDevice(devices, request.device, error);
        if (!device)
            return Olvaria::AIReportBadArguments;
    } else {
        SetupParameters stored;
        if (!store.IsConfigTableEmpty() && store.LoadConfigFromDB(stored))
            device = registry.find(stored.ID);
        if (!device && !devices.empty())
            device = devices.front();
        if (!device) {
            error = tr("No device is registered yet (see --add-device).");
            return Olvaria::AIReportBadArguments;
        }
    }
    param.ID = device->guid;
    // Asked here, on the main thread, when the client can ask (a terminal); the requests run
    // without a question and send no empty password.
    registry.ensurePassword(param.ID);
    param.Is7days = true;
    param.IsHalfHour = true;
    param.EventTypes = defaultEventTypeList();
    SetupParameters stored;
    stored.ID = device->guid;
    // No row leaves the record as it was: without a stored selection the defaults hold.
    if (store.GetConfigByDeviceGUID(stored) && !stored.EventTypes.empty()) {
        param.Is7days = stored.Is7days;
        param.EventTypes = stored.EventTypes;
    }
    if (request.days != 0)
        param.Is7days = request.days == 7;
    if (!types.empty())
        param.EventTypes = types;

    // The same plan and search as the view's; the requests run here, one after the other: there
    // is no window to keep responsive.
    CSearchPlan plan;
    if (choice || bucket) {
        PeriodPlanInput input;
        input.choice = choice ? *choice
                              : PeriodChoice::named(param.Is7days ? PeriodName::Last7Days
                                                                  : PeriodName::Last31Days);
        input.now = QDateTime::currentDateTime();
        input.locale = QLocale();
        input.bucket = bucket;
        // Unknown when the device does not answer: the search then says why.
        CEventSearchMgr::getCapabilities(input.device, param.ID);
        const PeriodPlan picked = planPeriod(input);
        if (bucket && picked.bucket != *bucket) {
            QStringList offered;
            for (TimeBucket b : bucketChoices(picked.period.current, input.device.timeSpanTypes))
                offered << QString::fromLatin1(timeSpanTypeOf(b));
            error = tr("This period cannot be counted by %1 (by %2 it can).")
                        .arg(request.bucket, offered.join(QStringLiteral(", ")));
            return Olvaria::AIReportBadArguments;
        }
        if (picked.requests.empty()) {
            error = tr("The period has not begun yet.");
            return Olvaria::AIReportBadArguments;
        }
        plan = searchPlanOf(picked);
    } else {
        PlanInput input;
        input.settings = param;
        input.now = QDateTime::currentDateTime();
        input.learnCapabilities = true;
        plan = CSearchPlan::make(input);
    }
    plan.timeTexts(param.StartTime, param.EndTime);
    const SearchResults results = CEventSearchMgr::runPlan(param.ID, plan);
    if (const SearchFailure* failure = results.failure()) {
        error = failureText(failure->code);
        return reportResultOfError(failure->code);
    }
    if (!results.find<Trelvon::BAResultByEventType>(RequestKind::CountByEventType,
                                                    RequestRole::Previous))
        VLOG_WARN("report: the previous period could not be read; the trend is left out");
    if (!results.find<Trelvon::BAResultByTime>(RequestKind::CountByTime, RequestRole::Usual))
        VLOG_WARN("report: the four weeks before could not be read; no day is marked unusual");

    const CDashboardModel model =
        CDashboardModel::build(results, param, results.fetched().date(), results.fetched());
    if (!CDashboardExporter::write(model, QString::fromStdString(device->name), request.filePath,
                                   error))
        return Olvaria::AIReportFailed;
    return Olvaria::AIReportWritten;
}

} // namespace EventDashboard
