// SPDX-License-Identifier: GPL-3.0-or-later
/* xmapwatch: times how long a program takes to put a window on the screen.
 *
 * It listens on the root window for the MapNotify of a new top-level window
 * and reports the time in milliseconds, taken with the monotonic clock:
 *
 *   xmapwatch launch PROGRAM [ARGS...]   from exec to the program's first map;
 *                                        prints "PID MS CPU_MS", CPU_MS being the
 *                                        processor time the program had used by
 *                                        then, and leaves it running
 *   xmapwatch click X Y                  from a click at (X, Y) to the next map;
 *                                        prints "MS"
 *   xmapwatch focus WINDOW|none          gives the keyboard focus to a window,
 *                                        or to no window at all
 *   xmapwatch keys N GAP X Y W H WINDOW...
 *                                        N times, for each WINDOW in turn (the
 *                                        order turning too): gives it the focus
 *                                        and presses the "a" key ten times, GAP
 *                                        ms apart; prints "INDEX MS" a line, MS
 *                                        from a press to the first change of
 *                                        the rectangle X Y W H of that window
 *                                        (its glyph), INDEX the window's place
 *                                        in the list; a press that shows
 *                                        nothing within a second is counted
 *                                        on standard error and left out
 *
 * Polling tools look every half second or so; this one is woken by the X
 * server itself. Clicks go through the XTest extension, so the program sees
 * a real button press and release.
 */
#define _POSIX_C_SOURCE 200809L

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dirent.h>

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static const double TimeoutMs = 30000.0;

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static Display *open_display(void)
{
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "xmapwatch: cannot open the display\n");
        exit(2);
    }
    return display;
}

/* Listens for windows being mapped as children of the root window. */
static void watch_maps(Display *display)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
}

/* Waits for the MapNotify of a top-level window that is not override-redirect
 * (menus and tooltips are) and returns the time it was read. */
static double wait_for_map(Display *display, double started)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect
                && event.xmap.event == DefaultRootWindow(display))
                return now_ms();
        }
        const double left = TimeoutMs - (now_ms() - started);
        if (left <= 0) {
            fprintf(stderr, "xmapwatch: no window was mapped within %.0f ms\n", TimeoutMs);
            exit(3);
        }
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval wait = {(time_t)(left / 1000), (suseconds_t)((long)left % 1000 * 1000)};
        if (select(fd + 1, &readable, NULL, NULL, &wait) < 0 && errno != EINTR) {
            perror("xmapwatch: select");
            exit(2);
        }
    }
}

/* Processor time used so far by all threads of process `pid`, in ms, from the
 * scheduler's own nanosecond count. */
static double cpu_ms(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *tasks = opendir(path);
    if (!tasks)
        return -1;
    double total = 0;
    struct dirent *task;
    while ((task = readdir(tasks))) {
        if (task->d_name[0] == '.')
            continue;
        char stat_path[PATH_MAX];
        if (snprintf(stat_path, sizeof stat_path, "%s/%s/schedstat", path, task->d_name) >= (int)sizeof stat_path)
            continue; /* no task's path is that long */
        FILE *stat = fopen(stat_path, "r");
        unsigned long long ns = 0;
        if (stat) {
            if (fscanf(stat, "%llu", &ns) == 1)
                total += ns / 1e6;
            fclose(stat);
        }
    }
    closedir(tasks);
    return total;
}

static int launch(char **argv)
{
    Display *display = open_display();
    watch_maps(display);
    const double started = now_ms();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("xmapwatch: fork");
        return 2;
    }
    if (pid == 0) {
        close(ConnectionNumber(display));
        /* Whoever reads our answer must not wait for the program's output. */
        if (!freopen("/dev/null", "w", stdout))
            _exit(126);
        execvp(argv[0], argv);
        perror("xmapwatch: exec");
        _exit(127);
    }
    const double mapped = wait_for_map(display, started);
    printf("%d %.2f %.2f\n", (int)pid, mapped - started, cpu_ms(pid));
    return 0;
}

static int click(int x, int y)
{
    Display *display = open_display();
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        fprintf(stderr, "xmapwatch: the X server has no XTest extension\n");
        return 2;
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
    watch_maps(display); /* also waits until the pointer has moved */
    const double started = now_ms();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    const double mapped = wait_for_map(display, started);
    printf("%.2f\n", mapped - started);
    return 0;
}

static int focus(const char *window)
{
    Display *display = open_display();
    const Window target = strcmp(window, "none") == 0 ? None : (Window)strtoul(window, NULL, 0);
    XSetInputFocus(display, target, RevertToNone, CurrentTime);
    XSync(display, False);
    return 0;
}

/* A digest of what the rectangle shows now (FNV-1a over its pixels). */
static unsigned long long picture_of(Display *display, Window window, int x, int y, int w, int h)
{
    XImage *image = XGetImage(display, window, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) {
        fprintf(stderr, "xmapwatch: cannot read the window's picture\n");
        exit(2);
    }
    unsigned long long digest = 1469598103934665603ULL;
    const size_t size = (size_t)image->bytes_per_line * (size_t)image->height;
    for (size_t i = 0; i < size; ++i)
        digest = (digest ^ (unsigned char)image->data[i]) * 1099511628211ULL;
    XDestroyImage(image);
    return digest;
}

/* The picture is read as fast as the server answers: its own time is the
 * resolution of the figure, the same whatever program draws the glyph. The
 * windows take turns key by key, so that whatever else the machine does
 * weighs on all of them alike. */
static int keys(int count, int gap_ms, int x, int y, int w, int h, char **windows, int window_count)
{
    enum { Batch = 10 };
    Display *display = open_display();
    const KeyCode key = XKeysymToKeycode(display, XK_a);
    const struct timespec gap = {gap_ms / 1000, (long)(gap_ms % 1000) * 1000000L};
    /* A window that has just been given the focus shows its cursor a moment
     * later, and may take a key pressed before that for another window's. */
    const struct timespec settle = {0, 300 * 1000000L};
    int missed = 0;
    for (int i = 0; i < count; i += Batch) {
        for (int k = 0; k < window_count; ++k) {
            const int index = i / Batch % 2 ? window_count - 1 - k : k;
            const Window window = (Window)strtoul(windows[index], NULL, 0);
            XSetInputFocus(display, window, RevertToNone, CurrentTime);
            XSync(display, False);
            nanosleep(&settle, NULL);
            for (int j = i; j < i + Batch && j < count; ++j) {
                nanosleep(&gap, NULL);
                const unsigned long long before = picture_of(display, window, x, y, w, h);
                const double started = now_ms();
                XTestFakeKeyEvent(display, key, True, CurrentTime);
                XTestFakeKeyEvent(display, key, False, CurrentTime);
                XFlush(display);
                double shown = -1;
                while (shown < 0 && now_ms() - started < 1000)
                    if (picture_of(display, window, x, y, w, h) != before)
                        shown = now_ms() - started;
                if (shown < 0)
                    ++missed;
                else
                    printf("%d %.3f\n", index, shown);
            }
        }
    }
    if (missed > 0)
        fprintf(stderr, "xmapwatch: %d key presses showed nothing within a second\n", missed);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 9 && strcmp(argv[1], "keys") == 0)
        return keys(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]), atoi(argv[6]), atoi(argv[7]),
                    argv + 8, argc - 8);
    if (argc >= 3 && strcmp(argv[1], "launch") == 0)
        return launch(argv + 2);
    if (argc == 4 && strcmp(argv[1], "click") == 0)
        return click(atoi(argv[2]), atoi(argv[3]));
    if (argc == 3 && strcmp(argv[1], "focus") == 0)
        return focus(argv[2]);
    fprintf(stderr, "usage: xmapwatch launch PROGRAM [ARGS...] | click X Y | focus WINDOW|none"
                    " | keys N GAP_MS X Y W H WINDOW...\n");
    return 2;
}
