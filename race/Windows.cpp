/*
 * Creates the controls that race's windows share, each placed in twips on its parent.
 * makeKindLabel builds on makeLabel with a fixed size and colours.
 */
#include "Windows.h"

#include <platform/Vb.h>

namespace race {

platform::Label* makeLabel(QWidget* parent, const QString& caption, int left, int top, int width,
                           int height, double points, bool bold)
{
    auto* l = new platform::Label(caption, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setFontSpec(QString::fromUtf8(platform::MsPGothic), points, bold);
    platform::placeTwips(l, left, top, width, height);
    return l;
}

platform::Label* makeBlock(QWidget* parent, int left, int top, int width, int height, quint32 bgr)
{
    auto* l = new platform::Label(QString(), parent);
    l->setBackColor(bgr);
    platform::placeTwips(l, left, top, width, height);
    // lower() puts the block at the bottom of its siblings, so it sits behind the controls over it
    // whether they were made before or after it.
    l->lower();
    return l;
}

platform::Label* makeKindLabel(QWidget* parent, int left, int top)
{
    // Every kind label is 1575 by 495 twips, 18 points bold; only its place varies.
    platform::Label* l = makeLabel(parent, QString(), left, top, 1575, 495, 18, true);
    l->setBackColor(0x0000C0C0);
    l->setForeColor(0x000000FF);
    return l;
}

platform::CommandButton* makeButton(QWidget* parent, const QString& caption, int left, int top,
                                    int width, int height, double points)
{
    auto* b = new platform::CommandButton(caption, parent);
    b->setFontSpec(QString::fromUtf8(platform::MsPGothic), points, true);
    platform::placeTwips(b, left, top, width, height);
    return b;
}

} // namespace race
