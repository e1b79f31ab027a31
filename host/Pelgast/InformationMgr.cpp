// Short notices at the lower right of the screen: non-modal, never take the focus, stack and fade.
#include "Pelgast/InformationMgr.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace Pelgast {

namespace {

constexpr int kMargin = 16; // from the screen's edges
constexpr int kSpacing = 8; // between stacked notices
// Limits the label only. The layout's side margins of 14 each come on top, so the content is at
// most 388 wide; longer text wraps and makes the notice taller.
constexpr int kMaxTextWidth = 360;

// Has no parent widget, so nothing deletes it on its own; the manager has to, through
// removeNotice(), clearAll() or its destructor.
class CNoticeWindow : public QFrame
{
public:
    CNoticeWindow()
        // A tool-tip window: window systems neither activate nor decorate it.
        : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                              Qt::WindowDoesNotAcceptFocus)
    {
        setObjectName(QStringLiteral("PelgastInformationNotice"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
    }

    std::function<void()> onClicked;

protected:
    // The callback ends in removeNotice(), which only schedules the deletion, so this object still
    // exists when the call returns.
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (onClicked)
            onClicked();
    }
};

QScreen* screenOf(QWidget* widget)
{
    if (widget) {
        if (QScreen* s = widget->screen())
            return s;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

CInformationMgr::CInformationMgr() = default;

// Deletes the windows directly, which needs no running event loop. Their labels, timers and fades
// go with them.
CInformationMgr::~CInformationMgr()
{
    for (const Entry& e : m_entries)
        delete e.window.data();
}

// A value of zero or less keeps the old one, so setTimings(0, 200) changes only the fade. The show
// time is read when a notice is made, the fade time when its fade starts.
void CInformationMgr::setTimings(int showMs, int fadeMs)
{
    if (showMs > 0)
        m_showMs = showMs;
    if (fadeMs > 0)
        m_fadeMs = fadeMs;
}

// A sticky notice gets no timer; it goes by a click, by clearAll() or when newer ones push it out.
void CInformationMgr::ShowInformationAtScreenRightBottom(const QString& text, QWidget* widget,
                                                         bool warning, bool sticky, bool replace)
{
    if (replace)
        clearAll();
    // Makes room before the new entry is added. New entries go to the end, so the front is the
    // oldest. Each pass removes at least that one, even if its window is already null, so the loop
    // ends.
    while (m_entries.size() >= kMaxNotices)
        removeNotice(m_entries.front().window);

    auto* window = new CNoticeWindow;
    window->setStyleSheet(
        QStringLiteral("#PelgastInformationNotice { background: #2b2f36; border: 1px solid %1;"
                       " border-radius: 4px; }"
                       " #PelgastInformationText { color: #f0f0f0; }")
            .arg(warning ? QStringLiteral("#e0822c") : QStringLiteral("#4a5260")));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(14, 10, 14, 10);
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("PelgastInformationText"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText); // device texts must never be read as markup
    label->setMaximumWidth(kMaxTextWidth);
    layout->addWidget(label);
    window->setProperty("warning", warning);
    window->adjustSize();

    // Remember the screen now: the widget may be gone before the notice is.
    Entry entry{window, label, widget, screenOf(widget)};
    m_entries.append(entry);

    // Becomes null when the window is destroyed, so the callbacks below never hold a dangling
    // pointer.
    QPointer<QWidget> guard(window);
    window->onClicked = [this, guard] { removeNotice(guard); };
    // Needs the entry in the list already, and runs before show() so the notice first appears in
    // its place.
    relayout();
    window->show();

    if (!sticky) {
        // With the window as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(m_showMs, window, [this, guard] {
            if (!guard)
                return;
            auto* fade = new QPropertyAnimation(guard.data(), "windowOpacity", guard.data());
            fade->setDuration(m_fadeMs);
            fade->setStartValue(1.0);
            fade->setEndValue(0.0);
            connect(fade, &QPropertyAnimation::finished, this,
                    [this, guard] { removeNotice(guard); });
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
}

QStringList CInformationMgr::visibleTexts() const
{
    QStringList texts;
    for (const Entry& e : m_entries) {
        if (e.window && e.label && e.window->isVisible())
            texts << e.label->text();
    }
    return texts;
}

QList<QWidget*> CInformationMgr::notices() const
{
    QList<QWidget*> list;
    for (const Entry& e : m_entries) {
        if (e.window)
            list << e.window.data();
    }
    return list;
}

void CInformationMgr::clearAll()
{
    // The list is emptied before any window is hidden, so code reached from hide() finds no
    // half-cleared entries.
    const QList<Entry> entries = m_entries;
    m_entries.clear();
    for (const Entry& e : entries) {
        if (e.window) {
            e.window->hide();
            e.window->deleteLater();
        }
    }
}

void CInformationMgr::removeNotice(QWidget* notice)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].window == notice || !m_entries[i].window) {
            QWidget* w = m_entries[i].window;
            // Stepping back keeps the next entry from being skipped: after removing index 0, i is
            // -1 and the loop looks at 0 again.
            m_entries.removeAt(i--);
            if (w) {
                w->hide();
                w->deleteLater(); // may be inside its own animation's or click handler's call
            }
        }
    }
    relayout();
}

void CInformationMgr::relayout()
{
    // Stack per screen, oldest at the bottom.
    QHash<QScreen*, int> nextBottom;
    for (const Entry& e : m_entries) {
        if (!e.window)
            continue;
        QScreen* screen = e.screen;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            continue;
        const QRect avail = screen->availableGeometry();
        int bottom = nextBottom.value(screen, avail.bottom() - kMargin);
        // Uses the size the layout asks for, as the window may not have been shown yet.
        const QSize size = e.window->sizeHint().expandedTo(e.window->minimumSizeHint());
        // QRect's right() and bottom() are the last pixels inside, hence the + 1. On a 1920x1040
        // area at 0,0 a 300x50 notice starts at x 1919-16-300+1 = 1604 and y 1023-50+1 = 974.
        const QPoint topLeft(avail.right() - kMargin - size.width() + 1,
                             bottom - size.height() + 1);
        e.window->setGeometry(QRect(topLeft, size));
        // The next notice ends at 974-8-1 = 965, which leaves exactly 8 free rows between the two.
        nextBottom.insert(screen, topLeft.y() - kSpacing - 1);
    }
}

} // namespace Pelgast
