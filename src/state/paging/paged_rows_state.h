#pragma once

#include "model/paginated_response.h"
#include "state/paging/paged_list_state.h"

#include <QPointer>

#include <utility>
#include <vector>

// A paged list whose rows are records of one kind, replaced by each page
// that arrives.
template <typename Row> class PagedRowsState : public PagedListState {
public:
    const std::vector<Row>& rows() const { return m_rows; }

protected:
    using PagedListState::PagedListState;

    // The answer for a page the server sent: its total, and its rows put in
    // place of the shown ones unless the list is gone by then.
    PageAnswer answerWith(PaginatedResponse<Row> page) {
        QPointer<PagedRowsState> self(this);
        PageAnswer answer;
        answer.total = page.total;
        answer.apply = [self, rows = std::move(page.data)]() mutable {
            if (self)
                self->m_rows = std::move(rows);
        };
        return answer;
    }

private:
    std::vector<Row> m_rows;
};
