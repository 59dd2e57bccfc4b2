#pragma once

#include <QLabel>
#include <QStringList>

#include <string>
#include <vector>

// "Finishing the sale…" over a whole widget (the cart, or the window being
// closed), following its size: the till is finishing a sale, and what lies
// under it is not to be used meanwhile. Hidden until shown. Over a window
// being closed it also tells what the close waits for and what closing
// again leaves (tell()).
class FinishingNotice : public QLabel {
    Q_OBJECT
public:
    static constexpr const char* title = "Finishing the sale…";

    explicit FinishingNotice(QWidget* over);

    // The lines under the title: what the close waits for, then what closing
    // again does. Told again whenever the wait changes.
    void tell(const std::vector<std::string>& waits, const std::vector<std::string>& closingAgain);
    // The lines told under the title, in order; none until told.
    const QStringList& told() const { return m_told; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList m_told;
};
