#pragma once

#include <QString>
#include <QStringList>

class ClipboardAccess;

// What a print leaves behind that the program itself made (a preview's or a PDF's temporary
// files). Clearing it after printing removes only those files, never the system's print queue
// (every user's jobs), and empties a clipboard that holds text.
class PrintSpool {
public:
    void Track(const QString& path);
    const QStringList& Tracked() const { return files_; }
    // ClearPrintSpool: false when a tracked file could not be removed (it stays tracked).
    bool Clear(ClipboardAccess& clipboard);

private:
    QStringList files_;
};
