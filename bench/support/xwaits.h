#pragma once
// What the benchmarks that time a wait of the running program on a real X server share:
// - PaintClock, the application with a clock on its paints (when the X server has taken each
//   repaint of a window) and on the time its outermost events take by kind;
// - WmPinger, which pings windows every millisecond as a window manager does when it checks
//   for a hung program (_NET_WM_PING): a Qt program answers on its GUI thread, once it has
//   handled what came before, so the delay of an answer is how long that thread was held;
// - ControlWindow, a bare Qt window in a process of its own, pinged beside the program: what
//   the machine and the X server add to any answer at that moment;
// - KeyTapper, real keys (XTest) sent without waiting for the X server, so that sending a key
//   takes no time of the GUI thread it is sent from;
// - the X keyboard focus of a window.

#include <QApplication>
#include <QByteArray>
#include <QEventLoop>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using SteadyClock = std::chrono::steady_clock;

inline double MsBetween(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Where a wait's time goes: the outermost events the application handled, by kind (ms).
enum Part { Input, Layout, Paint, Posted, Other, kParts };
using Parts = std::array<double, kParts>;

inline Part PartOf(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
        return Input;
    case QEvent::LayoutRequest:
        return Layout;
    case QEvent::UpdateRequest:
    case QEvent::Expose:
        return Paint;
    case QEvent::Timer:
    case QEvent::MetaCall:
        return Posted;
    default:
        return Other;
    }
}

// The application with a clock on its paints: the moment each top-level repaint (an update
// request or an expose of a window) has been painted, handed to the X server and taken by it
// (a round trip on Qt's own connection, after which the server has drawn every request before),
// and the time spent in the outermost events by kind.
class PaintClock : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool repaint = type == QEvent::UpdateRequest || type == QEvent::Expose;
        const bool outermost = depth_++ == 0;
        const SteadyClock::time_point start = SteadyClock::now();
        const bool done = QApplication::notify(receiver, event);
        if (repaint) {
            if (auto* x11 = nativeInterface<QNativeInterface::QX11Application>()) {
                xcb_connection_t* c = x11->connection();
                std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            }
            lastPaint = SteadyClock::now();
            ++repaints;
            if (onPaint)
                onPaint(receiver, lastPaint);
        }
        --depth_;
        if (outermost)
            spent[PartOf(type)] += MsBetween(start, SteadyClock::now());
        return done;
    }

    SteadyClock::time_point lastPaint;
    int repaints = 0;
    Parts spent{};
    // Called after each repaint has been taken, with the window (or its widget) painted.
    std::function<void(QObject* painted, SteadyClock::time_point at)> onPaint;

private:
    int depth_ = 0;
};

// Pings windows (_NET_WM_PING in a WM_PROTOCOLS message) every millisecond from a thread and an
// X connection of its own, and notes when each ping was sent and when its answer came back (a
// client answers by sending the message back to the root window, where this connection listens).
class WmPinger {
public:
    WmPinger() = default;
    WmPinger(const WmPinger&) = delete;
    WmPinger& operator=(const WmPinger&) = delete;
    ~WmPinger() { Stop(); }

    // Starts pinging these windows (each must list _NET_WM_PING in its WM_PROTOCOLS, as Qt's do).
    bool Start(std::vector<std::uint32_t> windows)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0)
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        if (!screen)
            return false;
        root_ = screen->root;
        protocols_ = Atom("WM_PROTOCOLS");
        ping_ = Atom("_NET_WM_PING");
        if (protocols_ == XCB_ATOM_NONE || ping_ == XCB_ATOM_NONE)
            return false;
        // A client answers on the root window, to those that listen for its children's changes or
        // for its own (Qt sends to the latter).
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        windows_ = std::move(windows);
        pings_.assign(windows_.size(), {});
        running_ = true;
        thread_ = std::thread([this] { Run(); });
        return true;
    }

    void Stop()
    {
        if (thread_.joinable()) {
            running_ = false;
            thread_.join();
        }
        if (connection_)
            xcb_disconnect(connection_);
        connection_ = nullptr;
    }

    // The longest wait for an answer of the pings sent to window k from `from` to `to` (one not
    // answered yet counts until now). A client answers in the order it was pinged, so a ping
    // left unanswered once a later one was answered was lost on the way: it is left out (and
    // counted in Lost). `pending` tells whether one of them may still be answered.
    double LongestMs(std::size_t k, SteadyClock::time_point from, SteadyClock::time_point to, bool* pending = nullptr)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::vector<Ping>& pings = pings_[k];
        const SteadyClock::time_point now = SteadyClock::now();
        bool laterAnswered = false;
        bool waiting = false;
        double longest = 0;
        for (std::size_t i = pings.size(); i-- > 0;) {
            const Ping& p = pings[i];
            const bool answered = p.answered != SteadyClock::time_point{};
            if (p.sent >= from && p.sent <= to) {
                if (answered) {
                    longest = std::max(longest, MsBetween(p.sent, p.answered));
                } else if (!laterAnswered) {
                    waiting = true;
                    longest = std::max(longest, MsBetween(p.sent, now));
                }
            }
            laterAnswered = laterAnswered || answered;
        }
        if (pending)
            *pending = waiting;
        return longest;
    }

    // Pings to window k lost on the way (unanswered while a later one was answered).
    std::size_t Lost(std::size_t k)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t lost = 0;
        bool laterAnswered = false;
        for (std::size_t i = pings_[k].size(); i-- > 0;) {
            const bool answered = pings_[k][i].answered != SteadyClock::time_point{};
            lost += !answered && laterAnswered;
            laterAnswered = laterAnswered || answered;
        }
        return lost;
    }

    // Pings sent so far and answered so far, to each window.
    std::pair<std::size_t, std::size_t> Counts(std::size_t k)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::size_t answered = static_cast<std::size_t>(std::count_if(
            pings_[k].begin(), pings_[k].end(), [](const Ping& p) { return p.answered != SteadyClock::time_point{}; }));
        return {pings_[k].size(), answered};
    }

private:
    struct Ping {
        SteadyClock::time_point sent;
        SteadyClock::time_point answered;
    };

    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void Send()
    {
        const SteadyClock::time_point now = SteadyClock::now();
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::size_t k = 0; k < windows_.size(); ++k) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = windows_[k];
            message.type = protocols_;
            message.data.data32[0] = ping_;
            message.data.data32[1] = static_cast<std::uint32_t>(pings_[k].size()); // the ping's number
            message.data.data32[2] = windows_[k];
            xcb_send_event(connection_, 0, windows_[k], XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
            pings_[k].push_back({now, {}});
        }
        xcb_flush(connection_);
    }

    void Read()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (m->type == protocols_ && m->data.data32[0] == ping_) {
                    const SteadyClock::time_point now = SteadyClock::now();
                    std::lock_guard<std::mutex> lock(mutex_);
                    for (std::size_t k = 0; k < windows_.size(); ++k) {
                        const std::uint32_t n = m->data.data32[1];
                        if (m->data.data32[2] == windows_[k] && n < pings_[k].size()
                            && pings_[k][n].answered == SteadyClock::time_point{})
                            pings_[k][n].answered = now;
                    }
                }
            }
            std::free(event);
        }
    }

    void Run()
    {
        SteadyClock::time_point next = SteadyClock::now();
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (running_) {
            if (SteadyClock::now() >= next) {
                Send();
                next += std::chrono::milliseconds(1);
                // A thread that got no core for a while sends on from now, not a burst.
                next = std::max(next, SteadyClock::now());
            }
            Read();
            const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(next - SteadyClock::now());
            if (wait.count() > 0) {
                // poll() waits whole milliseconds: the rest by a short sleep.
                if (::poll(&fd, 1, static_cast<int>(wait.count() / 1000)) <= 0)
                    std::this_thread::sleep_until(std::min(next, SteadyClock::now() + std::chrono::microseconds(200)));
            }
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t protocols_ = XCB_ATOM_NONE;
    xcb_atom_t ping_ = XCB_ATOM_NONE;
    std::vector<std::uint32_t> windows_;
    std::mutex mutex_;
    std::vector<std::vector<Ping>> pings_;
    std::atomic<bool> running_{false};
    std::thread thread_;
};

// A bare Qt window (a label in a main window of the program's size) in a process of its own:
// the benchmark itself started again with --control-window. The child prints its window's id and
// lives until it is ended.
class ControlWindow {
public:
    static constexpr const char* kOption = "--control-window";

    // In main, before anything else: true when this process is the control window (it has run).
    static bool RunIfAsked(int argc, char** argv, int& exitCode)
    {
        if (argc < 2 || std::strcmp(argv[1], kOption) != 0)
            return false;
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        QWidget window;
        window.setWindowTitle(QStringLiteral("bare Qt window"));
        auto* label = new QLabel(QStringLiteral("bare Qt window"), &window);
        label->move(20, 20);
        window.resize(320, 120);
        window.move(8, 8);
        window.show();
        std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
        std::fflush(stdout);
        exitCode = QApplication::exec();
        return true;
    }

    // Starts the child; the id of its window, 0 when it did not show one.
    std::uint32_t Start(const char* self)
    {
        process_.start(QString::fromLocal8Bit(self), {QString::fromLatin1(kOption)});
        if (!process_.waitForStarted(5000))
            return 0;
        QByteArray line;
        for (int i = 0; i < 100 && !line.contains('\n'); ++i) {
            process_.waitForReadyRead(100);
            line += process_.readAllStandardOutput();
        }
        return line.startsWith("window ") ? static_cast<std::uint32_t>(line.mid(7).trimmed().toULongLong()) : 0;
    }

    ~ControlWindow()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }

private:
    QProcess process_;
};

// Keys pressed and released through XTest on a connection of its own, found once in the
// server's keyboard map (the keysyms of its first level: the keys of an unshifted US layout, as
// Xvfb has). A tap is written and flushed, never waited for: the GUI thread that sends one is
// not held while the server takes it.
class KeyTapper {
public:
    KeyTapper() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_) != 0)
            return;
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(connection_, &xcb_test_id);
        if (!test || !test->present)
            return;
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        first_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, first_, static_cast<std::uint8_t>(count)), nullptr);
        if (!map)
            return;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        perCode_ = map->keysyms_per_keycode;
        keysyms_.assign(syms, syms + count * perCode_);
        std::free(map);
    }
    KeyTapper(const KeyTapper&) = delete;
    KeyTapper& operator=(const KeyTapper&) = delete;
    ~KeyTapper() { xcb_disconnect(connection_); }

    bool Ready() const { return !keysyms_.empty(); }
    // The key of a keysym on the first level, 0 when there is none.
    std::uint8_t Code(std::uint32_t keysym) const
    {
        for (std::size_t i = 0; perCode_ > 0 && i < keysyms_.size(); i += perCode_)
            if (keysyms_[i] == keysym)
                return static_cast<std::uint8_t>(first_ + i / perCode_);
        return 0;
    }
    // Presses and releases the key of `keysym`, with the key of `modifier` held when given.
    bool Tap(std::uint32_t keysym, std::uint32_t modifier = 0)
    {
        const std::uint8_t key = Code(keysym);
        const std::uint8_t held = modifier ? Code(modifier) : 0;
        if (key == 0 || (modifier && held == 0))
            return false;
        if (held)
            Send(XCB_KEY_PRESS, held);
        Send(XCB_KEY_PRESS, key);
        Send(XCB_KEY_RELEASE, key);
        if (held)
            Send(XCB_KEY_RELEASE, held);
        xcb_flush(connection_);
        return true;
    }

private:
    void Send(std::uint8_t type, std::uint8_t code)
    {
        xcb_test_fake_input(connection_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* connection_;
    std::uint8_t first_ = 0;
    std::size_t perCode_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
};

// Runs the event loop until `done` holds (false: it did not within `seconds`). The loop waits
// for events between the checks and never sleeps: the GUI thread answers pings all along.
inline bool WaitUntil(const std::function<bool()>& done, int seconds = 20)
{
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (SteadyClock::now() >= deadline)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Whether the X server sends the keyboard to w's window now: its input focus is on the window
// or inside it (Qt may call a window active before the window manager has given it the focus).
inline bool HoldsKeyboard(const QWidget* w)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* c = x11->connection();
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t at = focus ? focus->focus : 0;
    std::free(focus);
    const auto target = static_cast<xcb_window_t>(w->window()->winId());
    while (at != XCB_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT) {
        if (at == target)
            return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr);
        if (!tree)
            return false;
        at = tree->parent == tree->root ? XCB_NONE : tree->parent;
        std::free(tree);
    }
    return false;
}

} // namespace bench
