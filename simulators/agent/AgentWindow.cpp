/*
 * Receives WM_COPYDATA through a window procedure that finds its AgentWindow in the window's user
 * data. listen registers the class, makes the window and then stores the pointer; from then on
 * each record is printed before it is answered.
 */
#include "simulators/agent/AgentWindow.h"

#include "simulators/agent/HandoffRecordText.h"

#include <cstdio>
#include <string>

#include <windows.h>

namespace {

const wchar_t windowClass[] = L"VeskarAgentStandIn";

LRESULT CALLBACK agentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creation messages arrive before the user data is set, so they must go to the default
    // procedure without touching the agent.
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    const auto *agent
        = reinterpret_cast<const AgentWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(lParam);
    // The record is copied and printed first, because the sender's data is valid only while this
    // message is handled, and a hanging agent must still report it.
    handoffRecordText::printRecord(quint32(data->dwData),
        QByteArray(static_cast<const char *>(data->lpData), int(data->cbData)));
    if (!agent->result) {
        // The sender waits until it gives up; this agent never answers.
        for (;;)
            Sleep(INFINITE);
    }
    return LRESULT(*agent->result);
}

} // namespace

AgentWindow::AgentWindow(std::optional<quint32> result)
    : result(result)
{
}

AgentWindow::~AgentWindow()
{
    // DestroyWindow works only on the thread that made the window.
    if (m_window)
        DestroyWindow(static_cast<HWND>(m_window));
}

bool AgentWindow::listen(const QString &title)
{
    WNDCLASSW kind {};
    kind.lpfnWndProc = agentProcedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.lpszClassName = windowClass;
    RegisterClassW(&kind);
    const std::wstring name = title.toStdWString();
    // A top-level window, never shown: FindWindowW finds it, a message-only window it would not.
    const HWND window = CreateWindowExW(0, windowClass, name.c_str(), WS_OVERLAPPEDWINDOW, 0, 0,
        100, 100, nullptr, nullptr, kind.hInstance, nullptr);
    if (!window) {
        std::fprintf(stderr, "veskar-agent: cannot make the window %s: error %lu\n",
            qPrintable(title), GetLastError());
        return false;
    }
    // The window keeps a plain pointer to this object, which must therefore stay in place while
    // the window exists.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_window = window;
    handoffRecordText::printLine("listening on window " + title.toLocal8Bit());
    return true;
}
