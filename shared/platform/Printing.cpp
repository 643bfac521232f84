#include "Printing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <cups/cups.h>

#include <memory>

namespace platform {

namespace {

// The longest the print system is asked about a job; a job still on its way then is left
// to it, unreported.
constexpr int JobWaitMs = 5000;
constexpr unsigned long PollMs = 100;
// The longest one request to the print system may take.
constexpr int RequestMs = 3000;

QString onPrinter(const QString& printer, const QString& error)
{
    return QStringLiteral("プリンター「%1」: %2").arg(printer, error);
}

QString notPrinted(const QString& printer, const QString& reason)
{
    return onPrinter(printer, QStringLiteral("印刷できませんでした。%1").arg(reason));
}

int giveUp(http_t*, void*) { return 0; }

struct Connection {
    http_t* http = nullptr;
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
};

struct Response {
    ipp_t* ipp = nullptr;
    ~Response() { ippDelete(ipp); }
    explicit operator bool() const { return ipp && ippGetStatusCode(ipp) <= IPP_STATUS_OK_EVENTS_COMPLETE; }

    int state(const char* name) const
    {
        ipp_attribute_t* a = ippFindAttribute(ipp, name, IPP_TAG_ENUM);
        return a ? ippGetInteger(a, 0) : 0;
    }
    // The texts of an attribute, the keyword "none" left out.
    QString texts(const char* name) const
    {
        ipp_attribute_t* a = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
        QStringList out;
        for (int i = 0; a && i < ippGetCount(a); ++i) {
            const QString t = QString::fromUtf8(ippGetString(a, i, nullptr)).trimmed();
            if (!t.isEmpty() && t != QLatin1String("none"))
                out << t;
        }
        return out.join(QStringLiteral(", "));
    }
};

// The state of a job or a printer by its name, with its state reasons.
QString reasonOf(const Response& r, const char* reasons, const char* stateName, int state)
{
    const QString name = QString::fromUtf8(ippEnumString(stateName, state));
    const QString why = r.texts(reasons);
    return why.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, why);
}

Response ask(http_t* http, ipp_op_t op, const char* uriName, const QByteArray& resource,
             std::initializer_list<const char*> names)
{
    ipp_t* request = ippNewRequest(op);
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resource.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(names.size()), nullptr,
                  names.begin());
    return Response{cupsDoRequest(http, request, "/")};
}

// Hands the PDF to the print system's queue and follows the job for a few seconds. The
// answer is empty when the job printed or is still on its way, else why it did not print.
QString submitAndFollow(const QString& printer, const QString& title, const QByteArray& pdf)
{
    // A CUPS printer may be an instance, "queue/instance"; the job goes to the queue.
    const QByteArray queue = printer.section(u'/', 0, 0).toUtf8();
    const QByteArray name = title.toUtf8();
    Connection c;
    c.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, RequestMs, nullptr);
    if (!c.http)
        return notPrinted(printer, QString::fromUtf8(cupsLastErrorString()));
    httpSetTimeout(c.http, RequestMs / 1000.0, giveUp, nullptr);

    const int job = cupsCreateJob(c.http, queue.constData(), name.constData(), 0, nullptr);
    if (job <= 0)
        return notPrinted(printer, QString::fromUtf8(cupsLastErrorString()));
    if (cupsStartDocument(c.http, queue.constData(), job, name.constData(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE
        || cupsWriteRequestData(c.http, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE
        || cupsFinishDocument(c.http, queue.constData()) != IPP_STATUS_OK)
        return notPrinted(printer, QString::fromUtf8(cupsLastErrorString()));

    const QByteArray jobResource = "/jobs/" + QByteArray::number(job);
    const QByteArray printerResource = "/printers/" + queue;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const Response j = ask(c.http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", jobResource,
                               {"job-state", "job-state-reasons", "job-printer-state-message"});
        const int state = j ? j.state("job-state") : 0;
        if (state == IPP_JSTATE_COMPLETED)
            return {};
        const Response p = ask(c.http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printerResource,
                               {"printer-state", "printer-state-reasons", "printer-state-message"});
        const int printerState = p ? p.state("printer-state") : 0;
        const bool ended = state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED;
        const bool stopped = state == IPP_JSTATE_STOPPED || printerState == IPP_PSTATE_STOPPED;
        if (ended || stopped) {
            // Told that it did not print, the user prints again: a job held by a stop must
            // not come out later as well, once the printer or the job is started again.
            if (!ended)
                cupsCancelJob2(c.http, queue.constData(), job, 0);
            QString reason = j.texts("job-printer-state-message");
            if (reason.isEmpty())
                reason = p.texts("printer-state-message");
            if (reason.isEmpty())
                reason = printerState == IPP_PSTATE_STOPPED
                             ? reasonOf(p, "printer-state-reasons", "printer-state", printerState)
                             : reasonOf(j, "job-state-reasons", "job-state", state);
            return notPrinted(printer, reason);
        }
        if (clock.elapsed() >= JobWaitMs)
            return {};
        QThread::msleep(PollMs);
    }
}

} // namespace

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

PrintResult printImageOn(const QPrinterInfo& info, const QImage& image, const PrintOutcome& outcome)
{
    if (info.isNull())
        return {false, QStringLiteral("プリンターが見つかりません。印刷できませんでした。")};
    const QString name = info.printerName();
    QPrinter native(info, QPrinter::HighResolution);
    if (!native.isValid())
        return {false, QStringLiteral("プリンター「%1」を使えません。印刷できませんでした。").arg(name)};

    // The page is drawn into a PDF on the printer's paper and handed to the print system
    // here, so that what becomes of the job can be asked afterwards.
    QTemporaryFile file;
    if (!file.open())
        return {false, onPrinter(name, QStringLiteral("印刷に失敗しました。"))};
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file.fileName());
    pdf.setPageLayout(native.pageLayout());
    const QString title = QCoreApplication::applicationName();
    pdf.setDocName(title);
    PrintResult r = printImage(pdf, image);
    if (!r.ok) {
        r.error = onPrinter(name, r.error);
        return r;
    }
    const QByteArray bytes = file.readAll();

    // Submitting and following the job wait on the print system: a thread of its own does
    // it, and the answer comes back to this one.
    auto answer = std::make_shared<QString>();
    QThread* worker = QThread::create([=] { *answer = submitAndFollow(name, title, bytes); });
    QObject::connect(worker, &QThread::finished, QCoreApplication::instance(), [worker, answer, outcome] {
        worker->deleteLater();
        if (!answer->isEmpty() && outcome)
            outcome(*answer);
    });
    worker->start();
    return {true, {}};
}

PrintResult printImageOnDefaultPrinter(const QImage& image, const PrintOutcome& outcome)
{
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull()) {
        // A print system may know printers without naming one the default.
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (!all.isEmpty())
            printer = all.first();
    }
    return printImageOn(printer, image, outcome);
}

} // namespace platform
