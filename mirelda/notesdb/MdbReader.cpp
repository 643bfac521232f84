#include "mirelda/notesdb/MdbReader.h"
#include "mirelda/notesdb/ReaderProtocol.h"
#include "shared/platform/HelperProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace mirelda::notesdb {

namespace {

const QString ReaderName = QStringLiteral("mirelda-notes-reader");

QString &programOverride()
{
    static QString program;
    return program;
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

int &backStopOverride()
{
    static int ms = -1;
    return ms;
}

int backStopMs()
{
    return backStopOverride() >= 0 ? backStopOverride() : ReadBackStopMs;
}

std::atomic<int> requests{0};

// What the user types or clicks while the main thread waits for a reader: held back, then
// handed to the same receivers in the same order once the read is over. Only the waiting
// loop's own level is held; a window opened inside it takes its input as usual.
class HeldInput : public QObject {
public:
    HeldInput() : level_(QThread::currentThread()->loopLevel() + 1) { QCoreApplication::instance()->installEventFilter(this); }
    ~HeldInput() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto &[receiver, event] : held_) {
            if (receiver)
                QCoreApplication::postEvent(receiver, event);
            else
                delete event;
        }
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread()->loopLevel() != level_)
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // The key is held for its receiver; no shortcut takes it meanwhile.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            held_.append({QPointer<QObject>(receiver), event->clone()});
            return true;
        default:
            return false;
        }
    }

private:
    int level_;
    QList<std::pair<QPointer<QObject>, QEvent *>> held_;
};

// Waits until the reader has ended, the stream is longer than `limit` or `backStop` ms have
// passed (never with a negative value); true when the reader ended. The main thread keeps
// its events going meanwhile, user input held back; another thread simply waits.
bool waitForReader(QProcess &reader, QByteArray &stream, qint64 limit, int backStop)
{
    const QDeadlineTimer deadline = backStop < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(backStop);
    if (!inMainThread()) {
        bool finished = false;
        while (!deadline.hasExpired() && stream.size() <= limit) {
            finished = !reader.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), INT_MAX)))
                       && reader.state() == QProcess::NotRunning;
            stream += reader.readAllStandardOutput();
            if (finished)
                break;
        }
        return finished;
    }
    QEventLoop loop;
    QObject context;
    auto take = [&] {
        stream += reader.readAllStandardOutput();
        if (stream.size() > limit)
            loop.quit();
    };
    QObject::connect(&reader, &QProcess::readyReadStandardOutput, &context, take);
    QObject::connect(&reader, &QProcess::finished, &context, [&] { loop.quit(); });
    QTimer clock;
    clock.setSingleShot(true);
    clock.setTimerType(Qt::PreciseTimer);
    QObject::connect(&clock, &QTimer::timeout, &context, [&] { loop.quit(); });
    if (backStop >= 0)
        clock.start(backStop);
    take();
    if (reader.state() != QProcess::NotRunning && stream.size() <= limit) {
        HeldInput hold;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    take();
    return reader.state() == QProcess::NotRunning;
}

// The reader's answer; anything but a complete stream from a reader that ended normally is a
// damaged file, except a read the back-stop ended, which did not finish.
ReadResult collect(QProcess &reader, const QString &path, int backStop)
{
    const qint64 limit = streamLimit(QFileInfo(path).size());
    QByteArray stream;
    const bool finished = waitForReader(reader, stream, limit, backStop);
    if (!finished) {
        reader.kill();
        reader.waitForFinished(1000);
        if (stream.size() > limit)
            return damagedFile(path, QStringLiteral("読み取りの結果がファイルの大きさに合わないほど長くなりました"));
        return unfinishedRead(path, (backStop + 999) / 1000);
    }
    stream += reader.readAllStandardOutput();
    if (reader.exitStatus() != QProcess::NormalExit) {
        // The processor-time limit ends a reader that goes round in a damaged file.
        const int signal = reader.exitCode();
        if (signal == SIGXCPU || signal == SIGKILL)
            return damagedFile(path, QStringLiteral("読み取りが %1 秒の計算時間を使い切っても終わりません。ファイルの中の参照が輪になっているようです")
                                         .arg(ReaderCpuSeconds));
        return damagedFile(path, QStringLiteral("読み取りが途中で異常終了しました"));
    }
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

// A file as the system sees it: a change of its contents, or another file in its place,
// changes this.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modified = 0; // ns
    qint64 changed = 0;  // ns, the inode's change time
    bool operator==(const FileState &) const = default;
};

std::optional<FileState> stateOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileState{st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

struct Remembered {
    FileState state;
    ReadResult result;
};

// Files that gave the damaged-file warning or whose read did not finish, by path and table.
struct Unreadable {
    QMutex mutex;
    QHash<QString, Remembered> files;
};

Unreadable &unreadable()
{
    static Unreadable u;
    return u;
}

QString keyOf(const QString &path, const QString &table)
{
    return QFileInfo(path).absoluteFilePath() + u'\n' + table.toLower();
}

std::optional<ReadResult> remembered(const QString &key, const FileState &now)
{
    Unreadable &u = unreadable();
    QMutexLocker lock(&u.mutex);
    const auto it = u.files.constFind(key);
    if (it == u.files.cend())
        return std::nullopt;
    if (it->state == now)
        return it->result;
    u.files.remove(key);
    return std::nullopt;
}

void remember(const QString &key, const std::optional<FileState> &before, const std::optional<FileState> &after,
              const ReadResult &result)
{
    Unreadable &u = unreadable();
    QMutexLocker lock(&u.mutex);
    const bool unreadableFile = result.fault == ReadFault::Damaged || result.fault == ReadFault::Unfinished;
    // Only a file that stayed as it was during the read is known by its state.
    if (unreadableFile && before && after && *before == *after)
        u.files.insert(key, Remembered{*before, result});
    else
        u.files.remove(key);
}

} // namespace

QString readerProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    return platform::helperProgram(ReaderName, QStringLiteral(MIRELDA_NOTES_READER_BUILD_PATH));
}

ReadResult readTable(const QString &path, const QString &tableName, ReadWait wait)
{
    const QString key = keyOf(path, tableName);
    const std::optional<FileState> before = stateOf(path);
    if (before)
        if (std::optional<ReadResult> known = remembered(key, *before))
            return std::move(*known);

    const QString program = readerProgram();
    if (program.isEmpty())
        return readFailure(QStringLiteral("データベース「%1」を読むためのプログラム「%2」が見つかりません。").arg(shownName(path), ReaderName));

    const int backStop = wait == ReadWait::ToTheEnd ? -1 : backStopMs();
    const std::unique_ptr<QProcess> reader = takeReader(program);
    if (!reader->waitForStarted(backStop))
        return readFailure(QStringLiteral("データベース「%1」を読むためのプログラム「%2」を起動できません（%3）。")
                               .arg(shownName(path), ReaderName, reader->errorString()));
    reader->write(encodeRequest(ReadRequest{path, tableName}));
    reader->closeWriteChannel();
    ++requests;
    ReadResult result = collect(*reader, path, backStop);
    remember(key, before, stateOf(path), result);
    keepSpare(program);
    return result;
}

namespace testing {

void setReaderProgram(const QString &program)
{
    programOverride() = program;
    dropSpare();
    // What another reader said of a file is no answer for this one.
    forgetUnreadableFiles();
}

void setBackStopMs(int ms)
{
    backStopOverride() = ms;
}

int requestsSent()
{
    return requests;
}

void forgetUnreadableFiles()
{
    Unreadable &u = unreadable();
    QMutexLocker lock(&u.mutex);
    u.files.clear();
}

} // namespace testing

} // namespace mirelda::notesdb
