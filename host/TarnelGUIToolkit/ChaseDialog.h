// Modal, frameless waiting dialog: a loading animation and a text while work goes on elsewhere.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QMovie;
class QPushButton;

namespace TarnelGUIToolkit {

class CSpinnerWidget;

class CChaseDialog : public QDialog
{
    Q_OBJECT
public:
    // gifPath: animation file (a Qt resource path is fine); when it cannot be read, a drawn spinner
    // takes its place. userCanCancel: a Cancel button is shown, and it, Escape and closing the
    // window end the wait early (exec() returns Rejected); false: only OnImmediatelyStopChase()
    // ends it.
    CChaseDialog(QWidget* parent, const QString& gifPath, const QString& text,
                 bool userCanCancel = false);
    ~CChaseDialog() override;

    // Runs the modal loop; returns at once when OnImmediatelyStopChase() was already called.
    int exec() override;

    bool isStopped() const { return m_stopped; }
    bool usesOwnSpinner() const { return m_spinner != nullptr; }
    QString text() const;
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    // Ends the dialog now, or makes the next exec() return at once.
    void OnImmediatelyStopChase();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Paints its own opaque panel: without a compositing manager a frameless top-level window
    // gets no background of its own and showed as a black square.
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    QLabel* m_animationLabel = nullptr;
    QMovie* m_movie = nullptr;
    CSpinnerWidget* m_spinner = nullptr;
    QLabel* m_textLabel = nullptr;
    QPushButton* m_cancelButton = nullptr;
    bool m_userCanCancel = false;
    bool m_stopped = false;
};

} // namespace TarnelGUIToolkit
