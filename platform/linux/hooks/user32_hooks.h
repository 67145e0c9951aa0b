#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32.h"

struct LayerMessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT style;
};

// While an answer is set, MessageBoxA shows nothing: it records the call and returns
// answer(call). An empty function restores real boxes. Setting an answer clears the record.
void LayerAnswerMessageBoxes(std::function<int(const LayerMessageBoxCall &)> answer);
const std::vector<LayerMessageBoxCall> &LayerMessageBoxCalls(void);

// Dispatches the posted messages that are waiting, as a modal loop would, for tests without one.
void LayerProcessPostedMessages(void);
// Runs the user-interface thread's events until a posted message msg has been dispatched, or
// timeoutMs have passed; true when it was dispatched.
bool LayerWaitForPostedMessage(UINT msg, int timeoutMs);

// How often MessageBeep has sounded since the process started.
int LayerBeepCount(void);
// The cursor that the default handling of WM_SETCURSOR last showed.
HCURSOR LayerShownCursor(void);

// Resources that tests supply in place of the program's (dialog templates, bitmaps, icon and
// cursor groups with their images), in the Win32 resource formats; they win over the compiled
// table until cleared.
void LayerAddResource(WORD type, WORD id, std::vector<BYTE> data);
void LayerClearAddedResources(void);

// Called with the dialog, from inside its modal loop, once each DialogBoxParamA's loop runs; the
// test drives the dialog from there and must end it. An empty function stops it.
void LayerOnDialogLoop(std::function<void(HWND)> run);

// What a user does, delivered through Qt as the real input would be. The pointer and clicks land
// on whatever is at the centre of the window (a static without SS_NOTIFY lets them through to its
// dialog); keys go to the window with the keyboard focus.
void LayerPointAt(HWND hWnd);
void LayerClickControl(HWND hWnd);
// Virtual-key codes: letters and digits as their characters, and the ones below.
enum : UINT {
    LAYER_VK_TAB = 0x09,
    LAYER_VK_RETURN = 0x0D,
    LAYER_VK_ESCAPE = 0x1B,
    LAYER_VK_SPACE = 0x20,
    LAYER_VK_UP = 0x26,
    LAYER_VK_DOWN = 0x28,
    LAYER_VK_F4 = 0x73,
};
void LayerPressKey(UINT virtualKey, bool alt = false, bool control = false);
// Puts text (UTF-8, any bytes, NULs included) on the clipboard, as another program's copy would;
// Ctrl+V then pastes it.
void LayerPutOnClipboard(const std::string &text);
// The caption's close box (or the window manager's close).
void LayerCloseBox(HWND hWnd);

// How a window looks: its pixels as 0xAARRGGBB, row by row from the top.
struct LayerImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Paints the window now (statics ask their parent for colours as they paint).
LayerImage LayerRenderWindow(HWND hWnd);
// The pixels of a bitmap (IMAGE_BITMAP) or icon or cursor (IMAGE_ICON, IMAGE_CURSOR) handle.
LayerImage LayerImageOf(HANDLE image, UINT type);
bool LayerCursorHotspot(HCURSOR cursor, int *x, int *y);
// The icon that the window's frame shows, at its own size.
LayerImage LayerWindowIcon(HWND hWnd);

struct LayerWindowState {
    bool visible;
    RECT rect; // in the parent's client area for a child, on the screen for a top-level window
    bool topMost, minimizeBox, maximizeBox, closeBox, resizable;
};
LayerWindowState LayerStateOf(HWND hWnd);
