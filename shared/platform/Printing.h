// Printing the image of a window: on the default printer, or into a printer the caller set up
// (a PDF file, for instance). Failures come back as a reason, never as a silent success.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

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
// Told, in the thread that printed, once the print system has refused a job, the printer has
// stopped or the job was aborted or cancelled: the printer and the print system's reason. A job
// that printed, or is still on its way after a few seconds, tells nothing.
using PrintOutcome = std::function<void(const QString& error)>;
// On the given printer; a null printer means there is none. The result tells what failed
// before the job was handed over; the job is handed over and followed without waiting.
PrintResult printImageOn(const QPrinterInfo& printer, const QImage& image, const PrintOutcome& outcome = {});
// On the system's default printer, or the first one it knows when none is the default.
PrintResult printImageOnDefaultPrinter(const QImage& image, const PrintOutcome& outcome = {});

} // namespace platform
