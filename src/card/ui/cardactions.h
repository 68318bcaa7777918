#pragma once

#include "card/cardmodel.h"
#include "crypto/securebytes.h"

#include <QString>

struct CardOutcome;
struct CardServices;
class QWidget;
class RecentCardsMenu;

// The card commands of the File menu (new, open, close, save, save as): the questions, the
// file choice and the session's operations. What the window shows afterwards follows the
// session's notifications.
class CardActions {
public:
    CardActions(CardServices& services, RecentCardsMenu& recent);

    void NuovaschedaExecute();
    void AprischedaExecute();
    void ChiudischedaExecute() { CloseCard(false); }
    void SalvschedaExecute();
    void SalvaconnomeExecute();

    // The lock command: locks an open card (the window hides it on the session's
    // notification); on a locked card it asks for the master key.
    void BloccoscheExecute();
    // The same for the inactivity timer, which leaves a card without entries usable (the
    // preamble still runs: the clipboard emptied, the search group gone).
    void InactivityLock();
    // Before a question about the card while nobody may be watching: locks a card that can be
    // locked, otherwise shows the cover panels. Uncover takes back a cover that is no lock.
    void Cover();
    void Uncover();

    // Closes the card; unsaved changes are asked about first (and when the inactivity timer
    // closes it, the card is covered while the question waits).
    void CloseCard(bool fromInactivity);

    // The save question for a card with unsaved changes ("Scheda modificata: memorizzare?",
    // or "Creata una nuova scheda: memorizzare?" with the new-card dialog). True to go on:
    // nothing to save, saved, or the user declined; false when the user wanted the card
    // saved and it was not.
    bool AskToKeepChanges();
    // The save question (or the save or new-card dialog its answer opens) waits for the user.
    bool AskingToKeepChanges() const { return asking_ > 0; }

    // Writes the card over its file with a fresh session key; messages on failure.
    bool SaveCard();
    // Asks for a file name and writes the card there under master key P with the cipher; P
    // becomes the card's key only once the file is written.
    enum class SaveAsResult { Saved, Cancelled, Failed };
    SaveAsResult SaveCardAs(ByteView masterKey, CardCipher cipher, QWidget* dialogParent);

    // The message for a failed write or read.
    void ShowOutcome(const CardOutcome& outcome);

    // The "Schede" folder beside the program, made when missing; the file dialogs start there.
    QString CardsFolder() const;

private:
    void Lock(bool withoutEntries);
    bool Ask(int row);
    bool AskAndSave();

    CardServices& s_;
    RecentCardsMenu& recent_;
    // Save as started from a card that had a path (`Lab_saveas`), and that path (`Lab_dir`).
    bool saveAsFromPath_ = false;
    QString saveAsStartPath_ = QStringLiteral("Lab_dir");
    int asking_ = 0;
};
