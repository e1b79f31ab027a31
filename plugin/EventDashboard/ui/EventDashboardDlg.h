// The dashboard view: total, per-type bar chart, per-day line chart with legend, task table. It
// carries out and draws the search cycle that its CDashboardController decides.
#pragma once

#include "EventDashboard/logical/DashboardController.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/logical/NamedPeriod.h"
#include "EventDashboard/logical/SetupParameters.h"
#include "EventDashboard/ui/DashboardModel.h"

#include "Trelvon/BARecordsFwd.h"
#include "Vorlek/Error.h"

#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QShortcut;

namespace Ui {
class EventDashboardDlg;
}

namespace Zentora {
class CHeatMapChart;
class CXYChartBaseWithZoom;
}

namespace EventDashboard {

class CDashboardBanner;
class CDeviceHeader;
class CPeriodPicker;
class CFirstStartPanel;
class CDashboardStatusLine;
class CEventDashboardLegend;
class CChartPanel;
class CChartTableToggle;
class CSetupDlg;

class CEventDashboardDlg : public QWidget, private CDashboardController::Host
{
    Q_OBJECT
    // Read by the client (by name) to wait for the search on load before a screenshot.
    Q_PROPERTY(bool searchPending READ isSearchPending NOTIFY searchPendingChanged)
    // The name of the device shown (empty: none yet), for the window's title.
    Q_PROPERTY(QString shownDeviceName READ shownDeviceName NOTIFY shownDeviceNameChanged)

public:
    using FiguresState = CDashboardController::FiguresState;

    // `clock`: what the search cycle's decisions run on (the system clock unless a test gives one).
    explicit CEventDashboardDlg(QWidget* parent = nullptr, CClock& clock = CClock::system());
    ~CEventDashboardDlg() override;

    // Shows the (non-modal) setup dialog on the device shown; the setup button and the client's
    // settings button end here.
    void showSetupDlg();

    // The Back button (and Alt+Left, Backspace) to the site overview it was opened from.
    void setBackVisible(bool visible);
    bool isBackVisible() const;
    QPushButton* backButton() const { return m_pBtnBack; }
    // Behind the site overview: no search starts (none is looked at); showDevice() on its
    // return searches again.
    void setInBackground(bool background);
    bool isInBackground() const { return m_bInBackground; }

    // The device whose dashboard is shown (or waits for settings); empty when none is registered.
    const std::string& shownDevice() const { return settings().ID; }
    QString shownDeviceName() const;
    CDeviceHeader* deviceHeader() const { return m_pDeviceHeader; }
    CPeriodPicker* periodPicker() const { return m_pPeriodPicker; }
    CFirstStartPanel* firstStartPanel() const { return m_pFirstStart; }
    // "event-dashboard-Lobby-analyser-2026-12-23" (without extension).
    QString defaultExportBaseName() const;

    // Draws the results of one finished search for `struSearchParam` (its EventTypes and Is7days):
    // the line chart with its legend, the bar chart with the total, and the task table.
    // onSearchData calls it with what the search manager handed over; tests call it with results of
    // their own. The view keeps the results: pass them by move where the caller no longer needs
    // them (a task result can hold a million counts), a copy is made otherwise.
    // `pPreviousByEventType`, the per-type counts of the same stretch one period earlier, gives the
    // trend; without it the trend reads as unavailable. `pUsualByTime`, the per-day counts of the
    // four weeks before, gives each day's usual range.
    void presentResults(const Trelvon::BAResultByTime& struByTime,
                        const Trelvon::BAResultByEventType& struByEventType,
                        const Trelvon::BAResultByTask& struByTask,
                        const SetupParameters& struSearchParam,
                        const Trelvon::BAResultByEventType* pPreviousByEventType = nullptr,
                        const Trelvon::BAResultByTime* pUsualByTime = nullptr);
    // The same from one search's results as a search hands them over.
    void presentResults(const SearchResults& results, const SetupParameters& struSearchParam);

    // Writes what the view shows to a file in the format of its extension (.csv, .png, .pdf);
    // nothing is written on failure, and `error` says why.
    bool exportTo(const QString& filePath, const QString& deviceName, QString& error);

    // What the view shows now; every chart, table and export reads it.
    const CDashboardModel& dashboardModel() const { return m_model; }

    // Drill-down: what the charts and the task table are narrowed to (a bar's type or a task),
    // said by the chip in the header; the model and the exports stay whole.
    const DashboardFilter& filter() const { return m_filter; }
    void setFilter(const DashboardFilter& filter);
    void clearFilter() { setFilter(DashboardFilter()); }
    QPushButton* filterChip() const { return m_pFilterChip; }

    // Zoom: the line chart shows a stretch of the figures' points (its first and last chart
    // categories), asked again from the device when a finer bucket fits it (two days or less
    // by hour where the device counts hours, a week or a month by day); else only re-drawn.
    // The chip beside Refresh says "Zoomed: …"; it, Escape and a double-click on the chart go
    // back. New figures end the zoom. The other panels and the exports stay whole.
    void zoomTo(int first, int last);
    void zoomOut();
    bool isZoomed() const { return m_zoom.active; }
    // The stretch shown (empty when not zoomed) and the figures it is drawn from.
    TimeRange zoomRange() const { return m_zoom.active ? m_zoom.range : TimeRange(); }
    const CDashboardModel& lineModel() const { return m_zoom.model ? *m_zoom.model : m_model; }
    QPushButton* zoomChip() const { return m_pZoomChip; }
    // What the device said it can be asked; unknown until it answered.
    DeviceCapabilities capabilitiesOf(const std::string& deviceId) const;

    // Keeps both charts painted on resize and removes the line chart's hover display when the
    // pointer leaves it. Never swallows an event.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // True while the form is set tight for a short window (margins, spacings, title rows).
    bool isCompactLayout() const { return m_iCompact == 1; }

    FiguresState figuresState() const { return m_pController->figuresState(); }
    // True while a search is due or running that the dashboard waits on to show settled figures:
    // the search on load, and any search started from the view.
    bool isSearchPending() const { return m_pController->isSearchPending(); }
    const CDashboardController& controller() const { return *m_pController; }
    CDashboardBanner* searchBanner() const { return m_pSearchBanner; }
    CDashboardBanner* settingsBanner() const { return m_pSettingsBanner; }
    CDashboardStatusLine* statusLine() const { return m_pStatusLine; }

    // "Total: 4,269" in the user's language and digits, or "Total: —" while no figure is known:
    // the one place of the total's text.
    // A total with a cut count in it reads "Total: ≥ 4,294,967,294".
    QString totalText(std::optional<int64_t> total, bool clamped = false) const;
    // "Statistics date: 2026-12-23" (today).
    static QString statisticsDateText();

    // Read-only views of the state, for the entry widget and for tests.
    CSetupDlg* setupDlg() const { return m_pSetupDlg; }
    const SetupParameters& setupParameters() const { return settings(); }
    const CTimer& refreshTimer() const { return m_pController->refreshTimer(); }
    int eventTypeCount() const { return m_iEventTypeCount; }
    // From the start of a search until its figures are drawn (the answers are modelled too).
    bool isSearching() const
    {
        return m_pController->isSearching() || m_bModelling ||
               (m_pSearchMgr && m_pSearchMgr->isSearching());
    }

public slots:
    // Searches at once with the current settings (Refresh, F5, Retry now); the timer restarts when
    // it ends. Nothing happens while a search runs or without settings.
    void refreshNow();
    // Asks for the device's password again (kept in memory only) and searches with it.
    void reenterPassword();
    // Shows another device's dashboard with its stored settings, or opens the setup dialog on it
    // when it has none.
    void showDevice(const QString& guid);
    // Shows that device's dashboard as opened from the site overview: its stored settings, or
    // its empty dashboard with the first steps when it has none.
    void openDevice(const QString& guid);
    // The registered devices changed (added, edited, removed): names, switcher, first steps.
    void onDevicesChanged();
    // The devices dialog (the first steps' "Add a device"); a removed device's settings and
    // stored figures go with it.
    void showDevicesDialog();

signals:
    void searchPendingChanged(bool pending);
    void shownDeviceNameChanged(const QString& name);
    // A search ended: drawn (true) or failed (false).
    void searchEnded(bool ok);
    // Back to the site overview (its button, Alt+Left or Backspace).
    void backRequested();
    // The shown figures changed (a search was presented or the view was reset).
    void dashboardModelChanged();

private slots:
    // Settings to search (the setup dialog's Save): now, or once the running search has ended.
    void onSearchData(SetupParameters struSearchParam);
    // Asks for a file (CSV only when `csvOnly`) and writes the dashboard to it.
    void onExportClicked(bool csvOnly = false);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The panels from their table (CChartPanel around each chart and the task table).
    void buildPanels();
    void fitLayoutToHeight();
    // Heights of the panels of a column by need: each gets its fixed parts (title row, legend,
    // label bands) and a least plot, the panels that ask first their wanted plot, then the plots
    // grow evenly.
    void balancePanels();
    void queueBalance();
    void resetView();
    QPoint lineChartOffset() const;
    void showEmptyBarChart(const std::vector<std::string>& keys);
    void showEmptyLineChart(bool is7Days);
    void showLineChart();
    // The line chart's panel says what one point counts: "Events by Week".
    void titleLineChart(TimeBucket bucket);
    // The line chart's partial day, notes, unusual-day marks and, for a single line (the total),
    // the usual range as a band.
    // The line chart's marks for `count` points of `model` from `first`.
    void markDays(const CDashboardModel& model, int first, int count, bool oneLine);
    void showBarChart();
    void showTaskTable();
    // When in the week events happen: the heat map of the model's counts by weekday and hour
    // (of the drill-down's type when one is chosen), or in its notice why there is none.
    void showWeekHours();
    QString weekHoursNotice() const;
    // A bar (or a row of the bar chart's table) was chosen: its type, or none when it is the
    // type already chosen.
    void chooseType(int typeRow);
    // A row of the task table was chosen (its row as shown).
    void chooseTask(int viewRow);
    void updateFilterChip();
    // The trend beside the total and the charts' tables.
    void showFigures();
    void showSearchFailure(const SearchFailure& failure);
    // The model keeps what the view shows; the results themselves are not kept.
    void present(const SearchResults& results, const SetupParameters& struSearchParam,
                 const QDate& today, const QDateTime& fetched);
    // The model of a search's results, built (and the records freed) on a worker; this thread
    // runs its events meanwhile.
    CDashboardModel buildModelAside(std::shared_ptr<SearchResults> results,
                                    const SetupParameters& struSearchParam,
                                    const QDateTime& fetched);
    // Shows `model`: charts, table, figures.
    void presentModel(CDashboardModel model);
    void buildStateWidgets();
    // Tab goes as the eye reads: header, banners, charts with their toggles and the legend, the
    // task table, and Export last.
    void applyTabOrder();
    // What the controller asks of the view (CDashboardController::Host).
    bool canSearch() const override;
    void ensurePassword(const std::string& deviceId) override;
    void startSearch(const SetupParameters& struSearchParam) override;
    void showSettings(const SetupParameters& settings) override;
    QDateTime showCachedFigures(const SetupParameters& settings) override;
    void showNoSettings() override;
    void showLoading(const SetupParameters& settings) override;
    void showSearchEnd(CDashboardController::SearchOutcome outcome) override;

    const SetupParameters& settings() const { return m_pController->settings(); }
    void finishSearch(SearchResults results, const SetupParameters& struSearchParam);
    void setPanelNotices(const QString& chartText, const QString& tableText);
    // The picker shows the device's kept pick, else the stored setting's 7 or 31 days.
    void showPeriodOf(const SetupParameters& settings);
    // The plan of a picked period at `now` on that device (also a cached result's, at its fetch
    // time).
    CSearchPlan pickedPlan(const PeriodChoice& choice, const QDateTime& now,
                           const std::string& device) const;
    // The user's pick: kept for the device (the setting's own period forgets the pick) and
    // searched at once.
    void periodPicked(const PeriodChoice& choice);
    // The picker shows once there is a period to pick: settings, or figures drawn.
    void updatePickerShown();
    // The user's bucket for the period shown (nullopt: automatic): kept with the pick, searched.
    void bucketPicked(std::optional<TimeBucket> bucket);
    // Keeps the pick and the bucket for the device; the setting's own period by its own rule
    // forgets them.
    void keepPick(const PeriodChoice& choice);
    // The period shown: the pick, else the setting's 7 or 31 days.
    PeriodChoice shownChoice() const;
    // What the device can be asked, asked off the GUI thread once per device: after a pick's
    // search went through, or for a zoom that hours may fit; unknown until it answered (the plan
    // then keeps to days and 31-day windows).
    void askCapabilities(const std::string& deviceId);
    void capabilitiesAnswered(const std::string& deviceId, const DeviceCapabilities& caps,
                              bool answered);
    // The picker's bucket choice for the period shown, from the device's buckets.
    void updateBucketChoices();
    void setStale(bool stale);
    void updateSettingsBanner();
    // The settings row to show (the device shown last, else the settings' own rule); true when one
    // was stored.
    bool loadStoredSettings();
    void startFromStoredSettings();
    static bool storesInUse();
    void onStoreRetry();
    // A write of the result cache ended (on its thread): a held file shows in the banner.
    void onCacheWritten();
    // The device shown: header, remembered for the next start.
    void setShownDevice(const std::string& strGuid);
    // The first steps over the empty panels, or nothing once settings are shown.
    void updateFirstStart();
    void startDemoDevice();

    Ui::EventDashboardDlg* ui = nullptr;
    int m_iCompact = -1; // -1 before the first fit
    CSetupDlg* m_pSetupDlg = nullptr;
    QPushButton* m_pBtnExport = nullptr;
    QPushButton* m_pBtnBack = nullptr;
    std::vector<QShortcut*> m_vecBackKeys;
    bool m_bInBackground = false;
    QLabel* m_pLabelTrend = nullptr;
    DashboardFilter m_filter;
    QPushButton* m_pFilterChip = nullptr;
    QPushButton* m_pZoomChip = nullptr;
    struct LineZoom
    {
        bool active = false;
        TimeRange range;
        int first = 0; // the points of lineModel() shown
        int last = -1;
        std::shared_ptr<const CDashboardModel> model; // read for the zoom; null: m_model's points
    };
    LineZoom m_zoom;
    void updateZoomChip();
    // The stretch's counts by time in `finer` buckets, asked of the device, drawn as the zoom.
    void readZoom(const TimeRange& range, TimeBucket finer);
    // Escape: the zoom goes first, then the drill-down.
    void escapePressed();
    QShortcut* m_pClearFilterKey = nullptr;
    QString m_strBarTitle; // the bar chart's title while no task is chosen
    // The task rows the table shows (all, or those of the chosen type).
    std::shared_ptr<const std::vector<DashboardTaskRow>> m_shownTaskRows;
    // One entry per panel, in the order the panel table lists them.
    struct PanelEntry
    {
        CChartPanel* panel = nullptr;
        CChartTableToggle* toggle = nullptr;
        Zentora::CXYChartBaseWithZoom* chart = nullptr; // none for the task table
        int wantedPlot = 0;                              // height asked for before the others grow
    };
    std::vector<PanelEntry> m_vecPanels;
    bool m_bBalanceQueued = false;
    CChartTableToggle* m_pTypeTable = nullptr;
    CChartTableToggle* m_pDayTable = nullptr;
    Zentora::CHeatMapChart* m_pWeekHours = nullptr;
    CChartPanel* m_pWeekHoursPanel = nullptr;
    CChartTableToggle* m_pWeekHourTable = nullptr;
    int m_iEventTypeCount = 0;
    CDashboardModel m_model;
    std::vector<QLabel*> m_vecColorLabel;
    std::vector<QLabel*> m_vecTitleLabel;
    CEventDashboardLegend* m_pLegend = nullptr;
    // Decides when to search and what the figures are; made first, as it holds the settings.
    std::unique_ptr<CDashboardController> m_pController;
    QTimer m_timerStoreRetry; // while a store's file is held by another program
    QPointer<CEventSearchMgr> m_pSearchMgr;
    bool m_bModelling = false; // buildModelAside runs
    SearchFailure m_lastFailure; // of the search that ended last

    CDashboardStatusLine* m_pStatusLine = nullptr;
    CDashboardBanner* m_pSearchBanner = nullptr;
    CDashboardBanner* m_pSettingsBanner = nullptr;
    CDeviceHeader* m_pDeviceHeader = nullptr;
    CPeriodPicker* m_pPeriodPicker = nullptr;
    // The pick of the device shown when it is not the setting's 7 or 31 days.
    std::optional<PeriodChoice> m_optPicked;
    bool m_bFiguresDrawn = false; // figures were drawn once: the picker stays
    // What the running search's figures are kept under in the cache (periodCacheKey; empty for
    // the stored setting's period).
    std::string m_strSearchedPeriod;
    // The user's bucket for the period shown; nullopt: chosen by the period's length.
    std::optional<TimeBucket> m_optBucket;
    std::map<std::string, DeviceCapabilities> m_capabilities; // per device, once answered
    std::map<std::string, int> m_capabilitiesAsked;           // per device, the question's serial
    int m_iCapabilitiesSerial = 0;
    bool m_bSearchAgain = false; // the device's answer changed the plan of the search under way
    std::shared_ptr<std::atomic<bool>> m_pCancelCapabilities =
        std::make_shared<std::atomic<bool>>(false);
    CFirstStartPanel* m_pFirstStart = nullptr;
    std::vector<QLabel*> m_vecPanelNotice; // over the bar chart, the line chart, the table
    QWidget* m_pStaleVeil = nullptr;       // over the panels while their figures are old
};

} // namespace EventDashboard
