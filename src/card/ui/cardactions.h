#pragma once

#include <QString>

struct CardOutcome;
class QWidget;
class TFrmMain;

// The card commands of the File menu (new, open, close, save, save as), the window's side of
// the card writers and of a successful read, and the way back to the window without a card.
class CardActions {
public:
    explicit CardActions(TFrmMain& main);

    void NuovaschedaExecute();
    void AprischedaExecute();
    void ChiudischedaExecute() { CloseCard(false); }
    void SalvschedaExecute();
    void SalvaconnomeExecute();

    // Cover panels shown, card emptied, only new and open left enabled.
    void ResetToNoCard();
    // Closes the card; unsaved changes are asked about first (and when the inactivity timer
    // closes it, the card is covered while the question waits).
    void CloseCard(bool fromInactivity);

    // The save question for a card with unsaved changes ("Scheda modificata: memorizzare?",
    // or "Creata una nuova scheda: memorizzare?" with the new-card dialog). True to go on:
    // nothing to save, saved, or the user declined; false when the user wanted the card
    // saved and it was not.
    bool AskToKeepChanges();

    // Writes the card over its file with a fresh session key; messages on failure.
    bool SaveCard();
    // Asks for a file name and writes the card there under the master passphrase wrapped as
    // wrappedMaster, which becomes the card's only once the file is written.
    enum class SaveAsResult { Saved, Cancelled, Failed };
    SaveAsResult SaveCardAs(const QString& wrappedMaster, QWidget* dialogParent);

    // After the reader has filled the card: the window shows it and records it as recent.
    void ShowOpenedCard();
    // The message for a failed write or read.
    void ShowOutcome(const CardOutcome& outcome);

private:
    bool Ask(int row);

    TFrmMain& m_main;
};
