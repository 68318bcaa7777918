#pragma once

#include "files/filelist.h"
#include "files/programtree.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// The folder search of the file-encryption window: one folder and its subfolders, every file or
// only encrypted files (".Criptato"), on a worker thread. Found files reach the object's thread
// in batches (so a folder of many thousand files never floods the event loop) and the end is
// told once, whether the search finished or was stopped. Symbolic links are not followed nor
// listed: a link is not the file it points to. The program's own folder is passed over when the
// searched folder holds it.
class FolderSearch : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchSize = 256;

    explicit FolderSearch(QObject* parent = nullptr);
    ~FolderSearch() override;

    // False when a search is running already. Nothing under keepOut is reported.
    bool Start(const QString& folder, bool encryptedOnly, const ProgramTree& keepOut = {});
    // Asks the running search to stop between two files (nothing when none runs).
    void Stop();
    bool Running() const { return worker_.joinable(); }
    // The files of the last search left out because they lie under keepOut.
    int KeptOut() const { return keptOut_; }

    // A folder no search may take as its source: the root, the system's trees, and the
    // program's own folder (or one inside it).
    static bool Refused(const QString& folder, const QString& programFolder);

signals:
    void found(const QList<FoundFile>& batch);
    void finished(bool stopped);

private:
    void Search(QString folder, bool encryptedOnly, ProgramTree keepOut);
    void Finish(bool stopped);

    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<int> keptOut_{0};
};
