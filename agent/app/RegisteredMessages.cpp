/*
 * Registers the table's message names with the platform and gives back their numbers in this
 * process.
 */
#include "agent/app/RegisteredMessages.h"

#include "platform/messages/Messages.h"

#include <mutex>

namespace App::Messages {

void RegisterAll()
{
    // call_once makes repeated or concurrent calls register nothing more.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const char* name : kAll)
            Platform::RegisterWindowMessage(QString::fromLatin1(name));
    });
}

Platform::UINT Number(const char* name)
{
    return Platform::RegisterWindowMessage(QString::fromLatin1(name));
}

} // namespace App::Messages
