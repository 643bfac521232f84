// What both coefficient tests compare: the bytes of KEISUU.Text and a control's ground.
#pragma once

#include <RecordFile20.h>

#include <QByteArray>
#include <QColor>
#include <QPalette>
#include <QWidget>
#include <vector>

// The file as the program writes it: one 20-byte record per value.
inline QByteArray keisuuFile(const std::vector<float>& records)
{
    QByteArray all;
    for (float v : records)
        all += recordfile::singleRecord(v);
    return all;
}

inline QColor backOf(QWidget* w) { return w->palette().color(QPalette::Window); }
