// mirelda-print TITLE [PRINTER]: puts one page on a printer and follows the job until it ends.
// Without PRINTER the page goes to the print system's default printer, or the first one it
// knows. The program says what it finds and what becomes of the job on its standard output
// (PrintProtocol.h) and reads the page, a PDF, from its standard input once it has told the
// paper. Every request to the print system has a bounded time; a print system that does not
// answer ends the program with `noanswer`.
#include "PrintProtocol.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <strings.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest one request to the print system may take, the finding of the default printer
// counted as one.
constexpr milliseconds RequestLimit{4000};
// Once the job is handed over: how long the print system may stay silent before the job is
// given up as lost.
constexpr milliseconds SilenceLimit{60000};
// How often the job is asked about: often at first, when most failures come, then less.
constexpr milliseconds QuickPoll{200};
constexpr milliseconds SlowPoll{1000};
constexpr milliseconds QuickPhase{10000};

Clock::time_point deadline;
bool timedOut = false;

// libcups asks this each time a wait has lasted its timeout: go on while the request has time.
int keepWaiting(http_t*, void*)
{
    if (Clock::now() < deadline)
        return 1;
    timedOut = true;
    return 0;
}

void allow(milliseconds time)
{
    deadline = Clock::now() + time;
    timedOut = false;
}

// One line; a line break inside a text would start a line of its own.
void say(std::initializer_list<std::string> words)
{
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty())
            line += ' ';
        line += w;
    }
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    line += '\n';
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(1); // nobody listens any more
        done += size_t(n);
    }
}

struct Connection {
    http_t* http = nullptr;
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
};

// Empty when connected; else the last word to say.
const char* connect(Connection& c)
{
    allow(RequestLimit);
    c.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                          int(RequestLimit.count()), nullptr);
    if (!c.http) {
        // Refused at once (no socket, nobody listening): no scheduler, so no printer. A
        // connection still not made when its time is up is a scheduler that does not answer.
        const bool gaveUp = errno == ETIMEDOUT || Clock::now() + milliseconds(500) >= deadline;
        return gaveUp ? printjob::NoAnswer : printjob::NoPrinter;
    }
    httpSetTimeout(c.http, 0.25, keepWaiting, nullptr);
    return nullptr;
}

struct Response {
    ipp_t* ipp = nullptr;
    Response() = default;
    explicit Response(ipp_t* i) : ipp(i) {}
    Response(Response&& o) noexcept : ipp(o.ipp) { o.ipp = nullptr; }
    Response& operator=(Response&& o) noexcept
    {
        std::swap(ipp, o.ipp);
        return *this;
    }
    ~Response() { ippDelete(ipp); }
    bool answered() const { return ipp != nullptr; }
    bool ok() const { return ipp && ippGetStatusCode(ipp) <= IPP_STATUS_OK_EVENTS_COMPLETE; }

    int integer(const char* name, ipp_tag_t tag = IPP_TAG_ENUM) const
    {
        ipp_attribute_t* a = ok() ? ippFindAttribute(ipp, name, tag) : nullptr;
        return a ? ippGetInteger(a, 0) : 0;
    }
    std::vector<std::string> strings(const char* name) const
    {
        std::vector<std::string> out;
        ipp_attribute_t* a = ok() ? ippFindAttribute(ipp, name, IPP_TAG_ZERO) : nullptr;
        for (int i = 0; a && i < ippGetCount(a); ++i)
            if (const char* s = ippGetString(a, i, nullptr))
                out.emplace_back(s);
        return out;
    }
    // The texts of an attribute, the keyword "none" and blanks left out.
    std::string texts(const char* name) const
    {
        std::string out;
        for (std::string t : strings(name)) {
            t.erase(0, t.find_first_not_of(" \t"));
            t.erase(t.find_last_not_of(" \t") + 1);
            if (t.empty() || t == "none")
                continue;
            if (!out.empty())
                out += ", ";
            out += t;
        }
        return out;
    }
};

std::string uriOf(const std::string& resource)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resource.c_str());
    return uri;
}

Response ask(http_t* http, ipp_op_t op, const char* uriName, const std::string& resource,
             std::initializer_list<const char*> names)
{
    ipp_t* request = ippNewRequest(op);
    if (uriName)
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uriOf(resource).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(names.size()), nullptr,
                  names.begin());
    allow(RequestLimit);
    return Response{cupsDoRequest(http, request, "/")};
}

// The printer the system names first, as the print dialogs list them: by name.
std::string firstPrinter(http_t* http)
{
    const Response r = ask(http, IPP_OP_CUPS_GET_PRINTERS, nullptr, "/", {"printer-name"});
    std::vector<std::string> names = r.strings("printer-name");
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
    return names.empty() ? std::string() : names.front();
}

struct Paper {
    // Hundredths of a millimetre; A4 with quarter-inch margins where the printer says nothing.
    int width = 21000, length = 29700, left = 635, top = 635, right = 635, bottom = 635;
};

int member(ipp_t* collection, const char* name, int otherwise)
{
    ipp_attribute_t* a = collection ? ippFindAttribute(collection, name, IPP_TAG_INTEGER) : nullptr;
    return a ? ippGetInteger(a, 0) : otherwise;
}

// The printer's default paper and margins.
Paper paperOf(const Response& r)
{
    Paper p;
    ipp_attribute_t* col = r.ok() ? ippFindAttribute(r.ipp, "media-col-default", IPP_TAG_BEGIN_COLLECTION) : nullptr;
    if (ipp_t* media = col ? ippGetCollection(col, 0) : nullptr) {
        ipp_attribute_t* size = ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION);
        ipp_t* dims = size ? ippGetCollection(size, 0) : nullptr;
        const int w = member(dims, "x-dimension", 0), l = member(dims, "y-dimension", 0);
        if (w > 0 && l > 0) {
            p.width = w;
            p.length = l;
            p.left = member(media, "media-left-margin", 0);
            p.top = member(media, "media-top-margin", 0);
            p.right = member(media, "media-right-margin", 0);
            p.bottom = member(media, "media-bottom-margin", 0);
            return p;
        }
    }
    const std::vector<std::string> names = r.strings("media-default");
    if (!names.empty())
        if (pwg_media_t* m = pwgMediaForPWG(names.front().c_str())) {
            p.width = m->width;
            p.length = m->length;
        }
    return p;
}

std::string readAll(int fd)
{
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return out;
        out.append(buffer, size_t(n));
    }
}

// Told that it did not print, the user prints again: a job that the printer holds must not
// come out later as well, once the printer takes it up again. Told first, then cancelled, so
// that a job nobody was told of is left alone.
void tellAndCancel(Connection& c, const std::string& queue, int job, std::initializer_list<std::string> line)
{
    say(line);
    if (job <= 0)
        return;
    allow(RequestLimit);
    if (cupsCancelJob2(c.http, queue.c_str(), job, 0) != IPP_STATUS_OK && !timedOut) {
        // The connection may have broken with the failure: once more on a fresh one.
        Connection again;
        if (!connect(again)) {
            allow(RequestLimit);
            cupsCancelJob2(again.http, queue.c_str(), job, 0);
        }
    }
}

std::string stateName(const char* attribute, int value)
{
    return ippEnumString(attribute, value);
}

// The state of a job or a printer by its name, with its state reasons.
std::string reasonOf(const Response& r, const char* reasons, const char* stateAttribute, int state)
{
    const std::string why = r.texts(reasons);
    const std::string name = stateName(stateAttribute, state);
    return why.empty() ? name : name + " (" + why + ")";
}

// A job held by the user or the queue's rule waits for a release; one held for a retry or an
// error has been tried and did not print.
bool heldByThePrinter(const Response& job)
{
    for (const std::string& r : job.strings("job-state-reasons"))
        if (r != "job-hold-until-specified" && r != "none" && r != "job-incoming" && r != "job-queued")
            return true;
    return !job.texts("job-printer-state-message").empty();
}

// Follows the job until it ends; the last line says how.
void follow(Connection& c, const std::string& queue, int job)
{
    const std::string jobResource = "/jobs/" + std::to_string(job);
    const std::string printerResource = "/printers/" + queue;
    const Clock::time_point handedOver = Clock::now();
    Clock::time_point lastAnswer = handedOver;
    std::string lastSaid;
    for (;;) {
        const Response j = ask(c.http, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", jobResource,
                               {"job-state", "job-state-reasons", "job-printer-state-message"});
        const Response p = j.answered() ? ask(c.http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printerResource,
                                              {"printer-state", "printer-state-reasons", "printer-state-message"})
                                        : Response{};
        const Clock::time_point now = Clock::now();
        if (!j.answered() || !p.answered()) {
            if (now - lastAnswer >= SilenceLimit) {
                say({printjob::NoAnswer});
                return;
            }
            allow(RequestLimit);
            httpReconnect2(c.http, int(RequestLimit.count()), nullptr);
        } else {
            lastAnswer = now;
            if (!j.ok() && ippGetStatusCode(j.ipp) == IPP_STATUS_ERROR_NOT_FOUND) {
                // Gone from the system, which keeps no history: it ended without a failure told.
                say({printjob::Printed});
                return;
            }
            const int state = j.integer("job-state");
            const int printerState = p.integer("printer-state");
            if (state) {
                const std::string now = reasonOf(j, "job-state-reasons", "job-state", state);
                if (now != lastSaid)
                    say({printjob::State, stateName("job-state", state), j.texts("job-state-reasons")});
                lastSaid = now;
            }
            if (state == IPP_JSTATE_COMPLETED) {
                say({printjob::Printed});
                return;
            }
            const bool ended = state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED;
            const bool held = state == IPP_JSTATE_HELD && heldByThePrinter(j);
            const bool stopped = state == IPP_JSTATE_STOPPED || printerState == IPP_PSTATE_STOPPED;
            if (ended || held || stopped) {
                std::string reason = j.texts("job-printer-state-message");
                if (reason.empty())
                    reason = p.texts("printer-state-message");
                if (reason.empty())
                    reason = printerState == IPP_PSTATE_STOPPED
                                 ? reasonOf(p, "printer-state-reasons", "printer-state", printerState)
                                 : reasonOf(j, "job-state-reasons", "job-state", state);
                if (ended)
                    say({printjob::Failed, reason});
                else
                    tellAndCancel(c, queue, job, {printjob::Failed, reason});
                return;
            }
        }
        std::this_thread::sleep_for(now - handedOver < QuickPhase ? QuickPoll : SlowPoll);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Ends with the program that started it; a write to it once it has gone ends this one too.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    const std::string title = argc > 1 ? argv[1] : "";
    std::string printer = argc > 2 ? argv[2] : "";

    Connection c;
    if (const char* word = connect(c)) {
        say({word});
        return 0;
    }
    if (printer.empty()) {
        allow(RequestLimit);
        if (const char* d = cupsGetDefault2(c.http))
            printer = d;
        else if (!timedOut)
            printer = firstPrinter(c.http);
        if (timedOut) {
            say({printjob::NoAnswer});
            return 0;
        }
        if (printer.empty()) {
            say({printjob::NoPrinter});
            return 0;
        }
    }
    say({printjob::Printer, printer});

    // A CUPS printer may be an instance, "queue/instance"; the job goes to the queue.
    const std::string queue = printer.substr(0, printer.find('/'));
    const Response attributes = ask(c.http, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/" + queue,
                                    {"media-col-default", "media-default"});
    if (timedOut) {
        say({printjob::NoAnswer});
        return 0;
    }
    const Paper paper = paperOf(attributes);
    say({printjob::Page, std::to_string(paper.width), std::to_string(paper.length), std::to_string(paper.left),
         std::to_string(paper.top), std::to_string(paper.right), std::to_string(paper.bottom)});

    const std::string pdf = readAll(STDIN_FILENO);
    if (pdf.empty())
        return 0; // the page was not given after all

    allow(RequestLimit);
    const int job = cupsCreateJob(c.http, queue.c_str(), title.c_str(), 0, nullptr);
    if (job <= 0) {
        if (timedOut)
            say({printjob::NoAnswer});
        else
            say({printjob::Failed, cupsLastErrorString()});
        return 0;
    }
    allow(RequestLimit);
    bool sent = cupsStartDocument(c.http, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
    // In pieces, each with its own time: a slow but steady line is not cut off.
    constexpr size_t Piece = 65536;
    for (size_t at = 0; sent && at < pdf.size(); at += Piece) {
        allow(RequestLimit);
        sent = cupsWriteRequestData(c.http, pdf.data() + at, std::min(Piece, pdf.size() - at)) == HTTP_STATUS_CONTINUE;
    }
    allow(RequestLimit);
    sent = sent && cupsFinishDocument(c.http, queue.c_str()) == IPP_STATUS_OK;
    if (!sent) {
        if (timedOut)
            tellAndCancel(c, queue, job, {printjob::NoAnswer});
        else
            tellAndCancel(c, queue, job, {printjob::Failed, cupsLastErrorString()});
        return 0;
    }
    say({printjob::Job, std::to_string(job)});
    follow(c, queue, job);
    return 0;
}
