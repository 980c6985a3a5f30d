// The prompt seam: scripted answers, recorded texts, no modal window.

#include "platform/BusyCursor.h"
#include "platform/Environment.h"
#include "platform/Prompts.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace Prompts;

TEST(Prompts, ScriptRecordsAndAnswers) {
    ScriptedPrompts script;
    script.answers = {Answer::No, Answer::Retry};
    EXPECT_EQ(MsgBox("Save?", Buttons::YesNo, Icon::Exclamation, QString()), Answer::No);
    EXPECT_EQ(MsgBox("Again?", Buttons::RetryCancel), Answer::Retry);
    EXPECT_EQ(MsgBox("Info"), Answer::OK);
    Beep();
    ASSERT_EQ(script.log.size(), 4u);
    EXPECT_EQ(script.log[0].title, QString());
    EXPECT_EQ(script.log[0].icon, Icon::Exclamation);
    EXPECT_EQ(script.log[1].title, QStringLiteral("Korvane"));
    EXPECT_EQ(script.Texts(), (QStringList{"Save?", "Again?", "Info", "<beep>"}));
    EXPECT_EQ(script.Beeps(), 1);
    EXPECT_TRUE(script.Said("Info"));
}

TEST(Prompts, UnscriptedQuestionGetsItsCancellingButton) {
    ScriptedPrompts script;
    script.defaultAnswer = Answer::OK;
    EXPECT_EQ(MsgBox("Q", Buttons::YesNo), Answer::No);
    EXPECT_EQ(MsgBox("Q", Buttons::RetryCancel), Answer::Cancel);
    script.answers = {Answer::Yes};  // not a button of an OK box
    EXPECT_EQ(MsgBox("I"), Answer::OK);
}

TEST(Prompts, FileDialogsAreScripted) {
    ScriptedPrompts script;
    script.files = {QStringLiteral("/tmp/a.xls")};
    EXPECT_EQ(GetSaveFileName("Save", "/tmp/", "*.xls"), QStringLiteral("/tmp/a.xls"));
    EXPECT_EQ(GetOpenFileName("Open", "/tmp/", "*.ld2"), QString());  // cancelled
    EXPECT_EQ(script.Count(Kind::SaveFile), 1);
    EXPECT_EQ(script.log[1].dir, QStringLiteral("/tmp/"));
}

TEST(Environment, OverridesAndCommandLine) {
    Environment::ResetOverrides();
    Environment::Override().screenWidth = 1024;
    Environment::Override().programFolder = QStringLiteral("/opt/korvane");
    EXPECT_EQ(Environment::GetDisplay().width, 1024);
    EXPECT_EQ(Environment::ProgramFolder(), QStringLiteral("/opt/korvane/"));
    Environment::SetArguments({"/data/My", "Study.ld2"});
    EXPECT_EQ(Environment::CommandLine(), QStringLiteral("/data/My Study.ld2"));
    Environment::Override().now = QDateTime(QDate(2008, 3, 9), QTime(10, 0));
    EXPECT_EQ(Environment::Today(), QDate(2008, 3, 9));
    Environment::ResetOverrides();
    Environment::SetArguments({});
}

TEST(Prompts, InnerScriptGivesBackTheOuterOne) {
    ScriptedPrompts outer;
    {
        ScriptedPrompts inner;
        MsgBox("inner");
        EXPECT_EQ(inner.log.size(), 1u);
    }
    EXPECT_EQ(ActiveScript(), &outer);
    MsgBox("outer");
    EXPECT_EQ(outer.Texts(), QStringList{"outer"});
}

// A script replaced in place (the new one made before the old one ends)
// leaves no ended script answering once the new one ends too.
TEST(Prompts, AScriptReplacedInPlaceLeavesNoneBehind) {
    auto script = std::make_unique<ScriptedPrompts>();
    script = std::make_unique<ScriptedPrompts>();
    EXPECT_EQ(ActiveScript(), script.get());
    script.reset();
    EXPECT_EQ(ActiveScript(), nullptr);

    ScriptedPrompts outer;
    auto first = std::make_unique<ScriptedPrompts>();
    auto second = std::make_unique<ScriptedPrompts>();
    first.reset();  // ends out of order
    EXPECT_EQ(ActiveScript(), second.get());
    second.reset();
    EXPECT_EQ(ActiveScript(), &outer);
}

// The box the seam shows, driven with real keys: Escape and the window's
// close button leave a Yes/No question open; only Yes or No answers it.
// Other boxes keep their usual escape button.
TEST(Prompts, YesNoQuestionIsAnsweredOnlyByItsButtons) {
    const std::unique_ptr<QMessageBox> box = BuildMessageBox(
        "Do you want to save the study?", Buttons::YesNo, Icon::Exclamation, QString());
    box->show();
    QTest::keyClick(box.get(), Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->clickedButton(), nullptr);
    EXPECT_FALSE(box->close());  // the window's close button
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->clickedButton(), nullptr);
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->clickedButton(), box->button(QMessageBox::No));

    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton escape;
    };
    for (const Case& c : {Case{Buttons::OK, QMessageBox::Ok},
                          Case{Buttons::YesNoCancel, QMessageBox::Cancel},
                          Case{Buttons::OKCancel, QMessageBox::Cancel}}) {
        const std::unique_ptr<QMessageBox> other = BuildMessageBox("Text", c.buttons, Icon::None,
                                                                   ProgramTitle());
        other->show();
        QTest::keyClick(other.get(), Qt::Key_Escape);
        EXPECT_FALSE(other->isVisible());
        EXPECT_EQ(other->clickedButton(), other->button(c.escape));
    }
}

// An empty caption shows no title: the window system would show the
// program's name on a window whose title is empty.
TEST(Prompts, EmptyCaptionShowsNoTitle) {
    const std::unique_ptr<QMessageBox> box =
        BuildMessageBox("Q", Buttons::YesNo, Icon::Exclamation, QString());
    EXPECT_FALSE(box->windowTitle().isEmpty());
    EXPECT_TRUE(box->windowTitle().trimmed().isEmpty());
    const std::unique_ptr<QMessageBox> titled = BuildMessageBox("I", Buttons::OK, Icon::None,
                                                                ProgramTitle());
    EXPECT_EQ(titled->windowTitle(), QStringLiteral("Korvane"));
}

// A box asked while a step shows the wait cursor shows the ordinary cursor
// until it is answered; the wait cursor comes back after it.
TEST(Prompts, ABoxAskedWhileBusyShowsTheOrdinaryCursor) {
    const BusyCursor busy;
    int shownWith = -1;
    QTimer::singleShot(0, [&] {
        shownWith = QGuiApplication::overrideCursor()->shape();
        if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(MsgBox("Text"), Answer::OK);
    EXPECT_EQ(shownWith, Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    ScriptedPrompts script;
    MsgBox("While busy");
    EXPECT_TRUE(script.log.back().busy);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

// Enter answers a box's default button: the first, except where Yes would
// destroy or replace data the user has not just made. Pressed on the real
// box, as the scripted prompts let a test do through the program's own
// question.
TEST(Prompts, EnterAnswersTheDefaultButtonAndNoWhereYesWouldReplaceData) {
    struct Case {
        Buttons buttons;
        Answer enter;
    };
    const Case cases[] = {
        {Buttons::OK, Answer::OK},          {Buttons::OKCancel, Answer::OK},
        {Buttons::YesNo, Answer::Yes},      {Buttons::YesNoDefaultNo, Answer::No},
        {Buttons::YesNoCancel, Answer::Yes}, {Buttons::RetryCancel, Answer::Retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        ScriptedPrompts script;
        script.answerBox = TestSupport::PressEnter;
        EXPECT_EQ(MsgBox("Replace the file?", c.buttons, Icon::Exclamation), c.enter);
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_EQ(script.log[0].buttons, c.buttons);
    }
    // A queued answer still comes first; a box the script leaves unanswered
    // gets its cancelling button.
    ScriptedPrompts script;
    script.answerBox = [](QMessageBox&) {};
    script.answers = {Answer::Yes};
    EXPECT_EQ(MsgBox("Q", Buttons::YesNoDefaultNo), Answer::Yes);
    EXPECT_EQ(MsgBox("Q", Buttons::YesNo), Answer::No);
}

// A box is wide enough for its title: the window system would cut a longer
// caption in the middle ("Pocket-PC D... nsfer Alert").
TEST(Prompts, TheBoxShowsItsTitleWhole) {
    const QString title = QStringLiteral("Pocket-PC Data Transfer Alert");
    const std::unique_ptr<QMessageBox> box = BuildMessageBox("Yes?", Buttons::YesNo, Icon::Exclamation, title);
    box->show();
    QFont bold = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    bold.setBold(true);
    EXPECT_GT(box->width(), QFontMetrics(bold).horizontalAdvance(title) + 100);
    EXPECT_GT(box->width(), QFontMetrics(box->font()).horizontalAdvance(title) + 100);
    box->hide();
}
