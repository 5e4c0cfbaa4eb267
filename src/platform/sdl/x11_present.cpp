// Showing the software renderer's pictures in an X11 window through MIT-SHM, without a round trip.
#include "platform/sdl/x11_present.h"

#include <SDL.h>

#ifdef GEMTAP_X11_PRESENT

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>

namespace gt {

namespace {

// XShmAttach's failure comes back as an X error, which Xlib hands to one process-wide
// handler: this one notes it, and is in place only around the attach and its XSync.
bool gAttachRefused = false;
int noteAttachError(Display*, XErrorEvent*) {
  gAttachRefused = true;
  return 0;
}

}  // namespace

struct X11Presenter::State {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  // The last pictures put may not have been read by the server yet, since `sentAt`.
  bool unread = false;
  std::chrono::steady_clock::time_point sentAt;
  unsigned long waits = 0;

  // The current picture: its image, segment and surface, made and let go together. Kept
  // in one place: the image points at its segment's description.
  struct Picture {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    SDL_Surface* surface = nullptr;
  };
  std::unique_ptr<Picture> now = std::make_unique<Picture>();

  ~State() {
    drop(display, *now);
    if (gc) XFreeGC(display, gc);
  }

  // The server keeps its own mapping of the segment until it has processed the detach,
  // which comes after every put sent: no need to wait for it.
  static void drop(Display* display, Picture& p) {
    if (p.surface) SDL_FreeSurface(p.surface);
    if (p.image) {
      if (p.image->data) {
        XShmDetach(display, &p.shm);
        shmdt(p.shm.shmaddr);
        p.image->data = nullptr;
      }
      XDestroyImage(p.image);
      XFlush(display);
    }
    p = Picture{};
  }

  // A new picture of that size; the current one goes only once it is made.
  bool make(int w, int h, std::string* why) {
    auto p = std::make_unique<Picture>();
    if (!attach(*p, w, h, why)) {
      drop(display, *p);
      return false;
    }
    drop(display, *now);
    now = std::move(p);
    return true;
  }

  bool attach(Picture& p, int w, int h, std::string* why) {
    p.image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                              &p.shm, static_cast<unsigned>(w), static_cast<unsigned>(h));
    if (!p.image) {
      *why = "XShmCreateImage failed";
      return false;
    }
    XImage& image = *p.image;
    const bool littleEndian = SDL_BYTEORDER == SDL_LIL_ENDIAN;
    const Uint32 format = SDL_MasksToPixelFormatEnum(
        image.bits_per_pixel, static_cast<Uint32>(image.red_mask),
        static_cast<Uint32>(image.green_mask), static_cast<Uint32>(image.blue_mask), 0);
    if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_BYTESPERPIXEL(format) < 2 ||
        (image.byte_order == LSBFirst) != littleEndian) {
      *why = "the visual's pixels (" + std::to_string(image.bits_per_pixel) +
             " bits a pixel) are not ones SDL draws";
      return false;
    }
    p.shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image.bytes_per_line) * image.height,
                         IPC_CREAT | 0600);
    if (p.shm.shmid < 0) {
      *why = "no shared memory segment";
      return false;
    }
    void* at = shmat(p.shm.shmid, nullptr, 0);
    bool refused = at == reinterpret_cast<void*>(-1);
    if (!refused) {
      p.shm.shmaddr = static_cast<char*>(at);
      p.shm.readOnly = False;
      XSync(display, False);  // errors of earlier requests are not this attach's
      gAttachRefused = false;
      auto previous = XSetErrorHandler(noteAttachError);
      XShmAttach(display, &p.shm);
      XSync(display, False);
      XSetErrorHandler(previous);
      refused = gAttachRefused;
      if (refused) shmdt(at);
    }
    // Marked for removal at once, so that it goes once both sides have let go, even if
    // the game is killed.
    shmctl(p.shm.shmid, IPC_RMID, nullptr);
    if (refused) {
      *why = "the X server cannot attach a shared memory segment";
      return false;
    }
    image.data = p.shm.shmaddr;
    p.surface = SDL_CreateRGBSurfaceWithFormatFrom(image.data, w, h, image.bits_per_pixel,
                                                   image.bytes_per_line, format);
    if (p.surface) return true;
    *why = std::string("no surface: ") + SDL_GetError();
    return false;
  }
};

std::unique_ptr<X11Presenter> X11Presenter::open(SDL_Window* window, std::string* why) {
  auto refuse = [why](const char* reason) {
    *why = reason;
    return nullptr;
  };
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
    return refuse("not an X11 window");
  auto s = std::make_unique<State>();
  s->display = info.info.x11.display;
  s->window = info.info.x11.window;
  int major = 0, minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(s->display, &major, &minor, &pixmaps))
    return refuse("the X server has no MIT-SHM");
  XWindowAttributes a;
  if (!XGetWindowAttributes(s->display, s->window, &a)) return refuse("no window attributes");
  // SDL opens its windows on a DirectColor visual where there is one (its colour map a
  // straight ramp), else TrueColor: pixels by masks either way, as its own framebuffer.
  if (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor)
    return refuse("neither a TrueColor nor a DirectColor visual");
  s->visual = a.visual;
  s->depth = a.depth;
  XGCValues gcv{};
  gcv.graphics_exposures = False;
  s->gc = XCreateGC(s->display, s->window, GCGraphicsExposures, &gcv);
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (!s->make(std::max(1, w), std::max(1, h), why)) return nullptr;
  return std::unique_ptr<X11Presenter>(new X11Presenter(std::move(s)));
}

X11Presenter::X11Presenter(std::unique_ptr<State> s) : s_(std::move(s)) {}

X11Presenter::~X11Presenter() = default;

SDL_Surface* X11Presenter::surface() const {
  return s_->now->surface;
}

bool X11Presenter::fits(int width, int height) const {
  const SDL_Surface* p = s_->now->surface;
  return p && p->w == width && p->h == height;
}

bool X11Presenter::resize(int width, int height, std::string* why) {
  return s_->make(std::max(1, width), std::max(1, height), why);
}

void X11Presenter::beforeDraw() {
  State& s = *s_;
  if (!s.unread) return;
  s.unread = false;
  if (std::chrono::steady_clock::now() - s.sentAt >= kReadWithin) return;
  // Drawn again soon after (an animation, a tap): the round trip makes sure the server has
  // processed every put, which it does in order.
  ++s.waits;
  XSync(s.display, False);
}

void X11Presenter::show(const SDL_Rect* rects, int count) {
  State& s = *s_;
  XImage* image = s.now->image;
  if (!image) return;
  const SDL_Rect whole{0, 0, image->width, image->height};
  if (count == 0) {
    rects = &whole;
    count = 1;
  }
  for (int i = 0; i < count; ++i) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&rects[i], &whole, &r)) continue;
    XShmPutImage(s.display, s.window, s.gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                 static_cast<unsigned>(r.h), False);
  }
  XFlush(s.display);
  s.unread = true;
  s.sentAt = std::chrono::steady_clock::now();
}

bool X11Presenter::waitForEvents(int ms, int alsoFd) {
  using Clock = std::chrono::steady_clock;
  State& s = *s_;
  XFlush(s.display);
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // What Xlib has read already would not wake a poll of the connection.
    if (XEventsQueued(s.display, QueuedAlready) > 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
      return true;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p[2] = {{ConnectionNumber(s.display), POLLIN, 0}, {alsoFd, POLLIN, 0}};
    const int r = ::poll(p, alsoFd >= 0 ? 2 : 1, static_cast<int>(left));
    // A signal, a broken connection or any other failure: the window's poll is to see to
    // it (SDL's pump, or the quit a signal asked for).
    if (r < 0 || (r > 0 && (p[0].revents & (POLLERR | POLLHUP | POLLNVAL)))) return true;
    if (r > 0 && alsoFd >= 0 && p[1].revents != 0) return true;
    if (r == 0) return false;
    XEventsQueued(s.display, QueuedAfterReading);
  }
}

unsigned long X11Presenter::waits() const {
  return s_->waits;
}

}  // namespace gt

#else  // no X11 in this build: SDL's window surface always

namespace gt {

struct X11Presenter::State {};

std::unique_ptr<X11Presenter> X11Presenter::open(SDL_Window*, std::string* why) {
  *why = "built without X11";
  return nullptr;
}
X11Presenter::X11Presenter(std::unique_ptr<State> s) : s_(std::move(s)) {}
X11Presenter::~X11Presenter() = default;
SDL_Surface* X11Presenter::surface() const {
  return nullptr;
}
bool X11Presenter::fits(int, int) const {
  return false;
}
bool X11Presenter::resize(int, int, std::string*) {
  return false;
}
void X11Presenter::beforeDraw() {}
void X11Presenter::show(const SDL_Rect*, int) {}
bool X11Presenter::waitForEvents(int, int) {
  return true;
}
unsigned long X11Presenter::waits() const {
  return 0;
}

}  // namespace gt

#endif
