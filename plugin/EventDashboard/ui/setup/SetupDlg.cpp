// The setup dialog: device, up to 15 of its event types, the period and the refresh interval.
#include "EventDashboard/ui/setup/SetupDlg.h"
#include "ui_SetupDlg.h"

#include "EventDashboard/logical/EventDashboardCfgDB.h"
#include "EventDashboard/logical/EventDashboardMgr.h"
#include "EventDashboard/logical/SearchPlan.h"
#include "EventDashboard/catalogue/EventTypeCatalogue.h"

#include "Drumvel/DeviceManagerDelegate.h"
#include "Drumvel/DeviceRegistry.h"
#include "Pelgast/DevicesDialog.h"
#include "Pelgast/DeviceStatus.h"
#include "Pelgast/DeviceManagerModel.h"
#include "Pelgast/VideoDeviceNodeParam.h"
#include "Pelgast/InformationMgr.h"
#include "TarnelGUIToolkit/AbstractItemViewDelegate.h"
#include "TarnelGUIToolkit/UiSingleton.h"
#include "Vorlek/Log.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDate>
#include <QDateTime>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeView>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <utility>

namespace EventDashboard {

namespace {

// Item data role in which the device model gives a device's GUID.
constexpr int kDeviceGuidRole = 706;
// Height of one row of the event type grid; the caption column follows it.
constexpr int kEventRowHeight = 35;
constexpr int kColumns = 3;
constexpr int kRecheckMs = 5000;
// The dialog's size where the screen has room; smaller screens get at most 90 % of their area.
constexpr int kPreferredWidth = 880;
constexpr int kPreferredHeight = 780;
constexpr double kMaxScreenShare = 0.9;

const char* const kSaveFunction = "void __cdecl EventDashboard::CSetupDlg::onBtnSave(void)";

void showNotice(const QString& text, QWidget* widget)
{
    TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance()
        .ShowInformationAtScreenRightBottom(text, widget, false, false, false);
}

// An UPDATE that matches no row succeeds too (an insert refused for another reason than an existing
// row): the settings count as written only when the device's row reads back as written.
bool rowHolds(CEventDashboardCfgDB& store, const SetupParameters& written)
{
    SetupParameters stored;
    stored.ID = written.ID;
    // A read that finds no row leaves the record as it is, so this never matches then.
    stored.EventType = written.EventType == 0 ? -1 : 0;
    if (!store.GetConfigByDeviceGUID(stored))
        return false;
    return stored.EventType == written.EventType && stored.Is7days == written.Is7days &&
           stored.IsHalfHour == written.IsHalfHour && stored.EventTypes == written.EventTypes;
}

// How writing the settings row went: inserted, or the insert failed and the update did or did not
// take its place.
enum class SaveOutcome
{
    Inserted,
    Updated,
    Failed
};

// Insert, else update. An update counts only when the row then holds the record: an update that
// matches no row succeeds in SQLite without writing anything.
SaveOutcome writeSettings(const SetupParameters& record)
{
    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    if (store.SaveConfigToDB(record))
        return SaveOutcome::Inserted;
    return store.ModifyByDeviceGUID(record) && rowHolds(store, record) ? SaveOutcome::Updated
                                                                       : SaveOutcome::Failed;
}

void logSaveStep(const char* message, const log4cxx::spi::LocationInfo& where)
{
    Vorlek::CSingleton<Vorlek::details::CLog>::Instance().Info(
        std::string(), Vorlek::StringUtil::FormatString("%s", message), where);
}

} // namespace

CSetupDlg::CSetupDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::SetupDlg>())
{
    ui->setupUi(this);
    setAccessibleName(windowTitle());
    ui->m_pBtnClosed->setToolTip(tr("CloseButton"));
    ui->m_pBtnClosed->setAccessibleName(tr("CloseButton"));
    ui->m_pBtnClosed->setAccessibleDescription(tr("CloseButtonDescription"));

    // The event types scroll when the dialog is too low for all of them, so Save and Cancel stay
    // in view; the caption column beside them keeps the scroll area's height.
    m_pEventScroll = new QScrollArea(ui->widget_4);
    m_pEventScroll->setObjectName(QStringLiteral("m_pScrollEventTypes"));
    m_pEventScroll->setFrameShape(QFrame::NoFrame);
    m_pEventScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pEventScroll->setWidgetResizable(true);
    delete ui->verticalLayout_2->replaceWidget(ui->widget_6, m_pEventScroll);
    m_pEventScroll->setWidget(ui->widget_6);
    m_pEventScroll->installEventFilter(this);
    // Every row keeps its own height in both columns, so each caption stays level with its control;
    // only the event types grow, and what they cannot take goes below the rows.
    for (QBoxLayout* column : {ui->verticalLayout, ui->verticalLayout_2})
        for (int i = 0; i < column->count(); ++i)
            column->setStretch(i, 0);
    ui->verticalLayout->setStretchFactor(ui->widget_5, 1);
    ui->verticalLayout_2->setStretchFactor(m_pEventScroll, 1);

    // Each caption names its control for a screen reader (and Alt+letter where it has one).
    ui->m_pLabelDevice->setBuddy(ui->m_pDeviceComboBox);
    ui->m_pLabelEventType->setBuddy(m_pEventScroll);
    ui->m_PLabelStatisticTime->setBuddy(ui->m_pBtn7day);
    ui->m_pLabelRefreshTime->setBuddy(ui->m_pBtnHalfHour);
    // The captions sit in a column of their own, where Qt does not pair them with their controls
    // for a screen reader: the controls carry their captions' words themselves.
    // On Linux a combo box's name is its current text; its caption goes to the description.
    ui->m_pDeviceComboBox->setAccessibleName(ui->m_pLabelDevice->text());
    ui->m_pDeviceComboBox->setAccessibleDescription(ui->m_pLabelDevice->text());
    m_pEventScroll->setAccessibleName(ui->m_pLabelEventType->text());
    m_pEventScroll->setAccessibleDescription(ui->mpLableTip->text());
    for (QWidget* radio : {ui->m_pBtn7day, ui->m_pBtn31day})
        radio->setAccessibleDescription(ui->m_PLabelStatisticTime->text());
    for (QWidget* radio : {ui->m_pBtnHalfHour, ui->m_pBtnOneHour})
        radio->setAccessibleDescription(ui->m_pLabelRefreshTime->text());

    resize(kPreferredWidth, kPreferredHeight);
    setEventAreaHeight(kEventRowHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    ui->widget->installEventFilter(this);

    // Enter saves wherever the focus is; no other button takes Enter for itself.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    ui->m_pBtnOK->setDefault(true);

    m_pLabelSelectedCount = new QLabel(this);
    m_pLabelSelectedCount->setObjectName(QStringLiteral("m_pLabelSelectedCount"));
    ui->horizontalLayout_8->insertWidget(ui->horizontalLayout_8->indexOf(ui->mpLableTip) + 1,
                                         m_pLabelSelectedCount);

    // Below the rows, over Save and Cancel: the devices that cannot be chosen and their fixes.
    m_pWidDeviceProblems = new QWidget(ui->m_pWidBg);
    m_pWidDeviceProblems->setObjectName(QStringLiteral("m_pWidDeviceProblems"));
    m_pLayoutDeviceProblems = new QVBoxLayout(m_pWidDeviceProblems);
    m_pLayoutDeviceProblems->setContentsMargins(20, 4, 20, 4);
    m_pWidDeviceProblems->hide();
    if (auto* bg = qobject_cast<QVBoxLayout*>(ui->m_pWidBg->layout()))
        bg->insertWidget(bg->indexOf(ui->widget_2) + 1, m_pWidDeviceProblems);

    initDialog();
    initConnect();
    for (QCheckBox* box : m_vecEventChk)
        if (box)
            box->installEventFilter(this); // a click on a box disabled at the limit
    updateSelectionState();
}

CSetupDlg::~CSetupDlg()
{
    if (m_pCancelQuery)
        m_pCancelQuery->store(true);
}

bool CSetupDlg::isBusy() const
{
    return isAskingDevice() || (m_pDeviceModel && m_pDeviceModel->isChecking());
}

void CSetupDlg::openOnDevice(const std::string& strGuid)
{
    if (strGuid.empty() || strGuid == m_strDeviceGUID)
        return;
    m_strDeviceGUID = strGuid;
    m_bLoadChosen = true;
}

void CSetupDlg::showEvent(QShowEvent* event)
{
    fitToScreen();
    QDialog::showEvent(event);
    refreshDevices();
    m_setAskedPassword.clear();
    m_timerRecheck.start(kRecheckMs);
}

void CSetupDlg::refreshDevices()
{
    // The list is rebuilt at once (a model reset) and checked on a worker; the device in use stays
    // chosen meanwhile, without a reload.
    m_pDeviceModel->refresh();
    const QModelIndex current =
        m_pDeviceModel->indexOfGuid(QString::fromStdString(m_strDeviceGUID));
    if (!m_strDeviceGUID.empty() && current.isValid()) {
        const QSignalBlocker blocker(ui->m_pDeviceComboBox);
        ui->m_pDeviceComboBox->SetCurrentIndex(current);
    }
}

void CSetupDlg::hideEvent(QHideEvent* event)
{
    m_timerRecheck.stop();
    QDialog::hideEvent(event);
}

void CSetupDlg::initDialog()
{
    Pelgast::VideoDeviceNodeParam param;
    param.showSiteGroups = true;
    param.abilities = {Pelgast::kAbilityAnalysisResult};
    param.hideEmptyGroups = true;
    m_pDeviceModel = new Pelgast::BAAbilityFilterDeviceManagerModel(
        param, std::make_shared<Drumvel::CDeviceManagerDelegate>(), this);
    // The list fills when the check on the worker answers (onDevicesChecked).
    m_pDeviceModel->setFilterOnline(true);
    m_pDeviceModel->filterByAbility();
    ui->m_pDeviceComboBox->SetModel(m_pDeviceModel, false);

    m_pLabelAsking = new QLabel(tr("AskingTheDeviceForItsEventTypes"), this);
    m_pLabelAsking->setObjectName(QStringLiteral("m_pLabelAskingDevice"));
    m_pLabelAsking->hide();

    // The boxes in catalogue order, found by the object names the form gives them.
    m_vecEventChk.clear();
    for (const EventTypeEntry& entry : eventTypeTable())
        m_vecEventChk.push_back(findChild<QCheckBox*>(QString::fromLatin1(entry.checkBoxName)));
    // Every name is shown whole: the columns are as wide as their longest name (German ones run a
    // third longer), the captions as wide as theirs, and the dialog widens when it must.
    for (QCheckBox* box : m_vecEventChk) {
        if (box) {
            box->setMinimumWidth(0);
            box->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
    ui->gridLayout->setHorizontalSpacing(12);
    ui->horizontalLayout_11->setStretch(0, 0);
    ui->horizontalLayout_11->setStretch(1, 1);

    loadDeviceConfig();

    if (m_struSetupParam.Is7days)
        ui->m_pBtn7day->setChecked(true);
    else
        ui->m_pBtn31day->setChecked(true);
    ui->m_pBtn7day->setText(tr("Last%1Days").arg(7));
    ui->m_pBtn31day->setText(tr("Last%1Days").arg(31));

    if (m_struSetupParam.IsHalfHour)
        ui->m_pBtnHalfHour->setChecked(true);
    else
        ui->m_pBtnOneHour->setChecked(true);
    ui->m_pBtnHalfHour->setText(tr("%1h").arg(QLocale().toString(0.5)));
    ui->m_pBtnOneHour->setText(tr("%1h").arg(QLocale().toString(1)));

    if (QTreeView* view = ui->m_pDeviceComboBox->LocationView()) {
        if (auto* delegate =
                qobject_cast<TarnelGUIToolkit::CAbstractItemViewDelegate*>(view->itemDelegate()))
            delegate->setShowHoverDecoration(false);
    }
}

void CSetupDlg::initConnect()
{
    connect(m_pDeviceModel, &Pelgast::BAAbilityFilterDeviceManagerModel::devicesChecked, this,
            &CSetupDlg::onDevicesChecked);
    connect(&m_timerRecheck, &QTimer::timeout, this, [this] {
        if (m_pDeviceModel->isChecking())
            return;
        // The chosen device passed its check but did not name its event types: ask it again.
        if (m_bSupportEventsFailed && !isAskingDevice() &&
            m_pDeviceModel->isUsable(m_strDeviceGUID)) {
            askSupportEvents();
            return;
        }
        // Only while some device cannot be chosen: a list that is all usable has nothing to learn.
        for (const Drumvel::DeviceEntry& device : m_pDeviceModel->deviceManager()->devices()) {
            if (!m_pDeviceModel->isUsable(device.guid)) {
                refreshDevices();
                return;
            }
        }
    });
    connect(ui->m_pDeviceComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(onDeviceClicked(int)));
    connect(ui->m_pBtnOK, &QPushButton::clicked, this, &CSetupDlg::onBtnSave);
    connect(ui->m_pBtnCancel, &QPushButton::clicked, this, &CSetupDlg::onBtnCancel);
    connect(ui->m_pBtnClosed, &QPushButton::clicked, this, &CSetupDlg::onBtnClose);
    for (QCheckBox* box : m_vecEventChk)
        if (box)
            connect(box, &QCheckBox::clicked, this, &CSetupDlg::onBtnChanged);
}

void CSetupDlg::onDeviceClicked(int iNum)
{
    if (iNum != -1)
        loadDeviceConfig();
}

void CSetupDlg::showDeviceProblems()
{
    while (QLayoutItem* item = m_pLayoutDeviceProblems->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                if (QWidget* widget = inner->widget())
                    widget->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    int shown = 0;
    for (const Drumvel::DeviceEntry& device : m_pDeviceModel->deviceManager()->devices()) {
        const Pelgast::DeviceStatus status = m_pDeviceModel->deviceStatus(device.guid);
        if (status.state == Pelgast::kDeviceChecking || status.state == Pelgast::kDeviceUsable)
            continue;
        // Four are enough to see what is wrong; the list above names them all.
        if (++shown > 4)
            break;
        auto* row = new QHBoxLayout();
        auto* text = new QLabel(m_pWidDeviceProblems);
        text->setObjectName(QStringLiteral("m_pLabelDeviceProblem"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setProperty("deviceGuid", QString::fromStdString(device.guid));
        QString words = QString::fromStdString(device.name) + QStringLiteral(" — ") +
                        status.stateText() + QStringLiteral(": ") + status.reason();
        if (!status.advice().isEmpty())
            words += QLatin1Char(' ') + status.advice();
        text->setText(words);
        row->addWidget(text, 1);
        for (Pelgast::DeviceFix fix : status.fixes()) {
            if (fix == Pelgast::kFixRetry)
                continue; // the list is checked again by itself
            auto* button = new QPushButton(Pelgast::DeviceFixes::buttonText(fix),
                                           m_pWidDeviceProblems);
            button->setObjectName(QStringLiteral("m_pBtnDeviceFix%1").arg(static_cast<int>(fix)));
            button->setAutoDefault(false);
            button->setProperty("deviceGuid", QString::fromStdString(device.guid));
            const std::string guid = device.guid;
            connect(button, &QPushButton::clicked, this,
                    [this, guid, fix] { runDeviceFix(guid, static_cast<int>(fix)); });
            row->addWidget(button, 0, Qt::AlignTop);
        }
        m_pLayoutDeviceProblems->addLayout(row);
    }
    m_pWidDeviceProblems->setVisible(shown > 0);

    // The device about to be chosen needs a password nobody gave yet: asked now, once per
    // opening (a cancelled question is not repeated by the re-check).
    std::string wanted = m_strDeviceGUID;
    if (wanted.empty()) {
        for (const Drumvel::DeviceEntry& device : m_pDeviceModel->deviceManager()->devices())
            if (m_pDeviceModel->deviceState(device.guid) == Pelgast::kDeviceNoPassword) {
                wanted = device.guid;
                break;
            }
    }
    if (!wanted.empty() && isVisible() &&
        m_pDeviceModel->deviceState(wanted) == Pelgast::kDeviceNoPassword &&
        m_setAskedPassword.insert(wanted).second) {
        // After this slot: the question's event loop must not run inside the model's signal.
        QTimer::singleShot(0, this, [this, wanted] {
            if (Drumvel::CDeviceRegistry::Instance().ensurePassword(wanted))
                refreshDevices();
        });
    }
}

void CSetupDlg::runDeviceFix(const std::string& strGuid, int iFix)
{
    bool changed = false;
    switch (static_cast<Pelgast::DeviceFix>(iFix)) {
    case Pelgast::kFixEnterPassword:
        changed = Pelgast::DeviceFixes::enterPassword(strGuid, this);
        break;
    case Pelgast::kFixTrustCertificate:
    case Pelgast::kFixUseCaFile:
        changed = Pelgast::DeviceFixes::trustCertificate(
            strGuid, m_pDeviceModel->deviceStatus(strGuid), this);
        break;
    case Pelgast::kFixEditDevice:
        changed = Pelgast::DeviceFixes::editDevice(strGuid, this);
        break;
    case Pelgast::kFixRetry:
        changed = true;
        break;
    }
    if (!changed)
        return;
    // The fixed device is the one wanted: chosen once its check allows.
    openOnDevice(strGuid);
    refreshDevices();
}

void CSetupDlg::onDevicesChecked()
{
    showDeviceProblems();
    // The device asked for (the one the dashboard shows) stays wanted while it fails: its problem
    // is shown below, and no other device takes its place unnoticed.
    if (m_bLoadChosen && !m_strDeviceGUID.empty() && !m_pDeviceModel->isUsable(m_strDeviceGUID) &&
        m_pDeviceModel->indexOfGuid(QString::fromStdString(m_strDeviceGUID)).isValid()) {
        const QSignalBlocker blocker(ui->m_pDeviceComboBox);
        ui->m_pDeviceComboBox->SetCurrentIndex(QModelIndex());
        return;
    }
    // The check reset the list; the device in use stays chosen without a reload (the user's
    // unsaved choices stay), else the first one that can be chosen is taken.
    const QString current = QString::fromStdString(m_strDeviceGUID);
    if (!m_strDeviceGUID.empty() && m_pDeviceModel->isUsable(m_strDeviceGUID)) {
        {
            const QSignalBlocker blocker(ui->m_pDeviceComboBox);
            ui->m_pDeviceComboBox->SetCurrentIndex(m_pDeviceModel->indexOfGuid(current));
        }
        if (m_bLoadChosen) {
            loadDeviceConfig();
            return;
        }
        if (m_qstrSupportEvents.isEmpty() && !isAskingDevice())
            askSupportEvents(); // the device came back: its event types are still unknown
        return;
    }
    const QModelIndex first = m_pDeviceModel->firstUsableIndex();
    {
        const QSignalBlocker blocker(ui->m_pDeviceComboBox);
        ui->m_pDeviceComboBox->SetCurrentIndex(first);
    }
    if (first.isValid()) {
        loadDeviceConfig();
        return;
    }
    // Nothing can be chosen: the form stays as it was, and Save is refused until a device answers.
    m_strDeviceGUID.clear();
    m_struSetupParam.ID.clear();
}

void CSetupDlg::loadDeviceConfig()
{
    // Only a device that can be chosen: one that failed its check is shown, not used.
    const QModelIndex current = ui->m_pDeviceComboBox->GetCurrentIndex();
    m_strDeviceGUID.clear();
    m_bLoadChosen = false;
    if (current.isValid() && current.data(Pelgast::kUsableRole).toBool())
        m_strDeviceGUID = current.data(kDeviceGuidRole).toString().toStdString();
    // A fresh record, so that a device without a row shows the defaults and never what the device
    // chosen before had: the store leaves the record as it is when no row matches.
    m_struSetupParam = SetupParameters();
    m_struSetupParam.ID = m_strDeviceGUID;
    m_qstrEventTypes.clear();

    CEventDashboardCfgDB& store = CEventDashboardCfgDB::Instance();
    if (!m_strDeviceGUID.empty() && !store.IsConfigTableEmpty() &&
        store.GetConfigByDeviceGUID(m_struSetupParam))
        m_qstrEventTypes = QString::fromUtf8(m_struSetupParam.EventTypes.c_str());

    // The stored selection is checked at once; a device without one gets its first 15 supported
    // types checked when it has named them.
    setCheckedEventTypes(m_qstrEventTypes);
    askSupportEvents();

    if (m_struSetupParam.Is7days)
        ui->m_pBtn7day->setChecked(true);
    else
        ui->m_pBtn31day->setChecked(true);
    if (m_struSetupParam.IsHalfHour)
        ui->m_pBtnHalfHour->setChecked(true);
    else
        ui->m_pBtnOneHour->setChecked(true);
}

void CSetupDlg::askSupportEvents()
{
    if (m_pCancelQuery)
        m_pCancelQuery->store(true);
    m_pCancelQuery.reset();
    m_iPendingQuery = 0;
    m_qstrSupportEvents.clear();
    m_bSupportEventsFailed = false;
    showSupportEvents(QString());
    // Without a search manager there is no dashboard to choose types for.
    if (m_strDeviceGUID.empty() || !CEventSearchMgr::getInstance())
        return;

    const int serial = ++m_iQuerySerial;
    m_iPendingQuery = serial;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_pCancelQuery = cancel;
    ui->gridLayout->addWidget(m_pLabelAsking, 0, 0, 1, kColumns);
    m_pLabelAsking->show();

    // The task owns its copies and the flag: the dialog may be gone when it answers.
    using Answer = std::pair<bool, QString>;
    const QFuture<Answer> future = QtConcurrent::run([guid = m_strDeviceGUID, cancel] {
        QString events;
        // On failure the list stays empty: no box is shown.
        const bool answered = CEventSearchMgr::getSupportEvents(events, guid, cancel.get());
        return Answer(answered, events);
    });
    auto* watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcher<Answer>::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        const Answer answer = watcher->result();
        onSupportEventsAnswered(serial, answer.second, answer.first);
    });
    watcher->setFuture(future);
}

void CSetupDlg::onSupportEventsAnswered(int serial, const QString& supportEvents, bool answered)
{
    if (serial != m_iPendingQuery)
        return; // the answer for a device no longer chosen, or an earlier question
    m_iPendingQuery = 0;
    m_pCancelQuery.reset();
    m_bSupportEventsFailed = !answered;
    m_qstrSupportEvents = supportEvents;
    if (m_qstrEventTypes.isEmpty())
        setCheckedEventTypes(m_qstrSupportEvents);
    showSupportEvents(m_qstrSupportEvents);
}

void CSetupDlg::getCheckedEventTypes(QString& eventTypes)
{
    // Hidden boxes count too: a stored type the device no longer offers is saved again.
    std::vector<bool> checked(m_vecEventChk.size(), false);
    for (size_t i = 0; i < m_vecEventChk.size(); ++i)
        checked[i] = m_vecEventChk[i] && m_vecEventChk[i]->isChecked();
    eventTypes += QString::fromUtf8(joinEventTypeRows(checked).c_str());
}

void CSetupDlg::setCheckedEventTypes(const QString& eventTypes)
{
    for (QCheckBox* box : m_vecEventChk)
        if (box)
            box->setChecked(false);
    m_iCheckedCount = 0;
    for (int row : selectEventTypeRows(eventTypes)) {
        if (QCheckBox* box = m_vecEventChk[static_cast<size_t>(row)]) {
            box->setChecked(true);
            ++m_iCheckedCount;
        }
    }
    if (m_pLabelSelectedCount)
        updateSelectionState();
}

void CSetupDlg::showSupportEvents(const QString& supportEvents)
{
    if (m_pLabelAsking)
        m_pLabelAsking->hide();
    // Boxes taken out of the grid stay children of the dialog, hidden.
    while (QLayoutItem* item = ui->gridLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->hide();
        delete item;
    }
    if (supportEvents.isEmpty()) {
        setEventAreaHeight(kEventRowHeight);
        return;
    }
    int n = 0;
    for (int row : supportedEventTypeRows(supportEvents)) {
        QCheckBox* box = m_vecEventChk[static_cast<size_t>(row)];
        if (!box)
            continue;
        ui->gridLayout->addWidget(box, n / kColumns, n % kColumns);
        box->show();
        ++n;
    }
    const int lastRow = n > 0 ? (n - 1) / kColumns : 0;
    setEventAreaHeight(kEventRowHeight * (lastRow + 1));
}

void CSetupDlg::setEventAreaHeight(int iHeight)
{
    ui->widget_6->setFixedHeight(iHeight);
    m_pEventScroll->setMinimumHeight(std::min(iHeight, 2 * kEventRowHeight));
    m_pEventScroll->setMaximumHeight(iHeight);
    // A scroll area asks for no width of its own: the names' width, plus room for the scroll bar.
    m_pEventScroll->setMinimumWidth(ui->widget_6->minimumSizeHint().width() +
                                    m_pEventScroll->verticalScrollBar()->sizeHint().width());
}

void CSetupDlg::fitToScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize limit = available.size() * kMaxScreenShare;
    const QSize wanted = QSize(kPreferredWidth, kPreferredHeight).expandedTo(minimumSizeHint());
    resize(wanted.boundedTo(limit));
    QRect frame(QPoint(), size());
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void CSetupDlg::onBtnChanged()
{
    QCheckBox* box = nullptr;
    for (QCheckBox* candidate : m_vecEventChk)
        if (candidate && candidate == sender())
            box = candidate;
    if (!box)
        return;
    if (box->isChecked()) {
        if (m_iCheckedCount < EventTypeCatalogue::kMaxSelectedEventTypes) {
            ++m_iCheckedCount;
        } else {
            showLimitNotice();
            box->setChecked(false);
        }
    } else {
        --m_iCheckedCount;
    }
    updateSelectionState();
}

void CSetupDlg::showLimitNotice()
{
    showNotice(tr("KYDKNDlXsyIJfhzpfqKSoZamYfIy").arg(EventTypeCatalogue::kMaxSelectedEventTypes),
               this);
}

void CSetupDlg::updateSelectionState()
{
    const int limit = EventTypeCatalogue::kMaxSelectedEventTypes;
    m_pLabelSelectedCount->setText(tr("SelectedOfLimit").arg(m_iCheckedCount).arg(limit));
    const bool full = m_iCheckedCount >= limit;
    for (QCheckBox* box : m_vecEventChk)
        if (box)
            box->setEnabled(box->isChecked() || !full);
}

void CSetupDlg::reject()
{
    onBtnCancel();
}

void CSetupDlg::onBtnSave()
{
    // Settings for no device, or for one that did not answer its check, would name nothing the
    // dashboard can ask.
    if (m_strDeviceGUID.empty() || !m_pDeviceModel->isUsable(m_strDeviceGUID)) {
        showNotice(tr("NoDeviceToSaveFor"), this);
        return;
    }
    QString eventTypes;
    getCheckedEventTypes(eventTypes);
    // Without the device's event types and with none kept from before, a row saved now would name
    // no type, and the dashboard would show an empty total as if the device had no events. (A
    // kept selection is saved: the period or interval may change while the device is failing.)
    if (eventTypes.isEmpty() && (m_bSupportEventsFailed || isAskingDevice())) {
        showNotice(tr("EventTypesNotAnswered"), this);
        return;
    }
    m_struSetupParam = SetupParameters();
    m_struSetupParam.ID = m_strDeviceGUID;
    m_struSetupParam.EventTypes = eventTypes.toUtf8().toStdString();
    fillTimeRange();
    m_struSetupParam.Is7days = ui->m_pBtn7day->isChecked();
    m_struSetupParam.IsHalfHour = ui->m_pBtnHalfHour->isChecked();

    // Written first: the search that the record starts must never run inside a dialog the user
    // believes has saved.
    const SetupParameters struChosen = m_struSetupParam;
    const SaveOutcome outcome = writeSettings(struChosen);
    // Both entries name this function and their own lines, as operators know them.
    if (outcome == SaveOutcome::Failed)
        logSaveStep("EventDashboard::onBtnSave ModifyByDeviceGUID failed.",
                    VORLEK_LOCATION_FN(__FILE__, kSaveFunction));
    if (outcome != SaveOutcome::Inserted)
        logSaveStep("EventDashboard::onBtnSave SaveConfigToDB failed.",
                    VORLEK_LOCATION_FN(__FILE__, kSaveFunction));
    const bool saved = outcome != SaveOutcome::Failed;
    emit signalSettingsStored(saved);
    // Tell the user only what actually happened to the row.
    showNotice(saved ? tr("SaveSuccessful") : tr("SaveFailed"), this);
    hide();
    // The dashboard searches with the record it was handed, behind its own waiting dialog; a row
    // that was not written starts nothing.
    if (saved)
        emit signalSearchParam(struChosen);
}

void CSetupDlg::fillTimeRange()
{
    // Class-wide: the record carries its period even while no search manager is alive.
    PlanInput input;
    input.settings = m_struSetupParam;
    input.settings.Is7days = ui->m_pBtn7day->isChecked();
    input.now = QDateTime::currentDateTime();
    CSearchPlan::make(input).timeTexts(m_struSetupParam.StartTime, m_struSetupParam.EndTime);
}

void CSetupDlg::onBtnCancel()
{
    hide();
    loadDeviceConfig();
}

void CSetupDlg::onBtnClose()
{
    hide();
    loadDeviceConfig();
}

bool CSetupDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled box gets no click of its own: the press still says why it cannot be ticked.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* box = qobject_cast<QCheckBox*>(watched);
        if (box && !box->isEnabled() &&
            std::find(m_vecEventChk.begin(), m_vecEventChk.end(), box) != m_vecEventChk.end())
            showLimitNotice();
    }
    // The caption column stays level with the event types in view: a ceiling, not a fixed height,
    // which would hold the scroll area at its full height.
    if (watched == m_pEventScroll && event->type() == QEvent::Resize) {
        ui->widget_5->setMinimumHeight(0);
        ui->widget_5->setMaximumHeight(m_pEventScroll->height());
    }
    if (watched == ui->widget) {
        // The title widget also gets polish, paint and layout events: only mouse events are
        // QMouseEvents.
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_bDragging = true;
                m_dragOffset = mouse->globalPos() - frameGeometry().topLeft();
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (m_bDragging && (mouse->buttons() & Qt::LeftButton))
                move(mouse->globalPos() - m_dragOffset);
            break;
        }
        case QEvent::MouseButtonRelease:
            m_bDragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace EventDashboard
