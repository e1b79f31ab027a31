// The question about a device certificate that is not trusted: why, whose it is, its fingerprint,
// and the two ways to trust it (this very certificate, or the authority of a CA file).
#pragma once

#include "Mirsk/Trust.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace Pelgast {

class CCertificateDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Choice
    {
        None,     // cancelled
        Trust,    // pin this certificate (certificate().sha256) for the device
        UseCaFile // trust what caFile() vouches for
    };

    CCertificateDialog(const Mirsk::CertificateInfo& certificate, const QString& deviceName,
                       QWidget* parent = nullptr);

    Choice choice() const { return m_eChoice; }
    const QString& caFile() const { return m_qstrCaFile; }
    const Mirsk::CertificateInfo& certificate() const { return m_certificate; }

    // The reasons the certificate is not trusted, one sentence each.
    static QStringList reasons(const Mirsk::CertificateInfo& certificate);

    // Takes `path` as the CA file when it holds a certificate (the dialog then accepts), else says
    // why at the dialog and stays open. "Use a CA file…" ends here after its file dialog.
    bool chooseCaFile(const QString& path);

    QPushButton* trustButton() const { return m_pBtnTrust; }
    QPushButton* caFileButton() const { return m_pBtnCaFile; }
    QLabel* reasonLabel() const { return m_pLabelReasons; }
    QLabel* fingerprintLabel() const { return m_pLabelFingerprint; }
    QLabel* caFileProblemLabel() const { return m_pLabelCaProblem; }

private:
    Mirsk::CertificateInfo m_certificate;
    Choice m_eChoice = Choice::None;
    QString m_qstrCaFile;
    QLabel* m_pLabelReasons = nullptr;
    QLabel* m_pLabelFingerprint = nullptr;
    QLabel* m_pLabelCaProblem = nullptr;
    QPushButton* m_pBtnTrust = nullptr;
    QPushButton* m_pBtnCaFile = nullptr;
};

} // namespace Pelgast
