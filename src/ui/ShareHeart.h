#pragma once
// ShareHeart: the menu's "heart" and "share" buttons, each with a counter. The heart opens the
// game's page in the app store; share sends an invitation (share_msg and the store link)
// through the device's share bridge. On a phone that is the share sheet; on the desktop the
// text goes to the clipboard and a toast says so.
//
// The counters are drawn once when the panel starts (heart 1000..1999, share 500..999) and
// count nothing real. A second tap on share while one is under way does nothing until the
// application has focus again (the share sheet takes it away while it is open).
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <string>

namespace UI {

class ShareHeart final : public Engine::Component {
public:
    std::string share_subject = "Invite";
    std::string share_msg;
    Engine::Ref<Engine::Button> heartButton;
    Engine::Ref<Engine::Button> shareButton;
    Engine::Ref<Engine::Text> heart_Count;
    Engine::Ref<Engine::Text> share_Count;
    Engine::Ref<Engine::SceneObject> m_Toast;   // optional: shown after a desktop share
    float m_ToastSeconds = 2.0f;

    // The store's app-details page of this application.
    static std::string StoreLink();

    bool IsFocus() const { return isFocus; }
    bool IsProcessing() const { return isProcessing; }
    int HeartCount() const { return m_heartCount; }
    int ShareCount() const { return m_shareCount; }

    void RateMarket();
    void ShareText();

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFocusChanged(bool focused) override;

private:
    Engine::Routine ShareTextInAndroid();
    Engine::Routine ShowToast();

    bool isFocus = false;
    bool isProcessing = false;
    int m_heartCount = 0;
    int m_shareCount = 0;
    Engine::ListenerId m_heartListener = 0;
    Engine::ListenerId m_shareListener = 0;
};

} // namespace UI
