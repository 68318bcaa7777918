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
