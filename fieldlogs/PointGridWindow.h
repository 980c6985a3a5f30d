#pragma once
// The shell the three point windows share ("GPS Data", "OBD Data",
// "GPS-OBD Data"): name and date labels, the point grid in its frame, the
// missing-speed buttons, Export, Help, Delete Row, Ok and Cancel, the layout
// by screen width, and the ready flag that tells the import flow whether to
// go on to the filing screen.
//
// Everything a repair or conversion step needs is public: the grid (Points()),
// the window members, the activation steps (LoadSource, PrepareAfterLoad) and
// every button handler, so the steps can be driven without a screen.
//
// Closing the window any way but through a completed Ok counts as Cancel:
// no runs, no rewrite, ready flag false.

#include "fieldlogs/PointFiles.h"
#include "fieldlogs/PointGridColumns.h"
#include "fieldlogs/PointGridLoad.h"
#include "fieldlogs/PointGridRepair.h"
#include "platform/Grid.h"
#include "platform/Palette.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QGroupBox;
class QLabel;
class QPushButton;

namespace PointWindows {

inline constexpr int kHelpContext = 63;
inline constexpr std::uint32_t kOkMissing = Palette::kLightRed;  // a missing speed is marked
inline constexpr std::uint32_t kOkClear = Palette::kLightGreen;  // none is
// How often Find and Fix All shows its progress and lets Cancel in, at most.
inline constexpr int kFixAllShowEveryMs = 75;

// Window size and the places SizeToScreen moves, in twips. The window's
// width and height are its outer size.
struct Layout {
    int windowWidth, windowHeight;
    int frameWidth, frameHeight;        // grid frame
    int gridWidth, gridHeight;          // grid inside it
    int dateTitleLeft, dateLeft;        // lblStudyDateTitle, lblStudyDate
    int optionsLeft, optionsTop;        // frMissingSpeedOptions
    int helpLeft, helpTop;              // cmdHelp
    int okLeft, okTop;                  // BtnOk
    int cancelLeft, cancelTop;          // BtnCancel
    int deleteLeft, deleteTop;          // btnDeleteRow
    int exportLeft, exportTop;          // btnExport2Excel
};

// The layout band of a screen width (pixels). `combined` selects the GPS-OBD
// window's designed places (frame Left 0, Help Left 120).
Layout LayoutForScreen(int screenWidthPixels, bool combined);

}  // namespace PointWindows

class PointGridWindow : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    ~PointGridWindow() override;

    // ---- window members -------------------------------------------------
    bool SourceLoaded = true;
    // Whole ints: a day of points is more rows than 16 bits can count.
    int MaxGapRows = 10;
    int SearchStartRow = 1;
    bool CancelRequested = false;
    bool FixAllRunning = false;
    bool FixAllMode = false;
    bool EndReached = false;
    // Seconds of gaps the one-row-per-second pass left unfilled (OK stays
    // light red while there are any).
    long long UnfilledSeconds = 0;
    // The points the preparation of the loaded rows left out.
    PointGridRepair::LeftOutPoints LeftOut;
    // Kept from the load for the rewrite of the point file.
    PointFiles::PointFilePrefix Prefix;
    PointFiles::PointFileHeader Header{};
    // The point file the grid was loaded from; empty for a handheld
    // database. Ok asks before its rewrite replaces any other file.
    QString LoadedFrom;
    // True once Ok has written the runs and the point file: the close that
    // follows keeps the ready flag.
    bool OkCompleted = false;

    // ---- handlers ----------------------------------------------------------
    void Form_Load() override;
    void Form_Unload() override;
    // The first activation after a load: loads the source, then prepares the
    // rows (the grid's redrawing off meanwhile), then tells what the load
    // found (a database of which not every record could be read, say), and
    // in one message the points the preparation left out and the gaps it
    // left unfilled. Returns false when the source
    // gave no point (a file or database that could not be read, or that
    // holds no points: the window says which): the window then closes
    // through Cancel. Runs once per opening; showing the window runs it.
    bool Form_Activate();
    void SizeToScreen();
    void btnExport2Excel_Click();
    void BtnOk_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();
    void reject() override;  // Escape and the modal loop's own close: Cancel
    // Missing-speed repair and row deletion.
    virtual void btnFindMissingData_Click();
    virtual void btnCalcSpeed_Click();
    virtual void btnFindAndFixAll_Click();
    virtual void btnDeleteRow_Click();

    // ---- activation steps ------------------------------------------------
    // Loads the source the shared values name into the grid (sets the labels,
    // Prefix/Header and SourceLoaded).
    virtual void LoadSource() = 0;
    // After a successful load: sorting, one row per second, run bands and the
    // missing-speed marking (PrepareRows).
    virtual void PrepareAfterLoad() = 0;
    // Ok's work: the runs and the rewrite of the point file. False keeps the
    // window open (the reason has been shown).
    virtual bool ConvertAndSave() = 0;

    // ---- shared values of this window's source ---------------------------
    virtual bool& ReadyFlag() const = 0;
    virtual QString SourceFolder() const = 0;
    virtual QString SourceName() const = 0;
    // <folder><name>.xls, through the path builder; empty when the name is
    // refused.
    QString ExportPath() const;

    GridModel& Points() { return grid_->Model(); }
    const GridModel& Points() const { return grid_->Model(); }
    GridView* PointView() { return grid_; }

    // The Ok button's back colour (0x00BBGGRR): the summary of the marking.
    void SetOkColour(std::uint32_t bgr);
    std::uint32_t OkColour() const { return okColour_; }

    // The members the repair passes work on, and back (with the OK colour).
    PointGridRepair::RepairState RepairStateNow() const;
    void KeepRepairState(const PointGridRepair::RepairState& st);

    // Shows a load result in the labels and keeps its prefix and header, and
    // what Form_Activate is to tell of it (LoadText, NoPointsText).
    void TakeLoadResult(const PointGridLoad::LoadResult& r);
    // The Ok colour for the grid as it stands (after the user's own edits).
    void RefreshOkColour();
    // PointGridRepair::PrepareLoadedGrid on this window's grid, keeping what
    // it left out and unfilled for Form_Activate to tell.
    void PrepareRows();

    // ---- controls ----------------------------------------------------------
    QLabel* lblStudyNameTitle;
    QLabel* lblStudyName;
    QLabel* lblStudyDateTitle;
    QLabel* lblStudyDate;
    QGroupBox* frData;  // frGPSData / frOBDData
    QGroupBox* frMissingSpeedOptions;
    QPushButton* btnFindMissingData;
    QPushButton* btnCalcSpeed;
    QPushButton* btnFindAndFixAll;
    QPushButton* btnExport2Excel;
    QPushButton* cmdHelp;
    QPushButton* btnDeleteRow;
    QPushButton* BtnOk;
    QPushButton* BtnCancel;

protected:
    PointGridWindow(PointGridColumns::PointGrid grid, const QString& caption);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    GridView* grid_;
    PointGridColumns::PointGrid gridKind_;
    bool combined_;

private:
    void placeDesigned();
    bool activated_ = false;
    QString loadText_;      // what the last load found, to be told
    QString noPointsText_;  // the words for its source giving no point
    QString preparedText_;  // what the preparation of the rows left out or unfilled
    std::uint32_t okColour_ = PointWindows::kOkClear;
};
