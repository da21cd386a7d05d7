#include "common/SecureWipe.h"

#include <cstring>

namespace Hardening {

void SecureWipe(void* data, std::size_t size)
{
    if (data && size > 0)
        ::explicit_bzero(data, size);
}

void SecureWipe(QString& text)
{
    // isDetached() is false for shared buffers and for literals in read-only memory alike:
    // neither may be written.
    if (text.isDetached()) {
        // The whole capacity: a value that was shortened leaves characters past size().
        SecureWipe(text.data(), std::size_t(text.capacity()) * sizeof(QChar));
        text.truncate(0);
    } else {
        text.clear();
    }
}

void SecureWipe(QByteArray& bytes)
{
    if (bytes.isDetached()) {
        SecureWipe(bytes.data(), std::size_t(bytes.capacity()));
        bytes.truncate(0);
    } else {
        bytes.clear();
    }
}

void SecureWipe(std::string& text)
{
    SecureWipe(text.data(), text.capacity());
    text.clear();
}

} // namespace Hardening
