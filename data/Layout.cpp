/*
 * Creates data's controls from designer values. Each helper makes the control as a child of
 * parent, places it in twips and applies only the options it was given. An Unset colour or a size
 * of 0 points leaves the parent's colour or font in effect.
 */
#include "Layout.h"

namespace data {

platform::Label* addLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height,
                          quint32 back, quint32 fore, double points, bool bold)
{
    auto* l = new platform::Label(caption, parent);
    platform::placeTwips(l, left, top, width, height);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The boxes hold their lines only as far apart as the original font set them.
    l->setLinesOneEmApart(true);
    // Unset has its top byte set, which no &H00BBGGRR& colour has, so it can mark a colour that
    // should be left alone.
    if (back != Unset)
        l->setBackColor(back);
    if (fore != Unset)
        l->setForeColor(fore);
    if (points > 0)
        l->setFont(platform::vbFont(QString::fromUtf8(platform::MsPGothic), points, bold));
    return l;
}

platform::CommandButton* addButton(QWidget* parent, const QString& caption, int left, int top, int width,
                                   int height, double points)
{
    auto* b = new platform::CommandButton(caption, parent);
    platform::placeTwips(b, left, top, width, height);
    if (points > 0)
        b->setFont(pGothic(points));
    return b;
}

platform::TextBox* addBox(QWidget* parent, int left, int top, int width, int height, double points)
{
    auto* t = new platform::TextBox(parent);
    platform::placeTwips(t, left, top, width, height);
    t->setAlignment(Qt::AlignCenter);
    t->setFont(pGothic(points));
    // Filtering is switched on for every value box; what it lets through is decided inside
    // TextBox.
    t->setFiltered(true);
    return t;
}

} // namespace data
