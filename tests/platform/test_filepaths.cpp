// Names and paths: what the path builder refuses, and why.

#include "platform/FilePaths.h"
#include "platform/Shell.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Names that are not UTF-8 text (Windows names copied as they were) are
// found by their bytes, shown with \xhh for each byte that is not, and named
// with the other unusable names of a listing in one text.
TEST(FilePaths, NamesThatAreNotUtf8AreFoundAndNamed) {
    TestSupport::TempFolder tmp;
    const QByteArray folder = QFile::encodeName(tmp.path());
    const char* files[] = {"Caf\xe9.rd2", "caf\xc3\xa9.rd2", "x\xed\xa0\x80.RD2", "\xc0\xaf.Rd2",
                           ".hid\xe9.rd2", "t\xe9.txt", "S\xfc\xdf.rdf", "ok.rd2"};
    for (const char* f : files) {
        const int fd = ::open((folder + f).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << f;
        ::close(fd);
    }
    ASSERT_EQ(::mkdir((folder + "d\xe9.rd2").constData(), 0755), 0);
    struct RemoveAll {
        QByteArray folder;
        std::vector<const char*> names;
        ~RemoveAll() {
            for (const char* f : names) ::unlink((folder + f).constData());
            ::rmdir((folder + "d\xe9.rd2").constData());
        }
    } cleanUp{folder, std::vector<const char*>(std::begin(files), std::end(files))};

    // Sorted by their bytes; valid names, hidden ones, other extensions and
    // folders are not among them.
    EXPECT_EQ(UndecodableFiles(tmp.path(), ".rd2"),
              (QStringList{"Caf\\xe9", "x\\xed\\xa0\\x80", "\\xc0\\xaf"}));
    EXPECT_EQ(UndecodableFiles(tmp.path(), ".rd2", Qt::CaseSensitive), QStringList{"Caf\\xe9"});
    EXPECT_EQ(UndecodableFiles(tmp.path(), ".rdf"), QStringList{"S\\xfc\\xdf"});
    EXPECT_TRUE(UndecodableFiles(QString(), ".rd2").isEmpty());

    EXPECT_EQ(UnusableNamesText({"ok", "R9 ", QStringLiteral("\u0141\u00f3d\u017a"), "Sp"}, {"Caf\\xe9"}),
              QStringLiteral("The name \"R9 \" cannot be used: it begins or ends with a blank.\n"
                             "The name \"\u0141\u00f3d\u017a\" cannot be used: it contains characters "
                             "that cannot be stored.\n"
                             "The name \"Caf\\xe9\" cannot be used: it is not valid UTF-8 text (shown "
                             "with \\xhh for each byte that is not)."));
    EXPECT_EQ(UnusableNamesText({"ok"}), QString());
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

TEST(AtomicWrite, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
    // A child process starts with SIGXFSZ at its default under a file-size
    // limit (ulimit -f), as a user's shell may start the program, and saves
    // a file past the limit. Ignored at start-up, the save returns its
    // failure; left at its default, the signal ends the process in the
    // middle of the save.
    struct Case {
        const char* what;
        bool startUp;
        bool ended;
    } cases[] = {{"ignored at start-up", true, false}, {"at its default", false, true}};
    TestSupport::TempFolder tmp;
    const QString path = tmp.file("Study 1.ld2");
    ASSERT_TRUE(WriteFileAtomically(path, "the old bytes"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            if (c.startUp) Shell::IgnoreFileSizeSignal();
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 1000;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
            const WriteResult written = WriteFileAtomically(path, QByteArray(20000, 'n'));
            ::_exit(written.ok() ? 1 : written.systemError == EFBIG ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (c.ended) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save claimed success; 2: another reason";
        }
        EXPECT_EQ(TestSupport::ReadAll(path), "the old bytes");
    }
    // The ended save left its temporary behind; the next save clears it.
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()).size(), 2);
    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()), QStringList{"Study 1.ld2"});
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

TEST(AtomicWrite, ASaveRemovesEveryLeftoverTemporaryOfItsFolder) {
    TestSupport::TempFolder tmp;
    const QString path = tmp.file("Korvane.bin");
    ASSERT_TRUE(TestSupport::WriteAll(path, "old"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Left by saves that were killed before they could replace their file:
    // this file's and other files' alike (a killed save of a run may never
    // be saved again).
    const QStringList leftovers = {".Korvane.bin.korvane-save-a1b2c3d4", ".Korvane.bin.korvane-save-zzzzzzzz",
                                   ".Korvane.bin.bad.korvane-save-a1b2c3d4", ".Main St-R001.rd2.korvane-save-0q9w8e7r"};
    // Not ours to remove: names of the user's, one still being written (it
    // holds its lock), a link named like ours.
    const QStringList kept = {".Korvane.bin.korvane-save-mine", ".Korvane.bin.korvane-save-ABCDEFGH",
                              ".x.rd2.korvane-save-00000000", "Korvane.bin.korvane-save-a1b2c3d4"};
    for (const QString& f : leftovers + kept) ASSERT_TRUE(TestSupport::WriteAll(tmp.file(f), QByteArray(1000, 't')));
    const int busy = ::open(QFile::encodeName(tmp.file(".x.rd2.korvane-save-00000000")).constData(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    ASSERT_TRUE(QFile::link(tmp.file("Korvane.bin"), tmp.file(".y.rd2.korvane-save-11111111")));

    ASSERT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(TestSupport::ReadAll(path), "new");
    const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    EXPECT_EQ(QFileInfo(path).permissions() & ~userBits,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);  // kept
    QStringList expected = kept + QStringList{".y.rd2.korvane-save-11111111", "Korvane.bin"};
    expected.sort();
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()), expected);

    // The clean-up windows clear a folder the same way.
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file(leftovers[3]), "t"));
    RemoveLeftoverTemporaries(tmp.path());
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()), expected);
    ::close(busy);
}

TEST(AtomicWrite, TwoProcessesSavingOneFileAtOnceBothAlwaysSucceed) {
    // Two instances of the program saving the same file: each save's
    // temporary stays locked until it is in place, so neither takes the
    // other's for a leftover. In a folder in memory, where forcing data to
    // the disk costs nothing, the saves overlap far more often.
    QTemporaryDir inMemory(QStringLiteral("/dev/shm/korvane-test-XXXXXX"));
    TestSupport::TempFolder onDisk;
    const QString folder = inMemory.isValid() ? inMemory.path() + QLatin1Char('/') : onDisk.path();
    const QString path = folder + "Korvane.bin";
    const QByteArray mine(3000, 'p'), theirs(5000, 'c');
    constexpr int kSaves = 500;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        for (int i = 0; i < kSaves; ++i)
            if (!WriteFileAtomically(path, theirs)) ++failures;
        ::_exit(std::min(failures, 100));
    }
    QStringList why;
    for (int i = 0; i < kSaves; ++i) {
        const WriteResult written = WriteFileAtomically(path, mine);
        if (!written) why << WriteResultText(written);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(why.isEmpty()) << why.join(" | ").toStdString();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "saves of the other process that failed";
    const QByteArray last = TestSupport::ReadAll(path);
    EXPECT_TRUE(last == mine || last == theirs);
    EXPECT_EQ(TestSupport::AllEntries(folder), QStringList{"Korvane.bin"});
}

// ---- many files saved as one batch -----------------------------------------

TEST(SaveBatch, AFullDiskInTheMiddleKeepsEveryFileWholeAndSaysWhichFailed) {
    TestSupport::TempFolder tmp;
    QDir().mkpath(tmp.file("Temp"));
    const QStringList paths = {tmp.file("Temp/A-R001.rd2"), tmp.file("Temp/A-R002.rd2"),
                               tmp.file("Temp/A-R003.rd2"), tmp.file("A.gd2")};
    const QByteArray sizes[] = {QByteArray(500, '1'), QByteArray(20000, '2'), QByteArray(600, '3'),
                                QByteArray(30000, 'p')};
    for (const QString& p : paths) ASSERT_TRUE(TestSupport::WriteAll(p, "old"));
    std::vector<bool> added;
    std::vector<SaveBatch::Failure> failed;
    {
        SaveBatch batch;
        TestSupport::FullDisk full(1000);
        ASSERT_TRUE(full.ok());
        for (int i = 0; i < 4; ++i) {
            const WriteResult written = batch.Add(paths[i], sizes[i]);
            added.push_back(written.ok());
            if (!written) {
                EXPECT_EQ(WriteResultText(written), QString::fromLocal8Bit(std::strerror(EFBIG)));
            }
        }
        // Nothing is in place before the batch is committed.
        EXPECT_TRUE(batch.Waiting(paths[0]));
        EXPECT_FALSE(batch.Waiting(paths[1]));
        for (const QString& p : paths) EXPECT_EQ(TestSupport::ReadAll(p), "old");
        failed = batch.Commit();
    }
    EXPECT_EQ(added, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(TestSupport::ReadAll(paths[0]), sizes[0]);
    EXPECT_EQ(TestSupport::ReadAll(paths[1]), "old");
    EXPECT_EQ(TestSupport::ReadAll(paths[2]), sizes[2]);
    EXPECT_EQ(TestSupport::ReadAll(paths[3]), "old");
    EXPECT_EQ(TestSupport::AllEntries(tmp.file("Temp")),
              (QStringList{"A-R001.rd2", "A-R002.rd2", "A-R003.rd2"}));
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()), (QStringList{"A.gd2", "Temp"}));
}

TEST(SaveBatch, ABatchNotCommittedLeavesEveryFileAsItWas) {
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("a.rd2"), "old"));
    {
        SaveBatch batch;
        ASSERT_TRUE(batch.Add(tmp.file("a.rd2"), "new"));
        ASSERT_TRUE(batch.Add(tmp.file("b.rd2"), "new"));
        EXPECT_EQ(TestSupport::AllEntries(tmp.path()).size(), 3);  // a.rd2 and two temporaries
    }
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()), QStringList{"a.rd2"});
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("a.rd2")), "old");
}

// A file made new never replaces an entry. Here another process takes
// names at the moment the new file has been forced to the disk, its name
// chosen but not yet given: the file takes the next name its rule gives,
// its head rewritten for that name, or, with no name left, is not saved
// ("File exists") and leaves nothing behind. What the other made stays.
TEST(SaveBatch, ANewFileWhoseNameIsTakenMeanwhileTakesTheNextNameOrIsNotSaved) {
    struct Case {
        const char* what;
        QStringList takenMeanwhile;
        bool withRule;
        QString placed;  // empty: not saved
    } cases[] = {
        {"the name is free", {}, true, "R1.rd2"},
        {"the next name is free", {"R1.rd2"}, true, "R2.rd2"},
        {"the next is taken too", {"R1.rd2", "R2.rd2"}, true, "R3.rd2"},
        {"the rule has no name left", {"R1.rd2", "R2.rd2", "R3.rd2"}, true, ""},
        {"no rule", {"R1.rd2"}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempFolder tmp;
        const QString first = tmp.file("R1.rd2");
        bool takenYet = false;
        SetDiskWatch([&](const DiskEvent& e) {
            if (takenYet || e.step != DiskStep::FileSynced || e.path != first) return;
            takenYet = true;
            for (const QString& name : c.takenMeanwhile) ASSERT_TRUE(TestSupport::WriteAll(tmp.file(name), "theirs"));
        });
        // Names R1 to R3; the head names the file.
        SaveBatch::NextNameRule rule = [&](const QString& taken) -> std::optional<SaveBatch::NextName> {
            const int n = taken.mid(taken.size() - 5, 1).toInt() + 1;
            if (n > 3) return std::nullopt;
            return SaveBatch::NextName{tmp.file(QStringLiteral("R%1.rd2").arg(n)), QByteArray::number(n)};
        };
        std::vector<SaveBatch::Failure> failed;
        QString placed;
        {
            SaveBatch batch;
            ASSERT_TRUE(batch.AddNew(first, "1: this run", c.withRule ? rule : SaveBatch::NextNameRule{}));
            failed = batch.Commit();
            placed = batch.PlacedAs(first);
            if (!c.placed.isEmpty()) { EXPECT_TRUE(batch.Given(tmp.file(c.placed))); }
        }
        SetDiskWatch({});
        QStringList expected = c.takenMeanwhile;
        if (c.placed.isEmpty()) {
            ASSERT_EQ(failed.size(), 1u);
            EXPECT_EQ(failed[0].path, first);
            EXPECT_EQ(WriteResultText(failed[0].result), QString::fromLocal8Bit(std::strerror(EEXIST)));
        } else {
            EXPECT_TRUE(failed.empty());
            EXPECT_EQ(placed, tmp.file(c.placed));
            EXPECT_EQ(TestSupport::ReadAll(tmp.file(c.placed)), c.placed.mid(1, 1).toLatin1() + ": this run");
            expected << c.placed;
        }
        for (const QString& name : c.takenMeanwhile) EXPECT_EQ(TestSupport::ReadAll(tmp.file(name)), "theirs");
        expected.sort();
        EXPECT_EQ(TestSupport::AllEntries(tmp.path()), expected);  // no temporary left
    }

    // One file alone, the same way.
    TestSupport::TempFolder tmp;
    ASSERT_TRUE(TestSupport::WriteAll(tmp.file("x.rd2"), "theirs"));
    QString placedAs;
    EXPECT_EQ(WriteNewFile(tmp.file("x.rd2"), "mine", {}, &placedAs).systemError, EEXIST);
    EXPECT_EQ(placedAs, tmp.file("x.rd2"));
    ASSERT_TRUE(WriteNewFile(tmp.file("x.rd2"), "mine",
                             [&](const QString&) { return SaveBatch::NextName{tmp.file("y.rd2"), "M"}; },
                             &placedAs));
    EXPECT_EQ(placedAs, tmp.file("y.rd2"));
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("y.rd2")), "Mine");
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("x.rd2")), "theirs");
}

TEST(SaveBatch, ManyFilesStayWithinTheOpenFileLimit) {
    // Each waiting file holds its temporary open: a batch larger than the
    // process may hold open is committed in groups.
    TestSupport::TempFolder tmp;
    const int open = static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(open + 40);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    QStringList why;
    std::vector<SaveBatch::Failure> failed;
    {
        SaveBatch batch;
        for (int i = 0; i < 100; ++i) {
            const WriteResult written = batch.Add(tmp.file(QStringLiteral("R%1.rd2").arg(i)), QByteArray::number(i));
            if (!written) why << WriteResultText(written);
        }
        failed = batch.Commit();
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(why.isEmpty()) << why.join(" | ").toStdString();
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(TestSupport::AllEntries(tmp.path()).size(), 100);
    EXPECT_EQ(TestSupport::ReadAll(tmp.file("R99.rd2")), "99");
}
