#include "app/dialogcount.h"

#include "support/recordingmessagebox.h"

#include <gtest/gtest.h>

namespace {

using Tray = DialogCount::Tray;

// The tray's menu and minimise item for each count of open windows, minimised or not: the dialog
// menu while anything is open or the program is in the tray, the minimise item while nothing is
// open, as the way back from the tray, or to bring back a modal window left iconified; a window
// restored keeps the dialog menu while its dialogs are open.
TEST(DialogCount, TheTrayFollowsTheWindowsOpenAndTheMinimise)
{
    DialogCount count;
    EXPECT_EQ(count.TrayFor(false), (Tray{false, true}));
    EXPECT_EQ(count.TrayFor(true), (Tray{true, true}));
    EXPECT_FALSE(count.DialogMenuAfterRestore(false));
    EXPECT_TRUE(count.DialogMenuAfterRestore(true));

    count.Opened();  // a dialog
    count.Opened();  // a box over it
    EXPECT_EQ(count.Count(), 2);
    EXPECT_EQ(count.TrayFor(false), (Tray{true, false}));
    EXPECT_EQ(count.TrayFor(true), (Tray{true, true}));
    EXPECT_TRUE(count.DialogMenuAfterRestore(false));

    EXPECT_EQ(count.TrayFor(false, /*modalIconified=*/true), (Tray{true, true})) << "the item brings the window back";
    count.Closed();
    EXPECT_EQ(count.TrayFor(false), (Tray{true, false})) << "the dialog under the box is still open";
    count.Closed();
    EXPECT_EQ(count.TrayFor(false), (Tray{false, true}));
    count.Closed();  // a close more than the openings
    EXPECT_EQ(count.Count(), 0);
    count.Opened();
    EXPECT_EQ(count.Count(), 1);
}

// With the card locked under an open window, the dialog menu keeps its restore item, which then
// restores ("Ripristina", it asks for the key); with nothing open over a locked card the normal
// menu's item minimises as ever.
TEST(DialogCount, ALockedCardUnderAWindowKeepsTheTraysWayIn)
{
    DialogCount count;
    EXPECT_EQ(count.TrayFor(false, false, true), (Tray{false, true}));
    EXPECT_FALSE(count.ItemRestores(false, false, true));
    count.Opened();
    EXPECT_EQ(count.TrayFor(false, false, false), (Tray{true, false}));
    EXPECT_EQ(count.TrayFor(false, false, true), (Tray{true, true}));
    EXPECT_FALSE(count.ItemRestores(false, false, false));
    EXPECT_TRUE(count.ItemRestores(false, false, true));
    EXPECT_TRUE(count.ItemRestores(false, true, false));
    EXPECT_TRUE(count.ItemRestores(true, false, false));
}

// Which way in asks for the master key: every way while the card is locked and the key is not
// asked for yet; a click on the main window only while a modal window keeps it from its commands.
TEST(DialogCount, EveryWayInAsksForTheKeyOfALockedCard)
{
    using Way = DialogCount::WayIn;
    const struct {
        Way way;
        bool locked, asking, modalOpen, asks;
    } cases[] = {
        {Way::CoveredWindowClick, true, false, true, true},
        {Way::CoveredWindowClick, true, false, false, true},
        {Way::MainWindowClick, true, false, true, true},
        {Way::MainWindowClick, true, false, false, false},
        {Way::SecondStart, true, false, false, true},
        {Way::SecondStart, true, false, true, true},
        {Way::TrayRestore, true, false, true, true},
        {Way::SecondStart, false, false, true, false},
        {Way::CoveredWindowClick, false, false, true, false},
        {Way::TrayRestore, false, false, false, false},
        {Way::SecondStart, true, true, true, false},
        {Way::MainWindowClick, true, true, true, false},
        {Way::TrayRestore, true, true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialogCount::AsksForKey(c.way, c.locked, c.asking, c.modalOpen), c.asks)
            << static_cast<int>(c.way) << (c.locked ? " locked" : " open") << (c.asking ? ", asking" : "")
            << (c.modalOpen ? ", a modal window open" : "");
    }
}

// Each box is counted open while it waits and closed once answered, also a box shown from inside
// another; a box shown before a counter is set is shown all the same.
TEST(CountedMessageBoxes, EachBoxIsCountedWhileItWaits)
{
    RecordingMessageBox shown;
    CountedMessageBoxes boxes(shown);
    shown.answer = MessageBoxHost::Answer::Yes;
    EXPECT_EQ(boxes.Show(MessageBoxHost::Type::Question, QStringLiteral("prima"), MessageBoxHost::Buttons::YesNo),
              MessageBoxHost::Answer::Yes);

    DialogCount count;
    boxes.SetCounter({[&] { count.Opened(); }, [&] { count.Closed(); }});
    QList<int> whileShown;
    shown.onShow = [&](const QString& text) {
        whileShown << count.Count();
        if (text == QStringLiteral("fuori"))
            boxes.ShowCaptioned(MessageBoxHost::Type::Warning, QStringLiteral("Titolo"), QStringLiteral("dentro"),
                                MessageBoxHost::Buttons::Ok);
    };
    boxes.Show(MessageBoxHost::Type::Information, QStringLiteral("fuori"), MessageBoxHost::Buttons::Ok);
    EXPECT_EQ(whileShown, (QList<int>{1, 2}));
    EXPECT_EQ(count.Count(), 0);
    EXPECT_EQ(shown.Texts(), (QStringList{QStringLiteral("prima"), QStringLiteral("fuori"), QStringLiteral("dentro")}));
    EXPECT_EQ(shown.captions, QStringList{QStringLiteral("Titolo")});
}

}  // namespace
