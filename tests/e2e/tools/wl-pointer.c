/* A pointer for a compositor that has none (a headless sway): a virtual pointer device,
 * driven by lines on standard input, each answered "ok" once the compositor has taken it.
 *
 *     wl-pointer WIDTH HEIGHT
 *
 * move X Y      the pointer to X,Y of a WIDTH x HEIGHT layout
 * press B       button B down (1 left, 2 middle, 3 right, as X numbers them)
 * release B     button B up
 *
 * One device for the whole run: the seat shows a pointer only while a device is there, and
 * a menu opened by a click closes when its pointer goes. */

#include "virtual-pointer-client.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static int button_code(int button) {
    switch (button) {
    case 1:
        return BTN_LEFT;
    case 2:
        return BTN_MIDDLE;
    case 3:
        return BTN_RIGHT;
    default:
        return -1;
    }
}

/* Carries out one command line; the error's text, or NULL. */
static const char* perform(struct zwlr_virtual_pointer_v1* pointer, const char* line,
                           unsigned width, unsigned height) {
    char word[16];
    int a = 0, b = 0;
    int fields = sscanf(line, "%15s %d %d", word, &a, &b);
    if (fields == 3 && strcmp(word, "move") == 0) {
        if (a < 0 || b < 0 || (unsigned)a >= width || (unsigned)b >= height)
            return "outside the layout";
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)a, (uint32_t)b, width,
                                                height);
    } else if (fields == 2 && (strcmp(word, "press") == 0 || strcmp(word, "release") == 0)) {
        int code = button_code(a);
        if (code < 0) return "no such button";
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), (uint32_t)code,
                                       strcmp(word, "press") == 0
                                           ? WL_POINTER_BUTTON_STATE_PRESSED
                                           : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        return "unknown command";
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    return NULL;
}

int main(int argc, char** argv) {
    unsigned width = 0, height = 0;
    if (argc != 3 || sscanf(argv[1], "%u", &width) != 1 || sscanf(argv[2], "%u", &height) != 1 ||
        width == 0 || height == 0) {
        fprintf(stderr, "usage: wl-pointer WIDTH HEIGHT\n");
        return 2;
    }
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wl-pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "wl-pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "wl-pointer: the compositor refused the pointer\n");
        return 1;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    printf("ready\n");
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        const char* error = perform(pointer, line, width, height);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "wl-pointer: the compositor closed the connection\n");
            return 1;
        }
        if (error)
            printf("error: %s\n", error);
        else
            printf("ok\n");
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(manager);
    wl_display_disconnect(display);
    return 0;
}
