#pragma once
// Install attribution: the interface to the phone's attribution SDK and its local stand-in.
//
//   IAttribution& a = Attribution::Current();
//   a.Start(apiKey);                      // the SDK instance for this key (never logged)
//   a.SetAppStoreType(AppStore::GooglePlay);
//   a.SetCustomerUserId("user_id");
//   std::string id = a.CustomerUserId();  // "user_id"
//   a.Connect();
//
// The local layer keeps what it was told and reports the customer user id that was set.
#include "engine/platform/AdServiceSlot.h"

#include <string>

namespace Engine::Ads {

enum class AppStore { GooglePlay, AppStore, Other };

class IAttribution {
public:
    virtual ~IAttribution() = default;
    virtual void Start(const std::string& apiKey) = 0;
    virtual void SetAppStoreType(AppStore store) = 0;
    virtual void SetCustomerUserId(const std::string& userId) = 0;
    virtual std::string CustomerUserId() const = 0;
    virtual void Connect() = 0;
    virtual bool IsConnected() const = 0;
};

class LocalAttribution final : public IAttribution {
public:
    void Start(const std::string& apiKey) override { m_started = !apiKey.empty(); }
    void SetAppStoreType(AppStore store) override { m_store = store; }
    void SetCustomerUserId(const std::string& userId) override { m_userId = userId; }
    std::string CustomerUserId() const override { return m_userId; }
    void Connect() override { m_connected = m_started; }
    bool IsConnected() const override { return m_connected; }
    AppStore Store() const { return m_store; }

private:
    bool m_started = false;
    bool m_connected = false;
    AppStore m_store = AppStore::Other;
    std::string m_userId;
};

using Attribution = AdServiceSlot<IAttribution, LocalAttribution>;

} // namespace Engine::Ads
