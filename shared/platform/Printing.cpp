#include "Printing.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace platform {

PrintResult printImage(QPrinter& printer, const QImage& image)
{
    if (image.isNull())
        return {false, QStringLiteral("印刷する画面がありません。")};
    QPainter painter;
    if (!painter.begin(&printer))
        return {false, QStringLiteral("プリンターを開けませんでした。")};
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double dots = double(printer.resolution()) / 96.0;
    double scale = dots;
    if (image.width() * scale > page.width())
        scale = page.width() / image.width();
    if (image.height() * scale > page.height())
        scale = page.height() / image.height();
    // pageRect is relative to the paper; the painter starts at the printable area already.
    painter.drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
    const bool ended = painter.end();
    if (!ended || printer.printerState() == QPrinter::Error)
        return {false, QStringLiteral("印刷に失敗しました。")};
    return {true, {}};
}

PrintResult printImageOn(const QPrinterInfo& info, const QImage& image)
{
    if (info.isNull())
        return {false, QStringLiteral("プリンターが見つかりません。印刷できませんでした。")};
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return {false, QStringLiteral("プリンター「%1」を使えません。印刷できませんでした。").arg(info.printerName())};
    printer.setDocName(QCoreApplication::applicationName());
    PrintResult r = printImage(printer, image);
    if (!r.ok)
        r.error = QStringLiteral("プリンター「%1」: %2").arg(info.printerName(), r.error);
    return r;
}

PrintResult printImageOnDefaultPrinter(const QImage& image)
{
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        // A print system may know printers without naming one the default.
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            printer = all.first();
    }
    return printImageOn(printer, image);
}

} // namespace platform
