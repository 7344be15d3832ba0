#pragma once

namespace pelio {

// The account's own screens, pushed on the main navigation: the account page, and the page that logs the user out.
void showUserInformationPage();
void showExitPage();

} // namespace pelio
