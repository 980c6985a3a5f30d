// Names and paths: what the path builder refuses, and why.

#include "platform/FilePaths.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace FilePaths;

TEST(FilePaths, CheckNameTable) {
    struct Case { QString name; int capacity; NameProblem problem; };
    const Case cases[] = {
        {"Main St NB 001", 0, NameProblem::None},
        {"", 0, NameProblem::Empty},
        {".", 0, NameProblem::DotName},
        {"..", 0, NameProblem::DotName},
        {".hidden", 0, NameProblem::LeadingDot},
        {"a/b", 0, NameProblem::Separator},
        {"..\\up", 0, NameProblem::Separator},
        {QStringLiteral("a") + QChar(0) + "b", 0, NameProblem::Control},
        {"tab\there", 0, NameProblem::Control},
        {"a:b", 0, NameProblem::Reserved},
        {"a*b", 0, NameProblem::Reserved},
        {"a?b", 0, NameProblem::Reserved},
        {"a\"b", 0, NameProblem::Reserved},
        {"a<b", 0, NameProblem::Reserved},
        {"a>b", 0, NameProblem::Reserved},
        {"a|b", 0, NameProblem::Reserved},
        {QStringLiteral("\u0141\u00f3d\u017a 1"), 0, NameProblem::NotCp1252},
        {QString(33, QLatin1Char('x')), 32, NameProblem::TooLong},
        {QString(32, QLatin1Char('x')), 32, NameProblem::None},
        {QStringLiteral("Caf\u00e9"), 0, NameProblem::None},
    };
    for (const auto& c : cases) {
        const NameCheck r = CheckName(c.name, c.capacity);
        EXPECT_EQ(r.problem, c.problem) << c.name.toStdString();
        EXPECT_EQ(r.ok(), NameCheckText(r, c.name).isEmpty()) << c.name.toStdString();
    }
}

TEST(FilePaths, SanitizeReplacesRefusedCharacters) {
    EXPECT_EQ(SanitizeName(QStringLiteral("S/1:2")), QStringLiteral("S_1_2"));
    EXPECT_EQ(SanitizeName(QStringLiteral("..")), QStringLiteral("_."));
    EXPECT_EQ(SanitizeName(QString()), QStringLiteral("_"));
    EXPECT_EQ(SanitizeName(QStringLiteral("\u0141x")), QStringLiteral("_x"));
    EXPECT_TRUE(CheckName(SanitizeName(QStringLiteral("../../etc/passwd"))).ok());
}

TEST(FilePaths, BuildPathRefusesUnsafeNames) {
    EXPECT_EQ(BuildPath("/data/", "run1", ".rd2").value_or(""), QStringLiteral("/data/run1.rd2"));
    EXPECT_FALSE(BuildPath("/data/", "../run1", ".rd2").has_value());
    EXPECT_FALSE(BuildPath("/data/", "", ".rd2").has_value());
    EXPECT_FALSE(BuildPath("/data/", QString(81, 'x'), ".rd2", 80).has_value());
}

TEST(FilePaths, StudyGroupSubFolders) {
    EXPECT_EQ(SubFolder("/r/", "North").folder, QStringLiteral("/r/North/"));
    EXPECT_EQ(SubFolder("/r", "North/Sub/").folder, QStringLiteral("/r/North/Sub/"));
    EXPECT_FALSE(SubFolder("/r/", "North/../..").ok());
    EXPECT_FALSE(SubFolderText(SubFolder("/r/", "North/../.."), "/r/", "North/../..").isEmpty());
    EXPECT_FALSE(SubFolder("/r/", "").ok());
    EXPECT_FALSE(SubFolder("/r/", "a//b").ok());  // empty component
}

// A refused study group is refused in words about a folder, naming the part
// that is refused.
TEST(FilePaths, RefusedSubFoldersAreWordedAsFolders) {
    const struct {
        const char* relative;
        const char* text;
    } cases[] = {
        {"../Outside", "The folder \"../Outside\" cannot be used: \"..\" would lead out of \"/r/\"."},
        {"North/../..", "The folder \"North/../..\" cannot be used: \"..\" would lead out of \"/r/\"."},
        {"./North", "The folder \"./North\" cannot be used: \".\" is no folder name."},
        {"a//b", "The folder \"a//b\" cannot be used: a folder name in it is empty."},
        {"North/.hidden", "The folder \"North/.hidden\" cannot be used: its folder name \".hidden\" may not "
                          "start with a dot."},
        {"a:b", "The folder \"a:b\" cannot be used: its folder name \"a:b\" may not contain any of "
                ": * ? \" < > |."},
    };
    for (const auto& c : cases) {
        const SubFolderResult r = SubFolder("/r/", c.relative);
        EXPECT_FALSE(r.ok()) << c.relative;
        EXPECT_EQ(SubFolderText(r, "/r/", c.relative), QString::fromUtf8(c.text)) << c.relative;
    }
}

TEST(FilePaths, IsUnderComparesAtFolderBoundaries) {
    EXPECT_TRUE(IsUnder("/data/SG", "/data/SG/North/"));
    EXPECT_FALSE(IsUnder("/data/SG", "/data/SG2/North/"));
    EXPECT_TRUE(IsUnder("/data/SG/", "/data/SG"));
}

TEST(FilePaths, FolderFieldCapacity) {
    EXPECT_TRUE(CheckFolderField(QString(80, 'a')).ok());
    EXPECT_EQ(CheckFolderField(QString(81, 'a')).problem, NameProblem::TooLong);
    EXPECT_EQ(CheckFolderField(QStringLiteral("/home/\u0141/")).problem, NameProblem::NotCp1252);
}

TEST(FilePaths, ExtensionAsFoundOnDisk) {
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("TRIP.PDB"), "x"));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("both.mdb"), "x"));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("both.MDB"), "x"));
    EXPECT_EQ(WithExtensionOnDisk(tmp.file("TRIP"), ".pdb"), tmp.file("TRIP.PDB"));
    EXPECT_EQ(WithExtensionOnDisk(tmp.file("both"), ".mdb"), tmp.file("both.mdb"));  // exact first
    EXPECT_EQ(WithExtensionOnDisk(tmp.file("none"), ".pdb"), tmp.file("none.pdb"));
    EXPECT_EQ(WithExtensionOnDisk(tmp.file("trip"), ".pdb"), tmp.file("trip.pdb"));  // the stem must match exactly
    // A folder of the exact name is no file: the file in another case is.
    ASSERT_TRUE(QDir(tmp.path()).mkdir("dir.pdb"));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("dir.Pdb"), "x"));
    EXPECT_EQ(WithExtensionOnDisk(tmp.file("dir"), ".pdb"), tmp.file("dir.Pdb"));
}

// Every spelling of a name's extension is found: files, folders and links,
// broken ones too, so nothing is ever written beside another spelling.
TEST(FilePaths, EntriesWithTheExtensionInAnyCase) {
    TestSupport::TempFolder tmp;
    for (const char* f : {"a.rd2", "a.RD2", "b.Rd2", "c.rd2x", "C.rd2", "d.rD"})
        ASSERT_TRUE(TestSupport::WriteAll(tmp.file(f), "x"));
    ASSERT_TRUE(QDir(tmp.path()).mkdir("e.RD2"));
    ASSERT_TRUE(QFile::link(tmp.file("gone"), tmp.file("f.rD2")));
    EXPECT_EQ(EntriesWithExtension(tmp.path(), "a", ".rd2"), (QStringList{"a.RD2", "a.rd2"}));
    EXPECT_EQ(EntriesWithExtension(tmp.path(), "b", ".rd2"), QStringList{"b.Rd2"});
    EXPECT_EQ(EntriesWithExtension(tmp.path(), "c", ".rd2"), QStringList{});  // "C" is another stem
    EXPECT_EQ(EntriesWithExtension(tmp.path(), "e", ".rd2"), QStringList{"e.RD2"});
    EXPECT_EQ(EntriesWithExtension(tmp.path(), "f", ".rd2"), QStringList{"f.rD2"});
    EXPECT_EQ(EntriesWithExtension(tmp.path(), "../x", ".rd2"), QStringList{});
    EXPECT_TRUE(ExistsWithExtension(tmp.path(), "b", ".rd2"));
    EXPECT_FALSE(ExistsWithExtension(tmp.path(), "g", ".rd2"));
    // An extension too long to try spelling by spelling is looked for in the
    // folder's listing.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("h.LongExt"), "x"));
    EXPECT_EQ(EntriesWithExtension(tmp.path(), "h", ".longext"), QStringList{"h.LongExt"});

    // The listing: one entry per stem, files only, hidden ones left out; the
    // exact spelling opens, the others are named.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file(".hidden.rd2"), "x"));
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("b.RD2"), "x"));
    EXPECT_EQ(FilesWithExtension(tmp.path(), ".rd2"),
              (QStringList{"C.rd2", "a.RD2", "a.rd2", "b.RD2", "b.Rd2"}));
    const std::vector<ListedFile> listed = ListFilesWithExtension(tmp.path(), ".rd2");
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].stem, "C");
    EXPECT_EQ(listed[1].stem, "a");
    EXPECT_EQ(listed[1].fileName, "a.rd2");
    EXPECT_EQ(listed[1].alsoThere, QStringList{"a.RD2"});
    EXPECT_EQ(listed[2].fileName, "b.RD2");  // no exact spelling: the first by name
    EXPECT_EQ(listed[2].alsoThere, QStringList{"b.Rd2"});
    for (const ListedFile& f : listed)
        EXPECT_EQ(WithExtensionOnDisk(tmp.file(f.stem), ".rd2"), tmp.file(f.fileName));
    EXPECT_TRUE(ListFilesWithExtension(QString(), ".rd2").empty());
}

// ---- the one atomic file write ---------------------------------------------

TEST(AtomicWrite, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    // Small files: every byte sits in a write buffer until the file is
    // closed, so only a check of the flush and of the size on disk sees the
    // failure. A larger one fails in the middle of writing.
    for (const int size : {300, 20000}) {
        SCOPED_TRACE(size);
        TestSupport::TempFolder tmp;
        const QString path = tmp.file("study.ld2");
        ASSERT_TRUE(WriteFileAtomically(path, "the old bytes"));
        QString why;
        bool ok = true;
        {
            TestSupport::FullDisk full(100);
            ASSERT_TRUE(full.ok());
            const WriteResult written = WriteFileAtomically(path, QByteArray(size, 'n'));
            ok = written.ok();
            why = WriteResultText(written);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(TestSupport::ReadAll(path), "the old bytes");
        EXPECT_EQ(TestSupport::AllEntries(tmp.path()), QStringList{"study.ld2"});  // no temporary file left
    }
}

TEST(AtomicWrite, ALinkIsReplacedNeverWrittenThrough) {
    TestSupport::TempFolder tmp;
    QDir().mkpath(tmp.file("elsewhere"));
    QDir().mkpath(tmp.file("Study Groups/North"));
    const QString outside = tmp.file("elsewhere/run.rd2");
    ASSERT_TRUE(TestSupport::WriteAll(outside, "outside"));
    const QString link = tmp.file("Study Groups/North/run.rd2");
    ASSERT_TRUE(QFile::link(outside, link));

    ASSERT_TRUE(WriteFileAtomically(link, "new run"));
    EXPECT_EQ(TestSupport::ReadAll(outside), "outside");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestSupport::ReadAll(link), "new run");

    // A folder reached through a link is used as it is.
    ASSERT_TRUE(QFile::link(tmp.file("Study Groups/North"), tmp.file("linked")));
    ASSERT_TRUE(WriteFileAtomically(tmp.file("linked/other.rd2"), "through the folder"));
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("Study Groups/North/other.rd2")), "through the folder");
    EXPECT_EQ(TestSupport::AllEntries(tmp.file("Study Groups/North")),
              (QStringList{"other.rd2", "run.rd2"}));
}

TEST(AtomicWrite, StaleTemporaryFilesOfTheFileAreRemovedByItsNextSave) {
    TestSupport::TempFolder tmp;
    const QString path = tmp.file("Korvane.bin");
    ASSERT_TRUE(TestSupport::WriteAll(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Left by saves that were killed before they could replace the file.
    const QString stale1 = tmp.file(".Korvane.bin.korvane-save-a1b2c3d4");
    const QString stale2 = tmp.file(".Korvane.bin.korvane-save-zzzzzzzz");
    // Not ours to remove: another file's, a name of the user's, one still
    // being written (it holds its lock).
    const QString otherFiles = tmp.file(".Korvane.bin.bad.korvane-save-a1b2c3d4");
    const QString usersOwn = tmp.file(".Korvane.bin.korvane-save-mine");
    const QString inProgress = tmp.file(".Korvane.bin.korvane-save-00000000");
    for (const QString& f : {stale1, stale2, otherFiles, usersOwn, inProgress})
        ASSERT_TRUE(TestSupport::WriteAll(f, QByteArray(1000, 't')));
    const int busy = ::open(QFile::encodeName(inProgress).constData(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    ::close(busy);
    EXPECT_EQ(TestSupport::ReadAll(path), "new");
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFileInfo(path).permissions() & ~userBits,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);  // kept
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()),
              (QStringList{".Korvane.bin.bad.korvane-save-a1b2c3d4",
                           ".Korvane.bin.korvane-save-00000000", ".Korvane.bin.korvane-save-mine",
                           "Korvane.bin"}));
}
