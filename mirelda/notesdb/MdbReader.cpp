#include "mirelda/notesdb/MdbReader.h"
#include "mirelda/notesdb/ReaderProtocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <memory>
#include <unistd.h>

namespace mirelda::notesdb {

namespace {

const QString ReaderName = QStringLiteral("mirelda-notes-reader");

QString &programOverride()
{
    static QString program;
    return program;
}

bool runnable(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A reader started ahead and waiting for its request, so that the start of a process falls
// between two lookups and not into one. Each reader still reads one file and ends. A process
// forked from this one (the tests do) leaves its parent's reader alone.
struct Spare {
    QProcess *process = nullptr;
    QString program;
    pid_t owner = 0;
};

Spare &spare()
{
    static Spare s;
    return s;
}

void dropSpare()
{
    Spare &s = spare();
    if (s.process && s.owner == ::getpid()) {
        s.process->kill();
        s.process->waitForFinished(1000);
        delete s.process;
    }
    s.process = nullptr;
}

std::unique_ptr<QProcess> startReader(const QString &program)
{
    auto reader = std::make_unique<QProcess>();
    reader->setStandardErrorFile(QProcess::nullDevice());
    reader->start(program, {}, QIODevice::ReadWrite);
    return reader;
}

// Only the program's main thread keeps a spare; a read in another thread starts its own.
bool inMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::unique_ptr<QProcess> takeReader(const QString &program)
{
    if (!inMainThread())
        return startReader(program);
    Spare &s = spare();
    std::unique_ptr<QProcess> reader;
    if (s.process && s.owner == ::getpid() && s.program == program && s.process->state() == QProcess::Running)
        reader.reset(std::exchange(s.process, nullptr));
    dropSpare();
    return reader ? std::move(reader) : startReader(program);
}

// Starts the next reader once the step that read has ended, so that not even the start of the
// process falls into it.
void keepSpare(const QString &program)
{
    // Without an application there is no end of the run at which to stop it.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !inMainThread())
        return;
    static const bool stopAtEnd = (qAddPostRoutine(dropSpare), true);
    Q_UNUSED(stopAtEnd);
    QMetaObject::invokeMethod(
        app,
        [program] {
            Spare &s = spare();
            if (s.process && s.owner == ::getpid() && s.program == program && s.process->state() != QProcess::NotRunning)
                return;
            dropSpare();
            s.process = startReader(program).release();
            s.program = program;
            s.owner = ::getpid();
        },
        Qt::QueuedConnection);
}

// The largest stream a file of `size` bytes can give: every stored byte becomes at most three
// bytes of UTF-8, and each field and row carries a few bytes of framing.
qint64 streamLimit(qint64 size)
{
    return 8 * size + (1 << 20);
}

// The reader's answer, within the time left; anything but a complete stream from a reader that
// ended normally is a damaged file.
ReadResult collect(QProcess &reader, const QString &path, const QDeadlineTimer &deadline)
{
    const qint64 limit = streamLimit(QFileInfo(path).size());
    QByteArray stream;
    bool finished = false;
    while (!deadline.hasExpired() && stream.size() <= limit) {
        finished = !reader.waitForReadyRead(int(deadline.remainingTime())) && reader.state() == QProcess::NotRunning;
        stream += reader.readAllStandardOutput();
        if (finished)
            break;
    }
    if (!finished) {
        reader.kill();
        reader.waitForFinished(1000);
        return damagedFile(path, stream.size() > limit
                                     ? QStringLiteral("読み取りの結果が長すぎます")
                                     : QStringLiteral("読み取りが %1 秒たっても終わりません").arg(ReadTimeLimitMs / 1000));
    }
    reader.waitForFinished(int(qMax<qint64>(deadline.remainingTime(), 0)));
    stream += reader.readAllStandardOutput();
    if (reader.exitStatus() != QProcess::NormalExit)
        return damagedFile(path, QStringLiteral("読み取りが途中で異常終了しました"));
    if (reader.exitCode() != 0)
        return damagedFile(path, QStringLiteral("読み取りが終了コード %1 で終わりました").arg(reader.exitCode()));
    std::optional<ReadResult> result = decodeFrames(stream);
    stream.clear();
    if (!result)
        return damagedFile(path, QStringLiteral("読み取りの結果が正しくありません"));
    if (result->table)
        result->table->path = path;
    return std::move(*result);
}

} // namespace

QString readerProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString dir = QCoreApplication::applicationDirPath();
        candidates << dir + u'/' + ReaderName << dir + QStringLiteral("/../libexec/mirelda/") + ReaderName;
    }
    // Tests and the benchmark run from other folders of the same build.
    candidates << QStringLiteral(MIRELDA_NOTES_READER_BUILD_PATH);
    for (const QString &c : candidates)
        if (runnable(c))
            return QFileInfo(c).canonicalFilePath();
    return {};
}

ReadResult readTable(const QString &path, const QString &tableName)
{
    const QString program = readerProgram();
    if (program.isEmpty())
        return readFailure(QStringLiteral("データベース「%1」を読むためのプログラム「%2」が見つかりません。").arg(shownName(path), ReaderName));

    QDeadlineTimer deadline(ReadTimeLimitMs);
    const std::unique_ptr<QProcess> reader = takeReader(program);
    if (!reader->waitForStarted(int(deadline.remainingTime())))
        return readFailure(QStringLiteral("データベース「%1」を読むためのプログラム「%2」を起動できません（%3）。")
                               .arg(shownName(path), ReaderName, reader->errorString()));
    reader->write(encodeRequest(ReadRequest{path, tableName}));
    reader->closeWriteChannel();
    ReadResult result = collect(*reader, path, deadline);
    keepSpare(program);
    return result;
}

namespace testing {

void setReaderProgram(const QString &program)
{
    programOverride() = program;
    dropSpare();
}

} // namespace testing

} // namespace mirelda::notesdb
