#pragma once

// A loopback web server with the pages the host tests load: small complete pages, a page
// that never answers, one that stays loading, one that stays interactive, one worked through
// the screencast's input.

#include <QString>

#include <memory>

namespace BrowserHostTest {

class CTestPages {
public:
    CTestPages();
    ~CTestPages();
    QString url(const char* path) const;
    int port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace BrowserHostTest
