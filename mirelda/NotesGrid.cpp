/*
 * A model that reads each cell straight from NotesDatabase on every request, maps its three
 * columns to database fields by name, and writes an edit back through update, passing any refusal
 * to onRefused. The grid shows that model, opens no editor on a column the database reports
 * read-only, and lays a notice label over its cell area. The ▶ record selector follows the
 * database's current row, so the owner calls currentMoved after moving it and reload after reading
 * the table afresh. DataControl places four move buttons around its caption and reports the
 * pressed one through onMove.
 */
#include "NotesGrid.h"

#include <platform/Controls.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

namespace mirelda {

const QStringList NotesTableModel::Fields = {QStringLiteral("Touban"), QStringLiteral("Namae"), QStringLiteral("Tokucyo")};

NotesTableModel::NotesTableModel(notesdb::NotesDatabase* db, QObject* parent) : QAbstractTableModel(parent), m_db(db) {}

void NotesTableModel::reload()
{
    // Nothing is cached here, so an empty reset is enough: views drop what they hold and ask again
    // for counts and cells.
    beginResetModel();
    endResetModel();
}

// Both row headers are refreshed so the ▶ leaves the old row and appears on the new one. For
// example, from 2 to 5 repaints sections 2 and 5; a from below 0 or past the last row repaints
// only the new one.
void NotesTableModel::currentMoved(int from)
{
    const int to = m_db->currentRow();
    if (from >= 0 && from < rowCount())
        emit headerDataChanged(Qt::Vertical, from, from);
    if (to >= 0)
        emit headerDataChanged(Qt::Vertical, to, to);
}

int NotesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_db->rowCount();
}

int NotesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(Fields.size());
}

int NotesTableModel::fieldColumn(int column) const
{
    // -1 for a column outside Fields; otherwise the database's index of the named field, which is
    // negative when the table lacks it.
    return column >= 0 && column < Fields.size() ? m_db->columnIndex(Fields[column]) : -1;
}

QVariant NotesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_db->value(index.row(), fieldColumn(index.column())).value_or(QString());
    if (role == Qt::ToolTipRole) {
        const QString reason = readOnlyReason(index.column());
        return reason.isEmpty() ? QVariant() : QVariant(reason);
    }
    if (role == Qt::TextAlignmentRole)
        return int(index.column() == 0 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant NotesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < Fields.size() ? Fields[section] : QString();
    // The record selector marks the current record.
    return section == m_db->currentRow() ? QStringLiteral("▶") : QString();
}

Qt::ItemFlags NotesTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A column is editable only when readOnlyReason finds nothing against it.
    if (index.isValid() && readOnlyReason(index.column()).isEmpty())
        f |= Qt::ItemIsEditable;
    return f;
}

QString NotesTableModel::readOnlyReason(int column) const
{
    const int field = fieldColumn(column);
    if (field < 0)
        return QStringLiteral("データベースに列「%1」がありません。").arg(Fields.value(column));
    return m_db->readOnlyReason(field);
}

bool NotesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const QString text = value.toString();
    const notesdb::Field old = m_db->value(index.row(), fieldColumn(index.column()));
    // An editor closed without a change writes nothing, a NULL field included.
    if (text == old.value_or(QString()))
        return true;
    // The lambda limits the wait cursor to the write itself, so it is gone before onRefused shows
    // its message.
    const notesdb::UpdateResult r = [&] {
        BusyCursor busy;
        return m_db->update(index.row(), fieldColumn(index.column()), text);
    }();
    if (!r.ok()) {
        if (onRefused)
            onRefused(r.message);
        // Returning false leaves the cell showing the value it had before the edit.
        return false;
    }
    // All columns of the row are reported changed, not only the edited cell.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

NotesGrid::NotesGrid(NotesTableModel* model, QWidget* parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    // The grid becomes the model's Qt parent, so the model is deleted with the grid.
    model->setParent(this);
    // AnyKeyPressed lets typing open an editor, which is why edit() has a separate refusal path
    // for non-click triggers.
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive); // rows can be sized
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setFixedWidth(platform::twips(300));
    // A child of the viewport, the notice covers the cells but not the headers; mouse events pass
    // through it to the grid.
    m_notice = new QLabel(viewport());
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_notice->setMargin(platform::twips(60));
    m_notice->setTextInteractionFlags(Qt::NoTextInteraction);
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
}

void NotesGrid::setNotice(const QString& text)
{
    // On the ground of the cells, over the rows it stands for.
    QPalette ground = m_notice->palette();
    // The label's Window colour is taken from the grid's Base colour, and autofill makes the label
    // paint it.
    ground.setColor(QPalette::Window, palette().color(QPalette::Base));
    m_notice->setPalette(ground);
    m_notice->setAutoFillBackground(true);
    m_notice->setText(text);
    m_notice->setGeometry(viewport()->rect());
    m_notice->setVisible(!text.isEmpty());
}

QString NotesGrid::notice() const
{
    // isVisibleTo(this) reports the notice even while the grid itself is hidden; the cast is
    // needed because isVisibleTo takes a non-const widget.
    return m_notice->isVisibleTo(const_cast<NotesGrid*>(this)) ? m_notice->text() : QString();
}

void NotesGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    m_notice->setGeometry(viewport()->rect());
}

BusyCursor::BusyCursor()
{
    // Qt keeps override cursors on a stack, so nested BusyCursors each restore the one before.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

bool NotesGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && (trigger & editTriggers())) {
        const QString reason = m_model->readOnlyReason(index.column());
        if (!reason.isEmpty()) {
            // A click only selects the cell, which is the current one after every lookup: the
            // reason shows beside it. Typing into the cell is refused with the message.
            if (trigger & (SelectedClicked | DoubleClicked)) {
                const QRect cell = visualRect(index);
                // Passing the cell rectangle closes the tooltip once the mouse leaves that cell.
                QToolTip::showText(viewport()->mapToGlobal(cell.bottomLeft()), reason, viewport(), cell);
            } else if (m_model->onRefused) {
                m_model->onRefused(reason);
            }
            // false tells the view that no editor was opened.
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

DataControl::DataControl(const QString& caption, QWidget* parent) : QWidget(parent)
{
    const QStringList marks = {QStringLiteral("|◀"), QStringLiteral("◀"), QStringLiteral("▶"), QStringLiteral("▶|")};
    // Button i reports Move(i), so the marks must stay in the enum's order: First, Previous, Next,
    // Last.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(marks[i], this);
        // The buttons never take focus, so a click leaves the focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (onMove)
                onMove(Move(i));
        });
        m_buttons << b;
    }
    m_caption = new QLabel(caption, this);
    m_caption->setAutoFillBackground(true);
    m_caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_caption->setIndent(4);
    platform::setBackColor(m_caption, 0x00FFFFFF);
    platform::setBackColor(this, 0x00C0C0C0);
}

void DataControl::resizeEvent(QResizeEvent*)
{
    const int h = height();
    // Each button is a sixth of the width but never wider than the bar is high. Example: 600 by 30
    // gives b = 30, buttons at 0, 30, 540 and 570, and a caption 480 wide starting at 60.
    const int b = qMin(h, width() / 6);
    m_buttons[0]->setGeometry(0, 0, b, h);
    m_buttons[1]->setGeometry(b, 0, b, h);
    m_caption->setGeometry(2 * b, 0, qMax(0, width() - 4 * b), h);
    m_buttons[2]->setGeometry(width() - 2 * b, 0, b, h);
    m_buttons[3]->setGeometry(width() - b, 0, b, h);
}

} // namespace mirelda
