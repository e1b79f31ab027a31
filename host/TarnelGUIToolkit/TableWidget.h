// Flat text table on QTreeView over its own light item model (one block of QString cells), fast for
// 100 000 rows.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <QTreeView>
#include <QVector>

#include <functional>
#include <memory>

namespace TarnelGUIToolkit {

// Rows that a table asks for as it shows them (a lazy table: only rows painted are made into
// texts). Read on the GUI thread; it must not change while a table holds it.
class CTableRows
{
public:
    virtual ~CTableRows() = default;
    virtual int rowCount() const = 0;
    virtual QString text(int row, int column) const; // of a text column
    virtual bool isNumberColumn(int column) const;   // shown in the user's locale, sorted by value
    virtual qint64 number(int row, int column) const; // of a number column
};

// The table's model: rows of texts, no tree. Cells never set read as empty.
class CTableModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit CTableModel(QObject* parent = nullptr);

    void setHeaderLabels(const QStringList& labels);
    QStringList headerLabels() const { return m_headers; }
    void clear();
    // The rows come from `rows`, asked for as they are shown, instead of set cell by cell; a
    // later clear, appendRow, setText or setNumber drops them first.
    void setRows(std::shared_ptr<const CTableRows> rows);
    int appendRow(); // returns the new row
    bool setText(int row, int column, const QString& text);
    // A count: shown in the user's locale (thousands separated), right-aligned, sorted by value.
    bool setNumber(int row, int column, qint64 value);
    // Rows are addressed in the order of appending; the view shows them in the sort order.
    QString text(int row, int column) const;
    // The same, with a number as plain digits (for copies and files that programs read).
    QString plainText(int row, int column) const;
    // The appended row shown at a view row.
    int rowOfViewRow(int viewRow) const;
    // The value of a number cell (0 where a number column's cell was never set).
    qint64 number(int row, int column) const;
    // Whether a column holds counts (set with setNumber).
    bool isNumberColumn(int column) const;
    // The sort the view shows (column -1: the order of appending).
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Numbers by value, texts in the user's collation; equal cells keep the order of appending.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void flushChanges();
    qint64 numberAt(int row, int column) const;
    void dropRows();
    void applySort();

    void setColumnStride(int columns);

    QStringList m_headers;
    // All cells in one block, row after row, m_stride (the column count) per row: a table of 100
    // 000 rows would otherwise hold 100 000 small vectors, each a heap block with its own header.
    QVector<QString> m_cells;
    int m_rowCount = 0;
    int m_stride = 0;
    int m_dirtyFirst = -1; // rows set since the last dataChanged; -1: none pending
    int m_dirtyLast = -1;
    // Values of the number cells (same layout as m_cells), allocated with the first number.
    QVector<qint64> m_numbers;
    QVector<bool> m_numberColumns;
    // View row -> appended row; empty while the rows show in the order of appending.
    QVector<int> m_order;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::shared_ptr<const CTableRows> m_source; // set by setRows
};

class CTextWidthOrder;

class CTableWidget : public QTreeView
{
    Q_OBJECT
public:
    explicit CTableWidget(QWidget* parent = nullptr);
    ~CTableWidget() override;

    void SetHeaderLabels(const QStringList& labels);
    void Clear();             // removes all rows, keeps the titles
    int AddBottomLevelItem(); // appends an empty row, returns its number
    // Sets one cell; row counted from 0 in the order of appending. Returns false (and changes
    // nothing) for a row or column that does not exist.
    bool SetText(int row, int column, const QString& text);
    bool SetNumber(int row, int column, qint64 value);

    QString Text(int row, int column) const;
    int RowCount() const;
    // All rows at once from `rows`, made into texts only as they are shown (see CTableRows).
    void SetRows(std::shared_ptr<const CTableRows> rows);
    CTableModel* tableModel() const { return m_model; }

    // Clicking a header sorts by its column (again: the other way round).
    void SetSortable(bool sortable);
    // Columns laid out to the width: every column but the first as wide as its title and texts
    // need (at most a third of the width each), the first the rest, the last stretching; long
    // texts elided, their whole text in the tool tip.
    void SetFitColumns(bool fit);

    // The selected rows (all rows when none is selected) in the order shown, as tab-separated
    // lines with the titles first; numbers as plain digits.
    QString SelectionAsTsv() const;
    // Every row, in the order shown, as RFC 4180 CSV with the titles first; numbers unformatted.
    QString AllAsCsv() const;
    // Offered by the context menu after "Copy"; without one the menu has "Copy" only.
    void SetExportCsvHandler(std::function<void()> handler);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    int columnTextWidth(int column);
    QList<int> selectedViewRows() const;

    CTableModel* m_model = nullptr;
    bool m_bFitColumns = false;
    bool m_bFitPending = false;
    std::function<void()> m_exportCsv;
    std::unique_ptr<CTextWidthOrder> m_widthOrder;
    // What each column's texts need, kept until the rows, the font or the style change: a fit
    // runs again on every resize, the scroll bars' included.
    QVector<int> m_textWidths;
    QFont m_textWidthsFont;
    const QStyle* m_textWidthsStyle = nullptr;
};

// A cell's text as a spreadsheet may safely read it: text starting with =, +, -, @, tab, CR or LF
// (which a spreadsheet would run as a formula) gets a leading apostrophe; a plain number such as
// "-12" or "+3.5" stays a number. Every CSV and the clipboard's text go through this.
QString spreadsheetSafe(const QString& text);

// A cell for tab-separated text: made spreadsheetSafe, its tabs and line breaks blanked (they would
// split it).
QString tsvCell(const QString& text);

// A CSV field as RFC 4180 writes it, made spreadsheetSafe first: quoted (quotes doubled) when it
// holds a comma, a quote, CR or LF.
QString csvField(const QString& text);

} // namespace TarnelGUIToolkit
