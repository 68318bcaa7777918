#pragma once

#include <QTableView>

#include <functional>

class RecordGridModel;

// The record grid Lv_pas: rows select whole, several at once, read-only. Dragging from the
// user-name or password column drags that text (copy); dragging from any other column drags
// the selected rows' records onto a group of the tree.
class RecordGridView : public QTableView {
    Q_OBJECT
public:
    explicit RecordGridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    RecordGridModel* GridModel() const;

    // The selected rows, ascending; the current (highlighted) row first selected.
    QList<int> SelectedRows() const;
    int FirstSelectedRow() const;
    void SelectOnly(int row);

    // Text dragged out of a row's user-name or password column; a null QString refuses the
    // drag. secret marks a password for clipboard managers.
    std::function<QString(int row, int column, bool* secret)> dragText;

signals:
    // A left click or a key release changed or confirmed the selection.
    void rowClicked();
    void rowKeyReleased();
    void rightButtonPressed();
    void rowDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    int pressColumn_ = -1;
    int pressRow_ = -1;
};
