// Two-level item model base: group rows at the top, child rows beneath; subclasses fill the groups.
#include "TarnelGUIToolkit/CombinationModel.h"

namespace TarnelGUIToolkit {

// internalId 0: a group row; n > 0: a child of group n - 1.
CCombination_Model::CCombination_Model(QObject* parent) : QAbstractItemModel(parent) {}

// The model check comes before the id, because internalId has this meaning only for indexes this
// model made.
bool CCombination_Model::isGroup(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.internalId() == 0;
}

QModelIndex CCombination_Model::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    if (!parent.isValid())
        return row < groupCount() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // Children are leaves, so a child as parent yields no index.
    if (!isGroup(parent) || parent.row() >= groupCount())
        return QModelIndex();
    const auto& children = m_groups[size_t(parent.row())].children;
    if (row >= int(children.size()))
        return QModelIndex();
    // The id carries the parent group's position plus one, which keeps it apart from the 0 of
    // group rows: a child of group 3 gets 4, and parent() turns 4 back into row 3.
    return createIndex(row, 0, quintptr(parent.row()) + 1);
}

QModelIndex CCombination_Model::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int CCombination_Model::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return groupCount();
    if (isGroup(parent) && parent.column() == 0 && parent.row() < groupCount())
        return int(m_groups[size_t(parent.row())].children.size());
    return 0;
}

int CCombination_Model::columnCount(const QModelIndex&) const
{
    return 1;
}

// The range checks make a stale index past the current rows give null, from which data() returns
// an empty QVariant and flags() no flags.
const CCombination_Model::ItemData* CCombination_Model::nodeData(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    if (index.internalId() == 0)
        return index.row() < groupCount() ? &m_groups[size_t(index.row())].data : nullptr;
    const size_t group = size_t(index.internalId() - 1);
    if (group >= m_groups.size() || index.row() >= int(m_groups[group].children.size()))
        return nullptr;
    return &m_groups[group].children[size_t(index.row())];
}

QVariant CCombination_Model::data(const QModelIndex& index, int role) const
{
    const ItemData* item = nodeData(index);
    return item ? item->value(role) : QVariant();
}

Qt::ItemFlags CCombination_Model::flags(const QModelIndex& index) const
{
    if (!nodeData(index))
        return Qt::NoItemFlags;
    if (index.internalId() == 0)
        return m_groupsSelectable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::ItemIsEnabled;
    // Matches rowCount(), which reports 0 for a child, and spares views the search for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Ids hold group positions, not identities, so the swap must stay between the two reset calls,
// which tell views to drop the indexes made for the old rows.
void CCombination_Model::setGroups(std::vector<Group> groups)
{
    beginResetModel();
    m_groups = std::move(groups);
    endResetModel();
}

} // namespace TarnelGUIToolkit
