// The site overview page and its sparkline.
#include "EventDashboard/ui/OverviewPage.h"

#include "EventDashboard/ui/ChartPalette.h"
#include "EventDashboard/ui/DashboardStatusLine.h"
#include "EventDashboard/ui/OverviewExporter.h"
#include "EventDashboard/ui/OverviewModel.h"
#include "EventDashboard/ui/PeriodPicker.h"

#include "Pelgast/DeviceStatus.h"
#include "Pelgast/DevicesDialog.h"
#include "Pelgast/InformationMgr.h"
#include "TarnelGUIToolkit/File.h"
#include "TarnelGUIToolkit/UiSingleton.h"

#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QDate>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace EventDashboard {

namespace {

// The drawing's own width: the By-day column is fixed at this plus 16, the 8 pixels that paint()
// leaves free on each side.
constexpr int kSparkWidth = 120;
// One height for both delegates and for the table's fixed rows; change it here and the three stay
// in step.
constexpr int kRowHeight = 34;

QString number(std::int64_t n)
{
    // The cast picks the qlonglong overload, as std::int64_t is a plain long on some platforms.
    return QLocale().toString(static_cast<qlonglong>(n));
}

} // namespace

// ---- CSparklineDelegate -----------------------------------------------------------------

QVector<QPointF> CSparklineDelegate::points(const QVector<qlonglong>& perDay, const QRectF& area)
{
    // Days are spread evenly from left to right and counts scaled between the row's own least and
    // most. With an area from y 7 to 27, the counts 120, 340, 210 land at y 27, 7 and about 18.8.
    // No days, or a cell too small to leave an area, give no points.
    QVector<QPointF> out;
    if (perDay.isEmpty() || area.isEmpty())
        return out;
    // The iterators may be dereferenced because an empty vector has returned above. Measuring from
    // the least value, not from zero, shows the shape of a period and not its size: 5, 6 draws the
    // same line as 5000, 6000.
    const auto [least, most] = std::minmax_element(perDay.begin(), perDay.end());
    const double span = double(*most - *least);
    const int n = perDay.size();
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // A single day sits in the middle, which also avoids dividing by n - 1 = 0. The width is a
        // double and multiplied first, so no step is lost to integer division: 3 days over 120
        // pixels stand at 0, 60 and 120.
        const double x = n == 1 ? area.center().x() : area.left() + area.width() * i / (n - 1);
        // Equal counts have no span to divide by; they give a level line at half height, whether
        // the count is 0 or 500.
        const double y = span <= 0 ? area.center().y()
                                   : area.bottom() - area.height() * double(perDay[i] - *least) / span;
        out << QPointF(x, y);
    }
    return out;
}

void CSparklineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    // Background, selection and focus as any cell of the table.
    QStyledItemDelegate::paint(painter, option, index);
    // The index belongs to the sorting proxy, which passes the role on to COverviewModel. A
    // variant that holds no such vector converts to an empty one, and the cell then stays blank.
    const QVector<qlonglong> perDay = index.data(COverviewModel::PerDayRole).value<QVector<qlonglong>>();
    // The margin gives the pen's width and the dot's radius of 2.5 room at the highest, lowest and
    // last points.
    const QRectF area = QRectF(option.rect).adjusted(8, 7, -8, -7);
    const QVector<QPointF> line = points(perDay, area);
    // Must come before line.back() below, which needs at least one point.
    if (line.isEmpty())
        return;
    // The view paints its other cells with this same painter, so pen, brush and antialiasing have
    // to be put back.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The charts' first colour: the same blue as the dashboard's total line.
    QColor colour(QRgb(ChartPalette::colors().front()));
    // The alpha goes into the colour before pen and brush take it, so line and dot fade together.
    if (index.data(COverviewModel::DimRole).toBool())
        colour.setAlphaF(0.45);
    painter->setPen(QPen(colour, 1.6));
    // One point makes no line; for a period of one day the dot below is the whole drawing.
    painter->drawPolyline(line.constData(), line.size());
    // The last day (so far) as a dot: where the period stands now.
    painter->setBrush(colour);
    // Without an outline the dot keeps its radius of 2.5, and the 1.6 pen does not thicken it.
    painter->setPen(Qt::NoPen);
    painter->drawEllipse(line.back(), 2.5, 2.5);
    painter->restore();
}

QSize CSparklineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // Both values are lower bounds: a larger font or style may still ask for more.
    return QSize(std::max(base.width(), kSparkWidth), std::max(base.height(), kRowHeight));
}

namespace {

// Every other cell: room for the style sheet's padding, so that a column sized to its contents
// shows them whole.
class CCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        // The 36 pixels matter for the columns sized to their contents, since the header asks this
        // hint for their width.
        return QSize(base.width() + 36, std::max(base.height(), kRowHeight));
    }
};

// Names as a person orders them: "camera 2" before "Camera 10", case aside.
class COverviewSortModel : public QSortFilterProxyModel
{
public:
    explicit COverviewSortModel(QObject* parent) : QSortFilterProxyModel(parent)
    {
        // Names that differ in case alone compare as equal here, so their rows count as a tie.
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        // Read under the sort role, so the values compared are the model's sort values and not the
        // formatted cell texts.
        const QVariant a = left.data(sortRole());
        const QVariant b = right.data(sortRole());
        // Names need the digit-aware order; numbers, and pairs of mixed type, go to the base
        // class, which compares numbers by value.
        if (a.type() == QVariant::String && b.type() == QVariant::String)
            return compareNames(a.toString(), b.toString()) < 0;
        return QSortFilterProxyModel::lessThan(left, right);
    }

private:
    // Runs of digits compare by their value, the rest by the user's collation; the collator's
    // own numeric mode is not there on every platform (nor in the C locale).
    int compareNames(const QString& a, const QString& b) const
    {
        // Walks both names run by run, a run being all digits or all non-digits, and the first
        // unequal pair decides. For "camera 2" and "Camera 10" the runs "camera " and "Camera "
        // are equal, then 2 against 10 puts the first name ahead.
        int i = 0;
        int j = 0;
        while (i < a.size() && j < b.size()) {
            const bool digitA = a[i].isDigit();
            const bool digitB = b[j].isDigit();
            int ei = i;
            int ej = j;
            // The character at i matches its own kind, so each run has at least one character and
            // the outer loop moves on every time.
            while (ei < a.size() && a[ei].isDigit() == digitA)
                ++ei;
            while (ej < b.size() && b[ej].isDigit() == digitB)
                ++ej;
            const QStringRef partA = a.midRef(i, ei - i);
            const QStringRef partB = b.midRef(j, ej - j);
            int order = 0;
            if (digitA && digitB) {
                // Longer without leading zeros is larger; equal lengths compare digit by digit.
                const QString na = partA.toString().remove(QRegularExpression(QStringLiteral("^0+")));
                const QString nb = partB.toString().remove(QRegularExpression(QStringLiteral("^0+")));
                // By length first: "9" comes before "10", where a plain text comparison would put
                // "10" first.
                order = na.size() != nb.size() ? (na.size() < nb.size() ? -1 : 1) : na.compare(nb);
            } else {
                // Also taken when a run of digits meets a run of text; the collation then decides
                // which goes first.
                order = m_collator.compare(partA.toString(), partB.toString());
            }
            if (order != 0)
                return order;
            i = ei;
            j = ej;
        }
        // At least one name is used up here, and the one with characters left is the larger:
        // "Camera" comes before "Camera 2". What remains is compared, not the full lengths, so
        // "Cam 01" and "Cam 001" stay equal.
        return (a.size() - i) - (b.size() - j);
    }

    QCollator m_collator{QLocale()};
};

} // namespace

// ---- COverviewPage ----------------------------------------------------------------------

COverviewPage::COverviewPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("EventDashboardOverview"));
    // A QWidget subclass does not paint a style sheet's background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground);
    const QString styleSheet =
        TarnelGUIToolkit::CFile::ReadAll(QStringList{QStringLiteral("EventDashboard.qss")},
                                         QStringLiteral(":/EventDashboard/Qss/EventDashboard/"));
    if (!styleSheet.isEmpty())
        setStyleSheet(styleSheet);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(16);
    m_pLabelTitle = new QLabel(this);
    m_pLabelTitle->setObjectName(QStringLiteral("m_pLabelOverviewTitle"));
    // The dashboard's picker without its bucket: a row's sparkline is always by day.
    m_pPeriodPicker = new CPeriodPicker(this);
    m_pPeriodPicker->setObjectName(QStringLiteral("m_pOverviewPeriodPicker"));
    m_pLabelPeriod = new QLabel(this);
    m_pLabelPeriod->setObjectName(QStringLiteral("m_pLabelOverviewPeriod"));
    m_pBtnRefresh = new QPushButton(this);
    m_pBtnRefresh->setObjectName(QStringLiteral("m_pBtnOverviewRefresh"));
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnOverviewCancel"));
    // setRoundRunning() shows it for as long as a round runs.
    m_pBtnCancel->hide();
    m_pBtnExport = new QPushButton(this);
    m_pBtnExport->setObjectName(QStringLiteral("m_pBtnOverviewExport"));
    // Left empty here: retranslate() fills it, at the end of the constructor and again on each
    // change of language.
    m_pExportMenu = new QMenu(m_pBtnExport);
    m_pBtnExport->setMenu(m_pExportMenu);
    titleRow->addWidget(m_pLabelTitle);
    titleRow->addWidget(m_pPeriodPicker);
    titleRow->addWidget(m_pLabelPeriod, 1);
    titleRow->addWidget(m_pBtnRefresh);
    titleRow->addWidget(m_pBtnCancel);
    titleRow->addWidget(m_pBtnExport);
    layout->addLayout(titleRow);

    m_pLabelTotal = new QLabel(this);
    m_pLabelTotal->setObjectName(QStringLiteral("m_pLabelSiteTotal"));
    m_pLabelTotal->setWordWrap(true);
    m_pLabelSummary = new QLabel(this);
    m_pLabelSummary->setObjectName(QStringLiteral("m_pLabelSiteSummary"));
    m_pLabelSummary->setWordWrap(true);
    layout->addWidget(m_pLabelTotal);
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_pLabelSummary, 1);
    // The way forward for the selected row's failure, as the dashboard's banner offers it.
    m_pBtnFix = new QPushButton(this);
    m_pBtnFix->setObjectName(QStringLiteral("m_pBtnOverviewFix"));
    // Inside a dialog an auto-default button could be pressed by an Enter meant for something
    // else.
    m_pBtnFix->setAutoDefault(false);
    m_pBtnFix->hide();
    // Its room stays, so that the table does not move when another row is selected.
    QSizePolicy fixPolicy = m_pBtnFix->sizePolicy();
    fixPolicy.setRetainSizeWhenHidden(true);
    m_pBtnFix->setSizePolicy(fixPolicy);
    summaryRow->addWidget(m_pBtnFix);
    layout->addLayout(summaryRow);

    // Two models with two row numberings: rowOf() and overview().rows use the source's, the
    // table's indexes are the proxy's. Go through mapFromSource() or DeviceIdRole to get from one
    // to the other; a bare row number fits both just while the table is unsorted.
    m_pModel = new COverviewModel(this);
    m_pSorted = new COverviewSortModel(this);
    m_pSorted->setSourceModel(m_pModel);
    m_pSorted->setSortRole(COverviewModel::SortRole);
    // Ties (the same state, the same count) keep the registry's order.
    m_pSorted->setDynamicSortFilter(true);

    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("m_pTableOverview"));
    m_pTable->setModel(m_pSorted);
    // A view does not take ownership of its delegates, so the table is made their parent. The
    // delegate set for a column takes precedence over this general one.
    m_pTable->setItemDelegate(new CCellDelegate(m_pTable));
    m_pTable->setItemDelegateForColumn(COverviewModel::ByDayColumn, new CSparklineDelegate(m_pTable));
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The page works with one selected device at a time; selectedDevice() and the fix button rely
    // on it.
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of going through its cells.
    m_pTable->setTabKeyNavigation(false);
    m_pTable->setSortingEnabled(true);
    m_pTable->setWordWrap(false);
    m_pTable->setShowGrid(false);
    m_pTable->setAlternatingRowColors(true);
    m_pTable->verticalHeader()->hide();
    m_pTable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_pTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = m_pTable->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    // First the mode for all sections, then the exceptions; the other way round this call would
    // overwrite them. The calls for one column also need the model set above, as without it the
    // header has no such section.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(COverviewModel::DeviceColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(COverviewModel::ByDayColumn, QHeaderView::Fixed);
    header->resizeSection(COverviewModel::ByDayColumn, kSparkWidth + 16);
    header->setMinimumSectionSize(60);
    // Shown in the registry's order until the user sorts.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    m_pTable->installEventFilter(this);
    layout->addWidget(m_pTable, 1);

    // A single click opens the device, through the same slot as Enter.
    connect(m_pTable, &QTableView::clicked, this, &COverviewPage::openRow);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &COverviewPage::refreshRequested);
    connect(m_pPeriodPicker, &CPeriodPicker::choicePicked, this, &COverviewPage::periodPicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &COverviewPage::cancelRequested);
    connect(m_pBtnFix, &QPushButton::clicked, this, [this] {
        // Row and fix are looked up at the click, not remembered from when the button was shown: a
        // refresh in between may have moved the row or changed its state.
        const std::string device = selectedDevice();
        const int row = m_pModel->rowOf(device);
        if (row < 0)
            return;
        const int fix = fixOf(m_pModel->overview().rows[static_cast<size_t>(row)]);
        if (fix >= 0)
            emit fixRequested(QString::fromStdString(device), fix);
    });
    // Connected after setModel(), which gives the table a new selection model. The signal tells of
    // another current row, not of new contents in the same row; setOverview() therefore calls
    // updateFix() itself.
    connect(m_pTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &COverviewPage::updateFix);
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the keyboard is on the page or on any widget inside it, and not elsewhere in
    // the window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] {
        // The shortcut is not tied to the Refresh button, so the button being disabled would not
        // stop it.
        if (!m_bRoundRunning)
            emit refreshRequested();
    });

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(m_pPeriodPicker->periodBox(), m_pPeriodPicker->fromEdit());
    setTabOrder(m_pPeriodPicker->fromEdit(), m_pPeriodPicker->toEdit());
    setTabOrder(m_pPeriodPicker->toEdit(), m_pBtnRefresh);
    setTabOrder(m_pBtnRefresh, m_pBtnCancel);
    setTabOrder(m_pBtnCancel, m_pBtnExport);
    setTabOrder(m_pBtnExport, m_pTable);
    setTabOrder(m_pTable, m_pBtnFix);
    // Both calls need every widget and the model to exist, hence their place at the end.
    retranslate();
    updateHeader();
}

COverviewPage::~COverviewPage() = default;

void COverviewPage::retranslate()
{
    m_pLabelTitle->setText(tr("All devices"));
    m_pBtnRefresh->setText(tr("Refresh"));
    m_pBtnRefresh->setToolTip(tr("Asks every device for its figures again (F5)."));
    m_pBtnCancel->setText(tr("Cancel"));
    m_pBtnCancel->setToolTip(tr("Stops asking the devices; every row keeps what it shows."));
    m_pBtnExport->setText(tr("Export…"));
    m_pBtnExport->setToolTip(tr("Writes the overview to a CSV file, a PDF report or a PNG picture."));
    m_pTable->setAccessibleName(tr("Devices"));
    m_pTable->setAccessibleDescription(
        tr("One row per device. Enter opens the device's dashboard; a column header sorts."));
    // Clearing deletes the actions the menu owns, and their connections with them, so a second
    // call leaves three entries and not six.
    m_pExportMenu->clear();
    const std::pair<QString, QString> formats[] = {{tr("CSV file…"), QStringLiteral("csv")},
                                                   {tr("PDF report…"), QStringLiteral("pdf")},
                                                   {tr("PNG picture…"), QStringLiteral("png")}};
    for (const auto& [text, format] : formats) {
        QAction* action = m_pExportMenu->addAction(text);
        // The name is built from the format and not from the translated text, so it is the same in
        // every language.
        action->setObjectName(QStringLiteral("m_pActionExport_") + format);
        // The init-capture copies the format into the lambda: the array is gone when the action
        // fires, and C++17 does not let a structured binding be captured by its bare name.
        connect(action, &QAction::triggered, this, [this, format = format] { exportAs(format); });
    }
}

void COverviewPage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The header's sentences are put together from translated pieces too, so they are built
        // again from the overview held.
        retranslate();
        updateHeader();
    }
    QWidget::changeEvent(event);
}

QString COverviewPage::defaultExportBaseName()
{
    return QStringLiteral("site-overview-") +
           QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

bool COverviewPage::exportTo(const QString& filePath, QString& error) const
{
    // Takes the overview from the source model, so the order the user has sorted the table into is
    // not handed on.
    return COverviewExporter::write(m_pModel->overview(), filePath, error);
}

void COverviewPage::exportAs(const QString& format)
{
    const QString filter = format == QLatin1String("pdf")   ? tr("PDF report (*.pdf)")
                           : format == QLatin1String("png") ? tr("PNG picture (*.png)")
                                                            : tr("CSV file (*.csv)");
    QString filePath = QFileDialog::getSaveFileName(
        this, tr("Export the overview"), defaultExportBaseName() + QLatin1Char('.') + format,
        filter);
    // An empty path means that the dialog was cancelled; nothing is written and nothing reported.
    if (filePath.isEmpty())
        return;
    // "site" becomes "site.csv", "site.CSV" stays as it is, and "site.pdf" chosen for a CSV
    // becomes "site.pdf.csv".
    if (!filePath.endsWith(QLatin1Char('.') + format, Qt::CaseInsensitive))
        filePath += QLatin1Char('.') + format;
    QString error;
    // The condition runs the export first, so error is filled by the time the other branch reads
    // it. Success and failure share one notice.
    const QString message = exportTo(filePath, error)
                                ? tr("The overview was written to \"%1\".").arg(filePath)
                                : error;
    TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance()
        .ShowInformationAtScreenRightBottom(message, this, false, false, false);
}

void COverviewPage::setOverview(const SiteOverview& overview, const QDateTime& now)
{
    // A reset (devices added or removed) would drop the selection: it goes back by device.
    const std::string selected = selectedDevice();
    m_pModel->setOverview(overview, now);
    // Skipped when the selection survived, so an ordinary refresh does not scroll the table. A
    // device that is gone selects nothing, and the first row may be taken below.
    if (!selected.empty() && selectedDevice() != selected)
        selectDevice(selected);
    // Enter opens a row from the start: the keyboard is on the first one.
    if (!m_pTable->currentIndex().isValid() && m_pSorted->rowCount() > 0)
        m_pTable->selectionModel()->setCurrentIndex(
            m_pSorted->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    updateHeader();
    // Needed even with the same row selected: its state may have changed, and with it the fix on
    // offer.
    updateFix();
}

int COverviewPage::fixOf(const DeviceRow& row)
{
    // Goes by the state the row's words tell, so a row that keeps older figures, or is being asked
    // again, still offers the way out of its last failure. -1 stands for no fix; callers test for
    // less than 0.
    switch (COverviewModel::shownState(row)) {
    case DeviceRowState::WrongPassword:
    case DeviceRowState::NoPassword:
        return Pelgast::kFixEnterPassword;
    case DeviceRowState::Untrusted:
        return Pelgast::kFixTrustCertificate;
    default:
        return -1;
    }
}

void COverviewPage::updateFix()
{
    const int row = m_pModel->rowOf(selectedDevice());
    // The row is tested before the cast, as -1 turned into size_t would index far outside the
    // rows.
    const int fix = row < 0 ? -1 : fixOf(m_pModel->overview().rows[static_cast<size_t>(row)]);
    if (fix < 0) {
        // The keyboard stays on the page when the button it was on goes.
        if (m_pBtnFix->hasFocus())
            m_pTable->setFocus();
        m_pBtnFix->hide();
        return;
    }
    const QString name = m_pModel->overview().rows[static_cast<size_t>(row)].name;
    m_pBtnFix->setText(Pelgast::DeviceFixes::buttonText(static_cast<Pelgast::DeviceFix>(fix)));
    // The text alone does not say which device it is about; a screen reader gets the name as well.
    m_pBtnFix->setAccessibleName(tr("%1 (%2)").arg(m_pBtnFix->text(), name));
    // Two texts are enough because fixOf() returns just these two fixes; a third one would need
    // its own here.
    m_pBtnFix->setToolTip(fix == Pelgast::kFixEnterPassword
                              ? tr("Asks for the password of %1 and tries it at once.").arg(name)
                              : tr("Shows the certificate of %1 and how to trust it.").arg(name));
    m_pBtnFix->show();
}

void COverviewPage::setPeriodChoice(const PeriodChoice& choice)
{
    m_pPeriodPicker->setChoice(choice);
}

void COverviewPage::setRoundRunning(bool running)
{
    m_bRoundRunning = running;
    m_pBtnCancel->setVisible(running);
    m_pBtnRefresh->setEnabled(!running);
    if (running && m_pBtnRefresh->hasFocus())
        m_pBtnCancel->setFocus();
    // Tells of the first round only, as m_bRoundStarted is not set back here. Calls with true,
    // true, false, true, false emit true at the first and false at the third, and nothing after
    // that. The flags change before each signal, so a slot that calls back in finds them up to
    // date.
    if (running && !m_bRoundStarted) {
        m_bRoundStarted = true;
        m_bSearchPending = true;
        emit searchPendingChanged(true);
    } else if (!running && m_bSearchPending) {
        m_bSearchPending = false;
        emit searchPendingChanged(false);
    }
    // Comes after m_bRoundRunning is set, which decides whether the summary speaks of asking.
    updateHeader();
}

void COverviewPage::updateHeader()
{
    // Builds everything anew from the model and the running flag, so it can be called after any
    // change and in any order.
    const SiteOverview& overview = m_pModel->overview();
    // Until an overview with a valid period arrives, the label keeps its text.
    if (overview.period.isValid())
        m_pLabelPeriod->setText(CDashboardStatusLine::periodDays(overview.period.firstDay(),
                                                                 overview.period.lastDay()));
    const QString period = m_pModel->periodText();
    const CountTrend trend = siteTrend(overview);
    // Tells a real total of 0 from having no figures at all, which is shown as a dash.
    const bool anyFigures = std::any_of(overview.rows.begin(), overview.rows.end(),
                                        [](const DeviceRow& row) { return row.hasFigures(); });
    // One arg() call with four strings fills all places in a single pass. Chained calls would
    // search the inserted texts again, and a percent sign in the trend could be read as a place
    // marker.
    if (anyFigures)
        m_pLabelTotal->setText(
            (m_pModel->periodEndsToday() ? tr("Site total (%1): %2 events · today so far: %3 · %4")
                                         : tr("Site total (%1): %2 events · last day: %3 · %4"))
                .arg(period, number(overview.total()), number(overview.today()),
                     trend.text(overview.period.days())));
    else
        m_pLabelTotal->setText(tr("Site total (%1): \u2014").arg(period));

    const int devices = static_cast<int>(overview.rows.size());
    const int notCurrent = overview.notCurrent();
    const int asking = static_cast<int>(std::count_if(
        overview.rows.begin(), overview.rows.end(), [](const DeviceRow& row) { return row.asking; }));
    // tr() puts the device count in for %n and picks the plural; arg() then fills %1. With 2 of 5
    // not current this reads "2 of 5", followed by the translated words.
    QString summary = notCurrent == 0
                          ? tr("All %n device(s) current.", nullptr, devices)
                          : tr("%1 of %n device(s) not current.", nullptr, devices)
                                .arg(QLocale().toString(notCurrent));
    // A round can run while no row is marked as asking; the wording without a number covers that.
    if (m_bRoundRunning)
        summary += QLatin1Char(' ') + (asking > 0 ? tr("Asking %n device(s)…", nullptr, asking)
                                                  : tr("Asking the devices…"));
    m_pLabelSummary->setText(summary);
    // Style sheet rules that select by a property are not evaluated again when it changes; taking
    // the style off and putting it back makes the label follow.
    m_pLabelSummary->setProperty("attention", notCurrent > 0);
    m_pLabelSummary->style()->unpolish(m_pLabelSummary);
    m_pLabelSummary->style()->polish(m_pLabelSummary);
}

std::string COverviewPage::selectedDevice() const
{
    // The current row can be deselected and still be current, so both are checked. The answer is
    // an id and not a row number, because sorting or a reset moves the rows.
    const QModelIndex current = m_pTable->selectionModel()->currentIndex();
    if (!current.isValid() || !m_pTable->selectionModel()->isSelected(current))
        return std::string();
    return current.data(COverviewModel::DeviceIdRole).toString().toStdString();
}

void COverviewPage::selectDevice(const std::string& deviceId)
{
    const int row = m_pModel->rowOf(deviceId);
    if (row < 0)
        return;
    // The table shows the proxy, so the source row has to be mapped before the selection can use
    // it.
    const QModelIndex index = m_pSorted->mapFromSource(m_pModel->index(row, 0));
    // Sets the current index and selects the row in one step, which is what selectedDevice() asks
    // for.
    m_pTable->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_pTable->scrollTo(index);
}

void COverviewPage::openRow(const QModelIndex& index)
{
    // Enter in a table without a current cell arrives here with an invalid index.
    if (!index.isValid())
        return;
    const QString device = index.data(COverviewModel::DeviceIdRole).toString();
    if (!device.isEmpty())
        emit deviceOpened(device);
}

bool COverviewPage::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Return open the row that has the keyboard (the table itself would only move on).
    if (watched == m_pTable && event->type() == QEvent::KeyPress) {
        // Enter on the number pad carries KeypadModifier, so that one is masked out; with Ctrl,
        // Shift or Alt the key goes on to the table. Returning true keeps a handled key from it.
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            openRow(m_pTable->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace EventDashboard
