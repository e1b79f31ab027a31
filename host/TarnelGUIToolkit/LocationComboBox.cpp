// Combo boxes whose drop-down is a tree view over any tree model (devices under sites, etc.).
#include "TarnelGUIToolkit/LocationComboBox.h"

#include "TarnelGUIToolkit/AbstractItemViewDelegate.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace TarnelGUIToolkit {

// Replaces the stock drop-down with a tree in a popup frame. Clicks and Return lead to choose(),
// which like the setters goes through setCurrentTreeIndex() to m_current, and updateDisplay()
// fills the one-row model of the closed box from there. Structural signals of the caller's model
// run checkCurrent(), which notices a lost entry. Choice changes are announced by hand through
// currentIndexChanged and currentModelIndexChanged, after m_current and the display are up to
// date.
CLocationComboBox::CLocationComboBox(QWidget* parent)
    : QComboBox(parent), m_displayModel(new QStandardItemModel(this))
{
    // The box itself only ever holds the chosen entry's text; the tree lives in our own popup,
    // so QComboBox's row bookkeeping never fights with the caller's model.
    QComboBox::setModel(m_displayModel);

    m_popup = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    m_popup->setObjectName(QStringLiteral("TarnelLocationPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_view = new QTreeView(m_popup);
    m_view->setObjectName(QStringLiteral("TarnelLocationView"));
    m_view->setHeaderHidden(true);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setMouseTracking(true);
    m_view->setItemDelegate(new CAbstractItemViewDelegate(m_view));
    m_view->installEventFilter(this);
    layout->addWidget(m_view);

    // A click on an entry that cannot be chosen opens or closes it if it has children, and
    // otherwise does nothing.
    connect(m_view, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        if (isChoosable(index))
            choose(index);
        else if (m_model && m_model->hasChildren(index))
            m_view->setExpanded(index, !m_view->isExpanded(index));
    });
}

// The lambdas use members that are gone before QObject drops its connections, so they are cut here
// first.
CLocationComboBox::~CLocationComboBox()
{
    for (const auto& c : m_modelConnections)
        disconnect(c);
}

// The old connections go first, so the previous model can no longer touch the new state. The -1
// signals wait until the end, when handlers already see the new model and an empty display.
void CLocationComboBox::setTreeModel(QAbstractItemModel* model, bool groupsSelectable)
{
    for (const auto& c : m_modelConnections)
        disconnect(c);
    m_modelConnections.clear();
    const bool hadChoice = m_current.isValid();
    m_current = QPersistentModelIndex();
    m_model = model;
    m_groupsSelectable = groupsSelectable;
    m_view->setModel(model);
    if (model) {
        auto check = [this] { checkCurrent(); };
        m_modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this, check)
                           << connect(model, &QAbstractItemModel::modelReset, this, check)
                           << connect(model, &QAbstractItemModel::layoutChanged, this, check)
                           << connect(model, &QAbstractItemModel::rowsMoved, this, check)
                           << connect(model, &QAbstractItemModel::columnsRemoved, this, check)
                           << connect(model, &QAbstractItemModel::dataChanged, this,
                                      [this] { updateDisplay(); })
                           << connect(model, &QObject::destroyed, this, [this] {
                                  const bool had = m_current.isValid();
                                  m_current = QPersistentModelIndex();
                                  updateDisplay();
                                  if (had) {
                                      emit currentIndexChanged(-1);
                                      emit currentModelIndexChanged(QModelIndex());
                                  }
                              });
    }
    updateDisplay();
    if (hadChoice) {
        emit currentIndexChanged(-1);
        emit currentModelIndexChanged(QModelIndex());
    }
}

// With groups selectable, being enabled is enough, so a CCombination_Model group without
// ItemIsSelectable can still be chosen. Otherwise the entry must be a selectable leaf.
bool CLocationComboBox::isChoosable(const QModelIndex& index) const
{
    if (!index.isValid() || !m_model || index.model() != m_model)
        return false;
    const Qt::ItemFlags f = m_model->flags(index);
    if (!(f & Qt::ItemIsEnabled))
        return false;
    if (m_groupsSelectable)
        return true;
    return !m_model->hasChildren(index) && (f & Qt::ItemIsSelectable);
}

// Searches depth-first and tries the entry itself before its children. With groups not selectable,
// a group whose row 0 is a disabled leaf and whose row 1 is a selectable one gives row 1.
QModelIndex CLocationComboBox::firstChoosable(const QModelIndex& from) const
{
    if (isChoosable(from))
        return from;
    if (!m_model)
        return QModelIndex();
    const int rows = m_model->rowCount(from);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex found = firstChoosable(m_model->index(r, 0, from));
        if (found.isValid())
            return found;
    }
    return QModelIndex();
}

void CLocationComboBox::setCurrentTreeIndex(const QModelIndex& index)
{
    QModelIndex target;
    // Column 0 stands for the whole row. An index of another model, or a group with nothing
    // choosable in it, leaves the target invalid and so clears the choice.
    if (index.isValid() && m_model && index.model() == m_model)
        target = firstChoosable(index.sibling(index.row(), 0));
    if (QModelIndex(m_current) == target && m_current.isValid() == target.isValid())
        return;
    m_current = QPersistentModelIndex(target);
    updateDisplay();
    // The row counts within the parent, so going from row 0 of one group to row 0 of another emits
    // 0 again; the second signal tells them apart.
    emit currentIndexChanged(target.isValid() ? target.row() : -1);
    emit currentModelIndexChanged(target);
}

QModelIndex CLocationComboBox::currentTreeIndex() const
{
    return m_current;
}

void CLocationComboBox::choose(const QModelIndex& index)
{
    // Hidden first, so handlers of the change signals run with the popup closed.
    hidePopup();
    setCurrentTreeIndex(index);
}

// The row left in m_displayModel records that a choice was being shown. Once updateDisplay()
// clears it, further model signals do not report the same loss again.
void CLocationComboBox::checkCurrent()
{
    // A persistent index turns invalid when its row goes away; that is "nothing chosen".
    if (!m_current.isValid() && m_displayModel->rowCount() > 0) {
        m_current = QPersistentModelIndex();
        updateDisplay();
        emit currentIndexChanged(-1);
        emit currentModelIndexChanged(QModelIndex());
        return;
    }
    updateDisplay();
}

void CLocationComboBox::updateDisplay()
{
    // Signals of the inner one-row model would surface as QComboBox's own index changes.
    const QSignalBlocker blocker(this);
    if (!m_current.isValid()) {
        m_displayModel->clear();
        return;
    }
    const QModelIndex idx = m_current;
    if (m_displayModel->rowCount() == 0)
        m_displayModel->appendRow(new QStandardItem);
    QStandardItem* item = m_displayModel->item(0);
    item->setText(idx.data(Qt::DisplayRole).toString());
    item->setIcon(idx.data(Qt::DecorationRole).value<QIcon>());
    item->setToolTip(idx.data(Qt::ToolTipRole).toString());
    QComboBox::setCurrentIndex(0);
}

void CLocationComboBox::showPopup()
{
    if (!m_model || m_popup->isVisible())
        return;
    // indexBelow() walks only visible rows, so expanding first makes the count below include
    // children.
    m_view->expandAll();
    if (m_current.isValid()) {
        m_view->setCurrentIndex(m_current);
        m_view->scrollTo(m_current);
    } else {
        m_view->clearSelection();
    }
    int rows = 0;
    for (QModelIndex i = m_view->model()->index(0, 0); i.isValid() && rows < 12;
         i = m_view->indexBelow(i))
        ++rows;
    const int rowHeight = qMax(m_view->sizeHintForRow(0), fontMetrics().height() + 6);
    // Three rows of 20 pixels with a frame width of 1 give 3 * 20 + 2 + 4 = 66; an empty tree
    // still gets one row's height.
    const int height = qMax(rows, 1) * rowHeight + 2 * m_view->frameWidth() + 4;
    QPoint pos = mapToGlobal(QPoint(0, this->height()));
    QSize size(qMax(width(), m_view->sizeHint().width()), height);
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // A popup that would pass the bottom of the screen is placed above the box instead.
        if (pos.y() + size.height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The inner qMax keeps the upper bound from falling below the lower one when the popup is
        // wider than the screen; it then starts at the left edge.
        pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - size.width())));
    }
    m_popup->setGeometry(QRect(pos, size));
    m_popup->show();
    // Key presses must go to the view for eventFilter() to see them.
    m_view->setFocus();
}

void CLocationComboBox::hidePopup()
{
    m_popup->hide();
    QComboBox::hidePopup();
}

bool CLocationComboBox::isPopupVisible() const
{
    return m_popup->isVisible();
}

bool CLocationComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const QModelIndex idx = m_view->currentIndex();
            if (isChoosable(idx))
                choose(idx);
            // Consumed even when the entry cannot be chosen, which leaves the popup open.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

CMultilevelComboBox::CMultilevelComboBox(QWidget* parent) : CLocationComboBox(parent) {}

void CMultilevelComboBox::SetModel(QAbstractItemModel* model, bool groupsSelectable)
{
    setTreeModel(model, groupsSelectable);
}

void CMultilevelComboBox::SetCurrentIndex(const QModelIndex& index)
{
    setCurrentTreeIndex(index);
}

QModelIndex CMultilevelComboBox::GetCurrentIndex() const
{
    return currentTreeIndex();
}

} // namespace TarnelGUIToolkit
