#pragma once

#include "helpers/desktop_notifications.h"

#include <optional>
#include <string>
#include <vector>

// Desktop notifications that record each toast instead of showing it; like
// the real ones they never report a refusal. Installs itself while it lives.
class FakeDesktopNotifications : public DesktopNotifications {
    Q_OBJECT
public:
    struct Toast {
        int id = 0;
        std::string title;
        std::string body;
        std::optional<std::string> payload;
        bool operator==(const Toast&) const = default;
    };

    FakeDesktopNotifications();
    ~FakeDesktopNotifications() override;

    QCoro::Task<void> show(int id, std::string title, std::string body,
                           std::optional<std::string> payload = std::nullopt) override;

    const std::vector<Toast>& toasts() const { return m_toasts; }

private:
    DesktopNotifications* m_previous;
    std::vector<Toast> m_toasts;
};
