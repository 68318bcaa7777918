/*
 * Tests the message boxes and event sounds, wired together as one shell. The fixture builds a
 * ConfigFile, LanguageTable and EventSounds on one temporary folder, with a recording sound player
 * and message box, so each test can read back what was shown and played. Message text comes from
 * the language table at call time. Each Msg call shows one box and may play a sound, and the sound
 * file is looked up in the configuration file when the event happens.
 */
#include "app/configfile.h"
#include "app/configtemplate.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/messages.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsoundplayer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Members are built in declaration order. dir comes first so the others get its path, and table,
// box and sounds come before messages, which takes them.
class Shell : public ::testing::Test {
protected:
    // EnsureIniFile writes the template file, so every test starts from the template
    // configuration.
    void SetUp() override { ASSERT_TRUE(config.EnsureIniFile()); }
    void Touch(const QString& path) { ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly)); }

    QTemporaryDir dir;
    ConfigFile config{dir.path()};
    RecordingSoundPlayer player;
    RecordingMessageBox box;
    EventSounds sounds{dir.path(), player};
    LanguageTable table{dir.path()};
    Messages messages{table, box, sounds};
};

} // namespace

TEST_F(Shell, MessageTexts)
{
    EXPECT_EQ(messages.Text(Messages::Id::PackErrors), QStringLiteral("Errori nel file Pack !"));
    EXPECT_EQ(messages.Text(Messages::Id::TypePassword), QStringLiteral("Digitare la password!"));
    EXPECT_EQ(messages.Text(Messages::Id::CannotPerform), QStringLiteral("Impossibile esegure questa operazione!"));
    EXPECT_EQ(messages.Text(Messages::Id::NoMatch), QStringLiteral("Nessuna corrispondenza trovata!"));
    // The table has 19 entries, each at the index of its Id, so it can be indexed by Id.
    ASSERT_EQ(Messages::Table().size(), 19);
    for (int i = 0; i < Messages::Table().size(); ++i)
        EXPECT_EQ(static_cast<int>(Messages::Table()[i].Which), i);

    messages.MsgSelectionEncrypted();
    messages.MsgCannotOpenFile();
    messages.MsgPackErrors();
    // Each Msg call shows exactly one box. Its type is fixed by the message, and every box has
    // only an OK button.
    ASSERT_EQ(box.shown.size(), 3);
    EXPECT_EQ(box.shown[0].type, MessageBoxHost::Type::Information);
    EXPECT_EQ(box.shown[1].type, MessageBoxHost::Type::Error);
    EXPECT_EQ(box.shown[1].text, QStringLiteral("Impossibile aprire il file!"));
    EXPECT_EQ(box.shown[2].type, MessageBoxHost::Type::Warning);
    for (const auto& s : box.shown)
        EXPECT_EQ(s.buttons, MessageBoxHost::Buttons::Ok);
    // The template names no sound for these events, so nothing plays.
    EXPECT_TRUE(player.played.isEmpty()); // "No Sound" in the template
}

TEST_F(Shell, MessagesFollowTheLoadedPack)
{
    QStringList rows = LanguageTable::BuiltInRows();
    // The pack rows hold the text without its ending. The message adds "!" or " Pack !" itself, as
    // the expected texts show.
    rows[654] = QStringLiteral("Type the password");
    rows[668] = QStringLiteral("Errors in the file");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Lingue")));
    ASSERT_TRUE(LanguageTable::WritePack(dir.filePath(QStringLiteral("Lingue/English.pkg")), rows));
    table.Lab_lang = QStringLiteral("English");
    // Messages reads the table at call time, so loading a pack changes the texts without
    // rebuilding Messages.
    ASSERT_EQ(table.LoadLanguagePack(), LanguageTable::LoadResult::Loaded);
    messages.MsgTypePassword();
    messages.MsgPackErrors();
    ASSERT_EQ(box.shown.size(), 2);
    EXPECT_EQ(box.shown[0].text, QStringLiteral("Type the password!"));
    EXPECT_EQ(box.shown[1].text, QStringLiteral("Errors in the file Pack !"));
}

TEST_F(Shell, SoundsPlayFromTheCurrentConfiguration)
{
    const QString folder = dir.filePath(QStringLiteral("Suoni"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Touch(folder + QStringLiteral("/Ding.WAV"));
    Touch(dir.filePath(QStringLiteral("chimes.wav")));

    sounds.PlaySongMessage();
    EXPECT_TRUE(player.played.isEmpty());

    // Chosen while the program runs: heard at the next event, no restart.
    config.LoadListConf();
    // SetLine only changes the in-memory list. The folder reaches the sound lookup because the
    // PutIniLine below writes the file.
    config.SetLine(66, QStringLiteral("NorvDefaultPathSongs = ") + folder);
    ASSERT_TRUE(config.PutIniLine(75, QStringLiteral("NorvDefaultSongMessage = ding.wav")));
    messages.MsgTypeValue();
    ASSERT_EQ(player.played.size(), 1);
    // "ding.wav" matches "Ding.WAV", so the lookup ignores case, and the played path keeps the
    // file's own spelling.
    EXPECT_EQ(player.played[0], folder + QStringLiteral("/Ding.WAV"));
    EXPECT_EQ(box.shown.size(), 1);

    // The decrypted-selection message plays the file-encryption sound instead.
    ASSERT_TRUE(config.PutIniLine(82, QStringLiteral("NorvDefaultSongFileEncrypt = ") + dir.filePath(QStringLiteral("chimes.wav"))));
    // This message plays the sound named under NorvDefaultSongFileEncrypt, given here as a full
    // path.
    messages.MsgSelectionDecrypted();
    ASSERT_EQ(player.played.size(), 2);
    EXPECT_EQ(player.played[1], dir.filePath(QStringLiteral("chimes.wav")));

    // A name not in the sound folder is looked up in the program folder; an unknown one plays nothing.
    ASSERT_TRUE(config.PutIniLine(76, QStringLiteral("NorvDefaultSongClipboardWrite = chimes.wav")));
    sounds.PlaySongClipboardWrite();
    EXPECT_EQ(player.played.last(), dir.filePath(QStringLiteral("chimes.wav")));
    ASSERT_TRUE(config.PutIniLine(76, QStringLiteral("NorvDefaultSongClipboardWrite = missing.wav")));
    const qsizetype before = player.played.size();
    sounds.PlaySongClipboardWrite();
    // An unknown name is neither found nor played, so nothing is recorded.
    EXPECT_EQ(player.played.size(), before);

    // Without a configuration file every event is silent.
    QFile::remove(config.FilePath());
    // The configuration file is read at each event, so removing it silences even events that had
    // sounds.
    sounds.PlaySongMessage();
    sounds.PlaySongFileEncrypt();
    EXPECT_EQ(player.played.size(), before);
}

TEST_F(Shell, StartSoundNeedsTheReadersKey)
{
    Touch(dir.filePath(QStringLiteral("start.wav")));
    config.LoadListConf();
    // The template's spelling "Pgrm" is not the reader's "Prg".
    ASSERT_TRUE(config.PutIniLine(67, QStringLiteral("NorvDefaultSongOpenPgrm = start.wav")));
    // With only the "Pgrm" key set, the lookup finds no name and nothing plays.
    sounds.PlaySongOpenPrg();
    EXPECT_TRUE(player.played.isEmpty());
    ASSERT_TRUE(config.PutIniLine(67, QStringLiteral("NorvDefaultSongOpenPrg = start.wav")));
    sounds.PlaySongOpenPrg();
    EXPECT_EQ(player.played, QStringList{dir.filePath(QStringLiteral("start.wav"))});
    // The table has 15 sound events, each at the index of its enum value.
    ASSERT_EQ(EventSounds::Table().size(), 15);
    for (int i = 0; i < EventSounds::Table().size(); ++i)
        EXPECT_EQ(static_cast<int>(EventSounds::Table()[i].Which), i);
}
