#pragma once

#include <QString>
#include <QStringList>

// The default configuration file: 162 positional lines, written when the file is missing.
// Several lines are irregular on purpose (":=", square brackets, double blanks, a trailing
// blank); readers that miss them fall back to their own defaults, so they stay as they are.
class ConfigTemplate {
public:
    static constexpr int kLineCount = 162;
    // Line 162 and after hold the recent backup archives.
    static constexpr int kBackupPathsStart = 162;

    static const QStringList& Lines();
    static QString Line(int n);
};
