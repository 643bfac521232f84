/*
 * Builds the shared top row of the race-number and six-box screens: six boat labels coloured from
 * BoatColor and six read-only display boxes, each placed in twips from a RowPlace. It also fixes a
 * window's size and centres it on the primary screen. Both factories return seven-slot arrays so
 * that callers index boats 1..6 directly, leaving slot 0 null.
 */
#include "BoatRow.h"

#include <SixBoxRow.h>
#include <platform/Vb.h>

#include <QGuiApplication>
#include <QScreen>

namespace mirelda {

std::array<platform::Label*, 7> makeBoatLabels(QWidget* parent, const RowPlace& place)
{
    std::array<platform::Label*, 7> labels{};
    for (int k = 1; k <= 6; ++k) {
        const BoatLook& look = BoatColor[size_t(k - 1)];
        auto* l = new platform::Label(QString::fromUtf8(look.caption), parent);
        l->setObjectName(QStringLiteral("Label%1").arg(k));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setBackColor(look.back);
        l->setForeColor(look.fore);
        platform::placeTwips(l, place.lefts[size_t(k - 1)], place.top, place.width, place.height);
        // Stored at k, not k - 1, so slot 0 keeps the null from the value-initialised array;
        // BoatColor and place.lefts are 0-based, hence the k - 1 above.
        labels[size_t(k)] = l;
    }
    return labels;
}

void placeScreen(platform::Form* form, int width, int height)
{
    // A fixed single border: no resizing, and a title bar with the close box only.
    form->setFixedSize(platform::twips(width), platform::twips(height));
    form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint);
    // With no primary screen the window keeps its default position but is still fixed in size.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Half the window's width and height is taken off the centre of the available area, which
        // leaves out taskbars, so the window's middle lands on that centre.
        form->move(area.center() - QPoint(form->width() / 2, form->height() / 2));
    }
}

std::array<platform::TextBox*, 7> makeDisplayBoxes(QWidget* parent, const RowPlace& place)
{
    std::array<platform::TextBox*, 7> boxes{};
    for (int k = 1; k <= 6; ++k) {
        auto* b = new platform::TextBox(parent);
        b->setObjectName(QStringLiteral("Text%1").arg(k));
        b->setAlignment(Qt::AlignCenter);
        b->setFontSpec(QString::fromUtf8(platform::MsPGothic), 20.25, true);
        b->setBackColor(platform::IdleCyan);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        // A number too long for the box shows its first digits, as the board's displays do.
        QObject::connect(b, &QLineEdit::textChanged, b, [b] { b->setCursorPosition(0); });
        platform::placeTwips(b, place.lefts[size_t(k - 1)], place.top, place.width, place.height);
        // Same layout as the labels: slot 0 stays null, and box k uses lefts[k - 1].
        boxes[size_t(k)] = b;
    }
    return boxes;
}

} // namespace mirelda
