#include "Orders.h"

#include <Tables.h>

namespace sorvane {

QString OrderCellText(const std::string& order)
{
    if (order == tables::SnFixedEntry)
        return QStringLiteral("進入固定");
    if (order == tables::SnUndecided)
        return QStringLiteral("未決定");
    // A record may hold any byte another program put there; each shows as one character.
    return TypedCellText(order);
}

QString TypedCellText(const std::string& order)
{
    if (order == tables::SnFixedEntry)
        return QStringLiteral("進入固定");
    return QString::fromLatin1(order.data(), qsizetype(order.size()));
}

std::string OrderOf(const QString& boxText)
{
    // The boxes take only the digits 0..9, so each character is one byte on disk.
    std::string order = boxText.left(6).toLatin1().toStdString();
    order.resize(6, ' ');
    return order;
}

bool EntryAccepts(int digitSum) { return digitSum == 0 || digitSum == 21; }

std::string CorrectionStores(const std::string& order)
{
    switch (tables::DigitSum(order)) {
    case 0:
        return tables::SnFixedEntry;
    case 21:
        return order;
    default:
        return tables::SnUndecided;
    }
}

} // namespace sorvane
