/*
 * Builds the legend window: a non-wrapping text box filled from legend() and two buttons, one that
 * only hides the window and one that ends the program. The file-scope registration puts the class
 * in the screen registry under Screen::Form71, so another window opens it through openScreen,
 * which calls LoadAndShow on the class's single instance slot.
 */
#include "Form71.h"
#include "Screens.h"

#include <platform/Runtime.h>
#include <platform/Vb.h>

namespace mirelda {

namespace {
const QString Gothic = QString::fromUtf8(platform::MsPGothic);
// Only the initialiser's side effect matters: registerForm runs during static initialisation, and
// the bool is never read.
const bool registered = registerForm<Form71>(Screen::Form71);
} // namespace

QString Form71::legend()
{
    const QStringList lines = {
        QStringLiteral("カゼ（桐生で白波が立つ北風の条件で）"),
        QStringLiteral("      巧い  [①]①②③④⑤  ヘタ"),
        QString(55, u' '),
        QStringLiteral("展示＝  Ａ B Ｃ Ｄ Ｅ(Eはサボり）"),
        QStringLiteral("Ｚｍ＝全速モンキー") + QString(30, u' '),
        QStringLiteral("ＺｍＳ＝全速マクリ差し"),
        QStringLiteral("ＺＭ＝全速マクリ"),
        QStringLiteral("Ｍ＝前つけ"),
        QStringLiteral("ペラ＝ペラ名手"),
        QStringLiteral("Ｓ＝スタート速い"),
        QStringLiteral("Ｈ＝勝率のわりにミス多い"),
        QStringLiteral("初＝初日頑張る"),
        QStringLiteral("Ｆ２＝Ｆ２. Ｆ３になった期"),
    };
    // join puts a newline between rows and the added one ends the last row, so the 13 rows give 13
    // newlines.
    return lines.join(u'\n') + u'\n';
}

Form71::Form71()
{
    setCaption(QStringLiteral("KUSE-SETUMEI"));
    setBackColor(0x00FF0000);
    platform::keepDefaultControlColors(this);
    setFont(platform::vbFont(Gothic, 9));
    setTwipsFrame(600, 300, 11400, 8400);

    Text1 = new QPlainTextEdit(this);
    Text1->setFont(platform::vbFont(Gothic, 20.25, true));
    // The colour goes on both the box and its viewport, because the viewport paints the area
    // behind the text.
    platform::setBackColor(Text1, 0x0080FFFF);
    platform::setBackColor(Text1->viewport(), 0x0080FFFF);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setTabChangesFocus(true);
    Text1->setPlainText(legend());
    platform::placeTwips(Text1, 120, 120, 8400, 7560);

    Command2 = new platform::CommandButton(QStringLiteral("戻る(&R)"), this);
    Command2->setFontSpec(Gothic, 15.75, true);
    platform::placeTwips(Command2, 8760, 5160, 2160, 720);
    // Hiding keeps the instance, so text typed into the legend is still there at the next
    // LoadAndShow.
    Command2->onClick = [this] { hide(); };

    Command1 = new platform::CommandButton(QStringLiteral("END(&X)"), this);
    Command1->setFontSpec(Gothic, 15.75, true);
    platform::placeTwips(Command1, 8760, 6600, 2160, 720);
    Command1->onClick = [] { platform::endProgram(); };
}

void Form71::LoadAndShow()
{
    showForm();
    refreshNow();
    platform::setFocus(Command2);
}

} // namespace mirelda
