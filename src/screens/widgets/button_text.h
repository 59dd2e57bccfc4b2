#pragma once

#include <QString>

class QAbstractButton;

// A button takes a "&" in its text for a keyboard shortcut and hides it
// ("Search & Brand" would show as "Search _Brand"). Words from the word table
// or the store go onto buttons through here so they show as they stand.
namespace ButtonText {

QString escaped(const QString& words);
void set(QAbstractButton* button, const QString& words);
// The words a button shows, as the table or the store has them: what
// lookups compare, never the escaped text.
QString words(const QAbstractButton* button);

} // namespace ButtonText
