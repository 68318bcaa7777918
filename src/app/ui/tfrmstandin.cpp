/*
 * Builds a placeholder window that shows a notice naming its title, with an optional detail line
 * under the notice. The caller can set three hooks: titleOf supplies the title again at each
 * showing, onShow runs after showing, and onHide runs only on hides the program itself asks for.
 */
#include "app/ui/tfrmstandin.h"

#include "foundation/fixedtexts.h"

#include <QLabel>
#include <QHideEvent>
#include <QLayout>

TFrmStandIn::TFrmStandIn(const QString& className, const QString& title, QWidget* parent)
    : FrmPlaceholder(title,
                     FixedTexts::Text(FixedTexts::Id::NotBuiltYet).arg(title),
                     parent),
      m_className(className)
{
    setObjectName(className.mid(1));  // TFrmApri -> FrmApri
    // Null when the base window has no label named Lab_text; SetTitle then changes only the window
    // title.
    m_notice = findChild<QLabel*>(QStringLiteral("Lab_text"));
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("Lab_detail"));
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->hide();
    // The detail goes at index 1, just after the first item, only when the base layout is a box
    // layout.
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(1, m_detail);
}

QString TFrmStandIn::CommandTitle(QString caption)
{
    // Example: "&Apri..." loses "&" and then each trailing dot, giving "Apri".
    caption.remove(QLatin1Char('&'));
    while (caption.endsWith(QLatin1Char('.')))
        caption.chop(1);
    return caption.trimmed();
}

void TFrmStandIn::SetTitle(const QString& text)
{
    setWindowTitle(text);
    if (m_notice)
        m_notice->setText(FixedTexts::Text(FixedTexts::Id::NotBuiltYet).arg(text));
}

void TFrmStandIn::SetDetail(const QString& text)
{
    m_detail->setText(text);
    m_detail->setVisible(!text.isEmpty());
}

QString TFrmStandIn::Detail() const
{
    return m_detail->text();
}

void TFrmStandIn::showEvent(QShowEvent* event)
{
    // The title is refreshed before the base show, so the window never appears with a stale
    // caption.
    if (titleOf)
        SetTitle(titleOf());
    FrmPlaceholder::showEvent(event);
    if (onShow)
        onShow();
}

void TFrmStandIn::hideEvent(QHideEvent* event)
{
    // Spontaneous hides, such as a minimise by the window system, do not call onHide.
    if (onHide && !event->spontaneous())
        onHide();
    FrmPlaceholder::hideEvent(event);
}
