// The client's own settings (the title bar's gear): the language of its texts and the devices it
// knows. A module's own settings are behind the module's gear.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;

namespace EventDashClient {

// The language chosen in the client's settings ("en", "de"; empty: the system's), kept in
// `settingsFile` and used at the next start unless --lang says otherwise.
QString storedLanguage(const QString& settingsFile);
bool storeLanguage(const QString& settingsFile, const QString& lang);

class ClientSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // `openDevices` opens the client's devices dialog.
    ClientSettingsDialog(const QString& settingsFile, std::function<void()> openDevices,
                         QWidget* parent = nullptr);

    QComboBox* languageBox() const { return m_pLanguage; }

    void accept() override;

private:
    QString m_settingsFile;
    QComboBox* m_pLanguage = nullptr;
    QLabel* m_pLabProblem = nullptr;
};

} // namespace EventDashClient
