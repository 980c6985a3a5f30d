// The folder tree: folders only, selection by path at once (also of a folder
// created a moment ago), and "by user" only for the user's own changes.

#include "platform/FolderTree.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>

#include <utility>
#include <vector>

using TestSupport::TempFolder;

namespace {

// Collects every SelectionChange emission as a (folder, byUser) pair in emission order. Tests
// build it after their setup, so selections made during setup are not counted.
struct Events {
    std::vector<std::pair<QString, bool>> list;
    explicit Events(FolderTree& tree) {
        QObject::connect(&tree, &FolderTree::SelectionChange,
                         [this](const QString& f, bool byUser) { list.emplace_back(f, byUser); });
    }
};

// Removes one trailing slash. The tree reports folders without one, so a temporary path like
// "/tmp/x/" must become "/tmp/x" before comparing.
QString NoSlash(const QString& p) { return p.endsWith('/') ? p.chopped(1) : p; }

// Returns the column-0 display text of each row under parent, in model order. Comparing the result
// checks both which folders are listed and how they are sorted.
QStringList ChildNames(FolderModel* m, const QModelIndex& parent) {
    QStringList names;
    for (int r = 0; r < m->rowCount(parent); ++r) names << m->index(r, 0, parent).data().toString();
    return names;
}

}  // namespace

TEST(FolderTree, ListsFoldersOnlySortedWithoutHiddenOnes) {
    TempFolder tmp;
    // The expected listing is A, b, c: the order ignores case, so "A" comes before "b", and
    // neither the hidden folder nor the plain file appears.
    for (const char* d : {"b", "A", "c", ".hidden"}) ASSERT_TRUE(QDir().mkpath(tmp.file(d)));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("file.txt"), "x"));
    FolderTree tree;
    tree.SetRootFolder(tmp.path());
    EXPECT_EQ(tree.RootFolder(), NoSlash(tmp.path()));
    EXPECT_EQ(tree.SelectedFolder(), NoSlash(tmp.path()));
    // The model's single top-level row is the root folder itself, and its children are the root's
    // sub-folders.
    const QModelIndex root = tree.folderModel()->index(0, 0);
    EXPECT_EQ(ChildNames(tree.folderModel(), root), (QStringList{"A", "b", "c"}));
    EXPECT_FALSE(tree.SetSelectedFolder(tmp.file(".hidden")));
    EXPECT_FALSE(tree.SetSelectedFolder(tmp.file("file.txt")));
}

TEST(FolderTree, SelectsAFolderCreatedAMomentAgo) {
    TempFolder tmp;
    ASSERT_TRUE(QDir().mkpath(tmp.file("North")));
    FolderTree tree;
    tree.SetRootFolder(tmp.path());
    // Expanding now loads the children as they are on disk, so the folders made below are unknown
    // to the model until they are selected.
    tree.expandAll();  // the root is listed before the new folders exist
    Events ev(tree);

    ASSERT_TRUE(QDir().mkpath(tmp.file("North/Sub/Deep")));
    ASSERT_TRUE(QDir().mkpath(tmp.file("South")));
    // A trailing slash is accepted, and the folder is then reported without it.
    EXPECT_TRUE(tree.SetSelectedFolder(tmp.file("North/Sub/Deep/")));
    EXPECT_EQ(tree.SelectedFolder(), tmp.file("North/Sub/Deep"));
    EXPECT_TRUE(tree.SetSelectedFolder(tmp.file("South")));
    EXPECT_EQ(tree.SelectedFolder(), tmp.file("South"));
    ASSERT_EQ(ev.list.size(), 2u);
    // Selections made through SetSelectedFolder are reported with byUser false.
    EXPECT_EQ(ev.list[0], std::make_pair(tmp.file("North/Sub/Deep"), false));
    EXPECT_EQ(ev.list[1], std::make_pair(tmp.file("South"), false));
    // Selecting a nested folder expands each of its ancestors along the way.
    EXPECT_TRUE(tree.isExpanded(tree.folderModel()->IndexOf(tmp.file("North/Sub"))));

    // Selecting the selected folder again changes nothing.
    EXPECT_TRUE(tree.SetSelectedFolder(tmp.file("South/")));
    // Selecting South again, this time with a trailing slash, is the same folder, so no further
    // signal is emitted.
    EXPECT_EQ(ev.list.size(), 2u);
}

TEST(FolderTree, RefusesFoldersOutsideTheRootOrMissing) {
    TempFolder tmp, other;
    ASSERT_TRUE(QDir().mkpath(tmp.file("In")));
    FolderTree tree;
    tree.SetRootFolder(tmp.path());
    ASSERT_TRUE(tree.SetSelectedFolder(tmp.file("In")));
    Events ev(tree);
    // A missing folder, an unrelated folder, a path that leaves the root through "..", and an
    // empty string are each refused. The selection stays on In and nothing is emitted.
    for (const QString& p : {tmp.file("Missing"), other.path(), tmp.file("In/../..") , QString()}) {
        EXPECT_FALSE(tree.SetSelectedFolder(p)) << p.toStdString();
    }
    EXPECT_EQ(tree.SelectedFolder(), tmp.file("In"));
    EXPECT_TRUE(ev.list.empty());
    // A root given as a prefix of another folder's name does not reach it.
    const QString rootNoSlash = NoSlash(tmp.path());
    // The sibling "<root>2" starts with the root's text. Refusing it shows that containment is
    // checked by whole path components rather than by string prefix.
    ASSERT_TRUE(QDir().mkpath(rootNoSlash + "2"));
    EXPECT_FALSE(tree.SetSelectedFolder(rootNoSlash + "2"));
    // This folder lies outside the temporary folder, so it must be removed by hand.
    QDir(rootNoSlash + "2").removeRecursively();
}

TEST(FolderTree, OnlyTheUsersChangesAreByUser) {
    TempFolder tmp;
    for (const char* d : {"a", "b"}) ASSERT_TRUE(QDir().mkpath(tmp.file(d)));
    FolderTree tree;
    tree.SetRootFolder(tmp.path());
    // The tree must be shown for the key press to move its current item.
    tree.show();
    Events ev(tree);
    ASSERT_TRUE(tree.SetSelectedFolder(tmp.file("a")));

    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // Down moves from a to b, and that change is emitted with byUser true.
    QApplication::sendEvent(&tree, &down);  // the user moves to the next folder
    ASSERT_EQ(ev.list.size(), 2u);
    EXPECT_EQ(ev.list[0], std::make_pair(tmp.file("a"), false));
    EXPECT_EQ(ev.list[1], std::make_pair(tmp.file("b"), true));
    EXPECT_EQ(tree.SelectedFolder(), tmp.file("b"));

    // Setting a new root moves the selection to that root, and the change is reported as not made
    // by the user.
    tree.SetRootFolder(tmp.file("a"));  // the program again
    EXPECT_FALSE(ev.list.back().second);
    EXPECT_EQ(tree.SelectedFolder(), tmp.file("a"));
}

TEST(FolderTree, RefreshShowsNewFoldersAndKeepsTheSelection) {
    TempFolder tmp;
    for (const char* d : {"m", "m/x", "z"}) ASSERT_TRUE(QDir().mkpath(tmp.file(d)));
    FolderTree tree;
    tree.SetRootFolder(tmp.path());
    ASSERT_TRUE(tree.SetSelectedFolder(tmp.file("m/x")));
    Events ev(tree);
    FolderModel* m = tree.folderModel();

    ASSERT_TRUE(QDir().mkpath(tmp.file("a")));
    ASSERT_TRUE(QDir().mkpath(tmp.file("m/w")));
    ASSERT_TRUE(QDir(tmp.file("z")).removeRecursively());
    // Refresh re-reads the disk: it adds a and m/w and drops z, which has been deleted.
    tree.Refresh();
    EXPECT_EQ(ChildNames(m, m->index(0, 0)), (QStringList{"a", "m"}));
    EXPECT_EQ(ChildNames(m, m->IndexOf(tmp.file("m"))), (QStringList{"w", "x"}));
    EXPECT_EQ(tree.SelectedFolder(), tmp.file("m/x"));
    // The current index still points at m/x after the rebuild. No signal is emitted because the
    // selected folder did not change.
    EXPECT_EQ(tree.currentIndex(), m->IndexOf(tmp.file("m/x")));
    EXPECT_TRUE(ev.list.empty());
}

// What a user sees: the root as the folder's own name (its path in the
// tooltip), every name whole in a narrow tree, and no device behind a link
// offered as a folder.
TEST(FolderTree, ShowsWholeNamesAndOnlyFolders) {
    TempFolder tmp;
    const QString longName = "Field Data Files of the Northern District Counters";
    ASSERT_TRUE(QDir().mkpath(tmp.file(longName)));
    ASSERT_TRUE(QDir().mkpath(tmp.file("Real")));
    // The three links point to a device, to a folder and to a missing target. Only FolderLink is
    // expected in the listing.
    ASSERT_TRUE(QFile::link("/dev/null", tmp.file("NullLink")));
    ASSERT_TRUE(QFile::link(tmp.file("Real"), tmp.file("FolderLink")));
    ASSERT_TRUE(QFile::link(tmp.file("Gone"), tmp.file("BrokenLink")));

    FolderTree tree;
    // At 90 pixels wide, the long name cannot fit inside the viewport.
    tree.resize(90, 200);
    tree.SetRootFolder(tmp.path());
    tree.show();
    FolderModel* m = tree.folderModel();
    const QModelIndex root = m->index(0, 0);
    EXPECT_EQ(root.data().toString(), QDir(tmp.path()).dirName());
    EXPECT_EQ(root.data(Qt::ToolTipRole).toString(), NoSlash(tmp.path()));
    EXPECT_EQ(ChildNames(m, root), (QStringList{longName, "FolderLink", "Real"}));

    ASSERT_TRUE(tree.SetSelectedFolder(tmp.file(longName)));
    const QModelIndex idx = m->IndexOf(tmp.file(longName));
    // The item's rectangle is at least as wide as the whole text, so the name is not cut off.
    // Instead the view scrolls sideways.
    EXPECT_GE(tree.visualRect(idx).width(), tree.fontMetrics().horizontalAdvance(longName));
    EXPECT_GT(tree.horizontalScrollBar()->maximum(), 0);  // scrolls sideways
    EXPECT_EQ(idx.data(Qt::ToolTipRole).toString(), tmp.file(longName));

    FolderTree top;
    // The directory name of "/" is empty, so that root is labelled "/" instead.
    top.SetRootFolder("/");
    EXPECT_EQ(top.folderModel()->index(0, 0).data().toString(), "/");
}

// A folder made under a folder the view had drawn without sub-folders (an
// empty root, a leaf) is on screen and current as soon as it is selected.
TEST(FolderTree, AFolderMadeUnderAnEmptyFolderIsShownAtOnce) {
    TempFolder tmp;
    FolderTree tree;
    tree.resize(300, 300);
    tree.SetRootFolder(tmp.path());
    tree.show();
    FolderModel* m = tree.folderModel();
    // These cases create a folder under an empty root, a chain under a leaf, a name differing only
    // in case from an existing one, and a folder under the previous leaf.
    for (const QString& made : {QString("North"), QString("North/East/Deep"), QString("north"),
                                QString("North/East/Deep/Deeper")}) {
        SCOPED_TRACE(made.toStdString());
        // Processing pending events lays the view out in its old state before the disk changes.
        QCoreApplication::processEvents();  // laid out and drawn as it was
        ASSERT_FALSE(tree.visualRect(tree.currentIndex()).isEmpty());
        ASSERT_TRUE(QDir().mkpath(tmp.file(made)));
        tree.Refresh();
        ASSERT_TRUE(tree.SetSelectedFolder(tmp.file(made)));
        const QModelIndex idx = m->IndexOf(tmp.file(made));
        EXPECT_EQ(tree.currentIndex(), idx);
        const QRect shown = tree.visualRect(idx);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_TRUE(tree.viewport()->rect().intersects(shown));
        // indexAt at the centre of the rectangle must return the new item, which proves it is
        // actually laid out at that place.
        EXPECT_EQ(tree.indexAt(shown.center()), idx);
    }
}
