// Printing the image of a window: on the default printer, or onto a page the caller set up (a
// PDF file, for instance). Failures come back as a reason, never as a silent success.
//
// The print system is never asked in this process: the print program (mirelda-print) finds
// the printer, takes the page and follows the job, and this process only listens to it, so
// that a print system that does not answer, or crashes, cannot hold a window.
#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace platform {

struct PrintResult {
    bool ok = false;
    QString error; // what went wrong, for the user; empty on success
};

// The image at the screen's size (96 dots an inch) from the top left of the printable area,
// made smaller only where it would not fit on the page.
PrintResult printImage(QPagedPaintDevice& page, const QImage& image);
// Told on this thread, whenever it comes, once the job cannot print: the print system cannot
// be reached, did not answer or knows no printer (or not the one chosen), it refused the
// job, the printer stopped or holds the job, or the job was aborted or cancelled; or once
// the page was handed over and how the job ended cannot be learnt. The printer and the
// reason. A job that prints tells nothing. It may run events of its own, as a modal message
// does: the job lives on until it returns.
using PrintOutcome = std::function<void(const QString& error)>;
// On the named printer ("queue" or "queue/instance"); an empty name means there is none. The
// result tells only what failed at once; everything else comes through `outcome`.
PrintResult printImageOn(const QString& printer, const QImage& image, const PrintOutcome& outcome = {});
// On the printer the user chose (as lp finds it), else the system's default printer, or the
// first one it knows when none is the default.
PrintResult printImageOnDefaultPrinter(const QImage& image, const PrintOutcome& outcome = {});

// Where the print program is: beside the running program, in ../libexec/mirelda/ from it once
// installed, else the one of this build; empty when there is none.
QString printProgram();

} // namespace platform
