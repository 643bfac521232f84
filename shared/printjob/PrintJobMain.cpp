// mirelda-print TITLE [PRINTER]: puts one page on a printer and follows the job until it ends.
// Without PRINTER the page goes to the printer the user chose (LPDEST, PRINTER, the user's
// and then the system's lpoptions, as lp finds it), else the print system's default
// printer, else the first one it knows. The program says what it finds and what becomes of
// the job on its standard output (PrintProtocol.h) and reads the page, a PDF, from its
// standard input once it has told the paper. Every request to the print system has a bounded
// time of its own, and the program says something at least once a second meanwhile.
#include "PrintProtocol.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pwd.h>
#include <strings.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A bound that the environment may set otherwise (tests shorten it, or give a busy machine room).
milliseconds bound(const char* variable, milliseconds otherwise)
{
    const char* v = std::getenv(variable);
    char* end = nullptr;
    const long long ms = v ? std::strtoll(v, &end, 10) : 0;
    return v && end != v && *end == '\0' && ms > 0 ? milliseconds(ms) : otherwise;
}

// The longest one request to the print system may take; a job takes several.
const milliseconds RequestLimit = bound("MIRELDA_PRINT_REQUEST_MS", milliseconds(4000));
// Once the job is handed over: how long the print system may stay silent before its end is
// given up as not known.
const milliseconds SilenceLimit = bound("MIRELDA_PRINT_FOLLOW_SILENCE_MS", milliseconds(60000));
// How often the program says at least that it is at work.
constexpr milliseconds AliveEvery{1000};
// How often the job is asked about: often at first, when most failures come, then less.
constexpr milliseconds QuickPoll{200};
constexpr milliseconds SlowPoll{1000};
constexpr milliseconds QuickPhase{10000};
// How long the job's events are kept for a program that ends without taking its
// subscription back.
constexpr int LeaseSeconds = 3600;

Clock::time_point deadline;
bool timedOut = false;
Clock::time_point lastSaid = Clock::now();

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
    lastSaid = Clock::now();
}

void stillAlive()
{
    if (Clock::now() - lastSaid >= AliveEvery)
        say({printjob::Alive});
}

// libcups asks this each time a wait has lasted its timeout: go on while the request has time.
int keepWaiting(http_t*, void*)
{
    stillAlive();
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

void pause(milliseconds time)
{
    const Clock::time_point until = Clock::now() + time;
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
        stillAlive();
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, milliseconds(250)));
    }
}

// The first "Default NAME[/INSTANCE]" line of an lpoptions file, as lp reads it.
std::string defaultIn(const std::string& file)
{
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword, name;
        if (words >> keyword >> name && strcasecmp(keyword.c_str(), "default") == 0)
            return name;
    }
    return {};
}

// The printer the user chose, in lp's order; empty when none is chosen. PRINTER=lp is the
// old systems' placeholder, not a choice.
std::string chosenPrinter()
{
    if (const char* d = std::getenv("LPDEST"); d && *d)
        return d;
    if (const char* p = std::getenv("PRINTER"); p && *p && std::strcmp(p, "lp") != 0)
        return p;
    std::string home;
    if (const char* h = std::getenv("HOME"); h && *h)
        home = h;
    else if (const passwd* pw = getpwuid(getuid()))
        home = pw->pw_dir;
    if (!home.empty())
        if (std::string name = defaultIn(home + "/.cups/lpoptions"); !name.empty())
            return name;
    const char* root = std::getenv("CUPS_SERVERROOT");
    return defaultIn(std::string(root && *root ? root : "/etc/cups") + "/lpoptions");
}

struct Session {
    http_t* http = nullptr;
    bool broken = false; // a request went unanswered: the next one starts on a new connection
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session()
    {
        if (http)
            httpClose(http);
    }
};

enum class Reach { Connected, Silent, Refused };

// Why the print system's address takes no connection, in the system's words ("No such file
// or directory", "Connection refused"), which libcups keeps to itself.
std::string whyRefused()
{
    http_addrlist_t* list = httpAddrGetList(cupsServer(), AF_UNSPEC, std::to_string(ippPort()).c_str());
    if (!list)
        return cupsLastErrorString(); // the name is not found
    int error = 0;
    for (http_addrlist_t* a = list; a && !error; a = a->next) {
        const int fd = ::socket(httpAddrFamily(&a->addr), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (::connect(fd, &a->addr.addr, socklen_t(httpAddrLength(&a->addr))) != 0) {
            error = errno;
            pollfd wait{fd, POLLOUT, 0};
            socklen_t size = sizeof error;
            if (error == EINPROGRESS)
                error = ::poll(&wait, 1, 1000) > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0
                            ? error
                            : ETIMEDOUT;
        }
        ::close(fd);
    }
    httpAddrFreeList(list);
    return error ? std::strerror(error) : cupsLastErrorString();
}

// Refused at once (no socket, nobody listening): `why` says so, in the system's words. A
// connection still not made when its time is up is a print system that does not answer.
Reach connect(Session& s, std::string& why)
{
    allow(RequestLimit);
    s.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                          int(RequestLimit.count()), nullptr);
    if (!s.http) {
        if (errno == ETIMEDOUT || Clock::now() + milliseconds(500) >= deadline)
            return Reach::Silent;
        why = whyRefused();
        return Reach::Refused;
    }
    httpSetTimeout(s.http, 0.25, keepWaiting, nullptr);
    return Reach::Connected;
}

// The texts of an attribute, the keyword "none" and blanks left out.
std::vector<std::string> textsOf(ipp_attribute_t* a)
{
    std::vector<std::string> out;
    for (int i = 0; a && i < ippGetCount(a); ++i)
        if (const char* s = ippGetString(a, i, nullptr)) {
            std::string t = s;
            t.erase(0, t.find_first_not_of(" \t"));
            t.erase(t.find_last_not_of(" \t") + 1);
            if (!t.empty() && t != "none")
                out.push_back(t);
        }
    return out;
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        out += (out.empty() ? "" : ", ") + t;
    return out;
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
    bool notFound() const { return ipp && ippGetStatusCode(ipp) == IPP_STATUS_ERROR_NOT_FOUND; }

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
    std::vector<std::string> textList(const char* name) const
    {
        return textsOf(ok() ? ippFindAttribute(ipp, name, IPP_TAG_ZERO) : nullptr);
    }
    std::string texts(const char* name) const { return joined(textList(name)); }
};

std::string uriOf(const std::string& resource)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), resource.c_str());
    return uri;
}

ipp_t* newRequest(ipp_op_t op, const char* uriName, const std::string& resource)
{
    ipp_t* request = ippNewRequest(op);
    if (uriName)
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uriOf(resource).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// After a request that went unanswered, whatever answer comes late would be taken for the
// next one's: that one goes on a new connection.
bool ready(Session& s)
{
    if (!s.broken)
        return true;
    allow(RequestLimit);
    if (httpReconnect2(s.http, int(RequestLimit.count()), nullptr) != 0)
        return false;
    s.broken = false;
    return true;
}

// One request, with the whole of its time.
Response request(Session& s, ipp_t* request, const std::string& resource = "/")
{
    if (!ready(s)) {
        ippDelete(request);
        return {};
    }
    allow(RequestLimit);
    Response r{cupsDoRequest(s.http, request, resource.c_str())};
    s.broken = !r.answered();
    return r;
}

Response ask(Session& s, ipp_op_t op, const char* uriName, const std::string& resource,
             std::initializer_list<const char*> names)
{
    ipp_t* r = newRequest(op, uriName, resource);
    ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(names.size()), nullptr,
                  names.begin());
    return request(s, r);
}

std::vector<std::string> printerNames(Session& s, ipp_op_t op)
{
    return ask(s, op, nullptr, "/", {"printer-name"}).strings("printer-name");
}

std::string serverDefault(Session& s)
{
    const std::vector<std::string> names = printerNames(s, IPP_OP_CUPS_GET_DEFAULT);
    return names.empty() ? std::string() : names.front();
}

// The printer the system names first, as the print dialogs list them: by name.
std::string firstPrinter(Session& s)
{
    std::vector<std::string> names = printerNames(s, IPP_OP_CUPS_GET_PRINTERS);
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

bool cancelOn(Session& s, int job)
{
    ipp_t* r = newRequest(IPP_OP_CANCEL_JOB, "job-uri", "/jobs/" + std::to_string(job));
    return request(s, r).ok();
}

// Told that it did not print, the user prints again: a job that the printer holds must not
// come out later as well, once the printer takes it up again. Told first, then cancelled, so
// that a job nobody was told of is left alone.
void tellAndCancel(Session& s, int job, std::initializer_list<std::string> line)
{
    say(line);
    // The connection may have broken with the failure: once more, on a new one.
    if (!cancelOn(s, job) && !timedOut && s.broken)
        cancelOn(s, job);
}

// What the print system says of the job, from its attributes or from its last event.
struct JobState {
    int state = 0;
    std::vector<std::string> reasons;
    std::string message; // the printer's words on the job
    std::string text;    // the event's own words
};

// The job's events from a subscription on its printer: they tell its end also where the
// print system forgets the job as it ends.
struct Subscription {
    std::string printerResource;
    int id = 0;
    int next = 1;  // the sequence number of the first event not yet read
    JobState last; // what the last event of the job told; state 0 until one came
};

Subscription subscribe(Session& s, const std::string& printerResource)
{
    ipp_t* r = newRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, "printer-uri", printerResource);
    ippAddString(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    const char* const events[] = {"job-completed", "job-state-changed"};
    ippAddStrings(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", 2, nullptr, events);
    ippAddInteger(r, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", LeaseSeconds);
    Subscription sub;
    sub.printerResource = printerResource;
    sub.id = request(s, r).integer("notify-subscription-id", IPP_TAG_INTEGER);
    return sub;
}

void unsubscribe(Session& s, const Subscription& sub)
{
    if (sub.id <= 0)
        return;
    ipp_t* r = newRequest(IPP_OP_CANCEL_SUBSCRIPTION, "printer-uri", sub.printerResource);
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", sub.id);
    request(s, r);
}

// Reads the events that came since the last time; those of other jobs are passed over.
void readEvents(Session& s, Subscription& sub, int job)
{
    if (sub.id <= 0)
        return;
    ipp_t* r = newRequest(IPP_OP_GET_NOTIFICATIONS, "printer-uri", sub.printerResource);
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", sub.id);
    ippAddInteger(r, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", sub.next);
    const Response a = request(s, r);
    if (a.notFound())
        sub.id = 0; // its lease ran out
    if (!a.ok())
        return;
    int of = 0;
    JobState e;
    const auto take = [&] {
        if (of == job && e.state)
            sub.last = e;
        of = 0;
        e = {};
    };
    for (ipp_attribute_t* x = ippFirstAttribute(a.ipp); x; x = ippNextAttribute(a.ipp)) {
        const char* name = ippGetName(x);
        if (ippGetGroupTag(x) != IPP_TAG_EVENT_NOTIFICATION || !name)
            continue;
        const std::string n = name;
        if (n == "notify-subscription-id")
            take(); // each event starts with it
        else if (n == "notify-sequence-number")
            sub.next = std::max(sub.next, ippGetInteger(x, 0) + 1);
        else if (n == "notify-job-id")
            of = ippGetInteger(x, 0);
        else if (n == "job-state")
            e.state = ippGetInteger(x, 0);
        else if (n == "job-state-reasons")
            e.reasons = textsOf(x);
        else if (n == "notify-text")
            e.text = joined(textsOf(x));
    }
    take();
}

std::string stateName(const char* attribute, int value)
{
    return ippEnumString(attribute, value);
}

std::string withReasons(const std::string& name, const std::string& why)
{
    return why.empty() ? name : name + " (" + why + ")";
}

// A job held by the user or the queue's rule waits for a release; one held for a retry or an
// error has been tried and did not print.
bool heldByThePrinter(const JobState& job)
{
    for (const std::string& r : job.reasons)
        if (r != "job-hold-until-specified" && r != "job-incoming" && r != "job-queued")
            return true;
    return !job.message.empty();
}

// Follows the job until it ends; the last line says how.
void follow(Session& s, const std::string& queue, int job, Subscription& sub)
{
    const std::string jobResource = "/jobs/" + std::to_string(job);
    const std::string printerResource = "/printers/" + queue;
    const Clock::time_point handedOver = Clock::now();
    Clock::time_point lastAnswer = handedOver;
    std::string lastTold;
    bool askedAgain = false;
    for (;;) {
        readEvents(s, sub, job);
        const Response j = ask(s, IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", jobResource,
                               {"job-state", "job-state-reasons", "job-printer-state-message"});
        const Response p = j.answered() ? ask(s, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", printerResource,
                                              {"printer-state", "printer-state-reasons", "printer-state-message"})
                                        : Response{};
        const Clock::time_point now = Clock::now();
        if (!j.answered() || !p.answered()) {
            if (now - lastAnswer >= SilenceLimit) {
                say({printjob::Unknown, printjob::UnknownNoAnswer});
                return;
            }
        } else {
            lastAnswer = now;
            JobState js;
            if (j.notFound()) {
                // Gone from a system that keeps no history: its end is what its events told.
                const int told = sub.last.state;
                if (told != IPP_JSTATE_COMPLETED && told != IPP_JSTATE_ABORTED && told != IPP_JSTATE_CANCELED) {
                    if (sub.id > 0 && !askedAgain) {
                        askedAgain = true; // it may have ended after the events were read
                        continue;
                    }
                    say({printjob::Unknown, printjob::UnknownNoRecord});
                    return;
                }
                js = sub.last;
            } else {
                js.state = j.integer("job-state");
                js.reasons = j.textList("job-state-reasons");
                js.message = j.texts("job-printer-state-message");
            }
            const int state = js.state;
            const int printerState = p.integer("printer-state");
            if (state) {
                const std::string reasons = joined(js.reasons);
                const std::string told = withReasons(stateName("job-state", state), reasons);
                if (told != lastTold)
                    say({printjob::State, stateName("job-state", state), reasons});
                lastTold = told;
            }
            if (state == IPP_JSTATE_COMPLETED) {
                say({printjob::Printed});
                return;
            }
            const bool ended = state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED;
            const bool held = state == IPP_JSTATE_HELD && heldByThePrinter(js);
            const bool stopped = state == IPP_JSTATE_STOPPED || printerState == IPP_PSTATE_STOPPED;
            if (ended || held || stopped) {
                std::string reason = js.message;
                if (reason.empty())
                    reason = p.texts("printer-state-message");
                if (reason.empty() && printerState == IPP_PSTATE_STOPPED)
                    reason = withReasons(stateName("printer-state", printerState), p.texts("printer-state-reasons"));
                if (reason.empty())
                    reason = js.text;
                if (reason.empty())
                    reason = withReasons(stateName("job-state", state), joined(js.reasons));
                if (ended)
                    say({printjob::Failed, reason});
                else
                    tellAndCancel(s, job, {printjob::Failed, reason});
                return;
            }
        }
        pause(now - handedOver < QuickPhase ? QuickPoll : SlowPoll);
    }
}

// Hands the page over as a job of its own, in one request: the print system makes the job
// only once it has the whole page, so a request cut off leaves nothing in the queue.
// `mayPrint` once the page's last bytes have gone.
Response sendJob(Session& s, const std::string& printerResource, const std::string& title, const std::string& pdf,
                 bool& mayPrint)
{
    mayPrint = false;
    ipp_t* r = newRequest(IPP_OP_PRINT_JOB, "printer-uri", printerResource);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    if (!ready(s)) {
        ippDelete(r);
        return {};
    }
    allow(RequestLimit);
    bool going = cupsSendRequest(s.http, r, printerResource.c_str(), CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE;
    ippDelete(r);
    // In pieces, each with its own time: a slow but steady line is not cut off.
    constexpr size_t Piece = 65536;
    for (size_t at = 0; going && at < pdf.size(); at += Piece) {
        const size_t n = std::min(Piece, pdf.size() - at);
        if (at + n == pdf.size()) {
            say({printjob::Sent});
            mayPrint = true;
        }
        allow(RequestLimit);
        going = cupsWriteRequestData(s.http, pdf.data() + at, n) == HTTP_STATUS_CONTINUE;
    }
    Response answer;
    if (going) {
        allow(RequestLimit);
        answer = Response{cupsGetResponse(s.http, printerResource.c_str())};
    }
    s.broken = !answer.answered();
    return answer;
}

// Gives the print system the page and follows the job.
void print(Session& s, const std::string& queue, const std::string& title, const std::string& pdf)
{
    const std::string printerResource = "/printers/" + queue;
    // Before the job, so that no event of it is missed.
    Subscription sub = subscribe(s, printerResource);
    if (timedOut) {
        say({printjob::NoAnswer});
        return;
    }
    bool mayPrint = false;
    const Response sent = sendJob(s, printerResource, title, pdf, mayPrint);
    const int job = sent.integer("job-id", IPP_TAG_INTEGER);
    if (job <= 0) {
        if (mayPrint && !sent.answered())
            say({printjob::Unknown, printjob::UnknownNoAnswer}); // the print system may hold the whole page
        else if (timedOut)
            say({printjob::NoAnswer});
        else
            say({printjob::Failed, cupsLastErrorString()});
        unsubscribe(s, sub);
        return;
    }
    say({printjob::Job, std::to_string(job)});
    follow(s, queue, job, sub);
    unsubscribe(s, sub);
}

} // namespace

int main(int argc, char* argv[])
{
    // Ends with the program that started it; a write to it once it has gone ends this one too.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
    const std::string title = argc > 1 ? argv[1] : "";
    std::string printer = argc > 2 ? argv[2] : chosenPrinter();
    if (!printer.empty())
        say({printjob::Printer, printer});

    Session s;
    std::string why;
    switch (connect(s, why)) {
    case Reach::Silent:
        say({printjob::NoAnswer});
        return 0;
    case Reach::Refused:
        say({printjob::Unreachable, why});
        return 0;
    case Reach::Connected:
        break;
    }
    if (printer.empty()) {
        printer = serverDefault(s);
        if (printer.empty() && !timedOut)
            printer = firstPrinter(s);
        if (timedOut) {
            say({printjob::NoAnswer});
            return 0;
        }
        if (printer.empty()) {
            say({printjob::NoPrinter});
            return 0;
        }
        say({printjob::Printer, printer});
    }

    // A CUPS printer may be an instance, "queue/instance"; the job goes to the queue.
    const std::string queue = printer.substr(0, printer.find('/'));
    const Response attributes = ask(s, IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/" + queue,
                                    {"media-col-default", "media-default"});
    if (timedOut) {
        say({printjob::NoAnswer});
        return 0;
    }
    if (attributes.notFound()) {
        say({printjob::NoSuchPrinter});
        return 0;
    }
    const Paper paper = paperOf(attributes);
    say({printjob::Page, std::to_string(paper.width), std::to_string(paper.length), std::to_string(paper.left),
         std::to_string(paper.top), std::to_string(paper.right), std::to_string(paper.bottom)});

    const std::string pdf = readAll(STDIN_FILENO);
    if (pdf.empty())
        return 0; // the page was not given after all
    print(s, queue, title, pdf);
    return 0;
}
