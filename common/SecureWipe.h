#pragma once

// Overwriting secrets (passwords) in memory that the code owns, once they are no longer needed,
// with writes the compiler may not drop as dead stores (explicit_bzero).
//
// Qt's strings share their buffers between copies. A string whose buffer it alone holds is
// zeroed in place and left empty, its (zeroed) buffer kept until the string goes; a string that
// shares its buffer with copies elsewhere only lets go of it, since those copies are still in
// use: the last holder's wipe zeroes it. So every holder of a password wipes its own copy.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

namespace Hardening {

void SecureWipe(void* data, std::size_t size);
void SecureWipe(QString& text);
void SecureWipe(QByteArray& bytes);
void SecureWipe(std::string& text);

// Wipes a string when the scope ends, on every path out of it.
template <class Text> class CWipeOnExit {
public:
    explicit CWipeOnExit(Text& text)
        : m_text(text)
    {
    }
    ~CWipeOnExit() { SecureWipe(m_text); }
    CWipeOnExit(const CWipeOnExit&) = delete;
    CWipeOnExit& operator=(const CWipeOnExit&) = delete;

private:
    Text& m_text;
};

} // namespace Hardening
