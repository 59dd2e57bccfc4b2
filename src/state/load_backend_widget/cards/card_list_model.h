#pragma once

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <vector>

// One small card of a load-data tab: a record's id and its two lines.
struct Card {
    std::optional<long long> id;
    QString firstLine;
    QString secondLine;
};

// The cards of a list that can run to thousands of records, for a view with
// a card delegate: one role per line, the record id and whether it is the
// selected one.
class CardListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        FirstLineRole = Qt::DisplayRole,
        SecondLineRole = Qt::UserRole + 1,
        IdRole,
        SelectedRole,
    };

    explicit CardListModel(QObject* parent = nullptr);

    void setCards(std::vector<Card> cards);
    const std::vector<Card>& cards() const { return m_cards; }
    void setSelectedId(std::optional<long long> id);
    std::optional<long long> selectedId() const { return m_selected; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Card> m_cards;
    std::optional<long long> m_selected;
};
