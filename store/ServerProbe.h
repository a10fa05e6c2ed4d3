#pragma once

#include <QString>
#include <chrono>

namespace hvq
{

// False only when a TCP connection to host:port neither opened nor failed
// within `timeout`: the host drops what is sent to it (switched off behind a
// router, a firewall). The Firebird client would wait minutes for it, with
// the program frozen. A refusal or an unknown name gives true: the client
// finds that out at once and says so in its own words.
bool serverAnswersWithin(const QString &host, int port, std::chrono::milliseconds timeout);

} // namespace hvq
