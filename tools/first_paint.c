/* Waits for the first painted frame on an X display and says when it came.
 *
 *   first_paint COLOURS TIMEOUT   exits 0 once the screen shows more than COLOURS distinct
 *                                 colours (in a sample of it), 1 after TIMEOUT seconds
 *   first_paint                   prints the number of colours the screen shows now
 *
 * The display is $DISPLAY. A sample is every 8th pixel of every 8th row of the root window,
 * read in one request: a few milliseconds a look on Xvfb, against 30 ms for an `xwd` of the
 * screen, so a start is timed to within a few milliseconds. Built by tools/idle_profile.py. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

#define SLOTS 16384 /* a power of two, above the samples of a 1024x1024 screen */
static uint32_t seen[SLOTS];
static unsigned char used[SLOTS];

static int colours(Display* d, Window root, int w, int h) {
  XImage* img = XGetImage(d, root, 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!img) return 0;
  memset(used, 0, sizeof used);
  int n = 0;
  for (int y = 0; y < h; y += 8)
    for (int x = 0; x < w; x += 8) {
      const uint32_t p = (uint32_t)XGetPixel(img, x, y);
      uint32_t i = (p * 2654435761u) & (SLOTS - 1);
      while (used[i] && seen[i] != p) i = (i + 1) & (SLOTS - 1);
      if (!used[i]) {
        used[i] = 1;
        seen[i] = p;
        ++n;
      }
    }
  XDestroyImage(img);
  return n;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "first_paint: cannot open the display\n");
    return 2;
  }
  Window root = DefaultRootWindow(d);
  XWindowAttributes a;
  XGetWindowAttributes(d, root, &a);
  if (argc < 3) {
    printf("%d\n", colours(d, root, a.width, a.height));
    return 0;
  }
  const int before = atoi(argv[1]);
  const double timeout = atof(argv[2]), start = seconds();
  const struct timespec pause = {0, 1000000};
  while (seconds() - start < timeout) {
    if (colours(d, root, a.width, a.height) > before) return 0;
    nanosleep(&pause, NULL);
  }
  return 1;
}
