#pragma once
// A key pressed through XTEST from a thread of the test's own, the moment a window of a given
// title takes the keyboard. Include it after every Qt header (the X headers define Bool, Status
// and None).

#include <QString>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// Presses a key (Esc unless told), as the user does, the moment the X keyboard focus is in a
// window titled title (the auto-typing run has activated it and waits there; a box of the program
// has just taken the keyboard), from a thread of its own: the program may be busy until then. The
// key stays down (the test lets it up), or with tap comes up at once.
class KeyInto {
public:
    explicit KeyInto(const QString& title, KeySym keysym = XK_Escape, bool tap = false)
        : thread_([this, name = title.toStdString(), keysym, tap] {
              Display* x = XOpenDisplay(nullptr);
              if (!x)
                  return;
              const KeyCode key = XKeysymToKeycode(x, keysym);
              while (!stop_) {
                  Window focus = 0;
                  int revert = 0;
                  XGetInputFocus(x, &focus, &revert);
                  if (focus != 0 && focus != PointerRoot && TitleUp(x, focus) == name) {
                      XTestFakeKeyEvent(x, key, True, CurrentTime);
                      if (tap)
                          XTestFakeKeyEvent(x, key, False, CurrentTime);
                      XSync(x, False);
                      pressed_ = true;
                      break;
                  }
                  XSync(x, False);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
              // The connection stays until the test is done with the key (the test lets it up).
              while (!stop_)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              XCloseDisplay(x);
          })
    {
    }
    ~KeyInto()
    {
        stop_ = true;
        thread_.join();
    }
    bool Pressed() const { return pressed_; }

private:
    // The name of the window or of the nearest of its parents that has one.
    static std::string TitleUp(Display* x, Window w)
    {
        for (; w != 0;) {
            char* name = nullptr;
            if (XFetchName(x, w, &name) && name) {
                std::string s = name;
                XFree(name);
                return s;
            }
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(x, w, &root, &parent, &children, &count))
                return {};
            if (children)
                XFree(children);
            w = parent == root ? 0 : parent;
        }
        return {};
    }

    std::atomic<bool> stop_{false};
    std::atomic<bool> pressed_{false};
    std::thread thread_;
};

