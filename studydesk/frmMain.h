#pragma once
// frmMain: the program's main window ("Korvane"). It shows the open study
// (details, the run grid, the study summary), carries the menus and the
// toolbar, starts the first-run preferences and the start-up screen when it
// loads, and runs the exit sequence.
//
// For the commands of the menus and toolbar: every menu item and toolbar
// button exists as a public QAction; the ones this window does not handle
// itself start disabled, so nothing looks like it worked before its command
// is connected. The study view is refreshed with ShowStudy(); the summary
// figures are read with StopDelayFigures() and the summary labels.

#include "platform/Grid.h"
#include "platform/WindowRegistry.h"
#include "workspace/StudyView.h"

#include <QMainWindow>
#include <array>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;

class frmMain : public QMainWindow, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- start and exit ------------------------------------------------------
    void Form_Load() override;
    void mnuFileExit_Click();
    // The start-up screen from the menu or toolbar: the loop, then a refresh.
    void mnuStartUp_Click();
    // Hides the details, shows the start-up screen until a choice is made,
    // shows the details again.
    void StartUpLoop();

    // Result of the save check.
    enum class SaveAnswer {
        NotAsked,  // nothing unsaved, or the check is switched off
        Saved,     // Yes, and the study file was written
        Declined,  // No
        Failed,    // Yes, but nothing was written: the file could not be written
                   // (the user was told), or the user would not replace another
                   // study's file of that name, or the study's own file as another
                   // window saved it meanwhile
    };
    // The exit sequence's save question: asked when the study differs from
    // what this window loaded from its file or last saved there (the file
    // it was loaded from or saved to in this session), or has no file and
    // holds runs. Saves under CurrentStudyGroupPath & CurrentStudyName; a
    // file there that is not the study's own, or its own file saved since
    // by another window, is replaced only after a second question.
    SaveAnswer CheckStudySaved();
    // Before a command replaces the open study, and at exit: stores the
    // window's fields (once the window has shown a study) and asks the save
    // question; Yes saves under the name and folder the study has now. False
    // when a wanted save failed: the caller should not replace the study.
    bool OfferToSaveBeforeReplace();
    // The same from outside the window: the main window, when there is one,
    // offers its study for saving under the name and folder it has now.
    // True when there is none, or when the caller may go on.
    static bool OfferOpenStudyForSaving();

    // The exit sequence (runs once), from File > Exit, the close box and the
    // start-up screen's Exit alike: the save question, the most recent study,
    // the settings, every window closed. When a wanted save failed it gives
    // up and the program stays as it was.
    static void ExitSequence();

    // ---- the study view ------------------------------------------------------
    void ShowStudy();
    void ClearStudyDisplay();
    void FillRunRow(int i);  // on the grid's current row (RunGrid().Row())
    void ColourRunRows();
    void StoreStudyFields();
    void ValidateStudy(bool& ok);
    void LayoutMainWindow();
    // Centres the window in the available area of its screen.
    void PlaceOnScreen();
    void txtStudyName_LostFocus();
    // Takes the name box's text, blanks removed at both ends, as the study's
    // name (CurrentStudyName) and shows it so. A name no study file or its
    // 32-character name field could carry is refused with a message: the
    // box goes back to the name the study has, and false.
    bool TakeStudyName();
    void StudyNotes_LostFocus();
    void cmdHelp_Click();

    GridModel& RunGrid();
    // The summary as last computed by ShowStudy.
    const StudyView::Summary& LastSummary() const { return summary_; }
    // The stop-delay texts the report prints, as displayed.
    struct StopFigures {
        QString stopSpdThreshold;
        QString avgStopDelay;
        QString control2StopRatio;
    };
    StopFigures StopDelayFigures() const;
    // The layout last applied, in twips.
    const StudyView::MainLayout& CurrentLayout() const { return layout_; }

    // ---- commands --------------------------------------------------------------
    void BtnAddRun_Click();
    void BtnDeleteRun_Click();
    void BtnShowDetails_Click();
    void vaRunList_DblClick(int col, int row);
    void btnContDelayVsAvg_Click();
    // A click on toolbar position `button` (1-based).
    void tbrToolBar_ButtonClick(int button);
    void mnuStartNewStudy_Click();
    void mnuOpenExistingStudy_Click();
    void mnuSaveStudyNow_Click();
    void mnuSaveStudyAs_Click();
    void mnuPrintReport_Click();
    void mnuPreferences_Click();
    void mnuStudyStats_Click();
    void mnuSSExport_Click();
    void mnuHelpIndex_Click();
    void mnuSupportSite_Click();
    void mnuHelpAbout_Click();

    // The support web page opened by Support Site.
    static constexpr const char* kSupportSiteUrl = "https://www.korvane.com/support/";

    // ---- controls ------------------------------------------------------------
    QGroupBox* FrStudyDetails;
    QLineEdit* txtStudyName;
    QPlainTextEdit* StudyNotes;
    QLineEdit* txtStreetName;
    QComboBox* cmbCritLane;
    QComboBox* cmbDir;
    QGroupBox* FrRunInfo;
    GridView* vaRunList;
    QPushButton* BtnAddRun;
    QPushButton* BtnDeleteRun;
    QPushButton* BtnShowDetails;
    QGroupBox* frStudySummary;
    QLabel* lblAvgContDelay;
    QLabel* lblLOSGrade;
    QGroupBox* frStopDelayStats;
    QLineEdit* txtStopSpdThreshold;
    QLabel* lblAvgStopDelay;
    QLabel* lblControl2StopRatio;
    QPushButton* btnContDelayVsAvg;
    QPushButton* cmdHelp;

    // Menu items, by their control names.
    QAction* mnuStartNewStudy;
    QAction* mnuOpenExistingStudy;
    QAction* mnuSaveStudyNow;
    QAction* mnuSaveStudyAs;
    QAction* mnuReadZKD;
    QAction* mnuProcessTempRuns;
    QAction* mnuProcessSextanData;
    QAction* mnuProcessQuorvinData;
    QAction* mnuProcessTorvekData;
    QAction* mnuProcessDreskelData;
    QAction* mnuPrintReport;
    QAction* mnuPreferences;
    QAction* mnuStartUp;
    QAction* mnuFileExit;
    QAction* mnuStudyStats;
    QAction* mnuClearTempFolder;
    QAction* mnuClearZKDDataFolder;
    QAction* mnuSSExport;
    QAction* mnuHelpIndex;
    QAction* mnuSupportSite;
    QAction* mnuHelpAbout;
    // Toolbar tbrToolBar: positions 1 to 15; separators (4, 6, ...) are
    // nullptr.
    QToolBar* tbrToolBar;
    std::array<QAction*, 16> tbrButton{};

    // Design positions (twips) of the run frame inside the details frame and
    // of the grid inside the run frame.
    static constexpr int kRunFrameTop = 2000;
    static constexpr int kGridTop = 300;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildStudyView();
    void ShowSummary();
    // Shows a stored critical lane or direction in its list and remembers
    // what the list was filled with.
    static void FillList(QComboBox* list, std::int16_t stored, StudyView::ListFill& fill);

    bool shown_ = false;  // ShowStudy has filled the details at least once
    StudyView::Summary summary_;
    StudyView::MainLayout layout_;
    StudyView::ListFill laneFill_, dirFill_;  // what cmbCritLane and cmbDir were filled with
};
