// The clipboard on a real X server (the display the test script starts): what the program copies
// must never reach the primary selection, and quitting while the countdown runs must leave
// nothing that a clipboard manager could save when the program hands its clipboard over at exit.
#include "integrationfixture.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>

namespace {

const QString kKey = QStringLiteral("Chiave-di-prova-7");

bool OnX11()
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    return false;
}

// The text of an X selection as another client sees it (a separate process asks the server).
QString SelectionSeenFromOutside(const char* selection)
{
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(NORVELLA_CLIPBOARD_PROBE), {QString::fromLatin1(selection)});
    // The probe's request is answered by this process's event loop. A probe that could not start
    // or died is a failure, never a wait without end.
    QElapsedTimer waited;
    waited.start();
    while (probe.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        if (!probe.waitForFinished(10))
            QCoreApplication::processEvents();
    }
    if (probe.state() != QProcess::NotRunning) {
        probe.kill();
        probe.waitForFinished(5000);
        ADD_FAILURE() << "the clipboard probe did not end within a minute";
        return QStringLiteral("<no answer>");
    }
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        ADD_FAILURE() << "the clipboard probe failed (" << probe.exitCode() << "): "
                      << probe.readAllStandardError().toStdString() << probe.errorString().toStdString();
        return QStringLiteral("<no answer>");
    }
    return QString::fromUtf8(probe.readAllStandardOutput());
}

class ClipboardX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnX11()) {
            if (qEnvironmentVariable("NORVELLA_X11_TESTS") == QLatin1String("1"))
                FAIL() << "NORVELLA_X11_TESTS=1 but the Qt platform is " << qPrintable(QGuiApplication::platformName());
            GTEST_SKIP() << "no X display; run through scripts/test";
        }
    }
};

TEST_F(ClipboardX11, ACopiedPasswordNeverReachesThePrimarySelection)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard->supportsSelection());
    clipboard->setText(QStringLiteral("selezione di prima"), QClipboard::Selection);
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("segreto-11"), QStringLiteral("segreto-22")});
    main.RefreshCardViews();
    ClickNode(main, 1);
    ClickRow(main, 1);

    main.Action(ActionId::Clipbo)->trigger();
    EXPECT_EQ(SelectionSeenFromOutside("clipboard"), QStringLiteral("segreto-22"));
    EXPECT_EQ(SelectionSeenFromOutside("primary"), QStringLiteral("selezione di prima"));
    main.Action(ActionId::Userclipbo)->trigger();
    EXPECT_NE(SelectionSeenFromOutside("primary"), QStringLiteral("segreto-22"));
    EXPECT_NE(SelectionSeenFromOutside("primary"), QStringLiteral("segreto-11"));
}

TEST_F(ClipboardX11, QuittingDuringTheCountdownLeavesNothingOnTheClipboard)
{
    ProgramUi f;
    TFrmMain& main = f.Main();
    MakeSavedCard(f, f.CardPath(), kKey, {QStringLiteral("segreto-11"), QStringLiteral("segreto-22")});
    main.RefreshCardViews();
    ClickNode(main, 1);
    ClickRow(main, 1);
    main.Action(ActionId::Clipbo)->trigger();
    ASSERT_TRUE(main.Timer(2)->IsActive());
    ASSERT_EQ(SelectionSeenFromOutside("clipboard"), QStringLiteral("segreto-22"));

    main.close();   // the user quits while the countdown runs
    EXPECT_EQ(SelectionSeenFromOutside("clipboard"), QString());
    const QMimeData* left = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    EXPECT_TRUE(!left || left->formats().isEmpty()) << "nothing is left to hand to a clipboard manager";
}

} // namespace
