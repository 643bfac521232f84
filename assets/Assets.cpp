#include "Assets.h"

// Q_INIT_RESOURCE declares a function and so must stand outside any namespace.
static void registerPictures()
{
    Q_INIT_RESOURCE(assets);
}

namespace assets {

void initAssets()
{
    static const bool registered = (registerPictures(), true);
    (void)registered;
}

QString boatPicture(int boat)
{
    if (boat < 1 || boat > 6)
        return {};
    return QStringLiteral(":/assets/boat%1.png").arg(boat);
}

QString boardBoatPicture(int boat)
{
    if (boat < 1 || boat > 6)
        return {};
    return QStringLiteral(":/assets/board_boat%1.png").arg(boat);
}

} // namespace assets
