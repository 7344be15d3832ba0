#pragma once

#include <QString>

namespace pelio::test {

// The directory of the running test, which holds the app's data ("data") and the scratch files.
QString testDirectory();

} // namespace pelio::test
