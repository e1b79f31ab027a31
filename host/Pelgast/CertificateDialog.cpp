// The certificate question: reasons, subject, issuer, validity and SHA-256 fingerprint.
#include "Pelgast/CertificateDialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelgast {

namespace {

// Makes every text label of the dialog. The parent owns the label; `name` is optional and becomes
// the object name by which the label can be looked up.
QLabel* plainLabel(const QString& text, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    // Certificate fields come from the device: shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Lets the user select and copy a text, such as the fingerprint when comparing it with another
    // source.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// `problems` is a set of bits, so several sentences can apply at once: self-signed together with
// expired gives two entries, in the order of the tests below. The list is never empty, which the
// constructor relies on when it puts a bullet before the first entry.
QStringList CCertificateDialog::reasons(const Mirsk::CertificateInfo& c)
{
    QStringList list;
    if (c.problems & Mirsk::kCertPinChanged)
        list << tr("It is not the certificate you trusted for this device before. The device may "
                   "have been given a new certificate — or another computer is answering in its "
                   "place.");
    if (c.problems & Mirsk::kCertSelfSigned)
        list << tr("It is self-signed: no certificate authority vouches for it.");
    if (c.problems & Mirsk::kCertUnknownIssuer)
        list << tr("Its issuer is not a certificate authority this computer trusts.");
    if (c.problems & Mirsk::kCertWrongName)
        list << tr("It was issued for another name than \"%1\".").arg(fromStd(c.host));
    if (c.problems & Mirsk::kCertExpired)
        list << tr("It expired on %1.").arg(fromStd(c.notAfter));
    if (c.problems & Mirsk::kCertNotYetValid)
        list << tr("It is valid only from %1.").arg(fromStd(c.notBefore));
    // Also the fallback when none of the bits above was set: with `problems` at 0 the list still
    // gets "It cannot be checked.", followed by the detail text if there is one.
    if ((c.problems & Mirsk::kCertOther) || list.isEmpty())
        list << (c.detail.empty() ? tr("It cannot be checked.")
                                  : tr("It cannot be checked: %1").arg(fromStd(c.detail)));
    return list;
}

// Keeps its own copy of the certificate, so certificate() stays valid for the caller after the
// question is answered. The choice stays None until a button handler or chooseCaFile() sets it.
CCertificateDialog::CCertificateDialog(const Mirsk::CertificateInfo& certificate,
                                       const QString& deviceName, QWidget* parent)
    : QDialog(parent), m_certificate(certificate)
{
    setObjectName(QStringLiteral("m_pDlgCertificate"));
    setWindowTitle(tr("Certificate of \"%1\" not trusted").arg(deviceName));
    auto* layout = new QVBoxLayout(this);

    auto* intro = plainLabel(
        tr("The device \"%1\" presented a certificate that this computer does not trust:")
            .arg(deviceName),
        this);
    // join() puts its separator only between entries, so the first bullet is added by hand: two
    // reasons become "• a", a line break and "• b".
    m_pLabelReasons = plainLabel(QStringLiteral("• ") +
                                     reasons(certificate).join(QStringLiteral("\n• ")),
                                 this, "m_pLabelCertificateReasons");

    auto* form = new QFormLayout();
    form->addRow(tr("Issued to"), plainLabel(fromStd(certificate.subject), this,
                                             "m_pLabelCertificateSubject"));
    form->addRow(tr("Issued by"), plainLabel(fromStd(certificate.issuer), this));
    form->addRow(tr("Valid"), plainLabel(tr("from %1 to %2")
                                             .arg(fromStd(certificate.notBefore),
                                                  fromStd(certificate.notAfter)),
                                         this));
    m_pLabelFingerprint =
        plainLabel(fromStd(Mirsk::displayFingerprint(certificate.sha256)), this,
                   "m_pLabelCertificateFingerprint");
    m_pLabelFingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(tr("SHA-256 fingerprint"), m_pLabelFingerprint);

    auto* advice = plainLabel(
        tr("Trust this certificate only when its fingerprint is the one the device shows in its "
           "own settings, or the one its administrator gave you. With a CA file, every "
           "certificate that authority issued for the device is trusted."),
        this);

    // Empty and hidden until chooseCaFile() has a problem to report, so the dialog first opens
    // without a gap for it.
    m_pLabelCaProblem = plainLabel(QString(), this, "m_pLabelCaFileProblem");
    m_pLabelCaProblem->setStyleSheet(QStringLiteral("color: #e5534b;"));
    m_pLabelCaProblem->hide();

    // The box's own accepted and rejected signals are not connected; each button's clicked handler
    // below decides what happens. A new button therefore needs its own connection, whatever its
    // role.
    auto* buttons = new QDialogButtonBox(this);
    m_pBtnTrust = buttons->addButton(tr("Trust this certificate"), QDialogButtonBox::AcceptRole);
    m_pBtnTrust->setObjectName(QStringLiteral("m_pBtnTrustCertificate"));
    m_pBtnCaFile = buttons->addButton(tr("Use a CA file…"), QDialogButtonBox::ActionRole);
    m_pBtnCaFile->setObjectName(QStringLiteral("m_pBtnUseCaFile"));
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("m_pBtnCertificateCancel"));
    // A changed certificate is never trusted by a press of Enter.
    for (QPushButton* button : {m_pBtnTrust, m_pBtnCaFile, cancel})
        button->setAutoDefault(false);
    // With auto-default off, a focused button does not take over Enter, so Enter reaches Cancel
    // even while the focus is on the trust button.
    cancel->setDefault(true);
    // Trusting pins the fingerprint of this certificate, so it is offered only when seen() holds.
    // The CA file button stays enabled either way.
    m_pBtnTrust->setEnabled(certificate.seen());

    layout->addWidget(intro);
    layout->addWidget(m_pLabelReasons);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(advice);
    layout->addWidget(m_pLabelCaProblem);
    layout->addWidget(buttons);

    // The choice is stored before accept(), because accept() emits signals whose receivers may
    // already read choice().
    connect(m_pBtnTrust, &QPushButton::clicked, this, [this] {
        m_eChoice = Choice::Trust;
        accept();
    });
    connect(m_pBtnCaFile, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, tr("CA file of the device's certificate"), QString(),
            tr("Certificates (*.pem *.crt *.cer);;All files (*)"));
        // An empty path means the file dialog was cancelled; the question then stays open with
        // nothing changed.
        if (!path.isEmpty())
            chooseCaFile(path);
    });
    // Leaves the choice at None, which is how the caller recognises a cancelled question.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(560);
}

// checkCaFile() returns an empty string for a usable file and the problem in words otherwise. On
// failure neither the stored path nor the choice is touched, so the user can pick another file or
// cancel. The return value tells whether the dialog was accepted.
bool CCertificateDialog::chooseCaFile(const QString& path)
{
    const std::string problem = Mirsk::checkCaFile(path.toStdString());
    if (!problem.empty()) {
        m_pLabelCaProblem->setText(fromStd(problem));
        m_pLabelCaProblem->show();
        return false;
    }
    // Path and choice are both set before accept(), so that a receiver that finds UseCaFile also
    // finds the path in caFile().
    m_qstrCaFile = path;
    m_eChoice = Choice::UseCaFile;
    accept();
    return true;
}

} // namespace Pelgast
