#pragma once

#include "card/cardfile.h"
#include "card/cardsession.h"
#include "crypto/tdcp_blockcipher.h"
#include "crypto/tlbrijndael.h"

#include <QString>
#include <QStringList>

// A fresh set of the components the data module holds, and a card session on them with
// session keys made and three key rounds.
struct CardComponents {
    TLbRijndael Lbr1{cmECB, ks256};
    TLbRijndael Rin1{cmCBC, ks256};
    TLbRijndael Rinpas{cmCBC, ks256};
    TLbRijndael Lbrd{cmCBC, ks256};
    TDCP_rijndael rijndael1;
    TDCP_twofish twofish1;
    TDCP_blowfish blowfish1;
    CardCiphers ciphers{Lbr1, rijndael1, twofish1, blowfish1};
    CardSession session{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("test session secret"))};
    SessionKeys& keys = session.Keys();

    CardComponents()
    {
        const bool made = session.MakeSessionKeys();
        Q_ASSERT(made);
        (void)made;
        session.SetKeyRounds(3);
    }
};

inline QByteArray Latin1(const QString& s) { return s.toLatin1(); }

inline QString ClearPassword(int i) { return QStringLiteral("pw-%1-%2").arg(i).arg(QString(i % 7, QLatin1Char('x'))); }

// A card of `groups` groups under a root and `entries` entries spread over them, every
// password encrypted under the current session key; 64 alphabet lines when alphabet is set.
inline CardModel MakeCard(SessionKeys& keys, int groups, int entries, bool alphabet = true)
{
    CardModel card;
    card.groups.nodes.append({QStringLiteral("Root"), 0});
    card.groups.ListBox11.append(97);
    for (int g = 0; g < groups; ++g) {
        card.groups.nodes.append({QStringLiteral("Group %1").arg(g), 1 + (g % 3 == 2 ? 1 : 0)});
        card.groups.ListBox11.append(g % 98);
    }
    keys.LoadSessionKey();
    for (int i = 0; i < entries; ++i) {
        EntryRecord r;
        r.GroupTag = QStringLiteral(" ");
        const int group = groups > 0 ? 1 + i % groups : 0;
        r.SetFields({QStringLiteral("Entry %1").arg(i), QStringLiteral("https://site%1.example/login").arg(i),
                    QStringLiteral("user%1@example.org").arg(i),
                    keys.Lbrd().EncryptText(AsBytes(ClearPassword(i).toLatin1())), QStringLiteral("Word%1").arg(i),
                    QString::number(group), card.groups.nodes.at(group).text, QStringLiteral("01/02/2024 10.11.12"),
                    QStringLiteral("55"), QStringLiteral("3"), QStringLiteral("MEDIA"), QStringLiteral("Italiano"),
                    QStringLiteral("4.50"), QStringLiteral("0"), QStringLiteral("01/02/2025 10.11.12"),
                    QStringLiteral("----"), QString(), QStringLiteral("S"), QStringLiteral("----"),
                    QStringLiteral("----")});
        card.records.append(r);
    }
    card.groups.RebuildListIndex(card.records);
    if (alphabet) {
        for (int i = 0; i < 62; ++i)
            card.Listalfa.append(QStringLiteral("%1 %2").arg(QChar(i < 26 ? 'A' + i : (i < 52 ? 'a' + i - 26 : '0' + i - 52))).arg(QChar(0xE0 + i % 30)));
        card.Listalfa << QStringLiteral("01/02/2024") << QStringLiteral("30");
    }
    return card;
}

// A card whose every byte is fixed: MakeCard's card with the passwords' stored texts and the
// wrapped session key replaced by fixed texts (what the sealing writes is the stored form).
inline CardModel FixedCard(SessionKeys& keys)
{
    CardModel card = MakeCard(keys, 4, 30);
    for (int i = 0; i < card.records.size(); ++i)
        card.records[i].SetField(Password, QStringLiteral("Q2lmcmF0by%1AAAAAAAAAAAAAAAAAAAAAA==").arg(i, 3, 10, QLatin1Char('0')));
    keys.WrappedSessionKey = QStringLiteral("U2Vzc2lvbktleUZpc3NhAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==");
    return card;
}
