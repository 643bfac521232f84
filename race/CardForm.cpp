/*
 * Runs the four card entry windows from one class, with everything that differs between them held
 * in one row of entryKinds per kind. Each kind has at most one live window, kept in forms(), and
 * each opening re-reads the kind's file into its shared table and keeps a copy as m_asRead. Typing
 * a race number selects a table row. Each boat box then stores into that row as it is edited and
 * mirrors the value into the list window's grid, and 次入力 or 入力終了 writes the whole table back. A
 * race left without saving, by changing the race number or by closing the frame, is put back from
 * m_asRead so its edits never reach a later save.
 */
#include "CardForm.h"
#include "DispList.h"
#include "Windows.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace race {

using platform::Label;

namespace {

constexpr quint32 WindowBlue = 0x00800000;
constexpr quint32 FrameRed = 0x000000FF;

// What the four windows differ in: the rules of the boxes, how a save ends, and the
// places of the controls (twips) where a window departs from the weight window's plan.
struct EntryKind {
    // Matched against the requested kind by entryKind; the table has no row for CardKind::None.
    CardKind kind;
    const char16_t* designCaption;
    const char16_t* caption;   // set at every opening
    double limit;              // a boat box above this is emptied
    float clampLow, clampHigh; // Enter forces the value up to / down to these; 0 = none
    const char* fill;          // "z" puts this into all six boxes; nullptr = no fill
    bool raceInText7OnLastEnter;
    bool finishShowsRace;      // 入力終了 writes Text7 as 次入力 does
    bool unloadOnFinish;       // else the window hides and keeps its texts
    bool zeroRace13;           // every save stores 0 for race 13
    const char16_t* kindLabel;
    const char16_t* fillHint;  // nullptr = no Label9
    // Layout.
    int width;
    double formPoints;
    double kindLabelPoints;
    int kindLabelWidth;
    bool kindLabelCentred;
    int raceLeft, label1Left, text7Left, text7Height;
    double text7Points;
    std::array<int, 6> boxLefts;
    int boxWidth;
    std::array<int, 6> labelLefts;
    int label8Left, label8Width;
    int buttonTop, nextLeft, finishLeft;
    int frameTop, nextFrameLeft, nextFrameWidth, finishFrameLeft;
};

// Rows are found by their kind field, so their order here does not matter, but each brace list
// must follow EntryKind's member order exactly, layout fields included.
const EntryKind entryKinds[] = {
    {CardKind::Touban, u"Touban", u"Touban", 9998, 0, 0, nullptr, true, false, true, false, u"登番",
     nullptr, 9180, 12, 15.75, 735, true, 840, 960, 960, 450, 15.75,
     {1920, 3120, 4320, 5520, 6720, 7920}, 1095, {2160, 3240, 4320, 5640, 6840, 8040}, 1920, 6135,
     2520, 480, 6720, 2400, 360, 1575, 6600},
    {CardKind::Taijiyuu, u"TAIJUU", u"体重", 70, 45, 65, "50", false, true, false, false, u"体重",
     u"カーソルがBOX内なら \"Z\" は 全て  ５０", 9195, 12, 18, 855, true, 960, 1080, 1080, 450, 15.75,
     {2160, 3240, 4320, 5400, 6480, 7560}, 855, {2160, 3240, 4320, 5400, 6480, 7680}, 2160, 5895,
     2640, 480, 6600, 2520, 360, 1575, 6480},
    {CardKind::Start, u"START", u"Start", 40, 8, 0, "20", true, false, false, false, u"START",
     u"カーソルがBOX内なら \"Z\" は全て ２０", 9195, 12, 12, 855, false, 960, 1080, 1080, 450, 15.75,
     {2160, 3240, 4320, 5400, 6480, 7560}, 855, {2160, 3240, 4320, 5400, 6480, 7560}, 2160, 6135,
     2520, 360, 6600, 2400, 240, 1695, 6480},
    {CardKind::FL, u"FL", u"FL", 3, 0, 0, "0", true, false, true, true, u"F.L",
     u"カーソル がBOX内なら \"Z\" は 全て ゼロ", 9240, 14.25, 18, 735, true, 960, 1080, 1080, 420, 14.25,
     {2160, 3240, 4320, 5400, 6480, 7560}, 855, {2160, 3240, 4320, 5400, 6480, 7560}, 2160, 5655,
     2520, 360, 6840, 2400, 240, 1575, 6720},
};

// Linear search over the four rows; a kind with no row, such as None, gets the first row rather
// than an error.
const EntryKind& entryKind(CardKind kind)
{
    for (const EntryKind& s : entryKinds)
        if (s.kind == kind)
            return s;
    return entryKinds[0];
}

// Label back colour and text colour of boats 1..6; boat 6 keeps the default text colour.
constexpr quint32 boatBack[6] = {0x00FFFFFF, 0x00000000, 0x000000FF, 0x00FF0000, 0x0000FFFF, 0x0000FF00};
// Typed qint64 so that -1 can mark boat 6 as keeping its default text colour; the constructor sets
// a fore colour only for values of 0 or more.
constexpr qint64 boatText[6] = {0x00000000, 0x00FFFFFF, 0x00000000, 0x00FFFFFF, 0x00000000, -1};
const char16_t* const boatCaption[6] = {u"１号艇", u"２号艇", u"３号艇", u"４号艇", u"５号艇", u"６号艇"};

// One slot per CardKind value, indexed by its integer; QPointer makes a slot null by itself once
// its window is deleted.
std::array<QPointer<CardForm>, 5>& forms()
{
    static std::array<QPointer<CardForm>, 5> f;
    return f;
}

// Limit and fill come from the kind, while every kind accepts only digits, '.' and '/' in its
// boxes.
platform::SixBoxRules rowRules(const EntryKind& s)
{
    platform::SixBoxRules r;
    r.limit = s.limit;
    r.fill = s.fill;
    r.allowed = "./0123456789";
    return r;
}

// Common look of the race box and Text7: centred bold text on the idle colour, placed in twips.
platform::TextBox* numberBox(QWidget* parent, int left, int top, int width, int height, double points)
{
    auto* b = new platform::TextBox(parent);
    b->setAlignment(Qt::AlignCenter);
    b->setFontSpec(QString::fromUtf8(platform::MsPGothic), points, true);
    b->setBackColor(platform::IdleCyan);
    platform::placeTwips(b, left, top, width, height);
    return b;
}

Label* hintLabel(QWidget* parent, const QString& caption, int left, int top, int width)
{
    Label* l = makeLabel(parent, caption, left, top, width, 375, 14.25, true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setWordWrap(false);
    l->setBackColor(WindowBlue);
    l->setForeColor(0x0000FFFF);
    return l;
}

} // namespace

// A window that is missing or already deleted is built afresh, while an existing one is reused
// with the texts it kept; either way it then goes through LoadAndShow.
void CardForm::open(CardKind kind)
{
    QPointer<CardForm>& f = forms()[size_t(kind)];
    if (!f)
        f = new CardForm(kind);
    f->LoadAndShow();
}

CardForm* CardForm::loaded(CardKind kind) { return forms()[size_t(kind)]; }

// Builds the controls once from the kind's layout row. LoadAndShow sets the per-opening caption
// later, so the design caption here is seen only before the first opening.
CardForm::CardForm(CardKind kind) : m_kind(kind)
{
    const EntryKind& s = entryKind(kind);
    setCaption(QString::fromUtf16(s.designCaption));
    setTwipsClient(1380, 6240, s.width, 3495);
    setFixedSize(size()); // a fixed single border
    setBackColor(WindowBlue);
    setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), s.formPoints, true));

    Label12 = makeLabel(this, QString::fromUtf16(s.kindLabel), 120, 120, s.kindLabelWidth, 375,
                        s.kindLabelPoints, true);
    Label12->setBackColor(0x0080C0FF);
    Label12->setForeColor(0x000000FF);
    if (!s.kindLabelCentred)
        Label12->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    Label1 = makeLabel(this, QStringLiteral("レースＮＯ"), s.label1Left, 120, 735, 495, 12, true);
    Label1->setBackColor(0x0080FF80);

    // The race box: its edits drive raceChanged, raceKey filters its keys, and gaining focus
    // empties the six boat boxes.
    Text0 = numberBox(this, s.raceLeft, 720, 855, 540, 20.25);
    Text0->setFiltered(true);
    Text0->onChange = [this] { raceChanged(); };
    Text0->onKeyPress = [this](int& key) { raceKey(key); };
    Text0->onGotFocus = [this] { raceGotFocus(); };

    // The row owns the six boat boxes; storeBoat, boatChanged and moveOn are its callbacks for
    // storing a box value, reflecting it in the grid and handling Enter.
    row = new platform::SixBoxRow(rowRules(s), this);
    row->placeBoxes(s.boxLefts, 840, s.boxWidth, 540);
    if (kind == CardKind::Touban)
        for (int boat = 1; boat <= 6; ++boat)
            row->box(boat)->fitDigits(4); // registration numbers
    row->addPeer(Text0);
    row->store = [this](int boat, const QString& text) { return storeBoat(boat, text); };
    row->changed = [this](int boat) { boatChanged(boat); };
    row->beforeMoveOn = [this](int boat) { moveOn(boat); };

    Text7 = numberBox(this, s.text7Left, 1440, 615, s.text7Height, s.text7Points);

    for (int k = 1; k <= 6; ++k) {
        Label* l = makeLabel(this, QString::fromUtf16(boatCaption[k - 1]), s.labelLefts[size_t(k - 1)], 240,
                             k == 6 ? 735 : 855, 375, 12, true);
        l->setBackColor(boatBack[k - 1]);
        if (boatText[k - 1] >= 0)
            l->setForeColor(quint32(boatText[k - 1]));
        boatLabel[size_t(k)] = l;
    }

    Label8 = hintLabel(this, QStringLiteral("\"SPACE\" は カーソルのあるBOX内をクリア"), s.label8Left, 1560,
                       s.label8Width);
    // The registration kind has no fill hint, so Label9 stays null in that window and any code
    // touching it must test for that.
    Label9 = s.fillHint ? hintLabel(this, QString::fromUtf16(s.fillHint), 2160, 2040, 5535) : nullptr;

    Label20 = makeBlock(this, s.nextFrameLeft, s.frameTop, s.nextFrameWidth, 855, WindowBlue);
    Command2 = makeButton(this, QStringLiteral("次入力(&N)"), s.nextLeft, s.buttonTop, 1335, 615, 12);
    platform::setBackColor(Command2, 0x00FFFF00);
    Label13 = makeBlock(this, s.finishFrameLeft, s.frameTop, 1815, 855, WindowBlue);
    Command1 = makeButton(this, QStringLiteral("入力終了(&E)"), s.finishLeft, s.buttonTop, 1575, 615, 12);
    platform::setBackColor(Command1, 0x000000FF);
    row->setNextButton(Command2);

    Command2->onClick = [this] { next(); };
    Command1->onClick = [this] { finish(); };
    // Whichever button has focus gets the red frame, and the other button's frame goes back to the
    // window colour.
    Command2->onGotFocus = [this] {
        Label20->setBackColor(FrameRed);
        Label13->setBackColor(WindowBlue);
    };
    Command1->onGotFocus = [this] {
        Label13->setBackColor(FrameRed);
        Label20->setBackColor(WindowBlue);
    };
    row->idleWhenFocused(Command2);
    row->idleWhenFocused(Command1);

    // Tab runs from the race box through boats 1 to 6, then to 次入力, 入力終了 and finally Text7.
    QWidget* order[] = {Text0, box(1), box(2), box(3), box(4), box(5), box(6), Command2, Command1, Text7};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Closing through the frame cancels: the race being typed is not saved and the list
    // window is usable again.
    onCloseRequest = [this] { cancel(); };
}

// Called at every opening and after each 次入力. It disables the list window, re-reads the file so
// the table and m_asRead both match the disk, and forgets earlier unsaved marks. With FromGrid set
// it presets the race clicked in the grid and starts at boat 1; otherwise it starts empty at the
// race box.
void CardForm::LoadAndShow()
{
    State& s = state();
    showForm();
    refreshNow();
    dispList()->setFormEnabled(false);
    setCaption(QString::fromUtf16(entryKind(m_kind).caption));
    ReadCardTable(m_kind);
    m_asRead = cardList(m_kind);
    m_unsaved = {};
    if (s.FromGrid == 0) {
        Text0->setText(QString());
        row->clear();
        platform::setFocus(Text0);
    } else {
        Text0->setText(QString::number(raceRow()));
        row->clear();
        platform::setFocus(box(1));
    }
    // If a race is current, its grid cells are blanked and the race is marked unsaved, so leaving
    // it without saving puts the file's values back in the grid.
    if (const int race = raceRow(); race > 0) {
        for (int boat = 1; boat <= tables::Boats; ++boat)
            dispList()->setCell(race, boat, savedCellText(m_kind, 0));
        m_unsaved[size_t(race)] = true;
    }
}

// Runs on each edit of the race box. The row being left is read before RaceNo changes so that its
// unsaved edits can be rolled back; for example, deleting the text "5" makes the race 0 and
// restores race 5 from m_asRead.
void CardForm::raceChanged()
{
    State& s = state();
    s.RaceText = Text0->text();
    const RaceFromText r = raceFromText(s.RaceText);
    s.RaceNoInt = r.race;
    // A number of 13.5 or more beeps and empties the box; RaceNo is not changed on this path, and
    // RaceNoInt holds 0.
    if (r.refused) {
        platform::beep();
        Text0->setText(QString()); // leaves no race set
        return;
    }
    const int left = raceRow();
    s.RaceNo = float(r.race);
    if (left != r.race)
        restoreRace(left);
}

// Key filter for the race box; setting key to 0 swallows the key.
void CardForm::raceKey(int& key)
{
    if (key == ' ') {
        Text0->setText(QString());
        key = 0;
    } else if (key == 13) {
        Text7->setText(QString());
        platform::sendTab();
        key = 0;
    } else if (key < '.' || key > '9') {
        key = 0;
    }
}

// Entering the race box moves the focus colour onto it and empties all six boat boxes, so the
// current race's values are typed again from scratch.
void CardForm::raceGotFocus()
{
    row->paintFocus(Text0);
    row->clear(); // the current race's six values start afresh
}

// Row callback for a box edit: it stores the text's leading number, as a single, into the current
// race's row and returns the full double. With no race set the value goes to row 0 and nothing is
// marked unsaved.
double CardForm::storeBoat(int boat, const QString& text)
{
    const int race = raceRow();
    const double v = platform::leadingNumber(text);
    cardList(m_kind).at(race, boat) = platform::toSingle(v);
    if (race > 0)
        m_unsaved[size_t(race)] = true;
    return v;
}

// Mirrors the stored value into the grid; nothing is shown while no race is set.
void CardForm::boatChanged(int boat)
{
    if (const int race = raceRow(); race > 0)
        dispList()->setCell(race, boat, platform::shortestText(cardList(m_kind).at(race, boat)));
}

// Runs before Enter leaves a boat box. A value outside the kind's clamps is forced to the bound in
// both the table and the box. For example, a weight of 40 becomes 45 and 68 becomes 65, while
// START has no upper clamp and only lifts values under 8.
void CardForm::moveOn(int boat)
{
    const EntryKind& s = entryKind(m_kind);
    float& value = cardList(m_kind).at(raceRow(), boat);
    if (s.clampLow > 0 && value < s.clampLow) {
        value = s.clampLow;
        box(boat)->setText(platform::shortestText(s.clampLow));
    }
    if (s.clampHigh > 0 && value > s.clampHigh) {
        value = s.clampHigh;
        box(boat)->setText(platform::shortestText(s.clampHigh));
    }
    // After the last boat, kinds with raceInText7OnLastEnter show the race number in Text7; any
    // other Enter clears it.
    if (boat == tables::Boats && s.raceInText7OnLastEnter)
        Text7->setText(QString::number(raceRow()));
    else
        Text7->setText(QString());
}

// Re-reads all six boxes rather than relying on the stored values and writes the whole table. The
// written table then becomes the new m_asRead, so nothing is rolled back after a save.
void CardForm::saveRace()
{
    const int race = raceRow();
    tables::CardTable& list = cardList(m_kind);
    for (int boat = 1; boat <= tables::Boats; ++boat)
        list.at(race, boat) = platform::toSingle(platform::leadingNumber(box(boat)->text()));
    // For F.L, race 13 is zeroed on every save, whichever race was entered.
    if (entryKind(m_kind).zeroRace13)
        for (int boat = 1; boat <= tables::Boats; ++boat)
            list.at(tables::Races, boat) = 0;
    WriteCardTable(m_kind);
    m_asRead = list;
    m_unsaved = {};
    // Row 0 is the grid's heading row, so no cells are written when no race is set.
    if (race > 0)
        for (int boat = 1; boat <= tables::Boats; ++boat)
            dispList()->setCell(race, boat, savedCellText(m_kind, list.at(race, boat)));
}

// Saves, shows the saved race in Text7 and reopens on an empty race box; FromGrid is cleared so a
// window opened from the grid does not preset the same race again.
void CardForm::next()
{
    saveRace();
    Text7->setText(raceRow() > 0 ? QString::number(raceRow()) : QString());
    state().FromGrid = 0;
    LoadAndShow();
}

// Saves and leaves. Text7 is written only for kinds with finishShowsRace set, here only the weight
// window, which is hidden rather than unloaded and so keeps the text.
void CardForm::finish()
{
    saveRace();
    if (entryKind(m_kind).finishShowsRace)
        Text7->setText(raceRow() > 0 ? QString::number(raceRow()) : QString());
    leave();
}

// Frame close: rolls back the current race if it was edited, then leaves without writing anything.
void CardForm::cancel()
{
    restoreRace(raceRow());
    leave();
}

// Hands control back to the list window and shows again the END button that openEntry hid.
void CardForm::leave()
{
    dispList()->setFormEnabled(true);
    dispList()->Command1->show();
    if (entryKind(m_kind).unloadOnFinish) {
        hide();
        // Clearing the slot at once makes the next open build a new window, without waiting for
        // deleteLater to null the QPointer.
        forms()[size_t(m_kind)] = nullptr;
        deleteLater();
    } else {
        hide();
    }
}

// Puts one race back from m_asRead in both the table and the grid. Only races marked unsaved are
// touched, and the mark is cleared first, so a second call does nothing.
void CardForm::restoreRace(int race)
{
    if (race <= 0 || !m_unsaved[size_t(race)])
        return;
    m_unsaved[size_t(race)] = false;
    for (int boat = 1; boat <= tables::Boats; ++boat) {
        const float v = m_asRead.at(race, boat);
        cardList(m_kind).at(race, boat) = v;
        dispList()->setCell(race, boat, savedCellText(m_kind, v));
    }
}

} // namespace race
