/*
 * Carries out the File-menu card commands by asking the user through the shell's message box,
 * choosing files through the shell's file dialog and handing the work to the card session, whose
 * notifications then drive the window. The save question runs only through AskToKeepChanges, which
 * counts itself in asking_ while the question or the dialog it opens is pending, then reports the
 * decision to changesQuestionDecided when that is set. Open and save-as keep their path
 * bookkeeping in the session's CardState and in this object, and open restores the path and mode
 * when the user cancels or picks no card. Lock, Cover and Uncover share the cover flags Pan1 to
 * Pan3 in MainState.
 */
#include "card/ui/cardactions.h"

#include "foundation/filecause.h"

#include "app/configfile.h"
#include "app/configlines.h"
#include "app/eventsounds.h"
#include "app/mainstate.h"
#include "app/settingssnapshot.h"
#include "app/shellservices.h"
#include "app/messageboxhost.h"
#include "app/messages.h"
#include "card/cardsession.h"
#include "card/ui/cardservices.h"
#include "card/ui/recentcardsmenu.h"
#include "services/clipboardaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

CardActions::CardActions(CardServices& services, RecentCardsMenu& recent) : s_(services), recent_(recent) {}

QString CardActions::CardsFolder() const
{
    // Where the file dialogs start: cards are kept in "Schede" beside the program.
    const QString folder = s_.shell.programFolder + QStringLiteral("Schede/");
    // The folder is made again on every call; a failure only logs a warning and the path is
    // returned anyway.
    if (!QDir().mkpath(folder))
        qWarning("The cards folder %s cannot be made", qPrintable(folder));
    return folder;
}

bool CardActions::Ask(int row)
{
    s_.shell.sounds.PlaySongMessage();
    // The text is whatever s_.Lingua gives for the row; any answer other than Yes, a dismissed box
    // included, gives false.
    return s_.shell.box.Show(MessageBoxHost::Type::Warning, s_.Lingua(row), MessageBoxHost::Buttons::YesNo)
           == MessageBoxHost::Answer::Yes;
}

bool CardActions::AskToKeepChanges()
{
    // When the session offers no save there is nothing to ask, and the caller may go on.
    if (!s_.OffersSave())
        return true;
    bool settled = false;
    {
        // asking_ stays raised through any save or new-card dialog AskAndSave opens, so
        // AskingToKeepChanges is true meanwhile; the rollback lowers it again even if AskAndSave
        // throws, and nested questions simply count higher.
        const QScopedValueRollback<int> asking(asking_, asking_ + 1);
        settled = AskAndSave();
    }
    // The callback hears the outcome only once asking_ is back down.
    if (s_.changesQuestionDecided)
        s_.changesQuestionDecided(settled);
    return settled;
}

bool CardActions::AskAndSave()
{
    // With Lab_Opcl set the question is row 230, and a Yes opens the new-card dialog instead of
    // writing over a file; a No lets the caller go on without saving.
    if (s_.session.State().Lab_Opcl) {
        if (!Ask(230))
            return true;
        CardServices::Call(s_.ungrayClosing);
        if (s_.showNewCardDialog)
            s_.showNewCardDialog(160);
        // Saved only when the dialog wrote a file; a save given up keeps the card, untouched or
        // not.
        return !s_.session.State().Lab_Opcl;
    }
    // Otherwise row 231 is asked, and a Yes writes the card over its file; a failed write has
    // already shown its message and becomes false.
    if (!Ask(231))
        return true;
    return SaveCard();
}

void CardActions::ShowOutcome(const CardOutcome& outcome)
{
    // The row of the failure, then the file and the cause when they are known.
    const QString detail = FileCauses::Describe(outcome.file, outcome.cause, outcome.detail);
    // Ok shows nothing; the three file failures show their message with the detail built above,
    // and a password mismatch shows its own message without it.
    switch (outcome.result) {
    case CardResult::Ok:
        break;
    case CardResult::CannotOpenFile:
        s_.shell.messages.Show(Messages::Id::CannotOpenFile, detail);
        break;
    case CardResult::CannotPerform:
        s_.shell.messages.Show(Messages::Id::CannotPerform, detail);
        break;
    case CardResult::CannotOpenDestination:
        s_.shell.messages.Show(Messages::Id::CannotOpenDestination, detail);
        break;
    case CardResult::PasswordMismatch:
        s_.shell.messages.MsgPasswordMismatch();
        break;
    }
}

// ---------------------------------------------------------------- new card

void CardActions::NuovaschedaExecute()
{
    // The pending clipboard copy is dropped and Crealfa disabled even when a locked card then
    // stops the command.
    CardServices::Call(s_.dropPendingClipboard);
    s_.EnableActions({ActionId::Crealfa}, false);
    CardServices::Call(s_.removeSearchGroup);
    if (s_.session.IsLocked())
        return;
    // The recent menu is rebuilt before the question, so also when the user then cancels.
    recent_.BuildRecentMenu();
    // A card with unsaved changes, also a new one never saved, is not dropped unasked.
    if (s_.CardDirty() && !AskToKeepChanges())
        return;
    s_.session.New(s_.NewCardGroups());
}

// ---------------------------------------------------------------- open

void CardActions::AprischedaExecute()
{
    CardState& card = s_.session.State();
    CardServices::Call(s_.removeSearchGroup);
    if (s_.session.IsLocked())
        return;
    // The card being left is offered for saving before the file is chosen.
    if (s_.OffersSave() && !AskToKeepChanges())
        return;

    // Mode and path are set for a file open before the dialog runs; Percorso keeps the previous
    // path so both cancel branches can put path and mode back.
    const CardMode previousMode = card.Lab_mod;
    card.Lab_mod = CardMode::FromFile;
    card.Percorso = card.Lab_path;
    card.Lab_path.clear();

    FileRequest request;
    request.title = s_.Lingua(232);
    request.folder = CardsFolder();
    request.defaultSuffix = QStringLiteral("tlq");
    // Without a chooseFile service the choice is empty and handled as a cancel.
    const QString chosen = s_.shell.chooseFile ? s_.shell.chooseFile(s_.window, request) : QString();
    card.Lab_path = chosen;
    if (chosen.isEmpty()) {
        card.Lab_path = card.Percorso;
        card.Lab_mod = previousMode;
        return;
    }
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // Only a name ending exactly in ".tlq" that names an existing regular file passes:
    // "card.tlq.bak" ends in ".bak", and "card.TLQ" differs in case, so both are refused.
    const bool cardName = dot >= 0 && chosen.mid(dot) == QLatin1String(".tlq");
    if (!cardName || !QFileInfo(chosen).isFile()) {
        // Said plainly, and the card shown keeps its path.
        s_.shell.messages.MsgCannotOpenFile();
        card.Lab_path = card.Percorso;
        card.Lab_mod = previousMode;
        return;
    }
    // The open dialog does the reading, with Lab_path and Lab_mod already set for it.
    if (s_.showOpenDialog)
        s_.showOpenDialog(160);
}

// ---------------------------------------------------------------- close

void CardActions::CloseCard(bool fromInactivity)
{
    // Read before the question, because Cover below may raise Pan2 while it waits.
    const bool shown = !s_.state.Pan2;
    if (s_.CardDirty()) {
        // An inactivity close locks or covers the card before the question waits for a user who
        // may be absent.
        if (fromInactivity)
            Cover();
        if (!AskToKeepChanges()) {
            // A declined close uncovers only for a user command; after inactivity the cover stays.
            if (!fromInactivity)
                Uncover();
            return;
        }
    }

    CardServices::Call(s_.shell.reloadSettings);
    CardServices::Call(s_.removeSearchGroup);
    if (shown) {
        s_.session.Close();
        recent_.TidyRecentList();
        recent_.BuildRecentMenu();
    } else {
        // A covered card loses its entries only.
        s_.session.Card().records.clear();
        s_.session.Card().groups.ListIndex.clear();
        // 2 is the count the session keys give an open card.
        s_.session.Keys().reencryptionCount = 2;
        s_.session.ContentChanged();
    }
    CardServices::Call(s_.clearCardDisplay);
}

// ---------------------------------------------------------------- lock

void CardActions::BloccoscheExecute()
{
    Lock(true);
}

void CardActions::InactivityLock()
{
    Lock(false);
}

void CardActions::Lock(bool withoutEntries)
{
    // Whatever text the clipboard holds leaves it first, a copy from elsewhere too.
    if (s_.shell.clipboard.HoldsText())
        s_.shell.clipboard.Clear();
    CardServices::Call(s_.dropPendingClipboard);
    CardServices::Call(s_.removeSearchGroup);
    CardServices::Call(s_.beforeLock);
    // The command locks a card without entries like any other.
    if (!s_.ActionEnabled(ActionId::Bloccosche))
        return;
    // The inactivity path leaves a card without records unlocked.
    if (!withoutEntries && !s_.session.HasRecords())
        return;
    if (s_.state.Pan1 && s_.session.IsLocked()) {
        // Already locked: the same command asks for the master key.
        if (s_.showOpenDialog)
            s_.showOpenDialog(0);
        return;
    }
    s_.session.Lock();
}

void CardActions::Cover()
{
    MainState& st = s_.state;
    if (s_.session.IsLocked())
        return;
    // A card that can be locked is locked outright; only otherwise are the three cover panels
    // raised.
    if (s_.ActionEnabled(ActionId::Bloccosche)) {
        s_.session.Lock();
        return;
    }
    st.Pan1 = st.Pan2 = st.Pan3 = true;
    CardServices::Call(s_.syncCovers);
}

void CardActions::Uncover()
{
    MainState& st = s_.state;
    // Nothing to take back on a locked card or with no card; Pan3 stays up when the card has no
    // records.
    if (s_.session.IsLocked() || !s_.session.HasCard())
        return;
    st.Pan1 = st.Pan2 = false;
    st.Pan3 = !s_.session.HasRecords();
    CardServices::Call(s_.syncCovers);
}

// ---------------------------------------------------------------- save

void CardActions::SalvschedaExecute()
{
    // On the worker; the save below joins this run (or the one already going) and writes the
    // records it makes, so the card is renewed once, never on this thread.
    if (s_.shell.Settings().Fires(ReencryptTrigger::SaveCard, s_.session.HasRecords()))
        (void)s_.session.ReencryptInBackground();
    CardServices::Call(s_.removeSearchGroup);
    CardServices::Call(s_.stopClipboardCountdown);
    // With Pan1 up nothing is saved, though the search group and clipboard countdown have already
    // been handled.
    if (s_.state.Pan1)
        return;
    // A card without a path goes to the new-card dialog instead of being written.
    if (!s_.session.State().Lab_path.isEmpty())
        SaveCard();
    else if (s_.showNewCardDialog)
        s_.showNewCardDialog(0);
}

void CardActions::SalvaconnomeExecute()
{
    if (s_.state.Pan1)
        return;
    // The flag marks a save-as begun from a card with a path; the start path is kept so SaveCardAs
    // can tell whether the path changed.
    if (!s_.session.State().Lab_path.isEmpty())
        saveAsFromPath_ = true;
    saveAsStartPath_ = s_.session.State().Lab_path;
    if (s_.showNewCardDialog)
        s_.showNewCardDialog(0);
}

bool CardActions::SaveCard()
{
    // Key rounds are taken from the current settings on every save.
    s_.session.SetKeyRounds(s_.shell.Settings().KeyRounds);
    const CardOutcome outcome = s_.session.Save();
    if (!outcome.ok()) {
        ShowOutcome(outcome);
        return false;
    }
    // The expiration config line is written only after a successful save.
    SetConfigLine(s_.shell.config, ConfigLines::AlfaExpirationDate, QString::number(s_.shell.Settings().Lab_alfaspinum));
    return true;
}

CardActions::SaveAsResult CardActions::SaveCardAs(ByteView masterKey, CardCipher cipher, QWidget* dialogParent)
{
    FileRequest request;
    request.save = true;
    request.title = s_.Lingua(229);
    request.folder = CardsFolder();
    request.fileName = QStringLiteral("Talvane");
    request.defaultSuffix = QStringLiteral("tlq");
    request.filter = QStringLiteral("Talvane Ship (*.tlq)");
    // No chooseFile service or an empty choice counts as cancelled, with nothing written.
    const QString path = s_.shell.chooseFile ? s_.shell.chooseFile(dialogParent, request) : QString();
    if (path.isEmpty())
        return SaveAsResult::Cancelled;

    s_.session.SetKeyRounds(s_.shell.Settings().KeyRounds);
    const CardOutcome outcome = s_.session.SaveAs(path, masterKey, cipher);
    if (!outcome.ok()) {
        ShowOutcome(outcome);
        return SaveAsResult::Failed;
    }
    // A save-as not begun from a path adds the card to the recent list; a path different from the
    // start path clears the flag and adds it as well.
    if (!s_.session.State().Lab_path.isEmpty() && !saveAsFromPath_)
        recent_.AddRecentCard();
    CardServices::Call(s_.refreshStatus);
    if (saveAsStartPath_ != s_.session.State().Lab_path) {
        saveAsFromPath_ = false;
        recent_.AddRecentCard();
    }
    return SaveAsResult::Saved;
}
