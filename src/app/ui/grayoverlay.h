#pragma once

#include <QColor>
#include <QWidget>

// Dims a window by laying a translucent sheet over its whole client area, the way the main
// window is greyed behind the backdrop and while it closes. It keeps the parent's size.
class GrayOverlay : public QWidget {
    Q_OBJECT
public:
    GrayOverlay(QWidget* target, const QColor& tint, const QString& name);

    void Gray();
    void Ungray();
    bool IsGray() const { return m_active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
    bool m_active = false;
};
