/*
 * Checks that Qt's own dialogs take the program's language: a widget file dialog and a Yes/No
 * message box show Italian button texts, following "English" brings back Qt's English, and
 * following "Italiano" again makes a calendar name Italian months and days.
 */
#include "appfixture.h"

#include "app/ui/qttranslation.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QStringList ButtonTexts(const QWidget& window)
{
    QStringList texts;
    // Mnemonic ampersands are removed, so a button text such as "&Annulla" compares equal to
    // "Annulla".
    for (const QPushButton* button : window.findChildren<QPushButton*>())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

} // namespace

// Qt's own dialogs speak Italian in the Italian program, and English again under another pack.
TEST(QtTranslation, QtsOwnDialogsFollowTheProgramsLanguage)
{
    AppFixture f({QStringLiteral("x")});
    ASSERT_FALSE(QtTranslation::ItalianFile(f.Folder()).isEmpty())
        << "qtbase_it.qm is missing: scripts/setup-deps installs qt6-translations-l10n";
    QFileDialog files(nullptr, QString(), f.Folder());
    // Qt's widget dialog rather than the platform's, so its buttons carry Qt's translated texts.
    files.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(ButtonTexts(files).contains(QStringLiteral("Annulla"))) << qPrintable(ButtonTexts(files).join(' '));
    QMessageBox question(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(ButtonTexts(question).contains(QStringLiteral("Sì"))) << qPrintable(ButtonTexts(question).join(' '));

    EXPECT_FALSE(QtTranslation::Follow(QStringLiteral("English"), f.Folder()));
    QFileDialog english(nullptr, QString(), f.Folder());
    english.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(ButtonTexts(english).contains(QStringLiteral("Cancel")));
    // Italian again, so the calendar below is checked under the Italian translation.
    EXPECT_TRUE(QtTranslation::Follow(QStringLiteral("Italiano"), f.Folder()));

    // The date picker's calendar names Italian months and days whatever LANG says.
    QCalendarWidget calendar;
    // In Qt's numbering, monthName(1) is January and dayName(1) is Monday.
    EXPECT_EQ(calendar.locale().monthName(1), QStringLiteral("gennaio"));
    EXPECT_EQ(calendar.locale().dayName(1), QStringLiteral("lunedì"));
}
