#pragma once

#include <QString>

#include <optional>

// Client side of the main program's single-instance channel: one command line out, one answer
// line back, over a local socket in the user's private folder (a relative channel name is looked
// up there) that must belong to the user.
class InstanceChannel
{
public:
    // The answer without its line end, or nothing when no instance listens or it does not answer
    // within the time.
    static std::optional<QString> Request(const QString& channelName, const QString& command, int timeoutMs);
};
