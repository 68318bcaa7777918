// The real program, started as a child process on the X server of the test script with its
// window manager, told to end by a real termination signal while its card holds a change made with
// real keys: the main window's close asks the save question, "No" ends the program without
// writing, "Sì" writes the card and ends it; with nothing changed the program ends at once.
#include "app/configfile.h"
#include "app/languagetable.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/settingssnapshot.h"
#include "app/tmodulo1.h"
#include "app/viewsettings.h"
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
#include "support/x11user.h"
#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace {

const QString kKey = QStringLiteral("Chiave-7x");

// The program's windows on the server as the window manager has them: the top-level windows
// Qt marks with the process's id (_NET_WM_PID), mapped and taken in (WM_STATE).
class ProgramWindows {
public:
    ProgramWindows(Display* x, qint64 pid) : x_(x), pid_(pid) {}

    // The program's window that the server sends the keyboard to now; 0 when it is none of them.
    Window Focused() const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        for (Window at = focus; at != 0 && at != PointerRoot;) {
            if (Pid(at) == pid_)
                return at;
            at = Parent(at);
        }
        return 0;
    }
    // The main window has the keyboard and no window of the program stands over it.
    bool MainTakesKeys() const
    {
        const Window focused = Focused();
        return focused != 0 && !IsTransient(focused) && Dialogs().isEmpty();
    }
    // A dialog of the program (a window transient for another, larger than the backdrop the
    // card dialogs come through) has the keyboard.
    bool DialogTakesKeys() const
    {
        const Window focused = Focused();
        return focused != 0 && Dialogs().contains(focused);
    }
    QList<Window> Dialogs() const
    {
        QList<Window> found;
        Collect(DefaultRootWindow(x_), found);
        QList<Window> dialogs;
        for (Window w : found) {
            XWindowAttributes a{};
            if (IsTransient(w) && XGetWindowAttributes(x_, w, &a) && a.width > 50 && a.height > 50)
                dialogs.append(w);
        }
        return dialogs;
    }

private:
    qint64 Pid(Window w) const
    {
        const Atom pidAtom = XInternAtom(x_, "_NET_WM_PID", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        qint64 pid = -1;
        if (XGetWindowProperty(x_, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &left, &data) == Success
            && data && format == 32 && items == 1)
            pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
        if (data)
            XFree(data);
        return pid;
    }
    Window Parent(Window w) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x_, w, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        return parent == root ? 0 : parent;
    }
    bool IsTransient(Window w) const
    {
        Window owner = 0;
        return XGetTransientForHint(x_, w, &owner) && owner != 0;
    }
    bool Managed(Window w) const
    {
        const Atom wmState = XInternAtom(x_, "WM_STATE", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        const bool normal = XGetWindowProperty(x_, w, wmState, 0, 2, False, wmState, &type, &format, &items, &left, &data)
                                == Success
                            && data && format == 32 && items >= 1 && reinterpret_cast<long*>(data)[0] == NormalState;
        if (data)
            XFree(data);
        XWindowAttributes a{};
        return normal && XGetWindowAttributes(x_, w, &a) && a.map_state == IsViewable;
    }
    void Collect(Window at, QList<Window>& found) const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x_, at, &root, &parent, &children, &count))
            return;
        for (unsigned int i = 0; i < count; ++i) {
            if (Pid(children[i]) == pid_) {
                if (Managed(children[i]))
                    found.append(children[i]);
            } else {
                Collect(children[i], found);
            }
        }
        if (children)
            XFree(children);
    }

    Display* x_;
    qint64 pid_;
};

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
        MakeCard();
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

    // The card the program is started with: the groups of a new card, written under kKey with
    // the key rounds of the configuration the program reads (written here first, as the program
    // would write it at its first start).
    void MakeCard()
    {
        ConfigFile config(Folder());
        config.EnsureIniFile();
        SettingsSnapshot settings;
        LockSettings lock;
        ViewSettings view;
        LoadSettings(config, settings, lock, view);
        rounds = settings.KeyRounds;
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("Schede")));
        TModulo1 m(Folder());
        CardSession session(SessionComponents{m.Rin1, m.Rinpas, m.Lbrd}, m.SessionKeySecret());
        ASSERT_TRUE(session.MakeSessionKeys());
        LanguageTable language(Folder());
        QStringList names;
        for (int row = 150; row <= 163; ++row)
            names << language.Row(row);
        session.New(GroupModel::NewCard(names));
        session.SetKeyRounds(rounds);
        const QByteArray key = kKey.toLatin1();
        ASSERT_TRUE(session.SaveAs(CardPath(), AsBytes(key), CardCipher::Rijndael).ok());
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

// A new card holding a group, the entry editor open over it (through the decoy backdrop, as the
// program starts), then SIGTERM: "Sì" to the question opens the save window over the editor, which
// takes the key twice and goes on to ask for the card's file. (Last of the file: the program is
// left to the fixture to kill, and a test after it could meet the window manager's focus as the
// killed program left it.)
TEST_F(ProgramEndX11, ASignalOverANewCardWithTheEditorOpenOpensTheSaveWindow)
{
    Start();
    OpenTheCard();
    if (HasFatalFailure())
        return;
    Chord({XK_Control_L}, XK_a);
    Chord({XK_Control_L}, XK_h);
    ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the group dialog of the new card after Ctrl+H"));
    Type("viaggi");
    Press(XK_Return);
    ASSERT_TRUE(Until([this] { return windows->MainTakesKeys(); }, "the main window after the group was added"));
    Chord({XK_Control_L}, XK_l);
    ASSERT_TRUE(Until([this] { return windows->DialogTakesKeys(); }, "the entry editor after Ctrl+L"));
    const Window editor = windows->Focused();
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    ASSERT_TRUE(Until([&] { return windows->DialogTakesKeys() && windows->Focused() != editor; },
                      "the save question over the editor after SIGTERM"));
    const Window question = windows->Focused();
    Press(XK_Return);
    ASSERT_TRUE(Until([&] {
        return windows->DialogTakesKeys() && windows->Focused() != editor && windows->Focused() != question;
    }, "the save window after Sì"));
    const Window save = windows->Focused();
    Type(kKey.toLatin1().constData());
    Press(XK_Tab);
    Type(kKey.toLatin1().constData());
    Press(XK_Tab);
    ASSERT_TRUE(Until([&] {
        const Window focused = windows->Focused();
        return windows->DialogTakesKeys() && focused != editor && focused != question && focused != save;
    }, "the file dialog of the save"));
}

}  // namespace
