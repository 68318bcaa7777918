#pragma once

#include "app/messageboxhost.h"
#include "app/soundplayer.h"
#include "app/ui/norvellaapp.h"
#include "app/ui/mainlayout.h"
#include "app/ui/tfrmmain.h"
#include "card/cardsession.h"
#include "card/sessionkeys.h"
#include "crypto/securebytes.h"
#include "workspace/clipboardguard.h"
#include "workspace/ui/cardworkspace.h"
#include "workspace/ui/grouptreeview.h"
#include "workspace/ui/recordgridmodel.h"
#include "workspace/ui/recordgridview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <memory>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A message box that records what it was asked and gives a set answer.
class FakeBox : public MessageBoxHost {
public:
    Answer Show(Type, const QString& text, Buttons) override
    {
        texts << text;
        if (onShow)
            onShow(text);
        return answer;
    }
    QStringList texts;
    std::function<void(const QString&)> onShow;  // runs while the box would be up
    Answer answer = Answer::No;
};

class FakePlayer : public SoundPlayer {
public:
    void Play(const QString& file) override { played << file; }
    QStringList played;
};

// A fresh program in a temporary program folder.
class AppFixture {
public:
    explicit AppFixture(const QStringList& parameters = {}, const std::function<void(const QString&)>& prepare = {})
    {
        if (prepare)
            prepare(Folder());
        app = std::make_unique<NorvellaApp>(Folder(), parameters, player, box);
        // Never the real keyboard of whatever display the tests run beside.
        app->capsLockOn = [] { return false; };
    }
    ~AppFixture()
    {
        if (app && app->FrmMain) {
            // Closing without a save prompt and without message boxes.
            app->FrmMain->hide();
        }
    }
    QString Folder() const { return dir.path() + QLatin1Char('/'); }
    TFrmMain& Main() { return *app->FrmMain; }
    QByteArray ReadFile(const QString& name) const
    {
        QFile f(Folder() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    FakeBox box;
    FakePlayer player;
    std::unique_ptr<NorvellaApp> app;
};

// Adds a record to the open card with its password encrypted under the current session key.
inline void AddEntry(TFrmMain& main, const QString& password, int group = 1)
{
    EntryRecord r;
    r.GroupTag = QStringLiteral(" ");
    r.PadFields();
    r.SetField(EntryField::Identifier, QStringLiteral("Voce %1").arg(main.Card().records.size()));
    r.SetField(EntryField::Password, main.Keys().EncryptPassword(AsBytes(password.toLatin1())));
    r.SetField(EntryField::GroupNodeIndex, QString::number(group));
    main.Card().records.append(r);
    main.Card().groups.RebuildListIndex(main.Card().records);
}

// Shows group node of the tree with a click on it (the tree must be shown).
inline void ClickNode(TFrmMain& main, int node)
{
    GroupTreeView* tree = main.Workspace().Tw2();
    QTreeWidgetItem* item = tree->ItemOf(node);
    if (!item) {
        ADD_FAILURE() << "no tree node " << node;
        return;
    }
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Highlights a grid row with a click on its identifier (modifiers extend the selection).
inline void ClickRow(TFrmMain& main, int row, Qt::KeyboardModifiers modifiers = {})
{
    RecordGridView* grid = main.Workspace().Lv_pas();
    const QRect cell = grid->visualRect(grid->model()->index(row, RecordGridModel::ColIdentifier));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// Runs check on each modal window that opens (the backdrop aside), then closes it; counts them.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> check, bool close = true)
        : m_check(std::move(check)), m_close(close)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_current && !m_current->isVisible())
                m_current = nullptr;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == m_current)
                return;
            // The anti-keylogger backdrop shows the card dialog itself and closes with it.
            if (modal->objectName() == QLatin1String("FrmGlass"))
                return;
            m_current = modal;
            ++count;
            if (m_check)
                m_check(modal);
            if (m_close) {
                modal->close();
                // A dialog made once and shown again is a new opening.
                if (!modal->isVisible())
                    m_current = nullptr;
            }
        });
        m_timer.start();
    }
    int count = 0;

private:
    std::function<void(QWidget*)> m_check;
    bool m_close;
    QTimer m_timer;
    QPointer<QWidget> m_current;
};
