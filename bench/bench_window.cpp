// The real window under a real X server, as a user meets it: the program CepTarnCon started on a
// private Xvfb, keys sent through the X test extension, and each repaint timed from the server's
// damage events on the window, beside a bare QLineEdit (this program run with --bare) typed the
// same keys in the same runs.
//
//   BM_Key/BOX/TEXT   one more letter of TEXT (the ones before typed first, untimed): the time from
//                     the key sent to the window's last damage (the letter and the grid repainted),
//                     per program and search (`NAME_exact_ms`, `NAME_forgiving_ms`) and for the
//                     bare text box (`bare_ms`)
//   BM_Start/FROM     a program started with SP's rows in the user's cache folder (FROM "cache") or
//                     not ("database"): from the UF typed to the grid's last repaint with the rows,
//                     for "RUA" with the exact search and for "AV PAU" with the forgiving one (found
//                     by the forgiving rows alone, so their repaint is when they joined), and the
//                     program's peak and resident memory (VmHWM, VmRSS) once it is idle
//   BM_AllUfs         the 27 UFs chosen one after the other (a CEP digit typed for each), the
//                     memory after each of the two searches
//
// CEPTARN_BENCH_DB names a read-only database (its rows are kept in the cache only then), and
// CEPTARN_BENCH_UF the UF the keystrokes search (default SP; the starts and memory are of SP);
// CEPTARN_WINDOW_PROGRAMS the programs, "NAME=PATH,NAME=PATH" (default: new=the CepTarnCon beside
// this program), so that two builds run in turns; CEPTARN_WINDOW_RUNS the repetitions (default 5).
// Each program runs with a settings file of its own (XDG_CONFIG_HOME) and a cache folder of its
// own (XDG_CACHE_HOME); one beside the program would be read first, so there must be none.
// CEPTARN_WINDOW_SEARCH "exact" or "forgiving" runs one search only (default both);
// CEPTARN_WINDOW_VERBOSE: each start's figure on the standard error, and the programs' own output.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The grid with the count strip under it, in the window's coordinates (its panel at 3,44).
constexpr int kGridLeft = 3 + 9, kGridTop = 44 + 85, kGridWidth = 785, kGridHeight = 188;

// A child process, ended by its id when the object goes.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, int keepFd = -1)
    {
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            for (const std::string& e : env)
                ::putenv(::strdup(e.c_str()));
            // Ended with this program, however it ends; its output is not this program's.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            if (!std::getenv("CEPTARN_WINDOW_VERBOSE")) ::dup2(null, 2);
            (void)keepFd;
            std::vector<char*> args;
            for (const std::string& a : argv)
                args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    void stop()
    {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

// A line of /proc/PID/status in MB ("VmHWM", "VmRSS").
double statusMB(pid_t pid, const char* key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(std::string(key) + ":", 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) / 1024.0;
    return 0;
}

// The processor time a process has had, in clock ticks.
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// Waits until `pid` has used no processor time for `quietMs` (its load and index done), at most
// `maxMs`.
void waitIdle(pid_t pid, int quietMs = 400, int maxMs = 30000)
{
    const auto start = Clock::now();
    long last = cpuTicks(pid);
    auto since = Clock::now();
    while (msSince(start, Clock::now()) < maxMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long now = cpuTicks(pid);
        if (now != last) {
            last = now;
            since = Clock::now();
        } else if (msSince(since, Clock::now()) >= quietMs) {
            return;
        }
    }
}

class XServer {
public:
    XServer()
    {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
        m_server = std::make_unique<Child>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp",
                                     "-noreset", "-screen", "0", "1280x1024x24"},
            std::vector<std::string>{}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty()) throw std::runtime_error("Xvfb did not start");
        m_name = ":" + number;
        m_display = XOpenDisplay(m_name.c_str());
        // A window gone takes its damage watch with it: its destroy then fails, harmlessly.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (!m_display) throw std::runtime_error("cannot open " + m_name);
        int error = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error))
            throw std::runtime_error("the X server has no DAMAGE");
        int major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &error, &error, &major, &minor))
            throw std::runtime_error("the X server has no XTEST");
    }
    ~XServer()
    {
        if (m_display) XCloseDisplay(m_display);
    }

    Display* display() const { return m_display; }
    const std::string& name() const { return m_name; }
    int damageEvent() const { return m_damageEvent + XDamageNotify; }

    // The viewable top-level window of `pid`, waiting up to `seconds`.
    Window windowOf(pid_t pid, int seconds = 30)
    {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        for (int tries = seconds * 20; tries > 0; --tries) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            Window found = 0;
            XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count);
            for (unsigned i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
                    attributes.map_state != IsViewable || attributes.width < 100)
                    continue;
                Atom type;
                int format;
                unsigned long items, after;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                       &items, &after, &data) == Success &&
                    data && items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid))
                    found = children[i];
                if (data) XFree(data);
            }
            if (children) XFree(children);
            if (found) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        throw std::runtime_error("no window of process " + std::to_string(pid));
    }

private:
    std::unique_ptr<Child> m_server;
    std::string m_name;
    Display* m_display = nullptr;
    int m_damageEvent = 0;
};

XServer& xserver()
{
    static XServer server;
    return server;
}

// A window typed into: its damage watched, keys sent to it.
class Typed {
public:
    explicit Typed(Window window) : m_window(window)
    {
        Display* d = xserver().display();
        m_damage = XDamageCreate(d, window, XDamageReportRawRectangles);
        XSync(d, False);
    }
    Typed(const Typed&) = delete;
    Typed& operator=(const Typed&) = delete;
    ~Typed() { XDamageDestroy(xserver().display(), m_damage); }

    void focus()
    {
        Display* d = xserver().display();
        XRaiseWindow(d, m_window);
        XSetInputFocus(d, m_window, RevertToParent, CurrentTime);
        XSync(d, False);
        settle();
    }

    // The times of the damage that follows keys sent at `sent`: the first and the last (all of it, or
    // only what touches the grid), once nothing has come for `quietMs`.
    struct Repaint {
        double firstMs = -1, lastMs = -1, lastGridMs = -1;
    };
    Repaint watch(Clock::time_point sent, int quietMs, int maxMs = 10000)
    {
        Display* d = xserver().display();
        Repaint result;
        auto last = Clock::now();
        for (;;) {
            while (XPending(d) > 0) {
                XEvent event;
                XNextEvent(d, &event);
                if (event.type != xserver().damageEvent()) continue;
                const auto* damage = reinterpret_cast<const XDamageNotifyEvent*>(&event);
                if (damage->drawable != m_window) continue;
                const auto now = Clock::now();
                const double ms = msSince(sent, now);
                last = now;
                if (result.firstMs < 0) result.firstMs = ms;
                result.lastMs = ms;
                const XRectangle& r = damage->area;
                if (r.x < kGridLeft + kGridWidth && r.x + r.width > kGridLeft && r.y < kGridTop + kGridHeight &&
                    r.y + r.height > kGridTop)
                    result.lastGridMs = ms;
            }
            const auto now = Clock::now();
            if (msSince(last, now) >= quietMs || msSince(sent, now) >= maxMs) return result;
            pollfd p{ConnectionNumber(d), POLLIN, 0};
            ::poll(&p, 1, 1);
        }
    }
    void settle(int quietMs = 60) { watch(Clock::now(), quietMs); }

    // Sends the keys (press and release each) at once; the time they were sent.
    static Clock::time_point send(const std::vector<std::pair<KeySym, bool>>& keys)
    {
        Display* d = xserver().display();
        const KeyCode control = XKeysymToKeycode(d, XK_Control_L);
        const auto sent = Clock::now();
        for (const auto& [sym, withControl] : keys) {
            const KeyCode code = XKeysymToKeycode(d, sym);
            if (withControl) XTestFakeKeyEvent(d, control, True, CurrentTime);
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
            if (withControl) XTestFakeKeyEvent(d, control, False, CurrentTime);
        }
        XFlush(d);
        return sent;
    }
    static std::vector<std::pair<KeySym, bool>> keysOf(const std::string& text)
    {
        std::vector<std::pair<KeySym, bool>> keys;
        for (const char c : text) {
            KeySym sym = c == ' ' ? XK_space : (c >= 'A' && c <= 'Z') ? XK_a + (c - 'A') : XK_0 + (c - '0');
            keys.emplace_back(sym, false);
        }
        return keys;
    }
    // Empties the box that has the focus.
    void clearBox()
    {
        send({{XK_a, true}, {XK_BackSpace, false}});
        settle();
    }
    void type(const std::string& text, int quietMs = 60)
    {
        if (text.empty()) return;
        watch(send(keysOf(text)), quietMs);
    }
    // One key, timed.
    Repaint key(char c) { return watch(send(keysOf(std::string(1, c))), 30); }

private:
    Window m_window;
    ::Damage m_damage;
};

std::string selfPath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

std::string benchDatabase()
{
    const char* db = std::getenv("CEPTARN_BENCH_DB");
    if (!db) throw std::runtime_error("CEPTARN_BENCH_DB must name a read-only database");
    return db;
}

struct Program {
    std::string name, path;
};

std::vector<Program> programs()
{
    std::vector<Program> list;
    const char* given = std::getenv("CEPTARN_WINDOW_PROGRAMS");
    if (!given) {
        list.push_back({"new", QFileInfo(QString::fromStdString(selfPath())).absolutePath().toStdString() +
                                   "/CepTarnCon"});
    } else {
        std::stringstream all(given);
        for (std::string item; std::getline(all, item, ',');) {
            const auto eq = item.find('=');
            list.push_back({item.substr(0, eq), item.substr(eq + 1)});
        }
    }
    for (const Program& p : list)
        if (QFileInfo::exists(QFileInfo(QString::fromStdString(p.path)).absolutePath() +
                              QStringLiteral("/CepTarnCon.ini")))
            throw std::runtime_error("a CepTarnCon.ini beside " + p.path + " would be read instead");
    return list;
}

// The searches each program runs with: CEPTARN_WINDOW_SEARCH "exact", "forgiving" or both (default).
std::vector<bool> searches()
{
    const char* given = std::getenv("CEPTARN_WINDOW_SEARCH");
    const std::string which = given ? given : "";
    if (which == "exact") return {false};
    if (which == "forgiving") return {true};
    return {false, true};
}

int runs()
{
    const char* given = std::getenv("CEPTARN_WINDOW_RUNS");
    return given ? std::max(1, std::atoi(given)) : 5;
}

// The settings of a program's run: the database, the search, the cache folder; in a folder of its own.
std::vector<std::string> programEnv(const std::string& tag, bool forgiving, bool diskCache)
{
    const QString base = workDir().filePath(QString::fromStdString(tag));
    QDir().mkpath(base + QStringLiteral("/config/CepTarnCon"));
    QFile ini(base + QStringLiteral("/config/CepTarnCon/CepTarnCon.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(("[Database]\nDatabase=" + benchDatabase() + "\nUser_Name=SYSDBA\n[Search]\nForgiving=" +
               (forgiving ? "yes" : "no") + "\n[Cache]\nDiskMB=" + (diskCache ? "1024" : "0") + "\n")
                  .c_str());
    ini.close();
    return {"DISPLAY=" + xserver().name(), "QT_QPA_PLATFORM=xcb",
            "XDG_CONFIG_HOME=" + (base + QStringLiteral("/config")).toStdString(),
            "XDG_CACHE_HOME=" + (base + QStringLiteral("/cache")).toStdString(), "LANG=C.UTF-8"};
}

void clearCache(const std::string& tag)
{
    QDir(workDir().filePath(QString::fromStdString(tag) + QStringLiteral("/cache"))).removeRecursively();
}

// A program's window with SP loaded, the street box focused.
struct Running {
    std::unique_ptr<Child> process;
    std::unique_ptr<Typed> window;
};

Running start(const Program& program, const std::string& tag, bool forgiving, bool diskCache)
{
    Running r;
    r.process = std::make_unique<Child>(std::vector<std::string>{program.path}, programEnv(tag, forgiving, diskCache));
    r.window = std::make_unique<Typed>(xserver().windowOf(r.process->pid()));
    waitIdle(r.process->pid());
    r.window->focus();
    return r;
}

// The UF the keystrokes search: CEPTARN_BENCH_UF, default SP.
std::string benchUf()
{
    const char* uf = std::getenv("CEPTARN_BENCH_UF");
    return uf ? uf : "SP";
}

// The UF box has the focus at start: the UF, then Enter into the CEP box and again into the street box.
void toStreetBox(Running& r)
{
    r.window->type(benchUf());
    r.window->watch(Typed::send({{XK_Return, false}, {XK_Return, false}}), 60);
}

// The keystroke cases: one more letter of a word in the street box, one more digit of a CEP.
struct Case {
    bool cep;
    std::string text;
};
const std::vector<std::string> kWords = {"RUA DA", "MARIA ", "PAULIS", "AV PAU"};
const std::string kCep = "01310100";

// Everything the keystroke benchmarks type into, started once.
struct Windows {
    std::unique_ptr<Child> bareProcess;
    std::unique_ptr<Typed> bare;
    struct Target {
        std::string name;
        Running running;
        bool inCep = false;
    };
    std::vector<Target> targets;

    Windows()
    {
        bareProcess = std::make_unique<Child>(std::vector<std::string>{selfPath(), "--bare"},
                                              std::vector<std::string>{"DISPLAY=" + xserver().name(),
                                                                       "QT_QPA_PLATFORM=xcb", "LANG=C.UTF-8"});
        bare = std::make_unique<Typed>(xserver().windowOf(bareProcess->pid()));
        for (const Program& p : programs())
            for (const bool forgiving : searches()) {
                const std::string name = p.name + (forgiving ? "_forgiving" : "_exact");
                Target t{name, start(p, "keys_" + name, forgiving, false)};
                toStreetBox(t.running);
                waitIdle(t.running.process->pid());
                targets.push_back(std::move(t));
            }
    }
};

Windows& windows()
{
    static Windows w;
    return w;
}

// Puts the focus in the box of `cep` (the street box's Esc goes to the CEP box, its Enter back).
void toBox(Windows::Target& t, bool cep)
{
    if (t.inCep == cep) return;
    Typed::send({{cep ? XK_Escape : XK_Return, false}});
    t.running.window->settle();
    t.inCep = cep;
}

void BM_Key(benchmark::State& state, Case c)
{
    Windows& w = windows();
    const std::string before = c.text.substr(0, c.text.size() - 1);
    std::map<std::string, std::vector<double>> times;
    for (auto _ : state) {
        w.bare->focus();
        w.bare->clearBox();
        w.bare->type(before);
        const Typed::Repaint bare = w.bare->key(c.text.back());
        double mine = bare.lastMs;
        state.counters["bare_ms"] = bare.lastMs;
        for (Windows::Target& t : w.targets) {
            t.running.window->focus();
            toBox(t, c.cep);
            t.running.window->clearBox();
            t.running.window->type(before);
            const Typed::Repaint d = t.running.window->key(c.text.back());
            state.counters[t.name + "_ms"] = d.lastMs;
            state.counters[t.name + "_first_ms"] = d.firstMs;
            mine = d.lastMs;
        }
        state.SetIterationTime(mine / 1000.0);
    }
    state.SetLabel("\"" + c.text + "\"");
}

// From the UF typed in a program just started to the grid's last repaint with the text's rows.
void BM_Start(benchmark::State& state, bool fromCache)
{
    const std::vector<Program> list = programs();
    for (auto _ : state) {
        double last = 0;
        for (const Program& p : list)
            for (const bool forgiving : searches()) {
                const std::string tag = "start_" + p.name + (forgiving ? "_forgiving" : "_exact");
                if (fromCache) {
                    // The rows kept by a first run of the same settings.
                    if (!QFileInfo::exists(workDir().filePath(QString::fromStdString(tag) + "/cache"))) {
                        Running first = start(p, tag, forgiving, true);
                        toStreetBox(first);
                        first.window->type("R");
                        waitIdle(first.process->pid());
                    }
                } else {
                    clearCache(tag);
                }
                Running r = start(p, tag, forgiving, true);
                // SP, the street box, the text: all at once, so that the search waits for the rows.
                const std::string text = forgiving ? "AV PAU" : "RUA";
                std::vector<std::pair<KeySym, bool>> keys = Typed::keysOf("SP");
                keys.push_back({XK_Return, false});
                keys.push_back({XK_Return, false});
                for (const auto& k : Typed::keysOf(text))
                    keys.push_back(k);
                const Typed::Repaint d = r.window->watch(Typed::send(keys), 2500, 15000);
                waitIdle(r.process->pid());
                const std::string name = p.name + (forgiving ? "_forgiving" : "_exact");
                state.counters[name + "_rows_ms"] = d.lastGridMs;
                if (std::getenv("CEPTARN_WINDOW_VERBOSE"))
                    std::fprintf(stderr, "%s %s: rows in %.1f ms\n", fromCache ? "cache" : "database", name.c_str(),
                                 d.lastGridMs);
                state.counters[name + "_peak_MB"] = statusMB(r.process->pid(), "VmHWM");
                state.counters[name + "_rss_MB"] = statusMB(r.process->pid(), "VmRSS");
                last = d.lastGridMs;
            }
        state.SetIterationTime(last / 1000.0);
    }
}

const char* const kUfs[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                            "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// The 27 UFs, each chosen in the UF box and a CEP digit typed, one after the other.
void BM_AllUfs(benchmark::State& state)
{
    const std::vector<Program> list = programs();
    for (auto _ : state) {
        for (const Program& p : list)
            for (const bool forgiving : searches()) {
                const std::string tag = "all_" + p.name + (forgiving ? "_forgiving" : "_exact");
                clearCache(tag);
                Running r = start(p, tag, forgiving, true);
                bool first = true;
                for (const char* uf : kUfs) {
                    // From the CEP box, Esc goes back to the UF box, its text selected.
                    if (!first) r.window->watch(Typed::send({{XK_Escape, false}}), 60);
                    first = false;
                    std::vector<std::pair<KeySym, bool>> keys = Typed::keysOf(uf);
                    keys.push_back({XK_Return, false});
                    keys.push_back({XK_0, false});
                    r.window->watch(Typed::send(keys), 200, 15000);
                    waitIdle(r.process->pid(), 300);
                }
                const std::string name = p.name + (forgiving ? "_forgiving" : "_exact");
                state.counters[name + "_peak_MB"] = statusMB(r.process->pid(), "VmHWM");
                state.counters[name + "_rss_MB"] = statusMB(r.process->pid(), "VmRSS");
            }
        state.SetIterationTime(1);
    }
}

// The medians of every counter, as a table at the end.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
            if (run.aggregate_name == "median" || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))
                m_rows.push_back({run.run_name.function_name + " " + run.report_label, run.counters});
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nmedians\n");
        for (const auto& [name, counters] : m_rows) {
            std::printf("%s\n", name.c_str());
            double bare = 0;
            if (auto it = counters.find("bare_ms"); it != counters.end()) bare = it->second;
            for (const auto& [key, value] : counters) {
                std::printf("    %-32s %9.2f", key.c_str(), static_cast<double>(value));
                if (bare > 0 && key != "bare_ms" && key.size() > 3 && key.compare(key.size() - 3, 3, "_ms") == 0 &&
                    key.find("_first_") == std::string::npos)
                    std::printf("   %5.2fx bare", value / bare);
                std::printf("\n");
            }
        }
    }

private:
    std::vector<std::pair<std::string, benchmark::UserCounters>> m_rows;
};

int bareWindow(int argc, char** argv)
{
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    (void)argc;
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    layout->addWidget(box);
    window.resize(805, 426);
    window.show();
    box->setFocus();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--bare") return bareWindow(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        for (const std::string& word : kWords)
            for (std::size_t n = 1; n <= word.size(); ++n)
                benchmark::RegisterBenchmark(("BM_Key/street/" + word.substr(0, n)).c_str(), BM_Key,
                                             Case{false, word.substr(0, n)})
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->Repetitions(runs())
                    ->ReportAggregatesOnly(true);
        for (std::size_t n = 1; n <= kCep.size(); ++n)
            benchmark::RegisterBenchmark(("BM_Key/cep/" + kCep.substr(0, n)).c_str(), BM_Key,
                                         Case{true, kCep.substr(0, n)})
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(runs())
                ->ReportAggregatesOnly(true);
        for (const bool cache : {false, true})
            benchmark::RegisterBenchmark(cache ? "BM_Start/cache" : "BM_Start/database", BM_Start, cache)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(runs())
                ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("BM_AllUfs", BM_AllUfs)->UseManualTime()->Iterations(1);
        TableReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_window: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
