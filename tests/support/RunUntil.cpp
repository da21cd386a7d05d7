/*
 * Pumps the calling thread's Qt event loop until the caller's predicate holds or the deadline
 * passes.
 */
#include "support/RunUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace LumiveilTest {

bool RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake;
    // Otherwise WaitForMoreEvents could block with no events, never rechecking the deadline.
    wake.start(20);
    while (!done()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace LumiveilTest
