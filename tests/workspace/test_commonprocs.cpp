// Common procedures: file and folder tests, study-group names, safe integer
// conversion and long paths.

#include "platform/Environment.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <limits>

using namespace TestSupport;
using namespace modMain;

namespace {

// Each test starts with the shared state and environment overrides reset, in a fresh temporary
// folder that SetUp fills with a Temp subfolder, the files a.rd2, .hidden.rd2 and x*.rd2, and a
// symbolic link named link that points at Temp; TearDown resets both again so an override such as
// LongPaths' working folder does not reach the next test.
class CommonProcsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        Environment::ResetOverrides();
        ASSERT_TRUE(tmp.ok());
        base = tmp.path();
        // tmp.path() ends in '/', so chop(1) drops it and the cases can append names that begin
        // with '/', e.g. "/t/abc/" becomes "/t/abc" and "/a.rd2" then gives "/t/abc/a.rd2".
        base.chop(1);
        ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("Temp")));
        ASSERT_TRUE(WriteAll(base + QStringLiteral("/a.rd2"), "x"));
        ASSERT_TRUE(WriteAll(base + QStringLiteral("/.hidden.rd2"), "x"));
        ASSERT_TRUE(WriteAll(base + QStringLiteral("/x*.rd2"), "x"));
        // The link points at a folder that exists: FileAndFolderTests expects DirExists to follow
        // it, and LongPaths expects GetLongPath to keep the link's own name.
        ASSERT_TRUE(QFile::link(base + QStringLiteral("/Temp"), base + QStringLiteral("/link")));
    }
    void TearDown() override {
        ResetState();
        Environment::ResetOverrides();
    }
    TempFolder tmp;
    QString base;  // the test's folder, without its trailing '/'
};

}  // namespace

TEST_F(CommonProcsTest, FileAndFolderTests) {
    struct Case {
        const char* rel;  // below the test folder; a leading '!' means as written
        bool file, dir;
    };
    // The hidden file counts as neither file nor folder, and a file named with a trailing '/' is
    // no file.
    const Case cases[] = {
        {"/a.rd2", true, false},       // a file is no folder
        {"/.hidden.rd2", false, false},
        {"/Temp", false, true},
        {"/Temp/", false, true},       // with or without its trailing '/'
        {"/link", false, true},        // a link to a folder
        {"/x*.rd2", true, false},      // names may hold '*' and '?'
        {"/*.rd2", false, false},      // no pattern matching
        {"/a.rd?", false, false},
        {"/missing", false, false},
        {"/missing/a.rd2", false, false},
        {"/a.rd2/", false, false},
        {"!", false, false},           // the empty path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rel);
        // Dropping the '!' from "!" leaves the empty path, tested as it is rather than joined to
        // base.
        const QString path =
            c.rel[0] == '!' ? QString::fromUtf8(c.rel + 1) : base + QString::fromUtf8(c.rel);
        EXPECT_EQ(FileExists(path), c.file);
        EXPECT_EQ(DirExists(path), c.dir);
    }
}

TEST_F(CommonProcsTest, StudyGroupNames) {
    struct Case {
        QString root, path, name, pathAfter;
    };
    const QString sg = QStringLiteral("/data/SG/");
    const QString sgBare = QStringLiteral("/data/SG");
    const Case cases[] = {
        {sg, QStringLiteral("/data/SG/North"), QStringLiteral("North"), QStringLiteral("/data/SG/North/")},
        {sg, QStringLiteral("/data/SG/North/Sub/"), QStringLiteral("North/Sub"), QStringLiteral("/data/SG/North/Sub/")},
        {sg, sg, QString(), sg},
        {sg, sgBare, QString(), sg},
        {sg, QStringLiteral("/other/"), QStringLiteral("/other/"), QStringLiteral("/other/")},
        {sg, QStringLiteral("/data/sg/North/"), QStringLiteral("/data/sg/North/"), QStringLiteral("/data/sg/North/")},
        {sg, QString(), QString(), QString()},
        // A root without its trailing '/' leaves the '/' on the name ...
        {sgBare, QStringLiteral("/data/SG/North/"), QStringLiteral("/North"), QStringLiteral("/data/SG/North/")},
        // ... and matches only where a folder name ends.
        {sgBare, QStringLiteral("/data/SG2/North/"), QStringLiteral("/data/SG2/North/"), QStringLiteral("/data/SG2/North/")},
        {sgBare, sgBare, QString(), sg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.root + QStringLiteral(" | ") + c.path).toStdString());
        // GetStudyGroupName reads the global StudyGroupRootPath, so each case sets it; it also
        // takes path by reference and may rewrite it, as pathAfter shows: a folder under the root
        // gains a trailing '/' and the bare root becomes the root with '/'. The match is case
        // sensitive, and a path outside the root comes back whole as the name.
        StudyGroupRootPath = c.root;
        QString path = c.path;
        EXPECT_EQ(GetStudyGroupName(path), c.name);
        EXPECT_EQ(path, c.pathAfter);
    }
}

TEST_F(CommonProcsTest, SafeCIntOfTexts) {
    struct Case {
        const char* text;
        std::int16_t value;
        bool convertible;
    };
    // Halves round to the even neighbour, 12.5 to 12 and 13.5 to 14, and the int16 range is
    // checked after rounding: -32768.5 rounds to -32768 and fits, while 32767.5 rounds to 32768
    // and gives 0 with CanCInt false. Blanks around the number and an exponent are accepted;
    // trailing letters, NaN and infinity are not.
    const Case cases[] = {
        {"12.5", 12, true},   {"13.5", 14, true},     {"-7", -7, true},
        {" 42 ", 42, true},   {"1e3", 1000, true},    {"32767", 32767, true},
        {"-32768.5", -32768, true},
        {"abc", 0, false},    {"", 0, false},         {"12abc", 0, false},
        {"40000", 0, false},  {"32767.5", 0, false},  {"-32769", 0, false},
        {"nan", 0, false},    {"inf", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(SafeCInt(text), c.value);
        EXPECT_EQ(CanCInt(text), c.convertible);
    }
}

TEST_F(CommonProcsTest, SafeCIntOfNumbers) {
    // The number overload rounds the same way, -2.5 to -2, and gives 0 for 32768, -40000, NaN and
    // infinity.
    const std::pair<double, std::int16_t> cases[] = {
        {12.5, 12}, {13.5, 14}, {-7.0, -7}, {-2.5, -2}, {32767.0, 32767}, {32768.0, 0},
        {-40000.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& [v, expected] : cases) {
        SCOPED_TRACE(v);
        EXPECT_EQ(SafeCInt(v), expected);
    }
}

TEST_F(CommonProcsTest, LongPaths) {
    // The relative case "Temp" resolves against this working folder; TearDown's ResetOverrides
    // undoes it.
    Environment::Override().workingFolder = base;
    struct Case {
        QString path, expected;
    };
    const QString temp = base + QStringLiteral("/Temp");
    // Found folders come back cleaned and without a trailing '/', links unresolved; a missing
    // folder, a file, the root, a "//server/share" path and the empty path each give an empty
    // string.
    const Case cases[] = {
        {temp, temp},
        {temp + QStringLiteral("/"), temp},
        {base + QStringLiteral("/Temp/../Temp/./"), temp},        // cleaned
        {QStringLiteral("Temp"), temp},                            // relative to the working folder
        {base + QStringLiteral("/link"), base + QStringLiteral("/link")},  // links kept
        {base + QStringLiteral("/missing/Temp"), QString()},
        {base + QStringLiteral("/a.rd2"), QString()},              // folders only
        {QStringLiteral("/"), QString()},
        {QStringLiteral("//server/share"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(GetLongPath(c.path), c.expected);
    }
}
