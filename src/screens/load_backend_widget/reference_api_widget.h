#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class AppButton;
class QHBoxLayout;
class QLabel;
class QListView;
class QStackedWidget;
class QVBoxLayout;
class ReferenceApiWidgetState;
struct ReferenceTabKind;

// A reference-data tab of the load-data screen: "Load From Online" and
// "Delete All" over a progress ring, the empty text or the stored records
// as cards in a wrapping list. What the buttons do is its state's.
class ReferenceApiWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReferenceApiWidget(const ReferenceTabKind& kind, QWidget* parent = nullptr);

    ReferenceApiWidgetState* state() const { return m_state; }
    QListView* cardView() const { return m_view; }
    AppButton* loadButton() const { return m_loadButton; }
    AppButton* deleteButton() const { return m_deleteButton; }
    QLabel* emptyLabel() const { return m_empty; }
    bool isShowingEmptyText() const;
    bool isShowingProgress() const;

signals:
    // A load from the back office ran to its end (the message bar told a failure).
    void loadFinished();

protected:
    // For a tab with more controls: the caller lays them out, then calls begin().
    ReferenceApiWidget(ReferenceApiWidgetState* state, QWidget* parent);
    // Binds to the state and starts the tab's readings.
    void begin();
    QHBoxLayout* buttonRow() const { return m_buttons; }
    QVBoxLayout* column() const { return m_column; }
    // Shows the page that the state calls for.
    virtual void redraw();

private:
    QCoro::Task<void> _loadFromOnline();

    ReferenceApiWidgetState* m_state;
    QVBoxLayout* m_column;
    QHBoxLayout* m_buttons;
    QStackedWidget* m_pages;
    QLabel* m_empty;
    QListView* m_view;
    AppButton* m_loadButton;
    AppButton* m_deleteButton;
};
