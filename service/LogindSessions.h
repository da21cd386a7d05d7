#pragma once

// The active graphical sessions as logind knows them (sd-login). Without logind (no systemd
// as init) there are none.

#include "service/SessionSource.h"

namespace Service {

class CLogindSessions : public ISessionSource {
public:
    QList<GraphicalSession> ActiveSessions() override;
};

} // namespace Service
