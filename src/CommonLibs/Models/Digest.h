#pragma once

#include <QStringList>

namespace pelio {

// The digest that shows whether a stored book or chapter was edited by hand: over the product's tag and the fields.
QString verificationDigest(const QStringList& fields);

} // namespace pelio
