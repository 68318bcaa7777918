#pragma once

class QLabel;
class QVBoxLayout;
class QWidget;

// The title rows at the top of a window (workspace and card windows): "lab_titolo" in bold and "lab_sottotitolo"
// below it, added to the window's column.
struct WindowTitle {
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;

    static WindowTitle Add(QWidget* parent, QVBoxLayout* column);
};
