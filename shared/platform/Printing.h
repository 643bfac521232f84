// Printing the image of a window: on the default printer, or into a printer the caller set up
// (a PDF file, for instance). Failures come back as a reason, never as a silent success.
#pragma once

#include <QImage>
#include <QString>

class QPrinter;
class QPrinterInfo;

namespace platform {

struct PrintResult {
    bool ok = false;
    QString error; // what went wrong, for the user; empty on success
};

// The image at the screen's size (96 dots an inch) from the top left of the printable area,
// made smaller only where it would not fit on the page.
PrintResult printImage(QPrinter& printer, const QImage& image);
// On the given printer; a null printer means there is none.
PrintResult printImageOn(const QPrinterInfo& printer, const QImage& image);
// On the system's default printer, or the first one it knows when none is the default.
PrintResult printImageOnDefaultPrinter(const QImage& image);

} // namespace platform
