#pragma once
// A tree of folders (no files, no hidden folders) below a root folder.
//
// The folders are listed synchronously, a level at a time as the tree opens,
// so selecting a folder by path works at once, also for a folder created a
// moment ago. Every change of the selected folder raises
// SelectionChange(folder, byUser); a change made by the program
// (SetSelectedFolder, SetRootFolder, Refresh) carries byUser = false.
//
// Paths handed out are absolute and cleaned, without a trailing '/' (the
// file-system root is "/").

#include <QAbstractItemModel>
#include <QString>
#include <QTreeView>

#include <memory>
#include <vector>

class FolderModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderModel(QObject* parent = nullptr);
    ~FolderModel() override;

    void SetRoot(const QString& path);
    QString Root() const;

    QModelIndex IndexOf(const QString& path);  // lists and relists as needed
    QString PathOf(const QModelIndex& index) const;
    // Lists the folder's subfolders again, keeping the items that remain.
    void Relist(const QModelIndex& index);
    void RelistAll();  // every folder listed so far

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOfNode(Node* node) const;
    void EnsureListed(Node* node) const;
    void Relist(Node* node);

    std::unique_ptr<Node> top_;  // invisible; its one child is the root folder
};

class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget* parent = nullptr);

    // The folder at the top of the tree ("/" when never set).
    void SetRootFolder(const QString& path);
    QString RootFolder() const;

    // Opens the tree at path and selects it. Returns false (selection
    // unchanged) when path is not an existing, visible folder under the root.
    bool SetSelectedFolder(const QString& path);
    // Selects no folder (a change made by the program).
    void ClearSelectedFolder();
    // The selected folder, or "" when none.
    QString SelectedFolder() const;

    // Lists every opened folder again (after folders were created or
    // removed); the selection stays when its folder still exists.
    void Refresh();

    // Scrolls to the selected folder, sideways too, so that its name shows
    // whole (its start first when it is wider than the tree). Selecting a
    // folder, showing the tree and resizing it do this.
    void ShowSelectedWhole();

    FolderModel* folderModel() const { return model_; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

signals:
    void SelectionChange(const QString& folder, bool byUser);

private:
    void OnCurrentChanged(const QModelIndex& current);

    FolderModel* model_;
    int programmatic_ = 0;  // > 0 while the program changes the selection
    QString selected_;
};
