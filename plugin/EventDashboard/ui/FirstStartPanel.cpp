// The empty dashboard's panel: the first step the user has to take, as buttons.
#include "EventDashboard/ui/FirstStartPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace EventDashboard {

// Builds its labels and buttons once and afterwards switches between two faces by changing texts
// and visibility. showMode() picks the title, the text and the buttons for a mode;
// setDemoStarting() then works on top of that with the demo's progress or its error. The panel
// carries out nothing itself: a click goes out as a signal, and the owner calls back with the new
// state.
CFirstStartPanel::CFirstStartPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("m_pWidFirstStart"));
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    m_pLabelTitle = new QLabel(this);
    m_pLabelTitle->setObjectName(QStringLiteral("m_pLabelFirstStartTitle"));
    m_pLabelTitle->setAlignment(Qt::AlignCenter);
    QFont font = m_pLabelTitle->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    m_pLabelTitle->setFont(font);
    m_pLabelText = new QLabel(this);
    m_pLabelText->setObjectName(QStringLiteral("m_pLabelFirstStartText"));
    m_pLabelText->setAlignment(Qt::AlignCenter);
    m_pLabelText->setWordWrap(true);
    m_pLabelDemoStatus = new QLabel(this);
    m_pLabelDemoStatus->setObjectName(QStringLiteral("m_pLabelDemoStatus"));
    m_pLabelDemoStatus->setAlignment(Qt::AlignCenter);
    m_pLabelDemoStatus->setWordWrap(true);
    // The label also shows error text handed in from outside, so a "<" in it has to appear as
    // written and not be taken for markup.
    m_pLabelDemoStatus->setTextFormat(Qt::PlainText);
    m_pLabelDemoStatus->hide();

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_pBtnAdd = new QPushButton(tr("Add a device"), this);
    m_pBtnAdd->setObjectName(QStringLiteral("m_pBtnAddDevice"));
    m_pBtnDemo = new QPushButton(tr("Try a demo device"), this);
    m_pBtnDemo->setObjectName(QStringLiteral("m_pBtnTryDemo"));
    m_pBtnDemo->setToolTip(tr("Starts a simulated analysis device on this computer with a "
                              "generated month of events, until the client quits."));
    m_pBtnChoose = new QPushButton(tr("Choose what to show"), this);
    m_pBtnChoose->setObjectName(QStringLiteral("m_pBtnChooseSettings"));
    for (QPushButton* button : {m_pBtnAdd, m_pBtnDemo, m_pBtnChoose}) {
        button->setMinimumHeight(32);
        // Inside a dialog a push button would otherwise become the one that Enter presses.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    outer->addWidget(m_pLabelTitle);
    outer->addWidget(m_pLabelText);
    outer->addSpacing(12);
    outer->addLayout(buttons);
    outer->addWidget(m_pLabelDemoStatus);
    outer->addStretch(2);

    connect(m_pBtnAdd, &QPushButton::clicked, this, &CFirstStartPanel::addDeviceRequested);
    connect(m_pBtnDemo, &QPushButton::clicked, this, &CFirstStartPanel::demoRequested);
    connect(m_pBtnChoose, &QPushButton::clicked, this, &CFirstStartPanel::chooseSettingsRequested);
    // Comes last because it sets texts and visibility on the labels and buttons made above.
    showMode(Mode::NoDevice, false);
}

// The demo button needs both a missing device and an installed simulator: NoDevice with false
// leaves "Add a device" alone, NoSettings leaves "Choose what to show" alone whatever
// demoAvailable says.
void CFirstStartPanel::showMode(Mode mode, bool demoAvailable)
{
    m_eMode = mode;
    m_bDemoAvailable = demoAvailable;
    const bool noDevice = mode == Mode::NoDevice;
    m_pLabelTitle->setText(noDevice ? tr("No device yet") : tr("Nothing chosen yet"));
    m_pLabelText->setText(
        noDevice ? (demoAvailable
                        ? tr("Add the analysis device whose events you want to see, or try the "
                             "dashboard with a simulated device first.")
                        : tr("Add the analysis device whose events you want to see."))
                 : tr("Choose the device, its event types and the period to show."));
    m_pBtnAdd->setVisible(noDevice);
    m_pBtnDemo->setVisible(noDevice && demoAvailable);
    m_pBtnChoose->setVisible(!noDevice);
    // A progress line or error of the demo has no meaning once a device exists. Going back to
    // NoDevice does not bring it back; the next setDemoStarting() does.
    if (!noDevice)
        m_pLabelDemoStatus->hide();
}

// Both ways to get a device are locked while the demo starts, so that a second start or an added
// device cannot cross it. Calling with false and no error unlocks them and clears the status line.
void CFirstStartPanel::setDemoStarting(bool starting, const QString& error)
{
    m_pBtnDemo->setEnabled(!starting);
    m_pBtnAdd->setEnabled(!starting);
    m_pBtnDemo->setText(starting ? tr("Starting the demo device…") : tr("Try a demo device"));
    m_pLabelDemoStatus->setText(
        starting ? tr("Generating a month of events; this takes a few seconds.") : error);
    // While starting, the progress text wins and `error` is ignored; afterwards the line stays
    // only if there is an error to read.
    m_pLabelDemoStatus->setVisible(starting || !error.isEmpty());
}

} // namespace EventDashboard
