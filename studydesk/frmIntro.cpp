#include "studydesk/frmIntro.h"

#include "platform/Environment.h"
#include "platform/FilePaths.h"
#include "platform/Prompts.h"
#include "platform/RecordCodec.h"
#include "workspace/ListTexts.h"
#include "workspace/ModMain.h"
#include "workspace/StudyView.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmStudySaveAs.h"
#include "workspace/Settings.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QLabel>
#include <QMouseEvent>

using namespace modMain;

frmIntro::frmIntro(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setFixedSize(480, 300);
    // A splash has no frame for a window manager to place: centre it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 64, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    // The splash picture: the program's name over a road drawn in text.
    auto* title = new QLabel(QStringLiteral("Korvane"), this);
    QFont big(QStringLiteral("Arial"), 36, QFont::Bold);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 50, 480, 70);
    auto* sub = new QLabel(QStringLiteral("Intersection control delay from travel-time runs"), this);
    sub->setAlignment(Qt::AlignCenter);
    sub->setGeometry(0, 125, 480, 24);
    lblversion = new QLabel(this);
    lblversion->setAlignment(Qt::AlignCenter);
    lblversion->setGeometry(0, 160, 480, 24);
    lblStatus = new QLabel(QStringLiteral("Click anywhere to clear form or wait n seconds."), this);
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->setGeometry(0, 250, 480, 24);
    // Clicks on the labels reach the window.
    for (QLabel* l : findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);

    tmrTimer.setInterval(1000);
    connect(&tmrTimer, &QTimer::timeout, this, [this] { tmrTimer_Timer(); });
}

namespace {

// A study path typed in a terminal may be relative to the folder the
// program was started in: it is made whole, since the settings remember the
// study's folder and a later start may be from anywhere. A path without a
// folder stays as it is (the settings' own study opens).
QString WholeStudyPath(const QString& line) {
    if (line.startsWith(QLatin1Char('/')) || !line.contains(QLatin1Char('/'))) return line;
    return QDir::cleanPath(FilePaths::WithSlash(Environment::WorkingFolder()) + line);
}

}  // namespace

void frmIntro::Form_Load() {
    done_ = false;
    QString line = WholeStudyPath(RecordCodec::TrimBlanks(Environment::CommandLine()));
    lblversion->setText(QStringLiteral("v%1.%2.%3")
                            .arg(Environment::VersionMajor())
                            .arg(Environment::VersionMinor())
                            .arg(Environment::VersionRevision()));
    if (StudyView::IsStudyCommandLine(line) && CommandLineStudyFits(line)) {
        done_ = true;
        close();
        LoadPreferences();
        SplitStudyPath(line);
        (void)LoadStudy(CurrentStudyGroupPath, CurrentStudyName);  // missing: beep, new study
        OpenedFromCommandLine = true;
        WindowRegistry::Show<frmMain>();
        return;
    }
    // No study path, or one refused: the normal start.
    show();
    Count = 10;
    tmrTimer.start();
}

bool frmIntro::CommandLineStudyFits(const QString& line) {
    QString path = line;
    QString folder, name;
    // Without a folder the settings' own study opens, which they hold already.
    if (!StudyView::SplitStudyPath(path, folder, name)) return true;
    // A name with a blank at either end is the study of its own file (it is
    // kept as it is, and never remembered as the most recent study).
    if (const FilePaths::NameCheck check =
            FilePaths::CheckName(name, StudySaveAs::kStudyNameCapacity);
        !check.ok()) {
        Prompts::MsgBox(FilePaths::NameCheckText(check, name), Prompts::Buttons::OK,
                        Prompts::Icon::Exclamation);
        return false;
    }
    return CheckSettingsFolder(folder);  // tells the user why not
}

void frmIntro::SplitStudyPath(QString& path) {
    StudyView::SplitStudyPath(path, CurrentStudyGroupPath, CurrentStudyName);
}

void frmIntro::tmrTimer_Timer() {
    --Count;
    lblStatus->setText(QStringLiteral("Click anywhere to clear form or wait ") +
                       ListTexts::NumberText(Count) + QStringLiteral(" seconds."));
    if (Count <= 0) {
        tmrTimer.stop();
        OpenMainWindow();
    }
}

void frmIntro::Dismiss() { OpenMainWindow(); }

void frmIntro::OpenMainWindow() {
    if (done_) return;  // a click and the last tick open it once
    done_ = true;
    tmrTimer.stop();
    close();
    WindowRegistry::Show<frmMain>();
}

void frmIntro::mousePressEvent(QMouseEvent* e) {
    e->accept();
    Dismiss();
}

void frmIntro::keyPressEvent(QKeyEvent* e) {
    if (!e->text().isEmpty() && e->text().at(0).isPrint()) {
        e->accept();
        Dismiss();
        return;
    }
    QWidget::keyPressEvent(e);
}
