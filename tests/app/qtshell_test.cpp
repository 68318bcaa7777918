#include "app/ui/modulesoundplayer.h"
#include "app/ui/qtmessageboxhost.h"
#include "app/ui/qtsoundplayer.h"
#include "support/realmessagebox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the next modal message box with the given button.
void AnswerNextBox(QMessageBox::StandardButton button, QString* seenText)
{
    QTimer::singleShot(0, [button, seenText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        *seenText = box->text();
        box->button(button)->click();
    });
}

} // namespace

TEST(QtMessageBoxHost, ShowsTheTextAndReturnsTheAnswer)
{
    QtMessageBoxHost host;
    QString seen;
    AnswerNextBox(QMessageBox::Yes, &seen);
    EXPECT_EQ(host.Show(MessageBoxHost::Type::Warning, QStringLiteral("Scheda modificata: memorizzare?"),
                        MessageBoxHost::Buttons::YesNo),
              MessageBoxHost::Answer::Yes);
    EXPECT_EQ(seen, QStringLiteral("Scheda modificata: memorizzare?"));

    AnswerNextBox(QMessageBox::Ok, &seen);
    EXPECT_EQ(host.Show(MessageBoxHost::Type::Error, QStringLiteral("Impossibile aprire il file!"),
                        MessageBoxHost::Buttons::Ok),
              MessageBoxHost::Answer::Ok);
    AnswerNextBox(QMessageBox::Cancel, &seen);
    EXPECT_EQ(host.Show(MessageBoxHost::Type::Information, QStringLiteral("?"), MessageBoxHost::Buttons::OkCancel),
              MessageBoxHost::Answer::Cancel);
}

// Every button of every set the host offers, pressed on the real box, gives its own answer;
// Escape gives the refusal of a set of OK or OK and Cancel (a Yes/No question waits: below).
TEST(QtMessageBoxHost, EachButtonOfEachSetGivesItsAnswer)
{
    using B = MessageBoxHost::Buttons;
    using A = MessageBoxHost::Answer;
    const struct {
        B buttons;
        QMessageBox::StandardButton pressed;   // NoButton: Escape
        A answer;
    } cases[] = {
        {B::Ok, QMessageBox::Ok, A::Ok},
        {B::Ok, QMessageBox::NoButton, A::Ok},
        {B::OkCancel, QMessageBox::Ok, A::Ok},
        {B::OkCancel, QMessageBox::Cancel, A::Cancel},
        {B::OkCancel, QMessageBox::NoButton, A::Cancel},
        {B::YesNo, QMessageBox::Yes, A::Yes},
        {B::YesNo, QMessageBox::No, A::No},
    };
    // By the order of MessageBoxHost::Buttons.
    const QMessageBox::StandardButtons offered[] = {QMessageBox::Ok, QMessageBox::Yes | QMessageBox::No,
                                                    QMessageBox::Ok | QMessageBox::Cancel};
    QtMessageBoxHost host;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << int(c.buttons) << ", button " << int(c.pressed));
        QMessageBox::StandardButtons seen;
        QString caption;
        PressOnNextBox(c.pressed, [&](QMessageBox& box) {
            seen = box.standardButtons();
            caption = box.windowTitle();
        });
        EXPECT_EQ(host.ShowCaptioned(MessageBoxHost::Type::Question, QStringLiteral("Titolo"), QStringLiteral("Domanda?"),
                                     c.buttons),
                  c.answer);
        EXPECT_EQ(seen, offered[int(c.buttons)]);
        EXPECT_EQ(caption, QStringLiteral("Titolo"));
    }
}

// No is the answer that throws something away (a card's changes, files): a Yes/No question is
// answered by Yes or No alone. Escape and the window's close button leave it waiting, under the
// program's caption and the plain one, and the key of a button's letter then answers it.
TEST(QtMessageBoxHost, AYesNoQuestionIsAnsweredOnlyByYesOrNo)
{
    for (const auto answer : {MessageBoxHost::Answer::Yes, MessageBoxHost::Answer::No}) {
        for (const bool captioned : {false, true}) {
            SCOPED_TRACE(testing::Message() << "answer " << int(answer) << (captioned ? ", captioned" : ""));
            QtMessageBoxHost host;
            bool waiting = false;
            RefuseThenAnswer(ButtonOf(answer), &waiting);
            const auto given = captioned ? host.ShowCaptioned(MessageBoxHost::Type::Warning, QStringLiteral("Titolo"),
                                                              QStringLiteral("Domanda?"), MessageBoxHost::Buttons::YesNo)
                                         : host.Show(MessageBoxHost::Type::Warning, QStringLiteral("Domanda?"),
                                                     MessageBoxHost::Buttons::YesNo);
            EXPECT_TRUE(waiting) << "Escape or the close button answered the question";
            EXPECT_EQ(given, answer);
        }
    }
}

namespace {

// A valid, tiny PCM wave file: 8 kHz, 8-bit mono, 80 samples.
QString WriteBeep(const QTemporaryDir& dir)
{
    const QString wav = dir.filePath(QStringLiteral("beep.wav"));
    {
        QByteArray data(80, '\x80');
        QByteArray h;
        auto u32 = [&h](quint32 v) { for (int i = 0; i < 4; ++i) h += char((v >> (8 * i)) & 0xFF); };
        auto u16 = [&h](quint16 v) { h += char(v & 0xFF); h += char(v >> 8); };
        h += "RIFF"; u32(36 + data.size()); h += "WAVEfmt "; u32(16); u16(1); u16(1); u32(8000); u32(8000); u16(1); u16(8);
        h += "data"; u32(data.size());
        QFile f(wav);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(h + data);
    }
    return wav;
}

} // namespace

TEST(QtSoundPlayer, PlaysWithoutBlocking)
{
    QTemporaryDir dir;
    const QString wav = WriteBeep(dir);
    ASSERT_FALSE(wav.isEmpty());
    QtSoundPlayer player;
    player.Play(wav);
    EXPECT_EQ(player.CurrentFile(), wav);
    player.Play(wav); // replaces the one still playing
    EXPECT_EQ(player.CurrentFile(), wav);
}

TEST(ModuleSoundPlayer, LoadsTheSoundModuleAtTheFirstSound)
{
    QTemporaryDir dir;
    const QString wav = WriteBeep(dir);
    ModuleSoundPlayer player(QStringLiteral(NORVELLA_SOUND_MODULE));
    EXPECT_FALSE(player.Loaded());
    player.Play(wav);
    EXPECT_TRUE(player.Loaded()) << qPrintable(player.Problem());
    player.Play(wav);
    EXPECT_TRUE(player.Problem().isEmpty());
}

TEST(ModuleSoundPlayer, WithoutAUsableModuleEverySoundIsSilent)
{
    QTemporaryDir dir;
    const QString wav = WriteBeep(dir);
    const QString foreign = QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6");
    for (const QString& module : {dir.filePath(ModuleSoundPlayer::ModuleFileName()), foreign}) {
        ModuleSoundPlayer player(module);
        player.Play(wav);
        player.Play(wav);
        EXPECT_FALSE(player.Loaded()) << qPrintable(module);
        EXPECT_FALSE(player.Problem().isEmpty()) << qPrintable(module);
    }
}
