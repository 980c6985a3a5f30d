// GPS text files: fix lines, the list's summary, the conversion into a ".gdf"
// point file, and the chooser's Select, which never replaces a logger's own
// point file without asking.

#include "fieldlogs/CalveroText.h"
#include "fieldlogs/PointFiles.h"
#include "fieldlogs/frmCalveroGPSSelect.h"
#include "platform/Environment.h"
#include "platform/FolderTree.h"
#include "platform/Grid.h"
#include "platform/Help.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/WindowRegistry.h"
#include "tests/common/FieldFolderTest.h"
#include "tests/common/TestSupport.h"
#include "workspace/ModMain.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <functional>

using namespace PointFiles;
using namespace TestSupport;

namespace {

const QDate kToday = FieldFolderTest::kToday;

// A fix line in the logger's columns: 44 characters, CR, LF.
QByteArray Fix(const char* time, const char* lat = "45.50206", const char* lon = "-122.502",
               const char* speed = "  44.0", const char* date = "061508") {
    QByteArray l = "$G " + QByteArray(date) + " " + QByteArray(time) + "  " +
                   QByteArray(lat).rightJustified(8) + "  " + QByteArray(lon).rightJustified(8) +
                   "  " + QByteArray(speed).rightJustified(6) + "\r\n";
    return l;
}

double Time(int h, int m, int s) { return RecordCodec::TimeSerial(h, m, s); }

// The records of a point file, read raw in the version-2 layout.
std::vector<GPSPoint> Records(const QByteArray& file) {
    std::vector<GPSPoint> out;
    for (qsizetype off = kDataOffset; off + kRecordSize <= file.size(); off += kRecordSize) {
        GPSPoint p;
        p.Read(reinterpret_cast<const unsigned char*>(file.constData()) + off);
        out.push_back(p);
    }
    return out;
}

}  // namespace

TEST(CalveroFixLine, OnlyWholeFixLinesWithNewTimesGivePoints) {
    ASSERT_EQ(Fix("083000").size(), 46);
    CalveroText::FixParser parser;
    struct Case {
        QByteArray line;
        bool point;
        double time;  // the point's time afterwards
    };
    const Case cases[] = {
        {Fix("083000"), true, Time(8, 30, 0)},
        {Fix("083000", "45.6"), false, Time(8, 30, 0)},   // the same second again
        {Fix("083001").left(44), false, Time(8, 30, 0)},  // no line end
        {Fix("083001").left(45), false, Time(8, 30, 0)},  // CR without LF
        {Fix("083001") + "\n", false, Time(8, 30, 0)},    // 47 characters
        {Fix("083001").left(43) + "\r\n", false, Time(8, 30, 0)},  // 43 and CR LF
        {Fix("083001").left(44) + " \n", false, Time(8, 30, 0)},   // 45 and LF
        {Fix("253001"), false, Time(8, 30, 0)},           // no time of day
        {Fix("08a001"), false, Time(8, 30, 0)},
        {Fix("083002", "45.5x"), false, Time(8, 30, 2)},  // time taken, then the field fails
        {Fix("083002"), false, Time(8, 30, 2)},           // ... so this one repeats it
        {Fix("083003", "4530.123", "12230.12", "   abc"), false, Time(8, 30, 3)},
        {Fix("083004", " -1.5 ", "+7", "0."), true, Time(8, 30, 4)},
        {Fix("083005").left(44) + "\n", true, Time(8, 30, 5)},  // LF alone, as saved on Linux
        {Fix("000000"), true, 0.0},  // midnight is a time like any other
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(parser.ParseFixLine(c.line), c.point);
        EXPECT_EQ(parser.Point().DateTime, c.time);
    }
    parser.ParseFixLine(Fix("120000", "45.50206", "-122.502", "  44.0"));
    EXPECT_EQ(parser.Point().Latitude, 45.50206);
    EXPECT_EQ(parser.Point().Longitude, -122.502);  // as read: no sign rule
    EXPECT_EQ(parser.Point().Speed, float(double(44.0f) * 3600.0 / 5280.0));
    EXPECT_EQ(CalveroText::GetLineDate(Fix("120000")), "06/15/08");
    EXPECT_EQ(CalveroText::GetLineDate("$G 0615"), "06/15/");
}

TEST(CalveroConvert, RunsNodesAndFixesBecomePoints) {
    const QByteArray text = "header line\n"
                            "$XA\r\n" +
                            Fix("080000") +  // before the first run: no run, no point
                            "$s,1\r\n" + Fix("080000") + Fix("080000") +  // repeated: one point
                            "$XA\r\n" + "$S\r\n$g\r\n$xa\r\n" + Fix("080001") +
                            "$s,2\r\n$XA\r\n$XA\n" + Fix("080100").left(44) + "\n" +  // LF alone
                            Fix("080101").left(44);  // last line without its line end
    std::vector<GPSPoint> pts;
    ASSERT_TRUE(CalveroText::ConvertText(text, pts));
    ASSERT_EQ(pts.size(), 3u);
    const struct { int run, node; double time; } want[] = {
        {1, 0, Time(8, 0, 0)}, {1, 1, Time(8, 0, 1)}, {2, 2, Time(8, 1, 0)},
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pts[i].Run, want[i].run);
        EXPECT_EQ(pts[i].Node, want[i].node);
        EXPECT_EQ(pts[i].DateTime, want[i].time);
        EXPECT_EQ(pts[i].Quality, -1);
        EXPECT_EQ(pts[i].SatsUsed, -1);
        EXPECT_EQ(pts[i].HDOP, -1.0f);
        EXPECT_EQ(pts[i].Heading, 0.0f);
        EXPECT_EQ(pts[i].DelayNo, 0);
        EXPECT_EQ(pts[i].DirCode, 0);
    }

    // A file with no lines, and one numbering more runs than a record holds.
    ASSERT_TRUE(CalveroText::ConvertText(QByteArray(), pts));
    EXPECT_TRUE(pts.empty());
    QByteArray many;
    for (int i = 0; i < 32768; ++i) many += "$s\n";
    EXPECT_FALSE(CalveroText::ConvertText(many, pts));
    EXPECT_TRUE(CalveroText::ConvertText(many.left(32767 * 3), pts));
}

TEST(CalveroConvert, LongLinesArePassedOverAsTheyAreRead) {
    // Lines are read in pieces: a line of a megabyte is only counted, and
    // lines that straddle the pieces read whole.
    const QByteArray huge(1 << 20, 'x');
    QByteArray text = "$s" + huge + "\n" + "$G" + huge + "\n" + "$XA" + huge;
    text += "\n";
    int fixes = 0;
    for (int i = 0; i < 3000; ++i, ++fixes) {
        const int s = 8 * 3600 + i;
        const QByteArray t = QString::asprintf("%02d%02d%02d", s / 3600, s / 60 % 60, s % 60).toLatin1();
        text += i % 2 ? Fix(t.constData()) : Fix(t.constData()).left(44) + "\n";
    }
    text += "$G 061508 " + huge;  // the last line, without a line end
    std::vector<GPSPoint> pts;
    ASSERT_TRUE(CalveroText::ConvertText(text, pts));
    ASSERT_EQ(int(pts.size()), fixes);
    EXPECT_EQ(pts.front().Node, 1);
    EXPECT_EQ(pts.back().DateTime, Time(8, 49, 59));
    const auto sum = CalveroText::SummariseText(text);
    EXPECT_EQ(sum.runs, 1);
    EXPECT_EQ(sum.date, "xx/xx/xx");  // the first "$G" line, however long
    EXPECT_EQ(sum.start, "");
    EXPECT_EQ(sum.end, "08:49");
}

TEST(CalveroSummary, DateStartEndAndRuns) {
    struct Case {
        const char* what;
        QByteArray text;
        CalveroText::TextSummary want;
    };
    const Case cases[] = {
        {"runs and fixes",
         "$s\n" + Fix("080000", "1", "2", "3", "071008") + Fix("080000") + "$s\n$s\n" +
             Fix("091500") + Fix("101500").left(44),
         {true, 3, "07/10/08", "08:00", "09:15"}},
        {"no fix line", "$s\nnothing\n", {true, 1, "", "", ""}},
        {"first fix line cut short: its date, no start",
         Fix("080000").left(43) + "\n" + Fix("090000"), {true, 0, "06/15/08", "", "09:00"}},
        {"lines ending in LF alone", "$s\n" + Fix("080000").left(44) + "\n" + Fix("091500").left(44) + "\n",
         {true, 1, "06/15/08", "08:00", "09:15"}},
        {"empty file", QByteArray(), {true, 0, "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = CalveroText::SummariseText(c.text);
        EXPECT_EQ(s.runs, c.want.runs);
        EXPECT_EQ(s.date, c.want.date);
        EXPECT_EQ(s.start, c.want.start);
        EXPECT_EQ(s.end, c.want.end);
    }
}

// ---- the chooser -------------------------------------------------------

namespace {
class CalveroChooserTest : public FieldFolderTest {
protected:
    void SetUp() override {
        FieldFolderTest::SetUp();
        modMain::GPSDataReady = false;
    }
    const QByteArray text = "$s\n" + Fix("080000") + "$XA\n" + Fix("080001");
};
}  // namespace

TEST_F(CalveroChooserTest, ListAndSelectConvertIntoAGdfFile) {
    Put("b.txt", text);
    Put("A.TXT", "$s\n$s\n");
    Put("c.gdf", QByteArray());
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmCalveroGPSSelect>([&](frmCalveroGPSSelect& w) {
        EXPECT_EQ(w.windowTitle(), "Select Calvero GPS File");
        ASSERT_EQ(w.Files().MaxRows(), 2);
        EXPECT_EQ(w.Files().Text(1, 1), " A");
        EXPECT_EQ(w.Files().Text(5, 1), " 2");
        EXPECT_EQ(w.Files().Text(1, 2), " b");
        EXPECT_EQ(w.Files().Text(2, 2), "06/15/08");
        EXPECT_EQ(w.Files().Text(3, 2), "08:00");
        EXPECT_EQ(w.Files().Text(4, 2), "08:00");
        EXPECT_EQ(w.Files().Text(5, 2), " 1");
        w.cmdHelp->click();
        EXPECT_TRUE(Help::CurrentPage().endsWith("/source-choosers.html"));
        w.Files().UserClick(1, 2);
        w.BtnSelect->click();
    });
    WindowRegistry::ShowModal<frmCalveroGPSSelect>();
    EXPECT_TRUE(modMain::GPSDataReady);
    EXPECT_EQ(modMain::GPSDataPath, folder);
    EXPECT_EQ(modMain::GPSFileName, "b");
    EXPECT_EQ(modMain::GPSFileExt, ".gdf");

    const QByteArray gdf = ReadAll(folder + "b.gdf");
    ASSERT_EQ(gdf.size(), kDataOffset + 2 * kRecordSize);
    PointFilePrefix prefix;
    prefix.Read(reinterpret_cast<const unsigned char*>(gdf.constData()));
    EXPECT_EQ(prefix.MajorVersion, 2);
    EXPECT_EQ(prefix.MinorVersion, 1);
    EXPECT_EQ(prefix.Revision, 0);
    EXPECT_EQ(prefix.DataDate, RecordCodec::DateSerial(2026, 5, 17));
    EXPECT_EQ(gdf.mid(14, 2), "XX");
    EXPECT_EQ(gdf.mid(16, 256), QByteArray(256, '\0'));
    const auto pts = Records(gdf);
    EXPECT_EQ(pts[0].Node, 0);
    EXPECT_EQ(pts[1].Node, 1);
    EXPECT_EQ(pts[1].DateTime, Time(8, 0, 1));
    EXPECT_TRUE(CalveroText::IsConvertedFile(folder + "b.gdf"));

    // The point file lists in the GPS chooser's way: a converted file is version 2.
    PointFile read;
    ASSERT_EQ(ReadPointFile(folder + "b.gdf", PointFileKind::GPS, read), ReadStatus::Ok);
    EXPECT_FALSE(read.version1);
}

TEST_F(CalveroChooserTest, AnExistingPointFileIsReplacedOnlyWhenItIsOursOrTheUserAgrees) {
    Put("trip.txt", text);
    const QByteArray loggers = BuildGpsFile(PointFilePrefix{1, 0, 0, 39000, {'X', 'X'}},
                                            PointFileHeader{}, {GPSPoint{}});
    struct Case {
        const char* what;
        QByteArray existing;  // empty: a converted file from an earlier Select
        Prompts::Answer answer;  // OK: Enter pressed on the question
        bool asked, replaced;
    };
    const Case cases[] = {
        {"an earlier conversion", QByteArray(), Prompts::Answer::No, false, true},
        {"a logger's file, kept", loggers, Prompts::Answer::No, true, false},
        {"a logger's file, replaced", loggers, Prompts::Answer::Yes, true, true},
        // Enter on the real question answers No.
        {"a logger's file, Enter", loggers, Prompts::Answer::OK, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray existing = c.existing;
        if (existing.isEmpty()) {
            ASSERT_TRUE(WriteConvertedGpsFile(folder + "trip.gdf", 1000, {GPSPoint{}}));
            existing = ReadAll(folder + "trip.gdf");
        } else {
            Put("trip.gdf", existing);
        }
        modMain::GPSDataReady = false;
        Prompts::ScriptedPrompts prompts;
        if (c.answer == Prompts::Answer::OK)
            prompts.answerBox = TestSupport::PressEnter;
        else
            prompts.answers.push_back(c.answer);
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmCalveroGPSSelect>([](frmCalveroGPSSelect& w) { w.BtnSelect->click(); });
        WindowRegistry::ShowModal<frmCalveroGPSSelect>();
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), c.asked ? 1 : 0);
        EXPECT_EQ(modMain::GPSDataReady, c.replaced);
        const QByteArray now = ReadAll(folder + "trip.gdf");
        if (c.replaced)
            EXPECT_EQ(Records(now).size(), 2u);
        else
            EXPECT_EQ(now, existing);
    }
}

// The folder tree beside the list shows the current folder's name whole,
// however deep the folder lies in the narrow tree.
TEST_F(CalveroChooserTest, TheFolderTreeShowsTheCurrentFoldersNameWhole) {
    const QString deep = folder + "Field Data Files/2026/May/Main St at 5th/";
    ASSERT_TRUE(QDir().mkpath(deep));
    modMain::FieldDataPath = deep;
    WindowRegistry::ScriptedWindows windows;
    windows.On<frmCalveroGPSSelect>([](frmCalveroGPSSelect& w) {
        FolderTree* tree = w.treCalveroGPSPath;
        const QModelIndex current = tree->currentIndex();
        ASSERT_TRUE(current.isValid());
        EXPECT_EQ(current.data().toString(), "Main St at 5th");
        // The name, with its icon, lies within the tree's visible part.
        const QRect item = tree->visualRect(current);
        EXPECT_GE(item.left(), 0);
        EXPECT_LE(item.left() + tree->sizeHintForIndex(current).width(), tree->viewport()->width());
        EXPECT_GE(item.top(), 0);
        EXPECT_LE(item.bottom(), tree->viewport()->height());
        w.BtnCancel->click();
    });
    WindowRegistry::ShowModal<frmCalveroGPSSelect>();
}

TEST_F(CalveroChooserTest, FailuresAndOtherWaysOutHandNothingOver) {
    TempFolder empty;
    Put("trip.txt", text);
    Put("blocked.txt", text);
    ASSERT_TRUE(QDir(folder).mkdir("blocked.gdf"));  // the point file cannot be written
    QByteArray many;
    for (int i = 0; i < 32768; ++i) many += "$s\n";
    Put("many.txt", many);
    struct Case {
        const char* what;
        std::function<void(frmCalveroGPSSelect&)> script;
        int messages, beeps;
    };
    auto selectRow = [](const char* name) {
        return [name](frmCalveroGPSSelect& w) {
            for (int r = 1; r <= w.Files().MaxRows(); ++r)
                if (w.Files().Text(1, r) == QLatin1String(name)) w.Files().UserClick(1, r);
            w.BtnSelect->click();
            EXPECT_TRUE(w.isVisible());  // the window stays for another choice
        };
    };
    const Case cases[] = {
        {"Cancel", [](frmCalveroGPSSelect& w) { w.BtnCancel->click(); }, 0, 0},
        {"closed by the window system", [](frmCalveroGPSSelect&) {}, 0, 0},
        {"Select in an empty folder",
         [&](frmCalveroGPSSelect& w) {
             w.treCalveroGPSPath_SelectionChange(QDir::cleanPath(empty.path()), true);
             EXPECT_EQ(w.Files().MaxRows(), 0);
             w.BtnSelect->click();
             EXPECT_TRUE(w.isVisible());
         },
         0, 1},
        {"the point file cannot be written", selectRow(" blocked"), 1, 0},
        {"too many runs", selectRow(" many"), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modMain::GPSDataReady = true;  // left by an earlier flow
        modMain::GPSFileName = "earlier";
        Prompts::ScriptedPrompts prompts;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmCalveroGPSSelect>(c.script);
        WindowRegistry::ShowModal<frmCalveroGPSSelect>();
        EXPECT_FALSE(modMain::GPSDataReady);
        EXPECT_EQ(modMain::GPSFileName, "earlier");
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), c.messages);
        EXPECT_EQ(prompts.Beeps(), c.beeps);
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "many.gdf"));
    EXPECT_TRUE(QFileInfo(folder + "blocked.gdf").isDir());
}

// A text that gives no point is told as such when it is chosen; nothing
// is converted, an earlier conversion of it stays, and the chooser stays
// open for another choice: a file whose lines end in CR alone (one line to
// a reader of lines), a binary file named ".txt", and runs without fixes.
TEST_F(CalveroChooserTest, ATextThatGivesNoPointSaysSo) {
    QByteArray crOnly = text;
    crOnly.replace("\r\n", "\r").replace('\n', '\r');
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) binary += char((i * 37 + 11) % 256);
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"CR line ends", crOnly}, {"binary", binary}, {"runs without fixes", "$s\n$XA\n$s\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("trip.txt", c.bytes);
        ASSERT_TRUE(WriteConvertedGpsFile(folder + "trip.gdf", 1000, {GPSPoint{}}));
        const QByteArray earlier = ReadAll(folder + "trip.gdf");
        modMain::GPSDataReady = false;
        Prompts::ScriptedPrompts prompts;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmCalveroGPSSelect>([](frmCalveroGPSSelect& w) {
            ASSERT_EQ(w.Files().MaxRows(), 1);
            w.Files().UserClick(1, 1);
            w.BtnSelect->click();
            EXPECT_TRUE(w.isVisible());
        });
        WindowRegistry::ShowModal<frmCalveroGPSSelect>();
        EXPECT_EQ(prompts.Texts(), QStringList{"The GPS text file " + folder +
                                               "trip.txt holds no points. Nothing was converted."});
        EXPECT_FALSE(modMain::GPSDataReady);
        EXPECT_EQ(ReadAll(folder + "trip.gdf"), earlier);
    }
}

TEST(CalveroConvert, EveryFileStartsAfreshSoAConversionRepeatsExactly) {
    // A first fix at midnight is a point, whatever was read before it.
    const QByteArray text = "$s\n" + Fix("000000") + Fix("000001");
    std::vector<GPSPoint> first, again;
    ASSERT_TRUE(CalveroText::ConvertText("$s\n" + Fix("235959") + Fix("000000"), first));
    ASSERT_TRUE(CalveroText::ConvertText(text, first));
    ASSERT_TRUE(CalveroText::ConvertText(text, again));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].DateTime, 0.0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(CalveroText::SummariseText(text).start, "00:00");

    TempFolder temp;
    EXPECT_FALSE(CalveroText::ReadTextSummary(temp.file("missing.txt")).read);
    EXPECT_EQ(CalveroText::ConvertTextToGdf(temp.file("missing.txt"), temp.file("missing.gdf"), 1),
              CalveroText::ConvertStatus::TextUnreadable);
    EXPECT_FALSE(QFileInfo::exists(temp.file("missing.gdf")));
}
