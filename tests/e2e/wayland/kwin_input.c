// A person's pointer and keyboard in a KWin Wayland session: input sent through KWin's
// org_kde_kwin_fake_input protocol enters the compositor where a real device's would, so KWin
// routes it to Wayland and Xwayland windows alike with its own pointer, focus and stacking.
// (XTEST inside Xwayland would reach X clients directly and skip all of that.)
//
// Reads commands from standard input, one a line, and writes "done N COMMAND" (or
// "error N COMMAND: why") to standard output once KWin has taken the request:
//   move X Y          the pointer to X,Y (screen pixels)
//   press B           button B down (left, middle, right)
//   release B         button B up
//   click B           press and release
//   key NAME…         each key pressed and released; NAME+NAME… held together (ctrl+q)
//   type TEXT         the characters of TEXT on a US keyboard
// KWin asks nothing when KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 is in its environment.
#define _POSIX_C_SOURCE 200809L
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct wl_display* display;
static struct org_kde_kwin_fake_input* input;
static uint32_t version;

static void on_global(void* data, struct wl_registry* registry, uint32_t name,
    const char* interface, uint32_t offered)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        version = offered < 4 ? offered : 4;
        input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version);
    }
}

static void on_global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = { on_global, on_global_remove };

// A key or button held for a person's fraction of a second: toolkits that debounce or look at
// press times see an ordinary press.
static void hold(long milliseconds)
{
    struct timespec time = { milliseconds / 1000, (milliseconds % 1000) * 1000000L };
    nanosleep(&time, NULL);
}

// Every request is followed by a round trip: when it returns, KWin has handled the request,
// so "done" means the input is in the compositor.
static int flushed(void)
{
    return wl_display_roundtrip(display) >= 0;
}

static int button_code(const char* name, uint32_t* code)
{
    if (!strcmp(name, "left") || !strcmp(name, "1"))
        *code = BTN_LEFT;
    else if (!strcmp(name, "middle") || !strcmp(name, "2"))
        *code = BTN_MIDDLE;
    else if (!strcmp(name, "right") || !strcmp(name, "3"))
        *code = BTN_RIGHT;
    else
        return 0;
    return 1;
}

struct named_key {
    const char* name;
    uint32_t code;
};

static const struct named_key named_keys[] = { { "Return", KEY_ENTER }, { "Escape", KEY_ESC },
    { "Tab", KEY_TAB }, { "BackSpace", KEY_BACKSPACE }, { "space", KEY_SPACE },
    { "Delete", KEY_DELETE }, { "Up", KEY_UP }, { "Down", KEY_DOWN }, { "Left", KEY_LEFT },
    { "Right", KEY_RIGHT }, { "Home", KEY_HOME }, { "End", KEY_END }, { "super", KEY_LEFTMETA },
    { "ctrl", KEY_LEFTCTRL }, { "alt", KEY_LEFTALT }, { "shift", KEY_LEFTSHIFT }, { "F4", KEY_F4 },
    { NULL, 0 } };

static const uint32_t letter_keys[26] = { KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H,
    KEY_I, KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U,
    KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z };
static const uint32_t digit_keys[10]
    = { KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9 };

// The key that types `c` on a US keyboard, and whether shift is held for it.
static int character_key(char c, uint32_t* code, int* shifted)
{
    static const char plain[] = " ,.-/;'=";
    static const uint32_t plain_codes[] = { KEY_SPACE, KEY_COMMA, KEY_DOT, KEY_MINUS, KEY_SLASH,
        KEY_SEMICOLON, KEY_APOSTROPHE, KEY_EQUAL };
    static const char with_shift[] = "!?:_\"";
    static const uint32_t with_shift_codes[]
        = { KEY_1, KEY_SLASH, KEY_SEMICOLON, KEY_MINUS, KEY_APOSTROPHE };
    *shifted = 0;
    if (c >= 'a' && c <= 'z') {
        *code = letter_keys[c - 'a'];
    } else if (c >= 'A' && c <= 'Z') {
        *code = letter_keys[c - 'A'];
        *shifted = 1;
    } else if (c >= '0' && c <= '9') {
        *code = digit_keys[c - '0'];
    } else if (c && strchr(plain, c)) {
        *code = plain_codes[strchr(plain, c) - plain];
    } else if (c && strchr(with_shift, c)) {
        *code = with_shift_codes[strchr(with_shift, c) - with_shift];
        *shifted = 1;
    } else {
        return 0;
    }
    return 1;
}

static int key_code(const char* name, uint32_t* code)
{
    for (const struct named_key* key = named_keys; key->name; ++key) {
        if (!strcmp(key->name, name)) {
            *code = key->code;
            return 1;
        }
    }
    int shifted;
    return strlen(name) == 1 && character_key(name[0], code, &shifted) && !shifted;
}

static int send_key(uint32_t code, int down)
{
    org_kde_kwin_fake_input_keyboard_key(
        input, code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    return flushed();
}

static int send_button(uint32_t code, int down)
{
    org_kde_kwin_fake_input_button(
        input, code, down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    return flushed();
}

// One chord: "ctrl+q" holds ctrl, presses q, lets both go.
static const char* chord(char* keys)
{
    uint32_t codes[8];
    int count = 0;
    for (char *save = NULL, *name = strtok_r(keys, "+", &save); name;
         name = strtok_r(NULL, "+", &save)) {
        if (count == 8)
            return "more than 8 keys in a chord";
        if (!key_code(name, &codes[count++]))
            return "unknown key";
    }
    for (int i = 0; i < count; ++i) {
        if (!send_key(codes[i], 1))
            return "the connection to KWin broke";
        hold(30);
    }
    for (int i = count - 1; i >= 0; --i) {
        if (!send_key(codes[i], 0))
            return "the connection to KWin broke";
        hold(20);
    }
    return NULL;
}

// Carries out one command: NULL when done, else why not.
static const char* run(char* line)
{
    char* rest = line + strcspn(line, " ");
    if (*rest)
        *rest++ = '\0';
    uint32_t code;
    if (!strcmp(line, "move")) {
        double x, y;
        if (sscanf(rest, "%lf %lf", &x, &y) != 2)
            return "move X Y";
        org_kde_kwin_fake_input_pointer_motion_absolute(
            input, wl_fixed_from_double(x), wl_fixed_from_double(y));
        return flushed() ? NULL : "the connection to KWin broke";
    }
    if (!strcmp(line, "press") || !strcmp(line, "release") || !strcmp(line, "click")) {
        if (!button_code(rest, &code))
            return "unknown button";
        if (line[0] != 'r' && !send_button(code, 1))
            return "the connection to KWin broke";
        if (line[0] == 'c')
            hold(60);
        if (line[0] != 'p' && !send_button(code, 0))
            return "the connection to KWin broke";
        return NULL;
    }
    if (!strcmp(line, "key")) {
        for (char *save = NULL, *keys = strtok_r(rest, " ", &save); keys;
             keys = strtok_r(NULL, " ", &save)) {
            const char* error = chord(keys);
            if (error)
                return error;
        }
        return NULL;
    }
    if (!strcmp(line, "type")) {
        for (const char* c = rest; *c; ++c) {
            int shifted;
            if (!character_key(*c, &code, &shifted))
                return "a character not on a US keyboard";
            if ((shifted && !send_key(KEY_LEFTSHIFT, 1)) || !send_key(code, 1))
                return "the connection to KWin broke";
            hold(20);
            if (!send_key(code, 0) || (shifted && !send_key(KEY_LEFTSHIFT, 0)))
                return "the connection to KWin broke";
            hold(30);
        }
        return NULL;
    }
    return "unknown command";
}

int main(void)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwin_input: no Wayland display (WAYLAND_DISPLAY=%s)\n",
            getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!input || version < 4) {
        fprintf(stderr,
            "kwin_input: KWin offers no org_kde_kwin_fake_input of version 4 "
            "(absolute motion and keys)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(input, "Tidemark tests", "a person's pointer and keys");
    if (!flushed()) {
        fprintf(stderr, "kwin_input: KWin refused the fake input\n");
        return 1;
    }
    printf("ready\n");
    char line[4096];
    for (unsigned count = 1; fgets(line, sizeof line, stdin); ++count) {
        line[strcspn(line, "\n")] = '\0';
        char command[4096];
        memcpy(command, line, sizeof command);
        const char* error = run(line);
        if (error)
            printf("error %u %s: %s\n", count, command, error);
        else
            printf("done %u %s\n", count, command);
        if (wl_display_get_error(display)) {
            fprintf(stderr, "kwin_input: KWin closed the connection (error %d)\n",
                wl_display_get_error(display));
            return 1;
        }
    }
    return 0;
}
