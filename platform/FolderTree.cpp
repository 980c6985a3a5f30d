/*
 * Shows the folders below a root as a tree that is listed from disk only as far as it is opened.
 * FolderModel keeps an invisible top node whose one child is the root folder. A node lists its
 * subfolders the first time its rows are asked for, and Relist later merges a fresh sorted listing
 * into its children, so items that remain keep their places. FolderTree owns the model and turns
 * changes of the current item into SelectionChange. A counter raised for the length of each
 * program-made change makes those emissions carry byUser = false.
 */
#include "platform/FolderTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace {

// A relative path resolves against the process's current folder. An empty path stays empty, so
// callers can tell that nothing was given.
QString CleanAbsolute(const QString& path) {
    if (path.isEmpty()) return {};
    const QString abs = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    return QDir::cleanPath(abs);
}

// This avoids a double slash under the file-system root: Join("/", "usr") gives "/usr", not
// "//usr".
QString Join(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Folders sort by name without regard to case, then exactly, so the order
// is total and the same for every listing.
bool NameLess(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
}

// A name of the folder's listing that stands for a folder one can open: not
// hidden, and a folder itself or a link to one (a link to a device file is
// no folder, whatever the listing says).
bool IsShownFolder(const QString& folder, const QString& name) {
    // Names starting with '.' are dropped as hidden. QFileInfo::isDir follows links, so a link
    // counts only when its target is a folder.
    if (name.startsWith(QLatin1Char('.'))) return false;
    return QFileInfo(Join(folder, name)).isDir();
}

QStringList ListFolders(const QString& path) {
    // The listing is unsorted; each name is checked again by IsShownFolder and the rest are sorted
    // by NameLess. Relist depends on this sorted order when it compares children position by
    // position.
    QStringList names = QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& n) { return !IsShownFolder(path, n); }),
                names.end());
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

bool HasFolders(const QString& path) {
    // This stops at the first shown folder, so hasChildren can decide on an expander without
    // listing the whole folder.
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        if (IsShownFolder(path, it.fileName())) return true;
    }
    return false;
}

const QIcon& FolderIcon() {
    // The icon is built on the first call and shared by every row.
    static const QIcon icon = QFileIconProvider().icon(QFileIconProvider::Folder);
    return icon;
}

}  // namespace

// ---- model -----------------------------------------------------------------

struct FolderModel::Node {
    QString name;
    QString path;
    // The parent is null only for the invisible top node.
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
    // This tells whether children holds a listing of the folder. Until it does, children is empty
    // whatever the disk holds.
    bool listed = false;

    // This is a linear search of the parent's children. It gives 0 for the top node, and also
    // gives 0 if the node is not found.
    int Row() const {
        if (!parent) return 0;
        for (size_t i = 0; i < parent->children.size(); ++i)
            if (parent->children[i].get() == this) return int(i);
        return 0;
    }
    std::unique_ptr<Node> MakeChild(const QString& childName) {
        auto n = std::make_unique<Node>();
        n->name = childName;
        n->path = Join(path, childName);
        n->parent = this;
        return n;
    }
};

FolderModel::FolderModel(QObject* parent) : QAbstractItemModel(parent) { SetRoot(QStringLiteral("/")); }

FolderModel::~FolderModel() = default;

void FolderModel::SetRoot(const QString& path) {
    beginResetModel();
    // The whole tree is replaced inside a reset, so every earlier index and node is gone
    // afterwards.
    top_ = std::make_unique<Node>();
    top_->listed = true;
    auto root = std::make_unique<Node>();
    root->path = CleanAbsolute(path);
    // An empty path falls back to the file-system root.
    if (root->path.isEmpty()) root->path = QStringLiteral("/");
    // The folder's own name; its whole path is the tooltip.
    root->name = root->path == QStringLiteral("/") ? root->path : QFileInfo(root->path).fileName();
    root->parent = top_.get();
    top_->children.push_back(std::move(root));
    endResetModel();
}

// After the constructor's SetRoot, top_ always has exactly one child, so front() always exists.
QString FolderModel::Root() const { return top_->children.front()->path; }

FolderModel::Node* FolderModel::NodeOf(const QModelIndex& index) const {
    // An invalid index stands for the invisible top node, which is Qt's invisible root.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : top_.get();
}

QModelIndex FolderModel::IndexOfNode(Node* node) const {
    if (!node || node == top_.get()) return {};
    return createIndex(node->Row(), 0, node);
}

// This is const because it is called from index() and rowCount(), yet it fills children. No rows
// are announced, because until now the node has reported none.
void FolderModel::EnsureListed(Node* node) const {
    if (node->listed) return;
    node->listed = true;
    for (const QString& n : ListFolders(node->path)) node->children.push_back(node->MakeChild(n));
}

void FolderModel::Relist(const QModelIndex& index) { Relist(NodeOf(index)); }

void FolderModel::Relist(Node* node) {
    // The invisible top relists its one child, the root folder.
    if (node == top_.get()) {
        Relist(top_->children.front().get());
        return;
    }
    // A node never listed just gets its first listing; there are no rows to reconcile.
    if (!node->listed) {
        EnsureListed(node);
        return;
    }
    const QStringList names = ListFolders(node->path);
    const QModelIndex parentIndex = IndexOfNode(node);
    // Rows are removed from the back, so the indexes of rows not yet visited stay valid after each
    // erase.
    for (int i = int(node->children.size()) - 1; i >= 0; --i) {
        if (names.contains(node->children[size_t(i)]->name)) continue;
        beginRemoveRows(parentIndex, i, i);
        node->children.erase(node->children.begin() + i);
        endRemoveRows();
    }
    // The remaining children are a sorted subset of names, so a single walk inserts each missing
    // name where it differs. For example, children [A, C] and names [A, B, C]: j=0 matches, j=1
    // inserts B before C, and j=2 then matches C.
    for (int j = 0; j < names.size(); ++j) {
        if (size_t(j) < node->children.size() && node->children[size_t(j)]->name == names[j]) continue;
        beginInsertRows(parentIndex, j, j);
        node->children.insert(node->children.begin() + j, node->MakeChild(names[j]));
        endInsertRows();
    }
}

void FolderModel::RelistAll() {
    // This is a depth-first stack. Nodes never listed are skipped, so folders never opened are not
    // read now. New children are pushed but skipped for the same reason.
    std::vector<Node*> pending{top_->children.front().get()};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (!n->listed) continue;
        Relist(n);
        for (auto& c : n->children) pending.push_back(c.get());
    }
}

QModelIndex FolderModel::IndexOf(const QString& path) {
    const QString clean = CleanAbsolute(path);
    Node* node = top_->children.front().get();
    if (clean.isEmpty()) return {};
    if (clean == node->path) return IndexOfNode(node);
    // The prefix ends with '/', so a root of "/data" does not match "/data2/x".
    const QString prefix = node->path.endsWith(QLatin1Char('/')) ? node->path : node->path + QLatin1Char('/');
    if (!clean.startsWith(prefix)) return {};
    // For example, a root of "/data" and a path of "/data/North/Sub" give the parts ["North",
    // "Sub"], walked one level at a time.
    const QStringList parts = clean.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        auto find = [&]() -> Node* {
            for (auto& c : node->children)
                if (c->name == part) return c.get();
            return nullptr;
        };
        EnsureListed(node);
        Node* next = find();
        if (!next) {
            Relist(node);  // created since it was listed?
            next = find();
        }
        // A component that is hidden, is not a folder or does not exist ends the walk with an
        // invalid index.
        if (!next) return {};
        node = next;
    }
    return IndexOfNode(node);
}

QString FolderModel::PathOf(const QModelIndex& index) const {
    return index.isValid() ? NodeOf(index)->path : QString();
}

QModelIndex FolderModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 exists, and a row past the listing gives an invalid index.
    if (column != 0 || row < 0) return {};
    Node* p = NodeOf(parent);
    EnsureListed(p);
    if (size_t(row) >= p->children.size()) return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex FolderModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return IndexOfNode(NodeOf(child)->parent);
}

int FolderModel::rowCount(const QModelIndex& parent) const {
    // Only items of column 0 have children.
    if (parent.column() > 0) return 0;
    Node* p = NodeOf(parent);
    EnsureListed(p);
    return int(p->children.size());
}

int FolderModel::columnCount(const QModelIndex&) const { return 1; }

bool FolderModel::hasChildren(const QModelIndex& parent) const {
    Node* p = NodeOf(parent);
    // Before listing, the disk is asked whether any shown folder exists. After listing, the answer
    // is the children count, which Relist keeps current.
    if (p->listed) return !p->children.empty();
    return HasFolders(p->path);
}

QVariant FolderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* n = NodeOf(index);
    switch (role) {
    case Qt::DisplayRole: return n->name;
    case Qt::ToolTipRole: return n->path;
    case Qt::DecorationRole: return FolderIcon();
    default: return {};
    }
}

// ---- view ------------------------------------------------------------------

namespace {
// This raises the counter for the length of a scope. Nested program calls, such as Refresh calling
// SetSelectedFolder, raise it further, so byUser stays false until the outermost call returns.
struct Programmatic {
    int& depth;
    explicit Programmatic(int& d) : depth(d) { ++depth; }
    ~Programmatic() { --depth; }
};
}  // namespace

FolderTree::FolderTree(QWidget* parent) : QTreeView(parent), model_(new FolderModel(this)) {
    setModel(model_);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every name whole: the column is as wide as the names shown, and the
    // tree scrolls sideways when they are wider than the tree.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { OnCurrentChanged(current); });
    SetRootFolder(QStringLiteral("/"));
}

void FolderTree::OnCurrentChanged(const QModelIndex& current) {
    const QString path = model_->PathOf(current);
    // SelectionChange is emitted only when the path differs, so a row that moves during Relist but
    // keeps its folder emits nothing.
    if (path == selected_) return;
    selected_ = path;
    emit SelectionChange(path, programmatic_ == 0);
}

void FolderTree::SetRootFolder(const QString& path) {
    Programmatic guard(programmatic_);
    model_->SetRoot(path);
    // A reset clears the current item without a signal.
    OnCurrentChanged(QModelIndex());
    // The root folder is row 0 under the invisible top.
    const QModelIndex root = model_->index(0, 0);
    expand(root);
    selectionModel()->setCurrentIndex(root, QItemSelectionModel::ClearAndSelect);
}

QString FolderTree::RootFolder() const { return model_->Root(); }

bool FolderTree::SetSelectedFolder(const QString& path) {
    Programmatic guard(programmatic_);
    // IndexOf may list and relist folders on the way, announcing the rows it adds.
    const QModelIndex idx = model_->IndexOf(path);
    if (!idx.isValid()) return false;
    // Folders found just now may sit under a folder the view had laid out
    // as empty; the view would not show them until laid out afresh.
    doItemsLayout();
    // The ancestors are expanded from the nearest upward so that the selected row becomes visible.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) expand(p);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect);
    ShowSelectedWhole();
    return true;
}

void FolderTree::ShowSelectedWhole() {
    const QModelIndex idx = currentIndex();
    if (!idx.isValid()) return;
    // The column's width and the rows' places as they will be drawn.
    executeDelayedItemsLayout();
    header()->resizeSections(QHeaderView::ResizeToContents);
    scrollTo(idx);
    // scrollTo moves by whole columns; a deep folder sits far to the right
    // of its one column, so the name is brought into view itself: its end,
    // and its start when it is wider than the tree.
    const QRect item = visualRect(idx);
    // For example, with item.left 300, a name 200 wide and a viewport of 400: nameRight is 500 and
    // the shift is 100. With item.left 50, a name 600 wide and a viewport of 400: the shift of 250
    // is cut to 50, so the name's start is shown.
    const int nameRight = item.left() + sizeHintForIndex(idx).width();
    const int room = viewport()->width();
    int shift = std::max(0, nameRight - room);
    shift = std::min(shift, item.left());
    if (shift > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
}

void FolderTree::showEvent(QShowEvent* e) {
    QTreeView::showEvent(e);
    ShowSelectedWhole();
}

void FolderTree::resizeEvent(QResizeEvent* e) {
    QTreeView::resizeEvent(e);
    // Resizes before the tree is shown are skipped; showEvent brings the name into view then.
    if (isVisible()) ShowSelectedWhole();
}

void FolderTree::ClearSelectedFolder() {
    Programmatic guard(programmatic_);
    selectionModel()->clear();
    // OnCurrentChanged is also called directly. Its path comparison keeps this to at most one
    // SelectionChange.
    OnCurrentChanged(QModelIndex());
}

QString FolderTree::SelectedFolder() const { return selected_; }

void FolderTree::Refresh() {
    Programmatic guard(programmatic_);
    // If relisting removes the selected row, selected_ follows the view's new current item.
    // SetSelectedFolder puts keep back only when that folder can still be found.
    const QString keep = selected_;
    model_->RelistAll();
    doItemsLayout();  // rows added under a folder laid out as empty
    if (!keep.isEmpty() && keep != selected_) SetSelectedFolder(keep);
}
