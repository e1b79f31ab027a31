// Flat text table on QTreeView over its own light item model (one block of QString cells), fast for
// 100 000 rows.
#include "TarnelGUIToolkit/TableWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QFontMetricsF>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QTimer>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

namespace TarnelGUIToolkit {

QString CTableRows::text(int, int) const
{
    return QString();
}

bool CTableRows::isNumberColumn(int) const
{
    return false;
}

qint64 CTableRows::number(int, int) const
{
    return 0;
}

CTableModel::CTableModel(QObject* parent) : QAbstractItemModel(parent) {}

void CTableModel::setRows(std::shared_ptr<const CTableRows> rows)
{
    beginResetModel();
    m_dirtyFirst = m_dirtyLast = -1;
    m_cells.clear();
    m_cells.squeeze();
    m_numbers.clear();
    m_numbers.squeeze();
    m_order.clear();
    m_source = std::move(rows);
    m_rowCount = m_source ? m_source->rowCount() : 0;
    for (int column = 0; column < m_numberColumns.size(); ++column)
        m_numberColumns[column] = m_source && m_source->isNumberColumn(column);
    // The sort shown stays: the new rows take it (numbers only compare values).
    if (m_sortColumn >= 0 && m_rowCount > 0) {
        endResetModel();
        applySort();
    } else {
        endResetModel();
    }
    if (!m_headers.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, m_headers.size() - 1);
}

// Cells set one by one after rows from a source: the source's rows go first.
void CTableModel::dropRows()
{
    if (!m_source)
        return;
    beginResetModel();
    m_source.reset();
    m_rowCount = 0;
    m_order.clear();
    m_numberColumns.fill(false);
    endResetModel();
}

qint64 CTableModel::numberAt(int row, int column) const
{
    if (m_source)
        return m_source->number(row, column);
    return m_numbers.isEmpty() ? 0 : m_numbers.at(row * m_stride + column);
}

void CTableModel::setHeaderLabels(const QStringList& labels)
{
    const int oldCount = m_headers.size();
    const int newCount = labels.size();
    if (newCount > oldCount) {
        beginInsertColumns(QModelIndex(), oldCount, newCount - 1);
        m_headers = labels;
        setColumnStride(newCount);
        endInsertColumns();
    } else if (newCount < oldCount) {
        beginRemoveColumns(QModelIndex(), newCount, oldCount - 1);
        m_headers = labels;
        setColumnStride(newCount);
        endRemoveColumns();
    } else {
        m_headers = labels;
    }
    if (newCount > 0)
        emit headerDataChanged(Qt::Horizontal, 0, newCount - 1);
}

// Lays the cells out again for another column count: kept columns keep their texts.
void CTableModel::setColumnStride(int columns)
{
    if (columns == m_stride)
        return;
    if (m_source) {
        // Nothing is held per cell: the source answers for every column.
        m_numberColumns.resize(columns);
        for (int column = 0; column < columns; ++column)
            m_numberColumns[column] = m_source->isNumberColumn(column);
        if (m_sortColumn >= columns) {
            m_sortColumn = -1;
            m_order.clear();
        }
        m_stride = columns;
        return;
    }
    QVector<QString> cells(m_rowCount * columns);
    const int kept = qMin(columns, m_stride);
    for (int row = 0; row < m_rowCount; ++row) {
        for (int column = 0; column < kept; ++column)
            cells[row * columns + column] = std::move(m_cells[row * m_stride + column]);
    }
    m_cells.swap(cells);
    if (!m_numbers.isEmpty()) {
        QVector<qint64> numbers(m_rowCount * columns);
        for (int row = 0; row < m_rowCount; ++row) {
            for (int column = 0; column < kept; ++column)
                numbers[row * columns + column] = m_numbers[row * m_stride + column];
        }
        m_numbers.swap(numbers);
    }
    m_numberColumns.resize(columns);
    if (m_sortColumn >= columns) {
        m_sortColumn = -1;
        m_order.clear();
    }
    m_stride = columns;
}

void CTableModel::clear()
{
    if (m_source) {
        dropRows();
        return;
    }
    if (m_rowCount == 0)
        return;
    beginResetModel();
    m_dirtyFirst = m_dirtyLast = -1; // a reset repaints everything anyway
    m_cells.clear();
    m_cells.squeeze();
    m_numbers.clear();
    m_numbers.squeeze();
    m_order.clear();
    m_rowCount = 0;
    endResetModel();
}

int CTableModel::appendRow()
{
    dropRows();
    const int row = m_rowCount;
    // One rowsInserted per row stays cheap: after the first, the view only marks its layout dirty.
    beginInsertRows(QModelIndex(), row, row);
    m_cells.resize(m_cells.size() + m_stride); // grows geometrically
    if (!m_numbers.isEmpty())
        m_numbers.resize(m_cells.size());
    if (!m_order.isEmpty())
        m_order.append(row); // shown last until the next sort
    ++m_rowCount;
    endInsertRows();
    return row;
}

bool CTableModel::setText(int row, int column, const QString& text)
{
    if (m_source)
        return false; // rows of a source are not set
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_stride)
        return false;
    QString& cell = m_cells[row * m_stride + column];
    if (cell == text)
        return true;
    cell = text;
    // One dataChanged per event loop pass for all the cells set meanwhile: a table filled row by
    // row otherwise sends one signal (and one view update) per cell, the largest cost of a big
    // fill.
    if (m_dirtyFirst < 0) {
        m_dirtyFirst = m_dirtyLast = row;
        QMetaObject::invokeMethod(this, &CTableModel::flushChanges, Qt::QueuedConnection);
    } else {
        m_dirtyFirst = qMin(m_dirtyFirst, row);
        m_dirtyLast = qMax(m_dirtyLast, row);
    }
    return true;
}

bool CTableModel::setNumber(int row, int column, qint64 value)
{
    if (m_source)
        return false;
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_stride)
        return false;
    if (m_numbers.isEmpty())
        m_numbers.resize(m_cells.size());
    m_numbers[row * m_stride + column] = value;
    if (!m_numberColumns.at(column)) {
        m_numberColumns[column] = true;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
    return setText(row, column, QLocale().toString(value));
}

qint64 CTableModel::number(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || !isNumberColumn(column))
        return 0;
    return numberAt(row, column);
}

bool CTableModel::isNumberColumn(int column) const
{
    return column >= 0 && column < m_numberColumns.size() && m_numberColumns.at(column);
}

QString CTableModel::plainText(int row, int column) const
{
    if (m_source && isNumberColumn(column) && row >= 0 && row < m_rowCount)
        return QString::number(m_source->number(row, column));
    if (isNumberColumn(column) && row >= 0 && row < m_rowCount && !m_numbers.isEmpty() &&
        !text(row, column).isEmpty())
        return QString::number(m_numbers.at(row * m_stride + column));
    return text(row, column);
}

int CTableModel::rowOfViewRow(int viewRow) const
{
    if (viewRow < 0 || viewRow >= m_rowCount)
        return -1;
    return m_order.isEmpty() ? viewRow : m_order.at(viewRow);
}

void CTableModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column >= 0 && column < m_stride ? column : -1;
    m_sortOrder = order;
    applySort();
}

void CTableModel::applySort()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> appended;
    appended.reserve(before.size());
    for (const QModelIndex& index : before)
        appended.append(rowOfViewRow(index.row()));

    if (m_sortColumn < 0) {
        m_order.clear();
    } else {
        m_order.resize(m_rowCount);
        for (int row = 0; row < m_rowCount; ++row)
            m_order[row] = row;
        const int column = m_sortColumn;
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        if (isNumberColumn(column) && (m_source || !m_numbers.isEmpty())) {
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                const qint64 x = numberAt(a, column);
                const qint64 y = numberAt(b, column);
                return descending ? y < x : x < y;
            });
        } else {
            QCollator collator;
            collator.setNumericMode(true);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                const int cmp = collator.compare(text(a, column), text(b, column));
                return descending ? cmp > 0 : cmp < 0;
            });
        }
    }

    // Selections and the current row follow their rows to where the sort puts them.
    QVector<int> viewRowOf(m_rowCount);
    for (int viewRow = 0; viewRow < m_rowCount; ++viewRow)
        viewRowOf[rowOfViewRow(viewRow)] = viewRow;
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int row = appended.at(i);
        after.append(row < 0 ? QModelIndex()
                             : createIndex(viewRowOf.at(row), before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CTableModel::flushChanges()
{
    const int first = m_dirtyFirst;
    const int last = qMin(m_dirtyLast, m_rowCount - 1);
    m_dirtyFirst = m_dirtyLast = -1;
    if (first < 0 || first > last || m_headers.isEmpty())
        return;
    // Rows set while a sort is shown may belong elsewhere now: one sort for all of them.
    if (m_sortColumn >= 0) {
        applySort();
        return;
    }
    emit dataChanged(createIndex(first, 0), createIndex(last, m_headers.size() - 1),
                     {Qt::DisplayRole});
}

QString CTableModel::text(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_stride)
        return QString();
    if (m_source)
        return isNumberColumn(column) ? QLocale().toString(m_source->number(row, column))
                                      : m_source->text(row, column);
    return m_cells.at(row * m_stride + column);
}

QModelIndex CTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rowCount || column < 0 ||
        column >= m_headers.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex CTableModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int CTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int CTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant CTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(rowOfViewRow(index.row()), index.column());
    if (role == Qt::TextAlignmentRole && isNumberColumn(index.column()))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant CTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_headers.at(section);
    if (role == Qt::TextAlignmentRole && isNumberColumn(section))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags CTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

namespace {

// Cells measured once per text: fitting the columns asks for the size of up to a thousand cells
// per column for every new set of rows, and each is a text layout (shaping) that costs more than
// painting the whole table, while the texts (counts, type names, the names of a refresh) repeat.
// The size only depends on the text, its alignment and the view's font and style; the cache is
// dropped when any of those of the view change.
class CCellSizeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!qobject_cast<const CTableModel*>(index.model()))
            return QStyledItemDelegate::sizeHint(option, index);
        const QStyle* style = option.widget ? option.widget->style() : nullptr;
        if (style != m_style || option.font != m_font ||
            option.decorationSize != m_decorationSize || option.features != m_features ||
            option.decorationPosition != m_decorationPosition) {
            m_sizes.clear();
            m_style = style;
            m_font = option.font;
            m_decorationSize = option.decorationSize;
            m_features = option.features;
            m_decorationPosition = option.decorationPosition;
        }
        const QPair<int, QString> key(index.data(Qt::TextAlignmentRole).toInt(),
                                      index.data(Qt::DisplayRole).toString());
        const auto it = m_sizes.constFind(key);
        if (it != m_sizes.constEnd())
            return *it;
        if (m_sizes.size() >= kMaxSizes)
            m_sizes.clear();
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        m_sizes.insert(key, size);
        return size;
    }

private:
    static constexpr int kMaxSizes = 20000;
    mutable QHash<QPair<int, QString>, QSize> m_sizes;
    mutable const QStyle* m_style = nullptr;
    mutable QFont m_font;
    mutable QSize m_decorationSize;
    mutable QStyleOptionViewItem::ViewItemFeatures m_features;
    mutable QStyleOptionViewItem::Position m_decorationPosition = QStyleOptionViewItem::Left;
};

} // namespace

// Orders texts by width without laying them out: the sum of the characters' advances in the font
// (kerning and ligatures left out). Only says which few texts of a column are worth laying out;
// the widths the columns get are always those of laid out texts.
class CTextWidthOrder
{
public:
    void use(const QFont& font, const QLocale& locale)
    {
        if (font != m_font || m_fresh) {
            m_font = font;
            m_fresh = false;
            m_latin.fill(-1.0, kTable);
            m_others.clear();
        }
        m_groupSeparator = advance(locale.groupSeparator());
        m_minus = advance(locale.negativeSign());
        m_zero = locale.zeroDigit();
    }

    // -1 where only a layout can tell: marks, joining scripts, line breaks, surrogates.
    qreal text(const QString& text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const qreal a = advance(c);
            if (a < 0)
                return -1;
            sum += a;
        }
        return sum;
    }

    // A count as the locale writes it: its digits and a group separator per three.
    qreal number(qint64 value)
    {
        quint64 rest = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
        qreal sum = value < 0 ? m_minus : 0;
        int digits = 0;
        do {
            sum += advance(QChar(m_zero.unicode() + static_cast<ushort>(rest % 10)));
            ++digits;
            rest /= 10;
        } while (rest > 0);
        return sum + (digits - 1) / 3 * m_groupSeparator;
    }

private:
    static bool needsLayout(QChar c)
    {
        const ushort u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || c.isSurrogate() || c.isMark())
            return true;
        // Hebrew to Mongolian: joining and reordering scripts; zero widths, joiners and
        // direction marks; variation selectors.
        return (u >= 0x0590 && u < 0x1E00) || (u >= 0x200B && u <= 0x200F) ||
               (u >= 0x2028 && u <= 0x202E) || (u >= 0x2060 && u <= 0x206F) ||
               (u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xFB1D && u <= 0xFEFF);
    }

    qreal advance(QChar c)
    {
        const ushort u = c.unicode();
        if (u < kTable) {
            qreal& a = m_latin[u];
            if (a < -0.5)
                a = needsLayout(c) ? -2 : QFontMetricsF(m_font).horizontalAdvance(c);
            return a < -1.5 ? -1 : a;
        }
        auto it = m_others.constFind(u);
        if (it == m_others.constEnd())
            it = m_others.insert(u, needsLayout(c) ? -1 : QFontMetricsF(m_font).horizontalAdvance(c));
        return *it;
    }

    static constexpr int kTable = 0x0250; // Latin, Latin-1 and Latin Extended
    QFont m_font;
    bool m_fresh = true;
    QVector<qreal> m_latin;
    QHash<ushort, qreal> m_others;
    qreal m_groupSeparator = 0;
    qreal m_minus = 0;
    QChar m_zero;
};

CTableWidget::~CTableWidget() = default;


namespace {

// The header's titles end in "…" where their section is too narrow. Qt elides a title to the
// section less the style's margins, in the header's own font; a style sheet's padding and its
// bolder font leave the label less room than that, and the title was then cut off, without "…".
// The label is drawn here in the rectangle and font the style sheet gives it, elided to fit.
class CElidingHeaderStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole) const override
    {
        const QFontMetrics metrics = painter->fontMetrics();
        const QString shown = metrics.horizontalAdvance(text) > rect.width()
                                  ? metrics.elidedText(text, Qt::ElideRight, rect.width())
                                  : text;
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, shown, textRole);
    }
};

} // namespace

CTableWidget::CTableWidget(QWidget* parent)
    : QTreeView(parent), m_model(new CTableModel(this)), m_widthOrder(new CTextWidthOrder)
{
    setModel(m_model);
    setItemDelegate(new CCellSizeDelegate(this));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setStretchLastSection(true);
    auto* headerStyle = new CElidingHeaderStyle();
    headerStyle->setParent(header());
    header()->setStyle(headerStyle);
    connect(header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                if (header()->isSortIndicatorShown())
                    m_model->sort(section, order);
            });
    // New rows may need a wider first column than the empty table had: laid out again once the
    // rows of this turn of the event loop are in.
    const auto refit = [this] {
        if (!m_bFitColumns || m_bFitPending)
            return;
        m_bFitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_bFitPending = false;
            fitColumns();
        });
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, refit);
    connect(m_model, &QAbstractItemModel::modelReset, this, refit);
    connect(m_model, &QAbstractItemModel::dataChanged, this, refit);
    const auto measureAgain = [this] { m_textWidths.clear(); };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, measureAgain);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, measureAgain);
    connect(m_model, &QAbstractItemModel::modelReset, this, measureAgain);
    connect(m_model, &QAbstractItemModel::dataChanged, this, measureAgain);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, measureAgain);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, measureAgain);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, measureAgain);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, measureAgain);
}

void CTableWidget::SetSortable(bool sortable)
{
    header()->setSectionsClickable(sortable);
    header()->setSortIndicatorShown(sortable);
    if (!sortable) {
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        m_model->sort(-1);
    }
}

void CTableWidget::SetFitColumns(bool fit)
{
    m_bFitColumns = fit;
    if (fit) {
        header()->setStretchLastSection(true);
        fitColumns();
    }
}

void CTableWidget::fitColumns()
{
    const int columns = m_model->columnCount();
    const int width = viewport()->width();
    if (!m_bFitColumns || !isVisible() || columns < 2 || width <= 0)
        return;
    // The first column (the names) comes first: it gets what its texts need, up to what is left
    // when every other column keeps its title; the others share the rest by what they need, and a
    // long text in them (not a name) is the one cut. The names never get less than a quarter.
    const int needFirst = std::max(header()->sectionSizeHint(0), columnTextWidth(0));
    std::vector<int> wants(static_cast<size_t>(columns), 0);
    std::vector<int> least(static_cast<size_t>(columns), 0);
    // Where the names would be cut with every title whole but whole with the titles shortened, a
    // text column's title gives way too (elided, whole in its tool tip), down to this part of it:
    // a long title ("Häufigstes Ereignis") must not cost the names they are there for.
    std::vector<int> leastElided(static_cast<size_t>(columns), 0);
    int wanted = 0;
    int leastSum = 0;
    int leastElidedSum = 0;
    for (int column = 1; column < columns; ++column) {
        const int title = header()->sectionSizeHint(column);
        const int want = std::max(title, columnTextWidth(column));
        wants[static_cast<size_t>(column)] = want;
        // A count is never cut; a text down to its title.
        least[static_cast<size_t>(column)] =
            m_model->isNumberColumn(column) ? want : std::min(want, title);
        leastElided[static_cast<size_t>(column)] =
            m_model->isNumberColumn(column)
                ? want
                : std::min(want, std::max(title * 3 / 5, header()->minimumSectionSize()));
        wanted += want;
        leastSum += least[static_cast<size_t>(column)];
        leastElidedSum += leastElided[static_cast<size_t>(column)];
    }
    int first = std::max(width - wanted, std::min(needFirst, width - leastSum));
    if (first < needFirst && width - leastElidedSum >= needFirst)
        first = needFirst;
    first = std::min(width, std::max(first, width / 4));
    const int available = width - first;
    // Below the whole titles: each text column between its elided and its whole title, alike.
    const int titlesShort = std::max(0, leastSum - std::max(available, leastElidedSum));
    // What the others get beyond their least, in proportion to what they want beyond it.
    const int spare = std::max(0, available - leastSum);
    const int extraWanted = std::max(1, wanted - leastSum);
    int others = 0;
    for (int column = 1; column < columns; ++column) {
        const size_t c = static_cast<size_t>(column);
        int want = wants[c];
        if (titlesShort > 0)
            want = least[c] - static_cast<int>(static_cast<qint64>(least[c] - leastElided[c]) *
                                               titlesShort /
                                               std::max(1, leastSum - leastElidedSum));
        else if (wanted > available)
            want = least[c] + static_cast<int>(static_cast<qint64>(wants[c] - least[c]) *
                                               std::min(spare, extraWanted) / extraWanted);
        // The last one too: a stretched last section never gets narrower than the size it was
        // last given.
        setColumnWidth(column, want);
        others += want;
    }
    setColumnWidth(0, width - others);
}

// The width a column's texts need, as QTreeView::sizeHintForColumn gives it (the rows in view and
// those around them, up to the header's resizeContentsPrecision), without laying out every text:
// a refresh of a thousand new task names and totals would shape three thousand texts, several
// times the cost of painting the whole table. The rows in view are laid out; of the others, only
// the few widest by their characters' advances (and any text only a layout can tell).
int CTableWidget::columnTextWidth(int column)
{
    const int rows = m_model->rowCount();
    if (rows <= 0)
        return -1;
    ensurePolished();
    const QStyleOptionViewItem option = viewOptions();
    if (option.font != m_textWidthsFont || style() != m_textWidthsStyle ||
        m_textWidths.size() != m_model->columnCount()) {
        m_textWidths.fill(-1, m_model->columnCount());
        m_textWidthsFont = option.font;
        m_textWidthsStyle = style();
    }
    int& known = m_textWidths[column];
    if (known >= 0)
        return known;
    QAbstractItemDelegate* delegate = itemDelegateForColumn(column);
    if (!delegate)
        delegate = itemDelegate();
    const auto laidOut = [&](int viewRow) {
        return delegate->sizeHint(option, m_model->index(viewRow, column)).width();
    };

    int first = indexAt(QPoint(0, 0)).row();
    int last = indexAt(QPoint(0, viewport()->height() - 1)).row();
    if (first < 0)
        first = 0;
    if (last < first)
        last = rows - 1;
    int lo = 0;
    int hi = rows - 1;
    const int precision = header()->resizeContentsPrecision();
    if (precision == 0) {
        lo = first;
        hi = last;
    } else if (precision > 0 && rows > precision) {
        const int window = std::max(precision, last - first + 1);
        lo = std::max(0, first - (window - (last - first + 1)) / 2);
        hi = std::min(rows - 1, lo + window - 1);
        lo = std::max(0, hi - window + 1);
    }

    int width = 0;
    for (int viewRow = first; viewRow <= last; ++viewRow)
        width = std::max(width, laidOut(viewRow));

    // A few more than the widest one by advances: kerning may order texts of nearly the same
    // width otherwise.
    constexpr size_t kLaidOut = 4;
    std::vector<std::pair<qreal, int>> widest; // a min-heap of (advances, view row)
    widest.reserve(kLaidOut + 1);
    const auto byAdvance = [](const std::pair<qreal, int>& a, const std::pair<qreal, int>& b) {
        return a.first > b.first;
    };
    const bool numbers = m_model->isNumberColumn(column);
    m_widthOrder->use(option.font, QLocale()); // the locale the model writes counts in
    for (int viewRow = lo; viewRow <= hi; ++viewRow) {
        if (viewRow == first) {
            viewRow = last;
            continue;
        }
        const int row = m_model->rowOfViewRow(viewRow);
        // A count by its value: formatting a thousand of them would cost more than the rest.
        const qreal advances = numbers ? m_widthOrder->number(m_model->number(row, column))
                                       : m_widthOrder->text(m_model->text(row, column));
        if (advances < 0) {
            width = std::max(width, laidOut(viewRow));
            continue;
        }
        if (widest.size() == kLaidOut && advances <= widest.front().first)
            continue;
        widest.emplace_back(advances, viewRow);
        std::push_heap(widest.begin(), widest.end(), byAdvance);
        if (widest.size() > kLaidOut) {
            std::pop_heap(widest.begin(), widest.end(), byAdvance);
            widest.pop_back();
        }
    }
    for (const auto& candidate : widest)
        width = std::max(width, laidOut(candidate.second));
    known = width;
    return width;
}

void CTableWidget::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    fitColumns();
}

void CTableWidget::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    fitColumns();
}

QList<int> CTableWidget::selectedViewRows() const
{
    QList<int> rows;
    if (selectionModel()) {
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.append(index.row());
    }
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        for (int row = 0; row < m_model->rowCount(); ++row)
            rows.append(row);
    }
    return rows;
}

QString CTableWidget::SelectionAsTsv() const
{
    const auto clean = [](const QString& cell) { return tsvCell(cell); };
    const int columns = m_model->columnCount();
    QStringList lines;
    QStringList cells;
    for (int column = 0; column < columns; ++column)
        cells << clean(m_model->headerLabels().value(column));
    lines << cells.join(QLatin1Char('\t'));
    for (const int viewRow : selectedViewRows()) {
        cells.clear();
        const int row = m_model->rowOfViewRow(viewRow);
        for (int column = 0; column < columns; ++column)
            cells << clean(m_model->plainText(row, column));
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString CTableWidget::AllAsCsv() const
{
    const int columns = m_model->columnCount();
    QString csv;
    QStringList cells;
    for (int column = 0; column < columns; ++column)
        cells << csvField(m_model->headerLabels().value(column));
    csv += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    for (int viewRow = 0; viewRow < m_model->rowCount(); ++viewRow) {
        cells.clear();
        const int row = m_model->rowOfViewRow(viewRow);
        for (int column = 0; column < columns; ++column)
            cells << csvField(m_model->plainText(row, column));
        csv += cells.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return csv;
}

void CTableWidget::SetExportCsvHandler(std::function<void()> handler)
{
    m_exportCsv = std::move(handler);
}

void CTableWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectionAsTsv());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event); // Ctrl+A selects every row (ExtendedSelection)
}

void CTableWidget::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("tableContextMenu"));
    QAction* copy = menu.addAction(tr("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this,
            [this] { QApplication::clipboard()->setText(SelectionAsTsv()); });
    if (m_exportCsv) {
        QAction* exportCsv = menu.addAction(tr("Export CSV…"));
        connect(exportCsv, &QAction::triggered, this, [this] { m_exportCsv(); });
    }
    menu.exec(event->globalPos());
}

void CTableWidget::SetHeaderLabels(const QStringList& labels)
{
    m_model->setHeaderLabels(labels);
}

void CTableWidget::Clear()
{
    m_model->clear();
}

int CTableWidget::AddBottomLevelItem()
{
    return m_model->appendRow();
}

bool CTableWidget::SetText(int row, int column, const QString& text)
{
    return m_model->setText(row, column, text);
}

bool CTableWidget::SetNumber(int row, int column, qint64 value)
{
    return m_model->setNumber(row, column, value);
}

QString CTableWidget::Text(int row, int column) const
{
    return m_model->text(row, column);
}

int CTableWidget::RowCount() const
{
    return m_model->rowCount();
}

void CTableWidget::SetRows(std::shared_ptr<const CTableRows> rows)
{
    m_model->setRows(std::move(rows));
}

namespace {

bool isPlainNumber(const QString& text)
{
    int i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    if (i >= text.size() || !text[i].isDigit())
        return false;
    // Digits with the locale's separators ("-1,234.5", "-1.234,5", "−1 234"): still one number.
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char(',') && c != QChar(0x00A0) &&
            c != QChar(0x202F) && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

} // namespace

QString spreadsheetSafe(const QString& text)
{
    if (text.isEmpty())
        return text;
    switch (text.front().unicode()) {
    case '=':
    case '@':
    case '\t':
    case '\r':
    case '\n':
        break;
    case '+':
    case '-':
        if (isPlainNumber(text))
            return text;
        break;
    default:
        return text;
    }
    return QLatin1Char('\'') + text;
}

QString tsvCell(const QString& cell)
{
    QString text = spreadsheetSafe(cell);
    for (QChar& c : text) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return text;
}

QString csvField(const QString& field)
{
    const QString text = spreadsheetSafe(field);
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace TarnelGUIToolkit
