// A save runs its key rounds on a worker while the window keeps painting: the grid over the open
// card is repainted and scrolled from the session's wait hook, on the card the worker seals.
// Built with ThreadSanitizer (scripts/test) this shows that the worker and the window never
// touch the same memory unordered.

#include "cardui_fixture.h"

#include "app/tmodulo1.h"
#include "common/ui/iconcache.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/recordgridview.h"

#include <gtest/gtest.h>

#include <QScrollBar>

namespace {

constexpr int kEntries = 10000;

// kEntries entries in the first group, passwords under the session key.
void FillCard(CardSession& session)
{
    CardModel& card = session.Card();
    card.records.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        EntryRecord r;
        r.GroupTag = QStringLiteral(" ");
        r.PadFields();
        r.SetField(EntryField::Identifier, QStringLiteral("Voce %1").arg(i, 5, 10, QLatin1Char('0')));
        r.SetField(EntryField::Site, QStringLiteral("https://sito%1.esempio.it").arg(i));
        r.SetField(EntryField::Password, session.Keys().EncryptPassword(AsBytes(QStringLiteral("pw-%1").arg(i).toLatin1())));
        r.SetField(EntryField::GroupNodeIndex, QStringLiteral("1"));
        card.records.append(r);
    }
    card.groups.RebuildListIndex(card.records);
}

TEST(SaveWhilePainting, ATenThousandEntryCardIsSavedWhileItsGridRepaintsAndScrolls)
{
    CardUi f;
    TModulo1 modulo(f.Folder());
    IconCache icons(modulo.ImageList1);
    f.commands.NuovaschedaExecute();
    FillCard(f.session);

    RecordGridModel model(f.session.Card(), f.language, icons);
    RecordGridView grid(&f.window);
    grid.setModel(&model);
    QList<int> rows(kEntries);
    for (int i = 0; i < kEntries; ++i)
        rows[i] = i;
    model.SetRows(rows, GridView::WholeCard);
    grid.resize(700, 400);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // Every wait paints a fixed number of screens, scrolling down the grid, and goes on
    // painting until the worker is done.
    int waits = 0;
    int paints = 0;
    f.session.SetWorkerWait([&](const std::function<bool()>& finished) {
        ++waits;
        QScrollBar* bar = grid.verticalScrollBar();
        for (int step = 0; step < 40 || !finished(); ++step) {
            bar->setValue((bar->value() + 97 * (step + 1)) % (bar->maximum() + 1));
            grid.viewport()->repaint();
            ++paints;
        }
    });

    // Save under a name, then save again: each a fresh session key made on the worker, then the
    // card sealed (two waits each).
    const QString path = f.CardPath();
    const QString keyFirst = f.session.Keys().WrappedSessionKey;
    ASSERT_TRUE(f.session.SaveAs(path, AsBytes(std::string_view("chiave-lunga")), CardCipher::Rijndael).ok());
    EXPECT_EQ(waits, 2);
    const QString keyBefore = f.session.Keys().WrappedSessionKey;
    EXPECT_NE(keyBefore, keyFirst);
    ASSERT_TRUE(f.session.Save().ok());
    EXPECT_EQ(waits, 4);
    EXPECT_GE(paints, 160);
    EXPECT_NE(f.session.Keys().WrappedSessionKey, keyBefore);

    // The grid shows the saved card, and the passwords read under the new session key.
    grid.scrollToBottom();
    grid.viewport()->repaint();
    EXPECT_EQ(model.index(kEntries - 1, RecordGridModel::ColIdentifier).data().toString(), QStringLiteral("Voce 09999"));
    EXPECT_EQ(ClearPassword(f.session, kEntries - 1), QStringLiteral("pw-9999"));

    // The file holds every entry.
    f.session.SetWorkerWait({});
    model.Clear();
    f.session.Close();
    ASSERT_TRUE(f.session.Open(path, AsBytes(std::string_view("chiave-lunga"))).ok());
    ASSERT_EQ(f.session.Card().records.size(), kEntries);
    EXPECT_EQ(ClearPassword(f.session, 1234), QStringLiteral("pw-1234"));
}

} // namespace
