// Keeping the user's study whole, tried as a person tries it: a name typed
// into the name box becomes one file, a saved study is never emptied by a
// default answer, a cancelled filing screen leaves the study where it was,
// and a save question is answered only by Yes or No. Also the window details
// met on the way: the main window's place, the study chooser's details, the
// start-up screen, the stop-delay titles and the preferences' check boxes.

#include "tests/common/WindowFixture.h"
#include "studydesk/CounterCommands.h"
#include "intake/frmUploadData.h"
#include "workspace/StudyView.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmPrefs.h"
#include "studydesk/frmSelectStudy.h"
#include "studydesk/frmStartUp.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace modMain;

namespace {

class StudySafetyTest : public ProgramFixture {
protected:
    frmMain& Open() {
        WriteSettings(false);
        WindowRegistry::Show<frmMain>();
        return WindowRegistry::Get<frmMain>();
    }
    // The unnamed study the program starts with ("blank"), holding two runs
    // the user added, never saved.
    void UnnamedStudyWithRuns(frmMain& m) {
        WriteRun(QStringLiteral("A"), 6, 15, 7, 0, 1200);
        WriteRun(QStringLiteral("B"), 6, 15, 8, 0, 1300);
        MakeStudy(QStringLiteral("blank"), {{"A", 0, 0, 0, 0, ""}, {"B", 0, 0, 0, 0, ""}},
                  false);
        m.ShowStudy();
    }
    static void TypeName(frmMain& m, const QString& text) {
        m.txtStudyName->clear();
        QTest::keyClicks(m.txtStudyName, text);
    }
    QStringList StudyFiles(const QString& folder) const {
        return QDir(folder).entryList({QStringLiteral("*.ld2")}, QDir::Files, QDir::Name);
    }
};

// ---- one study name, one file ---------------------------------------------

TEST_F(StudySafetyTest, TypedNameBecomesOneFileAndTheExitAsksNothingMore) {
    const QString n32 = QStringLiteral("Elm Street at Main Avenue AM 032");
    const QString n33 = n32 + QLatin1Char('X');
    const QString n40 = QStringLiteral("Elm Street at Main Avenue AM Peak 040 40");
    ASSERT_EQ(n32.size(), 32);
    ASSERT_EQ(n40.size(), 40);
    struct Case {
        QString typed;
        QString file;  // the one study file afterwards; empty: refused, none
    };
    const Case cases[] = {
        {QStringLiteral("Peak "), QStringLiteral("Peak.ld2")},
        {QStringLiteral("  North Peak"), QStringLiteral("North Peak.ld2")},
        {n32, n32 + QStringLiteral(".ld2")},
        {n32 + QStringLiteral("  "), n32 + QStringLiteral(".ld2")},
        {n33, QString()},
        {n40, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TearDown();
        SetUp();
        for (const QString& f : StudyFiles(group())) QFile::remove(group() + f);
        frmMain& m = Open();
        UnnamedStudyWithRuns(m);
        TypeName(m, c.typed);
        prompts->answers = {Prompts::Answer::Yes};
        m.mnuSaveStudyNow->trigger();
        if (c.file.isEmpty()) {
            // Refused where it was typed, with a message; nothing written,
            // the box shows the name the study still has.
            ASSERT_EQ(prompts->log.size(), 1u);
            EXPECT_TRUE(prompts->log[0].text.contains(QStringLiteral("longer than 32 characters")))
                << prompts->log[0].text.toStdString();
            EXPECT_TRUE(prompts->log[0].text.contains(QStringLiteral("keeps the name \"blank\"")));
            EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("blank"));
            EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
            EXPECT_TRUE(StudyFiles(group()).isEmpty());
            prompts->answers = {Prompts::Answer::Yes};  // the exit offers it under "blank"
            m.mnuFileExit->trigger();
            EXPECT_EQ(StudyFiles(group()), QStringList{QStringLiteral("blank.ld2")});
            EXPECT_EQ(exits->calls, 1);
            continue;
        }
        ASSERT_EQ(prompts->log.size(), 1u);  // "Do you want to save study: ..."
        const QString name = c.file.chopped(4);
        EXPECT_EQ(prompts->log[0].text, QStringLiteral("Do you want to save study: ") + name +
                                            QStringLiteral("\n in Study Group: North ?"));
        EXPECT_EQ(m.txtStudyName->text(), name);  // as saved
        EXPECT_EQ(StudyFiles(group()), QStringList{c.file});
        const QByteArray bytes = TestSupport::ReadAll(group() + c.file);
        ASSERT_EQ(bytes.size(), 320 + 2 * 128);
        EXPECT_EQ(bytes.mid(2, 32), name.toLatin1().leftJustified(32, ' '));
        // The exit finds the file it was saved to: no question, even one a
        // reflex Yes would answer, and no second file.
        prompts->defaultAnswer = Prompts::Answer::Yes;
        m.mnuFileExit->trigger();
        EXPECT_EQ(prompts->log.size(), 1u) << prompts->LastText().toStdString();
        EXPECT_EQ(StudyFiles(group()), QStringList{c.file});
        EXPECT_EQ(TestSupport::ReadAll(group() + c.file), bytes);
        EXPECT_EQ(exits->calls, 1);
        EXPECT_EQ(LastStudyName, name);
    }
}

TEST_F(StudySafetyTest, NameLeftWithABlankIsTakenAsTheFileHasIt) {
    frmMain& m = Open();
    UnnamedStudyWithRuns(m);
    TypeName(m, QStringLiteral("Peak"));
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    prompts->log.clear();
    // A blank typed after the name, then the box is left: the same study.
    QTest::keyClick(m.txtStudyName, Qt::Key_End);
    QTest::keyClicks(m.txtStudyName, QStringLiteral(" "));
    m.txtStudyName_LostFocus();
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("Peak"));
    prompts->defaultAnswer = Prompts::Answer::Yes;
    m.mnuStartNewStudy->trigger();  // nothing changed: nothing asked
    EXPECT_TRUE(prompts->log.empty()) << prompts->LastText().toStdString();
    EXPECT_EQ(StudyFiles(group()), QStringList{QStringLiteral("Peak.ld2")});
}

// ---- a saved study is never emptied by a default answer --------------------

class ImportedStudyTest : public StudySafetyTest {
protected:
    void SetUp() override {
        StudySafetyTest::SetUp();
        CounterCommands::Install();
        WriteSettings(false);
        CounterCommands::ConnectMainWindow(WindowRegistry::Get<frmMain>());
        WindowRegistry::Show<frmMain>();
        TempRunsPath = tmp.file(QStringLiteral("Temp/"));
        StudyGroupRootPath = root();
    }
    void TearDown() override {
        frmStartUp::ImportFlows() = {};
        StudySafetyTest::TearDown();
    }
};

TEST_F(ImportedStudyTest, ImportThenNewWithTheDefaultAnswerKeepsTheSavedStudy) {
    frmMain& m = WindowRegistry::Get<frmMain>();
    UnnamedStudyWithRuns(m);
    // A run waiting in the temporary folder, filed with OK.
    CurRun = EmptyRun;
    CurRun.CalConstant = 1000;
    ASSERT_TRUE(WriteRunFile(TempRunsPath, QStringLiteral("T1")));
    windows->On<frmUploadData>([](frmUploadData& w) { QTest::mouseClick(w.BtnUploadOk, Qt::LeftButton); });
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuProcessTempRuns->trigger();
    ASSERT_EQ(prompts->Texts(), QStringList{QStringLiteral(
                                    "This study has not been saved yet.\n  Do you want to save the study?")});
    const QString file = group() + QStringLiteral("blank.ld2");
    const QByteArray saved = TestSupport::ReadAll(file);
    ASSERT_EQ(saved.size(), 576);
    EXPECT_EQ(saved.mid(42, 2), QByteArray("\x02\x00", 2));  // two runs
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("blank"));
    EXPECT_EQ(Study.NumRuns, 0);

    // The new empty study shares the name but not the file: New, another
    // import and the exit ask nothing, and a reflex Yes replaces nothing.
    prompts->log.clear();
    prompts->defaultAnswer = Prompts::Answer::Yes;
    m.mnuStartNewStudy->trigger();
    windows->On<frmUploadData>([](frmUploadData& w) { QTest::mouseClick(w.BtnUploadOk, Qt::LeftButton); });
    m.mnuProcessTempRuns->trigger();
    EXPECT_TRUE(prompts->log.empty()) << prompts->LastText().toStdString();
    EXPECT_EQ(TestSupport::ReadAll(file), saved);

    // Runs added to the new "blank" study: the exit offers it, and says so
    // before its Yes would replace the other study's file; Enter on that
    // question answers No.
    MakeStudy(QStringLiteral("blank"), {{"A", 0, 0, 0, 0, ""}}, false);
    m.ShowStudy();
    prompts->answers = {Prompts::Answer::Yes};
    prompts->answerBox = TestSupport::PressEnter;
    m.mnuFileExit->trigger();
    prompts->answerBox = nullptr;
    ASSERT_EQ(prompts->log.size(), 2u);
    EXPECT_EQ(prompts->log[1].text,
              QStringLiteral("Another study named \"blank\" is already saved in Study Group: North\n"
                             "Do you want to replace that study with this one?"));
    EXPECT_EQ(prompts->log[1].buttons, Prompts::Buttons::YesNoDefaultNo);
    EXPECT_EQ(exits->calls, 0);  // kept open: neither study is lost
    EXPECT_EQ(TestSupport::ReadAll(file), saved);
    prompts->answers = {Prompts::Answer::No};
    m.mnuFileExit->trigger();
    EXPECT_EQ(exits->calls, 1);
    EXPECT_EQ(TestSupport::ReadAll(file), saved);
}

TEST_F(StudySafetyTest, SaveStudyNowSaysSoBeforeReplacingAnotherStudysFile) {
    frmMain& m = Open();
    UnnamedStudyWithRuns(m);
    ASSERT_TRUE(TestSupport::WriteAll(group() + QStringLiteral("Peak.ld2"), QByteArray(320, 'o')));
    TypeName(m, QStringLiteral("Peak"));
    prompts->answers = {Prompts::Answer::Yes, Prompts::Answer::No};
    m.mnuSaveStudyNow->trigger();
    ASSERT_EQ(prompts->log.size(), 2u);
    EXPECT_TRUE(prompts->log[1].text.startsWith(QStringLiteral("Another study named \"Peak\"")));
    EXPECT_EQ(TestSupport::ReadAll(group() + QStringLiteral("Peak.ld2")), QByteArray(320, 'o'));
    // Yes to both: replaced, and from then on it is this study's file.
    prompts->answers = {Prompts::Answer::Yes, Prompts::Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    EXPECT_EQ(TestSupport::ReadAll(group() + QStringLiteral("Peak.ld2")).size(), 576);
    prompts->log.clear();
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    EXPECT_EQ(prompts->log.size(), 1u);  // its own file: no second question
}

// ---- Cancel in the filing screen leaves the study as it was -----------------

TEST_F(ImportedStudyTest, CancelledFilingKeepsTheStudysNameAndFolder) {
    frmMain& m = WindowRegistry::Get<frmMain>();
    // A study outside the study-group root, saved there.
    const QString elsewhere = tmp.file(QStringLiteral("Elsewhere/"));
    QDir().mkpath(elsewhere);
    CurRun = EmptyRun;
    CurRun.RunDate = RecordCodec::DateSerial(2008, 6, 15);
    CurRun.Length = 900;
    ASSERT_TRUE(WriteRunFile(elsewhere, QStringLiteral("E1")));
    MakeStudy(QStringLiteral("Away"), {{"E1", 0, 0, 0, 0, ""}}, false);
    CurrentStudyGroupPath = elsewhere;
    ASSERT_TRUE(SaveStudy(elsewhere, QStringLiteral("Away")));
    m.ShowStudy();

    windows->On<frmUploadData>([](frmUploadData& w) {
        EXPECT_EQ(w.SelectedGroupPath, modMain::StudyGroupRootPath);  // the tree starts at the root
        QTest::mouseClick(w.btnUploadCancel, Qt::LeftButton);
    });
    m.mnuProcessTempRuns->trigger();
    windows->On<frmUploadData>([](frmUploadData& w) { w.close(); });
    m.mnuProcessTempRuns->trigger();
    EXPECT_EQ(CurrentStudyGroupPath, elsewhere);
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Away"));

    // The run is still found where it is, and Save writes where the study came from.
    m.ShowStudy();
    EXPECT_EQ(m.RunGrid().Text(2, 1), QStringLiteral("06/15/08"));
    m.txtStreetName->setText(QStringLiteral("Elm"));
    prompts->answers = {Prompts::Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    EXPECT_FALSE(prompts->Texts().join(QLatin1Char('|')).contains(QStringLiteral("Missing Run File")));
    EXPECT_TRUE(StudyFiles(root()).isEmpty());
    EXPECT_EQ(StudyFiles(elsewhere), QStringList{QStringLiteral("Away.ld2")});
    StudyHeader h;
    std::vector<QString> names;
    ASSERT_TRUE(ReadStudySummary(elsewhere, QStringLiteral("Away"), h, names));
    EXPECT_EQ(h.StreetName.Trimmed(), QStringLiteral("Elm"));

    // OK: the new study lies in the root, as the filing screen says.
    windows->On<frmUploadData>([](frmUploadData& w) { QTest::mouseClick(w.BtnUploadOk, Qt::LeftButton); });
    m.mnuProcessTempRuns->trigger();
    EXPECT_EQ(CurrentStudyGroupPath, root());
    EXPECT_EQ(CurrentStudyName, QStringLiteral("blank"));
}

// ---- Escape never answers a Yes/No question --------------------------------

TEST_F(StudySafetyTest, EscapeAndCloseLeaveTheRealExitQuestionOpen) {
    frmMain& m = Open();
    UnnamedStudyWithRuns(m);
    prompts.reset();  // the real message box from here on
    QString asked;
    bool openAfterEscape = false, openAfterClose = false;
    int tries = 0;
    std::function<void()> answer = [&] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        if (!box) {
            if (++tries < 100) QTimer::singleShot(0, answer);
            return;
        }
        asked = box->text();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
        openAfterEscape = box->isVisible();
        box->close();
        openAfterClose = box->isVisible();
        if (box->isVisible()) QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        if (box->isVisible()) box->done(0);  // never leave a test waiting
    };
    QTimer::singleShot(0, answer);
    m.mnuFileExit->trigger();
    EXPECT_EQ(asked, QStringLiteral("This study has not been saved yet.\n  Do you want to save the study?"));
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterClose);
    // Answered Yes in the end: saved, then the program ended.
    EXPECT_EQ(StudyFiles(group()), QStringList{QStringLiteral("blank.ld2")});
    EXPECT_EQ(exits->calls, 1);
}

// ---- window details ---------------------------------------------------------

TEST_F(StudySafetyTest, MainWindowIsLaidOutAndCentredBeforeTheStartUpScreen) {
    // The place: centred in the available area, never off its top or left.
    EXPECT_EQ(StudyView::CentredOrigin(QSize(809, 620), QRect(0, 0, 1280, 994)), QPoint(235, 187));
    EXPECT_EQ(StudyView::CentredOrigin(QSize(809, 620), QRect(0, 30, 1280, 994)), QPoint(235, 217));
    EXPECT_EQ(StudyView::CentredOrigin(QSize(1400, 1100), QRect(10, 20, 1280, 994)), QPoint(10, 20));

    WriteSettings(true);
    QRect seen;
    int detailsHeight = 0;
    bool visible = false;
    windows->On<frmStartUp>([&](frmStartUp& w) {
        frmMain& m = WindowRegistry::Get<frmMain>();
        visible = m.isVisible();
        seen = m.frameGeometry();
        detailsHeight = m.FrStudyDetails->height();
        EXPECT_TRUE(w.windowTitle().trimmed().isEmpty());  // no title, not the program's name
        EXPECT_FALSE(w.windowTitle().isEmpty());
        w.NewTravelTimeBut->click();
    });
    WindowRegistry::Show<frmMain>();
    frmMain& m = WindowRegistry::Get<frmMain>();
    EXPECT_TRUE(visible);
    EXPECT_EQ(detailsHeight, m.CurrentLayout().detailsHeight / 15);
    EXPECT_EQ(seen.size(), m.frameGeometry().size());  // already at its size
    EXPECT_GE(seen.height(), m.FrStudyDetails->geometry().bottom());
    const QRect avail = m.screen()->availableGeometry();
    EXPECT_EQ(seen.topLeft(), StudyView::CentredOrigin(seen.size(), avail));
}

TEST_F(StudySafetyTest, RatioTitleShowsWhole) {
    frmMain& m = Open();
    m.frStopDelayStats->show();
    QLabel* title = nullptr;
    for (QLabel* l : m.frStopDelayStats->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("Ratio of Control to Stop Delay")) title = l;
    ASSERT_NE(title, nullptr);
    const QRect r = title->geometry();
    // Every word on its lines inside the label, the label inside its frame
    // and above its figure.
    EXPECT_TRUE(title->wordWrap());
    EXPECT_LE(title->heightForWidth(r.width()), r.height());
    QFontMetrics fm(title->font());
    for (const QString& word : title->text().split(QLatin1Char(' ')))
        EXPECT_LE(fm.horizontalAdvance(word), r.width());
    EXPECT_TRUE(m.frStopDelayStats->rect().contains(r));
    EXPECT_LT(r.bottom(), m.lblControl2StopRatio->geometry().top());
}

TEST_F(StudySafetyTest, StudyChooserShowsDetailsAtEveryOpening) {
    frmMain& m = Open();
    bool first = false, second = false, frameShown = false;
    windows->On<frmSelectStudy>([&](frmSelectStudy& w) {
        first = w.ChkBoxShowDetails->isChecked();
        QTest::mouseClick(w.ChkBoxShowDetails, Qt::LeftButton, {},
                          QPoint(8, w.ChkBoxShowDetails->height() / 2));  // the user unticks it
        EXPECT_FALSE(w.ChkBoxShowDetails->isChecked());
        EXPECT_TRUE(w.FrStudyDetails->isHidden());
    });
    m.mnuOpenExistingStudy->trigger();
    windows->On<frmSelectStudy>([&](frmSelectStudy& w) {
        second = w.ChkBoxShowDetails->isChecked();
        frameShown = !w.FrStudyDetails->isHidden();
    });
    m.mnuOpenExistingStudy->trigger();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(frameShown);
}

TEST_F(StudySafetyTest, StartUpFramesShowAPictureEach) {
    frmStartUp w;
    const QLabel* pictures[] = {w.picCounter, w.picGPS, w.picOBD};
    const QPushButton* buttons[][2] = {{w.ReadZKDBut, w.cmdProcessZKDDataBut},
                                       {w.cmdProcessSextanData, w.cmdProcessQuorvinData},
                                       {w.cmdProcessTorvekData, w.cmdProcessDreskelData}};
    std::vector<QImage> images;
    for (int i = 0; i < 3; ++i) {
        const QLabel* p = pictures[i];
        ASSERT_FALSE(p->pixmap().isNull());
        // Beside the frame's buttons, inside the frame.
        EXPECT_EQ(p->parentWidget(), buttons[i][0]->parentWidget());
        EXPECT_TRUE(p->parentWidget()->rect().contains(p->geometry()));
        for (const QPushButton* b : buttons[i]) EXPECT_FALSE(b->geometry().intersects(p->geometry()));
        const QImage img = p->pixmap().toImage();
        int drawn = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) drawn += qAlpha(img.pixel(x, y)) > 0;
        EXPECT_GT(drawn, img.width() * img.height() / 5);
        images.push_back(img);
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[1], images[2]);
    EXPECT_NE(images[0], images[2]);
}

TEST_F(StudySafetyTest, ReportOptionCaptionsStandOnBlue) {
    WriteSettings(false);
    (void)LoadPreferences();
    frmPrefs w;
    w.Form_Load();
    const QColor blue(0, 128, 192);
    for (QCheckBox* c : {w.chkRepOpt0, w.chkRepOpt6}) {
        SCOPED_TRACE(c->text().toStdString());
        const QImage img = c->grab().toImage();
        ASSERT_FALSE(img.isNull());
        // The background beyond the caption is blue, and the caption is
        // drawn in light pixels on it.
        EXPECT_EQ(QColor(img.pixel(img.width() - 3, img.height() / 2)), blue);
        int light = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) light += qGray(img.pixel(x, y)) > 200;
        EXPECT_GT(light, 10);
    }
}

}  // namespace
