// The race board: the six boats placed in lanes by course, the race run across the board,
// printed in two layouts, and the ways back to the earlier screens.
#pragma once

#include "Board.h"
#include "Screens.h"

#include <platform/Controls.h>
#include <platform/Printing.h>

#include <QImage>
#include <QTimer>
#include <array>
#include <functional>

namespace mirelda {

class Form3 : public platform::Form {
    Q_OBJECT
public:
    Form3();

    // The set-up of the board; every way onto the board runs it.
    void LoadAndShow();
    // Timer1's tick: the whole race, step by step, then the timer goes off.
    void RunRace();

    std::array<platform::Picture*, 6> Main{}; // boats 1..6
    platform::TextBox* Text6;  // race number
    platform::TextBox* Text1;  // entry order
    platform::TextBox* Text5;  // times, boat 6 first
    platform::TextBox* Text2;  // scores, boat 6 first
    std::array<platform::TextBox*, 7> C{}; // course plus/minus of courses 1..6
    platform::Picture* Picture1; // emblem
    platform::CommandButton* Command1;  // Start
    platform::CommandButton* Command2;  // Replay
    platform::CommandButton* Command3;  // END
    platform::CommandButton* Command4;  // back to the venue screen
    platform::CommandButton* Command5;  // print
    platform::CommandButton* Command6;  // print, small layout
    platform::CommandButton* Command7;  // entry order
    platform::CommandButton* Command8;  // back to the time screen
    platform::CommandButton* Command9;  // back to the result screen
    platform::CommandButton* Command10; // racer notes
    platform::CommandButton* Command11; // back to the course screen
    QTimer* Timer1;

    board::Boats boats;
    // Puts the pictures where `boats` says.
    void placeBoats();

    // Where the window image goes; the default printer unless replaced (tests print into a
    // sink or a PDF file).
    std::function<platform::PrintResult(const QImage&)> printTarget;
    // The wait after each step of the race, in ms; by default kept to the race's clock.
    std::function<void(double ms)> pause;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void printBoard();
    void printSmall();
    platform::PrintResult printImage();
    void tellFailure(const platform::PrintResult& r);
    void leaveClearing(Screen next);
    void setButtonsVisible(std::initializer_list<platform::CommandButton*> buttons, bool visible);

    QPixmap m_ground;  // the background picture, unless it is one plain colour
    QColor m_groundColor;
    QSize m_groundSize;
    board::RaceClock m_clock;
};

} // namespace mirelda
