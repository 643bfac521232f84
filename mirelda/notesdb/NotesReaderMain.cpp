// mirelda-notes-reader: reads one table of an Access file and writes it to its standard output
// in the notes layer's framed form. The file and the table come as arguments (FILE TABLE) or,
// from the notes layer, as one request on the standard input, so that the reader can be
// started before it is needed. It reads one file and ends; its exit status is 0 whenever the
// stream is complete, also for a file that could not be read (the stream then says why).
#include "mirelda/notesdb/LibmdbRead.h"
#include "mirelda/notesdb/ReaderProtocol.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <malloc.h>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

using namespace mirelda::notesdb;

namespace {

// What every read needs, done while the reader waits for its request: the text converters
// loaded and heap pages the read will fill made ready, each of which costs a fresh process
// milliseconds.
void prepare()
{
    for (const char *from : {"CP932", "UCS-2LE"}) {
        const iconv_t cd = iconv_open("UTF-8", from);
        Q_UNUSED(cd); // kept open: closing it may unload the converter again
    }
    // In pieces below the size that malloc maps on its own, so that they stay in the heap.
    constexpr size_t Piece = 128 * 1024;
    constexpr int Pieces = 32;
    mallopt(M_MMAP_THRESHOLD, int(LongBindSize * 2));
    mallopt(M_TRIM_THRESHOLD, int(4 * Piece * Pieces));
    std::vector<void *> warm;
    for (int i = 0; i < Pieces; ++i)
        if (void *p = std::malloc(Piece)) {
            std::memset(p, 0, Piece);
            warm.push_back(p);
        }
    for (void *p : warm)
        std::free(p);
}

// The soft limit sends SIGXCPU, the hard one SIGKILL a second later. The hard limit is set
// only with the request's limit, as it can be lowered but not raised again.
void limitCpu(int seconds, bool final)
{
    rlimit cpu{};
    if (::getrlimit(RLIMIT_CPU, &cpu) != 0)
        return;
    const auto within = [&](rlim_t v) { return cpu.rlim_max == RLIM_INFINITY || v < cpu.rlim_max ? v : cpu.rlim_max; };
    const rlim_t soft = within(rlim_t(seconds));
    if (final)
        cpu.rlim_max = within(rlim_t(seconds) + 1);
    cpu.rlim_cur = soft;
    ::setrlimit(RLIMIT_CPU, &cpu);
}

std::optional<ReadRequest> readRequest()
{
    QByteArray in;
    char chunk[4096];
    for (;;) {
        if (const auto request = decodeRequest(in))
            return request;
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || in.size() > (1 << 16))
            return std::nullopt;
        in.append(chunk, n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // A read ends by itself with the program that started it, and once it has used its
    // processor time (SIGXCPU, then SIGKILL a second later): a damaged file that sends the
    // read round in circles is known by the work it takes, whatever the load of the machine.
    // Until the request says how large a file is read, the limit of a small one holds.
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent)
        return 5;
    limitCpu(ReaderCpuSeconds, false);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    std::optional<ReadRequest> request;
    if (argc == 3)
        request = ReadRequest{QFile::decodeName(argv[1]), QString::fromUtf8(argv[2]),
                              readerCpuSeconds(QFileInfo(QFile::decodeName(argv[1])).size())};
    else if (argc == 1) {
        prepare();
        request = readRequest();
    }
    if (!request)
        return 2;
    limitCpu(request->cpuSeconds, true);
    // libmdb prints warnings on the standard output too; the frames keep a descriptor of their own.
    const int frames = ::dup(STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (frames < 0 || null < 0 || ::dup2(null, STDOUT_FILENO) < 0)
        return 3;
    const ReadResult result = readTableInProcess(request->path, request->table);
    // Nothing is left to put in order: leave without the work of tearing down.
    ::_exit(writeAll(frames, encodeFrames(result)) ? 0 : 4);
}
