#pragma once
// Resource paths of the window pictures, and the places the start-area drawing was drawn for.

#include <QRect>
#include <QSize>
#include <QString>

namespace assets {

// Registers the pictures; the resources live in a static library, so every
// program calls this once before it loads a picture. Calling it again is harmless.
void initAssets();

// Title windows: Picture2 (201 x 169) and Picture1 (49 x 49).
inline constexpr const char* TitlePicture = ":/assets/title.png";
inline constexpr const char* Emblem = ":/assets/emblem.png";

// Race board: the plain light-cyan ground (1920 x 1200, drawn from the top left).
inline constexpr const char* BoardBackground = ":/assets/board_background.png";

// Venue-coefficient screen: the start-area drawing, the window's whole client area.
inline constexpr const char* StartArea = ":/assets/start_area.png";
inline constexpr QSize StartAreaSize{880, 540};

// Where the five pick labels must stand (left, top, width, height) so that each
// distance mark of the drawing runs down from the middle of its label; index 0
// is the "0-30" label, index 4 the "0-10" label.
inline constexpr QRect StartAreaPick[5] = {
    QRect(12, 60, 152, 34),
    QRect(176, 60, 152, 34),
    QRect(340, 60, 152, 34),
    QRect(504, 60, 152, 34),
    QRect(668, 60, 152, 34),
};

// Boat pictures for boats 1..6; an empty path for any other number.
QString boatPicture(int boat);      // title windows, 102 x 24
QString boardBoatPicture(int boat); // race board, 97 x 23

} // namespace assets
