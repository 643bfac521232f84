/*
 * Maps each CardKind to its caption, file, State table and correction limit, and builds on that
 * map the shared state, the whole-file read and write, and the text rules for races, boxes and
 * grid cells. The kind the list window shows is recovered by matching its caption against these
 * captions.
 */
#include "Cards.h"

#include <platform/Vb.h>

namespace race {

namespace {

struct KindRow {
    CardKind kind;
    const char16_t* caption;
    const QString* file;
    tables::CardTable State::*list;
    double correctionLimit;
};

const KindRow& row(CardKind kind)
{
    // Indexed by int(kind), so the rows must stay in the enum's order.
    static const KindRow rows[] = {
        {CardKind::None, u"データ", nullptr, nullptr, 0},
        {CardKind::Touban, u"登番", &tables::ToubanFile, &State::ToubanList, 9999},
        {CardKind::Taijiyuu, u"体重", &tables::TaijiyuuFile, &State::TaijiyuuList, 100},
        {CardKind::Start, u"ＳＴＡＲＴ", &tables::StartFile, &State::StartList, 50},
        {CardKind::FL, u"Ｆ．Ｌ", &tables::FLFile, &State::FLList, 5},
    };
    return rows[int(kind)];
}

} // namespace

QString kindCaption(CardKind kind) { return QString::fromUtf16(row(kind).caption); }

CardKind kindOfCaption(const QString& caption)
{
    for (CardKind k : {CardKind::Touban, CardKind::Taijiyuu, CardKind::Start, CardKind::FL})
        if (caption == kindCaption(k))
            return k;
    return CardKind::None;
}

QString cardFile(CardKind kind) { return row(kind).file ? *row(kind).file : QString(); }

State& state()
{
    static State s;
    return s;
}

tables::CardTable& cardList(CardKind kind)
{
    // The table of no kind is a scratch list that no file ever sees.
    static tables::CardTable none;
    // None has no State member, so it gets its own scratch table instead of a null member pointer.
    if (kind == CardKind::None)
        return none;
    return state().*(row(kind).list);
}

int raceRow()
{
    return platform::roundHalfEven(state().RaceNo, 0, tables::Races, 0);
}

void ReadCardTable(CardKind kind)
{
    // None has no file, so reading it does nothing, and WriteCardTable skips it the same way.
    if (kind != CardKind::None)
        cardList(kind) = tables::readCardTable(cardFile(kind));
}

void WriteCardTable(CardKind kind)
{
    if (kind != CardKind::None)
        tables::writeCardTable(cardFile(kind), cardList(kind));
}

QString listCellText(CardKind kind, float value)
{
    // For example, a stored 0 shows as "-" in the weight table but goes through shortestText in
    // the F.L table.
    if (value == 0 && kind != CardKind::FL)
        return QStringLiteral("-");
    return platform::shortestText(value);
}

QString savedCellText(CardKind kind, float value)
{
    if (value == 0 && kind != CardKind::FL)
        return QString();
    return platform::shortestText(value);
}

RaceFromText raceFromText(const QString& text)
{
    const double v = platform::leadingNumber(text);
    // Refused while still a double, so a long run of digits never reaches an integer;
    // 13.5 goes to the even 14 and is refused with the rest.
    if (v >= tables::Races + 0.5)
        return {true, 0};
    return {false, platform::roundHalfEven(v, 0, tables::Races, 0)};
}

BoxValue boxValue(const QString& text, double limit)
{
    const double v = platform::leadingNumber(text);
    // The limit test uses the double, before toSingle narrows it.
    return {platform::toSingle(v), v > limit};
}

double correctionLimit(CardKind kind) { return row(kind).correctionLimit; }

} // namespace race
