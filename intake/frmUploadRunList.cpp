/*
 * Lists, read-only, the runs filed in the study group typed in the filing screen's study-group
 * box. Form_Load turns that name into a folder under the study-group root and stores it in Folder.
 * It then sets up a nine-column read-only grid, fills the grid from Folder and sizes the window,
 * so FillRunList depends on both Folder and the grid columns being set first. OK only accepts the
 * dialog.
 */
#include "intake/frmUploadRunList.h"

#include "intake/Filing.h"
#include "intake/frmUploadData.h"
#include "platform/Grid.h"
#include "platform/Twips.h"
#include "workspace/ModMain.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr auto& TwRect = Drawing::TwipsRectToPixels;
// Border allowances in twips. The layout works in outer sizes that include them, and setFixedSize
// subtracts them again to get the client area.
constexpr int kBorderWidth = 120;
constexpr int kBorderHeight = 476;
}  // namespace

frmUploadRunList::frmUploadRunList(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("Runs in Selected Study Group"));
    frRunList = new QGroupBox(this);
    vaShowRuns = new GridView(frRunList);
    BtnUploadOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnUploadOk->setAutoDefault(false);
    connect(BtnUploadOk, &QPushButton::clicked, this, [this] { BtnUploadOk_Click(); });
}

GridModel& frmUploadRunList::Runs() { return vaShowRuns->Model(); }

void frmUploadRunList::Form_Load() {
    const QString group = WindowRegistry::Get<frmUploadData>().TxtStudyGroup->text();
    // The group as typed: the root itself when empty; a name that would lead
    // out of the root names no folder and lists nothing.
    if (group.isEmpty())
        Folder = modMain::StudyGroupRootPath;
    else
        Folder = Filing::StudyGroupFolder(modMain::StudyGroupRootPath, group).folder;
    frRunList->setTitle(QStringLiteral("List of runs in Study Group: ") + group);
    Runs().SetMode(Grid::Mode::ReadOnly);
    Filing::SetUpRunGrid(Runs(), {20, 6, 6, 12, 6, 6, 12, 8, 20});
    FillRunList();
    ArrangeControls();
}

void frmUploadRunList::FillRunList() {
    GridModel& g = Runs();
    // Redraw is off while the rows go in, so the grid repaints once rather than once per row.
    g.SetRedraw(false);
    const QString listedOnce = Filing::FillRunList(g, Folder);
    g.SetRedraw(true);
    // The text Filing::FillRunList returns is passed on unchanged.
    modMain::TellRunsListedOnce(listedOnce);
}

void frmUploadRunList::ArrangeControls() {
    const int px = modMain::ScreenWidthPixels;
    int formW = 7572 + kBorderWidth, formH = 4824 + kBorderHeight;
    // Screens 800 to 1023 pixels wide keep the 7692 x 5300 twip window. Narrower and wider screens
    // get 10700 x 6600; for example, a 1280-pixel screen gets the larger size.
    if (px < 800 || px > 1023) {
        formW = 10700;
        formH = 6600;
    }
    const int frameL = 120, frameT = 120, gridL = 120, gridT = 240;
    // At formH 6600 the frame is 6600 - 120 - 975 = 5505 twips tall and the grid is 5505 - 240 -
    // 120 = 5145. The OK button then sits at 120 + 5505 + 110 = 5735.
    const int frameH = formH - frameT - 975;
    const int frameW = formW - frameL - 220;
    const int gridH = frameH - gridT - 120;
    const int gridW = frameW - gridL - 120;
    setFixedSize(Drawing::TwipsToPixels(formW - kBorderWidth), Drawing::TwipsToPixels(formH - kBorderHeight));
    frRunList->setGeometry(TwRect(frameL, frameT, frameW, frameH));
    vaShowRuns->setGeometry(TwRect(gridL, gridT, gridW, gridH));
    // Centred: half the form width less half the 972-twip button width.
    BtnUploadOk->setGeometry(TwRect(formW / 2 - 972 / 2, frameT + frameH + 110, 972, 252));
}

void frmUploadRunList::BtnUploadOk_Click() { accept(); }
