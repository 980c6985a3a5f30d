#pragma once
// The three laptop point-file choosers: "Select GPS Data" (Sextan ".gd2" and
// ".gdf"), "Select OBD Data" (Torvek ".od2" and ".odf") and "Select
// GPS-Torvek Study" (combined ".ddf"). Each shows a folder tree beside a
// list of the folder's point files with a summary read from each file.
// Select hands the chosen folder, name and extension over in the shared
// values of its kind and sets the kind's ready flag; every other way out
// clears the flag. The windows never write a file.
//
// The three work alike; PointFileChooser holds the common work, and each
// window names its own controls and hand-over values.

#include "fieldlogs/LaptopFileList.h"
#include "fieldlogs/PointFiles.h"
#include "platform/Grid.h"
#include "platform/WindowRegistry.h"

#include <QDialog>
#include <QRect>
#include <QString>

class FolderTree;
class QGroupBox;
class QPushButton;

namespace LaptopSelect {
inline constexpr int kHelpContext = 62;

// Positions and sizes in twips of a chooser laid out for a screen width.
struct Layout {
    int windowWidth = 0, windowHeight = 0;  // outer size
    QRect frame, tree, grid;                // tree and grid count from the frame
    QRect select, cancel, help;
};
Layout LayoutFor(PointFiles::PointFileKind kind, int screenWidthPixels);
}  // namespace LaptopSelect

class PointFileChooser : public QDialog, public WindowRegistry::Form {
    Q_OBJECT
public:
    void Form_Load() override;
    void Form_Unload() override;
    void FillFileGrid();
    void ClearFileGrid();
    void SizeFormToScreen();
    void BtnSelect_Click();
    void BtnCancel_Click();
    void cmdHelp_Click();
    void FolderSelectionChange(const QString& folder, bool byUser);

    GridModel& Files();
    PointFiles::PointFileKind Kind() const { return kind_; }

    // Controls.
    QGroupBox* Frame1;
    FolderTree* Tree;
    GridView* FileGrid;
    QPushButton* BtnSelect;
    QPushButton* BtnCancel;
    QPushButton* cmdHelp;

    // State: the folder shown (with a trailing '/') and the loaded flag.
    QString BrowsePath;
    bool FormLoaded = false;
    bool SelectPressed = false;

protected:
    PointFileChooser(PointFiles::PointFileKind kind, const QString& caption);
    // The kind's hand-over values.
    virtual QString& DataPath() = 0;
    virtual bool& DataReady() = 0;
    virtual void HandOver(const LaptopFileList::Choice& choice) = 0;

private:
    PointFiles::PointFileKind kind_;
};

class frmGPSLaptopSelect : public PointFileChooser {
    Q_OBJECT
public:
    frmGPSLaptopSelect();
    void treGPSPath_SelectionChange(const QString& folder, bool byUser) {
        FolderSelectionChange(folder, byUser);
    }
    FolderTree* treGPSPath;
    GridView* vaSelGPSFile;

protected:
    QString& DataPath() override;
    bool& DataReady() override;
    void HandOver(const LaptopFileList::Choice& choice) override;
};

class frmOBDLaptopSelect : public PointFileChooser {
    Q_OBJECT
public:
    frmOBDLaptopSelect();
    void treOBDPath_SelectionChange(const QString& folder, bool byUser) {
        FolderSelectionChange(folder, byUser);
    }
    FolderTree* treOBDPath;
    GridView* vaSelOBDFile;

protected:
    QString& DataPath() override;
    bool& DataReady() override;
    void HandOver(const LaptopFileList::Choice& choice) override;
};

class frmGPSOBDSelect : public PointFileChooser {
    Q_OBJECT
public:
    frmGPSOBDSelect();
    void treGPSOBDPath_SelectionChange(const QString& folder, bool byUser) {
        FolderSelectionChange(folder, byUser);
    }
    FolderTree* treGPSOBDPath;
    GridView* vaSelGPSOBDFile;

protected:
    QString& DataPath() override;
    bool& DataReady() override;
    void HandOver(const LaptopFileList::Choice& choice) override;
};
