#pragma once

#include <QObject>

#include <optional>

// Whether the machine is connected, for the window's indicator. Follows the system's network
// information through its change signal when a back-end reports it; otherwise the state is
// Unknown and the update check's own request decides.
class ConnectionMonitor : public QObject
{
    Q_OBJECT
public:
    enum class State { Unknown, Online, Offline };

    explicit ConnectionMonitor(QObject* parent = nullptr);

    State Current() const;
    // Replaces what the system reports (tests, and machines whose back-end misreports).
    void SetForcedState(std::optional<State> state);

signals:
    void StateChanged(ConnectionMonitor::State state);

private:
    State SystemState() const;
    void OnSystemChanged();

    std::optional<State> m_forced;
    bool m_haveBackend = false;
    State m_lastReported = State::Unknown;
};
