// Sorvane driven from its start, as a user works it: the list, the stored orders shown, and
// orders typed race by race into the entry box. Compiled into the tests that need it,
// beside sorvane_lib.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace sorvanedriver {

// Starts Sorvane on the current MIRELDA_DATA_DIR and waits for its list window; false when
// the list never came.
bool start();
// 進入表示, then the order column of races 1..13.
QStringList shownOrders();
// 進入クリア: every race undecided.
void clearOrders();
// 進入入力, then each race number and its order, both ended with Enter, and 入力終了;
// onWindow sees the entry box before 入力終了.
void enterOrders(const QList<QPair<QString, QString>>& raceAndOrder,
                 const std::function<void(QWidget*)>& onWindow = {});
// The list window.
QWidget* list();
// The list's END.
void end();

} // namespace sorvanedriver
