// The setup dialog: device, up to 15 of its event types, the period and the refresh interval.
#pragma once

#include "EventDashboard/logical/SetupParameters.h"

#include <QDialog>
#include <QPoint>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;

namespace Ui {
class SetupDlg;
}
namespace Pelgast {
class BAAbilityFilterDeviceManagerModel;
}

namespace EventDashboard {

class CSetupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSetupDlg(QWidget* parent = nullptr);
    ~CSetupDlg() override;

signals:
    void signalSearchParam(SetupParameters struSearchParam);
    // After Save has written (or failed to write) the settings row.
    void signalSettingsStored(bool saved);

private slots:
    void onDeviceClicked(int iNum);
    void onBtnChanged();

private:
    void onBtnSave();
    void onBtnCancel();
    void onBtnClose();

    void initDialog();
    void initConnect();
    void loadDeviceConfig();
    void fillTimeRange();
    void getCheckedEventTypes(QString& eventTypes);
    void setCheckedEventTypes(const QString& eventTypes);
    void showSupportEvents(const QString& supportEvents);
    void setEventAreaHeight(int iHeight);
    // The live "12 of 15 selected" and, at the limit, the unticked boxes disabled.
    void updateSelectionState();
    void showLimitNotice();

    // Escape is Cancel: the stored state comes back.
    void reject() override;
    // At most 90 % of the available screen, centred on it.
    void fitToScreen();
    void showEvent(QShowEvent* event) override;

    // The frameless dialog is moved by dragging its title bar.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The form's widgets keep their object names: they are the style sheet's selectors, and
    // tests reach them with findChild.
    std::unique_ptr<Ui::SetupDlg> ui;
    SetupParameters m_struSetupParam;
    std::string m_strDeviceGUID;
    int m_iCheckedCount = 0;
    std::vector<QCheckBox*> m_vecEventChk;
    QString m_qstrSupportEvents;
    QString m_qstrEventTypes;
    Pelgast::BAAbilityFilterDeviceManagerModel* m_pDeviceModel = nullptr;
    QLabel* m_pLabelSelectedCount = nullptr;
    QScrollArea* m_pEventScroll = nullptr;
    QPoint m_dragOffset;
    bool m_bDragging = false;
};

} // namespace EventDashboard
