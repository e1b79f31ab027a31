// A grid of cells coloured by their values on a single-hue ramp (rows × columns, e.g. weekdays ×
// hours), with a legend of the ramp's steps, the exact value in a tool tip, a keyboard cell that
// the arrow keys move, and the grid as an accessible table for screen readers.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace Zentora {

// The ramp's steps for counts from `least` to `most`: at most `steps` steps of whole numbers of
// equal size (the last one ending at `most`), each step's first value in `starts`.
struct HeatScale
{
    double least = 0.0;
    double most = 0.0;
    std::vector<double> starts; // one per step, ascending; the first is `least`

    static HeatScale of(double least, double most, int steps);
    int stepCount() const { return static_cast<int>(starts.size()); }
    // The step holding `value` (clamped to the first and the last).
    int stepOf(double value) const;
    // The last value of step `step` (the next one's start less one, `most` for the last).
    double stepEnd(int step) const;
};

class CHeatMapChart : public QWidget
{
    Q_OBJECT
    // The same theme properties as the kit's other charts, so that one style sheet rule styles
    // them all; text follows the palette's text colour (a style sheet's `color`).
    Q_PROPERTY(QColor titleColor MEMBER m_titleColor WRITE setTitleColor)
    Q_PROPERTY(QColor gridColor MEMBER m_gridColor WRITE setGridColor)
    Q_PROPERTY(QColor infoBackground MEMBER m_infoBackground WRITE setInfoBackground)
public:
    // The most steps the legend shows.
    static constexpr int kSteps = 5;

    explicit CHeatMapChart(QWidget* parent = nullptr);
    ~CHeatMapChart() override;

    // The grid: `values` row after row, rows × columns; the row and column labels as drawn
    // (short), and the row names a tool tip and a screen reader say (long, may be the same).
    void setGrid(int rows, int columns, std::vector<double> values, const QStringList& rowLabels,
                 const QStringList& rowNames, const QStringList& columnLabels);
    // No cells: nothing is drawn but the frame of an empty grid.
    void clear();
    // Light to dark on paper, dark to light on a dark card: the colour of each step, lowest
    // first (at least one).
    void setRamp(const std::vector<QColor>& ramp);
    // What a cell says in its tool tip and to a screen reader ("Tuesday 14:00–15:00: 37
    // events"); unset: "<row name>, <column label>: <value>".
    void setCellDescriber(std::function<QString(int row, int column, double value)> describe);
    // How the legend writes a value (a count with separators); unset: the locale's integer.
    void setValueFormatter(std::function<QString(double value)> format);
    // Drawn faded (figures that are no longer current); hover and keys still work.
    void setDimmed(bool dimmed);

    void setTitleColor(const QColor& colour);
    void setGridColor(const QColor& colour);
    void setInfoBackground(const QColor& colour);

    // Read-back, for the owner, the accessibility layer and tests.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    bool isEmpty() const { return m_values.empty(); }
    double value(int row, int column) const;
    QString rowName(int row) const;
    QString columnLabel(int column) const;
    QString cellText(int row, int column) const;
    const HeatScale& scale() const { return m_scale; }
    QColor cellColor(int row, int column) const;
    QColor stepColor(int step) const;
    // Widget coordinates of a cell, of the whole grid and of one legend swatch.
    QRect cellRect(int row, int column) const;
    QRect gridRect() const;
    QRect legendSwatchRect(int step) const;
    // The legend's labels as drawn: each step's first value, then the last step's end.
    QStringList legendLabels() const;
    // The cell under a point, or (-1, -1).
    QPoint cellAt(const QPoint& pos) const;

    // The keyboard's cell: arrows move it (Home and End go to the row's ends, Ctrl+Home and
    // Ctrl+End to the grid's), and each move is announced to a screen reader.
    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    void setCurrent(int row, int column);
    QString currentText() const;
    // "Least 0, most 37 events per cell": what a screen reader hears of the whole grid.
    QString summaryText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int row, int column);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Layout
    {
        QRect grid;
        int labelWidth = 0;
        int cellWidth = 0;
        int cellHeight = 0;
        QRect legend; // the swatches' row
        int labelStride = 1; // every n-th column is labelled
    };
    Layout layoutFor(const QSize& size) const;
    QColor textColor() const;
    QColor lineColor() const;
    QString formatValue(double value) const;
    void announceCurrent();

    int m_rows = 0;
    int m_columns = 0;
    std::vector<double> m_values;
    QStringList m_rowLabels;
    QStringList m_rowNames;
    QStringList m_columnLabels;
    std::vector<QColor> m_ramp;
    HeatScale m_scale;
    std::function<QString(int, int, double)> m_describe;
    std::function<QString(double)> m_format;
    int m_currentRow = 0;
    int m_currentColumn = 0;
    bool m_dimmed = false;
    QColor m_titleColor;
    QColor m_gridColor;
    QColor m_infoBackground;
};

} // namespace Zentora
