#pragma once

#include <QProxyStyle>

// The application's style, with the pictures of the tool bar and menu bar extension buttons
// read when first painted. Qt gives every tool bar and menu bar such a button, hidden until the
// bar runs out of room, and reading the style's picture for it at once loads every image-format
// plug-in (the SVG one with its library) before the first window shows. Everything else is the
// base style's.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Takes ownership of base, as QProxyStyle does.
    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Makes the application use this style over the one it has (the same style by name, so
    // a style the user chose stays).
    static void Install();
};
