// The list grid of the entry tools: one fixed heading row, one fixed label column, cells
// written by making a cell current and setting its text, and a click reported as the
// current row and column. Nothing is read back from the cells.
#pragma once

#include <QTableWidget>
#include <functional>

namespace platform {

class ListGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);

    void setRows(int rows);
    void setCols(int cols);
    int rows() const { return rowCount(); }
    int cols() const { return columnCount(); }

    void setColWidth(int col, int twips);
    void setRowHeight(int row, int twips);
    // 2 = centred; applies to the ordinary cells (ColAlignment) or the fixed ones of a column.
    void setColAlignment(int col, int alignment);
    void setFixedAlignment(int col, int alignment);

    // The current cell; setting it changes nothing visible.
    void setRow(int row) { m_row = row; }
    void setCol(int col) { m_col = col; }
    int row() const { return m_row; }
    int col() const { return m_col; }

    // Writes the current cell.
    void setText(const QString& text);
    void setText(float value);
    // What a cell shows (for tests and screenshots; the programs never read it).
    QString cellText(int row, int col) const;

    // The three settings known by number: 3 = font size of the current cell (and of the
    // cells written after it), 4 = bold cells, 14 = drawing (1 held, 2 on).
    void setSetting(int number, double value);

    // Raised once a click has made the clicked cell current.
    std::function<void()> onMouseClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTableWidgetItem* cell(int row, int col);
    void applyAlignment(int col);
    bool isFixed(int row, int col) const { return row == 0 || col == 0; }

    int m_row = 0, m_col = 0;
    double m_fontSize = 0;
    bool m_bold = false;
    QHash<int, int> m_colAlign, m_fixedAlign;
};

} // namespace platform
