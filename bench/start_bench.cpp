// Start of trelvo and trelvi to a visible, painted window, and the memory of
// an idle Trelvo, on a real X server.
//
// The benchmark starts its own Xvfb (black root window) and, unless --no-wm,
// openbox as window manager, so that the programs meet a display as on a
// desktop. For each start it watches the X server every millisecond: the time
// runs from starting the process to the moment its top-level window (found by
// _NET_WM_PID) is viewable and its contents are painted, that is, most of its
// pixels are no longer the black that shows through an unpainted window.
//
//     build/bin/start_bench [runs] [--no-wm]        # default 10 runs each

#include "bench_sim.h"
#include "settings.h"

#include <xcb/xcb.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds on the steady clock as a fraction, used for every timeout and every start
// time below.
double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A child process started with fork/exec, stopped and reaped on destruction.
struct Child {
    // A pid of -1 means nothing to stop, so a second Stop (such as the destructor's after an
    // explicit one) does nothing.
    pid_t pid = -1;
    ~Child() { Stop(); }
    void Stop()
    {
        // SIGTERM, then a blocking waitpid that reaps the child, so no zombie stays behind and the
        // pid cannot be mixed up with a later process.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }
};

// The arguments are copied because execvp needs non-const char pointers. The argv array is built
// before fork, so the child only redirects and execs.
bool Spawn(Child& child, std::vector<std::string> args, int keepFd = -1)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // The child's stdin, stdout and stderr go to /dev/null, so the programs' output does not
        // mix with the benchmark's table.
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        // Clearing the descriptor flags drops close-on-exec, so keepFd survives into the new
        // program whatever flags it carried.
        if (keepFd >= 0)
            fcntl(keepFd, F_SETFD, 0);
        execvp(argv[0], argv.data());
        // 127 when exec fails; the parent sees this only as an early exit, which TimeStart notices
        // through waitpid.
        _exit(127);
    }
    child.pid = pid;
    return true;
}

// Xvfb on a free display number, which it reports through -displayfd.
bool StartXvfb(Child& xvfb, std::string& display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Xvfb writes its display number and a newline to the descriptor given with -displayfd, which
    // is why the pipe's write end is kept across the exec.
    const bool ok = Spawn(xvfb,
        { "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-br", "-nolisten", "tcp",
            "-noreset" },
        fds[1]);
    // The parent closes its own write end, so that read returns end-of-file instead of blocking if
    // Xvfb dies before it reports.
    close(fds[1]);
    std::string number;
    char c;
    // Reads one byte at a time up to the newline: "1\n" gives the display ":1".
    while (ok && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    // Empty when Spawn failed or Xvfb ended without reporting a number.
    if (number.empty())
        return false;
    display = ":" + number;
    return true;
}

// One xcb connection, polled with blocking round trips; Connect must succeed before any other
// call.
class XWatcher {
public:
    bool Connect(const std::string& display)
    {
        conn_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(conn_))
            return false;
        // The root of the first screen, the only screen Xvfb is given.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        // The atoms are interned once here and reused on every poll.
        pidAtom_ = Atom("_NET_WM_PID");
        wmCheckAtom_ = Atom("_NET_SUPPORTING_WM_CHECK");
        return true;
    }
    ~XWatcher()
    {
        if (conn_)
            xcb_disconnect(conn_);
    }

    bool WindowManagerRunning()
    {
        // A window manager counts as running once the root carries _NET_SUPPORTING_WM_CHECK with
        // at least one window in it; a failed request gives a null reply and counts as not
        // running.
        auto* reply = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, root_, wmCheckAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool running = reply && xcb_get_property_value_length(reply) > 0;
        free(reply);
        return running;
    }

    // The order matters: Visit keeps the greater state, None < Mapped < Painted.
    enum class State { None, Mapped, Painted };

    // The most advanced state of any top-level window of the process.
    State WindowOf(pid_t pid)
    {
        State best = State::None;
        Visit(root_, 0, pid, best);
        return best;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        // XCB_ATOM_NONE on failure; later property queries with it then find nothing.
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    // Window managers put each client window into a frame, so clients are
    // found up to three levels below the root.
    void Visit(xcb_window_t window, int depth, pid_t pid, State& best)
    {
        // The tree is queried afresh on every poll, so newly created windows are found.
        auto* tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), nullptr);
        if (!tree)
            return;
        const int count = xcb_query_tree_children_length(tree);
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // The scan stops once Painted is found, since no state ranks above it.
        for (int i = 0; i < count && best != State::Painted; ++i) {
            const xcb_window_t child = children[i];
            auto* prop = xcb_get_property_reply(
                conn_, xcb_get_property(conn_, 0, child, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            // _NET_WM_PID must be exactly one 32-bit CARDINAL (4 bytes) equal to the pid.
            const bool ours = prop && xcb_get_property_value_length(prop) == 4
                && *static_cast<uint32_t*>(xcb_get_property_value(prop)) == static_cast<uint32_t>(pid);
            free(prop);
            if (ours) {
                const State s = Inspect(child);
                if (s > best)
                    best = s;
            } else if (depth < 2) {
                Visit(child, depth + 1, pid, best);
            }
        }
        free(tree);
    }

    // Viewable but unreadable or mostly black gives Mapped; more than half non-black pixels gives
    // Painted.
    State Inspect(xcb_window_t window)
    {
        auto* attrs = xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, window), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (!viewable)
            return State::None;
        auto* geo = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr);
        if (!geo)
            return State::None;
        // The size is copied out before the reply is freed.
        const uint16_t w = geo->width, h = geo->height;
        free(geo);
        auto* image = xcb_get_image_reply(
            conn_, xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, w, h, 0xffffffffu), nullptr);
        if (!image)
            return State::Mapped;
        const int bytes = xcb_get_image_data_length(image);
        const uint8_t* data = xcb_get_image_data(image);
        long lit = 0;
        // Four bytes per pixel, as the 24-bit screen stores them. Only the first three bytes are
        // tested, so a pixel is lit when any colour byte is non-zero. For a 1000x800 window
        // (800000 pixels), Painted needs more than 400000 lit.
        const long pixels = bytes / 4;
        for (long i = 0; i < pixels; ++i) {
            const uint8_t* p = data + 4 * i;
            if (p[0] | p[1] | p[2])
                ++lit;
        }
        free(image);
        // pixels > 0 keeps a zero-sized window from counting as Painted.
        return pixels > 0 && lit * 2 > pixels ? State::Painted : State::Mapped;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    xcb_atom_t wmCheckAtom_ = XCB_ATOM_NONE;
};

struct StartResult {
    // -1 means the state was never reached.
    double mappedMs = -1;
    double paintedMs = -1;
};

// Starts the program and watches until its window is painted (10 s at most).
// The process is left running.
StartResult TimeStart(XWatcher& x, Child& child, const std::vector<std::string>& args)
{
    StartResult r;
    const auto t0 = Clock::now();
    if (!Spawn(child, args))
        return r;
    // Polls every 0.5 ms plus the time of the tree walk, for at most 10 s.
    while (MsSince(t0) < 10000) {
        const auto state = x.WindowOf(child.pid);
        // mappedMs is the first poll with any viewable window of the process; later polls do not
        // change it.
        if (state != XWatcher::State::None && r.mappedMs < 0)
            r.mappedMs = MsSince(t0);
        if (state == XWatcher::State::Painted) {
            r.paintedMs = MsSince(t0);
            break;
        }
        // WNOHANG reaps a program that ended early. Clearing pid keeps Stop from signalling or
        // waiting on a pid that is already reaped.
        if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
            child.pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // On timeout paintedMs stays -1 and the process keeps running until the caller ends it.
    return r;
}

// Waits until the process has ended and its windows are gone from the screen.
void EndProcess(Child& child, XWatcher& x)
{
    // The pid is kept before Stop resets it to -1.
    const pid_t pid = child.pid;
    child.Stop();
    const auto t0 = Clock::now();
    // Stop has already waited for the process, so this waits up to 3 s for the X server to drop
    // its windows.
    while (pid > 0 && x.WindowOf(pid) != XWatcher::State::None && MsSince(t0) < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A further fixed 300 ms pause before the next start is timed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

long StatusKb(pid_t pid, const char* field)
{
    // A line such as "VmRSS:    12345 kB" gives 12345 once the field name is cut off and the rest
    // is trimmed and split. The result is -1 when the file cannot be read or has no such line.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

long PssKb(pid_t pid)
{
    // The same for the "Pss:" total of smaps_rollup; -1 where the file cannot be read.
    QFile f(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLong();
    return -1;
}

void Summary(const char* what, std::vector<double> ms, double goal)
{
    if (ms.empty()) {
        std::printf("%-34s no painted window\n", what);
        return;
    }
    // The first run is taken before sorting, which loses the run order. The median is the upper
    // middle: index 5 of 10.
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s first %6.1f ms  min %6.1f  median %6.1f  max %6.1f", what, first, ms.front(), ms[ms.size() / 2],
        ms.back());
    if (goal > 0)
        std::printf("  (goal under %.0f ms)", goal);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 10;
    bool windowManager = true;
    // Any positive number sets runs, and the last one wins. Anything else, including "0", prints
    // the usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-wm") == 0)
            windowManager = false;
        else if (std::atoi(argv[i]) > 0)
            runs = std::atoi(argv[i]);
        else {
            std::fprintf(stderr, "usage: start_bench [runs] [--no-wm]\n");
            return 2;
        }
    }

    Child xvfb;
    std::string display;
    if (!StartXvfb(xvfb, display)) {
        std::fprintf(stderr, "Xvfb did not start (is it installed?)\n");
        return 1;
    }
    // Spawned programs inherit DISPLAY and so use this Xvfb. Removing QT_QPA_PLATFORM keeps a
    // setting such as offscreen in the environment from taking them off the display.
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    XWatcher x;
    if (!x.Connect(display)) {
        std::fprintf(stderr, "cannot connect to %s\n", display.c_str());
        return 1;
    }
    // Declared after xvfb and x, so it is destroyed first: openbox ends, then the connection
    // closes, then Xvfb ends.
    Child wm;
    if (windowManager) {
        if (!Spawn(wm, { "openbox" })) {
            std::fprintf(stderr, "openbox did not start\n");
            return 1;
        }
        const auto t0 = Clock::now();
        // Up to 10 s for openbox to announce itself on the root window.
        while (!x.WindowManagerRunning() && MsSince(t0) < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!x.WindowManagerRunning()) {
            std::fprintf(stderr, "openbox did not start (is it installed?)\n");
            return 1;
        }
    }

    // One simulated throttle for Trelvi, and a working folder whose
    // "Trelvo.ini" names it as the throttle with address 0.
    QTemporaryDir dir;
    tvx::SimRunner sim;
    // StartSim also sets the port environment that trelvo and trelvi inherit. The argument puts
    // the throttle on COM3, which the table entry below names.
    if (!tvx::bench::StartSim(sim, { "COM3:0:0:1.74" }))
        return 1;
    tvx::StoredDeviceTable table {};
    table[0].Name = "Hauptbahn";
    table[0].ComPort = 3;
    tvx::WriteSettings(dir.path().toStdString() + "/Trelvo.ini", table);
    // Spawn sets no working folder, so the programs inherit this one and its Trelvo.ini.
    if (chdir(dir.path().toLocal8Bit().constData()) != 0)
        return 1;

    std::printf("%s, %s, %d runs each\n", display.c_str(), windowManager ? "openbox" : "no window manager", runs);
    std::vector<double> trelvoMs, trelvoMappedMs, trelviMs, trelviMappedMs;
    std::vector<long> rss, hwm, pss;
    for (int run = 0; run < runs; ++run) {
        Child trelvo;
        const StartResult r = TimeStart(x, trelvo, { TVX_BIN_DIR "/trelvo" });
        if (r.paintedMs >= 0) {
            trelvoMs.push_back(r.paintedMs);
            trelvoMappedMs.push_back(r.mappedMs);
            // Idle: the start window shown, nothing touched.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            // Read after 3 s of idling; each value is -1 when /proc could not be read.
            rss.push_back(StatusKb(trelvo.pid, "VmRSS:"));
            hwm.push_back(StatusKb(trelvo.pid, "VmHWM:"));
            pss.push_back(PssKb(trelvo.pid));
        }
        EndProcess(trelvo, x);

        Child trelvi;
        const StartResult d = TimeStart(x, trelvi, { TVX_BIN_DIR "/trelvi", "0", "10", "10" });
        if (d.paintedMs >= 0) {
            trelviMs.push_back(d.paintedMs);
            trelviMappedMs.push_back(d.mappedMs);
        }
        // Its stop frame and the closing of the port belong to the run.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EndProcess(trelvi, x);
        std::printf("run %2d: trelvo mapped %6.1f painted %6.1f ms, idle RSS %ld kB (PSS %ld kB); "
                    "trelvi mapped %6.1f painted %6.1f ms\n",
            run + 1, r.mappedMs, r.paintedMs, rss.empty() ? -1 : rss.back(), pss.empty() ? -1 : pss.back(), d.mappedMs,
            d.paintedMs);
        // Flushed so that each run's line shows at once, even when the output goes to a pipe.
        std::fflush(stdout);
    }

    Summary("trelvo start to viewable window:", trelvoMappedMs, 0);
    // Goals are printed only for the painted times: 500 ms for trelvo, 300 ms for trelvi.
    Summary("trelvo start to painted window:", trelvoMs, 500);
    Summary("trelvi start to viewable window:", trelviMappedMs, 0);
    Summary("trelvi start to painted window:", trelviMs, 300);
    if (!rss.empty()) {
        const auto mb = [](long kb) { return static_cast<double>(kb) / 1024.0; };
        std::printf("idle trelvo memory: RSS %.1f - %.1f MB, peak RSS (VmHWM) max %.1f MB, PSS %.1f - %.1f MB "
                    "(goal under 60 MB)\n",
            mb(*std::min_element(rss.begin(), rss.end())), mb(*std::max_element(rss.begin(), rss.end())),
            mb(*std::max_element(hwm.begin(), hwm.end())), mb(*std::min_element(pss.begin(), pss.end())),
            mb(*std::max_element(pss.begin(), pss.end())));
    }
    sim.Stop();
    // Exit code 1 when any start of either program did not paint within its 10 s.
    const bool allPainted = static_cast<int>(trelvoMs.size()) == runs && static_cast<int>(trelviMs.size()) == runs;
    return allPainted ? 0 : 1;
}
