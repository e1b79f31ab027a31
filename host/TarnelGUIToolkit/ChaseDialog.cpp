// Modal, frameless waiting dialog: a loading animation and a text while work goes on elsewhere.
#include "TarnelGUIToolkit/ChaseDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace TarnelGUIToolkit {

// Drawn in place of a missing animation file: twelve spokes, the bright one turning.
class CSpinnerWidget : public QWidget
{
public:
    explicit CSpinnerWidget(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(48, 48);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % kSpokes;
            update();
        });
        m_timer.start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const QColor base = palette().color(QPalette::WindowText);
        for (int i = 0; i < kSpokes; ++i) {
            QColor c = base;
            const int age = (m_step - i + kSpokes) % kSpokes;
            c.setAlphaF(1.0 - age / double(kSpokes) * 0.85);
            p.setPen(QPen(c, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -10), QPointF(0, -20));
            p.rotate(360.0 / kSpokes);
        }
    }

private:
    static constexpr int kSpokes = 12;
    QTimer m_timer;
    int m_step = 0;
};

CChaseDialog::CChaseDialog(QWidget* parent, const QString& gifPath, const QString& text,
                           bool userCanCancel)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_userCanCancel(userCanCancel)
{
    setObjectName(QStringLiteral("TarnelChaseDialog"));
    setModal(true);
    // The same kind of window as the client's own (with an alpha channel): the panel below is
    // painted fully opaque, so it shows alike with a compositing manager and without one.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);

    m_movie = new QMovie(gifPath, QByteArray(), this);
    if (!gifPath.isEmpty() && m_movie->isValid()) {
        m_animationLabel = new QLabel(this);
        m_animationLabel->setObjectName(QStringLiteral("m_pLabelChaseAnimation"));
        m_animationLabel->setAlignment(Qt::AlignCenter);
        m_animationLabel->setMovie(m_movie);
        layout->addWidget(m_animationLabel, 0, Qt::AlignHCenter);
        m_movie->start();
    } else {
        delete m_movie;
        m_movie = nullptr;
        m_spinner = new CSpinnerWidget(this);
        layout->addWidget(m_spinner, 0, Qt::AlignHCenter);
    }

    m_textLabel = new QLabel(text, this);
    m_textLabel->setObjectName(QStringLiteral("m_pLabelChaseText"));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setWordWrap(true);
    m_textLabel->setVisible(!text.isEmpty());
    layout->addWidget(m_textLabel);

    if (m_userCanCancel) {
        m_cancelButton = new QPushButton(tr("Cancel"), this);
        m_cancelButton->setObjectName(QStringLiteral("m_pBtnChaseCancel"));
        m_cancelButton->setAutoDefault(false);
        connect(m_cancelButton, &QPushButton::clicked, this, &CChaseDialog::reject);
        layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    }
}

void CChaseDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

CChaseDialog::~CChaseDialog() = default;

QString CChaseDialog::text() const
{
    return m_textLabel->text();
}

int CChaseDialog::exec()
{
    if (m_stopped)
        return QDialog::Accepted;
    if (QWidget* p = parentWidget()) {
        adjustSize();
        const QRect r = p->window()->frameGeometry();
        move(r.center() - rect().center());
    }
    return QDialog::exec();
}

void CChaseDialog::OnImmediatelyStopChase()
{
    m_stopped = true;
    if (m_movie)
        m_movie->stop();
    // done() also leaves a running modal loop; calling it on a hidden dialog is harmless.
    QDialog::done(QDialog::Accepted);
}

void CChaseDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_userCanCancel) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CChaseDialog::reject()
{
    // Closing the window (Alt+F4) must not end a wait the caller controls.
    if (m_userCanCancel) {
        m_stopped = true;
        if (m_movie)
            m_movie->stop();
        QDialog::reject();
    }
}

} // namespace TarnelGUIToolkit
