/*
 * Clicks an option button on the main window's panel, then acts inside the options window that the
 * click opens as a modal. A ModalWatcher callback reads the window's page, edits controls or
 * configuration lines there, and presses OK. Once the click returns, the test checks that the main
 * window already shows the new setting. The first test checks the inactivity minutes, the second
 * the list and panel colours and the bold font.
 */
#include "app/ui/cardlock.h"
#include "app/ui/options/settingspages.h"
#include "app/ui/options/interfacepage.h"
#include "app/ui/options/optionsservices.h"
#include "app/ui/options/tfrmopzioni.h"
#include "appfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

// The panel's option buttons open the real window on their page; OK takes effect in the main
// window at once.
TEST(OptionsLaunch, PanelButtonOpensItsPageAndOkTakesEffectAtOnce)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Starting at -1 makes the check after the click fail if no options window ever opened.
    int page = -1;
    ModalWatcher watcher(
        [&](QWidget* modal) {
            auto* options = qobject_cast<TFrmOpzioni*>(modal);
            ASSERT_TRUE(options);
            page = options->PageControl1()->currentIndex();
            QLineEdit* minutes = options->page1->Edit1;
            // Selecting all first lets the typed "7" replace the old value; it is then read back
            // zero-padded as "07".
            minutes->selectAll();
            QTest::keyClicks(minutes, QStringLiteral("7"));
            QTest::mouseClick(options->SbOk(), Qt::LeftButton);
        },
        false);
    QTest::mouseClick(main.Layout().optionButtons[6], Qt::LeftButton);
    EXPECT_EQ(page, 6);
    EXPECT_EQ(main.Lock().Settings().inactivityMinutes, QStringLiteral("07"));
    EXPECT_EQ(main.State().Lab_opzioni, 0);
}

TEST(OptionsLaunch, ListColourAndFontShowOnScreenAfterOk)
{
    AppFixture f({QStringLiteral("x")});
    f.app->Create();
    TFrmMain& main = f.Main();
    main.State().Memo2.clear();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The work panels start in the desktop's light 3-D colour (the stored system colour).
    EXPECT_EQ(main.Layout().Pan1->palette().color(QPalette::Window).rgb(), QApplication::palette().color(QPalette::Midlight).rgb());
    ModalWatcher watcher(
        [&](QWidget* modal) {
            auto* options = qobject_cast<TFrmOpzioni*>(modal);
            ASSERT_TRUE(options);
            InterfacePage& looks = *options->page9;
            looks.Cbcol->setCurrentIndex(1);
            // These configuration lines are written while the window is still open, so the OK
            // click below applies them together with the combo box change.
            f.app->FrmMain->Config().SetLine(55, QStringLiteral("Listpasswcolor = %1").arg(0x00ff00));
            f.app->FrmMain->Config().SetLine(59, QStringLiteral("ListpasswfontStyle(fsBold) = True"));
            // The stored colours are read low byte as red: 0xff0000 shows as blue on Tw2 and
            // 0x0000ff as red on the panels, while 0x00ff00 is green either way.
            f.app->FrmMain->Config().SetLine(47, QStringLiteral("Listgroupcolor = %1").arg(0xff0000));
            f.app->FrmMain->Config().SetLine(63, QStringLiteral("WorkBlockPanelsColor = %1").arg(0x0000ff));
            QTest::mouseClick(options->SbOk(), Qt::LeftButton);
        },
        false);
    // Button 8 opens the window on the page whose page9 controls the callback edits.
    QTest::mouseClick(main.Layout().optionButtons[8], Qt::LeftButton);
    EXPECT_EQ(main.Layout().Lv_pas->palette().color(QPalette::Base), QColor(0, 0xff, 0));
    EXPECT_TRUE(main.Layout().Lv_pas->font().bold());
    EXPECT_EQ(main.Layout().Tw2->palette().color(QPalette::Base), QColor(0, 0, 0xff));
    for (QWidget* panel : {main.Layout().Panel4, main.Layout().Pan1, main.Layout().Pan2})
        EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0xff, 0, 0)) << qPrintable(panel->objectName());
    // Panel4 has to fill its own background, or its Window colour would never be painted.
    EXPECT_TRUE(main.Layout().Panel4->autoFillBackground());
}
