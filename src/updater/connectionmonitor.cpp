/*
 * Maps the system's network reachability to Online, Offline or Unknown, lets a forced state
 * override it, and emits StateChanged only when the combined state differs from the one last
 * emitted. The constructor records the starting state without emitting it.
 */
#include "connectionmonitor.h"

#include <QNetworkInformation>

ConnectionMonitor::ConnectionMonitor(QObject* parent) : QObject(parent)
{
    // A back-end already loaded elsewhere counts; otherwise the default one is loaded here.
    m_haveBackend = QNetworkInformation::instance() != nullptr || QNetworkInformation::loadDefaultBackend();
    if (m_haveBackend && QNetworkInformation::instance()) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
                &ConnectionMonitor::OnSystemChanged);
    }
    m_lastReported = Current();
}

ConnectionMonitor::State ConnectionMonitor::SystemState() const
{
    const QNetworkInformation* info = m_haveBackend ? QNetworkInformation::instance() : nullptr;
    if (!info)
        return State::Unknown;
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Online:
        return State::Online;
    case QNetworkInformation::Reachability::Disconnected:
        return State::Offline;
    default:
        // Local, site-only and unknown reachability all count as Unknown.
        return State::Unknown;
    }
}

ConnectionMonitor::State ConnectionMonitor::Current() const
{
    return m_forced ? *m_forced : SystemState();
}

void ConnectionMonitor::SetForcedState(std::optional<State> state)
{
    m_forced = state;
    // Goes through the same comparison, so forcing the state already reported emits nothing.
    OnSystemChanged();
}

void ConnectionMonitor::OnSystemChanged()
{
    const State now = Current();
    if (now == m_lastReported)
        return;
    m_lastReported = now;
    emit StateChanged(now);
}
