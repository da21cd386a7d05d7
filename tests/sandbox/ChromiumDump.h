#pragma once

// Drives a fixture page of the sandbox in real headless Chromium: the page does what a person
// would, writes what it saw as JSON into <pre id="result"> and keeps loading (its "gate" frame)
// until it is done, so that --dump-dom waits for the result.

#include <QJsonObject>
#include <QString>

namespace SandboxTest {

inline constexpr char kChromium[] = "/usr/bin/chromium";

// Whether kChromium is there to run.
bool hasChromium();
// The document Chromium ends with after loading url (a fresh profile); empty with *error set
// when Chromium did not finish within timeoutMs.
QString dumpDom(const QString& url, int timeoutMs, QString* error);
// The JSON object of the page's <pre id="result">; empty when there is none.
QJsonObject resultOf(const QString& dom);

} // namespace SandboxTest
