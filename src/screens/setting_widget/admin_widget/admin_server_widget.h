#pragma once

#include <QWidget>

#include <functional>
#include <string>

class AdminServerWidgetState;
class AppInput;
class QRadioButton;
struct ServerFields;

// "Choose Server": the store choice as two radios and, with "SQL Server", the
// five connection fields. The address text belongs to the admin tab and
// outlives this panel.
class AdminServerWidget : public QWidget {
    Q_OBJECT
public:
    AdminServerWidget(std::string choice, std::function<void(std::string)> onChoice, std::string& address,
                      QWidget* parent = nullptr);

    AdminServerWidgetState* state() const { return m_state; }

private:
    ServerFields typed() const;
    void showOpen(bool open);

    AdminServerWidgetState* m_state;
    std::string& m_address;
    QRadioButton* m_local;
    QRadioButton* m_server;
    QWidget* m_fields;
    AppInput* m_addressInput;
    AppInput* m_port;
    AppInput* m_database;
    AppInput* m_username;
    AppInput* m_password;
};
