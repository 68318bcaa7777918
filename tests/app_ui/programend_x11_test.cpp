// The real program, started as a child process on the X server of the test script with its
// window manager, told to end by a real termination signal while its card holds a change made with
// real keys: the main window's close asks the save question, "No" ends the program without
// writing, "Sì" writes the card and ends it; with nothing changed the program ends at once.
#include "app/tmodulo1.h"
#include "card/cardsession.h"
#include "support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <string_view>

#include <sys/types.h>

// The X headers define Bool, Status and None: they come after every Qt header.
#include "programwindows.h"
#include <X11/keysym.h>

namespace {

const QString kKey = QStringLiteral("Chiave-7x");

class ProgramEndX11 : public X11UserTest {
protected:
    void SetUp() override
    {
        X11UserTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(dir.isValid());
        exe = Folder() + QStringLiteral("Norvella");
        ASSERT_TRUE(QFile::copy(QStringLiteral(NORVELLA_EXE), exe));
        ASSERT_NO_FATAL_FAILURE(WriteProgramCard(Folder(), CardPath(), kKey, 0, &rounds));
    }
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    QString CardPath() const { return Folder() + QStringLiteral("Schede/Viaggi.tlq"); }
    QByteArray CardBytes() const
    {
        QFile file(CardPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The group captions of the card file as the program's reader reads it under kKey.
    QStringList GroupsOfTheCardFile() const
    {
        TModulo1 m(Folder());
        CardSession session(SessionComponents{m.Rin1, m.Rinpas, m.Lbrd}, m.SessionKeySecret());
        if (!session.MakeSessionKeys())
            return {QStringLiteral("<no session keys>")};
        session.SetKeyRounds(rounds);
        const QByteArray key = kKey.toLatin1();
        if (!session.Open(CardPath(), AsBytes(key)).ok())
            return {QStringLiteral("<not opened>")};
        QStringList groups;
        for (const auto& node : session.Card().groups.nodes)
            groups << node.text;
        return groups;
    }

    // The program started with the card: its open dialog comes up over the main window.
    void Start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("NORVELLA_INSTANCE_NAME"),
                   QStringLiteral("NorvellaEndTest-") + QUuid::createUuid().toString(QUuid::Id128).left(12));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(exe, {CardPath()});
        ASSERT_TRUE(program.waitForStarted());
        windows = std::make_unique<ProgramWindows>(display->Handle(), program.processId());
    }

    // Waits for what the program shows; false (with what it said) when it ended instead.
    ::testing::AssertionResult Until(const std::function<bool()>& condition, const char* step)
    {
        const ::testing::AssertionResult shown =
            WaitFor([&] { return program.state() == QProcess::NotRunning || condition(); }, step);
        if (!shown)
            return shown;
        if (program.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure() << "the program ended while the test waited for " << step
                                                 << "; it said: " << program.readAll().toStdString();
        return shown;
    }

    // The card opened with its key in the open dialog (the key, then Tab, as the dialog's hint
    // says).
    void OpenTheCard()
    {
        ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the open dialog with the keyboard"));
        Type(kKey.toLatin1().constData());
        Press(XK_Tab);
        ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window with the card, taking keys"));
    }
    // Then a group added with Ctrl+H in the group dialog.
    void OpenTheCardAndAddAGroup()
    {
        OpenTheCard();
        if (HasFatalFailure())
            return;
        Chord({XK_Control_L}, XK_h);
        ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the group dialog after Ctrl+H"));
        Type("viaggi");
        Press(XK_Return);
        ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window after the group was added"));
    }

    // The program has ended by itself, normally.
    void ExpectEnded()
    {
        ASSERT_TRUE(WaitFor([this] { return program.state() == QProcess::NotRunning; }, "the program's end"));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    }

    QTemporaryDir dir;
    QString exe;
    int rounds = 0;
    QProcess program;
    std::unique_ptr<ProgramWindows> windows;
};

// SIGTERM over a card with a new group: the save question comes up; "No" ends the program and the
// card file stays as it was, "Sì" (Enter, the box's default answer) writes the group into it.
TEST_F(ProgramEndX11, ASignalOverAChangedCardAsksAndTheAnswerDecides)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Sì" : "No");
        const QByteArray before = CardBytes();
        ASSERT_FALSE(before.isEmpty());
        Start();
        OpenTheCardAndAddAGroup();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the save question after SIGTERM"));
        if (save)
            Press(XK_Return);
        else
            Press(XK_n);
        ExpectEnded();
        if (save) {
            EXPECT_NE(CardBytes(), before);
            EXPECT_TRUE(GroupsOfTheCardFile().contains(QStringLiteral("Viaggi"))) << GroupsOfTheCardFile().join(u',').toStdString();
        } else {
            EXPECT_EQ(CardBytes(), before);
        }
    }
}

// With nothing changed the signal ends the program at once, without a question.
TEST_F(ProgramEndX11, ASignalOverAnUnchangedCardEndsTheProgramAtOnce)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const QByteArray before = CardBytes();
        Start();
        OpenTheCard();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), signal), 0);
        ExpectEnded();
        EXPECT_EQ(CardBytes(), before);
    }
}

// A signal while a dialog is open over the main window (the group dialog again): the question
// comes up over both, and "No" ends the program with the card file as it was.
TEST_F(ProgramEndX11, ASignalUnderAnOpenDialogStillAsksAndEnds)
{
    const QByteArray before = CardBytes();
    Start();
    OpenTheCardAndAddAGroup();
    if (HasFatalFailure())
        return;
    Chord({XK_Control_L}, XK_h);
    ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the group dialog after Ctrl+H"));
    const Window groupDialog = windows->Focused();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(Until([&] { return windows->DialogTakesKeys() && windows->Focused() != groupDialog; },
                      "the save question over the group dialog after SIGTERM"));
    Press(XK_n);
    ExpectEnded();
    EXPECT_EQ(CardBytes(), before);
}

}  // namespace
