#pragma once

#include "helpers/desktop_notifications.h"

#include <optional>
#include <string>
#include <vector>

// Desktop notifications that record each toast instead of showing it; like
// the real ones they never report a refusal. They can hold each toast's
// hand-over until released, as a slow notification service does. Installs
// itself while it lives.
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

    // Toasts recorded from now on wait for release() before they are handed over.
    void hold(bool held) { m_held = held; }
    void release();

signals:
    void released();

private:
    bool m_held = false;
    DesktopNotifications* m_previous;
    std::vector<Toast> m_toasts;
};
