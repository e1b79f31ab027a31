// One panel of the dashboard: a title row (title, the chart's own caption, room for a toggle), a
// card holding an optional header (a legend) over the body (a chart or a table), and a notice over
// the body. Its parts carry a `panelPart` property that the style sheet reads, so that any body
// put into a panel is styled as the others are.
#pragma once

#include <QFrame>
#include <QString>

class QBoxLayout;
class QLabel;

namespace EventDashboard {

class CChartPanel : public QFrame
{
    Q_OBJECT
    // Title row set tight for a short window.
    Q_PROPERTY(bool compact READ isCompact WRITE setCompact)

public:
    // What a panel holds. Object names are those that the rest of the program and its tests find
    // the parts by; an empty one leaves the part unnamed.
    struct Parts
    {
        QString titleName;
        QString title;
        QString captionName; // the chart's own title beside the panel's; none when empty
        QString caption;
        QWidget* header = nullptr; // over the body, inside the card (the line chart's legend)
        QWidget* body = nullptr;   // a chart (styled as one) or a table
        bool bodyIsChart = true;
        QString noticeName;
    };

    CChartPanel(const QString& objectName, const Parts& parts, QWidget* parent);
    ~CChartPanel() override;

    // The row a toggle goes into, at its end.
    QBoxLayout* titleRow() const { return m_pTitleRow; }
    QWidget* body() const { return m_pBody; }
    QLabel* notice() const { return m_pNotice; }
    QLabel* titleLabel() const { return m_pTitle; }
    QLabel* captionLabel() const { return m_pCaption; }

    bool isCompact() const { return m_bCompact; }
    void setCompact(bool compact);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The value the style sheet matches on, per part.
    static const char* const kPartProperty;

private:
    QBoxLayout* m_pTitleRow = nullptr;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pCaption = nullptr;
    QList<QLabel*> m_decorations;
    QWidget* m_pBody = nullptr;
    QLabel* m_pNotice = nullptr;
    bool m_bCompact = false;
};

} // namespace EventDashboard
