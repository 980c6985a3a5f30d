// Record texts as the user meets them: never-assigned fields (NUL bytes)
// show and edit as empty texts, the boxes take what their fields hold,
// untouched fields keep their bytes, notes keep the CR LF line ends of the
// files; dates that are no calendar day show as empty texts.

#include "tests/common/WindowFixture.h"
#include "analysis/ModReports.h"
#include "platform/RecordText.h"
#include "workspace/ListTexts.h"
#include "studydesk/frmIntro.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmSelectRuns.h"
#include "studydesk/frmSelectStudy.h"
#include "studydesk/frmStartUp.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>

using namespace modMain;
using RecordCodec::DateSerial;
using RecordCodec::TimeSerial;

namespace {

constexpr int kNotesAt = 56, kNotesSize = 128;
constexpr int kStreetAt = 184, kStreetSize = 40;

QByteArray Padded(const QByteArray& text, int size) {
    return text + QByteArray(size - text.size(), ' ');
}

QByteArray WindowsStudy() {
    return TestSupport::HexFixture(TestSupport::DataFolder() + "records/StudyWindowsNotes.hex",
                                   int(StudyHeader::kSize + StudyRunEntry::kSize));
}

const QByteArray kWindowsNotes = QByteArray("Counted from the\r\nnorth\xA0" "corner");

}  // namespace

class RecordTextTest : public ProgramFixture {
protected:
    // The main window after a normal start; with the start-up screen, its
    // "Start a New LOS Study" button is clicked.
    frmMain& Start(bool startUpScreen) {
        WriteSettings(startUpScreen);
        if (startUpScreen)
            windows->On<frmStartUp>(
                [](frmStartUp& w) { QTest::mouseClick(w.NewTravelTimeBut, Qt::LeftButton); });
        WindowRegistry::Show<frmIntro>()->Dismiss();
        return WindowRegistry::Get<frmMain>();
    }
    // The Windows study opened from the command line, its run beside it.
    frmMain& OpenWindowsStudy() {
        WriteSettings(false);
        WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
        EXPECT_TRUE(TestSupport::WriteAll(group() + "Windows.ld2", WindowsStudy()));
        Environment::SetArguments({group() + QStringLiteral("Windows.ld2")});
        EXPECT_EQ(WindowRegistry::Show<frmIntro>(), nullptr);
        return WindowRegistry::Get<frmMain>();
    }
    // Save Study Now with one run in the study, answered Yes; the file's bytes.
    QByteArray SaveWithOneRun(frmMain& m, const QString& name) {
        WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
        StudyRunEntry e;
        e.RunFileName.Assign(QStringLiteral("R1"));
        StudyRuns.assign(1, StudyRunEntry{});
        StudyRuns.push_back(e);
        StudyRunNames.assign({QString(), QStringLiteral("R1")});
        Study.NumRuns = 1;
        m.txtStudyName->clear();
        QTest::keyClicks(m.txtStudyName, name);
        prompts->answers.push_back(Prompts::Answer::Yes);
        m.mnuSaveStudyNow->trigger();
        return TestSupport::ReadAll(CurrentStudyGroupPath + name + ".ld2");
    }
};

// A new study's never-assigned street and notes show as empty boxes that
// take typing; a box the user leaves alone keeps its NUL bytes, typed text
// is stored blank-padded, typed line ends as CR LF.
TEST_F(RecordTextTest, NeverAssignedFieldsEditAsEmptyBoxes) {
    struct Case {
        bool startUpScreen;  // false: the study a start without it holds
        bool typeStreet;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.startUpScreen ? "new study from the start-up screen" : "start-up screen off");
        WindowRegistry::DestroyAll();
        ResetState();
        frmMain& m = Start(c.startUpScreen);
        ASSERT_TRUE(Study.StreetName.IsNeverAssigned());
        ASSERT_TRUE(Study.StudyNotes.IsNeverAssigned() || c.startUpScreen);
        EXPECT_EQ(m.txtStreetName->text(), QString());
        EXPECT_EQ(m.StudyNotes->toPlainText(), QString());
        if (c.typeStreet) QTest::keyClicks(m.txtStreetName, QStringLiteral("Elm Street"));
        QTest::keyClicks(m.StudyNotes, QStringLiteral("North leg"));
        QTest::keyClick(m.StudyNotes, Qt::Key_Return);
        QTest::keyClicks(m.StudyNotes, QStringLiteral("wet"));

        // Each case saves a study of its own name: a second "Elm" would be
        // another study's file, which the save asks before replacing.
        const QByteArray file =
            SaveWithOneRun(m, c.startUpScreen ? QStringLiteral("Elm") : QStringLiteral("Oak"));
        ASSERT_EQ(file.size(), int(StudyHeader::kSize + StudyRunEntry::kSize));
        EXPECT_EQ(file.mid(kNotesAt, kNotesSize), Padded("North leg\r\nwet", kNotesSize));
        EXPECT_EQ(file.mid(kStreetAt, kStreetSize),
                  c.typeStreet ? Padded("Elm Street", kStreetSize) : QByteArray(kStreetSize, '\0'));
    }
}

// A box takes no more than its field holds; each line end of the notes
// counts as the two bytes it is stored as.
TEST_F(RecordTextTest, BoxesTakeWhatTheirFieldHolds) {
    frmMain& m = Start(false);
    QTest::keyClicks(m.txtStreetName, QString(45, QLatin1Char('s')));
    EXPECT_EQ(m.txtStreetName->text(), QString(40, QLatin1Char('s')));
    QTest::keyClicks(m.StudyNotes, QString(60, QLatin1Char('a')));
    QTest::keyClick(m.StudyNotes, Qt::Key_Return);
    QTest::keyClicks(m.StudyNotes, QString(70, QLatin1Char('b')));
    QTest::keyClick(m.StudyNotes, Qt::Key_Return);
    const QString fits = QString(60, QLatin1Char('a')) + "\n" + QString(66, QLatin1Char('b'));
    EXPECT_EQ(m.StudyNotes->toPlainText(), fits);
    // Room made by deleting takes typing again.
    QTest::keyClick(m.StudyNotes, Qt::Key_Backspace);
    QTest::keyClicks(m.StudyNotes, QStringLiteral("cd"));
    EXPECT_EQ(m.StudyNotes->toPlainText(), fits.chopped(1) + "c");

    const QByteArray file = SaveWithOneRun(m, QStringLiteral("Full"));
    EXPECT_EQ(file.mid(kNotesAt, kNotesSize), QByteArray(60, 'a') + "\r\n" + QByteArray(65, 'b') + "c");
    EXPECT_EQ(file.mid(kStreetAt, kStreetSize), QByteArray(40, 's'));

    // A paste takes what still fits.
    m.StudyNotes->selectAll();
    QTest::keyClick(m.StudyNotes, Qt::Key_Delete);
    QTest::keyClicks(m.StudyNotes, QString(100, QLatin1Char('x')));
    QGuiApplication::clipboard()->setText(QStringLiteral("12\n3456789"));
    QTest::keyClick(m.StudyNotes, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m.StudyNotes->toPlainText(), QString(100, QLatin1Char('x')) + "12\n3456789");
    QTest::keyClick(m.StudyNotes, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m.StudyNotes, Qt::Key_V, Qt::ControlModifier);  // 11 bytes, 6 fit
    EXPECT_EQ(m.StudyNotes->toPlainText(),
              QString(100, QLatin1Char('x')) + "12\n3456789" + "12\n3456789" + "12\n34");
}

// Notes the Windows program wrote with CR LF: opening and closing the study
// asks nothing and leaves the file as it was, also after an edit the user
// took back; a real edit is asked about and stored with CR LF.
TEST_F(RecordTextTest, WindowsNotesStayAsWrittenUntilEdited) {
    enum class Edit { None, TakenBack, Appended };
    for (const Edit edit : {Edit::None, Edit::TakenBack, Edit::Appended}) {
        SCOPED_TRACE(int(edit));
        WindowRegistry::DestroyAll();
        ResetState();
        prompts = std::make_unique<Prompts::ScriptedPrompts>();
        exits = std::make_unique<WindowRegistry::ExitRecorder>();
        frmMain& m = OpenWindowsStudy();
        EXPECT_EQ(RecordText::BoxText(m.StudyNotes), QStringLiteral("Counted from the\nnorth\u00A0corner"));
        EXPECT_EQ(m.txtStreetName->text(), QStringLiteral("Elm St"));
        m.StudyNotes->moveCursor(QTextCursor::End);
        if (edit == Edit::TakenBack) {
            QTest::keyClicks(m.StudyNotes, QStringLiteral("x"));
            QTest::keyClick(m.StudyNotes, Qt::Key_Backspace);
            m.StoreStudyFields();  // as a focus change would
        }
        if (edit == Edit::Appended) {
            QTest::keyClick(m.StudyNotes, Qt::Key_Return);
            QTest::keyClicks(m.StudyNotes, QStringLiteral("gate"));
            prompts->answers.push_back(Prompts::Answer::Yes);
        }
        m.mnuFileExit->trigger();

        const QByteArray file = TestSupport::ReadAll(group() + "Windows.ld2");
        if (edit != Edit::Appended) {
            EXPECT_EQ(prompts->Texts(), QStringList());
            EXPECT_EQ(file, WindowsStudy());
        } else {
            EXPECT_EQ(prompts->Texts(),
                      QStringList{QStringLiteral("One or more study parameters have changed.\n"
                                                 "     Do you want to save the study?")});
            EXPECT_EQ(file.mid(kNotesAt, kNotesSize),
                      Padded(kWindowsNotes + "\r\ngate", kNotesSize));
            EXPECT_EQ(file.mid(kStreetAt, kStreetSize), WindowsStudy().mid(kStreetAt, kStreetSize));
        }
    }
}

// A study with never-assigned notes and a created date that is no number:
// the chooser shows an empty date cell and no note glyphs.
TEST_F(RecordTextTest, StudyChooserShowsNeverAssignedNotesAsEmpty) {
    WriteSettings(false);
    (void)LoadPreferences();
    WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
    MakeStudy(QStringLiteral("Odd"), {{"R1", 0, 0, 0, 0, ""}}, false);
    Study.StudyNotes.Clear();
    Study.CreatedDate = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(SaveStudy(group(), QStringLiteral("Odd")));
    NewStudy();
    ASSERT_NE(WindowRegistry::Show<frmSelectStudy>(), nullptr);
    frmSelectStudy& c = WindowRegistry::Get<frmSelectStudy>();
    ASSERT_EQ(c.StudyGrid().MaxRows(), 1);
    EXPECT_EQ(c.StudyGrid().Text(1, 1), QStringLiteral(" Odd"));
    EXPECT_EQ(c.StudyGrid().Text(2, 1), QString());
    EXPECT_EQ(c.StudyGrid().Text(3, 1), QStringLiteral("1"));
    EXPECT_EQ(c.LblStudyNotes->text(), QString());
    EXPECT_EQ(CurrentStudyName, QString());  // the new study has no name
}

// A run whose RunDate is a NaN is still listed, with an empty date: in the
// group's run list, in the main window and in the report.
TEST_F(RecordTextTest, RunWithNaNDateIsListedWithoutDate) {
    WriteSettings(false);
    const QByteArray run = TestSupport::HexFixture(TestSupport::DataFolder() + "records/RunNaNDate.hex",
                                                   int(RunHeader::kSize));
    ASSERT_TRUE(TestSupport::WriteAll(group() + "CTR1.rd2", run));
    ASSERT_TRUE(ReadRunFile(CurRun, group(), QStringLiteral("CTR1"), false));
    ASSERT_TRUE(std::isnan(CurRun.RunDate));

    // The group's run list (the main window's Add Runs).
    GridModel list;
    SelectRuns::SetUpGrid(list);
    SelectRuns::FillRunGrid(list, group());
    ASSERT_EQ(list.MaxRows(), 1);
    EXPECT_EQ(SelectRuns::RowName(list, 1), QStringLiteral("CTR1"));
    EXPECT_EQ(list.Text(3, 1), QString());
    EXPECT_EQ(list.Text(4, 1), QStringLiteral("07:30"));
    EXPECT_EQ(list.Text(9, 1), QStringLiteral(" "));  // Notes never assigned

    // The main window's study with that run.
    MakeStudy(QStringLiteral("Counted"), {{"CTR1", 0, 0, 0, 0, ""}}, true);
    Environment::SetArguments({group() + QStringLiteral("Counted.ld2")});
    EXPECT_EQ(WindowRegistry::Show<frmIntro>(), nullptr);
    frmMain& m = WindowRegistry::Get<frmMain>();
    ASSERT_EQ(m.RunGrid().MaxRows(), 1);
    EXPECT_EQ(m.RunGrid().Text(1, 1), QStringLiteral(" CTR1"));
    EXPECT_EQ(m.RunGrid().Text(2, 1), QString());
    EXPECT_EQ(m.RunGrid().Text(3, 1), QStringLiteral("07:30"));
    EXPECT_EQ(ListTexts::ShortDateText(CurRun.RunDate), QString());
}

// A settings file whose last-study fields were never assigned (NUL bytes)
// names no last study: the start-up screen offers none.
TEST_F(RecordTextTest, NeverAssignedSettingsNamesAreNoNames) {
    WriteSettings(true);
    QByteArray bytes = TestSupport::ReadAll(settingsFile());
    bytes.replace(320, 160, QByteArray(160, '\0'));  // LastStudyGroupPath, LastStudyName
    ASSERT_TRUE(TestSupport::WriteAll(settingsFile(), bytes));
    bool offered = true;
    QString shown = QStringLiteral("?");
    windows->On<frmStartUp>([&](frmStartUp& w) {
        offered = w.MostRecentBut->isEnabled();
        shown = w.lblLastStudyName->text();
        QTest::mouseClick(w.NewTravelTimeBut, Qt::LeftButton);
    });
    WindowRegistry::Show<frmIntro>()->Dismiss();
    EXPECT_FALSE(offered);
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(LastStudyName, QString());
}
