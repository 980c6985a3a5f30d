/*
 * The startup screen offers a fixed-layout set of buttons. Each button closes the screen and then
 * does one of these things: starts a new study, opens one through the study chooser, opens the
 * most recent study, edits the preferences, or runs an import flow taken from the shared
 * ImportFlows table. Form_Load disables the buttons whose flow is not in that table. Each handler
 * sets StartUpChoiceMade to say whether a study is there to go on with. The "do not show" box goes
 * into Prefs.UseStartUpWizard at unload and again before Exit.
 */
#include "studydesk/frmStartUp.h"

#include "platform/Grid.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "workspace/ModMain.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmPrefs.h"
#include "studydesk/frmSelectStudy.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

using namespace modMain;

namespace {

// Colours are in the same BGR form as the Palette constants, because Paint turns them into a
// QColor through Grid::ColourFromBgr.
constexpr std::uint32_t kActionColour = Palette::kLightGreen;
constexpr std::uint32_t kPrefsColour = Palette::kLightCyan;
constexpr std::uint32_t kGreyColour = Palette::kLightGrey;
constexpr std::uint32_t kCheckColour = 0xC0E0FF;
constexpr std::uint32_t kBackColour = Palette::kLightYellow;

// Both the Button and the Window roles are set so that one call colours a push button, a check box
// or the dialog itself. The Window colour is only painted because autoFillBackground is switched
// on first.
void Paint(QWidget* w, std::uint32_t bgr) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Button, Grid::ColourFromBgr(bgr));
    p.setColor(QPalette::Window, Grid::ColourFromBgr(bgr));
    w->setPalette(p);
}

// Geometry is in pixels relative to the parent, with a fixed height of 30. An empty tip leaves the
// tooltip unset, so a later Offer suffix would then stand alone.
QPushButton* Button(QWidget* parent, const QString& caption, const QString& tip, int x, int y,
                    int w, std::uint32_t colour) {
    auto* b = new QPushButton(caption, parent);
    b->setGeometry(x, y, w, 30);
    if (!tip.isEmpty()) b->setToolTip(tip);
    Paint(b, colour);
    return b;
}

QFrame* Group(QWidget* parent, int x, int y, int w, int h) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::StyledPanel);
    f->setGeometry(x, y, w, h);
    return f;
}

// The pictures beside the counter, GPS and OBD-II buttons.
enum class Picture { Counter, Gps, Obd };

// Draws on a 48×64 transparent pixmap in pixel coordinates, so the picture's corners let the frame
// colour through. The caller owns the returned pixmap.
QPixmap DrawPicture(Picture kind) {
    QPixmap pm(48, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    switch (kind) {
    case Picture::Counter: {
        // A hand-held counter: case, display with a count, three keys, cable.
        p.setBrush(QColor(70, 70, 90));
        p.drawRoundedRect(QRectF(6, 6, 36, 50), 4, 4);
        p.setBrush(QColor(170, 210, 150));
        p.drawRect(QRectF(11, 11, 26, 14));
        p.setPen(QPen(QColor(20, 60, 20), 2));
        // Three upright strokes at x 15, 22 and 29 stand for the digits of the count.
        for (int d = 0; d < 3; ++d) p.drawLine(QPointF(15 + d * 7, 14), QPointF(15 + d * 7, 22));
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(220, 60, 60));
        for (int k = 0; k < 3; ++k) p.drawEllipse(QRectF(11 + k * 9, 33, 7, 7));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(14, 45, 20, 6));
        p.setPen(QPen(Qt::darkGray, 2));
        p.drawLine(QPointF(24, 56), QPointF(24, 63));
        break;
    }
    case Picture::Gps: {
        // A globe with a position pin on it.
        p.setBrush(QColor(120, 180, 230));
        p.drawEllipse(QRectF(4, 18, 40, 40));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 90, 150), 1));
        p.drawEllipse(QRectF(14, 18, 20, 40));
        p.drawLine(QPointF(24, 18), QPointF(24, 58));
        p.drawLine(QPointF(4, 38), QPointF(44, 38));
        QPainterPath pin;
        pin.moveTo(24, 40);
        pin.cubicTo(14, 26, 14, 4, 24, 4);
        pin.cubicTo(34, 4, 34, 26, 24, 40);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(QColor(220, 50, 50));
        p.drawPath(pin);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(20, 10, 8, 8));
        break;
    }
    case Picture::Obd: {
        // The vehicle's diagnostic socket: a trapezoid with two rows of pins.
        QPainterPath socket;
        socket.moveTo(2, 20);
        socket.lineTo(46, 20);
        socket.lineTo(41, 44);
        socket.lineTo(7, 44);
        socket.closeSubpath();
        p.setBrush(QColor(60, 60, 60));
        p.drawPath(socket);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 190, 60));
        // The top pins start at 7.5 with a step of 4.4, so the eighth ends at 40.8. The bottom
        // pins start at 9.5 with a step of 3.9, so they end at 39.3. The narrower lower row
        // follows the trapezoid, which narrows from 44 wide to 34.
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(7.5 + i * 4.4, 25, 2.5, 5));
            p.drawRect(QRectF(9.5 + i * 3.9, 35, 2.5, 5));
        }
        break;
    }
    }
    return pm;
}

// The picture sits 10 px in from the frame's right edge and is centred vertically. For a 310×90
// frame that gives x = 252 and y = 13. It depends on Group having set the frame's size before this
// call.
QLabel* PictureIn(QFrame* frame, Picture kind) {
    auto* l = new QLabel(frame);
    l->setPixmap(DrawPicture(kind));
    l->setGeometry(frame->width() - 58, (frame->height() - 64) / 2, 48, 64);
    return l;
}

// A flow that is not part of this build: its button is disabled and says so.
void Offer(QPushButton* b, const std::function<void()>& flow) {
    // An empty std::function converts to false, so the button is disabled exactly when no flow has
    // been registered for it.
    b->setEnabled(static_cast<bool>(flow));
    if (!flow)
        b->setToolTip(b->toolTip() + QStringLiteral(" (not available in this version)"));
}

}  // namespace

// This is a function-local static, so there is one table for the whole program, created on first
// use. The flows must be stored in it before Form_Load reads it, or their buttons stay disabled.
frmStartUp::Flows& frmStartUp::ImportFlows() {
    static Flows flows;
    return flows;
}

frmStartUp::frmStartUp(QWidget* parent) : QDialog(parent) {
    Prompts::SetCaption(this, QString());
    Paint(this, kBackColour);
    // Every control below is placed in absolute pixels inside this 620×430 window, with nothing in
    // the layout that would adjust them.
    resize(620, 430);

    auto* frame = new QLabel(QStringLiteral("Startup Options"), this);
    frame->setGeometry(20, 8, 300, 20);

    QFrame* studies = Group(this, 20, 30, 250, 170);
    NewTravelTimeBut = Button(studies, QStringLiteral("Start a New LOS Study"), {}, 10, 10, 230, kActionColour);
    ExistingBut = Button(studies, QStringLiteral("Open an Existing LOS Study"), {}, 10, 50, 230, kActionColour);
    // This inner frame holds the most-recent button together with the name it would open.
    auto* recent = new QFrame(studies);  // frMostRecentStudy
    recent->setGeometry(5, 88, 240, 78);
    MostRecentBut = Button(recent, QStringLiteral("Open Most Recent LOS Study"), {}, 5, 2, 230, kActionColour);
    lblName = new QLabel(QStringLiteral("Name"), recent);
    lblName->setGeometry(5, 40, 40, 20);
    lblLastStudyName = new QLabel(recent);
    lblLastStudyName->setGeometry(50, 40, 185, 20);

    QFrame* prefs = Group(this, 20, 210, 250, 50);
    EditPreferencesBut = Button(prefs, QStringLiteral("Define/Edit Program Preferences"), {}, 10, 10, 230, kPrefsColour);

    QFrame* counter = Group(this, 290, 30, 310, 90);
    picCounter = PictureIn(counter, Picture::Counter);
    ReadZKDBut = Button(counter, QStringLiteral("Read ZKD"), QStringLiteral("Read ZKD counter and process data"), 10, 10, 230, kActionColour);
    cmdProcessZKDDataBut = Button(counter, QStringLiteral("Process ZKD Data"), QStringLiteral("Process data read from ZKD counter and stored on computer"), 10, 50, 230, kActionColour);

    QFrame* gps = Group(this, 290, 130, 310, 90);
    picGPS = PictureIn(gps, Picture::Gps);
    cmdProcessSextanData = Button(gps, QStringLiteral("Process Sextan Data"), QStringLiteral("Process GPS data read with laptop"), 10, 10, 230, kActionColour);
    cmdProcessQuorvinData = Button(gps, QStringLiteral("Process Quorvin Data"), QStringLiteral("Process GPS data read with PDA"), 10, 50, 230, kActionColour);

    QFrame* obd = Group(this, 290, 230, 310, 90);
    picOBD = PictureIn(obd, Picture::Obd);
    cmdProcessTorvekData = Button(obd, QStringLiteral("Process Torvek Data"), QStringLiteral("Process GPS data read with laptop"), 10, 10, 230, kActionColour);
    cmdProcessDreskelData = Button(obd, QStringLiteral("Process Dreskel Data"), QStringLiteral("Process GPS data read with PDA"), 10, 50, 230, kActionColour);

    QFrame* temp = Group(this, 290, 330, 310, 50);
    cmdProcessTempRuns = Button(temp, QStringLiteral("Process Runs in Temp Folder"), QStringLiteral("Process temp runs previously created"), 10, 10, 230, kActionColour);

    chkDoNotShowAgain = new QCheckBox(QStringLiteral("Do Not Show This Dialog Box Again"), this);
    chkDoNotShowAgain->setGeometry(20, 280, 250, 24);
    Paint(chkDoNotShowAgain, kCheckColour);
    cmdHelp = Button(this, QStringLiteral("Help"), {}, 20, 390, 110, kGreyColour);
    CancelBut = Button(this, QStringLiteral("Exit"), {}, 160, 390, 110, kGreyColour);

    connect(NewTravelTimeBut, &QPushButton::clicked, this, [this] { NewTravelTimeBut_Click(); });
    connect(ExistingBut, &QPushButton::clicked, this, [this] { ExistingBut_Click(); });
    connect(MostRecentBut, &QPushButton::clicked, this, [this] { MostRecentBut_Click(); });
    connect(EditPreferencesBut, &QPushButton::clicked, this, [this] { EditPreferencesBut_Click(); });
    connect(ReadZKDBut, &QPushButton::clicked, this, [this] { ReadZKDBut_Click(); });
    connect(cmdProcessZKDDataBut, &QPushButton::clicked, this, [this] { cmdProcessZKDDataBut_Click(); });
    connect(cmdProcessTempRuns, &QPushButton::clicked, this, [this] { cmdProcessTempRuns_Click(); });
    connect(cmdProcessSextanData, &QPushButton::clicked, this, [this] { cmdProcessSextanData_Click(); });
    connect(cmdProcessQuorvinData, &QPushButton::clicked, this, [this] { cmdProcessQuorvinData_Click(); });
    connect(cmdProcessTorvekData, &QPushButton::clicked, this, [this] { cmdProcessTorvekData_Click(); });
    connect(cmdProcessDreskelData, &QPushButton::clicked, this, [this] { cmdProcessDreskelData_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(CancelBut, &QPushButton::clicked, this, [this] { CancelBut_Click(); });
    // findChildren searches recursively, so the buttons inside the group frames also lose
    // autoDefault, and Enter presses none of them.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

void frmStartUp::Form_Load() {
    // Most Recent is offered only when the settings remember a study name.
    if (!LastStudyName.isEmpty()) {
        MostRecentBut->setEnabled(true);
        lblLastStudyName->setText(LastStudyName);
    } else {
        MostRecentBut->setEnabled(false);
        lblLastStudyName->setText(QString());
    }
    // The box shows the inverse of the setting: a checked box means the wizard is not used.
    chkDoNotShowAgain->setChecked(!Prefs.UseStartUpWizard);
    const Flows& f = ImportFlows();
    Offer(ReadZKDBut, f.ReadZKDCounter);
    Offer(cmdProcessZKDDataBut, f.ProcessZKDData);
    // The temp-runs button shares the ZKD flow, so it is enabled or disabled together with that
    // flow. Only the TempRunsOnly flag passed by its handler sets the two apart.
    Offer(cmdProcessTempRuns, f.ProcessZKDData);
    Offer(cmdProcessSextanData, f.ProcessSextanData);
    Offer(cmdProcessQuorvinData, f.ProcessQuorvinData);
    Offer(cmdProcessTorvekData, f.ProcessTorvekData);
    Offer(cmdProcessDreskelData, f.ProcessDreskelData);
}

void frmStartUp::Form_Unload() {
    // This is the inverse of the mapping in Form_Load. A checked box stores kFalse, and an
    // unchecked box stores kTrue.
    Prefs.UseStartUpWizard = chkDoNotShowAgain->isChecked() ? RecordCodec::kFalse : RecordCodec::kTrue;
}

// Returns false when the open study was offered for saving and that save failed, so the caller
// must leave the open study as it is.
bool frmStartUp::ReplaceAllowed() { return frmMain::OfferOpenStudyForSaving(); }

void frmStartUp::NewTravelTimeBut_Click() {
    close();
    if (!ReplaceAllowed()) return;  // the screen comes back
    NewStudy();
    // Neither a study folder nor StartUpChoiceMade is touched when the replacement is refused,
    // because the early return above comes first.
    CurrentStudyName = QStringLiteral("blank");
    StartUpChoiceMade = true;
}

void frmStartUp::ExistingBut_Click() {
    close();
    WindowRegistry::ShowModal<frmSelectStudy>();
    // The chooser's Cancel puts back the name it started with. If a study was already open, the
    // choice therefore counts as made even after Cancel.
    StartUpChoiceMade = !CurrentStudyName.isEmpty();
}

void frmStartUp::MostRecentBut_Click() {
    close();
    if (!ReplaceAllowed()) return;
    // The Last* values come from the settings. The open study is replaced only after
    // ReplaceAllowed has passed.
    CurrentStudyGroupPath = LastStudyGroupPath;
    CurrentStudyName = LastStudyName;
    (void)LoadStudy(CurrentStudyGroupPath, CurrentStudyName);  // a missing file: beep, new study
    StartUpChoiceMade = true;
}

void frmStartUp::EditPreferencesBut_Click() {
    close();
    // The reload must not move the open study to the name and folder the
    // settings file remembers: a later save would write over that study.
    const QString folder = CurrentStudyGroupPath;
    const QString name = CurrentStudyName;
    LoadPreferences();
    CurrentStudyGroupPath = folder;
    CurrentStudyName = name;
    WindowRegistry::ShowModal<frmPrefs>();
    // Editing preferences alone never counts as a startup choice, whatever was done in the
    // preferences window.
    StartUpChoiceMade = false;
}

// tempRunsOnly is tri-state. A value of 0 clears TempRunsOnly and 1 sets it, for example the
// temp-runs button passes 1. A value of -1, as the GPS flows pass, leaves the flag as it was. The
// choice counts as made only when the flow set UploadDone.
void frmStartUp::RunImport(const std::function<void()>& flow, int tempRunsOnly) {
    if (!flow) return;  // not part of this build; its button is disabled
    close();
    if (tempRunsOnly >= 0) TempRunsOnly = tempRunsOnly != 0;
    flow();
    StartUpChoiceMade = UploadDone;
}

void frmStartUp::ReadZKDBut_Click() { RunImport(ImportFlows().ReadZKDCounter, 0); }
void frmStartUp::cmdProcessZKDDataBut_Click() { RunImport(ImportFlows().ProcessZKDData, 0); }
void frmStartUp::cmdProcessTempRuns_Click() { RunImport(ImportFlows().ProcessZKDData, 1); }
void frmStartUp::cmdProcessSextanData_Click() { RunImport(ImportFlows().ProcessSextanData, -1); }
void frmStartUp::cmdProcessQuorvinData_Click() { RunImport(ImportFlows().ProcessQuorvinData, -1); }
void frmStartUp::cmdProcessTorvekData_Click() { RunImport(ImportFlows().ProcessTorvekData, -1); }
void frmStartUp::cmdProcessDreskelData_Click() { RunImport(ImportFlows().ProcessDreskelData, -1); }

void frmStartUp::cmdHelp_Click() { ShowHelp(52); }

void frmStartUp::CancelBut_Click() {
    Form_Unload();  // the box's state goes into the settings before they are written
    // The open study is offered for saving as at every other way out; when
    // that save fails the program and this screen stay open.
    frmMain::ExitSequence();
}

// Case-insensitive B and P run two flows that have no button. The key is consumed even when that
// flow is empty, in which case RunImport returns without closing the screen.
bool frmStartUp::Form_KeyPress(QChar key) {
    const QChar k = key.toUpper();
    if (k == QLatin1Char('B')) {
        RunImport(ImportFlows().ProcessCalveroData, -1);
        return true;
    }
    if (k == QLatin1Char('P')) {
        RunImport(ImportFlows().ProcessGPSOBDData, -1);
        return true;
    }
    return false;
}

void frmStartUp::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    // Only keys that produce exactly one character are tried. Esc and the arrow keys have empty
    // text and go on to QDialog, so Esc keeps its usual dialog handling.
    if (t.size() == 1 && Form_KeyPress(t.at(0))) return;
    QDialog::keyPressEvent(e);
}
