// Names and paths: what the path builder refuses, and why.

#include "platform/FilePaths.h"
#include "tests/common/TestSupport.h"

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
        EXPECT_EQ(r.ok(), r.message.isEmpty()) << c.name.toStdString();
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
    EXPECT_EQ(SubFolder("/r/", "North").value_or(""), QStringLiteral("/r/North/"));
    EXPECT_EQ(SubFolder("/r", "North/Sub/").value_or(""), QStringLiteral("/r/North/Sub/"));
    QString why;
    EXPECT_FALSE(SubFolder("/r/", "North/../..", &why).has_value());
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(SubFolder("/r/", "", &why).has_value());
    EXPECT_FALSE(SubFolder("/r/", "a//b").has_value());  // empty component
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
}
