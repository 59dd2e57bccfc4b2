/*
 * Builds a dialog of cards from a list of variations, under one heading for each template name.
 * All the work is in the constructor: it sorts the variations into groups, then lays each group
 * out as a grid inside a scroll area. A click on a card passes its id to the callback and then
 * accepts the dialog. An empty list gives just the title above an empty area.
 */
#include "screens/home_widget/variation_popup.h"

#include "helpers/language.h"
#include "helpers/log.h"
#include "screens/home_widget/dialog_keys.h"
#include "screens/widgets/button_text.h"
#include "screens/widgets/outside_click_closer.h"
#include "state/home_widget/filter_widget_state.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

VariationPopup::VariationPopup(const std::vector<VariationModel>& variations,
                               std::function<void(const std::string&)> chosen, QWidget* parent)
    : QDialog(parent) {
    setObjectName("VariationPopup");
    setWindowTitle(QStringLiteral("Select a Variation"));
    auto* column = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Select a Variation"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    column->addWidget(title);

    // Groups in the order each template name first occurs.
    std::vector<std::pair<std::string, std::vector<const VariationModel*>>> groups;
    for (const auto& variation : variations) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const auto& group) { return group.first == variation.templateName; });
        if (it == groups.end()) {
            groups.push_back({variation.templateName, {}});
            // Adding a group may move the vector's storage, so the iterator is taken afresh.
            it = groups.end() - 1;
        }
        // Points into the caller's list, which is enough because the groups are used only inside
        // this constructor.
        it->second.push_back(&variation);
    }

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* blocks = new QVBoxLayout(body);
    // Grouping went by the raw template name; the filtered one is only for display. Two raw names
    // that filter to the same text keep separate headings.
    for (const auto& [name, members] : groups) {
        auto* heading = new QLabel(
            QString::fromStdString(FilterWidgetState::filteredName(name, currentLanguage())), body);
        heading->setObjectName("VariationGroup");
        // Markup characters in a name are shown as typed.
        heading->setTextFormat(Qt::PlainText);
        QFont font = heading->font();
        font.setPixelSize(16);
        font.setBold(true);
        heading->setFont(font);
        blocks->addWidget(heading);
        auto* grid = new QGridLayout();
        grid->setSpacing(8);
        // At most four columns, fewer for a small group. It is never zero, since a group is made
        // only when it gets a member, so the divisions below hold. With six members, index 5 lands
        // in row 1, column 1.
        const int columns = static_cast<int>(std::min<size_t>(members.size(), 4));
        for (size_t i = 0; i < members.size(); ++i) {
            const VariationModel& variation = *members[i];
            auto* card = new QPushButton(body);
            card->setObjectName(QString::fromStdString(variation.variationName));
            ButtonText::set(card, QString::fromStdString(variation.variationName) + "\n" +
                                      QStringLiteral("Price: ﷼ ") +
                                      QString::fromStdString(variation.spIncTax));
            card->setMinimumHeight(56);
            // The click comes after the constructor has returned, when the caller's list may be
            // gone, so the handler carries its own copy of the id.
            const std::string id = std::to_string(variation.variationId);
            connect(card, &QPushButton::clicked, this, [this, id, chosen]() {
                Log::line("Selected Variation: " + id);
                // Runs before the dialog is accepted, so the popup is still open during the
                // callback. The function must not be empty, as calling an empty one throws.
                chosen(id);
                accept();
            });
            grid->addWidget(card, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        }
        blocks->addLayout(grid);
    }
    // Takes up the spare height, so a few short groups stay at the top.
    blocks->addStretch();
    scroll->setWidget(body);
    column->addWidget(scroll);
    resize(480, 360);
    // Esc and a click outside close it without a choice, as a sheet does.
    new DialogKeys(this);
    new OutsideClickCloser(this);
}
