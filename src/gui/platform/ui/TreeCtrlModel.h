#pragma once

#include "gui/platform/ui/GdiDefs.h"
#include "gui/platform/ui/TreeViewDefs.h"

#include <QAbstractItemModel>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTreeCtrl;

namespace kez::ui {

// One item of a tree control; its address is the item's HTREEITEM.
struct TreeNode
{
    TreeNode* parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
    std::wstring text;
    int image = 0;
    int selectedImage = 0;
    LPARAM data = 0;
    // TVIS_ bits; TVIS_SELECTED and TVIS_EXPANDED mirror the view.
    UINT state = 0;
    // 1 shows the expand button without children, 0 hides it, -1 follows the children.
    int childrenHint = -1;
    // CLR_NONE: the palette's text colour.
    COLORREF textColor = CLR_NONE;
    // An empty face name: the control's font.
    LOGFONTW font;

    bool HasChildrenShown() const { return childrenHint < 0 ? !children.empty() : childrenHint != 0; }
    // The index among the parent's children. The last answer, or the place the node was put
    // at, is tried first, so asking costs nothing while the siblings before it stay (items are
    // mostly appended).
    int Row() const;
    void SetRowHint(std::size_t row) const { m_rowHint = row; }

private:
    mutable std::size_t m_rowHint = 0;
};

// The model of a tree control's view: one column over the control's own nodes. Edits
// of the label go back to the control, which asks its owner.
class TreeCtrlModel : public QAbstractItemModel
{
public:
    TreeCtrlModel(CTreeCtrl* tree, TreeNode* root, QObject* parent);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex IndexOf(const TreeNode* node) const;
    static TreeNode* NodeOf(const QModelIndex& index);
    void BeginInsert(TreeNode* parent, int row);
    void EndInsert() { endInsertRows(); }
    void BeginRemove(TreeNode* parent, int row);
    void EndRemove() { endRemoveRows(); }
    void Changed(const TreeNode* node);
    // Reorders the parent's children by less (stable), keeping the view's indexes.
    void SortChildren(TreeNode* parent, const std::function<bool(const TreeNode&, const TreeNode&)>& less);
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    // The control is going: the view, which may outlive it briefly, sees no rows.
    void Detach()
    {
        beginResetModel();
        m_tree = nullptr;
        m_root = nullptr;
        endResetModel();
    }

private:
    CTreeCtrl* m_tree;
    TreeNode* m_root;
};

} // namespace kez::ui
