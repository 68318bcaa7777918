#pragma once

#include "app/ui/frmplaceholder.h"

#include <functional>

class QLabel;

// A placeholder for a window that a later part of the program builds: it says so, and it
// keeps the contract of the window it stands in for towards the main window (it reports its
// showing and hiding, and runs the show and hide duties the real window has).
class TFrmStandIn : public FrmPlaceholder {
    Q_OBJECT
public:
    TFrmStandIn(const QString& className, const QString& title, QWidget* parent = nullptr);

    QString ClassName() const { return m_className; }
    // A command's caption as a window title: without its accelerator "&" and trailing "...".
    static QString CommandTitle(QString caption);
    // Sets the title and the notice that names it.
    void SetTitle(const QString& title);
    // Extra line shown under the notice (a path, a file list).
    void SetDetail(const QString& text);
    QString Detail() const;

    // The title, asked again at every showing (it follows the language).
    std::function<QString()> titleOf;
    std::function<void()> onShow;
    std::function<void()> onHide;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_className;
    QLabel* m_detail = nullptr;
    QLabel* m_notice = nullptr;
};
