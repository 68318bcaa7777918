#pragma once

#include <QTableView>

#include <functional>

class RecordGridModel;

// The record grid Lv_pas: rows select whole, several at once, read-only. Dragging from the
// user-name or password column drags that text (copy); dragging from any other column drags
// the selected rows' records onto a group of the tree. Rows are of one height. The columns fit
// their content at every fill, measured on the rows in view only (a fill costs the same at
// any card size); a column the user sized keeps the user's width.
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

    // At most this many rows are measured when the columns fit their content.
    static constexpr int kFitRows = 64;
    // The width of each column the user sized (0: fitted to its content).
    QList<int> UserWidths() const { return userWidths_; }
    void SetUserWidths(const QList<int>& widths);
    // Fits the columns the user did not size to the header and the rows in view.
    void FitColumns();
    // The width FitColumns gives a column the user did not size.
    int FittedWidth(int column) const;
    // Grid lines on or off; the lines take room in every cell, so the columns are fitted again.
    void SetGridLines(bool on);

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
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<int> userWidths_;
    bool fitting_ = false;
    int pressColumn_ = -1;
    int pressRow_ = -1;
};
