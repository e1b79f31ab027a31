// Short notices at the lower right of the screen: non-modal, never take the focus, stack and fade.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;
class QLabel;
class QScreen;

namespace Pelgast {

// Reached as TarnelGUIToolkit::CUiSingleton<Pelgast::CInformationMgr>::Instance(). GUI thread only.
class CInformationMgr : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultShowMs = 4000;
    static constexpr int kDefaultFadeMs = 500;
    static constexpr int kMaxNotices = 6;

    CInformationMgr();
    ~CInformationMgr() override;

    // Shows `text` at the lower right of the available area of the screen `widget` is on (the
    // primary screen without a widget), above notices already shown. After about four seconds it
    // fades out and goes; the others move down.
    //   warning:  drawn as a warning (another frame colour)
    //   sticky:   stays until clicked instead of fading
    //   replace:  removes the notices shown so far first
    // The oldest notice goes when more than kMaxNotices would be shown.
    void ShowInformationAtScreenRightBottom(const QString& text, QWidget* widget = nullptr,
                                            bool warning = false, bool sticky = false,
                                            bool replace = false);

    // Texts of the notices on screen (fading ones included), oldest (lowest) first.
    QStringList visibleTexts() const;
    // The notice windows, oldest first; each has the object name "PelgastInformationNotice".
    QList<QWidget*> notices() const;
    void clearAll();
    // Tests shorten the waits; 0 keeps the current value.
    void setTimings(int showMs, int fadeMs);

private:
    void removeNotice(QWidget* notice);
    void relayout();

    struct Entry
    {
        QPointer<QWidget> window;
        QPointer<QLabel> label;
        QPointer<QWidget> anchor;
        QPointer<QScreen> screen;
    };
    QList<Entry> m_entries;
    int m_showMs = kDefaultShowMs;
    int m_fadeMs = kDefaultFadeMs;
};

} // namespace Pelgast
