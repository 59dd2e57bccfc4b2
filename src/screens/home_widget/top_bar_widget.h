#pragma once

#include <QFrame>
#include <QPointer>

#include <optional>
#include <string>

class AppButton;
class QLabel;
class QMenu;
class QToolButton;
class TopBarWidgetState;

// The strip across the top of the sales screen and of most other screens:
// home with the connectivity dot, the permission-filtered buttons, the
// weighing and language toggles, the drawer button and the menu. Each bar,
// once its screen is first shown, runs the opening work of its state.
class TopBarWidget : public QFrame {
    Q_OBJECT
public:
    explicit TopBarWidget(QWidget* parent = nullptr);
    // With a state made by the caller (tests give collaborators).
    TopBarWidget(TopBarWidgetState* state, QWidget* parent);

    TopBarWidgetState* state() const { return m_state; }
    // The menu behind the gear; none when the "setting" key hides it.
    QMenu* menu() const { return m_menu; }
    QLabel* statusDot() const { return m_dot; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void showOpenRegister(long long locationId, std::optional<std::string> cashReturned);
    void openCloseRegister();

    TopBarWidgetState* m_state;
    bool m_opened = false;
    QLabel* m_dot = nullptr;
    AppButton* m_weighing = nullptr;
    QMenu* m_menu = nullptr;
};
