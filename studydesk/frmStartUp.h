#pragma once
// frmStartUp: the start-up screen. New, existing or most recent study, the
// import flows and the preferences. The main window shows it again and again
// until one of its actions sets StartUpChoiceMade.
//
// An import button whose flow is not part of this build is shown disabled,
// and its key does nothing.

#include "platform/WindowRegistry.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

class frmStartUp : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmStartUp(QWidget* parent = nullptr);

    void Form_Load() override;
    void Form_Unload() override;

    void NewTravelTimeBut_Click();
    void ExistingBut_Click();
    void MostRecentBut_Click();
    void EditPreferencesBut_Click();
    void ReadZKDBut_Click();
    void cmdProcessZKDDataBut_Click();
    void cmdProcessTempRuns_Click();
    void cmdProcessSextanData_Click();
    void cmdProcessQuorvinData_Click();
    void cmdProcessTorvekData_Click();
    void cmdProcessDreskelData_Click();
    void cmdHelp_Click();
    void CancelBut_Click();
    // B/b and P/p; true when the key was taken.
    bool Form_KeyPress(QChar key);

    // The import flows, one per source. Empty = not part of this build: its
    // button stays disabled. The intake installs them.
    struct Flows {
        std::function<void()> ReadZKDCounter, ProcessZKDData, ProcessSextanData,
            ProcessQuorvinData, ProcessTorvekData, ProcessDreskelData, ProcessCalveroData,
            ProcessGPSOBDData;
    };
    static Flows& ImportFlows();

    QPushButton* NewTravelTimeBut;
    QPushButton* ExistingBut;
    QPushButton* MostRecentBut;
    QLabel* lblName;
    QLabel* lblLastStudyName;
    QPushButton* EditPreferencesBut;
    QPushButton* ReadZKDBut;
    QPushButton* cmdProcessZKDDataBut;
    QPushButton* cmdProcessTempRuns;
    QPushButton* cmdProcessSextanData;
    QPushButton* cmdProcessQuorvinData;
    QPushButton* cmdProcessTorvekData;
    QPushButton* cmdProcessDreskelData;
    QPushButton* cmdHelp;
    QPushButton* CancelBut;
    QCheckBox* chkDoNotShowAgain;
    // The pictures of the counter, GPS and OBD-II frames.
    QLabel* picCounter;
    QLabel* picGPS;
    QLabel* picOBD;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Closes the screen (its close handling runs), then runs the flow and
    // sets StartUpChoiceMade from UploadDone.
    void RunImport(const std::function<void()>& flow, int tempRunsOnly);
    bool ReplaceAllowed();
};
