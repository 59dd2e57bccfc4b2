#pragma once

#include <QObject>
#include <QStringList>

#include <string>

// The admin tab's state: the section shown, the store choice handed to the
// "Choose Server" section and the text of its address field, which outlives
// that section (a new admin tab starts again at "Choose Server").
class AdminTabState : public QObject {
    Q_OBJECT
public:
    explicit AdminTabState(QObject* parent = nullptr);

    static const QStringList& labels();

    int selectedIndex() const { return m_selected; }
    // Selects a section; the selected one stays (a chip cannot be deselected).
    void select(int index);

    const std::string& storeChoice() const { return m_storeChoice; }
    // What the "Choose Server" section reports: the choice only, the panel stays.
    void setStoreChoice(std::string choice) { m_storeChoice = std::move(choice); }

    std::string& addressText() { return m_address; }

signals:
    void selectedChanged(int index);

private:
    int m_selected = 0;
    std::string m_storeChoice;
    std::string m_address;
};
