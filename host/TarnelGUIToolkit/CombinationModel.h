// Two-level item model base: group rows at the top, child rows beneath; subclasses fill the groups.
#pragma once

#include <QAbstractItemModel>
#include <QMap>
#include <QVariant>
#include <vector>

namespace TarnelGUIToolkit {

class CCombination_Model : public QAbstractItemModel
{
    Q_OBJECT
public:
    using ItemData = QMap<int, QVariant>; // role -> value
    struct Group
    {
        ItemData data;
        std::vector<ItemData> children;
    };

    explicit CCombination_Model(QObject* parent = nullptr);

    int groupCount() const { return static_cast<int>(m_groups.size()); }
    bool isGroup(const QModelIndex& index) const;
    // Whether group rows can be selected (off by default: only children are choices).
    void setGroupsSelectable(bool selectable) { m_groupsSelectable = selectable; }

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // Replaces the whole content (a model reset).
    void setGroups(std::vector<Group> groups);
    const std::vector<Group>& groups() const { return m_groups; }

private:
    const ItemData* nodeData(const QModelIndex& index) const;

    std::vector<Group> m_groups;
    bool m_groupsSelectable = false;
};

} // namespace TarnelGUIToolkit
