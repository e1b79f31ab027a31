// Combo boxes whose drop-down is a tree view over any tree model (devices under sites, etc.).
#pragma once

#include <QComboBox>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointer>

class QAbstractItemModel;
class QFrame;
class QStandardItemModel;
class QTreeView;

namespace TarnelGUIToolkit {

// The chosen entry is kept as a persistent index of the caller's model. The closed box shows the
// chosen entry's text and icon. `currentIndexChanged(int)` is emitted whenever the chosen entry
// changes, with the entry's row under its parent, or -1 when nothing is chosen any more (the model
// was emptied or reset, the entry was removed, or an invalid index was set).
class CLocationComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CLocationComboBox(QWidget* parent = nullptr);
    ~CLocationComboBox() override;

    // The drop-down view; its item delegate is a CAbstractItemViewDelegate.
    QTreeView* LocationView() const { return m_view; }

    void showPopup() override;
    void hidePopup() override;
    bool isPopupVisible() const;

signals:
    void currentModelIndexChanged(const QModelIndex& index);

protected:
    void setTreeModel(QAbstractItemModel* model, bool groupsSelectable);
    QAbstractItemModel* treeModel() const { return m_model; }
    void setCurrentTreeIndex(const QModelIndex& index);
    QModelIndex currentTreeIndex() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isChoosable(const QModelIndex& index) const;
    QModelIndex firstChoosable(const QModelIndex& from) const;
    void choose(const QModelIndex& index); // from the popup: sets, hides the popup
    void updateDisplay();
    void checkCurrent(); // after model changes: lost entry -> -1

    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QPersistentModelIndex m_current;
    bool m_groupsSelectable = false;
    QFrame* m_popup = nullptr;
    QTreeView* m_view = nullptr;
    QStandardItemModel* m_displayModel = nullptr; // one row: what the closed box shows
};

class CMultilevelComboBox : public CLocationComboBox
{
    Q_OBJECT
public:
    explicit CMultilevelComboBox(QWidget* parent = nullptr);

    // groupsSelectable: false makes only entries without children choosable; choosing (or setting)
    // a group then picks its first choosable descendant. The box does not own the model.
    // Setting a model clears the choice (emits -1 when something was chosen).
    void SetModel(QAbstractItemModel* model, bool groupsSelectable = false);
    QAbstractItemModel* Model() const { return treeModel(); }
    // An index of the model given to SetModel; an invalid one clears the choice.
    void SetCurrentIndex(const QModelIndex& index);
    // The chosen entry, invalid when none is chosen.
    QModelIndex GetCurrentIndex() const;
};

} // namespace TarnelGUIToolkit
