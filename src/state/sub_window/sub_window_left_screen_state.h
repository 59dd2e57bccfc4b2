#pragma once

#include "helpers/json.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

// The customer window's invoice: the last "payData" the window was sent.
class SubWindowLeftScreenState : public QObject {
    Q_OBJECT
public:
    struct Row {
        std::string name;
        std::string quantity;
        std::string amount;
        bool operator==(const Row&) const = default;
    };

    using QObject::QObject;

    // A method call to the window: "payData" takes the JSON text of an
    // object as the whole invoice (throws, keeping what is shown, when the
    // text is not one); other methods are ignored.
    void onMethodCall(const std::string& method, const std::string& argument);

    // False while there is no invoice or it is an empty object.
    bool hasData() const;
    std::vector<Row> rows() const;
    // "﷼ " and the sub total.
    std::string subTotal() const;

    // "﷼ " and a number with two decimals; any other value in its text form.
    static std::string amountText(const Json& value);

signals:
    void changed();

private:
    std::optional<Json> m_data;
};
