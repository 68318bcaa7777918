#include "secureinput/x11typist.h"

#include "app/shellservices.h"
#include "files/ui/backupservices.h"
#include "files/ui/tfrmbackup.h"
#include "secureinput/ui/taklledit.h"
#include "support/memoryclipboard.h"
#include "support/recordingsiteopener.h"
#include "workspace/workspacefixture.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

// Esc from the keyboard in the archive password field empties the field and never closes the
// backup window, whether the field held a password or was empty already; in both display modes.
TEST(BackupWindowX11, EscInThePasswordFieldEmptiesItAndKeepsTheWindow)
{
    NORVELLA_REQUIRE_X();
    ShellFixture shell;
    MemoryClipboard clipboard;
    RecordingSiteOpener sites;
    ShellServices shellServices(shell.config, shell.language, shell.messages, shell.box, shell.sounds, clipboard, sites,
                                shell.dir.path() + QLatin1Char('/'));
    BackupServices services(shellServices);
    TFrmBackup window(services);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const bool protectedMode : {true, false}) {
        SCOPED_TRACE(protectedMode ? "protected" : "plain");
        if (window.Cb1->isChecked() != protectedMode)
            window.Cb1->click();
        window.Edit1->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Edit1->hasFocus(); }));

        PressKeyAsUser(XK_Escape);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.Edit1->PasswordLength(), 0);

        TypeAsUser(QStringLiteral("Archivio9"), 20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.Edit1->PasswordLength() == 9; }));
        PressKeyAsUser(XK_Escape);
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.Edit1->PasswordLength(), 0);
        EXPECT_EQ(window.Edit1->text(), QString());

        PressKeyAsUser(XK_Escape);   // and again, now empty
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.result(), 0);
    }
}

} // namespace
