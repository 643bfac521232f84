/*
 * Builds the race board window: six boat pictures, text displays for race, order, times, scores
 * and course plus/minus, the buttons and an emblem. LoadAndShow fills the displays from
 * board::setUpBoard, which also writes the `boats` positions that placeBoats copies onto the
 * pictures. Start hides the back buttons and starts Timer1, whose tick runs the whole race in one
 * RunRace call. The two prints hide buttons, grab the window image and hand it to printTarget. The
 * back buttons clear parts of State before opening another screen.
 */
#include "Form3.h"
#include "Form50.h"
#include "State.h"

#include <Assets.h>
#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <cstring>

namespace mirelda {

static const bool registered = registerForm<Form3>(Screen::Form3);

namespace {

constexpr quint32 DisplayBack = board::OrderBack;

// Makes a display box at a pixel rectangle in the board's font, with the shared back colour and
// the given size and weight.
platform::TextBox* display(QWidget* parent, int left, int top, int width, int height, double points, bool bold)
{
    auto* box = new platform::TextBox(parent);
    platform::placePixels(box, left, top, width, height);
    box->setBackColor(DisplayBack);
    box->setForeColor(0x00000000);
    box->setFontSpec(QString::fromUtf8(platform::MsGothic), points, bold);
    // Taken by a click only: the focus of a button hidden for a print or a race must not
    // land here and mark the text.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

// A display shows the start of its text, as a box that was never typed into does.
void showText(platform::TextBox* box, const QString& text)
{
    box->setText(text);
    box->setCursorPosition(0);
}

// True only when every pixel equals the top-left one; a null image counts as not plain, so the
// constructor takes the pixmap path for it.
bool isPlain(const QImage& picture)
{
    if (picture.isNull())
        return false;
    const QRgb first = picture.pixel(0, 0);
    // The first line is checked pixel by pixel, so it is known to be one colour before the other
    // lines are compared with it.
    for (int x = 1; x < picture.width(); ++x)
        if (picture.pixel(x, 0) != first)
            return false;
    // Every further line holds the bytes of the first.
    const size_t bytes = (size_t(picture.width()) * size_t(picture.depth()) + 7) / 8;
    for (int y = 1; y < picture.height(); ++y)
        if (std::memcmp(picture.constScanLine(y), picture.constScanLine(0), bytes) != 0)
            return false;
    return true;
}

platform::CommandButton* button(QWidget* parent, const QString& caption, int left, int top, int width, int height)
{
    auto* b = new platform::CommandButton(caption, parent);
    platform::placePixels(b, left, top, width, height);
    return b;
}

} // namespace

Form3::Form3()
{
    assets::initAssets();
    setCaption(QStringLiteral("Mirelda"));
    setFont(platform::vbFont(QString::fromUtf8(platform::MsGothic), 9));
    // A background of one plain colour is painted as that colour: the board need not keep a
    // picture of a whole screen in memory for it.
    const QImage ground(QString::fromLatin1(assets::BoardBackground));
    // Kept on both paths, because paintEvent fills exactly this area when only the colour is kept.
    m_groundSize = ground.size();
    if (isPlain(ground))
        m_groundColor = ground.pixelColor(0, 0);
    else
        m_ground = QPixmap::fromImage(ground);

    // Picture k shows boat k + 1 at 97 x 23 and starts where `boats` places it, so Main[0] is boat
    // 1.
    for (int k = 0; k < 6; ++k) {
        Main[size_t(k)] = new platform::Picture(this);
        Main[size_t(k)]->setPicture(assets::boardBoatPicture(k + 1));
        Main[size_t(k)]->setPictureSize(97, 23);
        Main[size_t(k)]->moveTo(boats.left[size_t(k)], boats.top[size_t(k)]);
    }

    Command1 = button(this, QStringLiteral("Start(&S)"), 8, 8, 89, 33);
    platform::setBackColor(Command1, 0x000000C0);
    Command2 = button(this, QStringLiteral("Replay(&R)"), 8, 56, 97, 33);
    Command4 = button(this, QStringLiteral("最初へ(&A)"), 8, 432, 105, 33);
    Command11 = button(this, QStringLiteral("コースへ(&C)"), 8, 472, 105, 33);
    Command8 = button(this, QStringLiteral("タイムへ(&T)"), 8, 512, 105, 33);
    Command3 = button(this, QStringLiteral("END(&X)"), 344, 480, 81, 41);
    Command9 = button(this, QStringLiteral("戻る(&M)"), 432, 480, 89, 41);
    Command7 = button(this, QStringLiteral("進入(&N)"), 528, 480, 89, 41);
    Command10 = button(this, QStringLiteral("６選手(&V)"), 528, 432, 113, 41);
    Command6 = button(this, QStringLiteral("PRINT(小)"), 624, 480, 105, 33);
    Command5 = button(this, QStringLiteral("PRINT(&P)"), 648, 440, 89, 33);

    Text6 = display(this, 112, 8, 41, 28, 14.25, true);
    Text1 = display(this, 176, 8, 85, 33, 18, false);
    Text5 = display(this, 120, 448, 217, 28, 14.25, true);
    Text2 = display(this, 120, 488, 217, 28, 14.25, true);
    // C[0] stays null; course c stands at top 392 + 24 * (c - 1), so course 6 is at 512.
    for (int c = 1; c <= 6; ++c)
        C[size_t(c)] = display(this, 744, 392 + 24 * (c - 1), 49, 24, 12, true);

    Picture1 = new platform::Picture(this);
    Picture1->setPicture(QString::fromLatin1(assets::Emblem));
    Picture1->setPictureSize(49, 49);
    Picture1->moveTo(664, 40);

    // Each tick calls RunRace, which runs the whole race and stops the timer, so one Start runs
    // one race.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Form3::RunRace);

    pause = [this](double ms) { m_clock.pause(ms); };
    printTarget = [](const QImage& image) {
        // What the print system says later of the job comes as a message of its own.
        return platform::printImageOnDefaultPrinter(
            image, [](const QString& error) { platform::showMessage(platform::MessageKind::Warning, error); });
    };

    Command1->onClick = [this] {
        setButtonsVisible({Command1, Command4, Command8, Command9, Command11}, false);
        Timer1->start();
    };
    // BoardMode is set before LoadAndShow so that setUpBoard reads mode 2; the buttons Start hid
    // are then shown again.
    Command2->onClick = [this] {
        state().BoardMode = 2;
        LoadAndShow();
        setButtonsVisible({Command1, Command4, Command8, Command9, Command11}, true);
    };
    Command5->onClick = [this] { printBoard(); };
    Command6->onClick = [this] { printSmall(); };
    // Back to the result screen: corrections are cleared, and Start is shown again for the next
    // visit to the board.
    Command9->onClick = [this] {
        State& s = state();
        for (size_t i = 0; i <= 6; ++i)
            s.Hosei[i] = 0;
        s.HoseiOn = 0;
        Command1->show();
        hide();
        openScreen(Screen::Form6);
    };
    Command4->onClick = [this] { leaveClearing(Screen::Form40); };
    Command11->onClick = [this] { leaveClearing(Screen::Form30); };
    Command8->onClick = [this] { leaveClearing(Screen::Form10); };
    Command10->onClick = [] { openScreen(Screen::Form70); };
    Command3->onClick = [] { platform::endProgram(); };
    // Closed through its title bar the board would leave only the disabled title window.
    onCloseRequest = [] { platform::endProgram(); };
    Command7->onClick = [] { openScreen(Screen::Form50); };
}

void Form3::LoadAndShow()
{
    showMaximizedForm();
    // The entry-order box stays over the board when the board comes to the front again.
    if (slotOf<Form50>().loaded() && slotOf<Form50>().get()->isVisible())
        slotOf<Form50>().get()->raise();
    refreshNow();
    Command1->show();
    platform::setFocus(Command1);

    // setUpBoard fills `boats` and returns the texts of the displays; it is handed the way to open
    // the entry-order box.
    const board::Display d = board::setUpBoard(state(), boats, [] { openScreen(Screen::Form50); });
    for (size_t c = 1; c <= 6; ++c)
        showText(C[c], d.course[c]);
    showText(Text5, d.times);
    showText(Text2, d.scores);
    showText(Text6, d.race);
    Text1->setFontSpec(QString::fromUtf8(platform::MsGothic), d.orderFontSize);
    showText(Text1, d.order);
    // Without an orderBack, Text1 keeps whatever back colour it had.
    if (d.orderBack)
        Text1->setBackColor(*d.orderBack);
    placeBoats();

    Timer1->stop();
}

void Form3::placeBoats()
{
    for (size_t k = 0; k < 6; ++k)
        Main[k]->moveTo(boats.left[k], boats.top[k]);
}

// Each of board::Steps steps collects the pictures' old and new rectangles around a
// board::raceStep of `boats` by s.BoardPoint, repaints only that union clipped to the window, then
// waits stepPauseMs(s.BoatSpeed) ms through `pause`.
void Form3::RunRace()
{
    State& s = state();
    m_clock.start();
    for (int step = 1; step <= board::Steps; ++step) {
        QRegion dirty;
        for (auto* boat : Main)
            dirty += boat->geometry();
        board::raceStep(boats, s.BoardPoint);
        placeBoats();
        for (auto* boat : Main)
            dirty += boat->geometry();
        // Drawn now: the whole race runs inside this one event, so no paint event comes.
        repaint(dirty.intersected(rect()));
        pause(board::stepPauseMs(s.BoatSpeed));
    }
    Timer1->stop();
}

void Form3::setButtonsVisible(std::initializer_list<platform::CommandButton*> buttons, bool visible)
{
    for (auto* b : buttons)
        b->setVisible(visible);
}

// Pending painting is finished first, so the grab shows the current layout without the buttons
// just hidden.
platform::PrintResult Form3::printImage()
{
    refreshNow();
    return printTarget(grab().toImage());
}

void Form3::tellFailure(const platform::PrintResult& r)
{
    if (!r.ok)
        platform::showMessage(platform::MessageKind::Warning, r.error);
}

// Hides every button but Start, prints the window, shows the ten again, and only then warns, so a
// failure message stands over the whole board.
void Form3::printBoard()
{
    const auto ten = {Command2, Command3, Command4, Command5, Command6, Command7, Command8, Command9, Command10, Command11};
    setButtonsVisible(ten, false);
    const platform::PrintResult r = printImage();
    setButtonsVisible(ten, true);
    tellFailure(r);
}

// Moves the board into a compact layout for the print: boats 250 px left and 50 px up, displays
// and emblem moved, seven buttons hidden. Each step is undone afterwards by the same amounts, e.g.
// a boat at left 400 prints at 150 and returns to 400.
void Form3::printSmall()
{
    for (size_t k = 0; k < 6; ++k) {
        boats.left[k] -= 250;
        boats.top[k] -= 50;
    }
    placeBoats();
    const auto seven = {Command1, Command2, Command3, Command4, Command5, Command6, Command11};
    setButtonsVisible(seven, false);
    Text6->move(18, Text6->y());
    Text1->move(66, Text1->y());
    Text5->move(20, 300);
    Text2->move(20, 325);
    Picture1->moveTo(400, 0);

    const platform::PrintResult r = printImage();

    setButtonsVisible(seven, true);
    Text6->move(112, Text6->y());
    Text1->move(176, Text1->y());
    Text5->move(120, 456); // eight pixels below where it stood at first, as the board always did
    Text2->move(120, 488);
    Picture1->moveTo(664, 40);
    for (size_t k = 0; k < 6; ++k) {
        boats.left[k] += 250;
        boats.top[k] += 50;
    }
    placeBoats();
    platform::setFocus(Command2);
    // The board stands as before while the message is up.
    tellFailure(r);
}

// Clears times, corrections and course plus/minus for indices 0..6, hides the entry-order box
// together with the board, then opens `next`.
void Form3::leaveClearing(Screen next)
{
    State& s = state();
    for (size_t i = 0; i <= 6; ++i) {
        s.TimeInput[i].clear();
        s.TimeText[i].clear();
        s.TimeScaled[i] = 0;
        s.Hosei[i] = 0;
        s.CourseAdj[i] = 0;
    }
    s.HoseiOn = 0;
    Command1->show();
    hideScreen(Screen::Form50);
    hide();
    openScreen(next);
}

// The whole window is first filled with one colour. The background then covers its own area from
// the top left, as its plain colour or as the pixmap, and anything outside that area keeps the
// first fill.
void Form3::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), platform::vbColor(0x00C00000));
    if (m_ground.isNull())
        p.fillRect(QRect(QPoint(0, 0), m_groundSize), m_groundColor);
    else
        p.drawPixmap(0, 0, m_ground);
}

} // namespace mirelda
