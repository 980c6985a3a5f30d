/*
 * Builds a three-page preferences dialog, fills it from Prefs and the module's path globals in
 * Form_Load, and writes the edited values back in BtnOk_Click. Form_Load must run before Ok, since
 * ChosenPort and ChosenSpeed only get the stored values there. Path entry is two-step: focusing a
 * path box (through eventFilter) paints it yellow and records it in MarkedBox, and a user pick in
 * the folder tree then writes that folder into the marked box. The port combo is checked by trying
 * to open the port and turns red when that fails. The loading_ flag keeps the port handler quiet
 * while Form_Load refills the controls.
 */
#include "studydesk/frmPrefs.h"

#include "platform/Grid.h"
#include "platform/Palette.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "platform/RecordText.h"
#include "platform/SerialPorts.h"
#include "workspace/ModMain.h"
#include "workspace/Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <cmath>

using namespace modMain;

namespace {

// Colours are BGR values, turned into QColor by Grid::ColourFromBgr. PortBoxRed and PathBoxYellow
// convert the palette colour back and compare it, so a box's state is read from the colour it
// shows.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kYellow = 0x00FFFF;  // red 255, green 255, blue 0
constexpr std::uint32_t kRed = 0x0000FF;     // red 255
constexpr std::uint32_t kBlue = Palette::kMidBlue;
constexpr std::uint32_t kGrey = Palette::kLightGrey;

// The combo is editable, but ChosenSpeed changes only when one of these entries is activated, so
// Ok stores either one of these rates or the value Form_Load read.
const char* const kBaudRates[] = {"4800", "9600", "14400", "19200", "28800", "38400", "57600", "115200"};

// The whole part of the number a text starts with: "12.7" -> 12, "3x" -> 3,
// "-2" -> -2; 0 for no number or one outside the 16-bit range.
std::int16_t LeadingWholeNumber(const QString& text) {
    // Only spaces are skipped, then one optional sign. Trace "  -12.7": i skips to '-', negative
    // is set, digits 1 and 2 give v = 12, the loop stops at '.', and the result is -12.
    int i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    long long v = 0;
    int digits = 0;
    // isDigit also accepts digits from other scripts; the below-128 test keeps only '0' to '9', so
    // the '0' subtraction is valid.
    while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        v = v * 10 + (text.at(i).unicode() - '0');
        // This stops a long run of digits before v can overflow. Any value past 100000 is already
        // outside the 16-bit range, so returning 0 matches the range rule. For example, "999999"
        // reaches 999999 on its sixth digit and returns 0.
        if (v > 100000) return 0;
        ++i;
        ++digits;
    }
    if (digits == 0) return 0;
    if (negative) v = -v;
    // The range is checked after the sign is applied, so "-32768" is kept while "32768" gives 0.
    if (v < -32768 || v > 32767) return 0;
    return static_cast<std::int16_t>(v);
}

// Every option has a fixed height of 22 pixels. The width defaults to 160 when no caller passes
// one.
QRadioButton* Option(const QString& caption, QWidget* parent, int x, int y, int w = 160) {
    auto* b = new QRadioButton(caption, parent);
    b->setGeometry(x, y, w, 22);
    return b;
}

}  // namespace

// Only creates and places the controls and connects them; no preference values are shown until
// Form_Load.
frmPrefs::frmPrefs(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Korvane Preferences"));
    Palette::FillBackground(this, kGrey);
    resize(640, 520);

    Pref = new QTabBar(this);
    Pref->setGeometry(10, 10, 620, 26);
    Pref->addTab(QStringLiteral("Path Options"));
    Pref->addTab(QStringLiteral("Default Values"));
    Pref->addTab(QStringLiteral("Report Options"));
    Pref->setTabToolTip(0, QStringLiteral("Set paths to folders used in Tarnvelde for Windows"));
    Pref->setTabToolTip(1, QStringLiteral("Set default values for various parameters."));
    Pref->setTabToolTip(2, QStringLiteral("Set default options for reports"));
    // All three pages take the same rectangle below the tab bar; Pref_Click shows one of them at a
    // time.
    for (auto& page : TabNum) {
        page = new QGroupBox(this);
        page->setGeometry(10, 36, 620, 430);
    }
    BtnOk = new QPushButton(QStringLiteral("Ok"), this);
    BtnOk->setGeometry(300, 480, 100, 28);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setGeometry(410, 480, 100, 28);
    cmdHelp = new QPushButton(QStringLiteral("Help"), this);
    cmdHelp->setGeometry(520, 480, 100, 28);
    // With no auto-default button, Enter in a path box does not press Ok. The quick directions
    // tell the user to type a path and press Enter.
    for (QPushButton* b : {BtnOk, BtnCancel, cmdHelp}) b->setAutoDefault(false);
    setTabOrder(Pref, BtnOk);
    setTabOrder(BtnOk, BtnCancel);
    setTabOrder(BtnCancel, cmdHelp);

    // ---- Path Options ----
    QWidget* p0 = TabNum[0];
    // Slot 0 is empty so that i runs 1..3 like the txtFilePath and lblFilePath slots; slot 0 of
    // those arrays stays null.
    const char* const labels[] = {"", " Temp Runs Files Path", " Study Group Root Path", " Field Data Path"};
    const char* const tips[] = {"", "Where HEXLO stores temporary data",
                                "Parent folder of all active Study Groups",
                                "Where ZKD8 data is stored before processing."};
    for (int i = 1; i <= 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(labels[i]), p0);
        l->setToolTip(QString::fromLatin1(tips[i]));
        // Each label and box pair is 56 pixels below the one before: for i = 3 the label is at y
        // 122 and the box at 142.
        l->setGeometry(10, 10 + (i - 1) * 56, 290, 20);
        l->setAutoFillBackground(true);
        QPalette lp = l->palette();
        lp.setColor(QPalette::Window, Grid::ColourFromBgr(kBlue));
        lp.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(lp);
        lblFilePath[static_cast<std::size_t>(i)] = l;
        auto* box = new QLineEdit(p0);
        box->setGeometry(10, 30 + (i - 1) * 56, 290, 22);
        // The dialog's eventFilter sees this box's FocusIn and marks the box as the tree's target.
        box->installEventFilter(this);
        txtFilePath[static_cast<std::size_t>(i)] = box;
    }
    txtQuickDirTitle = new QLabel(p0);
    txtQuickDirTitle->setGeometry(10, 190, 290, 20);
    txtQuickDirections = new QLabel(p0);
    txtQuickDirections->setGeometry(10, 212, 290, 200);
    txtQuickDirections->setWordWrap(true);
    txtQuickDirections->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont f(QStringLiteral("Arial"), 7);
    f.setBold(true);
    txtQuickDirections->setFont(f);
    txtQuickDirTitle->setFont(f);
    QPalette dp = txtQuickDirections->palette();
    dp.setColor(QPalette::WindowText, Grid::ColourFromBgr(kBlue));
    txtQuickDirections->setPalette(dp);
    txtQuickDirTitle->setPalette(dp);
    trePrefs = new FolderTree(p0);
    trePrefs->setGeometry(310, 10, 300, 410);

    // ---- Default Values ----
    QWidget* p1 = TabNum[1];
    auto* serial = new QGroupBox(QStringLiteral("Serial Port Options"), p1);
    serial->setGeometry(10, 10, 290, 150);
    (new QLabel(QStringLiteral(" Comm Port"), serial))->setGeometry(10, 24, 90, 20);
    cmbCommPort = new QComboBox(serial);
    // Typed text fires currentTextChanged, so each keystroke re-tests the port through
    // cmbCommPort_Change.
    cmbCommPort->setEditable(true);
    cmbCommPort->setGeometry(100, 22, 80, 24);
    lblCommDevice = new QLabel(serial);
    lblCommDevice->setGeometry(186, 24, 100, 20);
    (new QLabel(QStringLiteral("Choose a port # (only available ports listed)..."), serial))
        ->setGeometry(10, 48, 275, 20);
    (new QLabel(QStringLiteral(" Baud Rate"), serial))->setGeometry(10, 80, 90, 20);
    cmbBaudRate = new QComboBox(serial);
    cmbBaudRate->setEditable(true);
    cmbBaudRate->setGeometry(100, 78, 100, 24);
    (new QLabel(QStringLiteral("Choose a connection speed (in bps)..."), serial))
        ->setGeometry(10, 104, 275, 20);

    auto* wizard = new QGroupBox(p1);
    wizard->setGeometry(10, 170, 290, 60);
    (new QLabel(QStringLiteral(" Use Start Up Options Screen"), wizard))->setGeometry(10, 8, 270, 20);
    OptUseStartUpWizard[0] = Option(QStringLiteral("Yes"), wizard, 10, 30, 80);
    OptUseStartUpWizard[1] = Option(QStringLiteral("No"), wizard, 100, 30, 80);

    auto* units = new QGroupBox(QStringLiteral("Units"), p1);
    units->setGeometry(310, 10, 300, 60);
    optUnits[0] = Option(QStringLiteral("English"), units, 10, 26, 100);
    optUnits[1] = Option(QStringLiteral("Metric"), units, 120, 26, 100);

    auto* ver1 = new QGroupBox(QStringLiteral("Version 1.x Run File Options"), p1);
    ver1->setGeometry(310, 80, 300, 80);
    optVer1[0] = Option(QStringLiteral("Convert automatically"), ver1, 10, 24, 250);
    optVer1[1] = Option(QStringLiteral("Prompt before converting"), ver1, 10, 48, 250);

    auto* study = new QGroupBox(QStringLiteral(" Study Parameters"), p1);
    study->setGeometry(310, 170, 300, 110);
    (new QLabel(QStringLiteral("Enable Stop Delay Statistics?"), study))->setGeometry(10, 22, 280, 20);
    optEnableStopDelay[0] = Option(QStringLiteral("Yes"), study, 10, 44, 80);
    optEnableStopDelay[1] = Option(QStringLiteral("No"), study, 100, 44, 80);
    (new QLabel(QStringLiteral("Stop Speed Threshold"), study))->setGeometry(10, 76, 160, 20);
    txtStopSpeed = new QLineEdit(study);
    txtStopSpeed->setGeometry(180, 74, 80, 22);
    // Each either/or pair goes into its own exclusive QButtonGroup, owned by the dialog, so
    // checking one button of a pair unchecks the other.
    for (auto* pair : {&OptUseStartUpWizard, &optUnits, &optVer1, &optEnableStopDelay}) {
        auto* g = new QButtonGroup(this);
        g->addButton((*pair)[0]);
        g->addButton((*pair)[1]);
    }

    // ---- Report Options ----
    QWidget* p2 = TabNum[2];
    auto* headings = new QGroupBox(QStringLiteral("Report Headings"), p2);
    headings->setGeometry(10, 10, 600, 170);
    // Slot 0 of txtReportHeading stays null, matching the 1..3 use in Form_Load and BtnOk_Click.
    for (int i = 1; i <= 3; ++i) {
        auto* box = new QLineEdit(headings);
        box->setGeometry(10, 24 + (i - 1) * 32, 580, 24);
        txtReportHeading[static_cast<std::size_t>(i)] = box;
    }
    (new QLabel(QStringLiteral("These headings are printed at the top of every report."), headings))
        ->setGeometry(10, 124, 580, 20);
    auto* options = new QGroupBox(QStringLiteral("Report Options"), p2);
    options->setGeometry(10, 190, 600, 90);
    chkRepOpt0 = new QCheckBox(QStringLiteral("Show run names on Detailed Stats by Run reports"), options);
    chkRepOpt0->setGeometry(10, 24, 580, 24);
    chkRepOpt6 = new QCheckBox(QStringLiteral("Show page numbers on reports"), options);
    chkRepOpt6->setGeometry(10, 52, 580, 24);
    for (QCheckBox* c : {chkRepOpt0, chkRepOpt6}) {
        // A check box fills with its button colour: blue there too, so the
        // white captions stand on blue.
        c->setAutoFillBackground(true);
        c->setBackgroundRole(QPalette::Window);
        QPalette cp = c->palette();
        for (QPalette::ColorRole r : {QPalette::Window, QPalette::Button})
            cp.setColor(r, Grid::ColourFromBgr(kBlue));
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::ButtonText})
            cp.setColor(r, Qt::white);
        c->setPalette(cp);
    }

    connect(Pref, &QTabBar::currentChanged, this, [this] { Pref_Click(); });
    connect(trePrefs, &FolderTree::SelectionChange, this,
            [this](const QString& folder, bool byUser) { trePrefs_SelectionChange(folder, byUser); });
    // clear, addItem and setEditText in Form_Load all fire this signal; loading_ skips the handler
    // there, because Form_Load tests the port and sets ChosenPort itself.
    connect(cmbCommPort, &QComboBox::currentTextChanged, this, [this] {
        if (!loading_) cmbCommPort_Change();
    });
    // activated fires only when the user picks a list entry, not for typed text or setEditText.
    connect(cmbBaudRate, &QComboBox::activated, this, [this](int i) { cmbBaudRate_Click(i); });
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOk_Click(); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
}

// Base is the role of an edit field's background. The colour set here is what PortBoxRed and
// PathBoxYellow later read back.
void frmPrefs::PaintBox(QWidget* w, std::uint32_t bgr) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, Grid::ColourFromBgr(bgr));
    w->setPalette(p);
}

bool frmPrefs::PortBoxRed() const {
    return Grid::BgrFromColour(cmbCommPort->palette().color(QPalette::Base)) == kRed;
}

// An index outside 1..3 answers false instead of touching the null slot 0 or going past the array.
bool frmPrefs::PathBoxYellow(int index) const {
    if (index < 1 || index > 3) return false;
    return Grid::BgrFromColour(txtFilePath[static_cast<std::size_t>(index)]->palette().color(
               QPalette::Base)) == kYellow;
}

// loading_ is raised first so that refilling the port combo does not run its change handler.
void frmPrefs::Form_Load() {
    loading_ = true;
    MarkedBox = 0;  // a box marked at an earlier opening is not marked now
    Pref->setCurrentIndex(0);
    Pref_Click();

    // TreeReady stays false while the tree is rooted and the folder selected, so those selections
    // never write into a path box.
    TreeReady = false;
    QCoreApplication::processEvents();
    trePrefs->SetRootFolder(QStringLiteral("/"));
    // With no root path the tree keeps whatever selection SetRootFolder gives it.
    if (!StudyGroupRootPath.isEmpty()) trePrefs->SetSelectedFolder(StudyGroupRootPath);
    TreeReady = true;

    txtFilePath[1]->setText(TempRunsPath);
    txtFilePath[2]->setText(StudyGroupRootPath);
    txtFilePath[3]->setText(FieldDataPath);
    // Every box starts white, matching MarkedBox 0.
    for (int i = 1; i <= 3; ++i) PaintBox(txtFilePath[static_cast<std::size_t>(i)], kWhite);

    txtQuickDirTitle->setText(QStringLiteral("Quick Directions to Select Paths"));
    txtQuickDirections->setText(
        QStringLiteral("1- Click in the text box of the path you want to change.  The text box "
                       "will turn yellow.\n\n2a- Click on the name of the new path folder on the "
                       "tree diagram. The name in the text box will change.\nOr\n2b- Type the "
                       "full path name into the text box, then press Enter. "));

    // A true flag checks option 0 (Yes, or Convert automatically), except units, where true
    // (metric) checks option 1.
    optVer1[Prefs.ConvertVer1Automatically ? 0 : 1]->setChecked(true);
    OptUseStartUpWizard[Prefs.UseStartUpWizard ? 0 : 1]->setChecked(true);
    optUnits[Prefs.MetricUnits ? 1 : 0]->setChecked(true);
    optEnableStopDelay[Prefs.EnableStopDelay ? 0 : 1]->setChecked(true);
    txtStopSpeed->setText(QString::number(Prefs.StopSpeedThreshold));

    cmbCommPort->clear();
    // Every port in the listed range is opened once, and only those that open are offered in the
    // list.
    for (int port = SerialPorts::kFirstListedPort; port <= SerialPorts::kLastListedPort; ++port) {
        bool ok = false;
        TestCommPort(static_cast<std::int16_t>(port), ok);
        if (ok) cmbCommPort->addItem(QString::number(port));
    }
    // The stored port is shown even when it is not in the list, and the box is painted red if it
    // does not open.
    cmbCommPort->setEditText(QString::number(Prefs.CommPortNumber));
    bool ok = false;
    TestCommPort(Prefs.CommPortNumber, ok);
    PaintBox(cmbCommPort, ok ? kWhite : kRed);
    // Set directly, because the change handler was skipped while loading_ was true.
    ChosenPort = Prefs.CommPortNumber;
    ShowPortDevice();

    cmbBaudRate->clear();
    for (const char* r : kBaudRates) cmbBaudRate->addItem(QString::fromLatin1(r));
    cmbBaudRate->setEditText(QString::number(Prefs.BaudRate));
    ChosenSpeed = Prefs.BaudRate;

    for (int i = 1; i <= 3; ++i)
        RecordText::Fill(txtReportHeading[static_cast<std::size_t>(i)],
                         Prefs.ReportHeading[static_cast<std::size_t>(i)]);
    chkRepOpt0->setChecked(Prefs.ShowRunNames != 0);
    chkRepOpt6->setChecked(Prefs.ShowPageNumbers != 0);
    loading_ = false;
}

// Hides every page except the current one. With currentIndex -1 (no tab) all pages are hidden and
// none is raised.
void frmPrefs::Pref_Click() {
    const int tab = Pref->currentIndex();
    for (int i = 0; i < 3; ++i) TabNum[static_cast<std::size_t>(i)]->setVisible(i == tab);
    if (tab >= 0) TabNum[static_cast<std::size_t>(tab)]->raise();
}

// index must be 1..3; eventFilter only passes those. Only one box is yellow at a time.
void frmPrefs::txtFilePath_GotFocus(int index) {
    for (int i = 1; i <= 3; ++i) PaintBox(txtFilePath[static_cast<std::size_t>(i)], kWhite);
    PaintBox(txtFilePath[static_cast<std::size_t>(index)], kYellow);
    MarkedBox = index;
}

// Picks made in code, or made before Form_Load has finished, are ignored. A slash is added, so
// "/data/runs" becomes "/data/runs/". The beep sounds even when no box is marked, and then no text
// changes.
void frmPrefs::trePrefs_SelectionChange(const QString& folder, bool byUser) {
    if (!TreeReady || !byUser) return;
    QCoreApplication::processEvents();
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    Prompts::Beep();
    if (MarkedBox >= 1 && MarkedBox <= 3) txtFilePath[static_cast<std::size_t>(MarkedBox)]->setText(path);
}

void frmPrefs::cmbCommPort_Change() {
    // "3x" gives port 3. Text with no number gives 0, which TestCommPort rejects, so the box turns
    // red.
    ChosenPort = LeadingWholeNumber(cmbCommPort->currentText());
    bool ok = false;
    TestCommPort(ChosenPort, ok);
    PaintBox(cmbCommPort, ok ? kWhite : kRed);
    ShowPortDevice();
}

void frmPrefs::ShowPortDevice() {
    // An empty device path means no device stands for the number, and the label says so.
    const QString dev = SerialPorts::DevicePath(ChosenPort);
    lblCommDevice->setText(dev.isEmpty() ? QStringLiteral("(no device)") : dev);
    lblCommDevice->setToolTip(dev.isEmpty()
                                  ? QStringLiteral("No serial device stands for port %1.").arg(ChosenPort)
                                  : QStringLiteral("Port %1 is the device %2.").arg(ChosenPort).arg(dev));
}

void frmPrefs::cmbBaudRate_Click(int listIndex) {
    // An index outside the list is ignored and ChosenSpeed is left as it was.
    if (listIndex < 0 || listIndex >= cmbBaudRate->count()) return;
    ChosenSpeed = cmbBaudRate->itemText(listIndex).toInt();
}

void frmPrefs::TestCommPort(const std::int16_t& port, bool& ok) {
    // The && stops a port below 1 from ever being opened.
    ok = port >= 1 && SerialPorts::TestOpen(port);
}

// All three paths are checked before anything is stored. A refused path returns with the dialog
// still open, focus on that box, and nothing changed. Example: " /tmp " becomes "/tmp/", while an
// empty box stays empty.
void frmPrefs::BtnOk_Click() {
    QString paths[4];
    for (int i = 1; i <= 3; ++i) {
        QString p = RecordCodec::TrimBlanks(txtFilePath[static_cast<std::size_t>(i)]->text());
        if (!p.isEmpty() && !p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
        // A folder the settings file cannot hold is refused here, with a
        // message, before anything is stored.
        if (!p.isEmpty() && !CheckSettingsFolder(p)) {
            txtFilePath[static_cast<std::size_t>(i)]->setFocus();
            return;
        }
        paths[i] = p;
    }
    // The module's StudyGroupRootPath is not changed here, only the value in Prefs. The comparison
    // below against the running value decides whether the user is told that the change waits for
    // the next run.
    TempRunsPath = paths[1];
    FieldDataPath = paths[3];
    Prefs.StudyGroupRootPath.Assign(paths[2]);
    if (Prefs.StudyGroupRootPath.Trimmed() != StudyGroupRootPath) {
        Prompts::Beep();
        Prompts::MsgBox(QStringLiteral("The Study Group Root Path has been changed. The new path "
                                       "won't go into effect until the next time the program is "
                                       "run."));
    }
    Prefs.UseStartUpWizard = RecordCodec::ToBool16(OptUseStartUpWizard[0]->isChecked());
    Prefs.ConvertVer1Automatically = RecordCodec::ToBool16(optVer1[0]->isChecked());
    const bool metric = optUnits[1]->isChecked();
    Prefs.MetricUnits = RecordCodec::ToBool16(metric);
    SpeedUnitLabel = metric ? QStringLiteral("KPH") : QStringLiteral("MPH");
    LengthUnitLabel = metric ? QStringLiteral("m") : QStringLiteral("ft");
    Prefs.EnableStopDelay = RecordCodec::ToBool16(optEnableStopDelay[0]->isChecked());

    bool isNumber = false;
    // The C locale makes "2.5" parse the same under any user locale. floor takes "12.7" to 12 and
    // "-0.5" to -1. Text that does not parse, or a value outside 16 bits, leaves the previous
    // threshold in place.
    const double speed = QLocale::c().toDouble(txtStopSpeed->text().trimmed(), &isNumber);
    if (isNumber && std::isfinite(speed)) {
        const double whole = std::floor(speed);
        if (whole >= -32768.0 && whole <= 32767.0)
            Prefs.StopSpeedThreshold = static_cast<std::int16_t>(whole);
    }
    // The port is stored as chosen, whether or not it opened when tested.
    Prefs.CommPortNumber = ChosenPort;
    Prefs.BaudRate = ChosenSpeed;
    for (int i = 1; i <= 3; ++i)
        RecordText::Store(txtReportHeading[static_cast<std::size_t>(i)],
                          Prefs.ReportHeading[static_cast<std::size_t>(i)]);
    Prefs.ShowRunNames = RecordCodec::ToBool16(chkRepOpt0->isChecked());
    Prefs.ShowPageNumbers = RecordCodec::ToBool16(chkRepOpt6->isChecked());
    // A failed save is reported, but the dialog still closes with accept; the values stay in Prefs
    // for the rest of the run.
    if (const SettingsSaveResult saved = SavePreferences(); !saved)
        Prompts::MsgBox(QStringLiteral("The settings were not saved to \"%1\" (%2). They are in "
                                       "effect until the program ends.")
                            .arg(SettingsFileToWrite(), modMain::SettingsSaveText(saved)),
                        Prompts::Buttons::OK, Prompts::Icon::Exclamation);
    accept();
}

void frmPrefs::BtnCancel_Click() { reject(); }

// Opens help context 23.
void frmPrefs::cmdHelp_Click() { ShowHelp(23); }

// A FocusIn on any of the three path boxes marks that box. The event is always passed on to
// QDialog, so focus itself proceeds normally.
bool frmPrefs::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        for (int i = 1; i <= 3; ++i)
            if (watched == txtFilePath[static_cast<std::size_t>(i)]) txtFilePath_GotFocus(i);
    return QDialog::eventFilter(watched, e);
}
