#pragma once

#include "app_ui/appfixture.h"
#include "card_ui/carddialogdriver.h"

#include "app/ui/cardlock.h"
#include "app/ui/mainactions.h"
#include "app/ui/mainlayout.h"
#include "card/ui/cardactions.h"
#include "card/ui/recentcardsmenu.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

// The whole program with a shown main window in a temporary program folder, few key rounds and
// file dialogs that answer from a list (an empty answer is a cancel).
class ProgramUi : public AppFixture {
public:
    ProgramUi() : AppFixture({QStringLiteral("x")})
    {
        app->Create();
        Main().State().Memo2.clear();
        Main().show();
        { SettingsSnapshot changed = Main().Settings(); changed.KeyRounds = 20; Main().UseSettings(changed); }
        app->chooseFile = [this](QWidget*, const NorvellaApp::FileRequest& request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }

    QString CardPath(const QString& name = QStringLiteral("Banca")) const { return Folder() + name + QStringLiteral(".tlq"); }

    // The message texts shown since the last call.
    QStringList TakeMessages()
    {
        QStringList t = box.Texts();
        box.shown.clear();
        return t;
    }

    QStringList answers;
    QList<NorvellaApp::FileRequest> requests;
};

// The main window's commands that have run (their action triggered), by name, since it was made
// or last cleared.
class CommandsRun {
public:
    explicit CommandsRun(TFrmMain& main)
    {
        for (QAction* action : main.Actions().All())
            spies_.emplace_back(action, std::make_unique<QSignalSpy>(action, &QAction::triggered));
    }
    QStringList Names() const
    {
        QStringList names;
        for (const auto& [action, spy] : spies_)
            if (!spy->isEmpty())
                names << action->objectName();
        return names;
    }
    void Clear()
    {
        for (const auto& [action, spy] : spies_)
            spy->clear();
    }

private:
    std::vector<std::pair<QAction*, std::unique_ptr<QSignalSpy>>> spies_;
};

// Chooses the recent-cards item that shows path.
inline void ChooseRecent(TFrmMain& main, const QString& path)
{
    for (const QString& name : MainActions::RecentNames()) {
        QAction* item = main.Actions().Get(name);
        if (item->isVisible() && item->data().toString() == path) {
            item->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no recent item for " << path.toStdString();
}

// A new card with the given entries, saved under the key through the new-card dialog.
inline void MakeSavedCard(ProgramUi& f, const QString& path, const QString& key, const QStringList& passwords,
                          int cipher = 0)
{
    TFrmMain& main = f.Main();
    main.CardCmds().NuovaschedaExecute();
    for (const QString& p : passwords)
        AddEntry(main, p);
    f.answers << path;
    ModalWatcher watcher([&](QWidget* m) { FillSalva(m, key, key, cipher); });
    main.CardCmds().SalvschedaExecute();
}

// Opens the card at path with the key through the File menu's open command.
inline void OpenWithKey(ProgramUi& f, const QString& path, const QString& key)
{
    f.answers << path;
    ModalWatcher watcher([&](QWidget* m) { FillApri(m, key); });
    f.Main().CardCmds().AprischedaExecute();
}

inline QString ClearPassword(TFrmMain& main, int record)
{
    return ClearPassword(main.Session(), record);
}
