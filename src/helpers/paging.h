#pragma once

// Page arithmetic shared by the paged lists.
namespace Paging {

// The number of pages holding total records at size a page: the quotient
// rounded up, 0 for no records or a size below 1.
constexpr long long pageCount(long long total, long long size) {
    if (total <= 0 || size <= 0)
        return 0;
    return (total + size - 1) / size;
}

} // namespace Paging
