// The client's own settings: language (from the next start) and the devices dialog.
#include "ClientSettingsDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

namespace EventDashClient {

namespace {
// In the INI file this is the key "language" in the group "client". Reading and writing share it,
// so a new name would drop a language already chosen.
const char kLanguageKey[] = "client/language";
} // namespace

QString storedLanguage(const QString& settingsFile)
{
    // Without a file nothing can be stored, so the answer is the same as for "As the system".
    if (settingsFile.isEmpty())
        return QString();
    const QString lang =
        QSettings(settingsFile, QSettings::IniFormat).value(QLatin1String(kLanguageKey)).toString();
    // Only a language the client has texts for; anything else is the system's.
    return lang == QLatin1String("en") || lang == QLatin1String("de") ? lang : QString();
}

bool storeLanguage(const QString& settingsFile, const QString& lang)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    // Removing the key, rather than storing an empty value, puts the file back to the state it has
    // before a language is chosen.
    if (lang.isEmpty())
        settings.remove(QLatin1String(kLanguageKey));
    else
        settings.setValue(QLatin1String(kLanguageKey), lang);
    // QSettings may write later by itself; syncing now makes the status below tell whether this
    // write reached the file.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

ClientSettingsDialog::ClientSettingsDialog(const QString& settingsFile,
                                           std::function<void()> openDevices, QWidget* parent)
    : QDialog(parent), m_settingsFile(settingsFile)
{
    setObjectName(QStringLiteral("ClientSettingsDialog"));
    setWindowTitle(tr("Client settings"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pLanguage = new QComboBox(this);
    m_pLanguage->setObjectName(QStringLiteral("m_pComboLanguage"));
    m_pLanguage->addItem(tr("As the system"), QString());
    m_pLanguage->addItem(QStringLiteral("English"), QStringLiteral("en"));
    m_pLanguage->addItem(QStringLiteral("Deutsch"), QStringLiteral("de"));
    // findData gives -1 for a value not in the list, which max turns into entry 0, the system's
    // language. A stored "de" selects entry 2.
    m_pLanguage->setCurrentIndex(std::max(0, m_pLanguage->findData(storedLanguage(settingsFile))));
    auto* languageLabel = new QLabel(tr("Language:"), this);
    languageLabel->setBuddy(m_pLanguage);
    form->addRow(languageLabel, m_pLanguage);
    auto* note = new QLabel(tr("The language changes at the next start."), this);
    note->setObjectName(QStringLiteral("m_pLabLanguageNote"));
    form->addRow(QString(), note);
    auto* devices = new QPushButton(tr("Devices…"), this);
    devices->setObjectName(QStringLiteral("m_pBtnDevices"));
    devices->setToolTip(tr("Adds, edits and removes the devices the client knows."));
    // An empty function converts to false, so the button is greyed out when the caller has no
    // devices dialog to offer.
    devices->setEnabled(static_cast<bool>(openDevices));
    connect(devices, &QPushButton::clicked, this, [openDevices] {
        if (openDevices)
            openDevices();
    });
    auto* devicesLabel = new QLabel(tr("Devices:"), this);
    devicesLabel->setBuddy(devices);
    form->addRow(devicesLabel, devices);
    layout->addLayout(form);
    m_pLabProblem = new QLabel(this);
    m_pLabProblem->setObjectName(QStringLiteral("m_pLabSettingsProblem"));
    m_pLabProblem->setWordWrap(true);
    // Takes no room until accept() has a failed write to report.
    m_pLabProblem->hide();
    layout->addWidget(m_pLabProblem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK runs the override below, which stores the language before the
    // dialog closes. Cancel stores nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ClientSettingsDialog::accept()
{
    if (!storeLanguage(m_settingsFile, m_pLanguage->currentData().toString())) {
        m_pLabProblem->setText(tr("The settings cannot be written to \"%1\".").arg(m_settingsFile));
        m_pLabProblem->show();
        // Leaving before QDialog::accept keeps the dialog open with the choice intact, so the user
        // can try again or cancel.
        return;
    }
    QDialog::accept();
}

} // namespace EventDashClient
