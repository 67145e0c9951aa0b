// Sent and posted messages. A send runs the receiver's procedure at once. A post becomes a Qt event
// for one object of the user-interface thread, so that whatever Qt loop runs there (the dialog's,
// a message box's, the save dialog's) dispatches it; the receiver is looked up only then, which
// drops posts to windows destroyed in the meantime.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "gui/application.h"
#include "hooks/user32_hooks.h"
#include "user32/window.h"
#include "win32.h"

namespace {

const QEvent::Type PostedMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct PostedMessage : QEvent {
    PostedMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
        : QEvent(PostedMessageType), hwnd(hwnd), msg(msg), wParam(wParam), lParam(lParam)
    {
    }
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

struct PostWaiter {
    UINT msg;
    QEventLoop *loop;
    bool seen;
};
std::vector<PostWaiter *> PostWaiters;

void DeliverPosted(const PostedMessage &posted)
{
    if (!LayerFindWindow(posted.hwnd))
        return;
    SendMessageA(posted.hwnd, posted.msg, posted.wParam, posted.lParam);
    for (PostWaiter *waiter : PostWaiters)
        if (waiter->msg == posted.msg && !waiter->seen) {
            waiter->seen = true;
            waiter->loop->quit();
        }
}

class MessagePump : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() != PostedMessageType)
            return QObject::event(e);
        DeliverPosted(*static_cast<PostedMessage *>(e));
        return true;
    }
};

std::atomic<MessagePump *> Pump{nullptr};

// Handles that a post from another thread may name; the window table itself is the user-interface
// thread's alone.
std::mutex LiveHandlesLock;
std::set<HWND> LiveHandles;

} // namespace

void LayerEnsureApplication(void)
{
    if (Pump.load())
        return;
    LayerEnsureQtApplication();
    Pump = new MessagePump;
}

void LayerMarkHandleLive(HWND hWnd, bool live)
{
    std::lock_guard<std::mutex> hold(LiveHandlesLock);
    if (live)
        LiveHandles.insert(hWnd);
    else
        LiveHandles.erase(hWnd);
}

LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    LayerWindow *window = LayerFindWindow(hWnd);
    if (!window)
        return 0;
    if (window->windowClass == WindowClass::Dialog)
        return LayerDialogMessage(window, Msg, wParam, lParam);
    return LayerControlMessage(window, Msg, wParam, lParam);
}

LRESULT SendDlgItemMessageA(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SendMessageA(item, Msg, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    MessagePump *pump = Pump.load();
    {
        std::lock_guard<std::mutex> hold(LiveHandlesLock);
        if (!pump || !LiveHandles.count(hWnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
    }
    QCoreApplication::postEvent(pump, new PostedMessage(hWnd, Msg, wParam, lParam));
    return TRUE;
}

void LayerProcessPostedMessages(void)
{
    LayerEnsureApplication();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool LayerWaitForPostedMessage(UINT msg, int timeoutMs)
{
    LayerEnsureApplication();
    QEventLoop loop;
    PostWaiter waiter{msg, &loop, false};
    PostWaiters.push_back(&waiter);
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(timeoutMs);
    loop.exec();
    std::erase(PostWaiters, &waiter);
    return waiter.seen;
}
