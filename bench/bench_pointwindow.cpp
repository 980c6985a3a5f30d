// The GPS point window as a user meets it, driven through the real import
// flow ("Select GPS Data", then "GPS Data", then the filing screen) with the
// real windows, their modal loops and their painting (offscreen is fine):
//   * Select on a day of points at 1 Hz until the "GPS Data" window has been
//     painted with its rows and the event loop is free again;
//   * Find and Fix All Speeds over a day with 300 gaps;
//   * Ok until the filing screen has been painted with the day's runs;
//   * how much a loaded day adds to the peak memory of the window opened on a
//     file of one point.
// Each measures one pass, the first of its process (the one a user meets),
// so run each in a process of its own, several times, e.g.
//   for i in 1 2 3 4 5; do bench_pointwindow --benchmark_filter=BM_SelectToUsableWindow; done
// This machine's times swing with its load: compare two builds by running
// their programs in turn, in one session.

#include "BenchPoints.h"
#include "BenchSupport.h"

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/frmGPSViewData.h"
#include "fieldlogs/frmLaptopSelect.h"
#include "intake/ModUpload.h"
#include "intake/frmUploadData.h"
#include "platform/Grid.h"
#include "platform/Prompts.h"
#include "platform/WindowRegistry.h"
#include "workspace/ModMain.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Writes the point files in a child process, so that building them leaves
// no high-water mark in this one.
bool WriteInChild(const std::function<bool()>& write) {
    const pid_t child = fork();
    if (child == 0) _exit(write() ? 0 : 1);
    int status = 1;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The day the benchmarks open: BenchPoints' day at 1 Hz, speeds a quarter
// above a whole mile an hour, a delay button every seventh point.
std::vector<PointFiles::GPSPoint> ADay() { return ADayOfGpsPoints(0.25f, 7); }

// The day with a point of one run only.
std::vector<PointFiles::GPSPoint> OnePoint() {
    std::vector<PointFiles::GPSPoint> one = ADayOfGpsPoints();
    one.resize(1);
    return one;
}

// A day of points, as BenchPoints gives it, less `gaps` stretches of five
// seconds spread over the day (the runs of 600 seconds keep their first and
// last points).
std::vector<PointFiles::GPSPoint> ADayWithGaps(int gaps) {
    std::vector<PointFiles::GPSPoint> all = ADay();
    if (gaps == 0) return all;
    std::vector<PointFiles::GPSPoint> kept;
    kept.reserve(all.size());
    const int every = 86400 / gaps;
    for (int i = 0; i < 86400; ++i) {
        const int at = i % every;
        if (i / every < gaps && at >= every / 2 && at < every / 2 + 5 && i % 600 > 10 && i % 600 < 590)
            continue;
        kept.push_back(all[std::size_t(i)]);
    }
    return kept;
}

// Folders of one import: the field data folder with the point files, the
// temporary runs folder and the study groups.
struct Folders {
    QTemporaryDir dir;
    QString field, temp, groups;
    Folders() {
        field = dir.filePath(QStringLiteral("Field Data Files")) + QLatin1Char('/');
        temp = dir.filePath(QStringLiteral("Temp")) + QLatin1Char('/');
        groups = dir.filePath(QStringLiteral("Study Groups")) + QLatin1Char('/');
        for (const QString& f : {field, temp, groups + QStringLiteral("North/")}) QDir().mkpath(f);
        modMain::FieldDataPath = field;
        modMain::TempRunsPath = temp;
        modMain::StudyGroupRootPath = groups;
        modMain::CurrentStudyGroupPath = groups + QStringLiteral("North/");
        modMain::CurrentStudyName = QStringLiteral("blank");
        modMain::ScreenWidthPixels = 1280;
    }
    // The points are made in the child that writes them.
    bool Write(const QString& name,
               const std::function<std::vector<PointFiles::GPSPoint>()>& points) const {
        const QString path = field + name + QStringLiteral(".gd2");
        return WriteInChild([&] {
            return PointFiles::RewriteGpsPointFile(path, 39217.0, PointFiles::PointFileHeader{}, points());
        });
    }
};

// Calls `then` once a widget that `is` names has been painted and the events
// the paint left have run: a window then shows its rows and takes input.
class AfterPaint : public QObject {
public:
    AfterPaint(std::function<bool(QObject*)> is, std::function<void()> then)
        : is_(std::move(is)), then_(std::move(then)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!done_ && e->type() == QEvent::Paint && is_(o)) {
            done_ = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, then_);
        }
        return false;
    }

private:
    std::function<bool(QObject*)> is_;
    std::function<void()> then_;
    bool done_ = false;
};

// The viewport of a window's grid, once the window has been made.
template <class W>
std::function<bool(QObject*)> GridOf(GridView* W::*grid) {
    return [grid](QObject* o) {
        W* w = WindowRegistry::Find<W>();
        return w && o == (w->*grid)->viewport();
    };
}

// The whole flow "Select GPS Data" -> "GPS Data" -> filing screen for the
// file `name` of the field folder. `select` runs when the chooser is shown
// (before Select is pressed), `usable` once the point window has been painted
// with its rows; either may press the window's buttons. The filing screen, if
// reached, is closed once painted after `filed`.
struct Flow {
    QString name;
    std::function<void()> select;
    std::function<void(frmGPSViewData&)> usable;
    std::function<void()> filed;
    bool reachedWindow = false;

    void Run() {
        // The point window and the filing screen are made when the flow
        // first shows them, after Select and Ok.
        AfterPaint filingPainted(GridOf(&frmUploadData::vaSelRuns), [&] {
            if (filed) filed();
            WindowRegistry::Get<frmUploadData>().btnUploadCancel->click();
        });
        AfterPaint windowPainted(GridOf(&frmGPSViewData::vaGPSData), [&] {
            reachedWindow = true;
            frmGPSViewData& window = WindowRegistry::Get<frmGPSViewData>();
            if (usable) usable(window);
            if (window.isVisible()) window.BtnCancel->click();
        });
        // Select once the chooser shows its list (its opening lets pending
        // events run before it has one).
        AfterPaint chooserPainted(GridOf(&frmGPSLaptopSelect::vaSelGPSFile), [&] {
            auto* chooser = WindowRegistry::Find<frmGPSLaptopSelect>();
            GridModel& files = chooser->Files();
            for (int r = 1; r <= files.MaxRows(); ++r)
                if (LaptopFileList::RowFile(files, PointFiles::PointFileKind::GPS, r) ==
                    name + QStringLiteral(".gd2"))
                    files.SetActiveCell(1, r);
            if (select) select();
            chooser->BtnSelect->click();
        });
        modUpload::ProcessSextanData();
    }
};

// What one benchmark's flow measured: from t0 to the moment it set
// `seconds`, and whether the windows showed what they should.
struct Pass {
    Clock::time_point t0;
    double seconds = 0;
    bool right = false;
    void Start() { t0 = Clock::now(); }
    void Stop() { seconds = SecondsSince(t0); }
};

// One pass of the flow over `points` written as the file `name`, with the
// hooks `hook` sets on the flow; `failure` names what a wrong pass missed.
template <class Hook>
void TimeTheFlow(benchmark::State& state, const QString& name,
                 const std::function<std::vector<PointFiles::GPSPoint>()>& points, const char* failure,
                 Hook hook) {
    Folders folders;
    if (!folders.Write(name, points)) {
        state.SkipWithError("could not write the point file");
        return;
    }
    Prompts::ScriptedPrompts prompts;
    for (auto _ : state) {
        Pass pass;
        Flow flow{name, {}, {}, {}};
        hook(flow, pass);
        flow.Run();
        if (!flow.reachedWindow || !pass.right) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(pass.seconds);
    }
    ReportPeakMemory(state);
}

void BM_SelectToUsableWindow(benchmark::State& state) {
    TimeTheFlow(state, QStringLiteral("day"), ADay, "the window did not show the day",
                [](Flow& flow, Pass& pass) {
                    flow.select = [&pass] { pass.Start(); };
                    flow.usable = [&pass](frmGPSViewData& w) {
                        pass.Stop();
                        pass.right = w.Points().MaxRows() == 86400;
                    };
                });
}
BENCHMARK(BM_SelectToUsableWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FindAndFixAllOver300Gaps(benchmark::State& state) {
    TimeTheFlow(state, QStringLiteral("gaps"), [] { return ADayWithGaps(300); },
                "Find and Fix All did not fill the day",
                [](Flow& flow, Pass& pass) {
                    flow.usable = [&pass](frmGPSViewData& w) {
                        pass.Start();
                        w.btnFindAndFixAll->click();
                        pass.Stop();
                        pass.right = w.Points().MaxRows() == 86400 && w.OkColour() == Palette::kLightGreen;
                    };
                });
}
BENCHMARK(BM_FindAndFixAllOver300Gaps)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OkToFilingScreen(benchmark::State& state) {
    TimeTheFlow(state, QStringLiteral("day"), ADay,
                "the filing screen did not list the day's runs", [](Flow& flow, Pass& pass) {
                    flow.usable = [&pass](frmGPSViewData& w) {
                        pass.Start();
                        w.BtnOk->click();
                    };
                    flow.filed = [&pass] {
                        pass.Stop();
                        pass.right = WindowRegistry::Get<frmUploadData>().Runs().MaxRows() == 144;
                    };
                });
}
BENCHMARK(BM_OkToFilingScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The peak resident size after the window has shown a file of one point,
// and after it has shown a day: what a loaded day adds.
void BM_MemoryOfADayInTheWindow(benchmark::State& state) {
    Folders folders;
    if (!folders.Write(QStringLiteral("one"), OnePoint) || !folders.Write(QStringLiteral("day"), ADay)) {
        state.SkipWithError("could not write the point files");
        return;
    }
    Prompts::ScriptedPrompts prompts;
    long empty = 0, loaded = 0;
    for (auto _ : state) {
        Flow first{QStringLiteral("one"), {}, [&](frmGPSViewData&) { empty = PeakResidentKiB(); }, {}};
        first.Run();
        Flow day{QStringLiteral("day"), {},
                 [&](frmGPSViewData& w) {
                     if (w.Points().MaxRows() == 86400) loaded = PeakResidentKiB();
                 },
                 {}};
        day.Run();
    }
    if (empty == 0 || loaded == 0) {
        state.SkipWithError("the window did not show both files");
        return;
    }
    state.counters["empty_window_MiB"] = static_cast<double>(empty) / 1024.0;
    state.counters["grown_MiB"] = static_cast<double>(loaded - empty) / 1024.0;
    ReportPeakMemory(state);
}
BENCHMARK(BM_MemoryOfADayInTheWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
