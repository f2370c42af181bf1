#include "services/api_service.h"

namespace nuvela {

namespace {

std::weak_ptr<ApiService> &registeredClient()
{
    static std::weak_ptr<ApiService> client;
    return client;
}

} // namespace

std::shared_ptr<ApiService> ApiService::shared()
{
    if (std::shared_ptr<ApiService> client = registeredClient().lock())
        return client;
    return std::make_shared<ApiService>();
}

void ApiService::setShared(const std::shared_ptr<ApiService> &client)
{
    registeredClient() = client;
}

} // namespace nuvela
