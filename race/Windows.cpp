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

platform::CommandButton* makeButton(QWidget* parent, const QString& caption, int left, int top,
                                    int width, int height, double points)
{
    auto* b = new platform::CommandButton(caption, parent);
    b->setFontSpec(QString::fromUtf8(platform::MsPGothic), points, true);
    platform::placeTwips(b, left, top, width, height);
    return b;
}

} // namespace race
