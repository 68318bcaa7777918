// The save question of the main window's close. A save the user gives up after "Sì" keeps the
// program and the card, whatever the card.

#include "programui.h"

#include "card/ui/tfrmsalva.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

const QString kNewCard = QStringLiteral("Creata una nuova scheda: memorizzare?");

// The new-card dialog given up: Esc, or the key typed twice and Ok with the file dialog
// cancelled, then the dialog closed.
enum class GiveUp { EscInTheDialog, FileDialogCancelled };

void GiveUpTheSave(QWidget* modal, GiveUp how)
{
    auto* salva = qobject_cast<TFrmSalva*>(modal);
    ASSERT_NE(salva, nullptr) << modal->metaObject()->className();
    if (how == GiveUp::EscInTheDialog) {
        QWidget* focused = salva->focusWidget() ? salva->focusWidget() : salva;
        QTest::keyClick(focused, Qt::Key_Escape);
        EXPECT_FALSE(salva->isVisible()) << "Esc closes the new-card dialog";
    } else {
        FillSalva(modal, QStringLiteral("chiave-nuova"), QStringLiteral("chiave-nuova"));
        EXPECT_TRUE(salva->isVisible()) << "a cancelled file dialog leaves the new-card dialog open";
    }
}

QStringList CardFiles(const ProgramUi& f)
{
    return QDir(f.Folder() + QStringLiteral("Schede")).entryList({QStringLiteral("*.tlq")}, QDir::Files);
}

// "Sì" to the question at close, then the save given up: the program stays open with the new card
// as it was, untouched or holding an entry; "No" at the next close ends it without a file.
TEST(CloseQuestion, ASaveGivenUpAfterYesKeepsTheProgramAndTheNewCard)
{
    const struct {
        const char* what;
        bool withEntry;
        GiveUp how;
    } cases[] = {
        {"new card as made, Esc in the new-card dialog", false, GiveUp::EscInTheDialog},
        {"new card with an entry, Esc in the new-card dialog", true, GiveUp::EscInTheDialog},
        {"new card as made, file dialog cancelled", false, GiveUp::FileDialogCancelled},
        {"new card with an entry, file dialog cancelled", true, GiveUp::FileDialogCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramUi f;
        TFrmMain& main = f.Main();
        main.CardCmds().NuovaschedaExecute();
        if (c.withEntry)
            AddEntry(main, QStringLiteral("segreto"));
        f.TakeMessages();
        f.box.answer = MessageBoxHost::Answer::Yes;
        const int dialogs = WhileModal([&](QWidget* m) { GiveUpTheSave(m, c.how); }, [&] { main.close(); });
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(f.TakeMessages(), QStringList{kNewCard});
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(main.CardSt().Lab_Opcl);
        EXPECT_EQ(main.Card().groups.Count(), 14);
        EXPECT_EQ(main.Card().records.size(), c.withEntry ? 1 : 0);
        EXPECT_TRUE(CardFiles(f).isEmpty());

        f.box.answer = MessageBoxHost::Answer::No;
        main.close();
        EXPECT_EQ(f.TakeMessages(), QStringList{kNewCard});
        EXPECT_FALSE(main.isVisible());
        EXPECT_TRUE(CardFiles(f).isEmpty());
    }
}

// The same for the open command: a save given up keeps the new card instead of going on to the
// file choice.
TEST(CloseQuestion, ASaveGivenUpBeforeAnOpenKeepsTheNewCard)
{
    for (const bool withEntry : {false, true}) {
        SCOPED_TRACE(withEntry);
        ProgramUi f;
        TFrmMain& main = f.Main();
        main.CardCmds().NuovaschedaExecute();
        if (withEntry)
            AddEntry(main, QStringLiteral("segreto"));
        f.TakeMessages();
        f.box.answer = MessageBoxHost::Answer::Yes;
        const qsizetype choices = f.requests.size();
        WhileModal([&](QWidget* m) { GiveUpTheSave(m, GiveUp::EscInTheDialog); }, [&] { main.CardCmds().AprischedaExecute(); });
        EXPECT_EQ(f.TakeMessages(), QStringList{kNewCard});
        EXPECT_EQ(f.requests.size(), choices) << "no file choice after the save was given up";
        EXPECT_TRUE(main.CardSt().Lab_Opcl);
        EXPECT_EQ(main.Card().records.size(), withEntry ? 1 : 0);
    }
}

}  // namespace
