// The notes table in a grid bound to the database, and the data control's record bar.
#pragma once

#include "mirelda/notesdb/NotesDatabase.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

#include <functional>

class QLabel;

namespace mirelda {

// The three columns of the table, each bound to its field by name.
class NotesTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static const QStringList Fields; // "Touban", "Namae", "Tokucyo"

    explicit NotesTableModel(notesdb::NotesDatabase* db, QObject* parent = nullptr);

    // After the database was read afresh.
    void reload();
    // After the current record moved.
    void currentMoved(int from);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes the edited cell to the file when its editor closes; a refusal keeps the old value.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Why the column cannot be changed, empty when it can.
    QString readOnlyReason(int column) const;

    // Raised with the reason when a change cannot be written.
    std::function<void(const QString&)> onRefused;

private:
    int fieldColumn(int column) const;
    notesdb::NotesDatabase* m_db;
};

class NotesGrid : public QTableView {
    Q_OBJECT
public:
    explicit NotesGrid(NotesTableModel* model, QWidget* parent = nullptr);
    NotesTableModel* notesModel() const { return m_model; }

    // A text shown across the empty grid, saying why it holds no table; empty: none.
    void setNotice(const QString& text);
    QString notice() const;
    QLabel* noticeLabel() const { return m_notice; }

protected:
    // A read-only column opens no editor: a click shows why in a tooltip, typing says why in a message.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    NotesTableModel* m_model;
    QLabel* m_notice;
};

// The wait cursor while the notes database is read or written; the window goes on painting.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The data control: its caption between the buttons that move to the first, previous, next
// and last record.
class DataControl : public QWidget {
    Q_OBJECT
public:
    DataControl(const QString& caption, QWidget* parent = nullptr);
    enum Move { First, Previous, Next, Last };
    std::function<void(Move)> onMove;
    QLabel* captionLabel() const { return m_caption; }
    QWidget* button(Move m) const { return m_buttons.value(int(m)); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* m_caption;
    QList<QWidget*> m_buttons;
};

} // namespace mirelda
