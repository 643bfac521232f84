/*
 * Helpers that drive the data screens through simulated mouse and keyboard input, and that build
 * and read record files for those screens. startAt resets the program, shows the title window,
 * picks a method on Form5, presses its Command1 and waits for the list window. openEntryBox then
 * opens Form2 from that list. Input goes to whichever widget has focus, and each step settles
 * pending events before the next one. The file helpers treat a racer row as 7 consecutive records,
 * with rows counted from 1.
 */
#include "DataDriver.h"

#include <DispList.h>
#include <Form1.h>
#include <Form2.h>
#include <Form5.h>
#include <ListGrid.h>
#include <RecordFile20.h>
#include <TestSupport.h>
#include <Windows.h>
#include <platform/Controls.h>

#include <QApplication>
#include <QPointer>

namespace datatest {

void startAt(int method, const std::function<void(QWidget*)>& onWindow)
{
    data::resetProgram();
    data::form1()->LoadAndShow();
    platform::settle();
    data::Form5* f5 = data::form5();
    testsupport::showActive(f5);
    // Method is counted from 1, so method 1 clicks Method[0].
    click(f5->Method[size_t(method - 1)]);
    // Runs after the method is picked and before Command1, so a test can change Form5 while it is
    // still open.
    if (onWindow)
        onWindow(f5);
    click(f5->Command1);
    testsupport::showActive(data::dispList());
}

void openEntryBox()
{
    click(data::dispList()->Command2);
    testsupport::showActive(data::form2());
}

void click(QWidget* w)
{
    // The QPointer becomes null if the press deletes the widget, so the release is never sent to a
    // freed object.
    QPointer<QWidget> target = w;
    QTest::mousePress(w, Qt::LeftButton);
    platform::settle();
    if (target && target->isVisible()) // the press may have closed it
        QTest::mouseRelease(target, Qt::LeftButton);
    platform::settle();
}

void clickCell(platform::ListGrid* grid, int row, int col)
{
    const QModelIndex idx = grid->model()->index(row, col);
    grid->scrollTo(idx);
    // Scrolling first keeps the cell inside the viewport, so its centre is a point that can
    // actually be clicked.
    const QPoint at = grid->visualRect(idx).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    platform::settle();
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    platform::settle();
}

QWidget* focused() { return QApplication::focusWidget(); }

QStringList gridRow(int row)
{
    QStringList out;
    // Column 0 is skipped, so each row gives the six cells in columns 1 to 6.
    for (int c = 1; c <= 6; ++c)
        out << data::dispList()->GridList->cellText(row, c);
    return out;
}

bool listButtons(bool shown)
{
    const data::DispList* l = data::dispList();
    for (const QWidget* b : {l->Command1, l->Command2, l->Command3, l->Command4, l->Command5})
        if (b->isVisible() != shown)
            return false;
    return true;
}

quint32 back(const QWidget* w)
{
    const QColor c = w->palette().color(w->backgroundRole());
    // Packs red into the low byte, green into the next byte and blue into bits 16 to 23.
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

void type(const QString& text)
{
    for (QChar c : text) {
        QWidget* w = focused();
        // With nothing focused, typing stops and the remaining characters are dropped without any
        // error.
        if (!w)
            return;
        QTest::keyClicks(w, QString(c));
        platform::settle();
    }
}

void key(Qt::Key k, Qt::KeyboardModifiers mods)
{
    QWidget* w = focused();
    if (!w)
        return;
    QTest::keyClick(w, k, mods);
    platform::settle();
}

QByteArray racerFile(const std::vector<std::pair<int, Row>>& rows, char filler)
{
    // 490 slots make 70 rows of 7 fields; a row counted from 1 starts at (row-1)*7, so row 2
    // starts at slot 7.
    std::vector<float> v(490, 0.0f);
    for (const auto& [row, fields] : rows)
        for (int f = 0; f < 7; ++f)
            v[size_t((row - 1) * 7 + f)] = fields[size_t(f)];
    QByteArray all;
    for (float x : v) {
        QByteArray r = recordfile::singleRecord(x);
        // Every byte of a record from the fifth onward is replaced by filler, so a test can check
        // what a save writes into that part.
        for (int i = 4; i < recordfile::RecordSize; ++i)
            r[i] = filler;
        all += r;
    }
    return all;
}

Row storedRow(const QByteArray& file, int row)
{
    Row r{};
    for (int f = 0; f < 7; ++f)
        r[size_t(f)] = recordfile::singleAt(file, (row - 1) * 7 + f + 1);
    return r;
}

QByteArray records(const QByteArray& file, int first, int last)
{
    // Both bounds count from 1 and are inclusive; first=3 and last=4 give two records starting at
    // offset 2*RecordSize.
    return file.mid(qsizetype(first - 1) * recordfile::RecordSize,
                    qsizetype(last - first + 1) * recordfile::RecordSize);
}

} // namespace datatest
