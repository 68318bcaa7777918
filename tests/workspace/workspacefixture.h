#pragma once

// Shared pieces of the workspace tests: session keys, a shell over a temporary program folder
// with recording sounds and message boxes, and small cards.

#include "app/configfile.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "card/cardmodel.h"
#include "card/cardsession.h"
#include "card/sessionkeys.h"
#include "crypto/tlbrijndael.h"
#include "support/manualtimer.h"
#include "support/memoryclipboard.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsoundplayer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string_view>

struct SessionFixture {
    TLbRijndael Rin1{cmCBC, ks256}, Rinpas{cmCBC, ks256}, Lbrd{cmCBC, ks256};
    CardSession card{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("session secret"))};
    SessionKeys& keys = card.Keys();
    SessionFixture()
    {
        const bool made = card.MakeSessionKeys();
        Q_ASSERT(made);
        (void)made;
    }
    QString Encrypt(const QString& clear) { return keys.EncryptPassword(AsBytes(clear.toLatin1())); }
    QString Decrypt(const QString& stored)
    {
        const SecureBytes b = keys.DecryptPassword(stored);
        return QString::fromLatin1(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }
};

// A temporary program folder with the default configuration file; sounds and boxes recorded.
struct ShellFixture {
    QTemporaryDir dir;
    ConfigFile config{dir.path()};
    RecordingSoundPlayer player;
    RecordingMessageBox box;
    EventSounds sounds{dir.path(), player};
    LanguageTable language{dir.path()};
    Messages messages{language, box, sounds};

    // The workspace windows' questions are answered Ok unless the test says otherwise.
    ShellFixture()
    {
        box.answer = MessageBoxHost::Answer::Ok;
        config.EnsureIniFile();
    }

    // Makes the event play a (dummy) wave file of its own name; returns that file.
    QString GiveSound(EventSounds::Event e)
    {
        const QString key = QString::fromLatin1(EventSounds::RowOf(e).Key);
        const QString file = QDir(dir.path()).filePath(key + QStringLiteral(".wav"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write("RIFF");
        f.close();
        config.LoadListConf();
        bool found = false;
        for (QString& line : config.ListConf) {
            if (line.startsWith(key + QLatin1Char(' ')) || line.startsWith(key + QLatin1Char('='))) {
                line = key + QStringLiteral(" = ") + file;
                found = true;
            }
        }
        if (!found)
            config.ListConf.append(key + QStringLiteral(" = ") + file);
        config.Save();
        return file;
    }
    int Played(const QString& file) const { return static_cast<int>(player.played.count(file)); }
};

inline EntryRecord MakeRecord(SessionFixture& s, const QString& identifier, int group, const QString& groupName,
                              const QString& password = QStringLiteral("secret1"),
                              const QString& stamp = QStringLiteral("01/03/2024 09.08.07"),
                              const QString& expiry = QStringLiteral("01/03/2024 09.08.07"), const QString& flag = "N")
{
    EntryRecord r;
    r.GroupTag = QStringLiteral(" ");
    r.SetFields({identifier, QStringLiteral("https://") + identifier.toLower() + QStringLiteral(".example"),
                 identifier.toLower() + QStringLiteral("@user"), s.Encrypt(password), QStringLiteral("Word") + identifier,
                 QString::number(group), groupName, stamp, QStringLiteral("62"), QStringLiteral("3"),
                 QStringLiteral("MEDIA"), QStringLiteral("Dizionario Italiano"), QStringLiteral("7.75"),
                 QStringLiteral("0"), expiry, QStringLiteral("----"), QString(), flag, QStringLiteral("----"),
                 QStringLiteral("----")});
    return r;
}

// A new card's default tree with the given records; ListIndex rebuilt.
inline CardModel MakeCard(const QList<EntryRecord>& records)
{
    CardModel card;
    card.groups = GroupModel::NewCard();
    card.records = records;
    card.groups.RebuildListIndex(card.records);
    return card;
}

