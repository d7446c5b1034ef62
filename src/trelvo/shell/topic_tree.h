// The help window's topic tree: a tree with dotted connecting lines and a
// boxed plus or minus at every node, at the root level too, whatever the
// widget style draws by itself.
#pragma once

#include <QTreeWidget>

namespace tvx {

class TopicTree final : public QTreeWidget {
    Q_OBJECT
public:
    explicit TopicTree(QWidget* parent = nullptr);

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
};

} // namespace tvx
