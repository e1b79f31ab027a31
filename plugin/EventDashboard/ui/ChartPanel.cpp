// One dashboard panel: title row, card with header and body, notice over the body.
#include "EventDashboard/ui/ChartPanel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <QVariant>

namespace EventDashboard {

const char* const CChartPanel::kPartProperty = "panelPart";

namespace {

// Heights of the title row (its side decorations set it), roomy and tight.
constexpr int kTitleRowHeight = 44;
constexpr int kCompactTitleRowHeight = 30;
constexpr int kDecorationWidth = 40;
// Between the panel's title and the chart's own caption in the same row.
constexpr int kCaptionGap = 12;
// Above a header (the legend) inside the card.
constexpr int kHeaderTop = 10;
constexpr int kCompactHeaderTop = 4;

QLabel* partLabel(const char* part, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty(CChartPanel::kPartProperty, QString::fromLatin1(part));
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// The chart's caption beside the panel's title: it gives way to the title and the toggle at the
// row's end, and what does not fit ends in "…" with the whole text in its tool tip (a screen
// reader is given the whole text all the same).
class CCaptionLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        return QSize(0, QLabel::minimumSizeHint().height());
    }

    bool isElided() const
    {
        return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect box = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
        style()->drawItemText(&painter, box, int(alignment()) | Qt::TextSingleLine, palette(),
                              isEnabled(), shown, foregroundRole());
    }

    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip && toolTip().isEmpty()) {
            if (isElided())
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QLabel::event(e);
    }
};

} // namespace

CChartPanel::CChartPanel(const QString& objectName, const Parts& parts, QWidget* parent)
    : QFrame(parent), m_pBody(parts.body)
{
    setObjectName(objectName);
    setProperty(kPartProperty, QStringLiteral("panel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* titleRow = new QWidget(this);
    titleRow->setProperty(kPartProperty, QStringLiteral("titleRow"));
    m_pTitleRow = new QHBoxLayout(titleRow);
    m_pTitleRow->setContentsMargins(0, 0, 0, 0);
    m_pTitleRow->setSpacing(0);
    QLabel* left = partLabel("titleLeft", QString(), titleRow);
    m_pTitle = partLabel("title", parts.titleName, titleRow);
    m_pTitle->setText(parts.title);
    QLabel* right = partLabel("titleRight", QString(), titleRow);
    m_decorations = {left, right};
    m_pTitleRow->addWidget(left);
    m_pTitleRow->addWidget(m_pTitle);
    m_pTitleRow->addWidget(right);
    if (!parts.caption.isEmpty() || !parts.captionName.isEmpty()) {
        m_pCaption = new CCaptionLabel(titleRow);
        m_pCaption->setProperty(kPartProperty, QStringLiteral("caption"));
        if (!parts.captionName.isEmpty())
            m_pCaption->setObjectName(parts.captionName);
        m_pCaption->setText(parts.caption);
        m_pTitleRow->addSpacing(kCaptionGap);
        m_pTitleRow->addWidget(m_pCaption, 1);
    } else {
        m_pTitleRow->addStretch(1);
    }
    outer->addWidget(titleRow);

    auto* card = new QFrame(this);
    card->setProperty(kPartProperty, QStringLiteral("card"));
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, parts.header ? kHeaderTop : 0, 0, 0);
    // Between a header and the body.
    cardLayout->setSpacing(8);
    if (parts.header) {
        parts.header->setParent(card);
        parts.header->setProperty(kPartProperty, QStringLiteral("header"));
        cardLayout->addWidget(parts.header);
    }
    if (m_pBody) {
        m_pBody->setParent(card);
        m_pBody->setProperty(kPartProperty,
                            QString::fromLatin1(parts.bodyIsChart ? "chart" : "table"));
        // The body takes what the panel is given: the view decides the panels' heights by what
        // each needs, not by the body's own wish.
        QSizePolicy policy = m_pBody->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Ignored);
        m_pBody->setSizePolicy(policy);
        cardLayout->addWidget(m_pBody, 1);
        m_pBody->installEventFilter(this);

        m_pNotice = partLabel("notice", parts.noticeName, m_pBody);
        m_pNotice->setAlignment(Qt::AlignCenter);
        m_pNotice->setWordWrap(true);
        m_pNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pNotice->setGeometry(m_pBody->rect());
        m_pNotice->hide();
    }
    outer->addWidget(card, 1);
    setCompact(false);
}

CChartPanel::~CChartPanel()
{
    if (m_pBody)
        m_pBody->removeEventFilter(this);
}

void CChartPanel::setCompact(bool compact)
{
    m_bCompact = compact;
    for (QLabel* decoration : m_decorations)
        decoration->setFixedSize(kDecorationWidth,
                                 compact ? kCompactTitleRowHeight : kTitleRowHeight);
    if (QLayout* cardLayout = m_pBody ? m_pBody->parentWidget()->layout() : nullptr) {
        const QMargins margins = cardLayout->contentsMargins();
        if (margins.top() != 0)
            cardLayout->setContentsMargins(0, compact ? kCompactHeaderTop : kHeaderTop, 0, 0);
    }
}

bool CChartPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pBody && event->type() == QEvent::Resize && m_pNotice)
        m_pNotice->setGeometry(m_pBody->rect());
    return QFrame::eventFilter(watched, event);
}

} // namespace EventDashboard
