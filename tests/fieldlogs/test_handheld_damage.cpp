// Damaged handheld databases as the user meets them: the Pocket PC chooser
// names each database it cannot list and lists the others as the point
// window then shows them; the window refuses a database that is damaged or
// incomplete, so that nothing from it becomes a run, and tells how many of
// a table's records could be read when not all of them could.

#include "fieldlogs/PdaChooser.h"
#include "fieldlogs/PocketPcLink.h"
#include "fieldlogs/frmGPSPDASelect.h"
#include "fieldlogs/frmGPSViewData.h"
#include "platform/HandheldDb.h"
#include "platform/Prompts.h"
#include "platform/WindowRegistry.h"
#include "tests/common/TestSupport.h"
#include "tests/fieldlogs/DamagedMdb.h"
#include "workspace/ModMain.h"
#include "workspace/RunFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace TestSupport;
namespace rapi = modWinCERAPIConnectionHandler;
namespace C = PointGridColumns;

namespace {

class HandheldDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        rapi::ResetForTests();
        PdaChooser::SetDelayForTests([](int) {});
        ASSERT_TRUE(QDir().mkpath(temp));
        modMain::TempRunsPath = temp;
        modMain::ScreenWidthPixels = 1024;
        modMain::PDAConnected = false;
        prompts.defaultAnswer = Prompts::Answer::No;  // no copy from the handheld
    }
    void TearDown() override {
        WindowRegistry::DestroyAll();
        PdaChooser::SetDelayForTests(nullptr);
        rapi::ResetForTests();
    }

    // The run files written, with their seconds ("Trip-R000 (338 s)").
    QStringList RunsWritten() const {
        QStringList out;
        for (const QString& f : QDir(temp).entryList({"*.rd2"}, QDir::Files, QDir::Name)) {
            RunHeader h;
            const QString name = f.left(f.size() - 4);
            (void)modMain::ReadRunFileSilently(h, temp, name, true);
            out << QStringLiteral("%1 (%2 s)").arg(name).arg(h.SampleCount);
        }
        return out;
    }

    // The user clicks row `row` of the chooser's list, then Select.
    static void ClickRowAndSelect(frmGPSPDASelect& w, int row) {
        QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {},
                          w.grid->visualRect(w.Files().index(row - 1, 0)).center());
        w.BtnSelect->click();
    }

    // What the GPS window showed of the database the chooser handed over
    // (the import flow opens it so); a window still open after its load
    // gets Ok, as the user would press it.
    struct Shown {
        bool loaded = false;
        QString first, last, lastRun;  // "mm/dd/yyyy hh:mm:ss" of the first and last rows
    };
    Shown OpenThePointWindow() {
        Shown shown;
        modMain::GPSFromPDA = true;
        WindowRegistry::ScriptedWindows windows;
        windows.On<frmGPSViewData>([&](frmGPSViewData& w) {
            shown.loaded = w.SourceLoaded;
            if (!w.SourceLoaded) {
                QCoreApplication::processEvents();  // the queued Cancel
                EXPECT_FALSE(WindowRegistry::IsOpen(&w));
                return;
            }
            const GridModel& g = w.Points();
            const int last = g.MaxRows();
            shown.first = g.Text(C::Gps::kDate, 1) + ' ' + g.Text(C::Gps::kTime, 1);
            shown.last = g.Text(C::Gps::kDate, last) + ' ' + g.Text(C::Gps::kTime, last);
            shown.lastRun = g.Text(C::Gps::kRun, last);
            w.BtnOk->click();
        });
        WindowRegistry::ShowModal<frmGPSViewData>();
        return shown;
    }

    TempFolder tmp;
    QString temp = tmp.path() + QStringLiteral("Temp/");
    Prompts::ScriptedPrompts prompts;
};

}  // namespace

// Each damage of the table in DamagedMdb.h, in a field folder of its own.
// A database refused as damaged or incomplete is named by the chooser and
// not listed; should it be damaged after it was listed (a copy made again
// over it, say), the point window names it and closes, and no run is
// written (the copy whose column definitions were scrambled once made a
// 338-second run of it). A database of which some records could be read is
// listed with the Start, End and run count the window then shows, the
// window says how many records could be read, and Ok makes runs of them.
TEST_F(HandheldDamageTest, TheChooserAndThePointWindowRefuseOrTellWhatCouldBeRead) {
    const QByteArray good = DamagedMdb::GoodCopy();
    for (const DamagedMdb::ReadDamage& damage : DamagedMdb::kReadDamages) {
        SCOPED_TRACE(damage.what);
        TempFolder field;
        modMain::FieldDataPath = field.path();
        const QString file = field.file("Trip.mdb");
        const QByteArray damaged = damage.apply(good);
        ASSERT_TRUE(WriteAll(file, damaged));
        QDir(temp).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(temp));
        prompts.log.clear();
        modMain::GPSDataReady = false;

        WindowRegistry::ScriptedWindows windows;
        int listed = -1;
        QString start, end, runs;
        windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
            listed = w.Files().MaxRows();
            if (listed != 1) return;  // closed: Cancel
            start = w.Files().Text(PdaChooser::kColStart, 1);
            end = w.Files().Text(PdaChooser::kColEnd, 1);
            runs = w.Files().Text(PdaChooser::kColRuns, 1);
            ClickRowAndSelect(w, 1);
        });
        WindowRegistry::ShowModal<frmGPSPDASelect>();

        if (damage.read == 0) {
            EXPECT_EQ(listed, 0);
            EXPECT_EQ(prompts.LastText(), "unable to open " + file + " (it is damaged or incomplete)");
            EXPECT_FALSE(modMain::GPSDataReady);
            // Listed while it was whole, damaged before Select.
            ASSERT_TRUE(WriteAll(file, good));
            windows.On<frmGPSPDASelect>([&](frmGPSPDASelect& w) {
                ASSERT_EQ(w.Files().MaxRows(), 1);
                ASSERT_TRUE(WriteAll(file, damaged));
                ClickRowAndSelect(w, 1);
            });
            WindowRegistry::ShowModal<frmGPSPDASelect>();
            ASSERT_TRUE(modMain::GPSDataReady);
            prompts.log.clear();
            EXPECT_FALSE(OpenThePointWindow().loaded);
            ASSERT_EQ(prompts.Texts(), QStringList{HandheldDb::DamagedText(file)});
            EXPECT_EQ(prompts.log.back().icon, Prompts::Icon::Exclamation);
            EXPECT_FALSE(prompts.log.back().busy);
            EXPECT_FALSE(modMain::GPSDataReady);
            EXPECT_EQ(RunsWritten(), QStringList());
            EXPECT_EQ(AllEntries(field.path()), QStringList{"Trip.mdb"});  // no point file either
            continue;
        }
        ASSERT_EQ(listed, 1) << prompts.Texts().join('|').toStdString();
        EXPECT_EQ(prompts.Count(Prompts::Kind::MessageBox), 1);  // the alert alone
        prompts.log.clear();
        const Shown shown = OpenThePointWindow();
        ASSERT_TRUE(shown.loaded);
        EXPECT_EQ(start, shown.first);
        EXPECT_EQ(end, shown.last);
        EXPECT_EQ(runs, ' ' + shown.lastRun);
        ASSERT_FALSE(prompts.log.empty());
        const QString told = prompts.log.front().text;
        EXPECT_TRUE(told.startsWith("The database " + file + " is damaged or incomplete: "))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QString::number(damage.read)) &&
                    told.contains(QString::number(damage.announced)))
            << told.toStdString();
        EXPECT_TRUE(modMain::GPSDataReady);
        EXPECT_FALSE(RunsWritten().isEmpty());
    }
}
