// Sorvane's module state, shared by the list window and both boxes, and the whole-file
// read and write of SN.Text.
#pragma once

#include <Tables.h>

namespace sorvane {

struct State {
    // The working copy of races 1..13: the list, the clear and both boxes use this one.
    tables::SnTable SnList;
    // What the boxes read the file into before copying it over SnList.
    tables::SnTable SnBuffer;
    // The orders as last read from or written to the file. An order typed for a race and
    // left without Enter falls back to this, so that no other race's save writes it.
    tables::SnTable SnSaved;
    // The race of the open box, a whole number 0..13; 0 means no race. A single, as the
    // race box's leading number is.
    float RaceNo = 0;
    // The digit sum a box computed last.
    short DigitSum = 0;
};

State& state();
// A fresh state, as at the start of a run (for tests).
void resetState();

// Races 1..13 of SN.Text into `into`, replacing what it held.
void ReadSnTable(tables::SnTable& into);
// Races 1..13 of SnList into SN.Text, six bytes a record.
void WriteSnTable();
// The opening step of both boxes: the file read into SnBuffer and copied over SnList.
void ReloadWorkingCopy();

// RaceNo as a race of the table, or 0 when it names none.
int currentRace();

} // namespace sorvane
