#pragma once
// frmPrefs: the preferences dialog ("Korvane Preferences"). Three pages:
// the working folders, default values (serial port and speed, start-up
// screen, units, version-1 runs, stop delay) and report options. OK stores
// the values into the settings and writes the settings file; Cancel stores
// nothing.

#include "platform/FolderTree.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTextEdit;

class frmPrefs : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    explicit frmPrefs(QWidget* parent = nullptr);

    void Form_Load() override;
    void Pref_Click();
    void txtFilePath_GotFocus(int index);
    void trePrefs_SelectionChange(const QString& folder, bool byUser);
    void cmbCommPort_Change();
    void cmbBaudRate_Click(int listIndex);
    void BtnOk_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();
    static void TestCommPort(const std::int16_t& port, bool& ok);

    // Values the dialog keeps.
    int MarkedBox = 0;  // 1..3, 0 = none
    std::int16_t ChosenPort = 0;
    std::int32_t ChosenSpeed = 0;
    bool TreeReady = false;

    // Whether a path box or the port box shows the colour of its state.
    bool PortBoxRed() const;
    bool PathBoxYellow(int index) const;

    QTabBar* Pref;
    std::array<QGroupBox*, 3> TabNum{};
    std::array<QLineEdit*, 4> txtFilePath{};  // 1..3
    std::array<QLabel*, 4> lblFilePath{};     // 1..3: lblTempFilesPath, lblStudyGroupRootPath, lblZKD8DataPath
    FolderTree* trePrefs;
    QLabel* txtQuickDirTitle;
    QLabel* txtQuickDirections;
    QComboBox* cmbCommPort;
    QLabel* lblCommDevice;  // the device the port number stands for
    QComboBox* cmbBaudRate;
    std::array<QRadioButton*, 2> OptUseStartUpWizard{};
    std::array<QRadioButton*, 2> optUnits{};
    std::array<QRadioButton*, 2> optVer1{};
    std::array<QRadioButton*, 2> optEnableStopDelay{};
    QLineEdit* txtStopSpeed;
    std::array<QLineEdit*, 4> txtReportHeading{};  // 1..3
    QCheckBox* chkRepOpt0;  // run names
    QCheckBox* chkRepOpt6;  // page numbers
    QPushButton* BtnOk;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void PaintBox(QWidget* w, std::uint32_t bgr);
    void ShowPortDevice();
    bool loading_ = false;
};
