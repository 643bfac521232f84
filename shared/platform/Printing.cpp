#include "Printing.h"
#include "HelperProgram.h"

#include <printjob/PrintProtocol.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace platform {

namespace {

// The print program says something at least once a second; one silent this long has hung,
// or was stopped.
int silenceLimitMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("MIRELDA_PRINT_SILENCE_MS", &ok);
    return ok && ms > 0 ? ms : 12000;
}

QString noPrinter() { return QStringLiteral("プリンターが見つかりません。印刷できませんでした。"); }
QString noAnswer() { return QStringLiteral("印刷システムが応答しません。"); }
QString programSilent() { return QStringLiteral("印刷のプログラムが応答しません。"); }
QString programEnded() { return QStringLiteral("印刷のプログラムが途中で終わりました。"); }

QString onPrinter(const QString& printer, const QString& error)
{
    return QStringLiteral("プリンター「%1」: %2").arg(printer, error);
}

QString notPrinted(const QString& printer, const QString& reason)
{
    return onPrinter(printer, QStringLiteral("印刷できませんでした。%1").arg(reason));
}

QString notKnown(const QString& printer, const QString& reason)
{
    return onPrinter(printer, QStringLiteral("印刷されたかどうか確かめられませんでした。%1").arg(reason));
}

// One print: the print program, the page it is given and what it says of the job. Lives
// until the program has ended and its message, if any, has been closed; tells at most one
// failure.
class PrintJob : public QObject {
public:
    PrintJob(const QString& program, const QString& printer, const QImage& image, const PrintOutcome& outcome)
        : QObject(QCoreApplication::instance()), m_printer(printer), m_image(image), m_outcome(outcome)
    {
        m_title = QCoreApplication::applicationName();
        m_program.setProgram(program);
        m_program.setArguments(printer.isEmpty() ? QStringList{m_title} : QStringList{m_title, printer});
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&m_program, &QProcess::readyReadStandardOutput, this, &PrintJob::readLines);
        connect(&m_program, &QProcess::finished, this, &PrintJob::ended);
        connect(&m_program, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                // No end comes of a program that never started.
                m_ended = true;
                m_watchdog.stop();
                tell(withPrinter(QStringLiteral("印刷のプログラムを起動できません（%1）。").arg(m_program.errorString())));
            }
        });
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(silenceLimitMs());
        connect(&m_watchdog, &QTimer::timeout, this, [this] {
            // Ended before the message goes up: a program resumed meanwhile goes no further.
            m_program.kill();
            if (!m_concluded)
                tell(m_handedOver ? notKnown(m_printer, programSilent()) : withPrinter(programSilent()));
        });
    }

    ~PrintJob() override
    {
        // Ended with the program, a print still running tells nothing more.
        m_program.disconnect(this);
    }

    void start()
    {
        m_watchdog.start();
        m_program.start(QIODevice::ReadWrite);
    }

private:
    // A failure for the printer, or for no printer while none is known yet.
    QString withPrinter(const QString& reason) const
    {
        return m_printer.isEmpty() ? noPrinter() + reason : notPrinted(m_printer, reason);
    }

    // The message is modal: it runs events of its own, among them the program's end. The job
    // outlives it, so that the step that told it goes on with the job.
    void tell(const QString& error)
    {
        if (!m_told) {
            m_told = true;
            if (m_outcome) {
                m_telling = true;
                m_outcome(error);
                m_telling = false;
            }
        }
        endIfDone();
    }

    // Once the program has ended and its message, if any, has been closed. Deleted later,
    // from the event loop this step came from, never from the loop of a message.
    void endIfDone()
    {
        if (m_ended && !m_telling && !m_ending) {
            m_ending = true;
            deleteLater();
        }
    }

    void readLines()
    {
        m_pending += m_program.readAllStandardOutput();
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            heard(line);
        }
    }

    void heard(const QString& line)
    {
        std::optional<QString> failure; // told last: the message runs events of its own
        const QString word = line.section(u' ', 0, 0);
        const QString rest = line.section(u' ', 1);
        if (word == QLatin1String(printjob::Printer)) {
            m_printer = rest;
        } else if (word == QLatin1String(printjob::Page)) {
            failure = givePage(rest.split(u' '));
        } else if (word == QLatin1String(printjob::Sent) || word == QLatin1String(printjob::Job)) {
            m_handedOver = true;
        } else if (word == QLatin1String(printjob::Printed)) {
            m_concluded = true;
        } else if (word == QLatin1String(printjob::Failed)) {
            failure = conclude(notPrinted(m_printer, rest));
        } else if (word == QLatin1String(printjob::NoPrinter)) {
            failure = conclude(noPrinter());
        } else if (word == QLatin1String(printjob::NoSuchPrinter)) {
            failure = conclude(QStringLiteral("プリンター「%1」がありません。").arg(m_printer));
        } else if (word == QLatin1String(printjob::Unreachable)) {
            const QString why = QStringLiteral("印刷システムにつながりません（%1）。").arg(rest);
            failure = conclude(m_printer.isEmpty() ? why + QStringLiteral("印刷できませんでした。")
                                                   : notPrinted(m_printer, why));
        } else if (word == QLatin1String(printjob::NoAnswer)) {
            failure = conclude(withPrinter(noAnswer()));
        } else if (word == QLatin1String(printjob::Unknown)) {
            failure = conclude(notKnown(m_printer, rest == QLatin1String(printjob::UnknownNoRecord)
                                                       ? QStringLiteral("印刷システムにジョブの記録が残っていません。")
                                                       : noAnswer()));
        }
        // Counted from now: drawing the page above may have taken a while. Not for a program
        // that has ended, whose job ends with it.
        if (!m_ended)
            m_watchdog.start();
        if (failure)
            tell(*failure);
    }

    // The program's last word; what is to be told of it.
    QString conclude(const QString& error)
    {
        m_concluded = true;
        return error;
    }

    // Draws the window's image on the printer's paper and hands the PDF to the program; what
    // is to be told when it cannot be drawn.
    std::optional<QString> givePage(const QStringList& numbers)
    {
        std::optional<QString> failure;
        double v[6] = {};
        for (int i = 0; i < 6; ++i)
            v[i] = numbers.value(i).toDouble() / 100.0; // millimetres
        QByteArray pdf;
        {
            QBuffer out(&pdf);
            out.open(QIODevice::WriteOnly);
            QPdfWriter writer(&out);
            writer.setResolution(1200);
            writer.setTitle(m_title);
            writer.setPageLayout(QPageLayout(QPageSize(QSizeF(v[0], v[1]), QPageSize::Millimeter),
                                             QPageLayout::Portrait, QMarginsF(v[2], v[3], v[4], v[5]),
                                             QPageLayout::Millimeter));
            const PrintResult r = printImage(writer, m_image);
            if (!r.ok) {
                failure = onPrinter(m_printer, r.error);
                pdf.clear();
            }
        }
        m_image = QImage();
        // An empty input tells the program that no page comes.
        m_program.write(pdf);
        m_program.closeWriteChannel();
        return failure;
    }

    void ended()
    {
        // First: a line read now is the program's last, and the job ends once its message,
        // whichever step brings it up, has been closed.
        m_ended = true;
        m_watchdog.stop();
        readLines();
        if (!m_concluded)
            tell(m_handedOver ? notKnown(m_printer, programEnded()) : withPrinter(programEnded()));
        endIfDone();
    }

    QProcess m_program;
    QString m_printer;
    QString m_title;
    QImage m_image;
    PrintOutcome m_outcome;
    QByteArray m_pending; // output not yet a whole line
    QTimer m_watchdog;
    bool m_handedOver = false; // the page may print, whatever becomes of the program
    bool m_concluded = false;  // the program has said its last word
    bool m_told = false;
    bool m_telling = false; // its message is up
    bool m_ended = false;   // the program has ended, or never started
    bool m_ending = false;  // its delete is on its way
};

PrintResult startJob(const QString& printer, const QImage& image, const PrintOutcome& outcome)
{
    if (image.isNull())
        return {false, QStringLiteral("印刷する画面がありません。")};
    const QString program = printProgram();
    if (program.isEmpty())
        return {false, QStringLiteral("印刷のプログラム「%1」が見つかりません。印刷できませんでした。")
                           .arg(QLatin1String(printjob::ProgramName))};
    (new PrintJob(program, printer, image, outcome))->start();
    return {true, {}};
}

} // namespace

PrintResult printImage(QPagedPaintDevice& page, const QImage& image)
{
    if (image.isNull())
        return {false, QStringLiteral("印刷する画面がありません。")};
    QPainter painter;
    if (!painter.begin(&page))
        return {false, QStringLiteral("プリンターを開けませんでした。")};
    // The painter starts at the printable area, which the device's size is.
    const QRectF area(0, 0, page.width(), page.height());
    const double dots = double(page.logicalDpiX()) / 96.0;
    double scale = dots;
    if (image.width() * scale > area.width())
        scale = area.width() / image.width();
    if (image.height() * scale > area.height())
        scale = area.height() / image.height();
    painter.drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
    if (!painter.end())
        return {false, QStringLiteral("印刷に失敗しました。")};
    return {true, {}};
}

PrintResult printImageOn(const QString& printer, const QImage& image, const PrintOutcome& outcome)
{
    if (printer.isEmpty())
        return {false, noPrinter()};
    return startJob(printer, image, outcome);
}

PrintResult printImageOnDefaultPrinter(const QImage& image, const PrintOutcome& outcome)
{
    return startJob({}, image, outcome);
}

QString printProgram()
{
    return platform::helperProgram(QLatin1String(printjob::ProgramName), QStringLiteral(MIRELDA_PRINT_PROGRAM_BUILD_PATH));
}

} // namespace platform
