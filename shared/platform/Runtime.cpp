#include "Runtime.h"
#include "Vb.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <QThreadPool>

#include <csignal>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace platform {

namespace {

int g_beeps = 0;
std::function<void()> g_beepHook;
std::function<void(int)> g_endHook;
std::function<void(MessageKind, const QString&)> g_messageHook;
QString g_programName = QStringLiteral("Mirelda");

// Set before main runs, so before Qt writes its first warning: a write past the size this
// process may write (RLIMIT_FSIZE), to a data file or to a standard error that goes to a
// long log file, fails with EFBIG instead of ending the program. The programs it starts
// keep it.
[[maybe_unused]] const bool g_fileSizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
} // namespace

void initApplication(QApplication& app, const QString& programName)
{
    g_programName = programName;
    // No display name: the window system would append it to every window's caption.
    app.setApplicationName(programName);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        app.setStyle(style);
    installFontSubstitutions();
    app.setFont(vbFont(QString::fromUtf8(MsGothic), 9));
    // The title window stays open for the whole run; the program ends through END or it.
    app.setQuitOnLastWindowClosed(true);
    // Qt shares out the drawing of a larger scaled picture among a pool of threads, one per
    // processor, and each thread keeps its stack and its own heap for the rest of the run. Our
    // pictures are small, so one thread draws them as quickly and the memory stays free.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    // A large block goes back to the system when it is freed. Left to itself, the C library
    // raises this bound to the largest block freed so far (a picture, a window's pixels, the
    // notes table as it comes from its reader), after which such blocks stay in the heap for
    // the rest of the run.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
}

void beep()
{
    ++g_beeps;
    if (g_beepHook)
        g_beepHook();
    else
        QApplication::beep();
}

int beepCount() { return g_beeps; }
void resetBeepCount() { g_beeps = 0; }
void setBeepHook(std::function<void()> hook) { g_beepHook = std::move(hook); }

void endProgram(int code)
{
    if (g_endHook)
        g_endHook(code);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

void setEndHook(std::function<void(int)> hook) { g_endHook = std::move(hook); }

void showMessage(MessageKind kind, const QString& text)
{
    if (g_messageHook) {
        g_messageHook(kind, text);
        return;
    }
    switch (kind) {
    case MessageKind::Information:
        QMessageBox::information(nullptr, g_programName, text);
        break;
    case MessageKind::Warning:
        QMessageBox::warning(nullptr, g_programName, text);
        break;
    case MessageKind::Critical:
        QMessageBox::critical(nullptr, g_programName, text);
        break;
    }
}

void setMessageHook(std::function<void(MessageKind, const QString&)> hook) { g_messageHook = std::move(hook); }

void fatalFileError(const QString& file, const QString& reason)
{
    showMessage(MessageKind::Critical,
                QStringLiteral("ファイルを読み書きできません。\n%1\n%2\n\nプログラムを終了します。").arg(file, reason));
    endProgram(1);
}

} // namespace platform
