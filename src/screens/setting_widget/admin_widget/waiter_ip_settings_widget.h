#pragma once

#include <QWidget>

class AppInput;

// "Waiter IP": the address of the waiter terminal for kitchen notifications.
class WaiterIpSettingsWidget : public QWidget {
    Q_OBJECT
public:
    explicit WaiterIpSettingsWidget(QWidget* parent = nullptr);

private:
    AppInput* m_field;
};
