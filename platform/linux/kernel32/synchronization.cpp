// Unnamed events, waits on them, and the tick count.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "kernel32/objects.h"
#include "win32.h"

namespace {

// The lock guards signalled, and changed is notified when it becomes true. manualReset is set
// before the handle is handed out and not changed afterwards, so it needs no lock.
struct LayerEvent : LayerObject {
    bool manualReset = false;
    bool signalled = false;
    std::mutex lock;
    std::condition_variable changed;
};

// Sets the last error itself on a wrong handle, so callers just return their failure value.
LayerEvent *EventOf(HANDLE handle)
{
    LayerObject *object = LayerObjectOf(handle);
    if (object && object->kind == LayerObjectKind::Event)
        return static_cast<LayerEvent *>(object);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

} // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName)
{
    if (lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto *event = new (std::nothrow) LayerEvent;
    if (!event) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    event->kind = LayerObjectKind::Event;
    event->manualReset = bManualReset;
    event->signalled = bInitialState;
    SetLastError(ERROR_SUCCESS);
    // The conversion to the base comes before the one to HANDLE because LayerObjectOf casts the
    // bare address straight back to LayerObject.
    return static_cast<LayerObject *>(event);
}

BOOL SetEvent(HANDLE hEvent)
{
    LayerEvent *event = EventOf(hEvent);
    if (!event)
        return FALSE;
    std::lock_guard guard(event->lock);
    event->signalled = true;
    // A manual-reset event stays signalled, so every waiter may pass; otherwise one waiter
    // consumes the signal and waking more would be pointless.
    if (event->manualReset)
        event->changed.notify_all();
    else
        event->changed.notify_one();
    return TRUE;
}

BOOL ResetEvent(HANDLE hEvent)
{
    LayerEvent *event = EventOf(hEvent);
    if (!event)
        return FALSE;
    std::lock_guard guard(event->lock);
    event->signalled = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    LayerEvent *event = EventOf(hHandle);
    if (!event)
        return WAIT_FAILED;
    std::unique_lock guard(event->lock);
    // Tested under the lock before sleeping and after each wakeup, so an event already signalled
    // succeeds even with a timeout of 0, and spurious wakeups are ignored.
    const auto signalled = [&] { return event->signalled; };
    if (dwMilliseconds == INFINITE)
        event->changed.wait(guard, signalled);
    else if (!event->changed.wait_for(guard, std::chrono::milliseconds(dwMilliseconds), signalled))
        return WAIT_TIMEOUT;
    // Cleared while the lock is still held, so one SetEvent releases no more than one waiter.
    if (!event->manualReset)
        event->signalled = false;
    return WAIT_OBJECT_0;
}

BOOL LayerCloseEvent(HANDLE handle)
{
    delete EventOf(handle);
    return TRUE;
}

DWORD GetTickCount(void)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Wraps to 0 after 2^32 ms, about 49.7 days, so intervals should be taken by unsigned
    // subtraction.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
