#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTextBrowser;

// The program's help window: the Italian help pages of the program folder ("Aiuto/") in a
// browser of the program's own (works off line, goes with the folder), the contents on the
// left and a search over every page. Links to other sites open in the user's browser.
class TFrmHelp : public QDialog {
    Q_OBJECT
public:
    TFrmHelp(const QString& programFolder, QWidget* parent = nullptr);

    QListWidget* Contents = nullptr;
    QLineEdit* EdCerca = nullptr;
    QListWidget* Results = nullptr;
    QTextBrowser* Browser = nullptr;

    // Shows the page of a help context (the search field for the topic search).
    void ShowTopic(int context);
    // Lists the pages that hold every word of query.
    void Search(const QString& query);
    // The page shown now (file name in the help folder).
    QString CurrentPage() const;

private:
    void ShowPage(const QString& file);

    QString folder_;
};
