// The study workspace as a user meets it: every way out offers the work for
// saving, a name that cannot be stored is never handed on, what is typed is
// stored as typed or refused where it is typed, Save As asks before it
// replaces another study, and the windows show true details: a study's
// date, the selected study's notes, an untouched study's lists, each run
// row's own colour.

#include "tests/common/GridClicks.h"
#include "tests/common/WindowFixture.h"
#include "intake/frmUploadData.h"
#include "platform/RecordText.h"
#include "studydesk/frmIntro.h"
#include "studydesk/frmMain.h"
#include "studydesk/frmSelectRuns.h"
#include "studydesk/frmSelectStudy.h"
#include "studydesk/frmStartUp.h"
#include "studydesk/frmStudySaveAs.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <cstdio>

#include <unistd.h>

using namespace modMain;
using Prompts::Answer;

namespace {

constexpr int kNotesAt = 56, kNotesSize = 128;
constexpr int kStreetAt = 184, kStreetSize = 40;
constexpr int kDirectionAt = 224, kLaneAt = 247;

const QString kChanged =
    QStringLiteral("One or more study parameters have changed.\n     Do you want to save the study?");

QByteArray Padded(const QByteArray& text, int size) {
    return text + QByteArray(size - text.size(), ' ');
}

std::int16_t I16At(const QByteArray& file, int at) {
    return RecordCodec::GetI16(reinterpret_cast<const unsigned char*>(file.constData()) + at);
}

using TestSupport::ClickRow;

// Typing as a keyboard does: one key per character, the character as the
// key's text (QTest::keyClicks takes Latin-1 letters only).
void Type(QWidget* box, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

int RowNamed(const GridModel& g, const QString& name) {
    for (int r = 1; r <= g.MaxRows(); ++r)
        if (g.Text(1, r) == QLatin1Char(' ') + name) return r;
    return 0;
}

}  // namespace

class StudyTruthTest : public ProgramFixture {
protected:
    // The study `name`, saved with these runs and `prepare` applied, opened
    // from the command line as a user double-clicks it.
    frmMain& OpenSaved(const QString& name, const std::vector<Entry>& entries,
                       const std::function<void()>& prepare = {}) {
        WriteSettings(false);
        for (const Entry& e : entries)
            if (!QFile::exists(group() + QString::fromLatin1(e.name) + ".rd2"))
                WriteRun(QString::fromLatin1(e.name), 6, 15, 7, 30, 1500);
        MakeStudy(name, entries, false);
        if (prepare) prepare();
        EXPECT_TRUE(SaveStudy(group(), name));
        ResetState();
        Environment::SetArguments({group() + name + QStringLiteral(".ld2")});
        EXPECT_EQ(WindowRegistry::Show<frmIntro>(), nullptr);
        return WindowRegistry::Get<frmMain>();
    }
    QByteArray File(const QString& name) const { return TestSupport::ReadAll(group() + name); }
    // File > Open Existing Study: a click on the study `name`, Select, then
    // Cancel. Returns whether Select left the chooser open; `listing` gets
    // what was said as the chooser opened, the prompts' log only what
    // Select said.
    bool SelectThenCancel(frmMain& m, const QString& name, QStringList* listing = nullptr) {
        bool stayedOpen = false;
        windows->On<frmSelectStudy>([&](frmSelectStudy& c) {
            if (listing) *listing = prompts->Texts();
            const int row = RowNamed(c.StudyGrid(), name);
            ASSERT_GT(row, 0);
            ClickRow(c.vaSelStudy, row);
            prompts->log.clear();
            QTest::mouseClick(c.BtnOk, Qt::LeftButton);
            stayedOpen = WindowRegistry::IsOpen<frmSelectStudy>();
            QTest::mouseClick(c.BtnCancel, Qt::LeftButton);
        });
        m.mnuOpenExistingStudy->trigger();
        return stayedOpen;
    }
    void Restart() {
        TearDown();
        SetUp();
    }
};

// ---- 1. the start-up screen's Exit --------------------------------------------

// Edits made to an open study, then the toolbar's StartUp and the screen's
// Exit: the question File > Exit asks. Yes saves the edits, No ends without
// them; a save that fails keeps the program and the screen open.
TEST_F(StudyTruthTest, StartUpExitOffersTheEditedStudyForSaving) {
    enum class Way { Yes, No, SaveFails };
    for (const Way way : {Way::Yes, Way::No, Way::SaveFails}) {
        SCOPED_TRACE(int(way));
        Restart();
        frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 0, 0, 0, 0, ""}});
        const QByteArray before = File("Peak.ld2");
        m.txtStreetName->selectAll();
        QTest::keyClicks(m.txtStreetName, QStringLiteral("Elm Street"));
        m.StudyNotes->selectAll();
        QTest::keyClicks(m.StudyNotes, QStringLiteral("Wet road"));

        bool stayedOpen = false;
        windows->On<frmStartUp>([&](frmStartUp& w) {
            if (way == Way::SaveFails) {
                {
                    TestSupport::FullDisk full(100);  // the study file takes 448 bytes
                    ASSERT_TRUE(full.ok());
                    prompts->answers = {Answer::Yes};
                    QTest::mouseClick(w.CancelBut, Qt::LeftButton);
                }
                stayedOpen = WindowRegistry::IsOpen<frmStartUp>() && WindowRegistry::IsOpen<frmMain>() &&
                             exits->calls == 0;
                prompts->answers = {Answer::No};  // then the user leaves without saving
            } else {
                prompts->answers = {way == Way::Yes ? Answer::Yes : Answer::No};
            }
            QTest::mouseClick(w.CancelBut, Qt::LeftButton);
        });
        m.tbrButton[13]->trigger();

        ASSERT_FALSE(prompts->Texts().isEmpty());
        EXPECT_EQ(prompts->Texts().first(), kChanged);
        EXPECT_EQ(exits->calls, 1);
        const QByteArray after = File("Peak.ld2");
        if (way == Way::Yes) {
            EXPECT_EQ(after.mid(kStreetAt, kStreetSize), Padded("Elm Street", kStreetSize));
            EXPECT_EQ(after.mid(kNotesAt, kNotesSize), Padded("Wet road", kNotesSize));
        } else {
            EXPECT_EQ(after, before);
        }
        if (way == Way::SaveFails) {
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(prompts->Texts().size(), 3);
            EXPECT_TRUE(prompts->Texts()[1].startsWith(QStringLiteral("The study \"Peak\" could not be saved")))
                << prompts->Texts()[1].toStdString();
            EXPECT_EQ(prompts->Texts()[2], kChanged);
        } else {
            EXPECT_EQ(prompts->Texts().size(), 1);
        }
        EXPECT_EQ(LastStudyName, QStringLiteral("Peak"));
    }
}

// ---- 2. names that cannot be stored -------------------------------------------

// Add Run(s) with a run named outside Windows-1252 and one longer than a
// study entry holds: both are refused with a message and not added; the
// rest of the choice is, and the saved study holds only names it can hold.
TEST_F(StudyTruthTest, RunNamesTheStudyCannotStoreAreNotAdded) {
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 100, 900, 12, 2, "B"}});
    WriteRun(QStringLiteral("B"), 6, 15, 8, 0, 1300);
    const QString polish = QStringLiteral("\u0141\u00f3d\u017a 1");
    const QString longName = QString(81, QLatin1Char('L'));
    ASSERT_TRUE(QFile::copy(group() + "B.rd2", group() + polish + ".rd2"));
    ASSERT_TRUE(QFile::copy(group() + "B.rd2", group() + longName + ".rd2"));

    QStringList listing;
    windows->On<frmSelectRuns>([&](frmSelectRuns& w) {
        listing = prompts->Texts();
        GridModel& g = w.Grid();
        ASSERT_EQ(g.MaxRows(), 4);
        EXPECT_TRUE(SelectRuns::IsMarked(g, RowNamed(g, QStringLiteral("A"))));
        for (const QString& name : {QStringLiteral("B"), polish, longName}) {
            const int row = RowNamed(g, name);
            ASSERT_GT(row, 0) << name.toStdString();
            EXPECT_FALSE(SelectRuns::IsMarked(g, row));
            ClickRow(w.vaSelRuns, row);
            EXPECT_TRUE(g.IsRowSelected(row));
        }
        QTest::mouseClick(w.BtnSelect, Qt::LeftButton);
    });
    prompts->log.clear();
    QTest::mouseClick(m.BtnAddRun, Qt::LeftButton);

    // Listing, the chooser says it cannot use the name; Select says, in one
    // message, that neither is added.
    const QString polishRefused = QStringLiteral(
        "The name \"\u0141\u00f3d\u017a 1\" cannot be used: it contains characters that cannot be stored.");
    EXPECT_EQ(listing, QStringList{polishRefused + QStringLiteral("\nSuch a run cannot be added to a study.")});
    const QStringList said = prompts->Texts();
    ASSERT_EQ(said.size(), 2) << said.join(" | ").toStdString();
    // One message, in the order of the rows.
    EXPECT_EQ(said[1], QStringLiteral("The name \"") + longName +
                           QStringLiteral("\" cannot be used: it is longer than 80 characters.\n") +
                           polishRefused + QStringLiteral("\nThese runs are not added to the study."));
    EXPECT_EQ(SelectedRunNames, (std::vector<QString>{QString(), QStringLiteral("B")}));
    ASSERT_EQ(Study.NumRuns, 2);
    GridModel& g = m.RunGrid();
    ASSERT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.BackColour(-1, 1), 0xC0FFC0u);  // A, analysed
    EXPECT_EQ(g.BackColour(-1, 2), 0xC0C0FFu);  // B

    prompts->answers = {Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    const QByteArray file = File("Peak.ld2");
    ASSERT_EQ(file.size(), 320 + 2 * 128);
    EXPECT_EQ(file.mid(320 + 128, 80), Padded("B", 80));
    EXPECT_FALSE(file.contains('?'));
}

// Add Run(s) from another folder whose every selected row is refused (a
// version-1 run whose conversion is declined, a name the study cannot
// store): nothing is handed back, and the study stays in its own folder
// with its runs, so its rows, its caption and its untouched exit are as
// before.
TEST_F(StudyTruthTest, RunChooserWithEveryRowRefusedLeavesTheStudyWhereItIs) {
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"R1", 100, 900, 12, 2, "B"}});
    const QByteArray saved = File("Peak.ld2");
    const QString rowOfR1 = m.RunGrid().Text(2, 1);
    ASSERT_FALSE(rowOfR1.isEmpty());  // the run's date: its file was read
    const QString south = root() + QStringLiteral("South/");
    ASSERT_TRUE(QDir().mkpath(south));
    QByteArray old = TestSupport::HexFixture(TestSupport::DataFolder() + "records/RunHeaderV1.hex", 3840);
    ASSERT_TRUE(TestSupport::WriteAll(south + "V1.rdf", old + QByteArray(6, '\x01')));
    ASSERT_TRUE(QFile::copy(group() + "R1.rd2", south + QStringLiteral("\u0141\u00f3d\u017a 1.rd2")));
    Prefs.ConvertVer1Automatically = 0;

    windows->On<frmSelectRuns>([&](frmSelectRuns& w) {
        w.treSelectRuns_SelectionChange(QDir::cleanPath(south), true);
        ASSERT_EQ(w.Grid().MaxRows(), 2);
        ClickRow(w.vaSelRuns, 1);
        ClickRow(w.vaSelRuns, 2);
        ASSERT_EQ(w.Grid().SelectedCount(), 2);
        prompts->answers = {Answer::OK, Answer::No};  // the listing's message; no conversion
        QTest::mouseClick(w.BtnSelect, Qt::LeftButton);
    });
    QTest::mouseClick(m.BtnAddRun, Qt::LeftButton);
    EXPECT_EQ(SelectedRunNames, (std::vector<QString>{QString(), QStringLiteral("blank")}));
    EXPECT_EQ(CurrentStudyGroupPath, group());
    EXPECT_EQ(m.FrStudyDetails->title(), QStringLiteral(" Study Group: North"));
    ASSERT_EQ(m.RunGrid().MaxRows(), 1);
    EXPECT_EQ(m.RunGrid().Text(2, 1), rowOfR1);

    prompts->log.clear();
    prompts->defaultAnswer = Answer::Yes;  // a question would save
    m.mnuFileExit->trigger();
    EXPECT_EQ(prompts->Texts(), QStringList());
    EXPECT_EQ(exits->calls, 1);
    EXPECT_TRUE(File("Peak.ld2") == saved);
    EXPECT_FALSE(QFile::exists(south + "Peak.ld2"));
}

// File names the choosers cannot use, as files copied from elsewhere bring
// them: four outside Windows-1252, one ending with a blank, one that is not
// valid UTF-8 text, and a second file of a run ("B.RD2" beside "B.rd2").
// Each chooser names them all with their reasons in one message as it
// lists the folder, and opens nothing it cannot use.
TEST_F(StudyTruthTest, EveryUnusableNameIsListedWithItsReasonInOneMessage) {
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 100, 900, 12, 2, "B"}});
    WriteRun(QStringLiteral("B"), 6, 15, 8, 0, 1300);
    const QStringList foreign = {QStringLiteral("\u0141\u00f3d\u017a 1"), QStringLiteral("\u0141\u0105ka"),
                                 QStringLiteral("\u017buraw"), QStringLiteral("\u0106ma")};
    auto copyAs = [&](const QString& from, const QByteArray& rawName) {
        const QByteArray bytes = File(from);
        ASSERT_FALSE(bytes.isEmpty());
        const QByteArray path = QFile::encodeName(group()) + rawName;
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), f), std::size_t(bytes.size()));
        ASSERT_EQ(std::fclose(f), 0);
    };
    for (const QString& name : foreign + QStringList{QStringLiteral("R9 ")}) {
        copyAs(QStringLiteral("B.rd2"), name.toUtf8() + ".rd2");
        copyAs(QStringLiteral("Peak.ld2"), name.toUtf8() + ".ld2");
    }
    copyAs(QStringLiteral("B.rd2"), "Caf\xe9.rd2");
    copyAs(QStringLiteral("B.rd2"), "B.RD2");
    copyAs(QStringLiteral("Peak.ld2"), "St\xe9.ld2");
    // No QString names them, so the test folder could not remove them.
    struct RemoveRaw {
        QByteArray folder;
        ~RemoveRaw() {
            for (const char* name : {"Caf\xe9.rd2", "St\xe9.ld2"}) ::unlink((folder + name).constData());
        }
    } removeRaw{QFile::encodeName(group())};

    auto reasons = [&](const QStringList& listing, const QString& tail) {
        QStringList lines = listing.value(0).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.takeLast(), tail);
        return QSet<QString>(lines.begin(), lines.end());
    };
    QSet<QString> expected;
    for (const QString& name : foreign)
        expected << QStringLiteral("The name \"%1\" cannot be used: it contains characters that cannot be "
                                   "stored.").arg(name);
    expected << QStringLiteral("The name \"R9 \" cannot be used: it begins or ends with a blank.");
    const QString notUtf8 = QStringLiteral(
        "The name \"%1\" cannot be used: it is not valid UTF-8 text (shown with \\xhh for each byte "
        "that is not).");

    // The run chooser: every listed name has its row; the one no text can
    // name has none.
    QStringList listing;
    int rows = 0;
    windows->On<frmSelectRuns>([&](frmSelectRuns& w) {
        listing = prompts->Texts();
        rows = w.Grid().MaxRows();
        QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
    });
    prompts->log.clear();
    QTest::mouseClick(m.BtnAddRun, Qt::LeftButton);
    ASSERT_EQ(listing.size(), 1) << listing.join(" | ").toStdString();
    const QSet<QString> runReasons{
        notUtf8.arg(QStringLiteral("Caf\\xe9")),
        QStringLiteral("The folder \"%1\" holds more than one file for a run, their names differing "
                       "only in the letter case of the extension. Each run is listed once:")
            .arg(group()),
        QStringLiteral("\"B\" opens \"B.rd2\"; \"B.RD2\" is not used.")};
    EXPECT_EQ(reasons(listing, QStringLiteral("Such a run cannot be added to a study.")),
              expected + runReasons);
    EXPECT_EQ(rows, 2 + 5);  // A and B, and the five named above
    EXPECT_EQ(Study.NumRuns, 1);

    // The study chooser, the same.
    windows->On<frmSelectStudy>([&](frmSelectStudy& c) {
        listing = prompts->Texts();
        rows = c.StudyGrid().MaxRows();
        QTest::mouseClick(c.BtnCancel, Qt::LeftButton);
    });
    prompts->log.clear();
    m.mnuOpenExistingStudy->trigger();
    ASSERT_EQ(listing.size(), 1) << listing.join(" | ").toStdString();
    EXPECT_EQ(reasons(listing, QStringLiteral("Such a study cannot be opened.")),
              expected + QSet<QString>{notUtf8.arg(QStringLiteral("St\\xe9"))});
    EXPECT_EQ(rows, 1 + 5);
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Peak"));
}

// The study chooser refuses to open a study whose name the settings could
// not keep as the most recent study; the open study stays.
TEST_F(StudyTruthTest, StudyNameTheSettingsCannotStoreIsNotOpened) {
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 0, 0, 0, 0, ""}});
    const QString polish = QStringLiteral("\u0141\u00f3d\u017a");
    ASSERT_TRUE(QFile::copy(group() + "Peak.ld2", group() + polish + ".ld2"));
    EXPECT_TRUE(SelectThenCancel(m, polish));
    EXPECT_EQ(prompts->Texts(),
              QStringList{QStringLiteral("The name \"\u0141\u00f3d\u017a\" cannot be used: it "
                                         "contains characters that cannot be stored.")});
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Peak"));
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("Peak"));
    EXPECT_EQ(Study.NumRuns, 1);
}

// Run files whose names begin or end with a blank beside a run of the
// trimmed name: listed by their own names with their own headers and the
// reason they cannot be used, refused at Select, and never handed on as
// the run of the other file.
TEST_F(StudyTruthTest, RunNamesWithABlankAtEitherEndAreNeverTrimmedIntoAnother) {
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 100, 900, 12, 2, "B"}});
    WriteRun(QStringLiteral("R9"), 6, 15, 8, 0, 1500);
    for (const QString& name : {QStringLiteral("R9 "), QStringLiteral(" Lead")}) {
        WriteRun(QStringLiteral("tmp"), 7, 1, 9, 30, 700);
        ASSERT_TRUE(QFile::rename(group() + "tmp.rd2", group() + name + ".rd2"));
    }

    QStringList listing, lengths;
    windows->On<frmSelectRuns>([&](frmSelectRuns& w) {
        listing = prompts->Texts();
        GridModel& g = w.Grid();
        ASSERT_EQ(g.MaxRows(), 4);
        for (const QString& name : {QStringLiteral(" Lead"), QStringLiteral("R9 "), QStringLiteral("R9")}) {
            const int row = RowNamed(g, name);
            ASSERT_GT(row, 0) << name.toStdString();
            lengths << g.Text(5, row);
            ClickRow(w.vaSelRuns, row);
        }
        prompts->log.clear();
        QTest::mouseClick(w.BtnSelect, Qt::LeftButton);
    });
    QTest::mouseClick(m.BtnAddRun, Qt::LeftButton);

    const QString lead = QStringLiteral("The name \" Lead\" cannot be used: it begins or ends with a blank.");
    const QString r9 = QStringLiteral("The name \"R9 \" cannot be used: it begins or ends with a blank.");
    EXPECT_EQ(listing, QStringList{lead + "\n" + r9 + "\nSuch a run cannot be added to a study."});
    EXPECT_EQ(lengths, (QStringList{"700", "700", "1500"}));  // each file's own header
    EXPECT_EQ(prompts->Texts(),
              QStringList{lead + "\n" + r9 + "\nThese runs are not added to the study."});
    EXPECT_EQ(SelectedRunNames, (std::vector<QString>{QString(), QStringLiteral("R9")}));
    ASSERT_EQ(Study.NumRuns, 2);
    EXPECT_EQ(m.RunGrid().Text(4, 2), QStringLiteral("1500"));  // R9.rd2's own length

    prompts->answers = {Answer::Yes};
    m.mnuSaveStudyNow->trigger();
    const QByteArray file = File("Peak.ld2");
    ASSERT_EQ(file.size(), 320 + 2 * 128);
    EXPECT_EQ(file.mid(320 + 128, 80), Padded("R9", 80));
}

// A study file whose name begins or ends with a blank, beside the study of
// the trimmed name: the study chooser lists it with the reason and never
// opens it; opened from its own file (the command line), it is that file's
// study: an untouched exit asks nothing and writes nothing, also after the
// study chooser was closed with its close box, and the settings do not
// remember it as the most recent study under the other file's name.
TEST_F(StudyTruthTest, StudyNamesWithABlankAtEitherEndAreNeverTrimmedIntoAnother) {
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 0, 0, 0, 0, ""}});
    ASSERT_TRUE(QFile::copy(group() + "Peak.ld2", group() + "Sp .ld2"));
    ASSERT_TRUE(QFile::copy(group() + "Peak.ld2", group() + "Sp.ld2"));
    const QString refused = QStringLiteral("The name \"Sp \" cannot be used: it begins or ends with a blank.");
    QStringList listing;
    EXPECT_TRUE(SelectThenCancel(m, QStringLiteral("Sp "), &listing));
    EXPECT_EQ(listing, QStringList{refused + "\nSuch a study cannot be opened."});
    EXPECT_EQ(prompts->Texts(), QStringList{refused});
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Peak"));

    // Save As does not take the name into its box either: "Ok" would trim
    // it and save over "Sp.ld2".
    windows->On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        const int row = RowNamed(w.Grid(), QStringLiteral("Sp "));
        ASSERT_GT(row, 0);
        const QRect cell = w.vaSelStudy->visualRect(w.Grid().index(row - 1, 0));
        prompts->log.clear();
        QTest::mouseDClick(w.vaSelStudy->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_EQ(prompts->Texts(), QStringList{refused});
        EXPECT_EQ(w.TxtNewStudyName->text(), QStringLiteral("Peak"));
        QTest::mouseClick(w.BtnCancel, Qt::LeftButton);
    });
    m.mnuSaveStudyAs->trigger();

    // Opened from its own file.
    Restart();
    frmMain& opened = OpenSaved(QStringLiteral("Sp "), {{"A", 0, 0, 0, 0, ""}});
    ASSERT_EQ(OpenStudyFile, group() + "Sp .ld2");
    const QByteArray saved = File("Sp .ld2");
    windows->On<frmSelectStudy>([](frmSelectStudy& c) { c.close(); });  // the close box
    opened.mnuOpenExistingStudy->trigger();
    prompts->log.clear();
    prompts->defaultAnswer = Answer::Yes;  // a question would save
    opened.mnuFileExit->trigger();
    EXPECT_EQ(exits->calls, 1);
    EXPECT_EQ(prompts->Texts(), QStringList());
    EXPECT_EQ(File("Sp .ld2"), saved);
    EXPECT_EQ(File("Sp.ld2"), File("Peak.ld2"));
    (void)LoadPreferences();
    EXPECT_EQ(LastStudyName, QString());
}

// ---- 3. what is typed is what is stored ---------------------------------------

// Typed or pasted into the street, notes and save-as boxes: Windows-1252
// text is kept as typed; a character outside it is refused where it comes
// in (a beep per key, a message naming the characters for a paste), so the
// box shows exactly what the file then holds.
TEST_F(StudyTruthTest, BoxesShowExactlyWhatIsStored) {
    struct Case {
        const char* what;
        QString typed;   // keyClicks
        QString pasted;  // through the clipboard
        QString shown;
        int beeps;
        QString message;  // after a paste
    };
    const QString outside = QStringLiteral("\u0141\u00f3d\u017a \u2192 ok");
    const Case cases[] = {
        {"plain", QStringLiteral("Main St"), QString(), QStringLiteral("Main St"), 0, QString()},
        {"Windows-1252 letters and the euro", QStringLiteral("Stra\u00dfe \u20ac"), QString(),
         QStringLiteral("Stra\u00dfe \u20ac"), 0, QString()},
        {"a letter outside, typed", outside, QString(), QStringLiteral("\u00f3d  ok"), 3, QString()},
        {"a paste mixing both", QStringLiteral("at "), QStringLiteral("\u0141\u00f3d\u017a \u20ac ok \U0001F600"),
         QStringLiteral("at \u00f3d \u20ac ok "), 1,
         QStringLiteral("These characters cannot be stored, so they were left out: \u0141 \u017a \U0001F600")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 0, 0, 0, 0, ""}});
        for (QWidget* box : {static_cast<QWidget*>(m.txtStreetName), static_cast<QWidget*>(m.StudyNotes)}) {
            prompts->log.clear();
            if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
            else m.StudyNotes->selectAll();
            QTest::keyClick(box, Qt::Key_Delete);
            Type(box, c.typed);
            if (!c.pasted.isEmpty()) {
                QGuiApplication::clipboard()->setText(c.pasted);
                QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            }
            const QString text = box == m.txtStreetName ? m.txtStreetName->text()
                                                        : RecordText::BoxText(m.StudyNotes);
            EXPECT_EQ(text, c.shown);
            EXPECT_EQ(prompts->Beeps(), c.beeps);
            EXPECT_EQ(prompts->Count(Prompts::Kind::MessageBox), c.message.isEmpty() ? 0 : 1);
            if (!c.message.isEmpty()) {
                EXPECT_EQ(prompts->LastText(), c.message);
            }
        }
        prompts->answers = {Answer::Yes};
        m.mnuSaveStudyNow->trigger();
        const QByteArray file = File("Peak.ld2");
        const QByteArray stored = RecordCodec::ToCp1252(c.shown);
        EXPECT_EQ(file.mid(kStreetAt, kStreetSize), Padded(stored, kStreetSize));
        EXPECT_EQ(file.mid(kNotesAt, kNotesSize), Padded(stored, kNotesSize));
        // Opened again, the boxes show what they showed.
        prompts->log.clear();
        prompts->defaultAnswer = Answer::Yes;  // a question would save again
        m.mnuFileExit->trigger();
        EXPECT_EQ(prompts->Texts(), QStringList());
    }

    // The save-as name box: a pasted name keeps what a file and the study
    // can carry, and the study is saved under exactly that.
    Restart();
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 0, 0, 0, 0, ""}});
    windows->On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        w.TxtNewStudyName->selectAll();
        QGuiApplication::clipboard()->setText(QStringLiteral("\u0141\u00f3d\u017a"));
        QTest::keyClick(w.TxtNewStudyName, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(w.TxtNewStudyName->text(), QStringLiteral("\u00f3d"));
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    });
    m.mnuSaveStudyAs->trigger();
    EXPECT_TRUE(QFile::exists(group() + QStringLiteral("\u00f3d.ld2")));
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("\u00f3d"));
    EXPECT_EQ(File(QStringLiteral("\u00f3d.ld2")).mid(2, 32), Padded("\xF3" "d", 32));
}

// The filing screen's template and study group boxes, which make run names
// and name the study's group, refuse the same characters as they come in.
TEST_F(StudyTruthTest, FilingScreenNamesTakeOnlyWhatCanBeStored) {
    WriteSettings(false);
    (void)LoadPreferences();
    TempRunsOnly = true;
    QStringList boxes;
    windows->On<frmUploadData>([&](frmUploadData& w) {
        QGuiApplication::clipboard()->setText(QStringLiteral("Łódź"));
        for (QLineEdit* box : {w.txtTemplateBaseName, w.TxtStudyGroup}) {
            box->clear();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            Type(box, QStringLiteral("→x"));
            boxes << box->text();
        }
        QTest::mouseClick(w.btnUploadCancel, Qt::LeftButton);
    });
    WindowRegistry::ShowModal<frmUploadData>();
    EXPECT_EQ(boxes, (QStringList{QStringLiteral("ódx"), QStringLiteral("ódx")}));
    const QString leftOut =
        QStringLiteral("These characters cannot be stored, so they were left out: Ł ź");
    EXPECT_EQ(prompts->Texts(), (QStringList{"<beep>", leftOut, "<beep>", "<beep>", leftOut, "<beep>"}));
}

// A paste whose refused characters were left out of the notes is one step
// for Ctrl+Z: it takes the whole paste back and tells nothing again.
TEST_F(StudyTruthTest, UndoAfterARefusedPasteInTheNotesTellsNothingAgain) {
    frmMain& m = OpenSaved(QStringLiteral("Peak"), {{"A", 0, 0, 0, 0, ""}});
    m.StudyNotes->selectAll();
    QTest::keyClick(m.StudyNotes, Qt::Key_Delete);
    Type(m.StudyNotes, QStringLiteral("at "));
    QGuiApplication::clipboard()->setText(QStringLiteral("\u0141\u00f3d\u017a ok"));
    prompts->log.clear();
    QTest::keyClick(m.StudyNotes, Qt::Key_V, Qt::ControlModifier);
    const QStringList told = {"<beep>", QStringLiteral("These characters cannot be stored, so they were left out: \u0141 \u017a")};
    EXPECT_EQ(prompts->Texts(), told);
    EXPECT_EQ(RecordText::BoxText(m.StudyNotes), QStringLiteral("at \u00f3d ok"));

    QTest::keyClick(m.StudyNotes, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RecordText::BoxText(m.StudyNotes), QStringLiteral("at "));
    for (int i = 0; i < 5; ++i) QTest::keyClick(m.StudyNotes, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(RecordText::BoxText(m.StudyNotes), QStringLiteral("Morning peak"));
    EXPECT_EQ(prompts->Texts(), told);
}

// ---- 4. Save As and another study ---------------------------------------------

// Save As under the name of another study of the group asks first, with No
// as the default (Enter answers No): No keeps both studies and the dialog
// open; Yes replaces.
// The open study's own file is written without a question.
TEST_F(StudyTruthTest, SaveAsAsksBeforeReplacingAnotherStudy) {
    WriteSettings(false);
    WriteRun(QStringLiteral("A"), 6, 15, 7, 30, 1500);
    MakeStudy(QStringLiteral("Alpha"), {{"A", 0, 0, 0, 0, ""}}, true);
    const QByteArray alpha = File("Alpha.ld2");
    frmMain& m = OpenSaved(QStringLiteral("Beta"), {{"A", 100, 900, 12, 2, "B"}, {"B", 0, 0, 0, 0, ""}});
    const QByteArray beta = File("Beta.ld2");

    bool stayedOpen = false;
    QByteArray alphaAfterNo;
    windows->On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        w.TxtNewStudyName->selectAll();
        QTest::keyClicks(w.TxtNewStudyName, QStringLiteral("Alpha"));
        // Enter on the question as the program shows it.
        prompts->answerBox = [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); };
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
        prompts->answerBox = nullptr;
        stayedOpen = WindowRegistry::IsOpen<frmStudySaveAs>();
        alphaAfterNo = File("Alpha.ld2");
        prompts->answers = {Answer::Yes};
        QTest::mouseClick(w.BtnOk, Qt::LeftButton);
    });
    m.mnuSaveStudyAs->trigger();

    const QString question = QStringLiteral(
        "Another study named \"Alpha\" is already saved in Study Group: North\n"
        "Do you want to replace that study with this one?");
    ASSERT_EQ(prompts->Texts(), (QStringList{question, question}));
    EXPECT_EQ(prompts->log[0].buttons, Prompts::Buttons::YesNoDefaultNo);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(alphaAfterNo, alpha);
    EXPECT_EQ(File("Beta.ld2"), beta);
    // Yes: Alpha now holds the open study under its own name.
    const QByteArray replaced = File("Alpha.ld2");
    EXPECT_EQ(replaced.mid(2, 32), Padded("Alpha", 32));
    EXPECT_EQ(replaced.size(), beta.size());
    EXPECT_EQ(replaced.mid(320), beta.mid(320));  // Beta's two runs
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Alpha"));
    EXPECT_EQ(m.txtStudyName->text(), QStringLiteral("Alpha"));

    // Its own file again: no question.
    prompts->log.clear();
    windows->On<frmStudySaveAs>([](frmStudySaveAs& w) { QTest::mouseClick(w.BtnOk, Qt::LeftButton); });
    m.mnuSaveStudyAs->trigger();
    EXPECT_EQ(prompts->Texts(), QStringList());
    EXPECT_FALSE(WindowRegistry::IsOpen<frmStudySaveAs>());

}

// ---- 5. dates -------------------------------------------------------------------

// A study never given a creation date (0 in its file) shows an empty date in
// the study chooser and in the save-as list, beside a dated one.
TEST_F(StudyTruthTest, StudyWithoutADateShowsNone) {
    WriteSettings(false);
    WriteRun(QStringLiteral("A"), 6, 15, 7, 30, 1500);
    MakeStudy(QStringLiteral("Dated"), {{"A", 0, 0, 0, 0, ""}}, true);
    frmMain& m = OpenSaved(QStringLiteral("Undated"), {{"A", 0, 0, 0, 0, ""}},
                           [] { Study.CreatedDate = 0; });
    QStringList chooser, saveAs;
    windows->On<frmSelectStudy>([&](frmSelectStudy& c) {
        for (int r = 1; r <= c.StudyGrid().MaxRows(); ++r)
            chooser << c.StudyGrid().Text(1, r) + "|" + c.StudyGrid().Text(2, r);
    });
    windows->On<frmStudySaveAs>([&](frmStudySaveAs& w) {
        for (int r = 1; r <= w.Grid().MaxRows(); ++r)
            saveAs << w.Grid().Text(1, r) + "|" + w.Grid().Text(2, r);
    });
    m.mnuOpenExistingStudy->trigger();
    m.mnuSaveStudyAs->trigger();
    EXPECT_EQ(chooser, (QStringList{" Dated|6/15/2008", " Undated|"}));
    EXPECT_EQ(saveAs, (QStringList{" Dated|06/15/08", " Undated|"}));
}

// ---- 6. the chooser's details -------------------------------------------------

// The details pane shows the selected study however the selection moves:
// arrow keys, End and Home, a typed letter, a click; Select opens the study
// whose details are shown.
TEST_F(StudyTruthTest, ChooserDetailsFollowTheSelection) {
    WriteSettings(false);
    const std::vector<Entry> three = {{"R1", 0, 0, 0, 0, ""}, {"R2", 0, 0, 0, 0, ""}, {"R3", 0, 0, 0, 0, ""}};
    for (const QString& name : {QStringLiteral("Alpha"), QStringLiteral("Gamma")}) {
        for (const Entry& e : three) WriteRun(QString::fromLatin1(e.name), 6, 15, 7, 30, 1500);
        MakeStudy(name, name == "Alpha" ? std::vector<Entry>{three[0]} : three, false);
        Study.StudyNotes.Assign(name + QStringLiteral(" notes"));
        ASSERT_TRUE(SaveStudy(group(), name));
    }
    frmMain& m = OpenSaved(QStringLiteral("Beta"), {three[0], three[1]},
                           [] { Study.StudyNotes.Assign(QStringLiteral("Beta notes")); });

    QStringList seen;
    windows->On<frmSelectStudy>([&](frmSelectStudy& c) {
        auto look = [&](const char* step) {
            const int row = c.StudyGrid().FirstSelectedRow();
            seen << QString::fromLatin1(step) + ": " + c.StudyGrid().Text(1, row) + " / " +
                        c.LblStudyNotes->text() + " / " + QString::number(c.ListBoxRunTitles->count());
        };
        look("opened");
        QTest::keyClick(c.vaSelStudy, Qt::Key_Down);
        look("down");
        QTest::keyClick(c.vaSelStudy, Qt::Key_Up);
        QTest::keyClick(c.vaSelStudy, Qt::Key_Up);
        look("up up");
        QTest::keyClick(c.vaSelStudy, Qt::Key_End);
        look("end");
        QTest::keyClick(c.vaSelStudy, Qt::Key_Home);
        look("home");
        QTest::keyClicks(c.vaSelStudy, QStringLiteral("g"));
        look("g");
        ClickRow(c.vaSelStudy, 2);
        look("click");
        QTest::keyClick(c.vaSelStudy, Qt::Key_Up);
        look("up");
        QTest::mouseClick(c.BtnOk, Qt::LeftButton);
    });
    m.mnuOpenExistingStudy->trigger();
    EXPECT_EQ(seen, (QStringList{
                        "opened:  Beta / Beta notes / 2",
                        "down:  Gamma / Gamma notes / 3",
                        "up up:  Alpha / Alpha notes / 1",
                        "end:  Gamma / Gamma notes / 3",
                        "home:  Alpha / Alpha notes / 1",
                        "g:  Gamma / Gamma notes / 3",
                        "click:  Beta / Beta notes / 2",
                        "up:  Alpha / Alpha notes / 1",
                    }));
    EXPECT_EQ(CurrentStudyName, QStringLiteral("Alpha"));
    EXPECT_EQ(Study.NumRuns, 1);
    EXPECT_EQ(RecordText::BoxText(m.StudyNotes), QStringLiteral("Alpha notes"));
}

// A click on a damaged study's row tells of it once, as the listing did.
TEST_F(StudyTruthTest, AClickOnADamagedStudyTellsOfItOnce) {
    WriteSettings(false);
    WriteRun(QStringLiteral("R1"), 6, 15, 7, 30, 1500);
    {
        QFile bad(group() + QStringLiteral("Broken.ld2"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("a study cut short");
    }
    frmMain& m = OpenSaved(QStringLiteral("Whole"), {{"R1", 0, 0, 0, 0, ""}});
    int listed = -1, clicked = -1;
    QString notes = QStringLiteral("unset");
    windows->On<frmSelectStudy>([&](frmSelectStudy& c) {
        listed = prompts->Count(Prompts::Kind::MessageBox);
        ClickRow(c.vaSelStudy, RowNamed(c.StudyGrid(), QStringLiteral("Broken")));
        clicked = prompts->Count(Prompts::Kind::MessageBox) - listed;
        notes = c.LblStudyNotes->text();
        QTest::mouseClick(c.BtnCancel, Qt::LeftButton);
    });
    m.mnuOpenExistingStudy->trigger();
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(notes, QString());
    EXPECT_TRUE(prompts->Texts().last().contains(QStringLiteral("Broken.ld2")));
}

// ---- 7. an untouched study ------------------------------------------------------

// A study whose direction (9) and critical lane (7) lie outside the lists:
// opened and closed untouched it asks nothing and its file stays as it was;
// a direction chosen is stored, the lane keeps its value.
TEST_F(StudyTruthTest, UntouchedListsKeepTheirStoredValues) {
    auto outside = [] {
        Study.Direction = 9;
        Study.CriticalLane = 7;
    };
    frmMain& m = OpenSaved(QStringLiteral("Odd"), {{"A", 0, 0, 0, 0, ""}}, outside);
    const QByteArray before = File("Odd.ld2");
    ASSERT_EQ(I16At(before, kDirectionAt), 9);
    ASSERT_EQ(I16At(before, kLaneAt), 7);
    EXPECT_EQ(m.cmbDir->currentIndex(), -1);
    EXPECT_EQ(m.cmbCritLane->currentIndex(), -1);
    prompts->defaultAnswer = Answer::Yes;  // a question would rewrite the file
    m.mnuFileExit->trigger();
    EXPECT_EQ(prompts->Texts(), QStringList());
    EXPECT_EQ(exits->calls, 1);
    EXPECT_EQ(File("Odd.ld2"), before);

    Restart();
    frmMain& again = OpenSaved(QStringLiteral("Odd"), {{"A", 0, 0, 0, 0, ""}}, outside);
    QTest::keyClick(again.cmbDir, Qt::Key_Down);  // the first entry, "NB"
    ASSERT_EQ(again.cmbDir->currentText(), QStringLiteral("NB"));
    prompts->answers = {Answer::Yes};
    again.mnuFileExit->trigger();
    EXPECT_EQ(prompts->Texts(), QStringList{kChanged});
    const QByteArray after = File("Odd.ld2");
    EXPECT_EQ(I16At(after, kDirectionAt), 0);
    EXPECT_EQ(I16At(after, kLaneAt), 7);
}

// ---- 8. row colours ---------------------------------------------------------------

// A run name the study holds twice: each of its rows is coloured by its own
// entry, green for the analysed one, pink for the other, in either order.
TEST_F(StudyTruthTest, EveryRowOfARunNameIsColouredByItsOwnEntry) {
    struct Case {
        std::vector<Entry> entries;
        std::vector<std::uint32_t> colours;  // rows A, A, B
    };
    const Case cases[] = {
        {{{"A", 100, 900, 12, 2, "B"}, {"B", 0, 0, 0, 0, ""}, {"A", 0, 0, 0, 0, ""}},
         {0xC0FFC0u, 0xC0C0FFu, 0xC0C0FFu}},
        {{{"A", 0, 0, 0, 0, ""}, {"B", 100, 900, 12, 2, "B"}, {"A", 100, 900, 30, 2, "C"}},
         {0xC0C0FFu, 0xC0FFC0u, 0xC0FFC0u}},
    };
    for (const Case& c : cases) {
        Restart();
        frmMain& m = OpenSaved(QStringLiteral("Twice"), c.entries);
        GridModel& g = m.RunGrid();
        ASSERT_EQ(g.MaxRows(), 3);
        EXPECT_EQ((QStringList{g.Text(1, 1), g.Text(1, 2), g.Text(1, 3)}),
                  (QStringList{" A", " A", " B"}));
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(g.BackColour(-1, r), c.colours[r - 1]) << r;
    }
}
