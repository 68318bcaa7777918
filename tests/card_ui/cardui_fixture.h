#pragma once

#include "app_ui/appfixture.h"

#include <gtest/gtest.h>

#include "app/ui/cardlock.h"
#include "app/ui/mainactions.h"
#include "app/ui/mainlayout.h"
#include "card/cardfile.h"
#include "card/ui/cardactions.h"
#include "card/ui/recentcardsmenu.h"
#include "card/ui/tfrmapri.h"
#include "card/ui/tfrmsalva.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A shown main window in a temporary program folder, with few key rounds and file dialogs that
// answer from a list (an empty answer is a cancel).
class CardUi : public AppFixture {
public:
    CardUi() : AppFixture({QStringLiteral("x")})
    {
        app->Create();
        Main().State().Memo2.clear();
        Main().show();
        Main().State().KeyRounds = 20;
        app->chooseFile = [this](QWidget*, const NorvellaApp::FileRequest& request) {
            requests.append(request);
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }

    QString CardPath(const QString& name = QStringLiteral("Banca")) const { return Folder() + name + QStringLiteral(".tlq"); }

    // The message texts shown since the last call.
    QStringList TakeMessages()
    {
        QStringList t = box.texts;
        box.texts.clear();
        return t;
    }

    QStringList answers;
    QList<NorvellaApp::FileRequest> requests;
};

// Runs action; check sees each modal window that opens meanwhile, which is closed after it.
// Returns how many opened.
inline int WhileModal(const std::function<void(QWidget*)>& check, const std::function<void()>& action)
{
    ModalWatcher watcher(check);
    action();
    return watcher.count;
}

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

inline void Type(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

// Runs the new-card dialog when it opens: the key twice, the cipher, then Ok.
inline void FillSalva(QWidget* modal, const QString& key, const QString& confirm, int cipher = -1)
{
    auto* d = qobject_cast<TFrmSalva*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className() << " " << qPrintable(modal->objectName());
    Type(d->Edit1(), key);
    Type(d->Edit3(), confirm);
    if (cipher >= 0) {
        d->CbAlg()->setCurrentIndex(cipher);
        emit d->CbAlg()->activated(cipher);
    }
    QTest::mouseClick(d->SbOk(), Qt::LeftButton);
}

// Runs the open dialog when it opens: the key, then Ok.
inline void FillApri(QWidget* modal, const QString& key)
{
    auto* d = qobject_cast<TFrmApri*>(modal);
    ASSERT_NE(d, nullptr);
    Type(d->Edit1(), key);
    QTest::mouseClick(d->SbOk(), Qt::LeftButton);
}

// A new card with the given entries, saved under the key through the new-card dialog.
inline void MakeSavedCard(CardUi& f, const QString& path, const QString& key, const QStringList& passwords,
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
inline void OpenWithKey(CardUi& f, const QString& path, const QString& key)
{
    f.answers << path;
    ModalWatcher watcher([&](QWidget* m) { FillApri(m, key); });
    f.Main().CardCmds().AprischedaExecute();
}

inline QString ClearPassword(TFrmMain& main, int record)
{
    const SecureBytes clear = main.Keys().DecryptPassword(main.Card().records[record].Field(EntryField::Password));
    return QString::fromLatin1(reinterpret_cast<const char*>(clear.data()), static_cast<qsizetype>(clear.size()));
}
