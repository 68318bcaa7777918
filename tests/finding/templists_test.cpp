// The temporary password lists: rows added encrypted, read back, and the removal after a new
// entry is stored.

#include "crypto/tlbrijndael.h"
#include "workspace/temppasswordlists.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

QByteArray Clear(const SecureBytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())); }

struct Lists {
    TLbRijndael RndTempo{cmECB, ks256}, RndAuto{cmECB, ks256};
    QList<ListViewItem> Lv_list, Lv_report;
    TempPasswordList files{TempPasswordList::Kind::Files, Lv_list, RndTempo};
    TempPasswordList sites{TempPasswordList::Kind::Sites, Lv_report, RndAuto};
    Lists()
    {
        RndTempo.RandomKey();
        RndAuto.RandomKey();
    }
};

} // namespace

TEST(TempPasswordList, RowsHoldCiphertextAndReadBack)
{
    Lists l;
    l.files.Add(QStringLiteral("/home/u/a.doc"), QStringLiteral("ignored"), AsBytes(std::string_view("fileA-pw")));
    l.sites.Add(QStringLiteral("https://posta.example"), QStringLiteral("mario"), AsBytes(std::string_view("siteB-pw")));
    ASSERT_EQ(l.Lv_list.size(), 1);
    ASSERT_EQ(l.Lv_report.size(), 1);
    EXPECT_EQ(l.Lv_list[0].SubItems.size(), 1);
    EXPECT_FALSE(l.Lv_list[0].SubItems[0].contains(QStringLiteral("fileA"))) << "never kept in clear";
    EXPECT_EQ(l.Lv_report[0].SubItems[0], QStringLiteral("mario"));
    EXPECT_FALSE(l.Lv_report[0].SubItems[1].contains(QStringLiteral("siteB")));
    EXPECT_EQ(Clear(l.files.Password(0)), "fileA-pw");
    EXPECT_EQ(Clear(l.sites.Password(0)), "siteB-pw");
    EXPECT_EQ(l.files.UserName(0), QString());
    EXPECT_EQ(l.sites.UserName(0), QStringLiteral("mario"));
    EXPECT_TRUE(l.files.Password(5).empty());
}

TEST(TempPasswordList, StoringRemovesOnlyTheRowItsPasswordCameFrom)
{
    Lists l;
    for (const char* p : {"first-1", "second-2", "third-3"})
        l.files.Add(QString::fromLatin1(p), {}, AsBytes(std::string_view(p)));

    struct Case {
        int row;
        const char* stored;
        bool removed;
        QStringList left;
    } steps[] = {
        {1, "typed-by-hand", false, {"first-1", "second-2", "third-3"}}, // the row was clicked, not used
        {7, "third-3", false, {"first-1", "second-2", "third-3"}},       // a row no longer there
        {1, "second-2", true, {"first-1", "third-3"}},
        {1, "second-2", false, {"first-1", "third-3"}}, // row 1 now holds another password
        {0, "", false, {"first-1", "third-3"}},
    };
    for (const Case& c : steps) {
        EXPECT_EQ(l.files.RemoveTaken(c.row, AsBytes(std::string_view(c.stored))), c.removed) << c.row << c.stored;
        QStringList left;
        for (const ListViewItem& row : l.Lv_list)
            left.append(row.Caption);
        EXPECT_EQ(left, c.left) << c.row << c.stored;
    }
}
