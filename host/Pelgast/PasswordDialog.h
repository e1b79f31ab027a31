// The password question for one device, in the window: hidden input, never an empty answer, and
// the choice to remember it in the desktop's keyring (off unless ticked).
#pragma once

#include "Drumvel/DeviceRegistry.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pelgast {

class CPasswordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CPasswordDialog(const Drumvel::PasswordQuestion& question, QWidget* parent = nullptr);

    // Asks in a modal dialog over `parent` (the active window when null). GUI thread only;
    // nullopt when cancelled.
    static std::optional<Drumvel::PasswordAnswer> ask(const Drumvel::PasswordQuestion& question,
                                                      QWidget* parent = nullptr);

    Drumvel::PasswordAnswer answer() const;
    QLineEdit* passwordEdit() const { return m_pEditPassword; }
    // Null where no keyring answers.
    QCheckBox* rememberBox() const { return m_pChkRemember; }
    QPushButton* okButton() const { return m_pBtnOk; }

private:
    QLineEdit* m_pEditPassword = nullptr;
    QCheckBox* m_pChkRemember = nullptr;
    QPushButton* m_pBtnOk = nullptr;
};

} // namespace Pelgast
