// The Pocket PC choosers' work, apart from the windows.

#include "fieldlogs/PdaChooser.h"

#include "fieldlogs/HandheldPoints.h"
#include "fieldlogs/PocketPcLink.h"
#include "platform/BusyCursor.h"
#include "platform/FilePaths.h"
#include "platform/Grid.h"
#include "platform/HandheldDb.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "workspace/ModMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <memory>

namespace PdaChooser {
namespace {

// Ends each line of the message box texts, the last line included.
const QString kCrLf = QStringLiteral("\r\n");

// A function-local static, so the hook exists before its first use. An empty hook means DelayXMsec
// does the real wait.
std::function<void(int)>& DelayHook() {
    static std::function<void(int)> hook;
    return hook;
}

// A day count to the whole second.
double ToWholeSecond(double days) { return std::nearbyint(days * 86400.0) / 86400.0; }

// The events InputBlocker swallows: mouse buttons (the window frame's too), keys and shortcuts,
// the wheel, the context menu, and touch and tablet presses.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// Drops what the user does while it is installed on the application: clicks,
// keys, the wheel, touches, and a close box pressed.
class InputBlocker : public QObject {
public:
    // Installed on the whole application, so it sees the events of every window. Qt removes a
    // filter when the filter object is destroyed, so blocking ends when the blocker leaves scope.
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Returning true swallows the event before it reaches its target.
        if (IsUserInput(e->type())) return true;
        // Only a close request from the window system (the close box) is refused; a close() called
        // by code is not spontaneous and passes through.
        if (e->type() == QEvent::Close && e->spontaneous()) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

// A database's summary from its points as the point window loads them, so
// that the list and the window agree: Start and End are the first and last
// points' times (a packed GPS database's moved by its hour offset; an
// OBD-II database's times of day alone), the run count the last point's
// run.
template <typename Load>
Summary SummaryOf(Logger logger, const Load& load) {
    Summary s;
    s.open = load.open;
    // opened follows the open status alone, because a database can open yet give no points.
    s.opened = load.open.ok();
    s.hasRecords = load.loaded;
    // front() and back() are reached only when loaded is true, so loaded must imply a non-empty
    // point list.
    if (!load.loaded) return s;
    const auto& first = load.points.front();
    const auto& last = load.points.back();
    s.haveStart = s.haveEnd = true;
    if (logger == Logger::Gps) {
        // GPS times are rounded to the whole second: 43200.4 seconds into a day becomes 43200,
        // that is 0.5 days.
        s.start = ToWholeSecond(first.DateTime);
        s.end = ToWholeSecond(last.DateTime);
    } else {
        // OBD-II times keep the time of day only, so Start and End show no date.
        s.start = PointFiles::TimeOfDayOnly(first.DateTime);
        s.end = PointFiles::TimeOfDayOnly(last.DateTime);
    }
    // The run count is the last point's run, not the highest run seen.
    s.runs = last.Run;
    return s;
}

// Drops the last four characters, a dot and three letters. ListDatabases only passes names longer
// than the extension, so some text always remains.
QString BaseName(const QString& file) { return file.left(file.size() - 4); }

}  // namespace

const LoggerInfo& Info(Logger logger) {
    // Both entries are built once, on the first call, and any logger other than Gps gets the
    // OBD-II entry. The pointers aim at the modMain hand-over values that the chooser writes.
    static const LoggerInfo gps{QStringLiteral("Select GPS Database to Process"),
                                QStringLiteral("Quorvin"),
                                QStringLiteral("\\Program Files\\Quorvin\\GPSData.pdb"),
                                QStringLiteral("GPSData.pdb"),
                                QStringLiteral("GPSData"),
                                15,
                                &modMain::GPSDataPath,
                                &modMain::GPSFileName,
                                &modMain::GPSDataReady};
    static const LoggerInfo obd{QStringLiteral("Select OBD Database to Process"),
                                QStringLiteral("Dreskel"),
                                QStringLiteral("\\Program Files\\Dreskel\\OBDData.pdb"),
                                QStringLiteral("OBDData.pdb"),
                                QStringLiteral("OBDData"),
                                8,
                                &modMain::OBDDataPath,
                                &modMain::OBDFileName,
                                &modMain::OBDDataReady};
    return logger == Logger::Gps ? gps : obd;
}

void SetUpFileGrid(GridModel& files, Logger logger) {
    files.SetMode(Grid::Mode::Row);
    files.SetMaxCols(kColFile);
    files.SetMaxRows(0);
    const QString headers[] = {QStringLiteral("File Name"), QStringLiteral("Start Time"),
                               QStringLiteral("End Time"), QStringLiteral("# Runs"),
                               QStringLiteral("Type")};
    // Start and End take the logger's width: 15 for GPS and 8 for OBD-II, whose cells hold a time
    // of day only.
    const double widths[] = {20, Info(logger).timeWidth, Info(logger).timeWidth, 6, 4};
    // The five visible columns fill 1 to 5. kColFile is 6, so SetMaxCols left exactly one hidden
    // column after them.
    for (int c = 0; c < 5; ++c) {
        files.SetText(c + 1, 0, headers[c]);
        files.SetColWidth(c + 1, widths[c]);
    }
    files.SetText(kColFile, 0, QStringLiteral("File"));
    files.SetColHidden(kColFile, true);
}

QString TransferAlertText(Logger logger) {
    return QStringLiteral("If you wish to have Korvane copy ") + kCrLf + Info(logger).loggerName +
           QStringLiteral(" database files into your ") + kCrLf +
           QStringLiteral("selected field data folder, place ") + kCrLf +
           QStringLiteral("your Pocket-PC device in its cradle now ") + kCrLf +
           QStringLiteral("& click Yes. Otherwise, click No.") + kCrLf;
}

QString ConnectErrorText() {
    return QStringLiteral("Cannot connect with PDA.") + kCrLf +
           QStringLiteral("Check that PDA is in cradle and turned on.") + kCrLf +
           QStringLiteral("Also check that its storage is mounted as a folder holding "
                          "Program Files/Quorvin or Program Files/Dreskel (under /media, "
                          "/run/media or /mnt, or where KORVANE_HANDHELD points).") +
           kCrLf +
           QStringLiteral("If problem continues, contact Technical Support.") + kCrLf;
}

QString CopyErrorText(std::int32_t code) {
    return QStringLiteral(" Error number ") + QString::number(code) +
           QStringLiteral(" detected. Contact Technical Support for help.");
}

namespace {
// Where the copy from the handheld goes: into the chosen folder only; with
// no folder (a relative path would land in the working folder) nowhere.
QString CopyTarget(Logger logger, const QString& folder) {
    // A relative or empty folder gives an empty target.
    return QDir::isAbsolutePath(folder) ? FilePaths::WithSlash(folder) + Info(logger).desktopFile
                                        : QString();
}
}  // namespace

bool OfferCopy(Logger logger, const QString& folder) {
    // Yes replaces a copy the folder already holds (a survey perhaps not
    // processed yet): then Enter answers No.
    const QString target = CopyTarget(logger, folder);
    const QFileInfo earlier(target);
    // exists() follows a symbolic link, so a link whose target is gone is caught by isSymLink. An
    // empty target never counts as a replacement.
    const bool replaces = !target.isEmpty() && (earlier.exists() || earlier.isSymLink());
    const Prompts::Answer a = Prompts::MsgBox(
        TransferAlertText(logger),
        replaces ? Prompts::Buttons::YesNoDefaultNo : Prompts::Buttons::YesNo,
        Prompts::Icon::Exclamation, kTransferAlertTitle);
    // Returns true on Yes even if the copy then fails; CopyDatabaseFromPDA shows that failure
    // itself.
    if (a != Prompts::Answer::Yes) return false;
    CopyDatabaseFromPDA(logger, folder);
    return true;
}

void CopyDatabaseFromPDA(Logger logger, const QString& folder) {
    // The link is used through its IFileTransfer interface and lives until the function returns.
    auto transfer = std::make_unique<clsPPCFileTransfer>();
    IFileTransfer& link = *transfer;
    {
        BusyCursor busy;  // up to ten seconds looking for the handheld
        link.Initialize();
    }
    // The connect result is read from modMain::PDAConnected after Initialize, not from a return
    // value.
    if (!modMain::PDAConnected) {
        ShowConnectError();
        return;
    }
    // With no folder the write fails as code 5.
    const QString target = CopyTarget(logger, folder);
    {
        BusyCursor busy;
        link.CopyToDesktop(Info(logger).deviceFile, target, true);
    }
    // Any result other than Copied counts as a failure, and the box shows the code held in
    // PDACopyResult.
    if (modMain::PDACopyResult != FileTransferResult::Copied) {
        ShowCopyError();
    } else {
        BusyCursor busy;
        // The one-second wait after a good copy runs under the busy cursor, and DelayXMsec blocks
        // user input meanwhile.
        DelayXMsec(1000);
    }
}

void ShowConnectError() {
    Prompts::Beep();
    Prompts::MsgBox(ConnectErrorText(), Prompts::Buttons::OK, Prompts::Icon::Exclamation,
                    kConnectErrorTitle);
}

void ShowCopyError() {
    Prompts::Beep();
    Prompts::MsgBox(CopyErrorText(modMain::PDACopyResult), Prompts::Buttons::OK,
                    Prompts::Icon::Exclamation, kCopyErrorTitle);
}

void DelayXMsec(int ms) {
    // A test hook, when set, takes over the whole wait, and the real loop never runs.
    if (DelayHook()) {
        DelayHook()(ms);
        return;
    }
    // Windows repaint meanwhile, but a click or key (on the main window's
    // import buttons, say) must not start anything while a chooser opens.
    const InputBlocker blocker;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        // Events are processed before the time check, so a wait of 0 ms or less still processes
        // them once.
        QCoreApplication::processEvents();
        const qint64 left = ms - timer.elapsed();
        if (left <= 0) break;
        // Sleeps at most 10 ms between passes. A 25 ms wait sleeps 10, 10 and then 5 ms,
        // processing events before each sleep and once more at the end.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, 10)));
    }
}

// Moved into the static hook; an empty function brings back the real wait.
void SetDelayForTests(std::function<void(int)> delay) { DelayHook() = std::move(delay); }

// The list shows no position: the GPS loads only check them.
constexpr auto kNoPositions = HandheldPoints::GpsPositions::Checked;

Summary ReadMdbSummary(Logger logger, const QString& folder, const QString& file) {
    // Both formats go through SummaryOf, so MDB and PDB rows are summarised the way the point
    // window loads them.
    return logger == Logger::Gps
               ? SummaryOf(logger, HandheldPoints::LoadMdbGpsFile(folder + file, kNoPositions))
               : SummaryOf(logger, HandheldPoints::LoadMdbObdFile(folder + file));
}

Summary ReadPdbSummary(Logger logger, const QString& folder, const QString& file) {
    return logger == Logger::Gps
               ? SummaryOf(logger, HandheldPoints::LoadPdbGpsFile(folder + file, kNoPositions))
               : SummaryOf(logger, HandheldPoints::LoadPdbObdFile(folder + file));
}

QString UnableToOpenText(const HandheldPoints::OpenStatus& open) {
    using HandheldPoints::LoadStatus;
    QString why;
    // Ok returns an empty string at once. BadName and NotOpened give the plain text with no reason
    // in brackets.
    switch (open.status) {
    case LoadStatus::Ok: return QString();
    case LoadStatus::BadName:
    case LoadStatus::NotOpened: break;
    case LoadStatus::Damaged: why = HandheldDb::DamagedReason(); break;
    case LoadStatus::PdbRefused: why = HandheldDb::PdbStatusReason(open.pdb); break;
    case LoadStatus::NoTable: why = QStringLiteral("it holds no table ") + open.table; break;
    }
    QString text = QStringLiteral("unable to open ") + open.file;
    if (!why.isEmpty()) text += QStringLiteral(" (") + why + QLatin1Char(')');
    return text;
}

QStringList ListDatabases(const QString& folder, const QString& ext) {
    // QDir with an empty path would list the current folder, so nothing is returned instead.
    if (folder.isEmpty()) return {};
    const QDir dir(folder);
    QStringList out;
    // QDir::Files without QDir::Hidden leaves out folders and hidden files, and QDir::Name sorts
    // the result by name.
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // The suffix is compared without regard to case, and the name must be longer than the
        // suffix, so a file named just ".mdb" is skipped.
        if (name.size() <= ext.size() || !name.endsWith(ext, Qt::CaseInsensitive)) continue;
        // A name the path builder refuses could never be handed over.
        if (!FilePaths::CheckName(BaseName(name)).ok()) continue;
        out << name;
    }
    return out;
}

void ClearFileGrid(GridModel& files) { files.ClearBlock(-1, -1, -1, -1); }

int FillFileGrid(GridModel& files, Logger logger, const QString& folder) {
    struct Row {
        QString file;
        Summary s;
        bool pdb;
    };
    std::vector<Row> rows;
    QStringList problems;  // told in one box once the folder has been read
    for (const QString& f : ListDatabases(folder, QStringLiteral(".mdb"))) {
        Summary s = ReadMdbSummary(logger, folder, f);
        if (!s.open.ok()) problems << UnableToOpenText(s.open);
        // An MDB database that gave no points gets no row, though a failure to open it is still
        // reported.
        if (s.hasRecords) rows.push_back({f, s, false});
    }
    for (const QString& f : ListDatabases(folder, QStringLiteral(".pdb"))) {
        Summary s = ReadPdbSummary(logger, folder, f);
        if (!s.open.ok()) problems << UnableToOpenText(s.open);
        // Every PDB database gets a row, even one that failed to open; such a row shows blank
        // times and a run count of 0.
        rows.push_back({f, s, true});
    }
    // One box after both passes, with one line per failed database, rather than one box per file.
    if (!problems.isEmpty())
        Prompts::MsgBox(problems.join(QLatin1Char('\n')), Prompts::Buttons::OK, Prompts::Icon::None);

    files.SetRedraw(false);
    // Zeroing the grid before sizing it drops the cells of an earlier listing.
    files.SetMaxRows(0);
    files.SetMaxRows(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const Row& r = rows[i];
        const int row = i + 1;
        // The name is shown with a leading blank, while the hidden column keeps the name on disk
        // for RowChoice.
        files.SetText(kColName, row, QStringLiteral(" ") + BaseName(r.file));
        // Times are set only when the summary has them; otherwise the cells stay empty.
        if (r.s.haveStart) files.SetDateTime(kColStart, row, r.s.start);
        if (r.s.haveEnd) files.SetDateTime(kColEnd, row, r.s.end);
        // The run count always shows, as " 0" for a database without points.
        files.SetText(kColRuns, row, QStringLiteral(" ") + QString::number(r.s.runs));
        files.SetText(kColType, row, r.pdb ? QStringLiteral("PDB") : QStringLiteral("MDB"));
        files.SetText(kColFile, row, r.file);
    }
    if (!rows.empty()) files.SetActiveCell(1, 1);
    files.SetRedraw(true);
    return static_cast<int>(rows.size());
}

Choice RowChoice(const GridModel& files, int row) {
    Choice c;
    // Row 0 is the header. A row outside the grid, or one with no hidden name, gives ok false with
    // empty fields.
    if (row < 1 || row > files.MaxRows() || files.Text(kColFile, row).isEmpty()) return c;
    // The file's own base name: the visible name trimmed of its blanks
    // would name another database (" GPSData.mdb" is not "GPSData.mdb").
    c.name = BaseName(files.Text(kColFile, row));
    // The Type cell is compared after trimming leading blanks; any text other than "PDB" means
    // MDB.
    c.isPdb = RecordCodec::LTrimBlanks(files.Text(kColType, row)) == QLatin1String("PDB");
    c.ok = true;
    return c;
}

Layout ComputeLayout(Logger logger, long w) {
    Layout l{};
    // Design values.
    l.windowWidth = 8292 + kBorderWidthTwips;
    l.windowHeight = 4920 + kBorderHeightTwips;
    l.frameLeft = 120;
    l.frameTop = 0;
    l.treeLeft = 240;
    l.treeTop = 240;
    l.treeWidth = 2652;
    l.gridTop = 240;
    l.selectWidth = l.cancelWidth = 852;
    l.helpWidth = 732;
    l.buttonHeight = 252;
    const bool gps = logger == Logger::Gps;
    // Widths of 800 to 1023 pixels keep the design values, and 1024 to 1279 use 10700 by 6600 for
    // both loggers. Above that, only the GPS window grows; OBD-II stays at 10700 by 6600.
    if (w >= 800 && w <= 1023) {
        // design size
    } else if (w >= 1024 && w <= 1279) {
        l.windowHeight = 6600;
        l.windowWidth = 10700;
    } else if (w >= 1280 && w <= 1599) {
        l.windowHeight = gps ? 8648 : 6600;
        l.windowWidth = gps ? 12748 : 10700;
    } else {
        l.windowHeight = gps ? 10696 : 6600;
        l.windowWidth = gps ? 14796 : 10700;
    }
    // Outside the design range the tree takes a third of the window: a width of 10700 gives 3566.
    if (!(w >= 800 && w <= 1023)) l.treeWidth = l.windowWidth / 3;
    // For a screen 1024 pixels wide: the frame is 10364 by 5700 and the tree 5220 high. The grid
    // is 5120 high, starts at 3806 and is 6438 wide.
    l.frameHeight = l.windowHeight - 900;
    l.frameWidth = l.windowWidth - l.frameLeft - 216;
    l.treeHeight = l.frameHeight - l.treeTop - 240;
    l.gridHeight = l.treeHeight - 100;
    l.gridLeft = l.treeLeft + l.treeWidth;
    l.gridWidth = l.frameWidth - l.gridLeft - 120;
    l.selectLeft = l.gridLeft;
    // All three buttons share one top, 840 twips above the window's bottom. Select lines up with
    // the grid, Cancel sits 1320 to its right, and Help sits 240 from the right edge (9728 for a
    // window 10700 wide).
    l.selectTop = l.windowHeight - 840;
    l.cancelLeft = l.selectLeft + 1320;
    l.cancelTop = l.selectTop;
    l.helpLeft = l.windowWidth - l.helpWidth - 240;
    l.helpTop = l.selectTop;
    return l;
}

}  // namespace PdaChooser
