/*
 * Wraps QTableWidget with a current cell that setRow and setCol choose and setText writes. Items
 * are made only when first written, through cell(), which gives row 0 and column 0 the fixed
 * background and alignment. Alignments are kept per column in two hashes and reapplied to existing
 * items whenever they or the grid's size change. A left click on a cell makes it current before
 * onMouseClick runs.
 */
#include "ListGrid.h"
#include "platform/Vb.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace platform {

namespace {
const QColor FixedBack = vbColor(0x00C0C0C0);
}

ListGrid::ListGrid(QWidget* parent) : QTableWidget(parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // With no edit triggers, no selection and items that are only enabled, cells are shown and
    // clicked but never edited or selected.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setWordWrap(false);
    // A text wider than its cell is cut at the cell's edge, never shortened with dots.
    setTextElideMode(Qt::ElideNone);
    setGridStyle(Qt::SolidLine);
    // A single line around the grid, so that columns as wide as the grid fit in it.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // The cells are white whatever the colour of the window.
    QPalette p = palette();
    p.setColor(QPalette::Base, vbColor(0x00FFFFFF));
    setPalette(p);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A minimum of 1 pixel lets twips sizes smaller than the default section minimum take effect.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
}

void ListGrid::setRows(int rows)
{
    setRowCount(rows);
    for (int c = 0; c < columnCount(); ++c)
        applyAlignment(c);
}

void ListGrid::setCols(int cols)
{
    setColumnCount(cols);
    for (int c = 0; c < columnCount(); ++c)
        applyAlignment(c);
}

void ListGrid::setColWidth(int col, int tw) { setColumnWidth(col, twips(tw)); }
void ListGrid::setRowHeight(int row, int tw) { QTableWidget::setRowHeight(row, twips(tw)); }

void ListGrid::setColAlignment(int col, int alignment)
{
    m_colAlign[col] = alignment;
    applyAlignment(col);
}

void ListGrid::setFixedAlignment(int col, int alignment)
{
    m_fixedAlign[col] = alignment;
    applyAlignment(col);
}

// 1 is right, 2 is centre and any other value is left, each centred vertically.
static Qt::Alignment toQt(int a)
{
    switch (a) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void ListGrid::applyAlignment(int col)
{
    // Only items already made are touched; a cell made later takes its alignment in cell().
    for (int r = 0; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, col)) {
            const int a = isFixed(r, col) ? m_fixedAlign.value(col, 0) : m_colAlign.value(col, 0);
            it->setTextAlignment(toQt(a));
        }
    }
}

QTableWidgetItem* ListGrid::cell(int row, int col)
{
    // Outside the grid nullptr comes back, so writing to an out-of-range current cell does
    // nothing.
    if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount())
        return nullptr;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled);
        if (isFixed(row, col))
            it->setBackground(FixedBack);
        const int a = isFixed(row, col) ? m_fixedAlign.value(col, 0) : m_colAlign.value(col, 0);
        it->setTextAlignment(toQt(a));
        setItem(row, col, it);
    }
    return it;
}

void ListGrid::setText(const QString& text)
{
    if (QTableWidgetItem* it = cell(m_row, m_col)) {
        // With no size and no bold set, the item keeps whatever font it has. Points become pixels
        // at 4/3, rounded: 18 points gives 24.5, so 24 pixels.
        if (m_fontSize > 0 || m_bold) {
            QFont f = font();
            if (m_fontSize > 0)
                f.setPixelSize(int(m_fontSize * 4.0 / 3.0 + 0.5));
            f.setBold(m_bold);
            it->setFont(f);
        }
        it->setText(text);
    }
}

void ListGrid::setText(float value) { setText(shortestText(value)); }

QString ListGrid::cellText(int row, int col) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void ListGrid::setSetting(int number, double value)
{
    switch (number) {
    case 3:
        m_fontSize = value;
        // Setting 3 refonts the current cell at once with the present bold; setting 4 only marks
        // the cells written later.
        if (QTableWidgetItem* it = cell(m_row, m_col)) {
            QFont f = it->font();
            f.setPixelSize(int(value * 4.0 / 3.0 + 0.5));
            f.setBold(m_bold);
            it->setFont(f);
        }
        break;
    case 4:
        m_bold = value != 0;
        break;
    case 14:
        // Any value but 1 turns drawing back on.
        setUpdatesEnabled(value != 1);
        break;
    default:
        break;
    }
}

void ListGrid::mousePressEvent(QMouseEvent* e)
{
    QTableWidget::mousePressEvent(e);
    // The base handler runs first for every button. Clicks with other buttons, or outside any
    // cell, leave the current cell as it was.
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid())
        return;
    m_row = idx.row();
    m_col = idx.column();
    if (onMouseClick)
        onMouseClick();
}

void ListGrid::keyPressEvent(QKeyEvent* e)
{
    // The grid is for looking and clicking; keys only scroll it.
    QTableWidget::keyPressEvent(e);
}

} // namespace platform
