#include "services/cloud/CloudProjectRequest.h"

#include "platform/CancelToken.h"
#include "services/account/StudioDeviceAuth.h"
#include "services/cloud/CloudRequest.h"

#include <chrono>

namespace CloudProjectRequest {

namespace {
using namespace std::chrono_literals;
constexpr auto kCloudProjectRequestTimeout = 60s;
} // namespace

Result walk(const Walk& walk, const CancelToken& cancel)
{
    for (const QString& base : walk.bases) {
        if (cancel.isCancelled()) {
            Result stopped;
            if (walk.stopOnTransportError)
                stopped.transportError = HttpClient::describe(HttpClient::TransportError::Cancelled);
            return stopped;
        }
        const QString url = CloudRequest::endpoint(base, walk.path);
        if (url.isEmpty())
            continue;
        const QJsonObject body = StudioDeviceAuth::desktopBody(walk.body, {base, walk.userChosenBases});
        const HttpClient::Response response = CloudRequest::postJson(url, body, kCloudProjectRequestTimeout, &cancel);
        if (response.error != HttpClient::TransportError::None) {
            if (walk.stopOnTransportError) {
                const QString why = response.errorText.isEmpty() ? HttpClient::describe(response.error)
                                                                  : response.errorText;
                return {false, {}, why};
            }
            continue;
        }
        if (response.status != 200)
            continue;
        if (!walk.accept)
            return {true, {}, std::nullopt};
        const QJsonObject reply = CloudRequest::objectOf(response.body);
        if (walk.accept(reply))
            return {true, reply, std::nullopt};
    }
    return {};
}

} // namespace CloudProjectRequest
