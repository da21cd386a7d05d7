#include "agent/server/ValidationQuery.h"

#include "agent/server/AuthProxy.h"
#include "agent/server/CheckInRecord.h"
#include "agent/server/LocalDb.h"
#include "agent/server/ProxyCredentials.h"
#include "agent/server/ServerManager.h"
#include "agent/server/ServiceProxy.h"

#include "agent/accounts/UserStore.h"

#include "common/Admin.h"
#include "common/VersionInfo.h"

#include <QSet>

#include <vector>

using namespace Platform;

namespace {

QString ModuleProductVersion()
{
    CVersionInfoEx info;
    if (!info.LoadModuleOf(reinterpret_cast<const void*>(&ModuleProductVersion)) && !info.LoadCurrentProcess())
        return QString();
    return info.GetString(QStringLiteral("ProductVersion"));
}

// The service gets the empty string, never nil, for a text the agent does not have.
QString Text(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

LMV::UData UDataOf(const CUser& user)
{
    LMV::UData data;
    data.Network = NetworkCode(user.m_orgName);
    data.ID = Text(user.m_id);
    data.Email = Text(user.m_email);
    data.Name = Text(user.m_userName);
    data.Loc = Text(QString());
    return data;
}

} // namespace

CWSValidationQuery::CWSValidationQuery(CQueryContext context)
    : CWebServiceQuery(std::move(context))
    , m_productVersion(ModuleProductVersion())
{
}

CWSValidationQuery::~CWSValidationQuery()
{
    Stop();
}

QDateTime CWSValidationQuery::Now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void CWSValidationQuery::Run()
{
    if (WaitStop(Timings().firstWaitMs) == WAIT_OBJECT_0)
        return;
    while (!IsStopRequested()) {
        RefreshServers();
        if (!IsStopRequested() && IsCheckInDue())
            CheckIn();
        if (WaitStop(Timings().loopWaitMs) == WAIT_OBJECT_0)
            break;
    }
}

bool CWSValidationQuery::RefreshServers()
{
    const bool refreshed = RefreshServerList(StopEvent(), [this](QStringList* hosts, bool* isArray) {
        const LMV::ClientData cData = CurrentClientData();
        LMV::CLMVT client(CurrentServiceHost());
        return Attempt(client, [&](LMV::CLMVT& c) { return c.ServersList(cData, hosts, isArray); });
    });
    ++m_refreshes;
    return refreshed;
}

bool CWSValidationQuery::IsCheckInDue() const
{
    const QString productId = ProductIdentifier();
    QString record;
    if (!CheckIn::ReadRecord(productId, &record))
        record = QString();
    return CheckIn::IsCheckInDue(productId, CheckIn::ReadClientNumber(productId), record, Now());
}

LMV::UValidationInput CWSValidationQuery::BuildInput() const
{
    LMV::UValidationInput input;
    input.Version = Text(m_productVersion);
    std::vector<CUser> users;
    LoadAllUsers(&users, false);
    for (const CUser& user : users)
        input.Users << UDataOf(user);
    if (input.Users.isEmpty())
        input.Users << UDataOf(CUser());
    CAdmin admin;
    const bool loaded = admin.Load();
    input.Pass = Text(loaded ? admin.m_password : QString());
    input.Email = Text(loaded ? admin.m_email : QString());
    return input;
}

bool CWSValidationQuery::OfferCredentials(LMV::CLMVT& client, const Call& call)
{
    const QString ownerText = OwnerProxyText();
    const QString inUse = client.ProxyHost().isEmpty()
        ? QString()
        : QStringLiteral("%1:%2").arg(client.ProxyHost()).arg(client.ProxyPort());
    if (client.StatusCode() != 407 && inUse.compare(ownerText, Qt::CaseInsensitive) == 0)
        return false;
    CAuthHelper challenge;
    challenge.Parse(client.GetResponseHeaders());
    QString host;
    int port = 0;
    OwnerProxy(&host, &port);
    // The main window names no proxy: the one that asked is the system's, which the client used.
    // Asking for "no host" would use up the process's one question and never show the dialog.
    if (host.isEmpty()) {
        host = client.ProxyHost();
        port = client.ProxyPort();
    }
    if (!AskProxyCredentials(challenge.scheme, host, port, challenge.realm))
        return false;
    ApplyStoredCredentials(client);
    return CallPublished(client, call);
}

bool CWSValidationQuery::CheckIn()
{
    const LMV::UValidationInput input = BuildInput();
    while (!IsStopRequested()) {
        QSet<QString> tried;
        QString host = CurrentServiceHost();
        while (!IsStopRequested()) {
            const LMV::ClientData cData = CurrentClientData();
            LMV::ValidationOutput answer;
            const Call call = [&](LMV::CLMVT& c) { return c.Validate(cData, input, &answer); };
            LMV::CLMVT client(host);
            bool succeeded = Attempt(client, call);
            if (!succeeded && !IsStopRequested())
                succeeded = OfferCredentials(client, call);
            if (succeeded) {
                SetSucceeded(true);
                StoreAnswer(answer);
                ++m_checkIns;
                return true;
            }
            if (IsStopRequested())
                return false;
            tried.insert(host.toLower());
            host = ServerManager().Failover(host, StopEvent());
            if (tried.contains(host.toLower()))
                break;
        }
        if (IsStopRequested() || WaitStop(Timings().roundWaitMs) == WAIT_OBJECT_0)
            break;
    }
    return false;
}

void CWSValidationQuery::StoreAnswer(const LMV::ValidationOutput& answer)
{
    const QString productId = ProductIdentifier();
    if (answer.ID != 0 && !CheckIn::StoreClientNumber(productId, answer.ID))
        qWarning("check-in: the client number could not be stored");
    if (answer.hasVersion && answer.hasDownloadLink && !CheckIn::StoreUpdateNotice(answer.Version, answer.DownloadLink))
        qWarning("check-in: the update notice could not be stored");
    if (!productId.isEmpty()
        && !CheckIn::WriteRecord(productId, CheckIn::ReadClientNumber(productId), Now(), answer.Valid))
        qWarning("check-in: the check-in record could not be stored");
}
