// Every window of the four programs, opened as the user opens them, with the texts they show
// on the way: each label's and each button's text must fit its box in its font, no line cut
// off at an edge and no caption cut; and a four-digit number in a registration-number box
// shows every digit whole, inside the frame.
#include <DataDriver.h>
#include <MireldaDriver.h>
#include <RaceDriver.h>
#include <SorvaneDriver.h>
#include <TestSupport.h>
#include <data/DispList.h>
#include <data/Form2.h>
#include <data/Form20.h>
#include <data/Form3.h>
#include <data/Windows.h>
#include <mirelda/Screens.h>
#include <race/CardForm.h>
#include <race/DispList.h>
#include <race/Form20.h>
#include <race/Form21.h>
#include <race/Form7.h>
#include <race/Windows.h>
#include <sorvane/DispList.h>
#include <sorvane/Form3.h>
#include <sorvane/Form4.h>
#include <sorvane/Windows.h>

#include <platform/Runtime.h>
#include <platform/Vb.h>

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QTest>


namespace {

using testsupport::click;

// Pixels of the label's text inside its box, drawn at `size`: everything not of its ground.
int inkAt(QLabel* l, QSize size)
{
    const QSize old = l->size();
    l->resize(size);
    const QImage image = l->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    l->resize(old);
    const QRgb ground = l->palette().color(l->backgroundRole()).rgb();
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (std::abs(qRed(c) - qRed(ground)) + std::abs(qGreen(c) - qGreen(ground))
                    + std::abs(qBlue(c) - qBlue(ground))
                > 60)
                ++ink;
        }
    return ink;
}

// The text shows whole when a box larger by some lines (and, unwrapped, wider) shows no more
// of it. A wrapped text keeps its width, so that it breaks where it does on the screen.
bool labelFits(QLabel* l)
{
    const int more = 2 * l->fontMetrics().height();
    const QSize larger = l->size() + QSize(l->wordWrap() ? 0 : 2 * more, 2 * more);
    return inkAt(l, larger) <= inkAt(l, l->size());
}

// The caption, one line, fits the part of the button that the style draws it in.
bool buttonFits(QPushButton* b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const QRect inside = b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
    const QRect needed = b->fontMetrics().boundingRect(inside, Qt::AlignCenter | Qt::TextShowMnemonic, b->text());
    return inside.contains(needed);
}

// A run of ink columns in a text box: one glyph, or glyphs that touch.
struct Glyph {
    int left = 0, width = 0, ink = 0;
};

// The box drawn at `size`, without its text cursor; `blank`, its text in its ground colour.
QImage boxAt(QLineEdit* box, QSize size, bool blank = false)
{
    const QSize old = box->size();
    const bool readOnly = box->isReadOnly();
    const QPalette palette = box->palette();
    if (blank) {
        QPalette p = palette;
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            p.setColor(g, QPalette::Text, p.color(g, QPalette::Base));
        box->setPalette(p);
    }
    box->setReadOnly(true);
    box->resize(size);
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    box->resize(old);
    box->setReadOnly(readOnly);
    box->setPalette(palette);
    return image;
}

int difference(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The box's text at `size`, in runs of ink columns: every pixel that its text changes. `gap`
// gets the columns between the ink and the frame (the line the style draws round the box,
// not the paler focus mark inside it) on the nearer side.
QList<Glyph> glyphsOf(QLineEdit* box, QSize size, int* gap = nullptr)
{
    const QImage text = boxAt(box, size);
    const QImage blank = boxAt(box, size, true);
    QHash<QRgb, int> counts;
    for (int y = 0; y < blank.height(); ++y)
        for (int x = 0; x < blank.width(); ++x)
            ++counts[blank.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    const int middle = blank.height() / 2;
    int frameLeft = 0, frameRight = 0;
    while (frameLeft < blank.width() && difference(blank.pixel(frameLeft, middle), ground) > 200)
        ++frameLeft;
    while (frameRight < blank.width() && difference(blank.pixel(blank.width() - 1 - frameRight, middle), ground) > 200)
        ++frameRight;

    QList<Glyph> glyphs;
    int first = -1, last = -1;
    bool inGlyph = false;
    for (int x = 0; x < text.width(); ++x) {
        int ink = 0;
        for (int y = 0; y < text.height(); ++y)
            ink += difference(text.pixel(x, y), blank.pixel(x, y)) > 60;
        if (ink && !inGlyph)
            glyphs << Glyph{x, 0, 0};
        inGlyph = ink > 0;
        if (ink) {
            glyphs.last().width = x - glyphs.last().left + 1;
            glyphs.last().ink += ink;
            if (first < 0)
                first = x;
            last = x;
        }
    }
    if (gap)
        *gap = first < 0 ? 0 : std::min(first - frameLeft, text.width() - frameRight - 1 - last);
    return glyphs;
}

// Empty when every glyph of the box's text shows whole: as wide and with as much ink as in a
// box wide enough for any text, each, and none touching the frame. Else what is wrong.
QString glyphsCut(QLineEdit* box)
{
    const QList<Glyph> whole = glyphsOf(box, box->size() + QSize(4 * box->fontMetrics().height(), 0));
    int gap = 0;
    const QList<Glyph> shown = glyphsOf(box, box->size(), &gap);
    QStringList faults;
    if (shown.size() != whole.size())
        faults << QStringLiteral("%1 glyphs shown of %2").arg(shown.size()).arg(whole.size());
    for (int i = 0; i < std::min(shown.size(), whole.size()); ++i)
        if (shown[i].width != whole[i].width || shown[i].ink != whole[i].ink)
            faults << QStringLiteral("glyph %1 %2 px wide (%3 ink) against %4 (%5)")
                          .arg(i + 1)
                          .arg(shown[i].width)
                          .arg(shown[i].ink)
                          .arg(whole[i].width)
                          .arg(whole[i].ink);
    if (gap < 1)
        faults << QStringLiteral("the text touches the frame");
    return faults.join(QStringLiteral("; "));
}

QString nameOf(const QWidget* w)
{
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return QStringLiteral("%1 \"%2\" %3x%4").arg(name).arg(w->property("text").toString()).arg(w->width()).arg(w->height());
}

// What a program's windows showed cut, "cut=" lines, and its windows, "window=" lines.
class Looker {
public:
    explicit Looker(const testsupport::ChildReport& report) : m_report(report) {}

    // Checks the texts of every window of the process as they stand now.
    void look(const QString& step)
    {
        platform::settle();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!qobject_cast<platform::Form*>(window))
                continue;
            const QString name = QStringLiteral("%1 \"%2\"")
                                     .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle());
            m_report.add(QStringLiteral("window=") + name);
            for (QLabel* l : window->findChildren<QLabel*>())
                if (!l->text().isEmpty() && l->isVisibleTo(window) && !labelFits(l))
                    report(l, QStringLiteral("%1 (%2): label %3").arg(name, step, nameOf(l)));
            for (QPushButton* b : window->findChildren<QPushButton*>())
                if (!b->text().isEmpty() && b->isVisibleTo(window) && !buttonFits(b))
                    report(b, QStringLiteral("%1 (%2): button %3").arg(name, step, nameOf(b)));
        }
    }

    // Checks that each digit of the four-digit numbers in `boxes` is drawn whole.
    void lookAtNumbers(const QList<QLineEdit*>& boxes, const QString& step)
    {
        platform::settle();
        for (QLineEdit* box : boxes) {
            m_report.add(QStringLiteral("number=") + box->text());
            const QString fault = glyphsCut(box);
            if (!fault.isEmpty())
                report(box, QStringLiteral("%1 (%2): box %3: %4")
                                .arg(QString::fromLatin1(box->window()->metaObject()->className()), step,
                                     nameOf(box), fault));
        }
    }

private:
    // Each control once, at the first step that showed it cut.
    void report(const QWidget* w, const QString& line)
    {
        const QString key = QString::fromUtf8(w->metaObject()->className()) + w->property("text").toString()
                            + QString::number(quintptr(w));
        if (!m_reported.contains(key)) {
            m_reported.insert(key);
            m_report.add(QStringLiteral("cut=") + line);
        }
    }

    const testsupport::ChildReport& m_report;
    QSet<QString> m_reported;
};

// What one program's walk saw.
struct Seen {
    int code = -1; // how the program ended
    QStringList cut, windows, numbers;
};

// Each program runs in a process of its own, as in real use, and ends through its END.
Seen session(const std::function<void(Looker&)>& walk)
{
    testsupport::ChildReport report;
    Seen seen;
    seen.code = testsupport::runExpectingEnd(
        [&] {
            platform::setBeepHook([] {});
            platform::setMessageHook([](platform::MessageKind, const QString&) {});
            Looker looker(report);
            walk(looker);
        },
        90000);
    for (const QString& line : report.lines()) {
        if (line.startsWith(QLatin1String("cut=")))
            seen.cut << line.mid(4);
        else if (line.startsWith(QLatin1String("window=")))
            seen.windows << line.mid(7);
        else if (line.startsWith(QLatin1String("number=")))
            seen.numbers << line.mid(7);
    }
    return seen;
}

void walkMirelda(Looker& looker)
{
    // From the venue screen through the pickers to the board, then every box it opens.
    mireldadriver::Walk walk;
    walk.courseKeys = QStringLiteral("1\r");
    walk.timeKeys = QStringLiteral("6.5\r6.6\r6.7\r6.8\r6.9\r7");
    walk.startKeys = QStringLiteral("15\r16\r17\r18\r19\r20");
    walk.orderKeys = QStringLiteral("123456");
    walk.runRace = false;
    if (!mireldadriver::walk(walk).reachedBoard)
        return;
    looker.look(QStringLiteral("the board"));
    for (mirelda::Screen s : {mirelda::Screen::Form20, mirelda::Screen::Form50, mirelda::Screen::Form70,
                              mirelda::Screen::Form71}) {
        mirelda::openScreen(s);
        looker.look(QStringLiteral("over the board"));
    }
    mireldadriver::endOnBoard();
}

void walkRace(Looker& looker)
{
    // Each table listed, its entry window opened and closed, a cell corrected, the clear
    // asked for before and after a table is listed.
    if (!racedriver::start())
        return;
    race::DispList* list = race::dispList();
    click(list->Command9); // nothing listed yet: the hint
    looker.look(QStringLiteral("clear before a table is listed"));
    click(race::slotOf<race::Form21>().get()->Command1);
    for (race::CardKind kind : {race::CardKind::Touban, race::CardKind::Taijiyuu, race::CardKind::Start,
                                race::CardKind::FL}) {
        click(list->displayButton(kind));
        looker.look(QStringLiteral("a table listed"));
        click(list->entryButton(kind));
        looker.look(QStringLiteral("its entry window"));
        race::CardForm* entry = race::CardForm::loaded(kind);
        if (kind == race::CardKind::Touban) {
            // Race 2 with six registration numbers, the widest digits among them.
            testsupport::typeKeys(QStringLiteral("2\r4400\r9998\r8888\r1234\r5678\r9090"));
            QList<QLineEdit*> boxes;
            for (int boat = 1; boat <= 6; ++boat)
                boxes << entry->box(boat);
            looker.lookAtNumbers(boxes, QStringLiteral("registration numbers typed"));
        }
        click(entry->Command1);
        datatest::clickCell(list->GridList, 2, 3);
        looker.look(QStringLiteral("a cell corrected"));
        if (kind == race::CardKind::Touban) {
            testsupport::typeKeys(QStringLiteral(" 8888"));
            looker.lookAtNumbers({race::slotOf<race::Form7>().get()->Text1}, QStringLiteral("a number corrected"));
        }
        click(race::slotOf<race::Form7>().get()->Command1);
        click(list->Command9);
        looker.look(QStringLiteral("its clear"));
        click(race::slotOf<race::Form20>().get()->Command2);
    }
    racedriver::end();
}

void walkData(Looker& looker)
{
    // The title and method windows, the list, the entry and correction boxes and the clear.
    datatest::startAt(1);
    looker.look(QStringLiteral("the list"));
    datatest::openEntryBox();
    looker.look(QStringLiteral("the entry box"));
    // Data number 1, registration number 9998, saved with its row.
    testsupport::typeKeys(QStringLiteral("1\r9998"));
    looker.lookAtNumbers({data::form2()->box(1)}, QStringLiteral("a registration number typed"));
    testsupport::typeKeys(QStringLiteral("\r"));
    click(data::form2()->Command1);
    datatest::clickCell(data::dispList()->GridList, 1, 1);
    looker.look(QStringLiteral("the correction box"));
    looker.lookAtNumbers({data::form3()->box(1)}, QStringLiteral("a registration number corrected"));
    click(data::form3()->Command1);
    click(data::dispList()->Command4);
    looker.look(QStringLiteral("the clear"));
    click(data::form20()->Command2);
    click(data::dispList()->Command1);
}

void walkSorvane(Looker& looker)
{
    // The list with the orders shown, the entry box and the correction box.
    if (!sorvanedriver::start())
        return;
    sorvanedriver::shownOrders();
    click(sorvane::dispList()->Command3);
    looker.look(QStringLiteral("the entry box"));
    click(sorvane::form3()->Command1);
    datatest::clickCell(sorvane::dispList()->GridList, 2, 0);
    looker.look(QStringLiteral("the correction box"));
    click(sorvane::form4()->Command1);
    looker.look(QStringLiteral("the list"));
    sorvanedriver::end();
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(Looker&)>)

class TestTextFits : public QObject {
    Q_OBJECT
private slots:
    // The style, fonts and font names the programs start with.
    void initTestCase() { platform::initApplication(*qApp, QStringLiteral("test")); }
    void everyWindowOfTheFourPrograms_data();
    void everyWindowOfTheFourPrograms();
};

void TestTextFits::everyWindowOfTheFourPrograms_data()
{
    QTest::addColumn<std::function<void(Looker&)>>("walk");
    QTest::addColumn<QStringList>("windows"); // each must have been opened
    QTest::addColumn<QStringList>("numbers"); // the registration numbers looked at
    QTest::newRow("Mirelda") << std::function<void(Looker&)>(walkMirelda)
                             << QStringList{"mirelda::Form1", "mirelda::Form40", "mirelda::Form11", "mirelda::CoefficientPicker",
                                            "mirelda::Form30", "mirelda::Form10", "mirelda::Form13", "mirelda::Form2",
                                            "mirelda::Form6", "mirelda::Form3", "mirelda::Form20", "mirelda::Form50",
                                            "mirelda::Form70", "mirelda::Form71"}
                             << QStringList();
    QTest::newRow("race") << std::function<void(Looker&)>(walkRace)
                          << QStringList{"race::Form1", "race::DispList", "race::Form21", "race::CardForm",
                                         "race::Form7", "race::Form20"}
                          << QStringList{"4400", "9998", "8888", "1234", "5678", "9090", "8888"};
    QTest::newRow("data") << std::function<void(Looker&)>(walkData)
                          << QStringList{"data::Form1", "data::Form5", "data::DispList", "data::Form2", "data::Form3",
                                         "data::Form20"}
                          << QStringList{"9998", "9998"};
    QTest::newRow("Sorvane") << std::function<void(Looker&)>(walkSorvane)
                             << QStringList{"sorvane::Form1", "sorvane::DispList", "sorvane::Form3",
                                            "sorvane::Form4"}
                             << QStringList();
}

void TestTextFits::everyWindowOfTheFourPrograms()
{
    QFETCH(std::function<void(Looker&)>, walk);
    QFETCH(QStringList, windows);
    QFETCH(QStringList, numbers);
    testsupport::DataDir dir;
    const Seen seen = session(walk);
    QVERIFY2(seen.code == 0, qPrintable(QStringLiteral("ended with %1").arg(seen.code)));
    QCOMPARE(seen.numbers, numbers);
    for (const QString& w : windows)
        QVERIFY2(!seen.windows.filter(w + u' ').isEmpty(), qPrintable(w + QStringLiteral(" never opened")));
    for (const QString& c : seen.cut)
        qWarning("%s", qPrintable(c));
    QVERIFY2(seen.cut.isEmpty(), qPrintable(QString::number(seen.cut.size()) + QStringLiteral(" texts cut, listed above")));
}

QTEST_MAIN(TestTextFits)
#include "TestTextFits.moc"
