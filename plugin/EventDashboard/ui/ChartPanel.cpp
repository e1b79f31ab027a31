// One dashboard panel: title row, card with header and body, notice over the body.
#include "EventDashboard/ui/ChartPanel.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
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
        m_pCaption = partLabel("caption", parts.captionName, titleRow);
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
