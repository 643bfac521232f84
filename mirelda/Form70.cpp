/*
 * Shows, for the race typed in TextRN, each boat's registration number, racer name and note, above
 * a grid of the notes table. The numbers come from State::ToubanList. Enter refreshes the database
 * behind m_db and seeks each number to fill the name and note boxes. The grid's model reads the
 * same database, and its current row is kept in step with the database's current row in both
 * directions: from the grid, from the data control's moves, and after lookups and refreshes.
 * Database failures show in the grid's notice and as a warning, told once per distinct error.
 */
#include "Form70.h"
#include "Screens.h"
#include "State.h"

#include <DataFolder.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>

namespace mirelda {

namespace {

const QString DatabaseName = QStringLiteral("C:\\Program Files\\TOKUCYO9707.MDB");
const QString Gothic = QString::fromUtf8(platform::MsPGothic);

// Colours of one boat's row: number box back and text, name back and note back; Default leaves
// that colour untouched.
struct BoatColors {
    quint32 touBack, touText, nameBack, noteBack;
};
// 0xFFFFFFFF: the box keeps the default window colours.
constexpr quint32 Default = 0xFFFFFFFF;
constexpr std::array<BoatColors, 6> Colors = {{
    {Default, Default, 0x00FFFFFF, Default},
    {0x00000000, 0x00FFFFFF, 0x00C0C0C0, 0x00C0C0C0},
    {0x000000FF, 0x00FFFFFF, 0x00C0C0FF, 0x00C0C0FF},
    {0x00FF0000, 0x00FFFFFF, 0x00FFFF80, 0x00FFFF80},
    {0x0000FFFF, Default, 0x0080FFFF, 0x0080FFFF},
    {0x0000FF00, 0x00FFFFFF, 0x0080FF80, 0x0080FF80},
}};

// Layout in twips: the race box across the top, the six rows, the grid below them and the
// buttons at the right.
constexpr int RowTop = 780, RowHeight = 600, RowStep = 660;
constexpr int TouLeft = 120, TouWidth = 1300, NameLeft = 1480, NameWidth = 3400, NoteLeft = 4940, NoteWidth = 6840;
// With these numbers the grid starts at 780 + 6 * 660 + 60 = 4800 twips, so it is 8760 - 4800 =
// 3960 twips high.
constexpr int GridTop = RowTop + 6 * RowStep + 60;

const bool registered = registerForm<Form70>(Screen::Form70);

// A text the lookup writes shows from its start, the caret before the first character, so
// that a long note shows its first codes.
void showFromStart(platform::TextBox* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

platform::TextBox* box(QWidget* parent, double points, bool bold)
{
    auto* t = new platform::TextBox(parent);
    t->setFontSpec(Gothic, points, bold);
    return t;
}

} // namespace

// The database object exists before any widget, since the model and the first refresh below use
// it.
Form70::Form70() : m_db(std::make_unique<notesdb::NotesDatabase>(DataFolder::resolve(DatabaseName)))
{
    setCaption(QStringLiteral("SENSYU"));
    setBackColor(0x00800000);
    platform::keepDefaultControlColors(this);
    setFont(platform::vbFont(Gothic, 9));
    setTwipsFrame(0, 0, 12060, 9420);

    datTokucyo9707 = new DataControl(QStringLiteral("Tokucyo"), this);
    platform::placeTwips(datTokucyo9707, 120, 120, 3000, 360);
    datTokucyo9707->onMove = [this](DataControl::Move m) { moveRecord(m); };

    Label1 = new platform::Label(QStringLiteral("レースＮＯ"), this);
    Label1->setBackColor(0x00FFFF00);
    Label1->setFontSpec(Gothic, 15.75, true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::placeTwips(Label1, 3360, 120, 1800, 480);

    TextRN = box(this, 18, true);
    TextRN->setBackColor(0x00FFFF00);
    TextRN->setAlignment(Qt::AlignCenter);
    TextRN->setFiltered(true);
    platform::placeTwips(TextRN, 5220, 60, 960, 600);
    TextRN->onChange = [this] { raceBoxChanged(); };
    TextRN->onKeyPress = [this](int& key) { raceBoxKey(key); };

    Label2 = new platform::Label(QStringLiteral("R"), this);
    Label2->setBackColor(0x00FFFF80);
    Label2->setFontSpec(Gothic, 15.75, true);
    Label2->setAlignment(Qt::AlignCenter);
    platform::placeTwips(Label2, 6240, 120, 480, 480);

    Label3 = new platform::Label(QStringLiteral("レースＮｏを入れてEnter"), this);
    Label3->setBackColor(0x0080FFFF);
    Label3->setFontSpec(Gothic, 12, true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    platform::placeTwips(Label3, 6960, 180, 3360, 360);

    // Row k (0..5) belongs to boat k + 1 and stands at 780 + 660 k twips, e.g. 4080 for boat 6.
    for (int k = 0; k < 6; ++k) {
        const int top = RowTop + k * RowStep;
        const BoatColors& c = Colors[size_t(k)];
        TextTou[size_t(k)] = box(this, 20.25, true);
        if (c.touBack != Default)
            TextTou[size_t(k)]->setBackColor(c.touBack);
        if (c.touText != Default)
            TextTou[size_t(k)]->setForeColor(c.touText);
        platform::placeTwips(TextTou[size_t(k)], TouLeft, top, TouWidth, RowHeight);
        TextNA[size_t(k)] = box(this, 20.25, false);
        TextNA[size_t(k)]->setBackColor(c.nameBack);
        platform::placeTwips(TextNA[size_t(k)], NameLeft, top, NameWidth, RowHeight);
        TextTOKU[size_t(k)] = box(this, 20.25, false);
        if (c.noteBack != Default)
            TextTOKU[size_t(k)]->setBackColor(c.noteBack);
        platform::placeTwips(TextTOKU[size_t(k)], NoteLeft, top, NoteWidth, RowHeight);
    }

    m_model = new NotesTableModel(m_db.get());
    m_model->onRefused = [this](const QString& message) { showRefusal(message); };
    DBGrid1 = new NotesGrid(m_model, this);
    // The back colour is the cells'; headings and record selectors keep theirs.
    QPalette cells = DBGrid1->palette();
    cells.setColor(QPalette::Base, platform::vbColor(0x0080FF80));
    cells.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    DBGrid1->setPalette(cells);
    platform::placeTwips(DBGrid1, 120, GridTop, 8160, 8760 - GridTop);
    // Only a move to another row reaches the database. A grid row set from the database's own row
    // matches `from` and is ignored, so the two never chase each other.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                const int from = m_db->currentRow();
                if (now.isValid() && now.row() != from) {
                    m_db->moveTo(now.row());
                    m_model->currentMoved(from);
                }
            });

    Command2 = new platform::CommandButton(QStringLiteral("説明(&S)"), this);
    Command2->setFontSpec(Gothic, 15.75, true);
    platform::placeTwips(Command2, 8760, GridTop + 120, 2640, 720);
    Command2->onClick = [] { openScreen(Screen::Form71); };

    Command1 = new platform::CommandButton(QStringLiteral("戻る(&R)"), this);
    Command1->setFontSpec(Gothic, 14.25, true);
    platform::placeTwips(Command1, 8760, GridTop + 1200, 2640, 720);
    Command1->onClick = [this] { hide(); };

    cmdQuit = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    cmdQuit->setFontSpec(Gothic, 15.75, true);
    platform::placeTwips(cmdQuit, 8760, GridTop + 2880, 2640, 720);
    cmdQuit->onClick = [] { platform::endProgram(); };

    setTabOrder(TextRN, Command2);
    setTabOrder(Command2, Command1);
    setTabOrder(Command1, cmdQuit);
    setTabOrder(cmdQuit, DBGrid1);

    // The data control opens the table as the window is made.
    bool warned = false;
    // The flag is local, so a failure while the window is made warns at most once.
    refreshData(&warned);
}

Form70::~Form70() = default;

void Form70::LoadAndShow()
{
    showForm();
    refreshNow();
    DBGrid1->setColumnWidth(0, platform::twips(1000));
    DBGrid1->setColumnWidth(1, platform::twips(2400));
    DBGrid1->setColumnWidth(2, platform::twips(3700));
    // Each opening clears the six rows and puts the stored race number back into the box.
    for (int k = 0; k < 6; ++k) {
        TextTou[size_t(k)]->setText(QString());
        TextNA[size_t(k)]->setText(QString());
        TextTOKU[size_t(k)]->setText(QString());
    }
    TextRN->setText(platform::shortestText(state().RaceNo));
    platform::setFocus(TextRN);
}

// Any change stores the leading number as the race; a number above 13 empties the box.
void Form70::raceBoxChanged()
{
    state().RaceNo = platform::toSingle(platform::leadingNumber(TextRN->text()));
    if (state().RaceNo > 13)
        TextRN->setText(QString());
}

// Space empties the box, Enter looks the race up and keeps the focus in the box, and keys outside
// '.'..'9' are swallowed; every handled key is set to 0.
void Form70::raceBoxKey(int& key)
{
    if (key == 32) {
        TextRN->setText(QString());
        key = 0;
    } else if (key == 13) {
        LookUpNotes();
        platform::setFocus(TextRN);
        key = 0;
    } else if (key < '.' || key > '9') {
        key = 0;
    }
}

// Refreshes the database under a busy cursor with the grid frozen, reloads the model, then shows
// the error as the grid's notice, or none. After success the grid's current cell moves to the
// database's row and keeps its column, and the model hears of the move from the old row. *warned
// limits warnings to one per caller, and m_lastWarning keeps an error text from being told again
// until a refresh succeeds.
bool Form70::refreshData(bool* warned)
{
    const int from = m_db->currentRow();
    // The rows read before go as the read starts, while the window goes on painting: the grid
    // keeps its picture until it shows the rows read.
    bool ok = false;
    DBGrid1->setUpdatesEnabled(false);
    {
        BusyCursor busy;
        ok = m_db->refresh();
    }
    m_model->reload();
    DBGrid1->setUpdatesEnabled(true);
    DBGrid1->setNotice(ok ? QString() : m_db->error());
    if (ok && m_db->currentRow() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_db->currentRow(), qMax(0, DBGrid1->currentIndex().column())));
    m_model->currentMoved(from);
    if (ok) {
        m_lastWarning.clear();
    } else if (!*warned) {
        *warned = true;
        // The same trouble is told once, not at every Enter.
        if (m_db->error() != m_lastWarning) {
            m_lastWarning = m_db->error();
            platform::showMessage(platform::MessageKind::Warning,
                                  m_db->error() + QStringLiteral("\n選手の名前と特徴は表示できません。"));
        }
    }
    return ok;
}

// Reads the race's row of ToubanList and shows the six numbers before touching the database, so
// they stand even when it fails.
void Form70::LookUpNotes()
{
    const auto& s = state();
    const int r = platform::roundHalfEven(s.RaceNo, 0, 13);
    for (int k = 1; k <= 6; ++k)
        showFromStart(TextTou[size_t(k - 1)], platform::shortestText(s.ToubanList.at(r, k)));
    bool warned = false;
    bool ok = refreshData(&warned);
    // The loop stops at the first failed refresh. A number that is not found triggers another
    // refresh and fills its row with the not-found texts.
    for (int k = 1; k <= 6 && ok; ++k) {
        const float touban = s.ToubanList.at(r, k);
        if (!m_db->seek(touban)) {
            ok = refreshData(&warned);
            m_db->moveFirst();
            showFromStart(TextNA[size_t(k - 1)], QStringLiteral("登番一致なし"));
            showFromStart(TextTOKU[size_t(k - 1)], QStringLiteral("選手（データ）を追加"));
        } else {
            showFromStart(TextNA[size_t(k - 1)], m_db->field(QStringLiteral("Namae")).value_or(QString()));
            showFromStart(TextTOKU[size_t(k - 1)], m_db->field(QStringLiteral("Tokucyo")).value_or(QString()));
            // Each lookup leaves the database on its first record.
            m_db->moveFirst();
        }
    }
    if (!ok) {
        // Without the database only the registration numbers can be shown.
        for (int k = 0; k < 6; ++k) {
            TextNA[size_t(k)]->setText(QString());
            TextTOKU[size_t(k)]->setText(QString());
        }
    }
    // The grid follows the record that the lookup left current.
    if (m_db->currentRow() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_db->currentRow(), qMax(0, DBGrid1->currentIndex().column())));
}

// Turns a data-control move into a target row, e.g. Next from row 3 gives 4 and Last gives
// rowCount() - 1. The database makes the move, and the model and grid follow as in the grid
// handler.
void Form70::moveRecord(DataControl::Move move)
{
    const int from = m_db->currentRow();
    const int last = m_db->rowCount() - 1;
    int to = from;
    switch (move) {
    case DataControl::First: to = 0; break;
    case DataControl::Previous: to = from - 1; break;
    case DataControl::Next: to = from + 1; break;
    case DataControl::Last: to = last; break;
    }
    m_db->moveTo(to);
    m_model->currentMoved(from);
    if (m_db->currentRow() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_db->currentRow(), qMax(0, DBGrid1->currentIndex().column())));
}

void Form70::showRefusal(const QString& message)
{
    // After the editor has closed and the cell shows its old value again.
    QMetaObject::invokeMethod(
        this, [message] { platform::showMessage(platform::MessageKind::Warning, message); }, Qt::QueuedConnection);
}

} // namespace mirelda
