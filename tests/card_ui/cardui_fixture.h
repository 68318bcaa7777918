#pragma once

#include "card_ui/carddialogdriver.h"

#include "app/actionid.h"
#include "app/configfile.h"
#include "app/eventsounds.h"
#include "app/languagetable.h"
#include "app/lockstate.h"
#include "app/mainsettings.h"
#include "app/mainstate.h"
#include "app/settingssnapshot.h"
#include "app/messages.h"
#include "app/viewsettings.h"
#include "card/cardsession.h"
#include "card/recentcards.h"
#include "card/sessionkeys.h"
#include "card/ui/cardactions.h"
#include "card/ui/cardservices.h"
#include "card/ui/recentcardsmenu.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"
#include "crypto/tlbrijndael.h"
#include "support/recordingsiteopener.h"
#include "support/widgetfakes.h"
#include "workspace/workspacefixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <string_view>

// The card dialogs and commands over a card session in a temporary program folder, with no
// main window: the shell's services are the real headless ones over recording fakes, the
// window's hooks are fakes. The fake window keeps the cover flags as the session's
// notifications say, every command enabled unless a test turns it off, and the recent-cards
// items as fifteen actions of a submenu of its own. File dialogs answer from a list (an empty answer is a
// cancel); key rounds are few.
class CardUi {
public:
    static constexpr int kFastRounds = 20;

    CardUi()
    {
        config.EnsureIniFile();
        LoadSettings(config, settings, lock, view);
        settings.KeyRounds = kFastRounds;
        shell.settings = &settings;
        if (!session.MakeSessionKeys())
            ADD_FAILURE() << "no session keys";
        for (int j = 0; j < RecentCards::kSlots; ++j) {
            auto* item = recentMenu.addAction(QString());
            item->setVisible(false);
            recentItems.append(item);
        }
        recent.FollowMenu(&recentMenu);
        QObject::connect(&session, &CardSession::changed, &window, [this](unsigned what) { Follow(what); });

        services.window = &window;
        services.shell.chooseFile = [this](QWidget*, const FileRequest& request) {
            requests.append(request);
            folderThere.append(QDir(request.folder).exists());
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
        services.capsLockOn = [this] { return caps; };
        services.showNewCardDialog = [this](int) { salva.exec(); };
        services.showOpenDialog = [this](int) { apri.exec(); };
        services.dropPendingClipboard = [this] { ++clipboardDrops; };
        services.enableActions = [this](std::initializer_list<ActionId> actions, bool on) {
            for (ActionId a : actions)
                disabled[a] = !on;
        };
        services.actionEnabled = [this](ActionId a) { return !disabled.value(a, false); };
        services.shell.reloadSettings = [this] {
            LoadSettings(config, settings, lock, view);
            settings.KeyRounds = kFastRounds;
        };
        recent.askToKeepChanges = [this] { return commands.AskToKeepChanges(); };

        window.resize(400, 300);
        window.show();
        recent.TidyRecentList();
        recent.BuildRecentMenu();
    }

    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    QString CardPath(const QString& name = QStringLiteral("Banca")) const { return Folder() + name + QStringLiteral(".tlq"); }
    QByteArray ReadFile(const QString& name) const
    {
        QFile file(Folder() + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The message texts shown since the last call.
    QStringList TakeMessages()
    {
        QStringList t = box.Texts();
        box.shown.clear();
        return t;
    }

    // The paths the recent-cards submenu shows, in order.
    QStringList RecentShown() const { return recent.VisibleItems(); }
    // The same once the user has opened the submenu.
    QStringList RecentShownOnOpening()
    {
        recentMenu.popup(window.mapToGlobal(QPoint(10, 10)));
        QStringList shown = recent.VisibleItems();
        recentMenu.hide();
        return shown;
    }
    // Chooses the recent-cards item that shows path.
    void ChooseRecent(const QString& path)
    {
        for (int j = 0; j < recentItems.size(); ++j) {
            if (recentItems[j]->isVisible() && recentItems[j]->data().toString() == path) {
                recent.ChooseRecent(j);
                return;
            }
        }
        ADD_FAILURE() << "no recent item for " << path.toStdString();
    }

    CardModel& Card() { return session.Card(); }
    CardState& CardSt() { return session.State(); }

    QTemporaryDir dir;
    RecordingMessageBox box;
    RecordingSoundPlayer player;
    ConfigFile config{Folder()};
    LanguageTable language{Folder()};
    EventSounds sounds{Folder(), player};
    Messages messages{language, box, sounds};
    TLbRijndael Rin1{cmCBC, ks256}, Rinpas{cmCBC, ks256}, Lbrd{cmCBC, ks256};
    CardSession session{{Rin1, Rinpas, Lbrd}, AsBytes(std::string_view("card ui secret"))};
    MainState state;
    SettingsSnapshot settings;
    DialogRouting routing;
    LockSettings lock; // the lock reads these; the card windows do not
    ViewSettings view;
    QWidget window;
    QMenu recentMenu{&window};
    QList<QAction*> recentItems;
    QHash<ActionId, bool> disabled;
    MemoryClipboard clipboard;
    RecordingSiteOpener sites;
    ShellServices shell{config, language, messages, box, sounds, clipboard, sites, Folder()};
    CardServices services{shell, session, state, routing};
    RecentCardsMenu recent{services, [this](int j) { return recentItems.value(j); }};
    CardActions commands{services, recent};
    TFrmSalva salva{services, commands, &window};
    TFrmApri apri{services, commands, recent, &window};

    QStringList answers;
    QList<FileRequest> requests;
    QList<bool> folderThere; // whether each request's folder existed when it was asked
    bool caps = false;
    int clipboardDrops = 0;
    QList<unsigned> notifications;

private:
    // What the window does with the cover flags on the session's notifications.
    void Follow(unsigned what)
    {
        notifications.append(what);
        if (what & CardSession::Opened) {
            state.Pan1 = state.Pan2 = false;
            state.Pan3 = !session.HasRecords();
        }
        if (what & CardSession::Closed)
            state.Pan1 = state.Pan2 = state.Pan3 = true;
        if (what & CardSession::Locked)
            state.Pan1 = state.Pan2 = state.Pan3 = session.IsLocked();
    }
};

// A new card with the given entries, saved under the key through the new-card dialog.
inline void MakeSavedCard(CardUi& f, const QString& path, const QString& key, const QStringList& passwords,
                          int cipher = 0)
{
    f.commands.NuovaschedaExecute();
    for (const QString& p : passwords)
        AddEntry(f.session, p);
    f.answers << path;
    ModalWatcher watcher([&](QWidget* m) { FillSalva(m, key, key, cipher); });
    f.commands.SalvschedaExecute();
}

// Opens the card at path with the key through the File menu's open command.
inline void OpenWithKey(CardUi& f, const QString& path, const QString& key)
{
    f.answers << path;
    ModalWatcher watcher([&](QWidget* m) { FillApri(m, key); });
    f.commands.AprischedaExecute();
}

// The change-master-key command as the window launches it: the new-card dialog in change mode.
inline void ChangeMasterKey(CardUi& f)
{
    f.routing.Lab_master = true;
    f.services.showNewCardDialog(0);
}
