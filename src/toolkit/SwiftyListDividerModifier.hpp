#pragma once

#include <algorithm>
#include <iterator>
#include <unordered_set>

namespace tidemark {

// Whether a row of a list gets the separator line under it: a line lies between two
// neighbouring rows only where neither is selected, and never under the last row, so that a
// selected row's highlight is never crossed. `data` holds the rows' identifiers in display
// order (any bidirectional range of hashable values).
template <class Data> struct SwiftyListDividerModifier {
    using Element = typename Data::value_type;

    Data data;
    Element element;
    std::unordered_set<Element> selection;

    // The rule for one row: no line under the last row or a selected row; a row not in the
    // list gets none; otherwise a line unless the row after its first occurrence is selected.
    // One search of the list per call.
    bool showsDivider() const
    {
        if (std::begin(data) != std::end(data) && *std::prev(std::end(data)) == element)
            return false;
        if (selection.contains(element))
            return false;
        const auto found = std::find(std::begin(data), std::end(data), element);
        if (found == std::end(data))
            return false;
        return !selection.contains(*std::next(found));
    }
};

} // namespace tidemark
