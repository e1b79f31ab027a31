// The device password dialog.
#include "Pelgast/PasswordDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Pelgast {

// Asks for one device's password and hands back the text together with the choice to remember it.
// ask() builds the dialog on the stack, runs it modally and reads answer() before the dialog goes.
// The constructor wires the input so that OK works only while the field holds text; ask() tests
// for an empty field once more before it returns an answer.
CPasswordDialog::CPasswordDialog(const Drumvel::PasswordQuestion& question, QWidget* parent)
    : QDialog(parent)
{
    const QString device = QString::fromStdString(question.device.name);
    setObjectName(QStringLiteral("m_pDlgDevicePassword"));
    setWindowTitle(tr("Password — %1").arg(device));
    auto* layout = new QVBoxLayout(this);

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("m_pLabelPasswordQuestion"));
    // The name, user and address come from the device entry; as plain text, any markup in them is
    // shown literally and not rendered.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Both sentences use the same numbers (%1 device, %2 user, %3 address), so one arg() call
    // serves either. The three values are filled in together, so a device named "A%2" keeps its
    // "%2" instead of having the user put there.
    text->setText((question.refusedBefore
                       ? tr("The device \"%1\" refused the last password. Password of user "
                            "\"%2\" on %3:")
                       : tr("Password of user \"%2\" on the device \"%1\" (%3):"))
                      .arg(device, QString::fromStdString(question.device.user),
                           QString::fromStdString(question.device.baseUrl)));
    m_pEditPassword = new QLineEdit(this);
    m_pEditPassword->setObjectName(QStringLiteral("m_pEditPassword"));
    m_pEditPassword->setEchoMode(QLineEdit::Password);
    m_pEditPassword->setAccessibleName(tr("Password"));
    text->setBuddy(m_pEditPassword);

    // Offered only where a keyring answers; off unless ticked.
    if (question.keyringAvailable) {
        // Without a keyring the pointer stays null, which the layout code below and answer() both
        // test for.
        m_pChkRemember = new QCheckBox(tr("Remember the password in the desktop's keyring"), this);
        m_pChkRemember->setObjectName(QStringLiteral("m_pChkRememberPassword"));
        m_pChkRemember->setChecked(false);
        m_pChkRemember->setToolTip(
            tr("Kept by the desktop's keyring, so it is not asked for after a restart. Without "
               "it the password is kept in memory until the client quits."));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pBtnOk = buttons->button(QDialogButtonBox::Ok);
    m_pBtnOk->setObjectName(QStringLiteral("m_pBtnPasswordOk"));
    // The field starts empty and textChanged comes only with a change, so the first state has to
    // be set by hand.
    m_pBtnOk->setEnabled(false);
    // An empty password is never an answer.
    connect(m_pEditPassword, &QLineEdit::textChanged, this,
            [this](const QString& value) { m_pBtnOk->setEnabled(!value.isEmpty()); });
    // Checks again rather than relying on the disabled button, so accept() is never reached from
    // here with an empty field.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!m_pEditPassword->text().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    layout->addWidget(text);
    layout->addWidget(m_pEditPassword);
    if (m_pChkRemember)
        layout->addWidget(m_pChkRemember);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

Drumvel::PasswordAnswer CPasswordDialog::answer() const
{
    Drumvel::PasswordAnswer answer;
    answer.password = m_pEditPassword->text().toStdString();
    // A missing box counts as not ticked.
    answer.remember = m_pChkRemember && m_pChkRemember->isChecked();
    return answer;
}

std::optional<Drumvel::PasswordAnswer> CPasswordDialog::ask(
    const Drumvel::PasswordQuestion& question, QWidget* parent)
{
    // With neither a parent nor an active window, the dialog opens as a top-level window of its
    // own.
    CPasswordDialog dialog(question, parent ? parent : QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted || dialog.m_pEditPassword->text().isEmpty())
        return std::nullopt;
    return dialog.answer();
}

} // namespace Pelgast
