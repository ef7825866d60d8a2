#pragma once
// Steps shared by the two halves of the documents module, on the caller's connection.
#include "documents.hpp"

namespace corvane::documents::detail {

// The next number of the kind ("quote", else invoice), inside the caller's transaction.
Result<int64_t> next_number(Conn& c, std::string_view kind);
Status insert_items(Conn& c, int64_t document_id, const std::vector<NewDocumentItem>& items,
                    const std::vector<double>& line_totals);
// The live document with its lines and payments, or none.
Result<std::optional<DocumentDetail>> read(Conn& c, int64_t id);

}  // namespace corvane::documents::detail
