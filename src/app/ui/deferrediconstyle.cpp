/*
 * Installs a proxy over a new instance of the current style. The proxy answers the two tool bar
 * extension icons with an engine that asks the base style only when the icon is first drawn. Every
 * other icon goes straight to the base style.
 */
#include "app/ui/deferrediconstyle.h"

#include "app/ui/lazyicon.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>

namespace {

// The base style's standard icon, asked for at the first look at its pictures.
class StandardIconEngine : public DeferredIconEngine {
public:
    StandardIconEngine(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    QString key() const override { return QStringLiteral("NorvellaStandardIcon"); }
    QIconEngine* clone() const override { return new StandardIconEngine(*this); }

protected:
    // QPointer becomes null if the base style is deleted, so a first paint after that gives an
    // empty icon.
    QIcon Make() override { return style_ ? style_->standardIcon(which_) : QIcon(); }

private:
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
};

} // namespace

DeferredIconStyle::DeferredIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton || standardIcon == SP_ToolBarVerticalExtensionButton)
        return QIcon(new StandardIconEngine(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

void DeferredIconStyle::Install()
{
    // Creating the style by name gives a new instance for the proxy to own. If the factory knows
    // no style by that name, the style stays as it was.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new DeferredIconStyle(base));
}
