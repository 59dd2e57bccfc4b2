/*
 * Serves a list of cards to a Qt view by role and marks the one whose id is selected. The
 * selection is held as an id apart from the cards, so it outlasts a new list and may name a record
 * that is not in it.
 */
#include "state/load_backend_widget/cards/card_list_model.h"

CardListModel::CardListModel(QObject* parent) : QAbstractListModel(parent) {}

void CardListModel::setCards(std::vector<Card> cards) {
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

void CardListModel::setSelectedId(std::optional<long long> id) {
    if (id == m_selected)
        return;
    m_selected = id;
    // The model knows the selected id but not its row, so it reports the whole range, limited to
    // the one role that changed.
    if (!m_cards.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
}

int CardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Card& card = m_cards[static_cast<size_t>(index.row())];
    switch (role) {
    case FirstLineRole:
        return card.firstLine;
    case SecondLineRole:
        return card.secondLine;
    case IdRole:
        return card.id ? QVariant(*card.id) : QVariant();
    case SelectedRole:
        // A card without an id must not count as selected while nothing is selected, though two
        // empty optionals compare equal.
        return card.id.has_value() && card.id == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CardListModel::roleNames() const {
    return {{FirstLineRole, "firstLine"},
            {SecondLineRole, "secondLine"},
            {IdRole, "id"},
            {SelectedRole, "selected"}};
}
