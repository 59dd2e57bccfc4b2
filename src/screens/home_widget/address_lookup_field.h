#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

// One type-ahead field of the customer-info dialog: an outlined field with
// its label, a clear cross while it has a selection, and a list of
// suggestions under it (or the text for nothing found, or an error).
// Requests and choices are the dialog's; the field only shows them.
class AddressLookupField : public QWidget {
    Q_OBJECT
public:
    // `name` names the field ("Zone") and, with "Clear" and "Suggestions",
    // its clear button and list ("ClearZone", "ZoneSuggestions").
    AddressLookupField(const QString& name, const QString& label, const QString& hint,
                       QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The selection's text, and the clear cross while there is one.
    void showSelection(const QString& text, bool selected);
    void showSuggestions(const QStringList& rows, const QString& nothingFound);
    void showError(const QString& error);
    void hideSuggestions();

signals:
    // The cashier typed, or entered the field: suggestions for this text.
    void requested(const QString& text);
    void chosen(int row);
    void cleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    QToolButton* m_clear;
    QListWidget* m_suggestions;
    int m_rows = 0;
};
