#include "app/ui/tfrmstandin.h"

#include <QLabel>
#include <QHideEvent>
#include <QLayout>

TFrmStandIn::TFrmStandIn(const QString& className, const QString& title, QWidget* parent)
    : FrmPlaceholder(title,
                     QStringLiteral("%1: this window is not built yet; it will come with a later version.")
                         .arg(title),
                     parent),
      m_className(className)
{
    setObjectName(className.mid(1));  // TFrmApri -> FrmApri
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("Lab_detail"));
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(layout()))
        box->insertWidget(1, m_detail);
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
    FrmPlaceholder::showEvent(event);
    if (onShow)
        onShow();
}

void TFrmStandIn::hideEvent(QHideEvent* event)
{
    if (onHide && !event->spontaneous())
        onHide();
    FrmPlaceholder::hideEvent(event);
}
