#pragma once

namespace pelio {

class PLVPurchaseManager;

// Lets the book pages buy through a coordinator of their own.
void connectPurchase();

// The coordinator of the reading screen, which the menu asks before it opens and closes when it does. Held weakly;
// null while no book is being read.
void setReaderPurchaseManager(PLVPurchaseManager* manager);
PLVPurchaseManager* readerPurchaseManager();

} // namespace pelio
