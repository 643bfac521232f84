// The racer-notes window and its legend, driven by keys as the user works them.
#include "NotesFixtures.h"

#include <TestSupport.h>
#include <Form70.h>
#include <Form71.h>
#include <Screens.h>
#include <State.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include "mirelda/notesdb/InPlaceUpdater.h"
#include "mirelda/notesdb/MdbReader.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QToolTip>

using namespace mirelda;
using namespace notesfixtures;

namespace {

// These texts fill a boat's name box and note box when no record matches its registration number.
const QString NoMatchName = QStringLiteral("登番一致なし");
const QString NoMatchNote = QStringLiteral("選手（データ）を追加");

// The window as the race board opens it, over a data folder holding `fixture` as the database.
struct Notes {
    // Each case gets its own temporary data folder; form is not owned here, and the destructor
    // unloads the screens instead of deleting it.
    testsupport::DataDir dir;
    Form70* form = nullptr;

    explicit Notes(const QString& file = QStringLiteral("sensyu-jet4-six.mdb"), float raceNo = 1)
    {
        // Both screens are unloaded first so that every case gets a freshly loaded window, and
        // settle lets the unload finish.
        unloadScreen(Screen::Form70);
        unloadScreen(Screen::Form71);
        platform::settle();
        // An empty name leaves the database absent, for the missing-database case.
        if (!file.isEmpty())
            QFile::copy(fixture(file), dir.file("TOKUCYO9707.MDB"));
        QFile::setPermissions(dir.file("TOKUCYO9707.MDB"), QFile::ReadOwner | QFile::WriteOwner);
        mirelda::notesdb::testing::forgetBackups();
        // The race list is emptied and RaceNo set before the window opens, because the window
        // shows RaceNo in its race box when it opens.
        state().ToubanList = {};
        state().RaceNo = raceNo;
        openScreen(Screen::Form70);
        form = slotOf<Form70>().get();
        testsupport::showActive(form);
    }
    ~Notes()
    {
        unloadScreen(Screen::Form70);
        unloadScreen(Screen::Form71);
        platform::settle();
    }
    QString db() const { return dir.file("TOKUCYO9707.MDB"); }

    // Fills boats 1 to 6 of one race in the shared race list, with numbers[0] as boat 1.
    void race(int race, std::array<float, 6> numbers)
    {
        for (int k = 1; k <= 6; ++k)
            state().ToubanList.at(race, k) = numbers[size_t(k - 1)];
    }
    // Keys go to the race box, so the box's own key filter applies to them.
    void type(const QString& keys) { QTest::keyClicks(form->TextRN, keys); }
    void enter()
    {
        QTest::keyClick(form->TextRN, Qt::Key_Return);
        platform::settle();
    }
    QStringList column(const std::array<platform::TextBox*, 6>& boxes) const
    {
        QStringList out;
        for (auto* b : boxes)
            out << b->text();
        return out;
    }
    // Opens the editor of a grid cell with F2, puts `text` in its place and closes it with Enter.
    void editCell(int row, int col, const QString& text)
    {
        QTableView* grid = form->DBGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, col));
        QTest::keyClick(grid, Qt::Key_F2);
        // F2 leaves the cell editor holding focus; if no editor opened, as on a read-only column,
        // the edit is given up.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor)
            return;
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        // Japanese arrives through the input method, as a committed string.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(editor, &typed);
        // Enter commits the edit, and later checks read its effect back from the database file.
        QTest::keyClick(editor, Qt::Key_Return);
        platform::settle();
    }
    // Reads the grid's model directly, so it gives what the model holds, not what an open editor
    // shows.
    QString cell(int row, int col) const { return form->DBGrid1->model()->index(row, col).data().toString(); }
};

} // namespace

// A new Hooks is made for each case in init and dropped in cleanup, which also resets the notes
// layer's reader program, back-stop time and lock wait to their defaults after cases that change
// them.
class TestForm70 : public QObject {
    Q_OBJECT

    testsupport::Hooks* hooks = nullptr;

private slots:
    void initTestCase()
    {
        // A missing fixture stops the whole class and names its path.
        VERIFY_NOTES_FIXTURES();
    }
    void init() { hooks = new testsupport::Hooks; }
    void cleanup()
    {
        delete hooks;
        hooks = nullptr;
        mirelda::notesdb::testing::setReaderProgram(QString());
        mirelda::notesdb::testing::setBackStopMs(-1);
        mirelda::notesdb::testing::setLockWaitMs(-1);
    }

    void opensWithTheRaceOfTheRun()
    {
        Notes n("sensyu-jet4-six.mdb", 5);
        QCOMPARE(n.form->windowTitle(), QString("SENSYU"));
        QCOMPARE(n.form->TextRN->text(), QString("5"));
        // On opening only the race box is filled; the six boxes of each column stay empty until
        // Enter.
        QCOMPARE(n.column(n.form->TextTou), QStringList(6, QString()));
        QCOMPARE(n.column(n.form->TextNA), QStringList(6, QString()));
        QCOMPARE(n.column(n.form->TextTOKU), QStringList(6, QString()));
        QCOMPARE(QApplication::focusWidget(), n.form->TextRN);
        QVERIFY(hooks->messages.isEmpty());
    }

    void raceBoxRules_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("raceNo");
        // Each row starts from an emptied box: "14" is over 13, so the box empties and the race
        // becomes 0, while "05" keeps its text but counts as race 5.
        QTest::newRow("14 empties and gives 0") << "14" << "" << 0.0f;
        QTest::newRow("13 accepted") << "13" << "13" << 13.0f;
        QTest::newRow("05 is race 5") << "05" << "05" << 5.0f;
        QTest::newRow("SPACE empties") << "12 " << "" << 0.0f;
        // Letters are dropped at the key, so "1a2" is typed as "12".
        QTest::newRow("letters refused") << "1a2" << "12" << 12.0f;
        QTest::newRow("fraction") << "2.5" << "2.5" << 2.5f;
        // The filter lets '/' through, and the leading-number rule stops at it, so this is race 3.
        QTest::newRow("slash passes") << "3/" << "3/" << 3.0f;
    }

    void raceBoxRules()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(float, raceNo);
        Notes n;
        // Space first clears whatever race the window opened with.
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type(keys);
        QCOMPARE(n.form->TextRN->text(), text);
        QCOMPARE(state().RaceNo, raceNo);
    }

    void backspaceRefused()
    {
        Notes n;
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("12");
        // The race box's filter refuses Backspace, so "12" stays as it is.
        QTest::keyClick(n.form->TextRN, Qt::Key_Backspace);
        QCOMPARE(n.form->TextRN->text(), QString("12"));
    }

    void lookUp_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("raceKeys");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("notes");
        const QString no = NoMatchName, add = NoMatchNote;
        // Race 2: two boats with one racer, a number that two racers share, a NULL name, an
        // empty note and a deleted record.
        const QStringList race2Numbers{"4012", "4012", "3815", "3590", "3702", "3456"};
        const QStringList race2Names{"柳瀬　光太郎", "柳瀬　光太郎", "高畑　勇気", "", "村瀬　直人", no};
        const QStringList race2Notes{"Ｚｍ Ｓ Ｍ", "Ｚｍ Ｓ Ｍ", "Ｓ 初", "ＺＭ 展示Ａ", "", add};
        QTest::newRow("all six found") << "sensyu-jet4-six.mdb" << "1"
                                       << QStringList{"4100", "4200", "4300", "4400", "4500", "4600"}
                                       << QStringList{"青木　一", "石川　二", "上田　三", "江藤　四", "大野　五", "加藤　六"}
                                       << QStringList{"Ｓ 初", "ＺＭ", "Ｍ ペラ", "Ｈ", "Ｆ２", "展示Ａ"};
        QTest::newRow("boat 3 without a record") << "sensyu-jet4-six.mdb" << "3"
                                                 << QStringList{"4100", "4200", "4700", "4400", "4500", "4600"}
                                                 << QStringList{"青木　一", "石川　二", no, "江藤　四", "大野　五", "加藤　六"}
                                                 << QStringList{"Ｓ 初", "ＺＭ", add, "Ｈ", "Ｆ２", "展示Ａ"};
        QTest::newRow("two boats, one racer; two racers, one number") << "sensyu-jet4.mdb" << "2" << race2Numbers << race2Names << race2Notes;
        QTest::newRow("race 2.5 is race 2") << "sensyu-jet4.mdb" << "2.5" << race2Numbers << race2Names << race2Notes;
        // An empty race box means race 0, for which no numbers are set, so every boat shows 0 and
        // the no-match texts.
        QTest::newRow("race 0") << "sensyu-jet4-six.mdb" << "" << QStringList(6, "0") << QStringList(6, no)
                                << QStringList(6, add);
        QTest::newRow("race 13") << "sensyu-jet4-six.mdb" << "13"
                                 << QStringList{"4600", "4500", "4400", "4300", "4200", "4100"}
                                 << QStringList{"加藤　六", "大野　五", "江藤　四", "上田　三", "石川　二", "青木　一"}
                                 << QStringList{"展示Ａ", "Ｆ２", "Ｈ", "Ｍ ペラ", "ＺＭ", "Ｓ 初"};
        // These are the same numbers as race 3 in the six-record file, but in this database none
        // of them has a record.
        QTest::newRow("text registration numbers") << "sensyu-jet4-text.mdb" << "3"
                                                   << QStringList{"4100", "4200", "4700", "4400", "4500", "4600"}
                                                   << QStringList(6, no) << QStringList(6, add);
        QTest::newRow("text registration numbers found") << "sensyu-jet4-text.mdb" << "2" << race2Numbers << race2Names << race2Notes;
    }

    void lookUp()
    {
        QFETCH(QString, file);
        QFETCH(QString, raceKeys);
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, names);
        QFETCH(QStringList, notes);
        // The window opens on race 9, so only the keys typed below choose the race; races 1, 2, 3
        // and 13 are filled in.
        Notes n(file, 9);
        n.race(1, {4100, 4200, 4300, 4400, 4500, 4600});
        n.race(2, {4012, 4012, 3815, 3590, 3702, 3456});
        n.race(3, {4100, 4200, 4700, 4400, 4500, 4600});
        n.race(13, {4600, 4500, 4400, 4300, 4200, 4100});
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type(raceKeys);
        // enter presses Return in the race box and settles, which runs the lookup for the race
        // typed.
        n.enter();
        QCOMPARE(n.column(n.form->TextTou), numbers);
        QCOMPARE(n.column(n.form->TextNA), names);
        QCOMPARE(n.column(n.form->TextTOKU), notes);
        QCOMPARE(QApplication::focusWidget(), n.form->TextRN);
        QVERIFY(hooks->messages.isEmpty());
        // The lookup leaves the first record current.
        QCOMPARE(n.form->DBGrid1->currentIndex().row(), 0);
    }

    // A box filled by the lookup shows the start of its text, as a note longer than its box
    // holds its first codes at the left; the caret does not drag it to the end.
    void filledBoxesShowTheirStart()
    {
        // Race 1 puts the 250-character LongNote into the first note box; every filled box must
        // keep its caret at 0 so that its text shows from the start.
        Notes n("sensyu-jet4.mdb", 1);
        n.race(1, {4156, 4012, 3456, 4156, 3001, 3815});
        n.enter();
        QCOMPARE(n.form->TextTOKU[0]->text(), LongNote);
        for (auto* boxes : {&n.form->TextTou, &n.form->TextNA, &n.form->TextTOKU})
            for (platform::TextBox* b : *boxes)
                QCOMPARE(b->cursorPosition(), 0);
    }

    // The race typed here stays the race of the run once the window is closed.
    void raceNumberOutlivesTheWindow()
    {
        Notes n("sensyu-jet4-six.mdb", 3);
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("7");
        // Return on Command1 closes the window; n.form is used again after reopening, and it shows
        // 7, taken from RaceNo.
        QTest::keyClick(n.form->Command1, Qt::Key_Return);
        QVERIFY(!n.form->isVisible());
        QCOMPARE(state().RaceNo, 7.0f);
        openScreen(Screen::Form70);
        QCOMPARE(n.form->TextRN->text(), QString("7"));
    }

    void gridShowsTheTable()
    {
        Notes n("sensyu-jet4.mdb");
        QTableView* grid = n.form->DBGrid1;
        // The grid has three columns and the twelve rows of the fixture's Sensyu table; column
        // widths are given in twips and converted with platform::twips.
        QCOMPARE(grid->model()->columnCount(), 3);
        QCOMPARE(grid->model()->rowCount(), 12);
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Touban"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Namae"));
        QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), QString("Tokucyo"));
        QCOMPARE(grid->columnWidth(0), platform::twips(1000));
        QCOMPARE(grid->columnWidth(1), platform::twips(2400));
        QCOMPARE(grid->columnWidth(2), platform::twips(3700));
        QCOMPARE(n.cell(0, 0), QString("4012"));
        QCOMPARE(n.cell(5, 1), QString("")); // NULL name
        // Numbers align right and names align left, as seen through the model's alignment role.
        QCOMPARE(grid->model()->index(0, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
        QCOMPARE(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignLeft, int(Qt::AlignLeft));
        QCOMPARE(grid->palette().color(QPalette::Base), platform::vbColor(0x0080FF80));
        // No new row at the end and no deletion.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(11, 1));
        // Down on the last row adds no new record and Delete removes none, both in the model and
        // in the file as readTable reads it back.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->model()->rowCount(), 12);
        QCOMPARE(mirelda::notesdb::readTable(n.db(), "Sensyu").table->rows.size(), 12);
    }

    void recordBarMovesTheCurrentRecord()
    {
        Notes n("sensyu-jet4.mdb");
        // Each press clicks one navigation button of the data control and returns the grid's
        // current row.
        auto press = [&](DataControl::Move m) {
            QTest::mouseClick(n.form->datTokucyo9707->button(m), Qt::LeftButton);
            return n.form->DBGrid1->currentIndex().row();
        };
        QCOMPARE(press(DataControl::Next), 1);
        QCOMPARE(press(DataControl::Last), 11);
        // Next on the last of the 12 rows stays at 11, just as Previous on the first row stays at
        // 0.
        QCOMPARE(press(DataControl::Next), 11);
        QCOMPARE(press(DataControl::Previous), 10);
        QCOMPARE(press(DataControl::First), 0);
        QCOMPARE(press(DataControl::Previous), 0);
        // The vertical header marks the current record with "▶".
        QCOMPARE(n.form->DBGrid1->model()->headerData(0, Qt::Vertical).toString(), QString("▶"));
    }

    void editNameAndNoteInTheGrid()
    {
        Notes n("sensyu-jet4.mdb");
        // The bytes from before the first edit are kept to compare with the backup.
        const QByteArray original = bytesOf(n.db());
        n.editCell(0, 1, "柳瀬　光");
        n.editCell(5, 1, "新田　一"); // NULL before
        n.editCell(1, 2, "Ｓ");
        QVERIFY2(hooks->messages.isEmpty(), qPrintable(hooks->messages.join('\n')));
        QCOMPARE(n.cell(0, 1), QString("柳瀬　光"));
        // mdb-export reads the file on its own; its first line is the header, so 12 records give
        // 13 lines and exported[1] is record 0.
        const QList<QStringList> exported = mdbExport(n.db(), "Sensyu");
        QCOMPARE(exported.size(), 13);
        QCOMPARE(exported[1], (QStringList{"4012", "柳瀬　光", "Ｚｍ Ｓ Ｍ"}));
        QCOMPARE(exported[2], (QStringList{"3001", "浜岡　健吾", "Ｓ"}));
        // Record 5, whose name was NULL, now has a name and keeps its note.
        QCOMPARE(exported[6], (QStringList{"3590", "新田　一", "ＺＭ 展示Ａ"}));
        // The backup holds the file as it was before any of the three edits.
        QCOMPARE(bytesOf(mirelda::notesdb::backupPath(n.db())), original);
        // The next lookup reads the changed record.
        n.race(1, {4012, 3001, 3590, 0, 0, 0});
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("1");
        n.enter();
        QCOMPARE(n.form->TextNA[0]->text(), QString("柳瀬　光"));
        QCOMPARE(n.form->TextTOKU[1]->text(), QString("Ｓ"));
        QCOMPARE(n.form->TextNA[2]->text(), QString("新田　一"));
    }

    void registrationNumberIsReadOnly()
    {
        Notes n("sensyu-jet4.mdb");
        const QByteArray original = bytesOf(n.db());
        QTableView* grid = n.form->DBGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // F2 on column 0 opens no editor; the "9" typed next raises a message naming the Touban
        // column, and the file stays the same byte for byte.
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(grid, "9");
        platform::settle();
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QVERIFY(!hooks->messages.isEmpty());
        QVERIFY(hooks->messages.first().contains("Touban"));
        QCOMPARE(n.cell(0, 0), QString("4012"));
        QCOMPARE(bytesOf(n.db()), original);
    }

    // The registration number is the current cell after a lookup: clicking it tells why it
    // cannot be changed without a message box.
    void clickOnTheRegistrationNumberOpensNoBox()
    {
        Notes n("sensyu-jet4-six.mdb");
        // After this lookup, record 0, number 4100, is the current cell in column 0.
        n.race(1, {4300, 4100, 0, 0, 0, 0});
        n.type("1");
        n.enter();
        QTableView* grid = n.form->DBGrid1;
        const QModelIndex touban = grid->currentIndex();
        QCOMPARE(touban.column(), 0);
        QCOMPARE(touban.data().toString(), QString("4100"));
        const QPoint at = grid->visualRect(touban).center();
        // A click, a second click and a double click on the current read-only cell: none of them
        // opens an editor or a message box, and a tooltip explains instead.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        platform::settle();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        platform::settle();
        QVERIFY2(hooks->messages.isEmpty(), qPrintable(hooks->messages.join('\n')));
        QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("「Touban」は索引に使われている列なので、ここでは変更できません。"));
        QCOMPARE(touban.data(Qt::ToolTipRole).toString(), QToolTip::text());
        // Only the indexed column carries the tooltip; the note column has none.
        QVERIFY(grid->model()->index(0, 2).data(Qt::ToolTipRole).isNull());
        // Typing into it still says why, once.
        QTest::keyClicks(grid, "9");
        platform::settle();
        // Typing is still refused, with exactly one message whose text equals the tooltip.
        QCOMPARE(hooks->messages, QStringList{QToolTip::text()});
        QCOMPARE(n.cell(touban.row(), 0), QString("4100"));
    }

    void refusedEditPutsTheCellBack()
    {
        Notes n("sensyu-jet4-large.mdb");
        const QByteArray original = bytesOf(n.db());
        n.editCell(0, 2, "😀Ｓ"); // beyond what the file's UCS-2 text can hold
        QCOMPARE(hooks->messages, QStringList{"「Tokucyo」に保存できない文字が含まれています。"});
        QCOMPARE(n.cell(0, 2), QString("ＺｍＳ"));
        QCOMPARE(bytesOf(n.db()), original);
        // A refused edit leaves no backup behind, because the file is never written.
        QVERIFY(!QFile::exists(mirelda::notesdb::backupPath(n.db())));
    }

    // A longer note on a full page goes to another page; the grid and the file show it.
    void longerNoteOnAFullPage()
    {
        Notes n("sensyu-jet4-large.mdb");
        // The first edit leaves little room on the page, and the second note is longer than that
        // room, so it has to be placed elsewhere while the record keeps number 2001.
        n.editCell(0, 2, "ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ Ｈ"); // its page has 9 bytes free
        n.editCell(0, 2, "ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ Ｈ Ｆ２ 初 ペラ 展示Ａ");
        QVERIFY2(hooks->messages.isEmpty(), qPrintable(hooks->messages.join('\n')));
        QCOMPARE(n.cell(0, 2), QString("ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ Ｈ Ｆ２ 初 ペラ 展示Ａ"));
        QCOMPARE(n.cell(0, 0), QString("2001"));
        int found = 0;
        // Exactly one exported row has number 2001, so no second copy of the record was left
        // behind.
        for (const QStringList& row : mdbExport(n.db(), "Sensyu"))
            if (row.value(0) == "2001" && ++found)
                QCOMPARE(row.value(2), QString("ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ Ｈ Ｆ２ 初 ペラ 展示Ａ"));
        QCOMPARE(found, 1);
        // The lookup finds the racer with the new note.
        n.race(1, {2001, 2008, 0, 0, 0, 0});
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("1");
        n.enter();
        QCOMPARE(n.form->TextTOKU[0]->text(), QString("ＺｍＳ Ｚｍ ＺＭ Ｓ Ｍ Ｈ Ｆ２ 初 ペラ 展示Ａ"));
        // Racer 2008's note is unchanged by the edit to 2001.
        QCOMPARE(n.form->TextTOKU[1]->text(), QString("初 ＺｍＳ"));
    }

    void missingDatabase_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing") << "missing";
        QTest::newRow("damaged") << "damaged";
        QTest::newRow("a folder of that name") << "folder";
    }

    // One warning, the registration numbers, empty names and notes, an empty grid; Mirelda goes on.
    void missingDatabase()
    {
        QFETCH(QString, damage);
        // The database is copied only for the damaged case; in the folder case the name stays free
        // so that mkdir can take it.
        Notes n(damage == "damaged" ? QStringLiteral("sensyu-jet4-six.mdb") : QString(), 1);
        if (damage != "missing") {
            if (damage == "folder") {
                QVERIFY(QDir().mkdir(n.db()));
            } else {
                QFile f(n.db());
                QVERIFY(f.open(QIODevice::ReadWrite));
                // Zeroes 4096 bytes starting at offset 98304 to damage the copy.
                f.seek(24 * 4096);
                f.write(QByteArray(4096, '\0'));
                f.close();
            }
            unloadScreen(Screen::Form70);
            platform::settle();
            hooks->messages.clear(); // the window first opened without the folder
            // Reopening makes the window meet the folder or the damaged file as it opens.
            openScreen(Screen::Form70);
            n.form = slotOf<Form70>().get();
        }
        n.race(1, {4100, 4200, 4300, 4400, 4500, 4600});
        // The lookup must not end the program; runExpectingEnd gives -1 when endProgram is never
        // called.
        const int ended = testsupport::runExpectingEnd([&] {
            n.type("1");
            n.enter();
        });
        QCOMPARE(ended, -1);
        // A second lookup adds no new warning, so one message is all there is.
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("1");
        n.enter();
        QCOMPARE(hooks->messages.size(), 1);
        QVERIFY(hooks->messages.first().contains("TOKUCYO9707.MDB"));
        if (damage == "folder")
            QCOMPARE(hooks->messages.first(), QString("「TOKUCYO9707.MDB」はフォルダなので、データベースとして開けません。\n"
                                                      "選手の名前と特徴は表示できません。"));
        QCOMPARE(n.column(n.form->TextTou), (QStringList{"4100", "4200", "4300", "4400", "4500", "4600"}));
        QCOMPARE(n.column(n.form->TextNA), QStringList(6, QString()));
        QCOMPARE(n.column(n.form->TextTOKU), QStringList(6, QString()));
        // The grid stays empty while the numbers still come from the race list.
        QCOMPARE(n.form->DBGrid1->model()->rowCount(), 0);
        QVERIFY(n.form->isVisible());
    }

    void damagedThenGoodDatabase_data()
    {
        addDamagedFixtureRows();
    }

    // A damaged database: one warning however often Enter is pressed, the grid says why it is
    // empty, and the lookups after the first are answered without reading the unchanged file
    // again; the window stays usable. A good file put in its place shows the six racers at the
    // next Enter.
    void damagedThenGoodDatabase()
    {
        QFETCH(QString, file);
        Notes n(file, 1);
        n.race(1, {4100, 4200, 4300, 4400, 4500, 4600});
        n.type("1");
        n.enter();
        // notice() is the grid's own explanation of why it is empty, and its label shows it.
        const QString notice = n.form->DBGrid1->notice();
        QVERIFY2(notice.contains("「TOKUCYO9707.MDB」が壊れている"), qPrintable(notice));
        // requestsSent counts the reads sent to the reader; while the file is unchanged, the three
        // lookups that follow must send none.
        const int sent = mirelda::notesdb::testing::requestsSent();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(n.form->TextRN, Qt::Key_Space);
            n.type("1");
            n.enter();
        }
        QCOMPARE(mirelda::notesdb::testing::requestsSent(), sent);
        QCOMPARE(n.form->DBGrid1->notice(), notice);
        QVERIFY(n.form->DBGrid1->noticeLabel()->isVisible());
        QCOMPARE(hooks->messages.size(), 1);
        QVERIFY2(hooks->messages.first().contains("「TOKUCYO9707.MDB」が壊れている"), qPrintable(hooks->messages.first()));
        // The warning is the notice plus one line saying that names and notes cannot be shown.
        QCOMPARE(hooks->messages.first(), notice + "\n選手の名前と特徴は表示できません。");
        QCOMPARE(n.column(n.form->TextTou), (QStringList{"4100", "4200", "4300", "4400", "4500", "4600"}));
        QCOMPARE(n.column(n.form->TextNA), QStringList(6, QString()));
        QCOMPARE(n.form->DBGrid1->model()->rowCount(), 0);
        QVERIFY(n.form->isVisible());
        QCOMPARE(QApplication::focusWidget(), n.form->TextRN);

        // A new file in place of the damaged one is read at the next Enter, which fills the grid
        // and clears the notice without another warning.
        QVERIFY(QFile::remove(n.db()));
        QVERIFY(QFile::copy(fixture("sensyu-jet4-six.mdb"), n.db()));
        QFile::setPermissions(n.db(), QFile::ReadOwner | QFile::WriteOwner);
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("1");
        n.enter();
        QCOMPARE(n.column(n.form->TextNA), (QStringList{"青木　一", "石川　二", "上田　三", "江藤　四", "大野　五", "加藤　六"}));
        QCOMPARE(n.form->TextTOKU[5]->text(), QString("展示Ａ"));
        QCOMPARE(n.form->DBGrid1->model()->rowCount(), 6);
        QCOMPARE(n.cell(0, 1), QString("青木　一"));
        QCOMPARE(n.form->DBGrid1->notice(), QString());
        QCOMPARE(hooks->messages.size(), 1);
    }

    // While another program holds the database past the wait, Enter tells that it is in use,
    // not that it is damaged, and shows the registration numbers only; once it lets go, the
    // next Enter shows the racers.
    void heldDatabaseIsInUse()
    {
        Notes n("sensyu-jet4-six.mdb", 1);
        n.race(1, {4100, 4200, 4300, 4400, 4500, 4600});
        // A forked child process holds the whole-file lock, so the reader meets it as another
        // program's lock.
        LockHolder holder(n.db(), true);
        QVERIFY(holder.holds());
        // The lock wait is cut to one second, so the lookup gives up quickly and reports the file
        // as in use.
        mirelda::notesdb::testing::setLockWaitMs(1000);
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("1");
        n.enter();
        QCOMPARE(hooks->messages.size(), 1);
        const QString told = hooks->messages.first();
        QVERIFY2(told.contains("「TOKUCYO9707.MDB」はほかのプログラムが使用中"), qPrintable(told));
        // The message for a file in use must not use the damage wording.
        QVERIFY2(!told.contains("壊れ"), qPrintable(told));
        QCOMPARE(told, n.form->DBGrid1->notice() + "\n選手の名前と特徴は表示できません。");
        QCOMPARE(n.column(n.form->TextTou), (QStringList{"4100", "4200", "4300", "4400", "4500", "4600"}));
        QCOMPARE(n.column(n.form->TextNA), QStringList(6, QString()));
        QCOMPARE(n.form->DBGrid1->model()->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), n.form->TextRN);

        // Once the lock is released, the next lookup reads normally and the message count stays at
        // 1.
        holder.release();
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("1");
        n.enter();
        QCOMPARE(n.column(n.form->TextNA), (QStringList{"青木　一", "石川　二", "上田　三", "江藤　四", "大野　五", "加藤　六"}));
        QCOMPARE(n.form->DBGrid1->model()->rowCount(), 6);
        QCOMPARE(n.form->DBGrid1->notice(), QString());
        QCOMPARE(hooks->messages.size(), 1);
    }

    // While the reader works the window goes on painting under the wait cursor; what the user
    // types meanwhile lands in the race box once the lookup is over, Enter included.
    void keysTypedDuringALookupStayInTheRaceBox()
    {
        QTemporaryDir tmp;
        const QString go = tmp.filePath("go");
        const QString script = tmp.filePath("reader.sh");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The read waits until the test lets it go.
            f.write("#!/bin/sh\nwhile [ ! -e '" + go.toUtf8() + "' ]; do sleep 0.05; done\nexec '"
                    + mirelda::notesdb::readerProgram().toUtf8() + "'\n");
        }
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Notes n("sensyu-jet4-six.mdb", 1);
        n.race(1, {4100, 4200, 4300, 4400, 4500, 4600});
        n.race(12, {4600, 4500, 0, 0, 0, 0});
        // The script runs as the reader: it waits until the go file exists and then runs the real
        // reader, so the lookup stays busy for as long as the test needs.
        mirelda::notesdb::testing::setReaderProgram(script);
        // A lookup that never starts to paint fails here rather than hanging.
        mirelda::notesdb::testing::setBackStopMs(60000);

        // Counts paint events on the first number box, to show that the window keeps painting
        // while the read waits.
        struct PaintCounter : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                paints += e->type() == QEvent::Paint;
                return false;
            }
        } counter;
        n.form->TextTou[0]->installEventFilter(&counter);
        bool busyCursor = false;
        int paintsWhileReading = 0;
        QTimer during;
        during.setInterval(20);
        // Fires every 20 ms inside the lookup's event handling; once the numbers have painted, it
        // records the paints and the cursor, types 2 and Enter into the race box, and creates the
        // go file to let the read finish.
        connect(&during, &QTimer::timeout, [&] {
            // The registration numbers are shown before the read: they must reach the screen.
            if (counter.paints == 0 || n.form->TextTou[0]->text() != "4100")
                return;
            during.stop();
            paintsWhileReading = counter.paints;
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::keyClick(n.form->TextRN, Qt::Key_2);
            QTest::keyClick(n.form->TextRN, Qt::Key_Return);
            QVERIFY(QFile(go).open(QIODevice::WriteOnly));
        });
        QTest::keyClick(n.form->TextRN, Qt::Key_Space);
        n.type("1");
        during.start();
        // This Return does not come back until the race 1 lookup finishes, and the timer fires
        // while it is waiting.
        QTest::keyClick(n.form->TextRN, Qt::Key_Return);
        // The keys typed meanwhile have not been taken yet.
        QCOMPARE(n.form->TextRN->text(), QString("1"));
        QCOMPARE(n.column(n.form->TextNA), (QStringList{"青木　一", "石川　二", "上田　三", "江藤　四", "大野　五", "加藤　六"}));
        // settle then delivers the held "2" and Enter, and that Enter looks up race 12.
        platform::settle();
        QVERIFY(paintsWhileReading > 0);
        QVERIFY(busyCursor);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        // "2" went to the race box, and its Enter looked up race 12.
        QCOMPARE(n.form->TextRN->text(), QString("12"));
        QCOMPARE(state().RaceNo, 12.0f);
        // Race 12 has only two numbers set, so boats 3 to 6 show 0.
        QCOMPARE(n.column(n.form->TextTou), (QStringList{"4600", "4500", "0", "0", "0", "0"}));
        QCOMPARE(n.form->TextNA[0]->text(), QString("加藤　六"));
        QCOMPARE(n.form->TextNA[1]->text(), QString("大野　五"));
        QCOMPARE(QApplication::focusWidget(), n.form->TextRN);
        QCOMPARE(n.cell(0, 0), QString("4100")); // the grid took no key
        QVERIFY2(hooks->messages.isEmpty(), qPrintable(hooks->messages.join('\n')));
    }

    void looksAsGiven()
    {
        Notes n;
        Form70* f = n.form;
        // The colours are given as 0x00BBGGRR values and converted by vbColor, so 0x00800000 is a
        // dark blue.
        QCOMPARE(f->palette().color(QPalette::Window), platform::vbColor(0x00800000));
        QCOMPARE(f->Label1->text(), QString("レースＮＯ"));
        QCOMPARE(f->Label2->text(), QString("R"));
        QCOMPARE(f->Label3->text(), QString("レースＮｏを入れてEnter"));
        // Of the race box's labels only "R" is centred; the other two keep the left edge.
        QCOMPARE(f->Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(f->Label3->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        QCOMPARE(f->Label2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(f->TextRN->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(f->TextRN->palette().color(QPalette::Base), platform::vbColor(0x00FFFF00));
        QCOMPARE(f->TextRN->font().pixelSize(), 24);
        QVERIFY(f->TextRN->font().bold());
        QCOMPARE(f->TextTou[1]->palette().color(QPalette::Base), platform::vbColor(0x00000000));
        QCOMPARE(f->TextTou[1]->palette().color(QPalette::Text), platform::vbColor(0x00FFFFFF));
        QCOMPARE(f->TextTou[2]->palette().color(QPalette::Base), platform::vbColor(0x000000FF));
        QCOMPARE(f->TextTou[4]->palette().color(QPalette::Base), platform::vbColor(0x0000FFFF));
        QCOMPARE(f->TextNA[2]->palette().color(QPalette::Base), platform::vbColor(0x00C0C0FF));
        QCOMPARE(f->TextTOKU[5]->palette().color(QPalette::Base), platform::vbColor(0x0080FF80));
        QCOMPARE(f->TextNA[0]->font().pixelSize(), 27);
        QVERIFY(!f->TextNA[0]->font().bold());
        QCOMPARE(f->Command2->text(), QString("説明(&S)"));
        QCOMPARE(f->Command1->text(), QString("戻る(&R)"));
        QCOMPARE(f->cmdQuit->text(), QString("END(&X)"));
        QCOMPARE(f->Command1->font().pixelSize(), 19);
        QCOMPARE(f->datTokucyo9707->captionLabel()->text(), QString("Tokucyo"));
    }

    void legendWindow()
    {
        Notes n;
        // Return on Command2 opens the legend next to the notes window, which stays visible, and
        // focus goes to the legend's Command2.
        QTest::keyClick(n.form->Command2, Qt::Key_Return);
        platform::settle();
        Form71* legend = slotOf<Form71>().get();
        QVERIFY(legend->isVisible());
        QVERIFY(n.form->isVisible());
        QCOMPARE(legend->windowTitle(), QString("KUSE-SETUMEI"));
        QCOMPARE(QApplication::focusWidget(), legend->Command2);
        // Every line must match, including the blank padding of 55 and 30 spaces, and the text
        // ends with a newline.
        const QStringList lines = {
            "カゼ（桐生で白波が立つ北風の条件で）",
            "      巧い  [①]①②③④⑤  ヘタ",
            QString(55, ' '),
            "展示＝  Ａ B Ｃ Ｄ Ｅ(Eはサボり）",
            "Ｚｍ＝全速モンキー" + QString(30, ' '),
            "ＺｍＳ＝全速マクリ差し",
            "ＺＭ＝全速マクリ",
            "Ｍ＝前つけ",
            "ペラ＝ペラ名手",
            "Ｓ＝スタート速い",
            "Ｈ＝勝率のわりにミス多い",
            "初＝初日頑張る",
            "Ｆ２＝Ｆ２. Ｆ３になった期",
        };
        QCOMPARE(legend->Text1->toPlainText(), lines.join('\n') + '\n');
        QCOMPARE(legend->palette().color(QPalette::Window), platform::vbColor(0x00FF0000));
        QCOMPARE(legend->Text1->palette().color(QPalette::Base), platform::vbColor(0x0080FFFF));
        // Typed text lasts while the program runs.
        legend->Text1->setFocus();
        QTest::keyClicks(legend->Text1, "memo");
        // Closing hides the legend instead of reloading it, so the text typed into it is still
        // there when Command2 opens it again.
        QTest::keyClick(legend->Command2, Qt::Key_Return);
        QVERIFY(!legend->isVisible());
        QTest::keyClick(n.form->Command2, Qt::Key_Return);
        QVERIFY(legend->Text1->toPlainText().contains("memo"));
    }

    void endButtonsEndTheProgram()
    {
        Notes n;
        // cmdQuit ends the program with code 0; runExpectingEnd catches the end so that the steps
        // after it still run.
        QCOMPARE(testsupport::runExpectingEnd([&] { QTest::keyClick(n.form->cmdQuit, Qt::Key_Return); }), 0);
        QTest::keyClick(n.form->Command2, Qt::Key_Return);
        Form71* legend = slotOf<Form71>().get();
        // The legend's Command1 ends the program with code 0 as well.
        QCOMPARE(testsupport::runExpectingEnd([&] { QTest::keyClick(legend->Command1, Qt::Key_Return); }), 0);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // No Hooks object is made here, because each case makes its own in init.
    platform::initApplication(app, "Mirelda");
    TestForm70 t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestForm70.moc"
