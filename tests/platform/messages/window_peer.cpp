// A window of the class given on the command line, in a process of its own, for the
// cross-process tests. It answers the registered message named on the command line with
// 10 * (how many it has received) + wParam, prints "ready" once the window exists, and ends
// when its standard input closes. With --hang its thread never pumps messages.
//
// usage: lumiveil_window_peer <class> <message name> [--hang]

#include "platform/messages/Messages.h"
#include "platform/messages/Window.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

class CountingWindow : public Platform::CWindow {
public:
    explicit CountingWindow(Platform::UINT message)
        : m_message(message)
    {
    }

protected:
    Platform::LRESULT WindowProc(Platform::UINT message, Platform::WPARAM wParam, Platform::LPARAM) override
    {
        if (message != m_message)
            return 0;
        ++m_count;
        return static_cast<Platform::LRESULT>(10 * m_count + wParam);
    }

private:
    Platform::UINT m_message;
    int m_count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool hang = argc > 3 && QByteArray(argv[3]) == "--hang";
    CountingWindow window(Platform::RegisterWindowMessage(QString::fromLocal8Bit(argv[2])));
    QString error;
    if (!window.Create(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    char buffer[64];
    if (hang) {
        // Blocks without ever looking at the message queue, like a hung user-interface thread.
        while (::read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) { }
        return 0;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        if (::read(STDIN_FILENO, buffer, sizeof(buffer)) <= 0) {
            input.setEnabled(false);
            Platform::PostQuitMessage(0);
        }
    });
    Platform::MSG msg;
    while (Platform::GetMessage(&msg))
        Platform::DispatchMessage(&msg);
    window.DestroyWindow();
    return 0;
}
