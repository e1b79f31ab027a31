// The dashboard view: builds the form, carries out the searches its controller decides and draws
// the device's statistics.
#include "EventDashboard/ui/EventDashboardDlg.h"

#include "ui_EventDashboardDlg.h"

#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/ui/ChartPalette.h"
#include "EventDashboard/ui/ChartPanel.h"
#include "EventDashboard/ui/ChartTableToggle.h"
#include "EventDashboard/logical/ResultCache.h"
#include "EventDashboard/logical/SearchPlan.h"
#include "EventDashboard/ui/DashboardBanner.h"
#include "EventDashboard/ui/DashboardExporter.h"
#include "EventDashboard/ui/DashboardStatusLine.h"
#include "EventDashboard/ui/DeviceHeader.h"
#include "EventDashboard/ui/PeriodPicker.h"
#include "EventDashboard/logical/PeriodChoiceStore.h"
#include "EventDashboard/logical/PeriodRequests.h"
#include "EventDashboard/ui/FirstStartPanel.h"
#include "EventDashboard/ui/SearchWaitDialog.h"
#include "EventDashboard/logical/ShownDevice.h"
#include "Drumvel/DemoDevice.h"
#include "Pelgast/DeviceStatus.h"
#include "Pelgast/DevicesDialog.h"
#include "EventDashboard/ui/EventDashboardLegend.h"
#include "EventDashboard/catalogue/EventTypeCatalogue.h"
#include "EventDashboard/ui/setup/SetupDlg.h"

#include "Drumvel/ConfigMgr.h"
#include "Drumvel/DeviceRegistry.h"
#include "Pelgast/ErrorInfoMgr.h"
#include "Pelgast/InformationMgr.h"
#include "TarnelGUIToolkit/File.h"
#include "TarnelGUIToolkit/ObjectSingleton.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "Vorlek/Log.h"
#include "Vorlek/Singleton.h"
#include "Zentora/HeatMapChart.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QFileDialog>
#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMetaType>
#include <QPointer>
#include <QResizeEvent>
#include <QAbstractItemView>
#include <QKeySequence>
#include <QShortcut>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <QStringList>
#include <QTableView>
#include <QToolButton>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace EventDashboard {

namespace {

// A large result is parsed on a worker and its many small blocks are freed once the model holds
// what is shown; the allocator keeps such freed pages unless asked to give them back.
void returnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// A model with more task rows than this is freed on a worker.
constexpr size_t kFreeAsideRows = 10000;
// How often a settings or cache file that another program holds is tried again.
constexpr int kStoreRetryMs = 3000;
constexpr int kMaxZoomXSize = 24;
constexpr int kDefaultEventTypeCode = 32767;
// Old figures are drawn at this opacity.
constexpr qreal kStaleOpacity = 0.45;
// Below this height the form's margins, spacings and title rows are set tight, so that the
// charts keep their plots.
constexpr int kRoomyHeight = 900;
// Every plot keeps this height, down to the window's least size.
constexpr int kLeastPlotHeight = 80;
// The line chart's plot before the others grow: fifteen lines need room to be told apart.
constexpr int kLineChartWantedPlot = 160;

// The form's vertical room outside the charts, for a roomy and for a short window.
struct FormSpacing
{
    int sideMargin;
    int bottomMargin;
    int rowSpacing;    // title row, status line, banners and panels
    int titleTop;      // above the total
    int panelSpacing;  // between the charts and the task table
    int chartSpacing;  // between the two chart panels
};
constexpr FormSpacing kRoomySpacing{20, 24, 12, 24, 30, 20};
constexpr FormSpacing kCompactSpacing{12, 6, 4, 6, 16, 8};

CEventSearchMgr* searchMgr()
{
    return TarnelGUIToolkit::CObjectSingleton<CEventSearchMgr>::getInstance();
}

// The dates of the period that ends now, oldest first.
void setPanelTitle(QLabel* title, QLabel* caption, const QString& titleText,
                   const QString& captionText)
{
    if (title)
        title->setText(titleText);
    if (caption)
        caption->setText(captionText);
}

// The hour that starts the figures' last day: a crowded time axis writes every few hours from
// it, so that its date is always written. -1 for figures not by hour.
int lastDayStart(const CDashboardModel& model)
{
    if (model.pointBucket() != TimeBucket::Hour)
        return -1;
    const std::vector<PeriodBucket>& buckets = model.timeBuckets();
    for (size_t i = buckets.size(); i-- > 1;)
        if (buckets[i].start.toLocalTime().date() != buckets[i - 1].start.toLocalTime().date())
            return static_cast<int>(i);
    return 0;
}

QStringList periodDateLabels(bool is7Days)
{
    QStringList labels;
    SetupParameters settings;
    settings.Is7days = is7Days;
    for (const QDate& day :
         CSearchPlan::shownPeriod(settings, QDateTime::currentDateTime()).dayList())
        labels << day.toString(QStringLiteral("yyyy-MM-dd"));
    return labels;
}

QString nameOfKey(const std::string& key)
{
    return getEventTypeName(QString::fromLocal8Bit(key.c_str()));
}

} // namespace

CEventDashboardDlg::CEventDashboardDlg(QWidget* parent, CClock& clock)
    : QWidget(parent), ui(new Ui::EventDashboardDlg),
      m_pController(new CDashboardController(*this, clock))
{
    ui->setupUi(this);
    // Before the style sheet: it styles the panels' parts by the properties they are made with.
    buildPanels();

    const QString styleSheet =
        TarnelGUIToolkit::CFile::ReadAll(QStringList{QStringLiteral("EventDashboard.qss")},
                                         QStringLiteral(":/EventDashboard/Qss/EventDashboard/"));
    if (!styleSheet.isEmpty())
        setStyleSheet(styleSheet);

    m_pSearchMgr = TarnelGUIToolkit::CObjectSingleton<CEventSearchMgr>::createInstance(this);
    m_pSearchMgr->setWaiter(searchWaitDialog());

    resetView();

    m_pSetupDlg = new CSetupDlg(this);
    m_pSetupDlg->hide();

    qRegisterMetaType<SetupParameters>("SetupParameters");

    connect(m_pSetupDlg, &CSetupDlg::signalSearchParam, this, &CEventDashboardDlg::onSearchData);
    connect(ui->m_pBtnSetup, &QPushButton::clicked, this, &CEventDashboardDlg::showSetupDlg);
    // The gear is drawn by the style sheet: the words are here.
    ui->m_pBtnSetup->setToolTip(tr("SetupButton"));
    ui->m_pBtnSetup->setAccessibleName(tr("SetupButton"));
    ui->m_pBtnSetup->setAccessibleDescription(tr("SetupButtonDescription"));

    m_pBtnExport = new QPushButton(tr("Export…"), ui->m_pBtnSetup->parentWidget());
    m_pBtnExport->setObjectName(QStringLiteral("m_pBtnExport"));
    m_pBtnExport->setToolTip(tr("Writes the shown figures to a CSV file, a PNG picture or a PDF "
                                "report."));
    if (auto* pRow = qobject_cast<QHBoxLayout*>(ui->m_pBtnSetup->parentWidget()->layout()))
        pRow->insertWidget(pRow->indexOf(ui->m_pBtnSetup), m_pBtnExport);
    connect(m_pBtnExport, &QPushButton::clicked, this, [this] { onExportClicked(false); });
    ui->m_pTableViewData->SetExportCsvHandler([this] { onExportClicked(true); });

    m_pFilterChip = new QPushButton(this);
    m_pFilterChip->setObjectName(QStringLiteral("m_pFilterChip"));
    m_pFilterChip->setFlat(true);
    m_pFilterChip->setCursor(Qt::PointingHandCursor);
    m_pFilterChip->hide();
    connect(m_pFilterChip, &QPushButton::clicked, this, &CEventDashboardDlg::clearFilter);
    // Escape clears the drill-down from anywhere in the view; without one it goes on as before.
    m_pClearFilterKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_pClearFilterKey->setContext(Qt::WidgetWithChildrenShortcut);
    m_pClearFilterKey->setEnabled(false);
    connect(m_pClearFilterKey, &QShortcut::activated, this, &CEventDashboardDlg::escapePressed);
    // The zoom's chip is the drill-down's kind: flat, beside it, a click goes back.
    m_pZoomChip = new QPushButton(this);
    m_pZoomChip->setObjectName(QStringLiteral("m_pZoomChip"));
    m_pZoomChip->setFlat(true);
    m_pZoomChip->setCursor(Qt::PointingHandCursor);
    m_pZoomChip->hide();
    connect(m_pZoomChip, &QPushButton::clicked, this, &CEventDashboardDlg::zoomOut);
    ui->m_pWidLineChart->SetStretchSelectable(true);
    connect(ui->m_pWidLineChart, &Zentora::CXYChartBaseWithZoom::stretchChosen, this,
            &CEventDashboardDlg::zoomTo);
    connect(ui->m_pWidLineChart, &Zentora::CXYChartBaseWithZoom::zoomOutRequested, this,
            &CEventDashboardDlg::zoomOut);
    updateFilterChip();
    updateZoomChip();
    connect(ui->m_pWidMultiBarChart, &Zentora::CXYChartBaseWithZoom::categoryChosen, this,
            &CEventDashboardDlg::chooseType);
    if (m_pTypeTable)
        connect(m_pTypeTable->table(), &QAbstractItemView::activated, this,
                [this](const QModelIndex& index) {
                    const auto* sorted =
                        qobject_cast<const QSortFilterProxyModel*>(index.model());
                    chooseType(sorted ? sorted->mapToSource(index).row() : index.row());
                });
    for (auto signal : {&QAbstractItemView::clicked, &QAbstractItemView::activated})
        connect(ui->m_pTableViewData, signal, this,
                [this](const QModelIndex& index) { chooseTask(index.row()); });

    m_pLabelTrend = new QLabel(ui->m_pLabelCountNum->parentWidget());
    m_pLabelTrend->setObjectName(QStringLiteral("m_pLabelTrend"));
    if (auto* pRow = qobject_cast<QHBoxLayout*>(ui->m_pLabelCountNum->parentWidget()->layout()))
        pRow->insertWidget(pRow->indexOf(ui->m_pLabelCountNum) + 1, m_pLabelTrend);
    for (const PanelEntry& entry : m_vecPanels)
        if (entry.toggle)
            entry.toggle->setExportCsvHandler([this] { onExportClicked(true); });
    connect(this, &CEventDashboardDlg::dashboardModelChanged, this,
            &CEventDashboardDlg::showFigures);
    showFigures();

    const bool stored = loadStoredSettings();

    buildStateWidgets();
    connect(m_pController.get(), &CDashboardController::searchPendingChanged, this,
            &CEventDashboardDlg::searchPendingChanged);
    connect(m_pController.get(), &CDashboardController::searchFinished, this,
            &CEventDashboardDlg::searchEnded);
    connect(m_pController.get(), &CDashboardController::nextSearchChanged, m_pStatusLine,
            &CDashboardStatusLine::setNextRefresh);
    // Opened now, also without stored settings: a damaged or held cache is told at once.
    CResultCache::Instance().retry();
    updateSettingsBanner();
    setShownDevice(settings().ID);
    updateFirstStart();
    connect(m_pSetupDlg, &CSetupDlg::signalSettingsStored, this,
            &CEventDashboardDlg::updateSettingsBanner);
    applyTabOrder();
    // The device's picked period before its figures: the cached ones are the pick's.
    showPeriodOf(settings());

    if (stored)
        startFromStoredSettings();

    // A settings or cache file that another program holds is tried again, never waited for.
    m_timerStoreRetry.setInterval(kStoreRetryMs);
    connect(&m_timerStoreRetry, &QTimer::timeout, this, &CEventDashboardDlg::onStoreRetry);
    // Sent from the cache's writer thread: queued to this one.
    connect(&CResultCache::Instance().events(), &CResultCacheEvents::written, this,
            &CEventDashboardDlg::onCacheWritten, Qt::QueuedConnection);
    if (storesInUse())
        m_timerStoreRetry.start();
    // Settings that could not be read have counted nothing.
    if (CEventDashboardCfgDB::Instance().problem().kind == StoreFileProblem::Kind::InUse)
        ui->m_pLabelCountNum->setText(totalText(std::nullopt));
}

bool CEventDashboardDlg::loadStoredSettings()
{
    SetupParameters settings;
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    bool stored = false;
    if (store.IsConfigTableEmpty()) {
        settings.EventType = kDefaultEventTypeCode;
        settings.Is7days = true;
        settings.IsHalfHour = true;
    } else {
        stored = store.LoadConfigFromDB(settings);
    }
    // The device shown last comes back; the settings table's last row only stands in for it.
    std::vector<std::string> registered;
    for (const Drumvel::DeviceEntry& device : Drumvel::CDeviceRegistry::Instance().list())
        registered.push_back(device.guid);
    const std::string shown = chooseStartDevice(CShownDeviceStore::Instance().load(), registered,
                                                stored ? settings.ID : std::string());
    if (shown != settings.ID) {
        SetupParameters row;
        row.ID = shown;
        row.EventType = kDefaultEventTypeCode;
        stored = store.GetConfigByDeviceGUID(row) && !row.EventTypes.empty();
        settings = row;
    }
    m_pController->setSettings(settings);
    return stored;
}

void CEventDashboardDlg::startFromStoredSettings()
{
    // Through the refresh path once the event loop runs: a dashboard after a restart fills itself.
    m_pController->startFromSettings();
}

bool CEventDashboardDlg::storesInUse()
{
    using Kind = StoreFileProblem::Kind;
    return CEventDashboardCfgDB::Instance().problem().kind == Kind::InUse ||
           CResultCache::Instance().problem().kind == Kind::InUse;
}

void CEventDashboardDlg::onStoreRetry()
{
    using Kind = StoreFileProblem::Kind;
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    CResultCache& cache = CResultCache::Instance();
    const bool settingsWereInUse = store.problem().kind == Kind::InUse;
    const bool cacheWasInUse = cache.problem().kind == Kind::InUse;
    const bool settingsFree = store.retry();
    const bool cacheFree = cache.retry();
    // Nothing was read while the file was held: the settings come now, as at a start, unless the
    // user has chosen some meanwhile.
    if (settingsWereInUse && settingsFree && !isSearching() &&
        figuresState() == FiguresState::Empty && settings().EventTypes.empty()) {
        if (loadStoredSettings())
            startFromStoredSettings();
        setShownDevice(settings().ID);
        updateFirstStart();
    } else if (cacheWasInUse && cacheFree && !isSearching() &&
               figuresState() == FiguresState::Loading) {
        m_pController->showCachedFigures();
    }
    updateSettingsBanner();
    if (settingsFree && cacheFree)
        m_timerStoreRetry.stop();
}

void CEventDashboardDlg::applyTabOrder()
{
    std::vector<QWidget*> order;
    const auto add = [&order](QWidget* widget) {
        if (widget && widget->focusPolicy() != Qt::NoFocus)
            order.push_back(widget);
    };
    const auto addNamed = [this, &add](const char* name) {
        for (QWidget* widget : findChildren<QWidget*>(QLatin1String(name)))
            add(widget);
    };
    add(m_pBtnBack);
    addNamed("m_pBtnSwitchDevice");
    add(ui->m_pBtnSetup);
    if (m_pPeriodPicker) {
        add(m_pPeriodPicker->periodBox());
        add(m_pPeriodPicker->fromEdit());
        add(m_pPeriodPicker->toEdit());
        add(m_pPeriodPicker->bucketBox());
    }
    addNamed("m_pBtnRefresh");
    add(m_pFilterChip);
    add(m_pZoomChip);
    addNamed("m_pBtnEnterPassword");
    addNamed("m_pBtnRetryNow");
    addNamed("m_pBtnAddDevice");
    addNamed("m_pBtnTryDemo");
    addNamed("m_pBtnChooseSettings");
    add(m_pTypeTable->button());
    add(ui->m_pWidMultiBarChart);
    add(m_pTypeTable->table());
    add(m_pDayTable->button());
    add(ui->m_pWidLineChart);
    add(m_pDayTable->table());
    for (QLabel* pTitle : m_vecTitleLabel)
        add(pTitle);
    add(ui->m_pTableViewData);
    if (m_pWeekHourTable) {
        add(m_pWeekHourTable->button());
        add(m_pWeekHours);
        add(m_pWeekHourTable->table());
    }
    add(m_pBtnExport);
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void CEventDashboardDlg::buildStateWidgets()
{
    m_pStatusLine = new CDashboardStatusLine(ui->m_pWidBg);
    m_pSearchBanner = new CDashboardBanner(QStringLiteral("m_pWidSearchBanner"), ui->m_pWidBg);
    m_pSettingsBanner = new CDashboardBanner(QStringLiteral("m_pWidSettingsBanner"), ui->m_pWidBg);
    // Under the title row: the status line, then the banners, then the panels.
    auto* layout = qobject_cast<QVBoxLayout*>(ui->m_pWidBg->layout());
    const int titleRow = layout ? layout->indexOf(ui->m_pTitleWid) : -1;
    if (layout && titleRow >= 0) {
        layout->insertWidget(titleRow + 1, m_pStatusLine);
        layout->insertWidget(titleRow + 2, m_pSettingsBanner);
        layout->insertWidget(titleRow + 3, m_pSearchBanner);
    }
    // The drill-down's chip goes beside Refresh: the title row has no room to spare at 1366.
    if (auto* row = qobject_cast<QHBoxLayout*>(m_pStatusLine->layout()))
        row->insertWidget(row->count() - 1, m_pFilterChip);
    if (auto* row = qobject_cast<QHBoxLayout*>(m_pStatusLine->layout()))
        row->insertWidget(row->count() - 1, m_pZoomChip);
    m_pStatusLine->setPeriod(
        CSearchPlan::shownPeriod(settings(), QDateTime::currentDateTime()));
    connect(m_pStatusLine, &CDashboardStatusLine::refreshRequested, this,
            &CEventDashboardDlg::refreshNow);
    connect(m_pSearchBanner, &CDashboardBanner::retryRequested, this,
            &CEventDashboardDlg::refreshNow);
    connect(m_pSearchBanner, &CDashboardBanner::passwordRequested, this,
            &CEventDashboardDlg::reenterPassword);
    auto* refreshKey = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refreshKey, &QShortcut::activated, this, &CEventDashboardDlg::refreshNow);

    m_pDeviceHeader = new CDeviceHeader(ui->m_pLabelCountNum->parentWidget());
    if (auto* pRow = qobject_cast<QHBoxLayout*>(ui->m_pLabelCountNum->parentWidget()->layout()))
        pRow->insertWidget(0, m_pDeviceHeader);
    connect(m_pDeviceHeader, &CDeviceHeader::deviceChosen, this, &CEventDashboardDlg::showDevice);
    // Back to the site overview, where the dashboard was opened from one of its rows.
    m_pBtnBack = new QPushButton(ui->m_pLabelCountNum->parentWidget());
    m_pBtnBack->setObjectName(QStringLiteral("m_pBtnBack"));
    m_pBtnBack->setText(tr("\u2190 All devices"));
    m_pBtnBack->setToolTip(tr("Back to the overview of all devices (Alt+Left)."));
    m_pBtnBack->setAccessibleName(tr("Back to all devices"));
    m_pBtnBack->hide();
    if (auto* pRow = qobject_cast<QHBoxLayout*>(ui->m_pLabelCountNum->parentWidget()->layout()))
        pRow->insertWidget(0, m_pBtnBack);
    connect(m_pBtnBack, &QPushButton::clicked, this, &CEventDashboardDlg::backRequested);
    // Backspace as in a browser; a field that edits text takes it first (its shortcut
    // override), so it never goes back from there.
    for (const QKeySequence& key : {QKeySequence(Qt::ALT + Qt::Key_Left),
                                    QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, &CEventDashboardDlg::backRequested);
        m_vecBackKeys.push_back(shortcut);
    }
    // The picker opens the second row, before the period's dates: the title row keeps its room
    // for the total, the trend and the statistics date (in German at 1280 it has none to spare).
    m_pPeriodPicker = new CPeriodPicker(m_pStatusLine);
    if (auto* row = qobject_cast<QHBoxLayout*>(m_pStatusLine->layout()))
        row->insertWidget(1, m_pPeriodPicker);
    connect(m_pPeriodPicker, &CPeriodPicker::choicePicked, this, &CEventDashboardDlg::periodPicked);
    connect(m_pPeriodPicker, &CPeriodPicker::bucketPicked, this, &CEventDashboardDlg::bucketPicked);
    connect(m_pDeviceHeader, &CDeviceHeader::deviceNameChanged, this,
            &CEventDashboardDlg::shownDeviceNameChanged);

    m_pFirstStart = new CFirstStartPanel(ui->m_pShowWid);
    m_pFirstStart->hide();
    connect(m_pFirstStart, &CFirstStartPanel::chooseSettingsRequested, this,
            &CEventDashboardDlg::showSetupDlg);
    connect(m_pFirstStart, &CFirstStartPanel::addDeviceRequested, this,
            &CEventDashboardDlg::showDevicesDialog);
    connect(&Pelgast::CDeviceEvents::instance(), &Pelgast::CDeviceEvents::devicesChanged, this,
            &CEventDashboardDlg::onDevicesChanged);
    connect(m_pFirstStart, &CFirstStartPanel::demoRequested, this,
            &CEventDashboardDlg::startDemoDevice);

    m_pStaleVeil = new QWidget(ui->m_pShowWid);
    m_pStaleVeil->setObjectName(QStringLiteral("m_pWidStaleVeil"));
    m_pStaleVeil->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pStaleVeil->setAttribute(Qt::WA_StyledBackground);
    m_pStaleVeil->hide();
    ui->m_pShowWid->installEventFilter(this);

    for (const PanelEntry& entry : m_vecPanels) {
        entry.panel->body()->installEventFilter(this);
        // The heat map's notice also says why it has no cells (showWeekHours).
        if (entry.panel != m_pWeekHoursPanel)
            m_vecPanelNotice.push_back(entry.panel->notice());
    }
}

QString CEventDashboardDlg::totalText(std::optional<int64_t> total, bool clamped) const
{
    return tr("Total%1").arg(total ? countText(*total, clamped) : QStringLiteral("—"));
}

QString CEventDashboardDlg::statisticsDateText()
{
    return tr("StatisticsDate%1").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void CEventDashboardDlg::updateSettingsBanner()
{
    using Kind = StoreFileProblem::Kind;
    QStringList lines;
    const CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    const SettingsFileProblem problem = store.problem();
    const QString path = QString::fromStdString(store.path());
    const QString reason = QString::fromStdString(problem.reason);
    switch (problem.kind) {
    case Kind::None:
        if (!store.movedAsidePath().empty())
            lines << tr("SettingsMovedAside").arg(path,
                                                  QString::fromStdString(store.movedAsidePath()));
        break;
    case Kind::Damaged:
        lines << tr("SettingsDamaged").arg(path, reason);
        break;
    case Kind::InUse:
        lines << tr("SettingsInUse").arg(path);
        break;
    case Kind::ReadOnly:
    case Kind::Unavailable:
        lines << tr("SettingsNotWritable").arg(path, reason);
        break;
    }

    CResultCache& cache = CResultCache::Instance();
    const StoreFileProblem cacheProblem = cache.problem();
    const QString cachePath = QString::fromStdString(cache.path());
    if (!cache.movedAsidePath().empty())
        lines << tr("CacheMovedAside")
                     .arg(cachePath, QString::fromStdString(cache.movedAsideReason()),
                          QString::fromStdString(cache.movedAsidePath()));
    if (cacheProblem.kind == Kind::InUse)
        lines << tr("CacheInUse").arg(cachePath);
    else if (cacheProblem.kind == Kind::Unavailable || cacheProblem.kind == Kind::Damaged)
        lines << tr("CacheUnavailable").arg(cachePath, QString::fromStdString(cacheProblem.reason));

    if (lines.isEmpty())
        m_pSettingsBanner->hide();
    else
        m_pSettingsBanner->showMessage(lines.join(QLatin1Char('\n')));
}

QDateTime CEventDashboardDlg::showCachedFigures(const SetupParameters& settings)
{
    std::optional<CachedResult> cached = CResultCache::Instance().load(settings.ID);
    if (!cached || !cached->dtFetched.isValid())
        return QDateTime();
    // A picked period's figures cover it as it was when they were fetched, in the bucket they
    // were counted in.
    CSearchPlan picked;
    if (m_optPicked)
        picked = pickedPlan(*m_optPicked, cached->dtFetched, settings.ID);
    // A result for other types, another period or bucket would be shown as if it answered these.
    if (!cached->answers(settings, m_optPicked ? periodCacheKey(*m_optPicked, picked.bucket())
                                               : std::string()))
        return QDateTime();
    SearchResults results = cached->takeResults();
    if (m_optPicked)
        results.setPlan(std::move(picked));
    present(std::move(results), settings, cached->dtFetched.date(), cached->dtFetched);
    ui->m_pLabelCountNum->setText(totalText(m_model.total(), m_model.totalClamped()));
    const QDateTime fetched = cached->dtFetched;
    setStale(true);
    setPanelNotices(QString(), QString());
    if (m_optPicked)
        m_pStatusLine->setPeriod(m_model.period(), periodTitle(m_optPicked->name));
    else
        m_pStatusLine->setPeriod(m_model.period());
    m_pStatusLine->setFetched(fetched, false);
    cached.reset();
    returnFreedMemory();
    return fetched;
}

void CEventDashboardDlg::showLoading(const SetupParameters& settings)
{
    ui->m_pWidMultiBarChart->ClearData();
    ui->m_pWidLineChart->ClearData();
    ui->m_pTableViewData->Clear();
    resetView();
    ui->m_pLabelCountNum->setText(totalText(std::nullopt));
    setStale(false);
    setPanelNotices(tr("LoadingFigures"), tr("LoadingFigures"));
    m_pStatusLine->setFetched(QDateTime(), false);
    // The header names the period asked for, whether or not the search succeeds.
    m_pStatusLine->setPeriod(
        CSearchPlan::shownPeriod(settings, QDateTime::currentDateTime()));
    ui->m_pLabelStatisticTime->setText(statisticsDateText());
}

void CEventDashboardDlg::setPanelNotices(const QString& chartText, const QString& tableText)
{
    for (size_t i = 0; i < m_vecPanelNotice.size(); ++i) {
        QLabel* pNotice = m_vecPanelNotice[i];
        const QString& text = i + 1 < m_vecPanelNotice.size() ? chartText : tableText;
        pNotice->setText(text);
        pNotice->setVisible(!text.isEmpty());
        if (!text.isEmpty())
            pNotice->raise();
    }
    // Loading, failed or cancelled: the heat map says what the charts say.
    if (m_pWeekHoursPanel) {
        QLabel* pNotice = m_pWeekHoursPanel->notice();
        const QString text = chartText.isEmpty() ? weekHoursNotice() : chartText;
        pNotice->setText(text);
        pNotice->setVisible(!text.isEmpty());
        if (!text.isEmpty())
            pNotice->raise();
    }
}

void CEventDashboardDlg::setStale(bool stale)
{
    // The panels are dimmed by a veil over them (an opacity effect on views that scroll paints
    // stale rows); the total by an effect of its own, removed (deleted) when current.
    m_pStaleVeil->setGeometry(ui->m_pShowWid->rect());
    m_pStaleVeil->setVisible(stale);
    if (stale) {
        m_pStaleVeil->raise();
        auto* effect = new QGraphicsOpacityEffect(ui->m_pLabelCountNum);
        effect->setOpacity(kStaleOpacity);
        ui->m_pLabelCountNum->setGraphicsEffect(effect);
    } else {
        ui->m_pLabelCountNum->setGraphicsEffect(nullptr);
    }
}

void CEventDashboardDlg::refreshNow()
{
    if (isSearching())
        return;
    m_pController->refreshNow();
}

void CEventDashboardDlg::reenterPassword()
{
    if (settings().ID.empty() || isSearching())
        return;
    // On the GUI thread, so the registry asks; the answer stays in memory only.
    if (!Drumvel::CDeviceRegistry::Instance().askPassword(settings().ID))
        return;
    refreshNow();
}

CEventDashboardDlg::~CEventDashboardDlg()
{
    // A capability question still under way ends at once; its answer finds no view.
    m_pCancelCapabilities->store(true);
    // The charts outlive this body (QWidget deletes them); they must not call back into a view
    // that is half gone.
    ui->m_pWidMultiBarChart->removeEventFilter(this);
    ui->m_pWidLineChart->removeEventFilter(this);
    ui->m_pTableViewData->removeEventFilter(this);
    ui->m_pShowWid->removeEventFilter(this);
    ui->widget->removeEventFilter(this);
    // No decision of the controller may reach a view that is half gone.
    m_pController.reset();
    delete ui;
    ui = nullptr;
}

void CEventDashboardDlg::showSetupDlg()
{
    if (!m_pSetupDlg)
        return;
    m_pSetupDlg->openOnDevice(settings().ID);
    m_pSetupDlg->show();
}

QString CEventDashboardDlg::shownDeviceName() const
{
    return m_pDeviceHeader ? m_pDeviceHeader->deviceName() : QString();
}

QString CEventDashboardDlg::defaultExportBaseName() const
{
    const QString device = fileNamePart(shownDeviceName());
    return QStringLiteral("event-dashboard-") +
           (device.isEmpty() ? QString() : device + QLatin1Char('-')) +
           QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

void CEventDashboardDlg::setShownDevice(const std::string& strGuid)
{
    m_pDeviceHeader->setDevice(strGuid);
    CShownDeviceStore& remembered = CShownDeviceStore::Instance();
    if (!strGuid.empty() && remembered.load() != strGuid)
        remembered.save(strGuid);
}

namespace {

// The device's stored settings row; its EventTypes are empty when none is stored.
SetupParameters storedSettingsOf(const QString& guid)
{
    SetupParameters row;
    row.ID = guid.toStdString();
    row.EventType = kDefaultEventTypeCode;
    CEventDashboardCfgDB::Instance().GetConfigByDeviceGUID(row);
    return row;
}

} // namespace

void CEventDashboardDlg::showDevice(const QString& guid)
{
    if (isSearching() || guid.isEmpty())
        return;
    const SetupParameters row = storedSettingsOf(guid);
    if (row.EventTypes.empty()) {
        // Nothing stored for it: the settings are asked for, on that device.
        m_pSetupDlg->openOnDevice(row.ID);
        m_pSetupDlg->show();
        return;
    }
    m_pController->showDevice(row);
}

void CEventDashboardDlg::openDevice(const QString& guid)
{
    if (isSearching() || guid.isEmpty())
        return;
    const SetupParameters row = storedSettingsOf(guid);
    if (!row.EventTypes.empty()) {
        m_pController->showDevice(row);
        return;
    }
    // Nothing stored for it: its own empty dashboard with the first steps, as a first start on
    // that device shows, and never the figures of the device shown before.
    m_pController->forgetShownDevice(row);
    showSettings(settings());
}

void CEventDashboardDlg::showDevicesDialog()
{
    // What the dashboard keeps for a removed device goes with it.
    Pelgast::CDevicesDialog::open(&forgetDevice, this);
    onDevicesChanged();
}

void CEventDashboardDlg::onDevicesChanged()
{
    // A device that is no longer registered is not shown any more.
    if (!settings().ID.empty() && !Drumvel::CDeviceRegistry::Instance().find(settings().ID)) {
        const auto devices = Drumvel::CDeviceRegistry::Instance().list();
        SetupParameters none;
        none.EventType = kDefaultEventTypeCode;
        if (!devices.empty())
            none.ID = devices.front().guid;
        m_pController->forgetShownDevice(none);
        setShownDevice(none.ID);
    } else if (settings().ID.empty()) {
        const auto devices = Drumvel::CDeviceRegistry::Instance().list();
        if (!devices.empty()) {
            SetupParameters first = settings();
            first.ID = devices.front().guid;
            m_pController->setSettings(first);
        }
        setShownDevice(settings().ID);
    }
    m_pDeviceHeader->setDevice(settings().ID);
    showPeriodOf(settings());
    updateFirstStart();
}

void CEventDashboardDlg::updatePickerShown()
{
    // Before any settings there is no period to pick: the empty form offers none.
    if (m_pPeriodPicker)
        m_pPeriodPicker->setVisible(!settings().EventTypes.empty() || m_bFiguresDrawn);
}

void CEventDashboardDlg::updateFirstStart()
{
    updatePickerShown();
    // Settings that could not be read yet are not missing ones.
    const bool shows = !settings().EventTypes.empty() ||
                       CEventDashboardCfgDB::Instance().problem().kind ==
                           StoreFileProblem::Kind::InUse;
    if (shows) {
        m_pFirstStart->hide();
        return;
    }
    const bool noDevice = Drumvel::CDeviceRegistry::Instance().list().empty();
    m_pFirstStart->showMode(noDevice ? CFirstStartPanel::Mode::NoDevice
                                     : CFirstStartPanel::Mode::NoSettings,
                            Drumvel::CDemoDevice::isAvailable());
    m_pFirstStart->setGeometry(ui->m_pShowWid->rect());
    m_pFirstStart->show();
    m_pFirstStart->raise();
}

void CEventDashboardDlg::startDemoDevice()
{
    m_pFirstStart->setDemoStarting(true);
    const QPointer<CEventDashboardDlg> self(this);
    Drumvel::CDemoDevice::Instance().start(
        [self](bool ok, const std::string& guid, const QString& error) {
            if (!self)
                return;
            self->m_pFirstStart->setDemoStarting(false, ok ? QString() : error);
            if (!ok)
                return;
            SetupParameters demo = self->settings();
            demo.ID = guid;
            self->m_pController->setSettings(demo);
            self->onDevicesChanged();
            self->showSetupDlg();
        });
}

// ---- Search cycle -----------------------------------------------------------------------------

void CEventDashboardDlg::onSearchData(SetupParameters struSearchParam)
{
    m_pController->searchWith(struSearchParam);
}

bool CEventDashboardDlg::canSearch() const
{
    // Without a manager there is nobody to ask; the view keeps what it shows. Behind the site
    // overview nobody looks at it: its waiting dialog must not come up over the overview.
    return searchMgr() != nullptr && !m_bInBackground;
}

void CEventDashboardDlg::setBackVisible(bool visible)
{
    m_pBtnBack->setVisible(visible);
    for (QShortcut* key : m_vecBackKeys)
        key->setEnabled(visible);
}

bool CEventDashboardDlg::isBackVisible() const
{
    return !m_pBtnBack->isHidden();
}

void CEventDashboardDlg::setInBackground(bool background)
{
    m_bInBackground = background;
}

void CEventDashboardDlg::ensurePassword(const std::string& deviceId)
{
    // Asked here, on the GUI thread, when no password is known yet; never again after the device
    // refused one (the search then fails without sending it, and the banner offers to enter one).
    Drumvel::CDeviceRegistry::Instance().ensurePassword(deviceId);
}

void CEventDashboardDlg::showSettings(const SetupParameters& settings)
{
    setShownDevice(settings.ID);
    showPeriodOf(settings);
    updateFirstStart();
}

namespace {

PeriodChoice settingsPeriod(const SetupParameters& settings)
{
    return PeriodChoice::named(settings.Is7days ? PeriodName::Last7Days : PeriodName::Last31Days);
}

} // namespace

void CEventDashboardDlg::showPeriodOf(const SetupParameters& settings)
{
    m_optPicked.reset();
    m_optBucket.reset();
    if (!settings.ID.empty()) {
        if (const std::optional<StoredPeriod> kept =
                CPeriodChoiceStore::Instance().load(settings.ID)) {
            m_optBucket = kept->bucket;
            if (kept->choice != settingsPeriod(settings) || kept->bucket)
                m_optPicked = kept->choice;
        }
    }
    m_pPeriodPicker->setChoice(m_optPicked ? *m_optPicked : settingsPeriod(settings));
    updateBucketChoices();
}

CSearchPlan CEventDashboardDlg::pickedPlan(const PeriodChoice& choice, const QDateTime& now,
                                           const std::string& device) const
{
    // A picked period is asked in the windows the device accepts (31 days until it said), by the
    // bucket chosen for it; hours only once the device said it counts them.
    PeriodPlanInput picked;
    picked.choice = choice;
    picked.now = now;
    picked.locale = QLocale();
    picked.device = capabilitiesOf(device);
    picked.bucket = m_optBucket;
    CSearchPlan plan = searchPlanOf(planPeriod(picked));
    // Not known yet: the search asks once its figures are in, for the hours of the week.
    plan.setLearnsCapabilities(!picked.device.known);
    return plan;
}

PeriodChoice CEventDashboardDlg::shownChoice() const
{
    return m_optPicked ? *m_optPicked : settingsPeriod(settings());
}

void CEventDashboardDlg::keepPick(const PeriodChoice& choice)
{
    const std::string& device = settings().ID;
    if (choice == settingsPeriod(settings()) && !m_optBucket) {
        m_optPicked.reset();
        if (!device.empty())
            CPeriodChoiceStore::Instance().remove(device);
    } else {
        m_optPicked = choice;
        if (!device.empty())
            CPeriodChoiceStore::Instance().save(device, StoredPeriod{choice, m_optBucket});
    }
}

void CEventDashboardDlg::periodPicked(const PeriodChoice& choice)
{
    // A bucket chosen for another period does not carry over: the new one's length decides.
    m_optBucket.reset();
    keepPick(choice);
    updateBucketChoices();
    refreshNow();
}

void CEventDashboardDlg::bucketPicked(std::optional<TimeBucket> bucket)
{
    if (bucket == m_optBucket)
        return;
    m_optBucket = bucket;
    keepPick(shownChoice());
    refreshNow();
}

DeviceCapabilities CEventDashboardDlg::capabilitiesOf(const std::string& deviceId) const
{
    const auto it = m_capabilities.find(deviceId);
    return it == m_capabilities.end() ? DeviceCapabilities() : it->second;
}

void CEventDashboardDlg::updateBucketChoices()
{
    if (!m_pPeriodPicker)
        return;
    const ResolvedPeriod period =
        resolvePeriod(shownChoice(), m_pController->now(), QLocale());
    const std::vector<std::string>& spans = capabilitiesOf(settings().ID).timeSpanTypes;
    m_pPeriodPicker->setBucketChoices(offeredBuckets(period.current, spans),
                                      chooseBucket(period.current, spans), m_optBucket);
}

void CEventDashboardDlg::askCapabilities(const std::string& deviceId)
{
    if (deviceId.empty() || m_capabilities.count(deviceId) || m_capabilitiesAsked.count(deviceId) ||
        !searchMgr())
        return;
    const int serial = ++m_iCapabilitiesSerial;
    m_capabilitiesAsked[deviceId] = serial;
    // The task owns its copies and the flag: the view may be gone when it answers.
    using Answer = std::pair<bool, DeviceCapabilities>;
    const std::shared_ptr<std::atomic<bool>> cancel = m_pCancelCapabilities;
    const QFuture<Answer> future = QtConcurrent::run([deviceId, cancel] {
        DeviceCapabilities caps;
        const bool answered = CEventSearchMgr::knownCapabilities(deviceId, caps, cancel.get());
        return Answer(answered, caps);
    });
    auto* watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcher<Answer>::finished, this, [this, watcher, deviceId, serial] {
        watcher->deleteLater();
        const auto asked = m_capabilitiesAsked.find(deviceId);
        if (asked == m_capabilitiesAsked.end() || asked->second != serial)
            return;
        m_capabilitiesAsked.erase(asked);
        const Answer answer = watcher->result();
        capabilitiesAnswered(deviceId, answer.second, answer.first);
    });
    watcher->setFuture(future);
}

void CEventDashboardDlg::capabilitiesAnswered(const std::string& deviceId,
                                              const DeviceCapabilities& caps, bool answered)
{
    // A device that did not answer is asked again the next time it is shown.
    if (!answered)
        return;
    m_capabilities[deviceId] = caps;
    if (deviceId != settings().ID)
        return;
    // A zoom drawn from the points at hand is read again where the device has a finer bucket.
    if (m_zoom.active && !m_zoom.model) {
        const TimeBucket finer = chooseBucket(m_zoom.range, caps.timeSpanTypes);
        if (finer < m_model.pointBucket()) {
            if (searchMgr() && searchMgr()->isSearching())
                return;
            readZoom(m_zoom.range, finer);
            return;
        }
    }
    const ResolvedPeriod period = resolvePeriod(shownChoice(), m_pController->now(), QLocale());
    const TimeBucket before = chooseBucket(period.current, {});
    const TimeBucket now = chooseBucket(period.current, caps.timeSpanTypes);
    updateBucketChoices();
    // A short pick shown by day is asked again by hour now that the device says it counts them;
    // after the search under way, which a refresh now would be dropped for.
    if (!m_optPicked || (before == now && m_optBucket != TimeBucket::Hour))
        return;
    if (searchMgr() && searchMgr()->isSearching())
        m_bSearchAgain = true;
    else
        refreshNow();
}

void CEventDashboardDlg::showNoSettings()
{
    ui->m_pWidMultiBarChart->ClearData();
    ui->m_pWidLineChart->ClearData();
    ui->m_pTableViewData->Clear();
    if (m_pWeekHours)
        m_pWeekHours->clear();
    resetView();
    setStale(false);
    setPanelNotices(QString(), QString());
    m_pSearchBanner->hide();
}

void CEventDashboardDlg::startSearch(const SetupParameters& struSearchParam)
{
    CEventSearchMgr* pMgr = searchMgr();
    if (!pMgr) {
        m_pController->searchAbandoned();
        return;
    }
    ui->m_pWidLineChart->setParentWidget(this, lineChartOffset());
    ui->m_pLabelStatisticTime->setText(statisticsDateText());

    pMgr->clearResults();

    // The record's own period, with the trend's and the usual range's periods beside it.
    PlanInput input;
    input.settings = struSearchParam;
    // The hours of the week where the device counts hours; not known yet, the search asks once
    // its figures are in.
    input.device = capabilitiesOf(struSearchParam.ID);
    input.learnCapabilities = !input.device.known;
    // The modal waiting dialog runs until the search ends; its event loop still delivers timers
    // and signals, which the controller keeps for later.
    const QPointer<CEventDashboardDlg> self(this);
    CSearchPlan plan = CSearchPlan::make(input);
    m_strSearchedPeriod.clear();
    if (m_optPicked) {
        plan = pickedPlan(*m_optPicked, m_pController->now(), struSearchParam.ID);
        m_strSearchedPeriod = periodCacheKey(*m_optPicked, plan.bucket());
    }
    // A picked period's windows that are over are read from the cache, and kept there.
    pMgr->setWindowCache(&CResultCache::Instance());
    pMgr->search(struSearchParam.ID, plan);
    // The client may have closed while the dialog ran: then this view and its manager are gone.
    if (!self)
        return;

    if (!searchMgr()) {
        m_pController->searchAbandoned();
        return;
    }

    SearchResults results = pMgr->takeResults();
    if (pMgr->wasCancelled())
        results.setCancelled(true);
    finishSearch(std::move(results), struSearchParam);
}

void CEventDashboardDlg::finishSearch(SearchResults results,
                                      const SetupParameters& struSearchParam)
{
    using Outcome = CDashboardController::SearchOutcome;
    m_lastFailure = results.failure() ? *results.failure() : SearchFailure();
    const QDateTime now = results.fetched().isValid() ? results.fetched() : m_pController->now();
    if (results.cancelled()) {
        m_pController->searchEnded(Outcome::Cancelled);
        return;
    }
    if (!results.succeeded()) {
        m_pController->searchEnded(Outcome::Failed);
        return;
    }

    // Handed over, not copied: the worker that models the results frees their records.
    auto shared = std::make_shared<SearchResults>(std::move(results));
    const QPointer<CEventDashboardDlg> self(this);
    CDashboardModel model = buildModelAside(shared, struSearchParam, now);
    // The answers as the device sent them go to the cache's own thread once the records are
    // freed, so that the two large copies are not held at once.
    // The figures are kept for what they answer: the stored setting's 7 or 31 days, or the
    // period picked.
    const std::string picked =
        shared->plan().answersTheSetting() ? std::string() : m_strSearchedPeriod;
    if (shared->plan().answersTheSetting() || !picked.empty())
        CResultCache::Instance().storeLater(struSearchParam, now, cachedAnswersOf(*shared), picked);
    shared.reset();
    // The client may have closed while the model was built.
    if (!self)
        return;
    presentModel(std::move(model));
    m_pController->searchEnded(Outcome::Drawn, now);
    if (!self)
        return;
    // Asked for a pick only (the setting's days are counted by day in any case), once a search
    // went through: a device that refuses the password is told so by the search's own words.
    if (m_optPicked)
        askCapabilities(struSearchParam.ID);
    if (m_bSearchAgain) {
        m_bSearchAgain = false;
        QTimer::singleShot(0, this, [this] { refreshNow(); });
    }
}

void CEventDashboardDlg::showSearchEnd(CDashboardController::SearchOutcome outcome)
{
    using Outcome = CDashboardController::SearchOutcome;
    const CDashboardController& state = *m_pController;
    switch (outcome) {
    case Outcome::Cancelled:
        // The figures of the search before stay: they are still the latest the device gave.
        TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance()
            .ShowInformationAtScreenRightBottom(tr("SearchCancelled"), this, false, false, false);
        if (state.figuresState() == FiguresState::Loading) {
            // Nobody failed: the user ended the wait, and the refresh will ask again.
            ui->m_pLabelCountNum->setText(totalText(std::nullopt));
            setPanelNotices(tr("NoFiguresYetCancelled"), tr("NoFiguresYetCancelled"));
        }
        break;
    case Outcome::Failed:
        showSearchFailure(m_lastFailure);
        // What was shown stays, dimmed and marked with its age; nothing is never drawn as 0.
        if (state.figuresState() == FiguresState::Stale) {
            setStale(true);
            m_pStatusLine->setFetched(state.figuresFetched(), false);
        } else {
            ui->m_pLabelCountNum->setText(totalText(std::nullopt));
            setPanelNotices(tr("NoFiguresYet"), tr("NoFiguresYet"));
        }
        m_pSearchBanner->showSearchFailure(m_lastFailure.code, state.now(), state.nextSearch(),
                                           state.figuresState() == FiguresState::Stale
                                               ? state.figuresFetched()
                                               : QDateTime());
        break;
    case Outcome::Drawn:
        if (m_model.hasClampedCount())
            TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance()
                .ShowInformationAtScreenRightBottom(tr("CountsCut"), this, false, false, false);
        // A period without events is a counted 0, said in words over the empty charts.
        ui->m_pLabelCountNum->setText(totalText(m_model.total(), m_model.totalClamped()));
        setPanelNotices(m_model.total() == 0 ? (state.figuresSettings().Is7days
                                                    ? tr("NoEventsLast7Days")
                                                    : tr("NoEventsLast31Days"))
                                             : QString(),
                        QString());
        setStale(false);
        m_pSearchBanner->hide();
        if (m_optPicked)
            m_pStatusLine->setPeriod(m_model.period(), periodTitle(m_optPicked->name));
        else
            m_pStatusLine->setPeriod(m_model.period());
        m_pStatusLine->setFetched(state.figuresFetched(), true);
        break;
    }
}

void CEventDashboardDlg::onCacheWritten()
{
    if (CResultCache::Instance().problem().kind == StoreFileProblem::Kind::InUse) {
        updateSettingsBanner();
        m_timerStoreRetry.start();
    }
}

void CEventDashboardDlg::showSearchFailure(const SearchFailure& failure)
{
    const Vorlek::Error::ErrorCode& code = failure.code;
    if (code.second == 0)
        return;
    const Pelgast::CErrorInfoMgr& texts = Vorlek::CSingleton<Pelgast::CErrorInfoMgr>::Instance();
    VLOG_WARN("search of device %s failed: %s (error %d-%d)", settings().ID.c_str(),
              texts.GetLogTextByCode(code.first, code.second).toUtf8().constData(), code.first,
              code.second);
    const QString message = tr("SearchingTheDataFailed") + QLatin1Char(' ') +
                            texts.GetErrorInfoByCode(code.first, code.second);
    TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance()
        .ShowInformationAtScreenRightBottom(message, this, false, false, false);
}

void CEventDashboardDlg::presentResults(const Trelvon::BAResultByTime& struByTime,
                                        const Trelvon::BAResultByEventType& struByEventType,
                                        const Trelvon::BAResultByTask& struByTask,
                                        const SetupParameters& struSearchParam,
                                        const Trelvon::BAResultByEventType* pPreviousByEventType,
                                        const Trelvon::BAResultByTime* pUsualByTime)
{
    presentResults(CDashboardModel::resultsOf(struByTime, struByEventType, struByTask,
                                              pPreviousByEventType, pUsualByTime),
                   struSearchParam);
}

void CEventDashboardDlg::presentResults(const SearchResults& results,
                                        const SetupParameters& struSearchParam)
{
    present(results, struSearchParam, QDate::currentDate(), QDateTime::currentDateTime());
}

void CEventDashboardDlg::present(const SearchResults& results,
                                 const SetupParameters& struSearchParam, const QDate& today,
                                 const QDateTime& fetched)
{
    presentModel(CDashboardModel::build(results, struSearchParam, today, fetched));
}

CDashboardModel CEventDashboardDlg::buildModelAside(std::shared_ptr<SearchResults> results,
                                                     const SetupParameters& struSearchParam,
                                                     const QDateTime& fetched)
{
    // A result of 100 000 tasks takes a tenth of a second to model and as long to free: both on a
    // worker, while this thread keeps painting and answering. The view counts as searching
    // meanwhile (a Save waits for the end). The worker frees the records; the answers stay.
    const QFuture<CDashboardModel> future =
        QtConcurrent::run([results = std::move(results), param = struSearchParam, fetched] {
            CDashboardModel model =
                CDashboardModel::build(*results, param, fetched.date(), fetched);
            results->dropRecords();
            returnFreedMemory();
            return model;
        });
    if (!future.isFinished()) {
        m_bModelling = true;
        QFutureWatcher<CDashboardModel> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        const QPointer<CEventDashboardDlg> self(this);
        if (!future.isFinished())
            loop.exec();
        if (self)
            m_bModelling = false;
    }
    return future.result();
}

void CEventDashboardDlg::presentModel(CDashboardModel model)
{
    // The model shown so far is freed on a worker (a large one takes tens of milliseconds); the
    // table lets go of its rows when it takes the new ones.
    auto previous = std::make_shared<CDashboardModel>(std::move(m_model));
    m_model = std::move(model);
    m_iEventTypeCount = static_cast<int>(m_model.keys().size());
    // A new search keeps the drill-down while its type or task is still there.
    const DashboardFilter kept = m_model.kept(m_filter);
    // The lines the chosen type hid come back with the filter's end.
    if (m_filter.kind == DashboardFilter::Kind::Type && kept != m_filter)
        ui->m_pWidLineChart->ShowAllSeries();
    m_filter = kept;
    updateFilterChip();
    // New figures end the zoom: its stretch may no longer be among them.
    m_zoom = LineZoom();
    updateZoomChip();
    m_bFiguresDrawn = true;
    updatePickerShown();

    showLineChart();
    showBarChart();
    showTaskTable();
    showWeekHours();
    emit dashboardModelChanged();
    if (previous->taskRows().size() > kFreeAsideRows)
        QtConcurrent::run([previous = std::move(previous)]() mutable {
            previous.reset();
            returnFreedMemory();
        });
}

void CEventDashboardDlg::showFigures()
{
    if (m_pTypeTable)
        m_pTypeTable->setModel(m_model);
    if (m_pDayTable)
        m_pDayTable->setModel(m_model);
    if (!m_pLabelTrend)
        return;
    // No trend before the first search, and none while the per-type counts are missing.
    m_pLabelTrend->setVisible(m_model.hasTypeCounts());
    const CountTrend& trend = m_model.totalTrend();
    m_pLabelTrend->setText(trend.text(m_model.dayCount()));
    m_pLabelTrend->setToolTip(trend.kind == CountTrend::Kind::Unavailable
                                  ? tr("The previous period could not be read.")
                                  : m_model.previousCountText(trend.previous));
}

bool CEventDashboardDlg::exportTo(const QString& filePath, const QString& deviceName,
                                  QString& error)
{
    return CDashboardExporter::write(m_model, deviceName, filePath, error);
}

void CEventDashboardDlg::onExportClicked(bool csvOnly)
{
    const QString csv = tr("CSV file (*.csv)");
    const QString png = tr("PNG picture (*.png)");
    const QString pdf = tr("PDF report (*.pdf)");
    QString filter = csv;
    const QString base = defaultExportBaseName();
    QString filePath = QFileDialog::getSaveFileName(
        this, tr("Export the dashboard"), base + QStringLiteral(".csv"),
        csvOnly ? csv : QStringList{csv, png, pdf}.join(QStringLiteral(";;")), &filter);
    if (filePath.isEmpty())
        return;
    if (CDashboardExporter::formatOfFile(filePath) == CDashboardExporter::Format::Unknown)
        filePath += filter == png   ? QStringLiteral(".png")
                    : filter == pdf ? QStringLiteral(".pdf")
                                    : QStringLiteral(".csv");

    QString deviceName = QString::fromStdString(m_model.deviceId());
    if (const auto device = Drumvel::CDeviceRegistry::Instance().find(m_model.deviceId()))
        deviceName = QString::fromStdString(device->name);
    else if (m_model.deviceId().empty())
        deviceName = shownDeviceName();
    QString error;
    const QString message = exportTo(filePath, deviceName, error)
                                ? tr("The dashboard was written to \"%1\".").arg(filePath)
                                : error;
    TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance()
        .ShowInformationAtScreenRightBottom(message, this, false, false, false);
}

void CEventDashboardDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitLayoutToHeight();
}

void CEventDashboardDlg::buildPanels()
{
    // The dashboard's panels, one row each: where it goes, its title row, its body (a chart or
    // the task table, from the form or made here), its notice, its table toggle, and the plot
    // height it asks for before the others grow. A new chart is one row here and its show…
    // function; its look comes from the panel's parts.
    using Kind = CChartTableToggle::Kind;
    struct PanelRow
    {
        const char* name;
        QWidget* column;
        CChartPanel::Parts parts;
        std::optional<Kind> toggle;
        const char* tableName;
        int wantedPlot;
    };
    const auto parts = [](const char* titleName, const QString& title, const char* captionName,
                          const QString& caption, QWidget* header, QWidget* body, bool chart,
                          const char* noticeName) {
        CChartPanel::Parts p;
        p.titleName = QString::fromLatin1(titleName);
        p.title = title;
        p.captionName = QString::fromLatin1(captionName);
        p.caption = caption;
        p.header = header;
        p.body = body;
        p.bodyIsChart = chart;
        p.noticeName = QString::fromLatin1(noticeName);
        return p;
    };
    m_pWeekHours = new Zentora::CHeatMapChart(ui->widget_1);
    m_pWeekHours->setObjectName(QStringLiteral("m_pWidWeekHours"));
    m_pWeekHours->setAccessibleName(tr("When events happen: events per weekday and hour"));
    std::vector<QColor> ramp;
    for (int rgb : ChartPalette::heatRamp())
        ramp.push_back(QColor::fromRgb(static_cast<QRgb>(rgb)));
    m_pWeekHours->setRamp(ramp);
    const PanelRow rows[] = {
        {"m_pBarChart", ui->widget,
         parts("m_pLabelEventCount", tr("HVPztbIpGtGwTNEBGw"), "m_pLabLineTitle",
               tr("ZciKMEDrkYrxDMsFP"), nullptr, ui->m_pWidMultiBarChart, true,
               "m_pLabelBarNotice"),
         Kind::ByType, "m_pTableByType", 0},
        {"m_pLineChart", ui->widget,
         parts("m_pLabelEventTime", tr("EventTime"), "m_pLabBarTitle", tr("CCvfNDIqCXAmHaWfwf"),
               ui->widget_11, ui->m_pWidLineChart, true, "m_pLabelLineNotice"),
         Kind::ByDay, "m_pTableByDay", kLineChartWantedPlot},
        {"m_pTableWid", ui->widget_1,
         parts("m_pLabelRiskAssessment", tr("TrRBgmngXNGrJSiHd"), "", QString(), nullptr,
               ui->m_pTableViewData, false, "m_pLabelTableNotice"),
         std::nullopt, nullptr, 0},
        // Under the task table: seven short rows need less height than width.
        {"m_pWeekHoursWid", ui->widget_1,
         parts("m_pLabelWeekHours", tr("When events happen"), "m_pLabWeekHoursCaption",
               QString(), nullptr, m_pWeekHours, true, "m_pLabelWeekHoursNotice"),
         Kind::ByWeekHour, "m_pTableByWeekHour", 0},
    };
    for (const PanelRow& row : rows) {
        auto* panel = new CChartPanel(QString::fromLatin1(row.name), row.parts, row.column);
        const bool weekHours = row.parts.body == m_pWeekHours;
        // Heights are the view's to give (balancePanels), not the body's wish; the heat map
        // under the task table takes the height its rows ask and the table the rest.
        // Nor does the heat map widen the task table's column: its title row gives way.
        panel->setSizePolicy(weekHours ? QSizePolicy::Ignored : QSizePolicy::Preferred,
                             weekHours ? QSizePolicy::Fixed : QSizePolicy::Ignored);
        if (auto* box = qobject_cast<QBoxLayout*>(row.column->layout()))
            box->addWidget(panel, weekHours ? 0 : 1);
        if (weekHours) {
            m_pWeekHoursPanel = panel;
            // Seven rows of 16 px, the hours and the legend; the task table takes the rest.
            const int line = m_pWeekHours->fontMetrics().height();
            panel->setFixedHeight(panel->titleRow()->sizeHint().height() + 7 * 16 + 2 * line +
                                  line / 2 + 40);
            // Its stretch's dates give way to the column's width (they are in its tool tip).
            if (QLabel* caption = panel->captionLabel())
                caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        }
        PanelEntry entry;
        entry.panel = panel;
        entry.chart = qobject_cast<Zentora::CXYChartBaseWithZoom*>(row.parts.body);
        entry.wantedPlot = row.wantedPlot;
        if (entry.chart)
            entry.chart->SetLeastPlotHeight(kLeastPlotHeight);
        if (row.toggle)
            entry.toggle = new CChartTableToggle(*row.toggle, row.parts.body, panel->titleRow(),
                                                 QString::fromLatin1(row.tableName), this);
        m_vecPanels.push_back(entry);
    }
    m_pTypeTable = m_vecPanels[0].toggle;
    m_pDayTable = m_vecPanels[1].toggle;
    m_pWeekHourTable = m_vecPanels[3].toggle;
    ui->widget->installEventFilter(this);
}

void CEventDashboardDlg::fitLayoutToHeight()
{
    const int compact = height() < kRoomyHeight ? 1 : 0;
    if (!ui || compact == m_iCompact)
        return;
    m_iCompact = compact;
    const FormSpacing& s = compact ? kCompactSpacing : kRoomySpacing;

    if (QLayout* pBg = ui->m_pWidBg->layout()) {
        pBg->setContentsMargins(s.sideMargin, 0, s.sideMargin, s.bottomMargin);
        pBg->setSpacing(s.rowSpacing);
    }
    if (QLayout* pTitle = ui->m_pTitleWid->layout())
        pTitle->setContentsMargins(0, s.titleTop, 0, 0);
    ui->m_pShowWid->layout()->setSpacing(s.panelSpacing);
    ui->widget->layout()->setSpacing(s.chartSpacing);
    for (const PanelEntry& entry : m_vecPanels)
        entry.panel->setCompact(compact == 1);
    queueBalance();
}

void CEventDashboardDlg::queueBalance()
{
    if (m_bBalanceQueued)
        return;
    m_bBalanceQueued = true;
    QTimer::singleShot(0, this, &CEventDashboardDlg::balancePanels);
}

void CEventDashboardDlg::balancePanels()
{
    m_bBalanceQueued = false;
    auto* column = ui ? qobject_cast<QBoxLayout*>(ui->widget->layout()) : nullptr;
    if (!column)
        return;
    struct Need
    {
        int index;   // in the column's layout
        int besides; // the panel's height outside its plot
        int wanted;
        int height = 0;
    };
    std::vector<Need> needs;
    for (const PanelEntry& entry : m_vecPanels) {
        const int index = column->indexOf(entry.panel);
        if (index < 0 || entry.panel->isHidden())
            continue;
        // A chart shown as a table: the table stands for the plot.
        const bool table = entry.toggle && entry.toggle->showsTable();
        QWidget* body = table ? static_cast<QWidget*>(entry.toggle->table()) : entry.panel->body();
        // Counted with whole labels: the chart shortens them itself when its plot would be short.
        const int inBody =
            entry.chart && !table ? entry.chart->heightBesidesPlotWithWholeLabels() : 0;
        needs.push_back({index, entry.panel->height() - body->height() + inBody, entry.wantedPlot});
    }
    if (needs.empty())
        return;
    int rest = ui->widget->contentsRect().height() -
               column->spacing() * static_cast<int>(needs.size() - 1);
    for (Need& n : needs) {
        n.height = n.besides + kLeastPlotHeight;
        rest -= n.height;
    }
    if (rest < 0) {
        // Too short for every panel's whole parts: those that ask first keep theirs, the others
        // share what is left (a chart then shortens its labels to keep its least plot).
        int others = 0;
        for (const Need& n : needs)
            others += n.wanted > 0 ? 0 : n.height;
        for (Need& n : needs)
            if (n.wanted <= 0 && others > 0)
                n.height = std::max(1, n.height + rest * n.height / others);
        rest = 0;
    }
    for (Need& n : needs) {
        const int more = std::clamp(n.wanted - kLeastPlotHeight, 0, std::max(rest, 0));
        n.height += more;
        rest -= more;
    }
    // The rest raises the lowest plots first, until they are level.
    while (rest > 0) {
        int lowest = std::numeric_limits<int>::max();
        int next = std::numeric_limits<int>::max();
        int atLowest = 0;
        for (const Need& n : needs) {
            const int plot = n.height - n.besides;
            if (plot < lowest) {
                next = lowest;
                lowest = plot;
                atLowest = 1;
            } else if (plot == lowest) {
                ++atLowest;
            } else {
                next = std::min(next, plot);
            }
        }
        const int step = next == std::numeric_limits<int>::max()
                             ? rest / atLowest
                             : std::min(next - lowest, rest / atLowest);
        if (step <= 0) {
            // Less than a pixel each: the first lowest takes what is left.
            for (Need& n : needs)
                if (n.height - n.besides == lowest) {
                    n.height += rest;
                    break;
                }
            break;
        }
        for (Need& n : needs)
            if (n.height - n.besides == lowest) {
                n.height += step;
                rest -= step;
            }
    }
    // The panels ignore their own size hints: the stretches are their heights.
    for (const Need& n : needs)
        if (column->stretch(n.index) != std::max(1, n.height))
            column->setStretch(n.index, std::max(1, n.height));
}

bool CEventDashboardDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (ui && event) {
        if (event->type() == QEvent::Resize) {
            if (watched == ui->widget)
                queueBalance();
            for (const PanelEntry& entry : m_vecPanels)
                if (watched == entry.panel->body())
                    queueBalance();
            if (watched == ui->m_pShowWid && m_pStaleVeil)
                m_pStaleVeil->setGeometry(ui->m_pShowWid->rect());
            if (watched == ui->m_pShowWid && m_pFirstStart)
                m_pFirstStart->setGeometry(ui->m_pShowWid->rect());
            if (watched == ui->m_pWidLineChart)
                ui->m_pWidLineChart->RepaintReport();
            else if (watched == ui->m_pWidMultiBarChart)
                ui->m_pWidMultiBarChart->RepaintReport();
        } else if (event->type() == QEvent::Leave && watched == ui->m_pWidLineChart) {
            ui->m_pWidLineChart->deleteInfo();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Presentation -----------------------------------------------------------------------------

void CEventDashboardDlg::resetView()
{
    // The empty charts keep the stored period; before any settings nothing is counted yet.
    m_model = CDashboardModel::empty(QDate::currentDate(), settings().Is7days);
    ui->m_pLabelCountNum->setText(tr("NoSettingsYet"));
    ui->m_pLabelStatisticTime->clear();

    if (Vorlek::CSingleton<Drumvel::CConfigMgr>::Instance().iCompactLayout != 1)
        ui->m_pWidMultiBarChart->setChartMargin(60, 60, 60, 133);

    TarnelGUIToolkit::CTableWidget* pTable = ui->m_pTableViewData;
    pTable->SetHeaderLabels(
        QStringList{tr("Task"), tr("DISrACWDGYpcjcygGB"), tr("RlDEpLwyacQciTuaX")});
    pTable->setColumnWidth(0, 200);
    pTable->setColumnWidth(1, 180);
    pTable->setColumnWidth(2, 160);
    pTable->header()->setStretchLastSection(true);
    // Sorted by a click on a title; the columns follow the table's width once it is shown.
    pTable->SetSortable(true);
    pTable->SetFitColumns(true);

    const std::vector<std::string> defaultKeys = getEventTypeList(defaultEventTypeList());
    showEmptyBarChart(defaultKeys);
    showEmptyLineChart(settings().Is7days);

    if (m_vecColorLabel.empty() && m_vecTitleLabel.empty()) {
        m_vecColorLabel = {
            ui->m_pLabelColorOne,      ui->m_pLabelColorTwo,      ui->m_pLabelColorThree,
            ui->m_pLabelColorFour,     ui->m_pLabelColorFive,     ui->m_pLabelColorSix,
            ui->m_pLabelColorSeven,    ui->m_pLabelColorEight,    ui->m_pLabelColorNine,
            ui->m_pLabelColorTen,      ui->m_pLabelColorEleven,   ui->m_pLabelColorTwelve,
            ui->m_pLabelColorThirteen, ui->m_pLabelColorFourteen, ui->m_pLabelColorFifteen};
        m_vecTitleLabel = {
            ui->m_pLabelTitleOne,      ui->m_pLabelTitleTwo,      ui->m_pLabelTitleThree,
            ui->m_pLabelTitleFour,     ui->m_pLabelTitleFive,     ui->m_pLabelTitleSix,
            ui->m_pLabelTitleSeven,    ui->m_pLabelTitleEight,    ui->m_pLabelTitleNine,
            ui->m_pLabelTitleTen,      ui->m_pLabelTitleEleven,   ui->m_pLabelTitleTwelve,
            ui->m_pLabelTitleThirteen, ui->m_pLabelTitleFourteen, ui->m_pLabelTitleFifteen};
        m_pLegend = new CEventDashboardLegend(ui->widget_11, m_vecColorLabel, m_vecTitleLabel,
                                              ui->m_pWidLineChart);
    }

    ui->widget_11->hide();
    for (QLabel* pLabel : m_vecColorLabel)
        pLabel->hide();
    for (QLabel* pLabel : m_vecTitleLabel)
        pLabel->hide();

    ui->m_pWidLineChart->setParentWidget(this, lineChartOffset());
    emit dashboardModelChanged();
}

QPoint CEventDashboardDlg::lineChartOffset() const
{
    return ui->m_pWidLineChart->mapTo(this, QPoint(0, 0));
}

void CEventDashboardDlg::showEmptyBarChart(const std::vector<std::string>& keys)
{
    CEventDashboardMultiBarChart* pChart = ui->m_pWidMultiBarChart;
    pChart->SetMaxZoomXSize(kMaxZoomXSize);
    QStringList names;
    for (const std::string& key : keys)
        names << nameOfKey(key);
    pChart->SetXItemsInPC(names);
    pChart->SetChartAttribute(4, true);
    pChart->SetYAxisTitle(tr("TheNumberOfDGXHXSVX"));
    pChart->SetXAxisTitle(tr("Event"));
    pChart->SetYAxisScale(0.0, 100.0);
    pChart->DrawReport();
    pChart->installEventFilter(this);
}

void CEventDashboardDlg::showEmptyLineChart(bool is7Days)
{
    CEventDashboardLineChart* pChart = ui->m_pWidLineChart;
    const QStringList labels = periodDateLabels(is7Days);
    pChart->SetMaxZoomXSize(kMaxZoomXSize);
    pChart->SetXItemsByStringList(labels);
    pChart->SetChartAttribute(4, true);
    pChart->SetYAxisTitle(tr("TheNumberOfDGXHXSVX"));
    pChart->SetXAxisTitle(tr("Time"));
    pChart->SetYAxisScale(0.0, 100.0);
    pChart->DrawReport();
    pChart->installEventFilter(this);
}

void CEventDashboardDlg::showLineChart()
{
    CEventDashboardLineChart* pChart = ui->m_pWidLineChart;
    pChart->ClearData();
    // The legend's entries change their visibility only where it changes: showing a hidden
    // widget lays out every layout above it at once, and hiding thirty labels to show them again
    // did so thirty times per refresh.
    const auto showLegendEntries = [this](size_t count) {
        for (size_t i = 0; i < m_vecColorLabel.size(); ++i)
            m_vecColorLabel[i]->setVisible(i < count);
        for (size_t i = 0; i < m_vecTitleLabel.size(); ++i)
            m_vecTitleLabel[i]->setVisible(i < count);
    };

    const CDashboardModel& model = lineModel();
    if (!model.hasDayCounts()) {
        showLegendEntries(0);
        titleLineChart(TimeBucket::Day);
        showEmptyLineChart(m_model.is7Days());
        return;
    }

    // The points shown: all of them, or the zoom's stretch.
    const int count = model.pointCount();
    const int first = m_zoom.active ? std::clamp(m_zoom.first, 0, std::max(count - 1, 0)) : 0;
    const int last = m_zoom.active ? std::clamp(m_zoom.last, first, std::max(count - 1, 0))
                                   : count - 1;
    const int shown = count > 0 ? last - first + 1 : 0;
    const QStringList labels = model.pointNames().mid(first, shown);
    const QStringList allNames = model.keyNames();
    QVector<QVector<double>> series;
    QStringList names;
    const size_t lineCount =
        std::min(model.pointGrid().size(), static_cast<size_t>(std::max(m_iEventTypeCount, 0)));
    for (size_t k = 0; k < lineCount; ++k) {
        QVector<double> values;
        values.reserve(shown);
        const std::vector<int64_t>& row = model.pointGrid()[k];
        for (int p = first; p <= last && static_cast<size_t>(p) < row.size(); ++p)
            values << static_cast<double>(row[static_cast<size_t>(p)]);
        series << values;
        names << allNames.at(static_cast<int>(k));
    }

    if (!labels.isEmpty()) {
        pChart->SetXItemsByStringList(labels);
        const int anchor = lastDayStart(model);
        pChart->SetAxisLabels(model.pointAxisLabels().mid(first, shown),
                              anchor >= first && anchor <= last ? anchor - first : -1);
    }
    pChart->SetYAxisTitle(tr("TheNumberOfDGXHXSVX"));
    pChart->SetXAxisTitle(tr("Time"));
    pChart->SetChartAttribute(4, true);
    markDays(model, first, shown, lineCount == 1);
    titleLineChart(model.pointBucket());
    pChart->SetPointBucket(model.pointBucket());
    pChart->SetLineData(series, names);
    const int chosen = m_filter.kind == DashboardFilter::Kind::Type
                           ? model.keyIndex(m_filter.id)
                           : -1;
    if (chosen >= 0 && static_cast<size_t>(chosen) < lineCount) {
        for (int s = 0; s < static_cast<int>(lineCount); ++s)
            pChart->SetSeriesVisible(s, s == chosen);
        pChart->setAccessibleDescription(
            pChart->accessibleDescription() + QLatin1Char(' ') +
            tr("Filtered: only %1 is shown.").arg(model.filterName(m_filter)));
    }
    if (m_zoom.active && m_pZoomChip)
        pChart->setAccessibleDescription(pChart->accessibleDescription() + QLatin1Char(' ') +
                                         m_pZoomChip->accessibleName() + QLatin1Char('.'));

    // More types than swatches: no legend rather than a wrong one.
    const size_t n = model.keys().size();
    if (n <= m_vecColorLabel.size() && n <= m_vecTitleLabel.size() &&
        n <= static_cast<size_t>(names.size())) {
        ui->widget_11->show();
        for (size_t i = 0; i < n; ++i) {
            // A narrow window cuts long names in the legend row (sync); the full name stays at
            // hand in the tool tip, and a name already shown keeps its cut.
            QLabel* title = m_vecTitleLabel[i];
            const QString& name = names.at(static_cast<int>(i));
            if (title->toolTip() != name || title->text().isEmpty()) {
                title->setText(name);
                title->setToolTip(name);
            }
        }
        showLegendEntries(n);
        // Swatches follow their lines' colours (the two-type order differs from the form's).
        m_pLegend->sync();
    } else {
        showLegendEntries(0);
    }
}

void CEventDashboardDlg::titleLineChart(TimeBucket bucket)
{
    if (m_vecPanels.size() < 2)
        return;
    QLabel* title = m_vecPanels[1].panel->titleLabel();
    QLabel* caption = m_vecPanels[1].panel->captionLabel();
    switch (bucket) {
    case TimeBucket::Hour:
        setPanelTitle(title, caption, tr("Events by Hour"), tr("Number of Events per Hour"));
        break;
    case TimeBucket::Week:
        setPanelTitle(title, caption, tr("Events by Week"), tr("Number of Events per Week"));
        break;
    case TimeBucket::Month:
        setPanelTitle(title, caption, tr("Events by Month"), tr("Number of Events per Month"));
        break;
    case TimeBucket::Day:
        setPanelTitle(title, caption, tr("EventTime"), tr("CCvfNDIqCXAmHaWfwf"));
        break;
    }
}

void CEventDashboardDlg::markDays(const CDashboardModel& model, int first, int count,
                                  bool oneLine)
{
    // The points the period holds only part of (today so far, a bucket cut by the period's
    // ends), and the days far from what the same weekday held in the four weeks before; chart
    // category c is point first + c.
    CEventDashboardLineChart* pChart = ui->m_pWidLineChart;
    QHash<int, QString> notes;
    QSet<int> partial;
    for (int c = 0; c < count; ++c) {
        const QString note = model.pointNote(first + c);
        if (!note.isEmpty())
            notes.insert(c, note);
        if (model.isPartialPoint(first + c))
            partial.insert(c);
    }
    pChart->SetPartialCategories(partial);
    pChart->SetCategoryNotes(notes);
    if (model.pointBucket() != TimeBucket::Day)
        return;
    std::vector<Zentora::CChartData::Mark> marks;
    std::vector<std::pair<double, double>> band;
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    for (int c = 0; c < count; ++c) {
        const size_t day = static_cast<size_t>(first + c);
        const UsualRange range =
            day < model.usualRanges().size() ? model.usualRanges()[day] : UsualRange();
        if (range.mark != UsualRange::Mark::None)
            marks.push_back({c, range.mark == UsualRange::Mark::High});
        band.emplace_back(range.known ? static_cast<double>(range.low) : unknown,
                          range.known ? static_cast<double>(range.high) : unknown);
    }
    pChart->SetCategoryMarks(marks);
    // The usual range belongs to the total: drawn only where one line is the total.
    if (oneLine && model.hasUsualRanges())
        pChart->SetBand(0, band);
}

void CEventDashboardDlg::zoomTo(int first, int last)
{
    const CDashboardModel& base = lineModel();
    const int offset = m_zoom.active ? m_zoom.first : 0;
    const int a = offset + std::min(first, last);
    const int b = offset + std::max(first, last);
    if (a == b || b >= base.pointCount())
        return;
    const TimeRange range{base.pointRange(a).start, base.pointRange(b).end};
    if (range.isEmpty())
        return;
    const DeviceCapabilities caps = capabilitiesOf(settings().ID);
    const TimeBucket finer = chooseBucket(range, caps.timeSpanTypes);
    if (finer >= base.pointBucket()) {
        // No finer bucket: the points at hand, fewer of them.
        m_zoom.active = true;
        m_zoom.range = range;
        m_zoom.first = a;
        m_zoom.last = b;
        updateZoomChip();
        showLineChart();
        // Whether the device counts hours is asked now; its answer may read the stretch again.
        if (!caps.known && chooseBucket(range, {timeSpanTypeOf(TimeBucket::Hour)}) <
                               base.pointBucket())
            askCapabilities(settings().ID);
        return;
    }
    readZoom(range, finer);
}

void CEventDashboardDlg::readZoom(const TimeRange& range, TimeBucket finer)
{
    const DeviceCapabilities caps = capabilitiesOf(settings().ID);
    // A finer bucket: the stretch's counts by time, asked of the device (nothing else changes).
    CEventSearchMgr* pMgr = searchMgr();
    if (!pMgr || pMgr->isSearching())
        return;
    PeriodPlanInput input;
    input.choice =
        PeriodChoice::custom(range.start.date(), range.end.addSecs(-1).date());
    input.now = m_pController->now();
    input.locale = QLocale();
    input.device = caps;
    input.kinds = {RequestKind::CountByTime};
    input.withTrend = false;
    input.withWeekHours = false; // the heatmap keeps the whole period's
    input.bucket = finer;
    const PeriodPlan plan = planPeriod(input);
    if (plan.requests.empty())
        return;
    const SetupParameters searched = settings();
    const QPointer<CEventDashboardDlg> self(this);
    pMgr->clearResults();
    pMgr->search(searched.ID, searchPlanOf(plan));
    if (!self)
        return;
    SearchResults results = pMgr->takeResults();
    if (!results.succeeded() || searched.ID != settings().ID) {
        if (results.failure())
            TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance()
                .ShowInformationAtScreenRightBottom(
                    tr("The stretch could not be read: %1")
                        .arg(QString::fromStdString(results.failure()->reason)),
                    this, false, false, false);
        return;
    }
    const QDateTime now = results.fetched().isValid() ? results.fetched() : m_pController->now();
    auto zoomed = std::make_shared<const CDashboardModel>(
        CDashboardModel::build(results, searched, now.date(), now));
    m_zoom.active = true;
    m_zoom.range = plan.period.current;
    m_zoom.first = 0;
    m_zoom.last = zoomed->pointCount() - 1;
    m_zoom.model = std::move(zoomed);
    updateZoomChip();
    showLineChart();
}

void CEventDashboardDlg::zoomOut()
{
    if (!m_zoom.active)
        return;
    m_zoom = LineZoom();
    updateZoomChip();
    showLineChart();
}

void CEventDashboardDlg::escapePressed()
{
    if (m_zoom.active)
        zoomOut();
    else
        clearFilter();
}

void CEventDashboardDlg::updateZoomChip()
{
    if (!m_pZoomChip)
        return;
    QString text;
    if (m_zoom.active) {
        // Days when the stretch is whole days, else with the hour.
        const QTime midnight(0, 0);
        const bool days = m_zoom.range.start.time() == midnight &&
                          (m_zoom.range.end.time() == midnight ||
                           m_zoom.range.end == lineModel().period().end());
        const QString format = days ? QStringLiteral("d MMM") : QStringLiteral("d MMM HH:mm");
        const QDateTime to = days ? m_zoom.range.end.addSecs(-1) : m_zoom.range.end;
        // Hours of one day name the day once: the header row has little room (German at 1366).
        const bool oneDay = !days && (to.date() == m_zoom.range.start.date() ||
                                      (to.time() == midnight &&
                                       to.date() == m_zoom.range.start.date().addDays(1)));
        text = QStringLiteral("%1–%2").arg(
            QLocale().toString(m_zoom.range.start, format),
            QLocale().toString(to, oneDay ? QStringLiteral("HH:mm") : format));
    }
    m_pZoomChip->setVisible(m_zoom.active);
    if (m_pClearFilterKey)
        m_pClearFilterKey->setEnabled(m_zoom.active || m_filter.isActive());
    m_pZoomChip->setText(m_zoom.active ? tr("Zoomed: %1 ✕").arg(text) : tr("Not zoomed"));
    m_pZoomChip->setToolTip(tr("Shows the whole period again (Esc, or a double-click on the chart)."));
    m_pZoomChip->setAccessibleName(m_zoom.active ? tr("Zoomed: %1").arg(text) : tr("Not zoomed"));
    m_pZoomChip->setAccessibleDescription(tr("Press to show the whole period again."));
}

void CEventDashboardDlg::showBarChart()
{
    CEventDashboardMultiBarChart* pChart = ui->m_pWidMultiBarChart;
    pChart->ClearData();
    if (!m_model.hasTypeCounts()) {
        showEmptyBarChart(m_model.keys());
        return;
    }

    QVector<double> values;
    QStringList names;
    QHash<int, QString> notes;
    double maxValue = 0.0;
    const bool ofTask = m_filter.kind == DashboardFilter::Kind::Task;
    const std::vector<DashboardTypeRow> taskTypes =
        ofTask ? m_model.typeRowsOfTask(m_filter.id) : std::vector<DashboardTypeRow>();
    for (const DashboardTypeRow& row : ofTask ? taskTypes : m_model.typeRows()) {
        const double value = static_cast<double>(row.count);
        if (row.clamped)
            notes.insert(static_cast<int>(values.size()), tr("CountCutNote"));
        values << value;
        names << row.name;
        if (value > maxValue)
            maxValue = value;
    }
    pChart->SetCategoryNotes(notes);

    ui->m_pLabelCountNum->setText(totalText(m_model.total(), m_model.totalClamped()));

    if (!names.isEmpty())
        pChart->SetXItemsInPC(names);
    pChart->SetYAxisTitle(tr("TheNumberOfDGXHXSVX"));
    pChart->SetXAxisTitle(tr("Event"));
    pChart->SetChartAttribute(4, true);
    pChart->SetBarData(QVector<QVector<double>>{values}, names, maxValue);
    if (QLabel* title = m_vecPanels.empty() ? nullptr : m_vecPanels[0].panel->titleLabel()) {
        if (m_strBarTitle.isEmpty())
            m_strBarTitle = title->text();
        title->setText(ofTask ? tr("Events of %1").arg(m_model.filterName(m_filter))
                              : m_strBarTitle);
    }
    if (ofTask)
        pChart->setAccessibleDescription(
            pChart->accessibleDescription() + QLatin1Char(' ') +
            tr("Filtered: the counts of task %1.").arg(m_model.filterName(m_filter)));
}

namespace {

// The task table reads the model's rows as it paints them: a result of 100 000 tasks makes no
// 300 000 texts, only those of the rows shown.
class CTaskTableRows : public TarnelGUIToolkit::CTableRows
{
public:
    explicit CTaskTableRows(std::shared_ptr<const std::vector<DashboardTaskRow>> rows)
        : m_rows(std::move(rows))
    {
    }
    int rowCount() const override { return m_rows ? static_cast<int>(m_rows->size()) : 0; }
    QString text(int row, int column) const override
    {
        const DashboardTaskRow& task = m_rows->at(static_cast<size_t>(row));
        return column == 0 ? task.name : column == 2 ? task.mostFrequentName : QString();
    }
    bool isNumberColumn(int column) const override { return column == 1; }
    qint64 number(int row, int) const override
    {
        return m_rows->at(static_cast<size_t>(row)).total;
    }

private:
    std::shared_ptr<const std::vector<DashboardTaskRow>> m_rows;
};

} // namespace

void CEventDashboardDlg::showTaskTable()
{
    const bool ofType = m_filter.kind == DashboardFilter::Kind::Type;
    m_shownTaskRows = ofType ? std::make_shared<const std::vector<DashboardTaskRow>>(
                                   m_model.taskRowsOfType(m_filter.id))
                             : m_model.sharedTaskRows();
    ui->m_pTableViewData->SetRows(std::make_shared<CTaskTableRows>(m_shownTaskRows));
    ui->m_pTableViewData->setAccessibleDescription(
        ofType ? tr("Filtered: each task's count of %1, most first.")
                     .arg(m_model.filterName(m_filter))
               : QString());
}

void CEventDashboardDlg::chooseType(int typeRow)
{
    if (typeRow < 0 || static_cast<size_t>(typeRow) >= m_model.typeRows().size())
        return;
    const DashboardFilter chosen =
        DashboardFilter::ofType(m_model.typeRows()[static_cast<size_t>(typeRow)].key);
    // The chosen bar again shows everything again.
    setFilter(chosen == m_filter ? DashboardFilter() : chosen);
}

void CEventDashboardDlg::chooseTask(int viewRow)
{
    const int row = ui->m_pTableViewData->tableModel()->rowOfViewRow(viewRow);
    if (!m_shownTaskRows || row < 0 || static_cast<size_t>(row) >= m_shownTaskRows->size())
        return;
    setFilter(DashboardFilter::ofTask((*m_shownTaskRows)[static_cast<size_t>(row)].id));
}

void CEventDashboardDlg::setFilter(const DashboardFilter& filter)
{
    const DashboardFilter kept = m_model.kept(filter);
    if (kept == m_filter)
        return;
    const bool wasType = m_filter.kind == DashboardFilter::Kind::Type;
    m_filter = kept;
    updateFilterChip();
    if (wasType)
        ui->m_pWidLineChart->ShowAllSeries();
    showLineChart();
    showBarChart();
    showTaskTable();
    showWeekHours();
}

QString CEventDashboardDlg::weekHoursNotice() const
{
    return m_model.weekHoursNote(m_filter.kind == DashboardFilter::Kind::Type ? m_filter.id
                                                                             : std::string());
}

void CEventDashboardDlg::showWeekHours()
{
    if (!m_pWeekHours || !m_pWeekHoursPanel)
        return;
    const std::string key =
        m_filter.kind == DashboardFilter::Kind::Type ? m_filter.id : std::string();
    const bool answered = m_model.weekHoursState() == CDashboardModel::WeekHoursState::Answered;
    const QLocale locale;
    const std::array<int, 7> days = weekdaysFrom(locale.firstDayOfWeek());
    if (answered) {
        const WeekHourGrid grid = m_model.weekHourGrid(key);
        std::vector<double> values;
        values.reserve(7 * 24);
        QStringList shortNames;
        QStringList longNames;
        for (int day : days) {
            for (int64_t count : grid[static_cast<size_t>(day - 1)])
                values.push_back(static_cast<double>(count));
            shortNames << locale.dayName(day, QLocale::ShortFormat);
            longNames << locale.dayName(day, QLocale::LongFormat);
        }
        QStringList hours;
        for (int h = 0; h < 24; ++h)
            hours << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        m_pWeekHours->setGrid(7, 24, std::move(values), shortNames, longNames, hours);
        m_pWeekHours->setCellDescriber([days](int row, int column, double value) {
            return CDashboardModel::weekHourText(days[static_cast<size_t>(row)], column,
                                                 static_cast<int64_t>(value));
        });
        m_pWeekHours->setValueFormatter(
            [](double value) { return countText(static_cast<int64_t>(value), false); });
    } else {
        m_pWeekHours->clear();
    }
    // The stretch the cells cover, and the type they count when one is chosen.
    const TimeRange& range = m_model.weekHoursRange();
    QString caption;
    if (!range.isEmpty()) {
        const QString format = tr("d MMM");
        caption = tr("%1–%2, by hour")
                      .arg(locale.toString(range.start.toLocalTime().date(), format),
                           locale.toString(range.end.addMSecs(-1).toLocalTime().date(), format));
        if (!key.empty())
            caption += QStringLiteral(" · ") + m_model.filterName(m_filter);
    }
    if (QLabel* label = m_pWeekHoursPanel->captionLabel()) {
        label->setText(caption);
        label->setToolTip(caption);
        label->setVisible(!caption.isEmpty());
    }
    m_pWeekHours->setAccessibleDescription(
        caption.isEmpty() ? weekHoursNotice() : caption + QStringLiteral(". ") +
                                                    m_pWeekHours->summaryText());
    if (m_pWeekHourTable) {
        m_pWeekHourTable->setWeekHourType(key);
        m_pWeekHourTable->setModel(m_model);
    }
    QLabel* notice = m_pWeekHoursPanel->notice();
    const QString text = weekHoursNotice();
    notice->setText(text);
    notice->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        notice->raise();
}

void CEventDashboardDlg::updateFilterChip()
{
    if (!m_pFilterChip)
        return;
    const QString name = m_model.filterName(m_filter);
    const bool active = m_filter.isActive();
    m_pFilterChip->setVisible(active);
    m_pClearFilterKey->setEnabled(active || m_zoom.active);
    m_pFilterChip->setText(active ? tr("Filtered: %1 ✕").arg(name) : tr("No filter"));
    m_pFilterChip->setToolTip(tr("Shows all figures again (Esc)."));
    m_pFilterChip->setAccessibleName(active ? tr("Filtered: %1").arg(name) : tr("No filter"));
    m_pFilterChip->setAccessibleDescription(tr("Press to show all figures again."));
}

} // namespace EventDashboard
