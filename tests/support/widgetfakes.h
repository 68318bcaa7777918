#pragma once

// Helpers of the widget tests: a watcher of modal windows, readable QString values in failures,
// and the shared fakes of tests/support.

#include "card/cardsession.h"
#include "card/sessionkeys.h"
#include "support/manualtimer.h"
#include "support/recordingmessagebox.h"
#include "support/recordingsoundplayer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Adds a record to the open card with its password encrypted under the current session key.
inline void AddEntry(CardSession& session, const QString& password, int group = 1)
{
    CardModel& card = session.Card();
    EntryRecord r;
    r.GroupTag = QStringLiteral(" ");
    r.PadFields();
    r.SetField(EntryField::Identifier, QStringLiteral("Voce %1").arg(card.records.size()));
    r.SetField(EntryField::Password, session.Keys().EncryptPassword(AsBytes(password.toLatin1())));
    r.SetField(EntryField::GroupNodeIndex, QString::number(group));
    card.records.append(r);
    card.groups.RebuildListIndex(card.records);
}

// Runs check on each modal window that opens (the backdrop aside), then closes it; counts them.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> check, bool close = true)
        : m_check(std::move(check)), m_close(close)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    // Lets every event already posted run, then looks once more: a modal window that those
    // events open is seen and counted, without waiting on the clock.
    void Settle()
    {
        bool reached = false;
        QMetaObject::invokeMethod(&m_timer, [&reached] { reached = true; }, Qt::QueuedConnection);
        EXPECT_TRUE(QTest::qWaitFor([&reached] { return reached; }));
        Poll();
    }
    int count = 0;

private:
    void Poll()
    {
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
        if (m_close && m_current)
            m_current->close();
        // A dialog made once and shown again is a new opening, even when it comes back before
        // the next look (the check itself may have closed it, or freed it).
        if (m_current && !m_current->isVisible())
            m_current = nullptr;
    }

    std::function<void(QWidget*)> m_check;
    bool m_close;
    QTimer m_timer;
    QPointer<QWidget> m_current;
};

// Calls seen with each window the program shows, at the moment it is shown (before its own
// show handler runs), for as long as the object lives.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void(QWidget*)> seen) : m_seen(std::move(seen)) { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow())
            m_seen(static_cast<QWidget*>(watched));
        return false;
    }

private:
    std::function<void(QWidget*)> m_seen;
};
