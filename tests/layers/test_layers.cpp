// The program is built in layers that depend only downward:
//
//   studydesk   the main window and its dialogs; wires the rest into menus
//   analysis    intake
//               fieldlogs
//   workspace   records, run/study/settings files, shared state, figures
//   platform    our layers over Qt and the Debian libraries
//
// analysis, fieldlogs and intake sit side by side: none includes another
// except intake, which builds on fieldlogs. These tests read every source's
// includes and every library's links against that table.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

const QString kSource = QStringLiteral(KORVANE_SOURCE_DIR);

// What each layer may include, itself included.
const std::map<QString, QStringList>& Allowed() {
    static const std::map<QString, QStringList> table = [] {
        std::map<QString, QStringList> t;
        t[QStringLiteral("platform")] = {QStringLiteral("platform")};
        t[QStringLiteral("workspace")] = t[QStringLiteral("platform")] + QStringList{QStringLiteral("workspace")};
        t[QStringLiteral("analysis")] = t[QStringLiteral("workspace")] + QStringList{QStringLiteral("analysis")};
        t[QStringLiteral("fieldlogs")] = t[QStringLiteral("workspace")] + QStringList{QStringLiteral("fieldlogs")};
        t[QStringLiteral("intake")] = t[QStringLiteral("fieldlogs")] + QStringList{QStringLiteral("intake")};
        t[QStringLiteral("studydesk")] = t[QStringLiteral("analysis")] +
                                         QStringList{QStringLiteral("fieldlogs"), QStringLiteral("intake"),
                                                     QStringLiteral("studydesk")};
        t[QStringLiteral("app")] = t[QStringLiteral("studydesk")] + QStringList{QStringLiteral("app")};
        // Benchmarks and fuzz targets drive the whole program.
        t[QStringLiteral("bench")] = t[QStringLiteral("studydesk")] + QStringList{QStringLiteral("bench")};
        t[QStringLiteral("fuzz")] = t[QStringLiteral("studydesk")] + QStringList{QStringLiteral("fuzz")};
        return t;
    }();
    return table;
}

const QStringList kProjectFolders = {
    QStringLiteral("platform"), QStringLiteral("workspace"), QStringLiteral("analysis"),
    QStringLiteral("fieldlogs"), QStringLiteral("intake"),   QStringLiteral("studydesk"),
    QStringLiteral("app"),      QStringLiteral("bench"),     QStringLiteral("fuzz"),
    QStringLiteral("tests")};

// The layer a source file belongs to: its top folder, or for a test its
// test folder ("tests/intake"), or "tests/common" for the shared helpers.
QString LayerOf(const QString& relativePath) {
    const QStringList parts = relativePath.split(QLatin1Char('/'));
    if (parts.size() >= 3 && parts[0] == QLatin1String("tests")) return parts[0] + QLatin1Char('/') + parts[1];
    return parts.value(0);
}

// May a source of `layer` include a header of `target` (both as LayerOf
// gives them)? A test folder may include what its library may, the test
// helpers of those layers, and the shared test helpers; the shared helpers
// stand on the two lowest layers.
bool MayInclude(const QString& layer, const QString& target) {
    if (layer.startsWith(QLatin1String("tests/"))) {
        const QString own = layer.mid(6);
        QStringList libs;
        if (own == QLatin1String("common") || own == QLatin1String("layers"))
            libs = Allowed().at(QStringLiteral("workspace"));
        else if (Allowed().count(own))
            libs = Allowed().at(own);
        else
            return false;
        if (target == QLatin1String("tests/common") || target == layer) return true;
        if (target.startsWith(QLatin1String("tests/"))) return libs.contains(target.mid(6));
        return libs.contains(target);
    }
    const auto it = Allowed().find(layer);
    return it != Allowed().end() && it->second.contains(target);
}

// The includes of one source that break the table, as "line: header".
QStringList Violations(const QString& relativePath, const QString& text) {
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*"([^"]+)\")"),
                                            QRegularExpression::MultilineOption);
    const QString layer = LayerOf(relativePath);
    QStringList found;
    auto it = include.globalMatch(text);
    while (it.hasNext()) {
        const QString header = it.next().captured(1);
        const QString top = header.section(QLatin1Char('/'), 0, 0);
        if (!header.contains(QLatin1Char('/')) || !kProjectFolders.contains(top))
            continue;  // a header beside the source, or a generated .moc
        const QString target = LayerOf(header);
        if (!MayInclude(layer, target)) found << relativePath + QStringLiteral(": ") + header;
    }
    return found;
}

QStringList SourcesOf(const QString& folder) {
    QStringList files;
    QDirIterator it(kSource + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next().mid(kSource.size());
    files.sort();
    return files;
}

QString ReadText(const QString& relativePath) {
    QFile f(kSource + relativePath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(Layers, TheTableRefusesUpwardAndSidewaysIncludes) {
    struct Case {
        const char* source;
        const char* include;
        bool allowed;
    };
    const Case cases[] = {
        {"workspace/RunFile.cpp", "platform/FilePaths.h", true},
        {"workspace/StudyView.cpp", "analysis/ControlDelay.h", false},   // up
        {"workspace/Records.h", "studydesk/frmMain.h", false},           // up
        {"platform/Grid.cpp", "workspace/ModMain.h", false},             // up
        {"analysis/ModReports.cpp", "fieldlogs/PointText.h", false},     // sideways
        {"fieldlogs/PointText.cpp", "intake/ModUpload.h", false},        // up: intake builds on fieldlogs
        {"intake/Filing.cpp", "analysis/ControlDelay.h", false},         // sideways
        {"intake/PointFlows.cpp", "fieldlogs/PointFiles.h", true},
        {"intake/FlowFiling.cpp", "studydesk/frmMain.h", false},         // up
        {"studydesk/frmMain.cpp", "analysis/frmPrint.h", true},
        {"studydesk/frmMain.cpp", "tests/common/TestSupport.h", false},  // tests sit above everything
        {"app/main.cpp", "studydesk/frmIntro.h", true},
        {"tests/workspace/test_runfile.cpp", "workspace/RunFile.h", true},
        {"tests/workspace/test_runfile.cpp", "studydesk/frmMain.h", false},
        {"tests/intake/test_filing.cpp", "tests/fieldlogs/PointFixtures.h", true},
        {"tests/analysis/test_report.cpp", "tests/intake/Anything.h", false},
        {"tests/common/WindowFixture.h", "analysis/ModReports.h", false},
        {"tests/studydesk/test_mainwindow.cpp", "tests/common/WindowFixture.h", true},
        {"workspace/RunFile.cpp", "RunFile.moc", true},
    };
    for (const Case& c : cases) {
        const QString text = QStringLiteral("#include <QString>\n  #  include \"%1\"\n").arg(QLatin1String(c.include));
        EXPECT_EQ(Violations(QLatin1String(c.source), text).isEmpty(), c.allowed)
            << c.source << " includes " << c.include;
    }
}

TEST(Layers, EverySourceIncludesOnlyItsOwnLayerAndThoseBelow) {
    QStringList all;
    for (const QString& folder : kProjectFolders) {
        const QStringList files = SourcesOf(folder);
        if (folder != QLatin1String("tests")) {
            EXPECT_FALSE(files.isEmpty()) << folder.toStdString();
        }
        for (const QString& f : files) all << Violations(f, ReadText(f));
    }
    EXPECT_TRUE(all.isEmpty()) << all.join(QLatin1Char('\n')).toStdString();
}

// Each library links only the layers below it: the folder's build file
// names no library of a layer it may not include.
TEST(Layers, EveryLibraryLinksOnlyTheLayersBelow) {
    static const QRegularExpression lib(QStringLiteral(R"(korvane_([a-z]+))"));
    for (const auto& [layer, allowed] : Allowed()) {
        if (layer == QLatin1String("bench") || layer == QLatin1String("fuzz")) continue;
        const QString text = ReadText(layer + QStringLiteral("/CMakeLists.txt"));
        ASSERT_FALSE(text.isEmpty()) << layer.toStdString();
        auto it = lib.globalMatch(text);
        while (it.hasNext()) {
            const QString name = it.next().captured(1);
            if (!kProjectFolders.contains(name)) continue;  // korvane_folder_library, korvane_link
            EXPECT_TRUE(allowed.contains(name)) << layer.toStdString() << " links korvane_" << name.toStdString();
        }
    }
}
